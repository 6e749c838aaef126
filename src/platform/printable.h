#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// Text from outside (an argument, a file name, an environment variable) as
// it can stand in a one-line message: control characters and bytes outside
// ASCII shown as \xNN, and anything past `limit` bytes cut off and marked
// with "...", so that a 10 MB word gives a short line, not a 40 MB one.
inline constexpr size_t kQuotedLength = 60;
// A file name is kept whole up to the longest path the system takes.
inline constexpr size_t kNameLength = 4096;

std::string Printable(std::string_view text, size_t limit = kQuotedLength);

inline std::string PrintableName(std::string_view name) { return Printable(name, kNameLength); }
