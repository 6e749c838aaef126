#pragma once
#include <cstdint>
#include <memory>

#include "platform/screen.h"

using PictureIndices = uint8_t[kScreenHeight][kScreenWidth];

// The picture last shown, kept to tell what of the next one differs: only
// that is scaled again. A frame changes a few thousand pixels, spread
// over most rows but over few pieces of each.
class PictureChanges {
 public:
  // A row is looked at in pieces of this many screen pixels; bit i of a
  // row's mask stands for piece i.
  static constexpr int kPiece = 32;
  static constexpr int kPieces = kScreenWidth / kPiece;
  static_assert(kPieces <= 32 && kScreenWidth % kPiece == 0);
  using Masks = uint32_t[kScreenHeight];

  PictureChanges();

  // `now` becomes the picture shown; gives the screen rows [first, end)
  // in which it differs from the last one (first == end: none).
  void Take(const PictureIndices& now, int& first, int& end);

  // The pieces of each screen row that changed at the last Take.
  const Masks& Changed() const { return held_->changed; }

  // The picture shown, to draw again after a resize or an exposure.
  const PictureIndices& Last() const { return held_->rows; }

 private:
  struct Held {
    PictureIndices rows = {};
    Masks changed = {};
  };
  std::unique_ptr<Held> held_;
};
