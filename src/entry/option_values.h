#pragma once
// The values the command line takes, each read on its own: numbers, key
// lists, window ids and the names of displays, scales and terminal modes.
// Every reader returns false on a value it does not take, leaving the
// message to the caller, which knows the option's name.
#include <array>
#include <charconv>
#include <cstddef>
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

// The values taken by name: each name and what it stands for, in the
// order --help and the completion give them.
template <typename Value>
struct NamedValue {
  std::string_view name;
  Value value;
};
inline constexpr NamedValue<DisplayKind> kDisplayNames[] = {{"auto", DisplayKind::Auto},
                                                            {"window", DisplayKind::Window},
                                                            {"terminal", DisplayKind::Terminal},
                                                            {"headless", DisplayKind::Headless}};
inline constexpr NamedValue<TerminalMode> kTerminalModeNames[] = {
    {"auto", TerminalMode::Auto},
    {"sixel", TerminalMode::Sixel},
    {"kitty", TerminalMode::Kitty},
    {"braille", TerminalMode::Braille},
    {"blocks", TerminalMode::Blocks}};
inline constexpr NamedValue<WindowScale> kScaleNames[] = {{"integer", WindowScale::Integer},
                                                          {"fit", WindowScale::Fit}};
inline constexpr NamedValue<WindowRenderer> kRendererNames[] = {{"auto", WindowRenderer::Auto},
                                                                {"gpu", WindowRenderer::Gpu},
                                                                {"software", WindowRenderer::Software}};

template <typename Value, size_t N>
constexpr std::array<std::string_view, N> NamesOf(const NamedValue<Value> (&named)[N]) {
  std::array<std::string_view, N> names{};
  for (size_t i = 0; i < N; ++i) {
    names[i] = named[i].name;
  }
  return names;
}

bool ParseDisplay(std::string_view text, DisplayKind& kind);
bool ParseScale(std::string_view text, WindowScale& scale);
bool ParseRenderer(std::string_view text, WindowRenderer& renderer);
bool ParseTerminalMode(std::string_view text, TerminalMode& mode);
