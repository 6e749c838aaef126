#pragma once
#include <cstdio>
#include <string>

// Opens `path` (UTF-8; on Windows the system takes it as UTF-16) to read,
// in binary, only when it is a regular file: a FIFO, which would wait for
// a writer, a device or a folder is not opened, and `notRegular` says so.
// Otherwise null with `reason` set to the system's.
FILE* OpenRegularFile(const std::string& path, bool& notRegular, std::string& reason);
