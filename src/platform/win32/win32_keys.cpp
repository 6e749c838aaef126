/*
 * Turns Windows key presses into PC keys by two routes: a virtual key is looked up in a table of
 * extended keys, a character passes on as its ASCII code. Both routes test Shift+Tab alike, so
 * that one claims it and the other refuses it. Nothing is kept between calls, and key is written
 * only when the answer is true.
 */
#include "platform/win32/win32_keys.h"

#include <windows.h>

#include <cstdint>

namespace {

// The extended keys Windows names, with their PC keys. The keypad's keys
// with Num Lock off come as these already.
struct ExtendedKey {
  unsigned virtualKey;
  PcExtended key;
};

constexpr ExtendedKey kExtendedKeys[] = {
    {VK_F1, PcExtended::F1},       {VK_F2, PcExtended::F2},         {VK_F3, PcExtended::F3},
    {VK_F4, PcExtended::F4},       {VK_F5, PcExtended::F5},         {VK_F6, PcExtended::F6},
    {VK_F7, PcExtended::F7},       {VK_F8, PcExtended::F8},         {VK_F9, PcExtended::F9},
    {VK_F10, PcExtended::F10},     {VK_F11, PcExtended::F11},       {VK_F12, PcExtended::F12},
    {VK_HOME, PcExtended::Home},   {VK_UP, PcExtended::Up},         {VK_PRIOR, PcExtended::PageUp},
    {VK_LEFT, PcExtended::Left},   {VK_CLEAR, PcExtended::Centre},  {VK_RIGHT, PcExtended::Right},
    {VK_END, PcExtended::End},     {VK_DOWN, PcExtended::Down},     {VK_NEXT, PcExtended::PageDown},
    {VK_INSERT, PcExtended::Insert}, {VK_DELETE, PcExtended::Delete},
};

constexpr unsigned kTab = 9;

// One modifier wins when several are held, Alt before Ctrl before Shift: Ctrl+Shift+F1 counts as
// Ctrl+F1.
PcModifier Modifier(Win32Modifiers held) {
  return held.alt ? PcModifier::Alt : held.ctrl ? PcModifier::Ctrl : held.shift ? PcModifier::Shift
                                                                                 : PcModifier::None;
}

}  // namespace

bool ExtendedKeyFromVirtualKey(unsigned virtualKey, Win32Modifiers held, PcKey& key) {
  if (virtualKey == VK_TAB && held.shift && !held.ctrl && !held.alt) {
    key = ExtendedPcKey(PcExtended::BackTab);
    return true;
  }
  for (const ExtendedKey& entry : kExtendedKeys) {
    if (entry.virtualKey == virtualKey) {
      key = ExtendedPcKey(entry.key, Modifier(held));
      return true;
    }
  }
  return false;
}

bool KeyFromCharacter(unsigned character, Win32Modifiers held, PcKey& key) {
  // 0 is kept out because it marks an extended key. The upper bound lets 0x7F through and stops
  // 0x80, so the cast to a byte below loses nothing.
  if (character == 0 || character > 0x7F) {
    return false;
  }
  if (character == kTab && held.shift && !held.ctrl && !held.alt) {
    return false;  // Shift+Tab came as its extended key
  }
  key = {static_cast<uint8_t>(character), false};
  return true;
}

// Shift and Ctrl are not looked at, so Ctrl+Alt+Enter counts too.
bool IsFullScreenChord(unsigned virtualKey, Win32Modifiers held) {
  return virtualKey == VK_RETURN && held.alt;
}
