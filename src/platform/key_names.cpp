/*
 * Spells key codes as text, appending each item to one growing string, and parses a single key's
 * name back into its code.
 */
#include "platform/key_names.h"

#include <charconv>

#include "platform/pc_keys.h"

void AppendKeyName(std::string& out, uint8_t c) {
  if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
    out += static_cast<char>(c);
  } else if (c == kEscapeCode) {
    out += "Esc";
  } else {
    // The separators take this path too: a comma becomes #44, so it cannot be mistaken for the end
    // of an item.
    out += '#';
    out += std::to_string(c);
  }
}

void AppendKeyItem(std::string& out, const ScriptedKey& key) {
  out += std::to_string(key.frame);
  out += ':';
  AppendKeyName(out, key.code);
}

std::string KeyList(const std::vector<ScriptedKey>& keys) {
  std::string list;
  for (const ScriptedKey& key : keys) {
    if (!list.empty()) {
      list += ',';
    }
    AppendKeyItem(list, key);
  }
  return list;
}

bool ParseKeyName(std::string_view name, uint8_t& code) {
  // Tested first, so a lone '#' is that key itself, code 35.
  if (name.size() == 1) {
    code = static_cast<uint8_t>(name.front());
    return true;
  }
  if (name == "Esc") {
    code = kEscapeCode;
    return true;
  }
  if (name.size() < 2 || name.front() != '#') {
    return false;
  }
  // Digits only: from_chars takes no sign or blank for an unsigned number.
  unsigned value = 0;
  const char* end = name.data() + name.size();
  auto [stop, status] = std::from_chars(name.data() + 1, end, value);
  // Trailing characters, as in #12x, leave stop short of end; 256 is refused here, before the cast
  // would wrap it to 0.
  if (status != std::errc() || stop != end || value > 255) {
    return false;
  }
  code = static_cast<uint8_t>(value);
  return true;
}
