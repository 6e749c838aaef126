#pragma once
#include <cstdio>
#include <string>

#include "platform/screen.h"

// Encodes the screen as a 640 x 480 paletted PNG into `stream`; false with
// `why` on a failure. One encoder is built: libpng's where the build has
// it (png_encode_libpng.cpp), zlib's alone where it has not.
bool EncodePng(const Screen& screen, FILE* stream, std::string& why);
