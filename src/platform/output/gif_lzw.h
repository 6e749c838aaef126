#pragma once
#include <cstddef>
#include <cstdint>

// GIF's variable-width LZW compression, written to emit exactly the codes
// giflib's own encoder emits for the same pixels (greedy longest match, a
// clear code as soon as the table is full), but fast on this program's
// pictures: a screen that is almost all colour 0.
//
// giflib hashes every pixel, which for a recording of near full-screen
// frames costs most of a second per thousand frames. Here runs of colour 0
// are taken whole: every run length 0^1 .. 0^longest that the table holds
// is indexed, so a run costs one step per code emitted, not per pixel.
class GifLzwEncoder {
 public:
  static constexpr int kMaxSymbols = 32;  // palettes of up to 32 colours

  // The compressed size, in bytes, that `pixels` can never exceed: at most
  // one 12-bit code per pixel, plus the clear codes and the end code.
  static constexpr size_t Capacity(size_t pixels) {
    return (pixels + pixels / 1024 + 16) * 12 / 8 + 8;
  }

  // Starts an image's data in `out`, which holds Capacity(pixels) bytes.
  // `minCodeSize` is the bits of the palette (2 to 5).
  void Begin(int minCodeSize, uint8_t* out);
  // Adds `count` pixels of colour 0.
  void PutZeros(size_t count);
  // Adds one pixel of any colour.
  void PutSymbol(uint8_t symbol);
  // Ends the data; the number of bytes written to `out`.
  size_t End();

 private:
  static constexpr int kTableSize = 4096;
  static constexpr int kLastCode = 4095;  // reaching it clears the table, as giflib does

  void Miss(uint8_t symbol);
  void Emit(int code);
  void ResetTable();

  int minCodeSize_ = 0;
  int clearCode_ = 0;
  int nextCode_ = 0;
  int width_ = 0;
  uint8_t* out_ = nullptr;
  size_t written_ = 0;
  uint64_t bits_ = 0;
  int bitCount_ = 0;

  int current_ = -1;        // the code of the string matched so far; -1 before any pixel
  size_t currentRun_ = 0;   // its length when it is a run of 0s, else 0
  size_t longestRun_ = 0;   // the longest run of 0s the table holds
  uint16_t child_[kTableSize][kMaxSymbols] = {};  // string + symbol -> code; 0: none
  uint32_t added_[kTableSize] = {};               // the child_ slots in use, to clear
  int addedCount_ = 0;
  uint16_t runCode_[kTableSize + 1] = {};          // run length -> code
};
