/*
 * Reads a PNG file through libpng's simplified interface and packs each pixel into one number.
 */
#include "support/png_pixels.h"

#include <png.h>

PngPixels ReadPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    return {};
  }
  // Has libpng convert whatever the file holds to three bytes a pixel, as the loop below expects.
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
    return {};
  }
  PngPixels pixels;
  pixels.width = static_cast<int>(image.width);
  pixels.height = static_cast<int>(image.height);
  pixels.rgb.reserve(rgb.size() / 3);
  for (size_t i = 0; i < rgb.size(); i += 3) {
    pixels.rgb.push_back(uint32_t{rgb[i]} << 16 | uint32_t{rgb[i + 1]} << 8 | rgb[i + 2]);
  }
  return pixels;
}
