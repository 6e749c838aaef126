/*
 * Draws the frame loop's pictures, scaled, on a window the settings name by id. Refresh copies
 * each new picture out of the link, so it can be drawn again after the link's buffer is handed
 * back.
 */
#include "platform/window/given_window_backend.h"

#include <cstring>

bool GivenWindowBackend::Open(std::string& why) {
  if (!window_.Open(settings_.windowId, settings_.rootWindow, why)) {
    return false;
  }
  std::memcpy(last_.get(), link_.picture, sizeof link_.picture);
  Draw(Area::Whole);
  return true;
}

void GivenWindowBackend::Refresh() {
  bool fresh = link_.pictureReady.load(std::memory_order_acquire);
  if (fresh) {
    std::memcpy(last_.get(), link_.picture, sizeof link_.picture);
    // Cleared only after the copy. The release below publishes this relaxed store, so a loop that
    // acquires the ask also sees the flag down.
    link_.pictureReady.store(false, std::memory_order_relaxed);
    link_.asks.fetch_or(WindowLink::kWantPicture, std::memory_order_release);
  }
  if (window_.NeedsDrawing() || fresh) {
    // A new picture alone leaves the margins as they are.
    Draw(window_.NeedsDrawing() ? Area::Whole : Area::Picture);
  }
}

void GivenWindowBackend::Draw(Area area) {
  int width = window_.Width();
  int height = window_.Height();
  if (width != placedWidth_ || height != placedHeight_) {
    place_ = PlacePicture(width, height, settings_.scale);
    scaler_.Resize(place_);
    placedWidth_ = width;
    placedHeight_ = height;
  }
  using Picture = const uint8_t(&)[kScreenHeight][kScreenWidth];
  scaler_.Draw(reinterpret_cast<Picture>(*last_.get()), window_.Pixels(), width);
  if (area == Area::Whole) {
    window_.Show(0, 0, width, height);  // the margins were cleared to black
  } else {
    window_.Show(place_.x, place_.y, place_.width, place_.height);
  }
}
