// Writes the files made from the tables at build time:
//   particles_data_files COMPLETION_FILE XSCREENSAVER_FILE
#include <cstdio>
#include <fstream>
#include <string>

#include "entry/data_files.h"

namespace {

bool Write(const char* path, const std::string& text) {
  std::ofstream file(path, std::ios::binary);
  file << text;
  file.close();
  if (!file) {
    std::fprintf(stderr, "particles_data_files: cannot write %s\n", path);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: particles_data_files COMPLETION_FILE XSCREENSAVER_FILE\n");
    return 2;
  }
  return Write(argv[1], BashCompletion()) && Write(argv[2], XScreenSaverSettings()) ? 0 : 1;
}
