/*
 * Reads one option value from text into a typed result: a name, a window id or a list of scripted
 * keys. ParseKeyList cuts its text at commas, hands each item to ParseKeyItem and finishes with
 * SortKeys. Only these key readers word a message; the others just return false.
 */
#include "entry/option_values.h"

#include <algorithm>
#include <limits>

#include "entry/options.h"
#include "platform/key_names.h"

namespace {

// The value of `text` among `names`.
template <typename Value, size_t N>
bool ParseName(std::string_view text, const NamedValue<Value> (&names)[N], Value& value) {
  for (const auto& [name, meaning] : names) {
    if (text == name) {
      value = meaning;
      return true;
    }
  }
  return false;
}

}  // namespace

bool ParseKeyItem(std::string_view item, ScriptedKey& key, std::string& error) {
  auto fail = [&](const std::string& what) {
    error = "--keys: bad item '" + Printable(item) + "': " + what;
    return false;
  };
  // The first colon splits the item, so "5::" is frame 5 with ":" as its key text.
  size_t colon = item.find(':');
  if (colon == std::string_view::npos) {
    return fail("expected FRAME:KEY");
  }
  if (!ParseNumber<int64_t>(item.substr(0, colon), 1, kMaxFrame, key.frame)) {
    return fail("FRAME must be a whole number from 1 to 9223372036854775807");
  }
  if (!ParseKeyName(item.substr(colon + 1), key.code)) {
    return fail("KEY must be one character, Esc, or #N with N from 0 to 255");
  }
  return true;
}

void SortKeys(std::vector<ScriptedKey>& keys) {
  // Stable because ApplySavedRun puts the saved keys ahead of the command line's and needs that
  // order kept within a frame.
  std::stable_sort(keys.begin(), keys.end(),
                   [](const ScriptedKey& a, const ScriptedKey& b) { return a.frame < b.frame; });
}

bool ParseWindowId(std::string_view text, unsigned long& id) {
  int base = 10;
  if (text.starts_with("0x") || text.starts_with("0X")) {
    // from_chars takes no 0x itself: it would read the 0 of "0x1f" and stop at the x.
    text.remove_prefix(2);
    base = 16;
  }
  if (text.empty()) {
    return false;
  }
  auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), id, base);
  // Trailing text, zero and ids above 32 bits are refused. By then id may be overwritten, so a
  // caller must not use it after false.
  return status == std::errc() && end == text.data() + text.size() && id != 0 &&
         id <= std::numeric_limits<uint32_t>::max();
}

bool ParseDisplay(std::string_view text, DisplayKind& kind) {
  return ParseName(text, kDisplayNames, kind);
}

bool ParseScale(std::string_view text, WindowScale& scale) {
  return ParseName(text, kScaleNames, scale);
}

bool ParseRenderer(std::string_view text, WindowRenderer& renderer) {
  return ParseName(text, kRendererNames, renderer);
}

bool ParseTerminalMode(std::string_view text, TerminalMode& mode) {
  return ParseName(text, kTerminalModeNames, mode);
}

bool ParseKeyList(std::string_view text, std::vector<ScriptedKey>& keys, std::string& error) {
  keys.clear();
  while (!text.empty()) {
    size_t comma = text.find(',');
    ScriptedKey key{};
    if (!ParseKeyItem(text.substr(0, comma), key, error)) {
      return false;
    }
    keys.push_back(key);
    if (comma == std::string_view::npos) {
      break;
    }
    text.remove_prefix(comma + 1);
    // Without this check the loop would end on the emptied text and take "5:a," as a finished
    // list.
    if (text.empty()) {
      error = "--keys: expected an item after the last ','";
      return false;
    }
  }
  SortKeys(keys);
  return true;
}
