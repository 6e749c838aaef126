/*
 * Points stdout and stderr, each only if it has no usable handle yet, at the parent's console, or
 * at NUL when there is none to attach to.
 */
#include "platform/windows/win32_console_attach.h"

#include <windows.h>

#include <cstdio>

namespace {

bool Handed(DWORD which) {
  HANDLE handle = GetStdHandle(which);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

}  // namespace

void AttachParentConsole() {
  bool output = Handed(STD_OUTPUT_HANDLE);
  bool errors = Handed(STD_ERROR_HANDLE);
  if (output && errors) {
    return;
  }
  const char* target = AttachConsole(ATTACH_PARENT_PROCESS) ? "CONOUT$" : "NUL";
  if (!output) {
    std::freopen(target, "w", stdout);
  }
  if (!errors) {
    std::freopen(target, "w", stderr);
    // Unbuffered, so a message is out even if the process ends abruptly.
    std::setvbuf(stderr, nullptr, _IONBF, 0);
  }
}
