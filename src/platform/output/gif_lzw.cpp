#include "platform/output/gif_lzw.h"

void GifLzwEncoder::Begin(int minCodeSize, uint8_t* out) {
  minCodeSize_ = minCodeSize;
  clearCode_ = 1 << minCodeSize;
  out_ = out;
  written_ = 0;
  bits_ = 0;
  bitCount_ = 0;
  current_ = -1;
  currentRun_ = 0;
  ResetTable();
  Emit(clearCode_);
}

void GifLzwEncoder::PutZeros(size_t count) {
  while (count > 0) {
    if (current_ < 0) {
      current_ = 0;
      currentRun_ = 1;
      --count;
    } else if (currentRun_ > 0) {
      // Every run up to the longest is in the table: jump along the run.
      if (currentRun_ + count <= longestRun_) {
        currentRun_ += count;
        current_ = runCode_[currentRun_];
        return;
      }
      count -= longestRun_ - currentRun_;
      currentRun_ = longestRun_;
      current_ = runCode_[longestRun_];
      Miss(0);
      currentRun_ = 1;
      --count;
    } else if (int code = child_[current_][0]; code != 0) {
      current_ = code;
      --count;
    } else {
      Miss(0);
      currentRun_ = 1;
      --count;
    }
  }
}

void GifLzwEncoder::PutSymbol(uint8_t symbol) {
  if (symbol == 0) {
    PutZeros(1);
    return;
  }
  if (current_ < 0) {
    current_ = symbol;
  } else if (int code = child_[current_][symbol]; code != 0) {
    current_ = code;
  } else {
    Miss(symbol);
  }
  currentRun_ = 0;
}

size_t GifLzwEncoder::End() {
  if (current_ >= 0) {
    Emit(current_);
  }
  Emit(clearCode_ + 1);
  while (bitCount_ > 0) {
    out_[written_++] = static_cast<uint8_t>(bits_);
    bits_ >>= 8;
    bitCount_ -= 8;
  }
  bitCount_ = 0;
  return written_;
}

// The string so far plus `symbol` is not in the table: send the string,
// learn the longer one (or clear a full table) and start again at `symbol`.
void GifLzwEncoder::Miss(uint8_t symbol) {
  Emit(current_);
  if (nextCode_ >= kLastCode) {
    Emit(clearCode_);
    ResetTable();
  } else {
    child_[current_][symbol] = static_cast<uint16_t>(nextCode_);
    added_[addedCount_++] = static_cast<uint32_t>(current_) * kMaxSymbols + symbol;
    if (symbol == 0 && currentRun_ > 0 && currentRun_ == longestRun_) {
      runCode_[++longestRun_] = static_cast<uint16_t>(nextCode_);
    }
    ++nextCode_;
  }
  current_ = symbol;
}

void GifLzwEncoder::Emit(int code) {
  bits_ |= static_cast<uint64_t>(code) << bitCount_;
  bitCount_ += width_;
  while (bitCount_ >= 8) {
    out_[written_++] = static_cast<uint8_t>(bits_);
    bits_ >>= 8;
    bitCount_ -= 8;
  }
  // The decoder widens its codes once the table reaches the next power of
  // two; giflib widens at this same point.
  if (nextCode_ >= (1 << width_) && width_ < 12) {
    ++width_;
  }
}

void GifLzwEncoder::ResetTable() {
  uint16_t* slots = &child_[0][0];
  for (int i = 0; i < addedCount_; ++i) {
    slots[added_[i]] = 0;
  }
  addedCount_ = 0;
  nextCode_ = clearCode_ + 2;
  width_ = minCodeSize_ + 1;
  longestRun_ = 1;
  runCode_[1] = 0;
}
