#pragma once
#include <string>

#include "entry/option_table.h"

// The --help text of `build`: the options it takes, the statuses it ends with.
std::string Usage(Build build = kThisBuild);

extern const char kVersion[];
