#pragma once

#include <X11/Xlib.h>

#include <array>
#include <cstdint>

// The 16 colours on a true-colour visual of any depth.

// The 16 colours as the visual's pixel values, opaque.
std::array<uint32_t, 16> PixelsOf(const Visual& visual, unsigned depth);

// True colour of 15 bits or more, each channel's bits together.
bool DrawableVisual(const Visual& visual, int depth);
