// The screen through the kitty graphics protocol (kitty, WezTerm, Ghostty,
// Konsole), pixel for pixel at a whole scale: each new picture replaces
// the one image, as 24-bit RGB compressed with zlib and sent in base64
// chunks.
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
#include "platform/terminal/picture_place.h"
#include "platform/terminal/picture_scaler.h"
#include "platform/terminal/terminfo.h"

namespace {

// The protocol's largest chunk of base64 data.
constexpr size_t kChunk = 4096;
constexpr char kStringEnd[] = "\x1b\\";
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

class KittyPainter final : public TerminalPainter {
 public:
  KittyPainter() : cup_(StringCapability("cup")) {
    ready_ = deflateInit(&stream_, kCompression) == Z_OK;
  }
  ~KittyPainter() override {
    if (ready_) {
      deflateEnd(&stream_);
    }
  }

  bool Layout(const TerminalSize& size) override {
    if (!ready_ || cup_ == nullptr || !PlacePictureInCells(size, size.rows, place_)) {
      return false;
    }
    rgb_.resize(static_cast<size_t>(place_.width) * static_cast<size_t>(place_.height) * 3);
    packed_.resize(deflateBound(&stream_, static_cast<uLong>(rgb_.size())));
    shown_ = std::make_unique<Screen>();
    everything_ = true;
    return true;
  }

  size_t LargestPaint() const override {
    size_t text = Base64Length(packed_.size());
    return 4096 + text + (text / kChunk + 1) * 16;
  }

  void Paint(const Screen& screen, TerminalWriter& out) override {
    if (!everything_ && !RowsDiffer(screen, *shown_, 0, kScreenHeight - 1)) {
      return;
    }
    everything_ = false;
    std::memcpy(shown_->pixels, screen.pixels, sizeof screen.pixels);
    size_t rowBytes = static_cast<size_t>(place_.width) * 3;
    for (int y = 0; y < kScreenHeight; ++y) {
      uint8_t* row = &rgb_[static_cast<size_t>(y) * place_.scale * rowBytes];
      ScaleRow(screen, y, place_.scale, row, [](uint8_t colour, uint8_t* at) {
        uint32_t rgb = kPaletteRgb[colour];
        at[0] = static_cast<uint8_t>(rgb >> 16);
        at[1] = static_cast<uint8_t>(rgb >> 8);
        at[2] = static_cast<uint8_t>(rgb);
        return at + 3;
      });
      for (int copy = 1; copy < place_.scale; ++copy) {
        std::memcpy(row + copy * rowBytes, row, rowBytes);
      }
    }
    size_t packed = Pack();
    if (packed > 0) {
      Send(packed, out);
    }
  }

  std::string Removal() const override { return "\x1b_Ga=d,d=A,q=2\x1b\\"; }

 private:
  size_t Pack() {
    deflateReset(&stream_);
    stream_.next_in = rgb_.data();
    stream_.avail_in = static_cast<uInt>(rgb_.size());
    stream_.next_out = packed_.data();
    stream_.avail_out = static_cast<uInt>(packed_.size());
    return deflate(&stream_, Z_FINISH) == Z_STREAM_END ? stream_.total_out : 0;
  }

  // The image is 1, and so is its one placement: sending it again
  // replaces both. The cursor stays put (C=1) and the terminal answers
  // nothing (q=2).
  void Send(size_t packed, TerminalWriter& out) {
    out.AppendMove(cup_, place_.row, place_.col);
    char header[128];
    int length = std::snprintf(header, sizeof header,
                               "\x1b_Ga=T,f=24,o=z,s=%d,v=%d,i=1,p=1,q=2,C=1,", place_.width,
                               place_.height);
    out.Append(header, static_cast<size_t>(length));
    constexpr size_t kRawChunk = kChunk / 4 * 3;
    for (size_t at = 0; at < packed; at += kRawChunk) {
      if (at > 0) {
        out.Append("\x1b_G", 3);
      }
      bool more = at + kRawChunk < packed;
      out.Append(more ? "m=1;" : "m=0;", 4);
      AppendBase64(&packed_[at], std::min(kRawChunk, packed - at), out);
      out.Append(kStringEnd, 2);
    }
  }

  const char* cup_;
  z_stream stream_{};
  bool ready_ = false;
  PicturePlace place_;
  std::vector<uint8_t> rgb_;     // the picture, 3 bytes a pixel
  std::vector<uint8_t> packed_;  // compressed
  std::unique_ptr<Screen> shown_;
  bool everything_ = true;
};

}  // namespace

std::unique_ptr<TerminalPainter> MakeKittyPainter() { return std::make_unique<KittyPainter>(); }
