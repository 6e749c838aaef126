#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/run_settings.h"

// How a key is written in a key list (--keys, a saved run, the page's
// share link): FRAME:KEY, where KEY is one character, Esc, or #N for the
// code N. The one writer below and the one reader agree, so that every
// list written reads back as the same keys.

// Letters and digits as themselves, Esc as Esc, every other code as #N:
// all of them words that the shell's word splitting and globbing leave
// alone, and that an address carries with at most '#' escaped.
void AppendKeyName(std::string& out, uint8_t code);

// FRAME:KEY, spelt as above.
void AppendKeyItem(std::string& out, const ScriptedKey& key);

// The whole list, FRAME:KEY items joined by commas.
std::string KeyList(const std::vector<ScriptedKey>& keys);

// A key's name as written above or typed by hand: one character, "Esc",
// or #N with N from 0 to 255. False for anything else.
bool ParseKeyName(std::string_view name, uint8_t& code);
