// Runs a program on a console of its own, the way a user at a console
// would, and reports its exit status and what the console then shows:
//   console_run MODE PROGRAM ARGUMENTS...
// MODE: --plain (no keys), --ctrl-c, --ctrl-break, --ctrl-c-ignored
// (Ctrl+C to a program started with Ctrl+C ignored, as
// CREATE_NEW_PROCESS_GROUP starts it), or --detached (no console at all and
// no standard handles, as a program started from a service or a task may
// be; nothing to show then). The keys are pressed once the
// program is well into its run: a file .particles-*.tmp with data in it
// has appeared in the current folder, the recording the program writes,
// whose beside file is opened only after its handlers are in place.
// Prints "status 0x........", then the console's lines, in UTF-8. A
// backslash, "u" and "D800" in the program's arguments stand for that lone
// surrogate.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

// The helper itself stays: only the program is to end.
BOOL WINAPI Stay(DWORD) { return TRUE; }

bool RecordingUnderWay() {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(L".particles-*.tmp", &found);
  if (search == INVALID_HANDLE_VALUE) {
    return false;
  }
  bool data = false;
  do {
    data = data || found.nFileSizeLow > 0 || found.nFileSizeHigh > 0;
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return data;
}

// The command line after the helper's own two words, as Windows gave it.
std::wstring CommandLineAfterTwoWords() {
  const wchar_t* line = GetCommandLineW();
  for (int word = 0; word < 2; ++word) {
    bool quoted = false;
    while (*line != L'\0' && (quoted || (*line != L' ' && *line != L'\t'))) {
      quoted = *line == L'"' ? !quoted : quoted;
      ++line;
    }
    while (*line == L' ' || *line == L'\t') {
      ++line;
    }
  }
  return line;
}

// That command line, a backslash, "u" and "D800" in it standing for that
// lone UTF-16 unit, which no command line from Linux can carry (a name
// Windows may refuse).
std::wstring ProgramCommandLine() {
  std::wstring line = CommandLineAfterTwoWords();
  for (size_t at; (at = line.find(L"\\uD800")) != std::wstring::npos;) {
    line.replace(at, 6, 1, static_cast<wchar_t>(0xD800));
  }
  return line;
}

HANDLE OpenConsole(const wchar_t* name) {
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     &inherited, OPEN_EXISTING, 0, nullptr);
}

void PrintUtf8(const std::wstring& text) {
  int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr,
                                   0, nullptr, nullptr);
  std::string bytes(length, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), length,
                      nullptr, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

// The console's rows that hold anything, their trailing blanks cut.
void PrintConsole(HANDLE output) {
  CONSOLE_SCREEN_BUFFER_INFO information;
  if (!GetConsoleScreenBufferInfo(output, &information)) {
    std::printf("(no screen buffer: error %lu)\n", GetLastError());
    return;
  }
  for (SHORT row = 0; row <= information.dwCursorPosition.Y; ++row) {
    std::wstring line(information.dwSize.X, L' ');
    DWORD read = 0;
    ReadConsoleOutputCharacterW(output, line.data(), information.dwSize.X, COORD{0, row}, &read);
    line.resize(read);
    line.erase(line.find_last_not_of(L' ') + 1);
    PrintUtf8(line + L"\n");
  }
}

// Waits for the program to end and prints its status; false (and the
// program ended) when it does not end.
bool PrintStatus(const PROCESS_INFORMATION& process) {
  if (WaitForSingleObject(process.hProcess, 120000) != WAIT_OBJECT_0) {
    std::fprintf(stderr, "the program did not end\n");
    TerminateProcess(process.hProcess, 1);
    return false;
  }
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  std::printf("status 0x%08lX\n", status);
  return true;
}

// The program with no console to attach to and no handles: its status.
int RunDetached() {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;  // all three none
  std::wstring command = ProgramCommandLine();
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr,
                      nullptr, &startup, &process)) {
    std::fprintf(stderr, "cannot start the program: error %lu\n", GetLastError());
    return 2;
  }
  return PrintStatus(process) ? 0 : 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: console_run --plain|--ctrl-c|--ctrl-break|--ctrl-c-ignored|--detached PROGRAM ...\n");
    return 2;
  }
  std::wstring mode = argv[1];
  bool press = mode != L"--plain" && mode != L"--detached";
  FreeConsole();
  if (mode == L"--detached") {
    return RunDetached();
  }
  if (!AllocConsole()) {
    std::fprintf(stderr, "no console: error %lu\n", GetLastError());
    return 2;
  }
  SetConsoleCtrlHandler(Stay, TRUE);
  HANDLE output = OpenConsole(L"CONOUT$");
  HANDLE input = OpenConsole(L"CONIN$");
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = output;
  startup.hStdError = output;
  DWORD flags = mode == L"--ctrl-break" || mode == L"--ctrl-c-ignored" ? CREATE_NEW_PROCESS_GROUP : 0;
  std::wstring command = ProgramCommandLine();
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, flags, nullptr, nullptr,
                      &startup, &process)) {
    std::fprintf(stderr, "cannot start the program: error %lu\n", GetLastError());
    return 2;
  }
  if (press) {
    // Generous: Wine may take seconds to start a program.
    for (int tries = 0; tries < 600 && !RecordingUnderWay(); ++tries) {
      if (WaitForSingleObject(process.hProcess, 100) == WAIT_OBJECT_0) {
        std::fprintf(stderr, "the program ended before its recording began\n");
        return 2;
      }
    }
    // Ctrl+Break goes to the program's own group, Ctrl+C to the console's.
    bool sent = mode == L"--ctrl-break"
                    ? GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, process.dwProcessId)
                    : GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
    if (!sent) {
      std::fprintf(stderr, "cannot press the keys: error %lu\n", GetLastError());
      TerminateProcess(process.hProcess, 1);
      return 2;
    }
  }
  if (!PrintStatus(process)) {
    return 2;
  }
  PrintConsole(output);
  return 0;
}
