// The screen as sixel pictures (xterm -ti vt340, foot, WezTerm, mlterm...)
// through libsixel, pixel for pixel at a whole scale. Only the cell rows
// that changed are drawn again: one picture from the first changed row to
// the last, placed at its row.
#include <sixel.h>

#include <cstring>

#include <algorithm>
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

// libsixel hands its output here, for the output of the paint at hand.
extern "C" int AppendSixel(char* data, int size, void* context) {
  (*static_cast<TerminalWriter**>(context))->Append(data, static_cast<size_t>(size));
  return 0;
}

// libsixel allocates its working memory anew in every encode (77 blocks
// for a 1280x960 picture, measured), and the frame loop must allocate
// nothing: its allocations come from a block taken once and emptied before
// each encode (68 KiB was the most one encode took, measured). libsixel's
// allocator functions get no context, so the block in use is this one
// pointer, set only around an encode.
class SixelArena {
 public:
  static constexpr size_t kBytes = 4 << 20;
  SixelArena() : block_(std::make_unique_for_overwrite<std::max_align_t[]>(kBytes / sizeof(std::max_align_t))) {}
  size_t Mark() const { return used_; }
  void EmptyTo(size_t mark) { used_ = mark; }
  void* Take(size_t bytes) {
    size_t cells = (bytes + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t) + 1;
    if ((used_ + cells) * sizeof(std::max_align_t) > kBytes) {
      return nullptr;
    }
    std::max_align_t* at = &block_[used_];
    used_ += cells;
    *reinterpret_cast<size_t*>(at) = bytes;  // the size, for realloc
    return at + 1;
  }

 private:
  std::unique_ptr<std::max_align_t[]> block_;
  size_t used_ = 0;
};

SixelArena* arenaInUse = nullptr;

extern "C" void* ArenaMalloc(size_t bytes) { return arenaInUse != nullptr ? arenaInUse->Take(bytes) : nullptr; }
extern "C" void* ArenaCalloc(size_t count, size_t size) {
  void* block = ArenaMalloc(count * size);
  if (block != nullptr) {
    std::memset(block, 0, count * size);
  }
  return block;
}
extern "C" void* ArenaRealloc(void* old, size_t bytes) {
  void* block = ArenaMalloc(bytes);
  if (block != nullptr && old != nullptr) {
    size_t had = *reinterpret_cast<size_t*>(static_cast<std::max_align_t*>(old) - 1);
    std::memcpy(block, old, std::min(had, bytes));
  }
  return block;
}
extern "C" void ArenaFree(void*) {}

class SixelPainter final : public TerminalPainter {
 public:
  SixelPainter(int maxWidth, int maxHeight)
      : cup_(StringCapability("cup")), maxWidth_(maxWidth), maxHeight_(maxHeight) {
    unsigned char palette[16 * 3];
    for (int i = 0; i < 16; ++i) {
      palette[3 * i] = static_cast<unsigned char>(kPaletteRgb[i] >> 16);
      palette[3 * i + 1] = static_cast<unsigned char>(kPaletteRgb[i] >> 8);
      palette[3 * i + 2] = static_cast<unsigned char>(kPaletteRgb[i]);
    }
    // The dither and the output are made with the arena in use too, so
    // that libsixel's own blocks for them come from it (and stay: the
    // arena is emptied only below what they took).
    arenaInUse = &arena_;
    if (sixel_allocator_new(&allocator_, ArenaMalloc, ArenaCalloc, ArenaRealloc, ArenaFree) !=
        SIXEL_OK) {
      allocator_ = nullptr;
    }
    if (allocator_ != nullptr && sixel_dither_new(&dither_, 16, allocator_) == SIXEL_OK) {
      sixel_dither_set_palette(dither_, palette);
      sixel_dither_set_pixelformat(dither_, SIXEL_PIXELFORMAT_PAL8);
    }
    if (allocator_ == nullptr ||
        sixel_output_new(&output_, AppendSixel, &target_, allocator_) != SIXEL_OK) {
      output_ = nullptr;
    }
    kept_ = arena_.Mark();
    arenaInUse = nullptr;
  }

  ~SixelPainter() override {
    if (output_ != nullptr) {
      sixel_output_unref(output_);
    }
    if (dither_ != nullptr) {
      sixel_dither_unref(dither_);
    }
    if (allocator_ != nullptr) {
      sixel_allocator_unref(allocator_);
    }
  }

  // The picture stays off the last row: a sixel picture that reaches it
  // scrolls the screen.
  bool Layout(const TerminalSize& size) override {
    if (dither_ == nullptr || output_ == nullptr || cup_ == nullptr || !PlacePictureInCells(size, size.rows - 1, place_, maxWidth_, maxHeight_)) {
      return false;
    }
    cellHeight_ = size.cellHeight;
    pixels_.resize(static_cast<size_t>(place_.width) * static_cast<size_t>(place_.height));
    shown_ = std::make_unique<Screen>();
    everything_ = true;
    return true;
  }

  // At worst every colour of every band draws every column.
  size_t LargestPaint() const override {
    size_t bands = static_cast<size_t>(place_.height) / 6 + 1;
    return 4096 + bands * 17 * (static_cast<size_t>(place_.width) + 16);
  }

  void Paint(const Screen& screen, TerminalWriter& out) override {
    int cellRows = (place_.height + cellHeight_ - 1) / cellHeight_;
    int first = -1, last = -1;
    for (int row = 0; row < cellRows; ++row) {
      if (everything_ || RowsDiffer(screen, *shown_, TopScreenRow(row), BottomScreenRow(row))) {
        first = first < 0 ? row : first;
        last = row;
      }
    }
    if (first < 0) {
      return;
    }
    everything_ = false;
    int top = first * cellHeight_;
    int bottom = std::min((last + 1) * cellHeight_, place_.height);
    for (int y = top; y < bottom; ++y) {
      ScaleRow(screen, y / place_.scale, place_.scale, &pixels_[static_cast<size_t>(y) * place_.width],
               [](uint8_t colour, uint8_t* at) {
                 *at = colour;
                 return at + 1;
               });
    }
    int firstScreenRow = TopScreenRow(first), lastScreenRow = BottomScreenRow(last);
    std::memcpy(shown_->pixels[firstScreenRow], screen.pixels[firstScreenRow],
                static_cast<size_t>(lastScreenRow - firstScreenRow + 1) * kScreenWidth);
    Encode(out, first, top, bottom);
  }

 private:
  int TopScreenRow(int cellRow) const { return cellRow * cellHeight_ / place_.scale; }
  int BottomScreenRow(int cellRow) const {
    return (std::min((cellRow + 1) * cellHeight_, place_.height) - 1) / place_.scale;
  }

  void Encode(TerminalWriter& out, int cellRow, int top, int bottom) {
    target_ = &out;
    out.AppendMove(cup_, place_.row + cellRow, place_.col);
    arena_.EmptyTo(kept_);
    arenaInUse = &arena_;
    SIXELSTATUS status = sixel_encode(&pixels_[static_cast<size_t>(top) * place_.width],
                                      place_.width, bottom - top, 8, dither_, output_);
    arenaInUse = nullptr;
    if (SIXEL_FAILED(status)) {
      out.Spoil();  // a picture cut short: all of it again
    }
  }

  const char* cup_;
  int maxWidth_, maxHeight_;
  SixelArena arena_;
  size_t kept_ = 0;  // what the dither and the output took of the arena
  sixel_allocator_t* allocator_ = nullptr;
  sixel_dither_t* dither_ = nullptr;
  sixel_output_t* output_ = nullptr;
  TerminalWriter* target_ = nullptr;
  PicturePlace place_;
  int cellHeight_ = 1;
  std::vector<uint8_t> pixels_;   // the picture, one colour index a pixel
  std::unique_ptr<Screen> shown_;  // the screen as the terminal shows it
  bool everything_ = true;
};

}  // namespace

std::unique_ptr<TerminalPainter> MakeSixelPainter(int maxWidth, int maxHeight) {
  return std::make_unique<SixelPainter>(maxWidth, maxHeight);
}
