#pragma once
#include <cstddef>
#include <string>

// The terminal's own sequences, from terminfo through curses, always
// without their padding marks ("$<5>"): padding only matters to real
// serial terminals, and written out it shows as text.

// The capability as the terminal database holds it, or null.
const char* StringCapability(const char* name);

// The capability without padding, or empty when the terminal lacks it.
std::string Capability(const char* name);
std::string Capability(const char* name, int parameter);
std::string Capability(const char* name, int first, int second);

// Copies `text` into `out` (room for `room` bytes) without its padding
// marks; returns the bytes copied. Allocates nothing.
size_t CopyWithoutPadding(const char* text, char* out, size_t room);
