#include "platform/terminal/cell_grid.h"

#include <algorithm>
#include <cstring>

namespace {

// Braille dot numbering: the left column is dots 1-3 and 7, the right 4-6
// and 8, from the top down.
constexpr uint8_t kDotBit[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};

// Ties go to the higher, brighter colour.
unsigned MostFrequentColour(const uint32_t counts[16]) {
  unsigned best = 1;
  for (unsigned colour = 2; colour < 16; ++colour) {
    if (counts[colour] >= counts[best]) {
      best = colour;
    }
  }
  return best;
}

}  // namespace

// Cells are about twice as high as wide, so 2x4 braille dots are about
// square. The picture keeps 4:3 and never has more dots than pixels, so
// every pixel belongs to exactly one dot.
void CellGrid::Fit(int terminalRows, int terminalCols) {
  int wide = std::clamp(std::min(2 * terminalCols, 16 * terminalRows / 3), 0, kScreenWidth);
  int high = wide * kScreenHeight / kScreenWidth;
  wide = high == 0 ? 0 : wide;
  cols_ = (wide + 1) / 2;
  rows_ = (high + 3) / 4;
  top_ = (terminalRows - rows_) / 2;
  left_ = (terminalCols - cols_) / 2;
  for (int x = 0; x < kScreenWidth; ++x) {
    int dot = x * wide / kScreenWidth;
    cellColOf_[x] = static_cast<uint16_t>(dot / 2);
    dotColOf_[x] = static_cast<uint8_t>(dot % 2);
  }
  bandStart_.assign(static_cast<size_t>(rows_) + 1, kScreenHeight);
  for (int y = kScreenHeight - 1; y >= 0 && high > 0; --y) {
    int dot = y * high / kScreenHeight;
    dotRowOf_[y] = static_cast<uint8_t>(dot % 4);
    bandStart_[static_cast<size_t>(dot / 4)] = static_cast<int16_t>(y);
  }
  bits_.assign(static_cast<size_t>(cols_), 0);
  counts_.assign(static_cast<size_t>(cols_) * 16, 0);
  codes_.assign(static_cast<size_t>(cols_) * static_cast<size_t>(rows_), 0);
}

void CellGrid::Scan(const Screen& screen) {
  for (int row = 0; row < rows_; ++row) {
    for (int y = bandStart_[static_cast<size_t>(row)]; y < bandStart_[static_cast<size_t>(row) + 1];
         ++y) {
      ScanPixelRow(screen.pixels[y], kDotBit[dotRowOf_[y]]);
    }
    FinishCellRow(row);
  }
}

// Most of the screen is black: eight pixels are tried at a time.
void CellGrid::ScanPixelRow(const uint8_t* pixels, const uint8_t bitOf[2]) {
  for (int start = 0; start < kScreenWidth; start += 8) {
    uint64_t eight;
    std::memcpy(&eight, pixels + start, sizeof eight);
    if (eight == 0) {
      continue;
    }
    for (int x = start; x < start + 8; ++x) {
      if (uint8_t colour = pixels[x]; colour != 0) {
        size_t col = cellColOf_[x];
        bits_[col] |= bitOf[dotColOf_[x]];
        ++counts_[col * 16 + (colour & 0x0Fu)];
      }
    }
  }
}

void CellGrid::FinishCellRow(int row) {
  uint16_t* codes = &codes_[static_cast<size_t>(row) * static_cast<size_t>(cols_)];
  for (size_t col = 0; col < static_cast<size_t>(cols_); ++col) {
    if (bits_[col] == 0) {
      codes[col] = 0;
      continue;
    }
    uint32_t* counts = &counts_[col * 16];
    codes[col] = static_cast<uint16_t>(bits_[col] | MostFrequentColour(counts) << 8);
    std::fill(counts, counts + 16, 0u);
    bits_[col] = 0;
  }
}
