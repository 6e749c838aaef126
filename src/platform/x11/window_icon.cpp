/*
 * Builds the icon property by reading PNG files found relative to the running executable. The
 * version without a folder locates the program, tries the folder beside it, then the installed
 * theme, handing each to the version that takes one. That one appends every size it can read to a
 * single flat list, so a missing size leaves no gap.
 */
#include "platform/x11/window_icon.h"

#include <png.h>
#include <unistd.h>

#include <climits>
#include <cstdint>

namespace {

constexpr int kSizes[] = {16, 32, 48, 64};

// Adds one PNG file's pixels; false when it cannot be read as `size` px.
bool AddIcon(const std::string& path, int size, std::vector<unsigned long>& property) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
    return false;
  }
  // The header alone is read so far, so a wrong size is refused before the buffer is filled;
  // libpng's state must then be freed by hand.
  if (image.width != static_cast<png_uint_32>(size) || image.height != static_cast<png_uint_32>(size)) {
    png_image_free(&image);
    return false;
  }
  image.format = PNG_FORMAT_BGRA;  // as little-endian 32-bit words: 0xAARRGGBB
  std::vector<uint32_t> pixels(static_cast<size_t>(size) * size);
  // Row stride 0 means tightly packed rows. This call frees libpng's state even when it fails, and
  // nothing has been appended yet.
  if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) {
    return false;
  }
  property.push_back(static_cast<unsigned long>(size));
  property.push_back(static_cast<unsigned long>(size));
  property.insert(property.end(), pixels.begin(), pixels.end());
  return true;
}

std::string ProgramFolder() {
  char path[PATH_MAX];
  // readlink writes no terminating zero, so the string is built from the returned length.
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) {
    return "";
  }
  std::string program(path, static_cast<size_t>(length));
  return program.substr(0, program.rfind('/'));
}

}  // namespace

std::vector<unsigned long> WindowIconProperty(const std::string& folder) {
  std::vector<unsigned long> property;
  for (int size : kSizes) {
    std::string side = std::to_string(size);
    AddIcon(folder + "/" + side + "x" + side + "/apps/particles.png", size, property);
  }
  return property;
}

std::vector<unsigned long> WindowIconProperty() {
  std::string folder = ProgramFolder();
  if (folder.empty()) {
    return {};
  }
  std::vector<unsigned long> property = WindowIconProperty(folder + "/icons");
  // One readable size is enough to keep the first folder; the two are never mixed.
  if (property.empty()) {
    property = WindowIconProperty(folder + "/../share/icons/hicolor");
  }
  return property;
}
