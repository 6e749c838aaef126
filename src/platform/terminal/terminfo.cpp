/*
 * Looks capabilities up with tigetstr, fills in parameters with tiparm, and strips the padding
 * marks before returning the bytes as a string.
 */
#include "platform/terminal/terminfo.h"

#include <cstring>

#define NCURSES_NOMACROS
#include <curses.h>
#include <term.h>

size_t CopyWithoutPadding(const char* text, char* out, size_t room) {
  size_t length = 0;
  for (const char* p = text; *p != '\0' && length < room; ++p) {
    // A "$<" with no ">" after it is copied as it stands; "a$<5>b" gives "ab".
    const char* close = p[0] == '$' && p[1] == '<' ? std::strchr(p, '>') : nullptr;
    if (close != nullptr) {
      p = close;
    } else {
      out[length++] = *p;
    }
  }
  return length;
}

namespace {

std::string WithoutPadding(const char* text) {
  // Dropping marks only ever shortens the text, so its full length is room enough.
  std::string bytes(std::strlen(text), '\0');
  bytes.resize(CopyWithoutPadding(text, bytes.data(), bytes.size()));
  return bytes;
}

}  // namespace

const char* StringCapability(const char* name) {
  const char* text = tigetstr(name);
  // tigetstr gives -1 for a name that is no string capability; callers then need to test only for
  // null.
  return text == reinterpret_cast<const char*>(-1) ? nullptr : text;
}

std::string Capability(const char* name) {
  const char* text = StringCapability(name);
  return text == nullptr ? std::string() : WithoutPadding(text);
}

std::string Capability(const char* name, int parameter) {
  const char* text = StringCapability(name);
  return text == nullptr ? std::string() : WithoutPadding(tiparm(text, parameter));
}

std::string Capability(const char* name, int first, int second) {
  const char* text = StringCapability(name);
  return text == nullptr ? std::string() : WithoutPadding(tiparm(text, first, second));
}
