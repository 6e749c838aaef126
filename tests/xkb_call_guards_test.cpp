// The guards in front of libxkbcommon for SDL's Wayland keyboard: a key
// looked up before the layout is known finds the key's first layout, not
// whatever lies past its layouts; no keymap is left alone.
#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon.h>

#include <memory>

#include "platform/wayland/xkb_call_guards.h"

namespace {

// A keymap of one layout without a name, as a virtual keyboard (wtype,
// an on-screen keyboard) gives: two keys, a and Escape.
constexpr char kVirtualKeymap[] = R"(xkb_keymap {
  xkb_keycodes "virtual" { minimum = 8; maximum = 10; <K1> = 9; <K2> = 10; };
  xkb_types "virtual" { type "ONE_LEVEL" { modifiers = none; level_name[Level1] = "Any"; }; };
  xkb_compatibility "virtual" { };
  xkb_symbols "virtual" { key <K1> { [ a ] }; key <K2> { [ Escape ] }; };
};
)";

struct Keymap {
  Keymap() {
    context.reset(xkb_context_new(static_cast<xkb_context_flags>(XKB_CONTEXT_NO_DEFAULT_INCLUDES | XKB_CONTEXT_NO_ENVIRONMENT_NAMES)));
    keymap.reset(xkb_keymap_new_from_string(context.get(), kVirtualKeymap, XKB_KEYMAP_FORMAT_TEXT_V1,
                                            XKB_KEYMAP_COMPILE_NO_FLAGS));
  }
  std::unique_ptr<xkb_context, decltype(&xkb_context_unref)> context{nullptr, xkb_context_unref};
  std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)> keymap{nullptr, xkb_keymap_unref};
};

TEST(XkbCallGuards, AKeyLookedUpBeforeTheLayoutIsKnownIsFoundInTheFirstLayout) {
  ASSERT_TRUE(GuardKeymapCalls());
  Keymap virtualKeyboard;
  ASSERT_NE(virtualKeyboard.keymap, nullptr);
  ASSERT_EQ(xkb_keymap_layout_get_name(virtualKeyboard.keymap.get(), 0), nullptr);
  struct Case {
    xkb_keycode_t key;
    xkb_keysym_t sym;
  };
  for (Case c : {Case{9, XKB_KEY_a}, Case{10, XKB_KEY_Escape}}) {
    for (xkb_layout_index_t layout : {xkb_layout_index_t{0}, XKB_LAYOUT_INVALID}) {
      SCOPED_TRACE(testing::Message() << "key " << c.key << ", layout " << layout);
      const xkb_keysym_t* syms = nullptr;
      ASSERT_EQ(xkb_keymap_key_get_syms_by_level(virtualKeyboard.keymap.get(), c.key, layout, 0, &syms), 1);
      EXPECT_EQ(syms[0], c.sym);
    }
  }
}

// What SDL does with a keymap that did not come or did not compile: the
// modifiers, the remapping after a change of layout, a key's lookup.
TEST(XkbCallGuards, NoKeymapIsLeftAlone) {
  ASSERT_TRUE(GuardKeymapCalls());
  EXPECT_EQ(xkb_state_update_mask(nullptr, 1, 0, 0, 0, 0, 0), 0);
  int keys = 0;
  xkb_keymap_key_for_each(nullptr, [](xkb_keymap*, xkb_keycode_t, void* data) { ++*static_cast<int*>(data); },
                          &keys);
  EXPECT_EQ(keys, 0);
  const xkb_keysym_t* syms = nullptr;
  EXPECT_EQ(xkb_keymap_key_get_syms_by_level(nullptr, 9, XKB_LAYOUT_INVALID, 0, &syms), 0);
  EXPECT_EQ(syms, nullptr);
  Keymap keyboard;
  std::unique_ptr<xkb_state, decltype(&xkb_state_unref)> state(xkb_state_new(keyboard.keymap.get()),
                                                               xkb_state_unref);
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(xkb_state_update_mask(state.get(), 0, 0, 0, 0, 0, 0), 0);  // nothing changed
}

}  // namespace
