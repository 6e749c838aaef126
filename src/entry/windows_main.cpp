// The entry of particles.exe. Windows gives the command line as UTF-16;
// the program reads UTF-8. main (not wmain) so that the same entry serves a
// console program and one built for the GUI subsystem: MinGW's start-up
// calls main in both.
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "entry/run_program.h"
#include "platform/windows/win32_console_attach.h"
#include "platform/windows/windows_text.h"

int main() {
  AttachParentConsole();
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> words;
  for (int i = 0; wide != nullptr && i < count; ++i) {
    words.push_back(Narrow(wide[i], wcslen(wide[i])));
  }
  LocalFree(wide);
  std::vector<char*> argv;
  for (std::string& word : words) {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);
  return RunProgram(static_cast<int>(words.size()), argv.data());
}
