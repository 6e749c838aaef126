// The screen as a PNG with zlib alone, for the builds that have no libpng
// (Debian has none for MinGW-w64). It writes what libpng writes for the
// same picture: IHDR, PLTE, the pixels at four bits without filtering,
// deflated at zlib's default level, in IDAT chunks of 8192 bytes, IEND.
#include <zlib.h>

#include <cerrno>
#include <cstring>

#include "platform/output/png_encode.h"
#include "platform/palette.h"

namespace {

constexpr size_t kIdatSize = 8192;
constexpr size_t kRowBytes = 1 + kScreenWidth / 2;  // the filter byte, then two pixels a byte

class PngWriter {
 public:
  explicit PngWriter(FILE* stream) : stream_(stream) {}

  // One chunk: length, type, data, and the CRC of type and data.
  bool Chunk(const char* type, const unsigned char* data, size_t length) {
    unsigned char head[8];
    PutBigEndian(head, static_cast<uint32_t>(length));
    std::memcpy(head + 4, type, 4);
    uLong crc = crc32(0, head + 4, 4);
    if (length > 0) {  // zlib takes a null pointer as the start of a new CRC
      crc = crc32(crc, data, static_cast<uInt>(length));
    }
    unsigned char tail[4];
    PutBigEndian(tail, static_cast<uint32_t>(crc));
    return Put(head, sizeof head) && Put(data, length) && Put(tail, sizeof tail);
  }

  bool Put(const unsigned char* data, size_t length) {
    errno = 0;
    if (length > 0 && std::fwrite(data, 1, length, stream_) != length) {
      writeError_ = errno != 0 ? errno : EIO;
      return false;
    }
    return true;
  }

  static void PutBigEndian(unsigned char* out, uint32_t value) {
    out[0] = static_cast<unsigned char>(value >> 24);
    out[1] = static_cast<unsigned char>(value >> 16);
    out[2] = static_cast<unsigned char>(value >> 8);
    out[3] = static_cast<unsigned char>(value);
  }

  int writeError() const { return writeError_; }

 private:
  FILE* stream_;
  int writeError_ = 0;
};

bool WriteHeader(PngWriter& png) {
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  unsigned char header[13] = {};
  PngWriter::PutBigEndian(header, kScreenWidth);
  PngWriter::PutBigEndian(header + 4, kScreenHeight);
  header[8] = 4;  // bits a pixel
  header[9] = 3;  // colour type: palette
  unsigned char palette[3 * 16];
  for (int i = 0; i < 16; ++i) {
    palette[3 * i] = static_cast<unsigned char>(kPaletteRgb[i] >> 16);
    palette[3 * i + 1] = static_cast<unsigned char>(kPaletteRgb[i] >> 8);
    palette[3 * i + 2] = static_cast<unsigned char>(kPaletteRgb[i]);
  }
  return png.Put(kSignature, sizeof kSignature) && png.Chunk("IHDR", header, sizeof header) &&
         png.Chunk("PLTE", palette, sizeof palette);
}

// The rows, each its filter byte 0 and its pixels packed high nibble first,
// deflated into full IDAT chunks as the compressed data comes.
bool WritePixels(PngWriter& png, const Screen& screen, z_stream& zip) {
  unsigned char row[kRowBytes];
  unsigned char chunk[kIdatSize];
  zip.next_out = chunk;
  zip.avail_out = kIdatSize;
  for (int y = 0; y <= kScreenHeight; ++y) {
    bool last = y == kScreenHeight;
    if (!last) {
      row[0] = 0;
      for (int x = 0; x < kScreenWidth; x += 2) {
        row[1 + x / 2] = static_cast<unsigned char>((screen.pixels[y][x] & 0x0F) << 4 |
                                                    (screen.pixels[y][x + 1] & 0x0F));
      }
      zip.next_in = row;
      zip.avail_in = kRowBytes;
    }
    int result;
    do {
      result = deflate(&zip, last ? Z_FINISH : Z_NO_FLUSH);
      if (result == Z_STREAM_ERROR) {
        return false;
      }
      bool full = zip.avail_out == 0;
      if (full || (last && result == Z_STREAM_END)) {
        if (!png.Chunk("IDAT", chunk, kIdatSize - zip.avail_out)) {
          return false;
        }
        zip.next_out = chunk;
        zip.avail_out = kIdatSize;
      }
    } while (zip.avail_in > 0 || (last && result != Z_STREAM_END));
  }
  return true;
}

}  // namespace

bool EncodePng(const Screen& screen, FILE* stream, std::string& error) {
  PngWriter png(stream);
  z_stream zip{};
  if (deflateInit2(&zip, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    error = "out of memory";
    return false;
  }
  bool written = WriteHeader(png) && WritePixels(png, screen, zip) && png.Chunk("IEND", nullptr, 0);
  deflateEnd(&zip);
  if (!written) {
    error = png.writeError() != 0 ? std::strerror(png.writeError()) : "compression failed";
  }
  return written;
}
