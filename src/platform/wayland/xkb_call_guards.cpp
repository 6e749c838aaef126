/*
 * Defines three libxkbcommon functions under their own names, so that a call bound to them passes
 * through here first. Each fetches the library's function through Next, answers by itself when the
 * keymap, the state or that function is null, and otherwise forwards the call. The pointers found
 * are shared in real, filled ahead by GuardKeymapCalls or by the first call that needs them.
 */
#include "platform/wayland/xkb_call_guards.h"

#include <dlfcn.h>
#include <xkbcommon/xkbcommon.h>

#include <atomic>

namespace {

using SymsByLevel = int (*)(xkb_keymap*, xkb_keycode_t, xkb_layout_index_t, xkb_level_index_t,
                            const xkb_keysym_t**);
using KeyForEach = void (*)(xkb_keymap*, xkb_keymap_key_iter_t, void*);
using UpdateMask = xkb_state_component (*)(xkb_state*, xkb_mod_mask_t, xkb_mod_mask_t,
                                           xkb_mod_mask_t, xkb_layout_index_t, xkb_layout_index_t,
                                           xkb_layout_index_t);

// libxkbcommon's own functions, found once; SDL calls them on the window's
// thread, a test on its own.
struct RealFunctions {
  std::atomic<SymsByLevel> symsByLevel = nullptr;
  std::atomic<UpdateMask> updateMask = nullptr;
  std::atomic<KeyForEach> keyForEach = nullptr;
};

RealFunctions real;

template <typename Function>
Function Next(std::atomic<Function>& slot, const char* name) {
  // Two threads may both find the slot empty and look the name up; each stores the same address,
  // so no lock is needed. A failed lookup leaves null, and the next call tries again.
  Function function = slot.load(std::memory_order_acquire);
  if (function == nullptr) {
    // RTLD_NEXT searches only the objects after this one; a plain lookup could find the guard
    // itself, which would then call itself without end.
    function = reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
    slot.store(function, std::memory_order_release);
  }
  return function;
}

}  // namespace

bool GuardKeymapCalls() {
  return Next(real.symsByLevel, "xkb_keymap_key_get_syms_by_level") != nullptr &&
         Next(real.updateMask, "xkb_state_update_mask") != nullptr &&
         Next(real.keyForEach, "xkb_keymap_key_for_each") != nullptr;
}

extern "C" {

__attribute__((visibility("default"))) int xkb_keymap_key_get_syms_by_level(xkb_keymap* keymap, xkb_keycode_t key,
                                                xkb_layout_index_t layout, xkb_level_index_t level,
                                                const xkb_keysym_t** syms) {
  SymsByLevel next = Next(real.symsByLevel, "xkb_keymap_key_get_syms_by_level");
  // The answer for a key without symbols: a null list and a count of 0, so a caller looping over
  // the count reads nothing.
  if (keymap == nullptr || next == nullptr) {
    *syms = nullptr;
    return 0;
  }
  // Only the invalid marker becomes layout 0; a layout of 2 goes on as 2.
  return next(keymap, key, layout == XKB_LAYOUT_INVALID ? 0 : layout, level, syms);
}

__attribute__((visibility("default"))) xkb_state_component xkb_state_update_mask(xkb_state* state, xkb_mod_mask_t depressed,
                                                     xkb_mod_mask_t latched, xkb_mod_mask_t locked,
                                                     xkb_layout_index_t depressedLayout,
                                                     xkb_layout_index_t latchedLayout,
                                                     xkb_layout_index_t lockedLayout) {
  UpdateMask next = Next(real.updateMask, "xkb_state_update_mask");
  if (state == nullptr || next == nullptr) {
    // An empty mask: no part of the state changed.
    return static_cast<xkb_state_component>(0);
  }
  return next(state, depressed, latched, locked, depressedLayout, latchedLayout, lockedLayout);
}

__attribute__((visibility("default"))) void xkb_keymap_key_for_each(xkb_keymap* keymap,
                                                                    xkb_keymap_key_iter_t iterate,
                                                                    void* data) {
  KeyForEach next = Next(real.keyForEach, "xkb_keymap_key_for_each");
  if (keymap != nullptr && next != nullptr) {
    next(keymap, iterate, data);
  }
}

}  // extern "C"
