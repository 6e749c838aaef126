#include "platform/x11/given_window_backend.h"

#include <algorithm>
#include <utility>

#include "platform/window_host/monitors.h"
#include "platform/x11/x_connection.h"

bool GivenWindowBackend::Open(std::string& why) {
  if (!window_.Open(settings_.windowId, settings_.rootWindow, why)) {
    return false;
  }
  changes_.Take(link_.picture, screenFirst_, screenEnd_);
  Draw(Area::Whole);
  return true;
}

std::string GivenWindowBackend::Peer() const { return XServerName(); }

void GivenWindowBackend::Refresh() {
  bool fresh = link_.pictureReady.load(std::memory_order_acquire);
  if (fresh) {
    changes_.Take(link_.picture, screenFirst_, screenEnd_);
    link_.pictureReady.store(false, std::memory_order_relaxed);
    link_.asks.fetch_or(WindowLink::kWantPicture, std::memory_order_release);
  }
  if (window_.NeedsDrawing() || (fresh && screenFirst_ < screenEnd_)) {
    Draw(window_.NeedsDrawing() ? Area::Whole : Area::Changes);
  }
}

// Where the pictures go: once a monitor, each at the monitor's size; the
// monitors with pictures of the same size share their columns of the band.
void GivenWindowBackend::Place() {
  places_ = PlaceOnMonitors(window_.Monitors(), settings_.scale);
  sizes_.clear();
  shown_.clear();
  bandWidth_ = 0;
  bandHeight_ = 0;
  for (const PicturePlace& place : places_) {
    if (place.width <= 0 || place.height <= 0) {
      continue;
    }
    auto same = std::find_if(sizes_.begin(), sizes_.end(), [&](const Size& size) {
      return size.scaler.Place().width == place.width && size.scaler.Place().height == place.height;
    });
    if (same == sizes_.end()) {
      Size size;
      size.scaler.SetPixels(window_.Pixels());  // the window's own visual's
      size.scaler.Resize({0, 0, place.width, place.height});
      size.bandLeft = bandWidth_;
      bandWidth_ += place.width;
      bandHeight_ = std::max(bandHeight_, place.height);
      same = sizes_.insert(sizes_.end(), std::move(size));
    }
    shown_.push_back({static_cast<int>(same - sizes_.begin()), place});
  }
  placedLayout_ = window_.Layout();
}

void GivenWindowBackend::Draw(Area area) {
  bool whole = area == Area::Whole;
  if (window_.Layout() != placedLayout_) {
    Place();
  }
  if (bandWidth_ > 0) {
    uint32_t* band = window_.Band(bandWidth_, bandHeight_);
    // A band that holds the whole pictures keeps them from one picture to
    // the next, and only what changed is drawn into it again.
    bool kept = window_.BandRows() >= bandHeight_ && window_.BandsMade() == bandsDrawn_;
    if (kept && !whole) {
      DrawChanges(band);
    } else {
      DrawRows(bandHeight_);
      bandsDrawn_ = window_.BandsMade();
    }
  }
  if (whole) {
    window_.ClearAround(places_);  // the margins, around the pictures
  }
  window_.Finish();
}

void GivenWindowBackend::DrawChanges(uint32_t* band) {
  for (const Size& size : sizes_) {
    int first = 0;
    int end = 0;
    size.scaler.DrawnRows(screenFirst_, screenEnd_, first, end);
    size.scaler.DrawChanged(changes_.Last(), band + static_cast<size_t>(first) * bandWidth_ + size.bandLeft,
                            bandWidth_, first, end, changes_.Changed());
  }
  for (const Shown& shown : shown_) {
    const Size& size = sizes_[shown.size];
    if (!window_.SharedMemory()) {
      PutChanges(shown.place, size);
      continue;
    }
    int first = 0;
    int end = 0;
    size.scaler.DrawnRows(screenFirst_, screenEnd_, first, end);
    // One request a monitor, never torn.
    window_.Put(size.bandLeft, first, shown.place.width, end - first, shown.place.x, shown.place.y + first);
  }
}

// Through the connection (a remote server), only the changed pieces of
// rows are sent, a request each: a few hundred kilobytes a picture rather
// than the whole picture's rows.
void GivenWindowBackend::PutChanges(const PicturePlace& place, const Size& size) {
  const PictureScaler& scaler = size.scaler;
  for (int row = screenFirst_; row < screenEnd_; ++row) {
    int first = 0;
    int end = 0;
    scaler.DrawnRows(row, row + 1, first, end);
    scaler.ForChangedRuns(changes_.Changed()[row], [&](int left, int right) {
      window_.Put(size.bandLeft + left, first, right - left, end - first, place.x + left, place.y + first);
    });
  }
}

// Band by band; pictures of up to XlibGivenWindow::kBandBytes are one band.
void GivenWindowBackend::DrawRows(int end) {
  for (int first = 0; first < end;) {
    uint32_t* band = window_.Band(bandWidth_, bandHeight_);
    int rows = std::min(end - first, window_.BandRows());
    for (const Size& size : sizes_) {
      int last = std::min(first + rows, size.scaler.Place().height);
      if (first < last) {
        size.scaler.DrawRows(changes_.Last(), band + size.bandLeft, bandWidth_, first, last);
      }
    }
    for (const Shown& shown : shown_) {
      const Size& size = sizes_[shown.size];
      int last = std::min(first + rows, shown.place.height);
      if (first < last) {
        window_.Put(size.bandLeft, 0, shown.place.width, last - first, shown.place.x, shown.place.y + first);
      }
    }
    first += rows;
  }
}
