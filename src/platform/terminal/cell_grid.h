#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/screen.h"

// The screen reduced to text cells. The 640x480 picture is scaled to fit
// the terminal with its 4:3 aspect kept; each cell stands for 2x4 dots (a
// braille pattern) in one of the 16 colours. A dot is lit when any pixel
// of its area is, so a lone flake or spark stays visible however small the
// terminal, and a cell takes the most frequent non-black colour of its
// pixels. Each cell is one code: the lit dots in the low byte, the colour
// above them.
class CellGrid {
 public:
  void Fit(int terminalRows, int terminalCols);
  void Scan(const Screen& screen);

  int Rows() const { return rows_; }
  int Cols() const { return cols_; }
  int Top() const { return top_; }
  int Left() const { return left_; }
  const uint16_t* Codes(int row) const {
    return &codes_[static_cast<size_t>(row) * static_cast<size_t>(cols_)];
  }

 private:
  void ScanPixelRow(const uint8_t* pixels, const uint8_t bitOf[2]);
  void FinishCellRow(int row);

  int rows_ = 0, cols_ = 0, top_ = 0, left_ = 0;
  std::array<uint16_t, kScreenWidth> cellColOf_{};
  std::array<uint8_t, kScreenWidth> dotColOf_{};
  std::array<uint8_t, kScreenHeight> dotRowOf_{};
  std::vector<int16_t> bandStart_;  // the first pixel row of each cell row, and the end
  std::vector<uint8_t> bits_;       // per cell of the row being scanned
  std::vector<uint32_t> counts_;    // 16 colour counts per cell of that row
  std::vector<uint16_t> codes_;
};
