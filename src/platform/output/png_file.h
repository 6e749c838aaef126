#pragma once
#include <cstdint>
#include <string>

#include "platform/output/palette_rgb.h"
#include "platform/screen.h"

// Writes the screen as a 640 x 480 paletted PNG, whole or not at all.
bool WriteScreenPng(const Screen& screen, const std::string& path, std::string& error);
