#pragma once
#include <cstdio>
#include <string>

// fopen for a name in UTF-8, which on Windows must reach the system as
// UTF-16.
FILE* OpenFile(const std::string& path, const char* mode);
