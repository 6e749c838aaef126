#pragma once
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>

// True when the program `name` is on the PATH.
inline bool OnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path != nullptr ? path : "/usr/bin:/bin");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    if (access((folder + "/" + name).c_str(), X_OK) == 0) {
      return true;
    }
  }
  return false;
}
