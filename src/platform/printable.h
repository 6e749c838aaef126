#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// Text from outside (an argument, a file name, an environment variable) as
// it can stand in a one-line message: control characters, bytes that are
// not UTF-8 and the invisible characters that turn or hide text shown as
// \xNN, other characters as they are (a name in any script reads as
// itself), and anything past `limit` bytes cut off and marked with "...",
// so that a 10 MB word gives a short line, not a 40 MB one.
inline constexpr size_t kQuotedLength = 60;
// A file name is kept whole up to the longest path the system takes.
inline constexpr size_t kNameLength = 4096;

std::string Printable(std::string_view text, size_t limit = kQuotedLength);

inline std::string PrintableName(std::string_view name) { return Printable(name, kNameLength); }
