#pragma once
#include <gif_lib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/screen.h"

// Plays a GIF file as a viewer does, with giflib's reader: each image is
// drawn over the picture left by the one before, after that one's disposal,
// its transparent pixels keeping what is below them.
class GifPlayer {
 public:
  static constexpr int kUncovered = 255;  // a canvas pixel no image has drawn

  explicit GifPlayer(const std::string& path) {
    int error = 0;
    gif_ = DGifOpenFileName(path.c_str(), &error);
    if (gif_ != nullptr && DGifSlurp(gif_) != GIF_OK) {
      DGifCloseFile(gif_, &error);
      gif_ = nullptr;
    }
    if (gif_ != nullptr) {
      canvas_.assign(size_t(gif_->SWidth) * gif_->SHeight, kUncovered);
    }
  }
  GifPlayer(const GifPlayer&) = delete;
  GifPlayer& operator=(const GifPlayer&) = delete;
  ~GifPlayer() {
    int error = 0;
    if (gif_ != nullptr) {
      DGifCloseFile(gif_, &error);
    }
  }

  bool ok() const { return gif_ != nullptr; }
  GifFileType* file() const { return gif_; }
  int ImageCount() const { return gif_->ImageCount; }

  // Draws the next image; false after the last. `delay` gets its delay in
  // hundredths of a second.
  bool Next(int& delay) {
    if (next_ >= gif_->ImageCount) {
      return false;
    }
    Dispose();
    const SavedImage& image = gif_->SavedImages[next_];
    GraphicsControlBlock control{};
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    DGifSavedExtensionToGCB(gif_, next_, &control);
    previous_ = canvas_;
    const GifImageDesc& d = image.ImageDesc;
    for (int y = 0; y < d.Height; ++y) {
      for (int x = 0; x < d.Width; ++x) {
        int index = image.RasterBits[size_t(y) * d.Width + x];
        if (index != control.TransparentColor) {
          canvas_[size_t(d.Top + y) * gif_->SWidth + d.Left + x] = static_cast<uint8_t>(index);
        }
      }
    }
    lastDisposal_ = control.DisposalMode;
    delay = control.DelayTime;
    ++next_;
    return true;
  }

  // The canvas pixel at (x, y): a palette index, or kUncovered.
  int At(int x, int y) const { return canvas_[size_t(y) * gif_->SWidth + x]; }

  // Where the canvas first differs from `screen`, as "x,y: gif G, screen S".
  std::string FirstDifference(const Screen& screen) const {
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        if (At(x, y) != screen.pixels[y][x]) {
          return std::to_string(x) + "," + std::to_string(y) + ": gif " +
                 std::to_string(At(x, y)) + ", screen " + std::to_string(screen.pixels[y][x]);
        }
      }
    }
    return "";
  }

 private:
  // What the image before asked to be done with its rectangle.
  void Dispose() {
    if (next_ == 0) {
      return;
    }
    const GifImageDesc& d = gif_->SavedImages[next_ - 1].ImageDesc;
    if (lastDisposal_ == DISPOSE_PREVIOUS) {
      canvas_ = previous_;
    } else if (lastDisposal_ == DISPOSE_BACKGROUND) {
      for (int y = d.Top; y < d.Top + d.Height; ++y) {
        std::memset(&canvas_[size_t(y) * gif_->SWidth + d.Left], kUncovered, d.Width);
      }
    }
  }

  GifFileType* gif_ = nullptr;
  std::vector<uint8_t> canvas_;
  std::vector<uint8_t> previous_;
  int next_ = 0;
  int lastDisposal_ = DISPOSAL_UNSPECIFIED;
};
