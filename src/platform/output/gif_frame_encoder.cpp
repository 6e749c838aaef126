#include "platform/output/gif_frame_encoder.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kDataCapacity = GifLzwEncoder::Capacity(size_t{kScreenWidth} * kScreenHeight);

uint64_t Word(const uint8_t* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// The first x in [x, end) whose pixel is not black, or `end`. The screen
// is mostly black, so it is read eight pixels at a time.
int NextColoured(const uint8_t* row, int x, int end) {
  for (; x + 8 <= end; x += 8) {
    if (uint64_t word = Word(row + x); word != 0) {
      return x + __builtin_ctzll(word) / 8;
    }
  }
  while (x < end && row[x] == 0) {
    ++x;
  }
  return x;
}

// The first and last columns where two rows differ; false when they do not.
bool DifferingColumns(const uint8_t* a, const uint8_t* b, int& first, int& last) {
  if (std::memcmp(a, b, kScreenWidth) == 0) {
    return false;
  }
  first = 0;
  while (Word(a + first) == Word(b + first)) {
    first += 8;
  }
  first += __builtin_ctzll(Word(a + first) ^ Word(b + first)) / 8;
  last = kScreenWidth - 8;
  while (Word(a + last) == Word(b + last)) {
    last -= 8;
  }
  last += 7 - __builtin_clzll(Word(a + last) ^ Word(b + last)) / 8;
  return true;
}

}  // namespace

static_assert(kScreenWidth % 8 == 0, "rows are compared eight pixels at a time");

GifFrameEncoder::GifFrameEncoder()
    : opaqueData_(new uint8_t[kDataCapacity]), transparentData_(new uint8_t[kDataCapacity]) {}

bool GifFrameEncoder::FindChanges(const Screen& screen) {
  if (first_) {
    left_ = top_ = 0;
    right_ = kScreenWidth;
    bottom_ = kScreenHeight;
    return true;
  }
  left_ = kScreenWidth;
  right_ = 0;
  top_ = kScreenHeight;
  bottom_ = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    int first = 0;
    int last = 0;
    if (DifferingColumns(screen.pixels[y], reference_[y], first, last)) {
      left_ = std::min(left_, first);
      right_ = std::max(right_, last + 1);
      top_ = std::min(top_, y);
      bottom_ = y + 1;
    }
  }
  return bottom_ > 0;
}

// Feeds the rectangle to the compressor in reading order: runs of black
// whole, every other pixel one by one. With kTransparent an unchanged
// coloured pixel becomes the transparent index, unless it continues a run
// of its own colour.
template <bool kTransparent>
size_t GifFrameEncoder::EncodeBox(const Screen& screen, uint8_t* out, Counts& counts) {
  lzw_.Begin(kGifPaletteBits, out);
  size_t black = 0;
  uint8_t previous = 0;
  for (int y = top_; y < bottom_; ++y) {
    const uint8_t* row = screen.pixels[y];
    for (int x = left_; x < right_; ++x) {
      int coloured = NextColoured(row, x, right_);
      black += coloured - x;
      if ((x = coloured) == right_) {
        break;
      }
      if (black > 0) {
        lzw_.PutZeros(black);
        black = 0;
        previous = 0;
      }
      uint8_t colour = row[x];
      bool unchanged = !first_ && colour == reference_[y][x];
      counts.unchangedColoured += unchanged;
      ++counts.coloured;
      previous = kTransparent && unchanged && colour != previous ? kGifTransparent : colour;
      lzw_.PutSymbol(previous);
    }
  }
  if (black > 0) {
    lzw_.PutZeros(black);
  }
  return lzw_.End();
}

void GifFrameEncoder::Encode(const Screen& screen, GifImage& image) {
  image = {left_, top_, right_ - left_, bottom_ - top_, false, opaqueData_.get(), 0};
  Counts counts;
  image.size = EncodeBox<false>(screen, opaqueData_.get(), counts);
  // Transparency pays only where many coloured pixels stay put; in the
  // usual frame they are a few in a hundred and it costs a little.
  if (counts.unchangedColoured * 4 >= counts.coloured && counts.unchangedColoured > 0) {
    Counts ignored;
    size_t size = EncodeBox<true>(screen, transparentData_.get(), ignored);
    if (size < image.size) {
      image.transparent = true;
      image.data = transparentData_.get();
      image.size = size;
    }
  }
  KeepReference(screen);
}

void GifFrameEncoder::EncodeNothing(GifImage& image) {
  lzw_.Begin(kGifPaletteBits, opaqueData_.get());
  lzw_.PutSymbol(kGifTransparent);
  image = {0, 0, 1, 1, true, opaqueData_.get(), lzw_.End()};
}

void GifFrameEncoder::KeepReference(const Screen& screen) {
  for (int y = top_; y < bottom_; ++y) {
    std::memcpy(&reference_[y][left_], &screen.pixels[y][left_], right_ - left_);
  }
  first_ = false;
}
