#pragma once
#include <cstdint>
#include <string>

#include "platform/screen.h"

// The standard 16-colour palette as 0xRRGGBB.
extern const uint32_t kPaletteRgb[16];

// Writes the screen as a 640 x 480 paletted PNG, whole or not at all.
bool WriteScreenPng(const Screen& screen, const std::string& path, std::string& error);
