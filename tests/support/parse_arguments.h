#pragma once
// The command line's words, without the program's name, through
// ParseOptions as the program's main hands them over.
#include <string>
#include <vector>

#include "entry/options.h"

inline bool ParseArguments(const std::vector<std::string>& words, Options& options,
                           std::string& error) {
  std::vector<const char*> argv = {"particles"};
  for (const std::string& word : words) {
    argv.push_back(word.c_str());
  }
  return ParseOptions(static_cast<int>(argv.size()), argv.data(), options, error);
}
