#include "platform/output/png_encode.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstring>

#include "platform/palette.h"

namespace {

struct PngErrorSink {
  FILE* stream = nullptr;
  std::string message;
  int writeError = 0;  // errno of a failed write: the reason to report
};

void OnPngError(png_structp png, png_const_charp message) {
  static_cast<PngErrorSink*>(png_get_error_ptr(png))->message = message;
  png_longjmp(png, 1);
}

// libpng's own writer reports a full disk as "Write Error"; this keeps
// the system's reason.
void WritePngData(png_structp png, png_bytep data, size_t length) {
  auto* sink = static_cast<PngErrorSink*>(png_get_io_ptr(png));
  if (std::fwrite(data, 1, length, sink->stream) != length) {
    sink->writeError = errno != 0 ? errno : EIO;
    png_error(png, "write failed");
  }
}

void FlushPngData(png_structp) {}  // the file is flushed when committed

void OnPngWarning(png_structp, png_const_charp) {}

}  // namespace

// Four bits a pixel: the screen holds 16 colours, and this halves the file.
bool EncodePng(const Screen& screen, FILE* stream, std::string& error) {
  PngErrorSink sink;
  sink.stream = stream;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, OnPngError, OnPngWarning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    error = "out of memory";
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    error = sink.writeError != 0 ? std::strerror(sink.writeError) : sink.message;
    return false;
  }
  png_set_write_fn(png, &sink, WritePngData, FlushPngData);
  png_set_IHDR(png, info, kScreenWidth, kScreenHeight, 4, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[16];
  for (int i = 0; i < 16; ++i) {
    palette[i] = {static_cast<png_byte>(kPaletteRgb[i] >> 16),
                  static_cast<png_byte>(kPaletteRgb[i] >> 8), static_cast<png_byte>(kPaletteRgb[i])};
  }
  png_set_PLTE(png, info, palette, 16);
  png_write_info(png, info);
  png_set_packing(png);
  for (int row = 0; row < kScreenHeight; ++row) {
    png_write_row(png, screen.pixels[row]);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}
