// The screen through the kitty graphics protocol (kitty, WezTerm, Ghostty,
// Konsole), pixel for pixel at a whole scale, or shrunk where 1x does not
// fit: each new picture replaces the one image, as a 16-colour PNG sent
// in base64 chunks.
//
// The picture goes at its own size, one image pixel a screen pixel, and
// the terminal scales it over whole cells, which kitty does by repeating
// pixels (its pictures stay sharp, as a screenshot shows): a 4-bit PNG of
// the unscaled screen is 154 KB to compress, against 3.7 MB for 24-bit
// RGB at twice the size, and comes out half the bytes of a 4-bit PNG at
// twice the size (measured at 60 frames a second: 1.8% of a core and
// 150 KB/s, against 9% and 280 KB/s). To make the scale whole, the image
// gets a black margin at its right and bottom, up to cells whose width
// and height the scale divides.
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <memory>
#include <vector>

#define NCURSES_NOMACROS
#include <curses.h>

#include "platform/palette.h"
#include "platform/terminal/painter.h"
#include "platform/terminal/cell_picture_place.h"
#include "platform/terminal/picture_rows.h"
#include "platform/terminal/terminfo.h"

namespace {

// The protocol's largest chunk of base64 data.
constexpr size_t kChunk = 4096;
// Fast compression: most of the picture is black, which any level packs.
constexpr int kCompression = 1;

size_t Base64Length(size_t bytes) { return (bytes + 2) / 3 * 4; }

// Encodes `length` bytes (a multiple of 3 unless it is the end).
void AppendBase64(const uint8_t* data, size_t length, TerminalWriter& out) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  char quad[4];
  for (size_t i = 0; i < length; i += 3) {
    uint32_t group = static_cast<uint32_t>(data[i]) << 16;
    size_t have = std::min<size_t>(3, length - i);
    group |= have > 1 ? static_cast<uint32_t>(data[i + 1]) << 8 : 0;
    group |= have > 2 ? data[i + 2] : 0;
    quad[0] = kDigits[group >> 18];
    quad[1] = kDigits[(group >> 12) & 63];
    quad[2] = have > 1 ? kDigits[(group >> 6) & 63] : '=';
    quad[3] = have > 2 ? kDigits[group & 63] : '=';
    out.Append(quad, 4);
  }
}

void PutBigEndian(uint32_t value, uint8_t* at) {
  at[0] = static_cast<uint8_t>(value >> 24);
  at[1] = static_cast<uint8_t>(value >> 16);
  at[2] = static_cast<uint8_t>(value >> 8);
  at[3] = static_cast<uint8_t>(value);
}

// The fewest cells that hold `pixels` and whose pixels `scale` divides.
int WholeCells(int pixels, int cell, int scale) {
  int cells = (pixels + cell - 1) / cell;
  while (cells * cell % scale != 0) {
    ++cells;
  }
  return cells;
}

// A PNG of 4-bit palette indices, made in one buffer taken at the layout:
// the chunks before the image data are written once, the image data and
// the end each picture. (libpng would allocate its state per picture.)
class PalettePng {
 public:
  // False when zlib cannot start.
  bool Start() { return deflateInit(&stream_, kCompression) == Z_OK; }
  void Stop() { deflateEnd(&stream_); }

  void Resize(int width, int height) {
    rowBytes_ = 1 + (static_cast<size_t>(width) + 1) / 2;  // the filter byte, then the pixels
    raw_.assign(rowBytes_ * static_cast<size_t>(height), 0);
    png_.resize(kHead + deflateBound(&stream_, static_cast<uLong>(raw_.size())) + kTail);
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    uint8_t* at = png_.data();
    std::memcpy(at, kSignature, 8);
    uint8_t header[13] = {};
    PutBigEndian(static_cast<uint32_t>(width), header);
    PutBigEndian(static_cast<uint32_t>(height), header + 4);
    header[8] = 4;  // bits a pixel
    header[9] = 3;  // colour type: palette
    at = Chunk("IHDR", header, sizeof header, at + 8);
    uint8_t palette[16 * 3];
    for (int i = 0; i < 16; ++i) {
      palette[3 * i] = static_cast<uint8_t>(kPaletteRgb[i] >> 16);
      palette[3 * i + 1] = static_cast<uint8_t>(kPaletteRgb[i] >> 8);
      palette[3 * i + 2] = static_cast<uint8_t>(kPaletteRgb[i]);
    }
    Chunk("PLTE", palette, sizeof palette, at);
  }

  // Row `y` from `count` colour indices; the rest of the row stays black.
  void PutRow(int y, const uint8_t* indices, int count) {
    uint8_t* out = &raw_[static_cast<size_t>(y) * rowBytes_ + 1];
    int x = 0;
    for (; x + 1 < count; x += 2) {
      *out++ = static_cast<uint8_t>((indices[x] & 0x0F) << 4 | (indices[x + 1] & 0x0F));
    }
    if (x < count) {
      *out = static_cast<uint8_t>((indices[x] & 0x0F) << 4);
    }
  }

  // The whole file; empty when compression failed.
  std::pair<const uint8_t*, size_t> Finish() {
    deflateReset(&stream_);
    uint8_t* data = png_.data() + kHead;
    stream_.next_in = raw_.data();
    stream_.avail_in = static_cast<uInt>(raw_.size());
    stream_.next_out = data;
    stream_.avail_out = static_cast<uInt>(png_.size() - kHead - kTail);
    if (deflate(&stream_, Z_FINISH) != Z_STREAM_END) {
      return {nullptr, 0};
    }
    size_t packed = stream_.total_out;
    PutBigEndian(static_cast<uint32_t>(packed), data - 8);
    std::memcpy(data - 4, "IDAT", 4);
    uLong crc = crc32(crc32(0, nullptr, 0), data - 4, static_cast<uInt>(packed + 4));
    PutBigEndian(static_cast<uint32_t>(crc), data + packed);
    uint8_t* end = Chunk("IEND", nullptr, 0, data + packed + 4);
    return {png_.data(), static_cast<size_t>(end - png_.data())};
  }

  size_t Largest() const { return png_.size(); }

 private:
  // The signature, IHDR and PLTE, and the length and name of IDAT.
  static constexpr size_t kHead = 8 + (12 + 13) + (12 + 48) + 8;
  static constexpr size_t kTail = 4 + 12;  // IDAT's check, IEND

  static uint8_t* Chunk(const char* name, const uint8_t* data, size_t length, uint8_t* at) {
    PutBigEndian(static_cast<uint32_t>(length), at);
    std::memcpy(at + 4, name, 4);
    if (length > 0) {
      std::memcpy(at + 8, data, length);
    }
    uLong crc = crc32(crc32(0, nullptr, 0), at + 4, static_cast<uInt>(length + 4));
    PutBigEndian(static_cast<uint32_t>(crc), at + 8 + length);
    return at + 12 + length;
  }

  z_stream stream_{};
  size_t rowBytes_ = 0;
  std::vector<uint8_t> raw_;  // filter byte and pixels, row after row
  std::vector<uint8_t> png_;
};

class KittyPainter final : public TerminalPainter {
 public:
  KittyPainter() : cup_(StringCapability("cup")) { ready_ = png_.Start(); }
  ~KittyPainter() override {
    if (ready_) {
      png_.Stop();
    }
  }

  bool Layout(const TerminalSize& size) override {
    if (!ready_ || cup_ == nullptr || !PlacePictureInCells(size, size.rows, place_)) {
      return false;
    }
    // A scale whose whole cells do not fit beside the picture's place
    // gives way to the next smaller one; at 1x they always fit.
    while (place_.scale > 1 &&
           (place_.col + WholeCells(place_.width, size.cellWidth, place_.scale) > size.cols ||
            place_.row + WholeCells(place_.height, size.cellHeight, place_.scale) > size.rows)) {
      int smaller = (place_.scale - 1) * kScreenWidth;
      PlacePictureInCells(size, size.rows, place_, smaller, smaller);
    }
    rows_.Resize(place_);
    int width = rows_.Columns(), height = rows_.Rows();
    cells_ = 0;
    if (place_.scale >= 1) {
      cols_ = WholeCells(place_.width, size.cellWidth, place_.scale);
      cells_ = WholeCells(place_.height, size.cellHeight, place_.scale);
      width = cols_ * size.cellWidth / place_.scale;
      height = cells_ * size.cellHeight / place_.scale;
    }
    png_.Resize(width, height);
    shown_ = std::make_unique<Screen>();
    everything_ = true;
    return true;
  }

  size_t LargestPaint() const override {
    size_t text = Base64Length(png_.Largest());
    return 4096 + text + (text / kChunk + 1) * 16;
  }

  void Paint(const Screen& screen, TerminalWriter& out) override {
    if (!everything_ && !RowsDiffer(screen, *shown_, 0, kScreenHeight - 1)) {
      return;
    }
    everything_ = false;
    std::memcpy(shown_->pixels, screen.pixels, sizeof screen.pixels);
    for (int y = 0; y < rows_.Rows(); ++y) {
      png_.PutRow(y, rows_.Row(screen, y), rows_.Columns());
    }
    auto [file, length] = png_.Finish();
    if (length > 0) {
      Send(file, length, out);
    }
  }

  std::string Removal() const override { return "\x1b_Ga=d,d=A,q=2\x1b\\"; }

 private:
  // The image is 1, and so is its one placement: sending it again
  // replaces both. The cursor stays put (C=1) and the terminal answers
  // nothing (q=2). At a whole scale the image covers `cols_` x `cells_`
  // cells, which scales it.
  void Send(const uint8_t* file, size_t length, TerminalWriter& out) {
    out.AppendMove(cup_, place_.row, place_.col);
    char header[128];
    int used = std::snprintf(header, sizeof header, "\x1b_Ga=T,f=100,i=1,p=1,q=2,C=1,");
    if (cells_ > 0) {
      used += std::snprintf(header + used, sizeof header - static_cast<size_t>(used), "c=%d,r=%d,",
                            cols_, cells_);
    }
    out.Append(header, static_cast<size_t>(used));
    constexpr size_t kRawChunk = kChunk / 4 * 3;
    for (size_t at = 0; at < length; at += kRawChunk) {
      if (at > 0) {
        out.Append("\x1b_G", 3);
      }
      bool more = at + kRawChunk < length;
      out.Append(more ? "m=1;" : "m=0;", 4);
      AppendBase64(file + at, std::min(kRawChunk, length - at), out);
      out.Append(kStringEnd, 2);
    }
  }

  const char* cup_;
  bool ready_ = false;
  PalettePng png_;
  CellPicturePlace place_;
  PictureRows rows_;
  int cols_ = 0, cells_ = 0;  // the cells the image covers; 0: at its own size
  std::unique_ptr<Screen> shown_;
  bool everything_ = true;
};

}  // namespace

std::unique_ptr<TerminalPainter> MakeKittyPainter() { return std::make_unique<KittyPainter>(); }
