/*
 * Turns Win32 key input into PcKey codes: virtual keys go through a table of extended scan codes,
 * characters pass as plain ASCII. Shift+Tab is the one key both functions treat specially, and
 * they must agree on it, or it would arrive twice or not at all. Both leave `key` untouched when
 * they return false.
 */
#include "platform/windows/win32_keys.h"

#include <windows.h>

#include <cstdint>

namespace {

// An extended key's scan code alone and with Shift, Ctrl or Alt held, as
// the PC BIOS reports them. Alt wins over Ctrl, Ctrl over Shift.
struct ExtendedKey {
  unsigned virtualKey;
  uint8_t plain, shift, ctrl, alt;
};

constexpr ExtendedKey kExtendedKeys[] = {
    {VK_F1, 59, 84, 94, 104},      {VK_F2, 60, 85, 95, 105},    {VK_F3, 61, 86, 96, 106},
    {VK_F4, 62, 87, 97, 107},      {VK_F5, 63, 88, 98, 108},    {VK_F6, 64, 89, 99, 109},
    {VK_F7, 65, 90, 100, 110},     {VK_F8, 66, 91, 101, 111},   {VK_F9, 67, 92, 102, 112},
    {VK_F10, 68, 93, 103, 113},    {VK_F11, 133, 135, 137, 139}, {VK_F12, 134, 136, 138, 140},
    {VK_HOME, 71, 71, 119, 151},   {VK_UP, 72, 72, 141, 152},   {VK_PRIOR, 73, 73, 132, 153},
    {VK_LEFT, 75, 75, 115, 155},   {VK_RIGHT, 77, 77, 116, 157}, {VK_END, 79, 79, 117, 159},
    {VK_DOWN, 80, 80, 145, 160},   {VK_NEXT, 81, 81, 118, 161}, {VK_INSERT, 82, 82, 146, 162},
    {VK_DELETE, 83, 83, 147, 163},
};

constexpr uint8_t kTab = 9;
constexpr uint8_t kBackTabScanCode = 15;

}  // namespace

bool ExtendedKeyFromVirtualKey(unsigned virtualKey, Win32Modifiers held, PcKey& key) {
  // With Ctrl or Alt also held, Tab falls through to the table, which has no entry for it, so the
  // result is false.
  if (virtualKey == VK_TAB && held.shift && !held.ctrl && !held.alt) {
    key = {kBackTabScanCode, true};
    return true;
  }
  for (const ExtendedKey& entry : kExtendedKeys) {
    if (entry.virtualKey == virtualKey) {
      key.extended = true;
      // Ctrl+Shift+F1 gives 94, the Ctrl code; with Alt held as well it gives 104.
      key.code = held.alt ? entry.alt : held.ctrl ? entry.ctrl : held.shift ? entry.shift : entry.plain;
      return true;
    }
  }
  return false;
}

bool KeyFromCharacter(unsigned character, Win32Modifiers held, PcKey& key) {
  // Beyond ASCII nothing is taken, so the cast to uint8_t below loses no bits.
  if (character == 0 || character > 0x7F) {
    return false;
  }
  if (character == kTab && held.shift && !held.ctrl && !held.alt) {
    return false;  // Shift+Tab came as its extended key
  }
  key = {static_cast<uint8_t>(character), false};
  return true;
}

bool IsFullScreenChord(unsigned virtualKey, Win32Modifiers held) {
  return virtualKey == VK_RETURN && held.alt;
}
