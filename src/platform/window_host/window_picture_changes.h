#pragma once
#include <bit>
#include <cstdint>
#include <limits>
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
  // The same in pieces half as wide, for a window whose copying costs
  // by the pixel more than by the call (GDI's).
  static constexpr int kFinePiece = kPiece / 2;
  using FineMasks = uint64_t[kScreenHeight];
  static_assert(kScreenWidth / kFinePiece <= 64);

  PictureChanges();

  // `now` becomes the picture shown; gives the screen rows [first, end)
  // in which it differs from the last one (first == end: none).
  void Take(const PictureIndices& now, int& first, int& end);

  // The pieces of each screen row that changed at the last Take.
  const Masks& Changed() const { return held_->changed; }
  const FineMasks& FineChanged() const { return held_->fine; }

  // The picture shown, to draw again after a resize or an exposure.
  const PictureIndices& Last() const { return held_->rows; }

 private:
  struct Held {
    PictureIndices rows = {};
    Masks changed = {};
    FineMasks fine = {};
  };
  std::unique_ptr<Held> held_;
};

// Calls `run(from, to)` for each run of set bits [from, to) of `mask`,
// lowest first: the runs of changed pieces of a row.
template <typename Mask, typename Run>
void ForEachRunOfBits(Mask mask, Run run) {
  constexpr int kBits = std::numeric_limits<Mask>::digits;
  while (mask != 0) {
    int from = std::countr_zero(mask);
    int to = from + std::countr_one(static_cast<Mask>(mask >> from));
    mask = to >= kBits ? 0 : mask & static_cast<Mask>(~((Mask{1} << to) - 1));
    run(from, to);
  }
}
