#pragma once
#include <windows.h>

#include <string>

// Where an output named on the command line really goes, on Windows.

// An error code of our own: the target exists but is no file on a disk (a
// folder, a device such as NUL or CON), which a finished file must never
// replace.
inline constexpr DWORD kNotRegularFile = 0xE0000001;

struct OutputTarget {
  std::wstring path;    // the file that writing replaces, links followed
  std::wstring folder;  // its folder
  bool exists = false;
};

// Finds the file that writing `path` would replace and checks that it may
// be: it does not exist yet, in a folder that does, or it is a file on a
// disk that the user can open for writing. 0, or a Windows error code or
// kNotRegularFile.
DWORD FindOutputTarget(const std::wstring& path, OutputTarget& target);
