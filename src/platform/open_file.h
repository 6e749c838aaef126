#pragma once
#include <cstdio>
#include <string>

// fopen for a name in UTF-8, which on Windows must reach the system as
// UTF-16.
FILE* OpenFile(const std::string& path, const char* mode);

// Opens a regular file for reading, without waiting: a FIFO (which would
// wait for a writer) or a device is refused. Null with `why` set (the
// reason alone, not the name).
FILE* OpenRegularFile(const std::string& path, std::string& why);
