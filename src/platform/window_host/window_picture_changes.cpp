/*
 * Compares each new picture with the one held and replaces it piece by piece, leaving coarse and
 * fine masks of what differed until the next Take.
 */
#include "platform/window_host/window_picture_changes.h"

#include <cstring>

PictureChanges::PictureChanges() : held_(std::make_unique<Held>()) {}

void PictureChanges::Take(const PictureIndices& now, int& first, int& end) {
  first = kScreenHeight;
  end = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    uint8_t* was = held_->rows[y];
    uint32_t mask = 0;
    uint64_t fine = 0;
    // Most work is skipped for an equal row, but its masks are still stored as 0 below, which
    // clears the previous Take's bits.
    if (std::memcmp(was, now[y], kScreenWidth) != 0) {
      for (int piece = 0; piece < kPieces; ++piece) {
        int x = piece * kPiece;
        if (std::memcmp(was + x, now[y] + x, kPiece) != 0) {
          for (int half = 0; half < 2; ++half) {
            int from = x + half * kFinePiece;
            if (std::memcmp(was + from, now[y] + from, kFinePiece) != 0) {
              // The second half of piece 3, columns 112 to 127, is bit 7.
              fine |= uint64_t{1} << (2 * piece + half);
            }
          }
          std::memcpy(was + x, now[y] + x, kPiece);
          mask |= 1u << piece;
        }
      }
      first = first < y ? first : y;
      end = y + 1;
    }
    held_->changed[y] = mask;
    held_->fine[y] = fine;
  }
  if (end == 0) {
    first = 0;
  }
}
