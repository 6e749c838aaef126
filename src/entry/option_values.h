#pragma once
// The values the command line takes, each read on its own: numbers, key
// lists, window ids and the names of displays, scales and terminal modes.
// Every reader returns false on a value it does not take, leaving the
// message to the caller, which knows the option's name.
#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/parse_number.h"
#include "platform/printable.h"
#include "platform/run_settings.h"

inline constexpr int64_t kMaxFrame = std::numeric_limits<int64_t>::max();

// One FRAME:KEY item of a key list; false with `error` set.
bool ParseKeyItem(std::string_view item, ScriptedKey& key, std::string& error);

// Puts keys in frame order, keeping the order given within a frame.
void SortKeys(std::vector<ScriptedKey>& keys);

// A window id as X tools print it: decimal, or hex after 0x.
bool ParseWindowId(std::string_view text, unsigned long& id);

bool ParseDisplay(std::string_view text, DisplayKind& kind);
bool ParseScale(std::string_view text, WindowScale& scale);
bool ParseRenderer(std::string_view text, WindowRenderer& renderer);
bool ParseTerminalMode(std::string_view text, TerminalMode& mode);
