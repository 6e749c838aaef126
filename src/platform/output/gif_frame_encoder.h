#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/output/gif_lzw.h"
#include "platform/screen.h"

// A recording's palette: the 16 screen colours, then index 16, which an
// image may declare transparent (its pixels leave the picture below them
// showing). 32 entries, so 5-bit codes.
inline constexpr int kGifPaletteBits = 5;
inline constexpr uint8_t kGifTransparent = 16;

// One GIF image: a rectangle of the screen and its compressed pixels.
struct GifImage {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool transparent = false;       // whether kGifTransparent means "unchanged"
  const uint8_t* data = nullptr;  // LZW data, kGifPaletteBits codes
  size_t size = 0;
};

// Turns the screens of a run into GIF images that each hold only what
// changed since the image before: the rectangle around the changed pixels.
//
// The pixels of this animation are sparse points changing all over the
// screen, so the rectangle is nearly the whole screen and the cost is in
// the long runs of black between the points. Black stays black in the
// image, changed or not, which keeps those runs whole; the other unchanged
// pixels are written as they are, or, when the rectangle holds many of
// them, as transparent too if that comes out smaller.
//
// A frame is one image. Cutting it into bands, one image each, was
// measured: 2 bands make the file 8% bigger, 8 bands 35%, since every image
// starts with an empty code table; and viewers show each image of a file
// for at least 2/100 s, so the bands would slow the animation down.
class GifFrameEncoder {
 public:
  GifFrameEncoder();

  // Finds the pixels that differ from the last image; false when none do.
  // The first screen is new everywhere.
  bool FindChanges(const Screen& screen);
  // Encodes the changes found into `image` and keeps the screen as the
  // picture the next image is compared with. The data stays valid until
  // the next Encode or EncodeNothing.
  void Encode(const Screen& screen, GifImage& image);
  // A one-pixel transparent image, which changes nothing.
  void EncodeNothing(GifImage& image);

 private:
  struct Counts {
    size_t unchangedColoured = 0;  // pixels other than black that did not change
    size_t coloured = 0;           // all pixels other than black
  };
  template <bool kTransparent>
  size_t EncodeBox(const Screen& screen, uint8_t* out, Counts& counts);
  void KeepReference(const Screen& screen);

  bool first_ = true;
  int left_ = 0;
  int top_ = 0;
  int right_ = 0;   // exclusive
  int bottom_ = 0;  // exclusive
  uint8_t reference_[kScreenHeight][kScreenWidth] = {};
  GifLzwEncoder lzw_;
  std::unique_ptr<uint8_t[]> opaqueData_;
  std::unique_ptr<uint8_t[]> transparentData_;
};
