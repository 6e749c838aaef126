#include "platform/windows/win32_console_attach.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

namespace {

bool Handed(DWORD which) {
  HANDLE handle = GetStdHandle(which);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

// Makes `handle` the standard handle `which` and the C library's
// descriptor `descriptor` (1 or 2) and the stream on it, together, so that
// Windows' calls and the C library's streams write to the same place. Not
// freopen, which a C library may refuse for a stream that had no
// descriptor at all. A program started without a handle has its stream
// marked as on none (msvcrt's FILE names its descriptor in _file; Wine's
// marks it -2): it is pointed at the descriptor again.
void Install(HANDLE handle, DWORD which, int descriptor, FILE* stream) {
  HANDLE own = nullptr;  // the standard handle's, open for the whole run
  if (!DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &own, 0, FALSE,
                       DUPLICATE_SAME_ACCESS)) {
    return;
  }
  SetStdHandle(which, own);
  int opened = _open_osfhandle(reinterpret_cast<intptr_t>(own), _O_WRONLY | _O_TEXT);
  if (opened < 0) {
    return;
  }
  if (opened != descriptor) {
    _dup2(opened, descriptor);  // a handle of its own again; `opened` keeps `own`
  }
  std::fflush(stream);
  stream->_file = descriptor;
  std::clearerr(stream);
}

HANDLE Open(const wchar_t* name) {
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, 0, nullptr);
}

}  // namespace

void AttachParentConsole() {
  bool output = Handed(STD_OUTPUT_HANDLE);
  bool errors = Handed(STD_ERROR_HANDLE);
  if (output && errors) {
    return;
  }
  // The console the program was started from, or, with none, nowhere:
  // writing then succeeds and goes nowhere, so that a run ends with its
  // own status.
  HANDLE target = AttachConsole(ATTACH_PARENT_PROCESS) ? Open(L"CONOUT$") : INVALID_HANDLE_VALUE;
  if (target == INVALID_HANDLE_VALUE) {
    target = Open(L"NUL");
  }
  if (target == INVALID_HANDLE_VALUE) {
    return;
  }
  if (!output) {
    Install(target, STD_OUTPUT_HANDLE, 1, stdout);
  }
  if (!errors) {
    Install(target, STD_ERROR_HANDLE, 2, stderr);
    std::setvbuf(stderr, nullptr, _IONBF, 0);
  }
  CloseHandle(target);
}
