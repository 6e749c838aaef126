#pragma once
#include <SDL_events.h>

#include <cstddef>
#include <cstdint>

#include "platform/pc_keys.h"


// The key a key press gives, for the keys that type no text: Esc, Enter,
// Backspace, Tab, Ctrl+letter, and the extended keys (arrows, function and
// editing keys, and the keypad's with Num Lock off). Printable characters
// come from the text events instead, so a key is never delivered twice.
// False when the press gives nothing here.
bool KeyFromPress(const SDL_Keysym& keysym, PcKey& key);

// The characters of a text event, as their codes: the printable ASCII
// ones, shift and layout already applied. Others have no code here and
// are skipped. Gives how many were written to `keys`, at most `room`.
size_t KeysFromText(const char* utf8, PcKey* keys, size_t room);

// Alt+Enter, which the window keeps for itself to toggle full screen.
bool IsFullScreenChord(const SDL_Keysym& keysym);
