#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "entry/option_table.h"

// The --help text of `build`: the options it takes, the statuses it ends with.
std::string Usage(Build build = kThisBuild);

// The help's lines are at most this long: a line of the table that grew
// longer (a new effect in a list) is broken before its last words.
inline constexpr size_t kHelpLineLength = 79;

// Appends `line` broken before words into lines of at most `width`, each
// but the first begun with `indent` spaces, and ends it.
void AppendWrapped(std::string& out, std::string_view line, size_t indent, size_t width = kHelpLineLength);

extern const char kVersion[];
