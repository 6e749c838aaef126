// Opening a file by its UTF-8 name: the C library's fopen would take the
// name in the ANSI code page, which cannot say most characters.
#include <cstdio>

#include "platform/open_file.h"
#include "platform/windows/windows_text.h"

FILE* OpenFile(const std::string& path, const char* mode) {
  return _wfopen(Widen(path).c_str(), Widen(mode).c_str());
}
