#pragma once
#include <cstdint>
#include <string>

#include "platform/palette.h"
#include "platform/screen.h"

// Writes the screen as a 640 x 480 paletted PNG, whole or not at all.
bool WriteScreenPng(const Screen& screen, const std::string& path, std::string& error);
