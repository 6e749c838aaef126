#pragma once
#include "platform/pc_keys.h"

// The modifier keys held with a key press.
struct Win32Modifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

// The extended key (0, then its scan code, as the PC BIOS gives it) that
// a key-down message of `virtualKey` stands for: arrows, function and
// editing keys (the keypad's with Num Lock off, which Windows already
// reports as those), and Shift+Tab. False for the others, whose characters
// come from the character messages instead.
bool ExtendedKeyFromVirtualKey(unsigned virtualKey, Win32Modifiers held, PcKey& key);

// The code of a character message (WM_CHAR, after TranslateMessage): the
// ASCII codes as they are, Esc, Enter, Backspace, Tab and Ctrl+letter
// included, since Windows gives them the PC's codes. False for characters
// outside ASCII, which have no code here, and for the Tab that Shift+Tab
// types, which the key-down message already gave as an extended key.
bool KeyFromCharacter(unsigned character, Win32Modifiers held, PcKey& key);

// Alt+Enter, which the window keeps for itself to toggle full screen.
bool IsFullScreenChord(unsigned virtualKey, Win32Modifiers held);
