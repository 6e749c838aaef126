#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The pixels of a PNG file, whatever its size.
struct PngPixels {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> rgb;  // 0xRRGGBB, row by row
};

// The file's pixels; empty (0 x 0) when it is missing or not a PNG.
PngPixels ReadPng(const std::string& path);
