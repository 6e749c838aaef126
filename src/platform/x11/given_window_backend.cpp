#include "platform/x11/given_window_backend.h"

#include <algorithm>
#include <bit>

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

void GivenWindowBackend::Draw(Area area) {
  bool whole = area == Area::Whole;
  int width = window_.Width();
  int height = window_.Height();
  if (width != placedWidth_ || height != placedHeight_) {
    scaler_.Resize(PlacePicture(width, height, settings_.scale));
    placedWidth_ = width;
    placedHeight_ = height;
  }
  const PictureRect& place = scaler_.Place();
  if (place.width > 0) {
    uint32_t* band = window_.Band(place.width, place.height);
    // A band that holds the whole picture keeps it from one picture to the
    // next, and only what changed is drawn into it again.
    bool kept = window_.BandRows() >= place.height && window_.BandsMade() == bandsDrawn_;
    if (kept && !whole) {
      int first = 0;
      int end = 0;
      scaler_.DrawnRows(screenFirst_, screenEnd_, first, end);
      scaler_.DrawChanged(changes_.Last(), band + static_cast<size_t>(first) * place.width,
                          place.width, first, end, changes_.Changed());
      if (window_.SharedMemory()) {
        window_.Put(first, end - first, place.x, place.y + first);  // one request, never torn
      } else {
        PutChanges();
      }
    } else {
      DrawRows(0, place.height);
      bandsDrawn_ = window_.BandsMade();
    }
  }
  if (whole) {
    // The margins, around the picture.
    window_.Clear(0, 0, width, place.y);
    window_.Clear(0, place.y + place.height, width, height - place.y - place.height);
    window_.Clear(0, place.y, place.x, place.height);
    window_.Clear(place.x + place.width, place.y, width - place.x - place.width, place.height);
  }
  window_.Finish();
}

// Through the connection (a remote server), only the changed pieces of
// rows are sent, a request each: a few hundred kilobytes a picture rather
// than the whole picture's rows.
void GivenWindowBackend::PutChanges() {
  constexpr int kPiece = PictureChanges::kPiece;
  const PictureRect& place = scaler_.Place();
  for (int row = screenFirst_; row < screenEnd_; ++row) {
    uint32_t mask = changes_.Changed()[row];
    int first = 0;
    int end = 0;
    scaler_.DrawnRows(row, row + 1, first, end);
    while (mask != 0) {
      int from = std::countr_zero(mask);
      int to = from + std::countr_one(mask >> from);
      mask = to >= 32 ? 0 : mask & ~((1u << to) - 1);
      int left = 0;
      int right = 0;
      scaler_.DrawnColumns(from * kPiece, to * kPiece, left, right);
      window_.Put(left, first, right - left, end - first, place.x + left, place.y + first);
    }
  }
}

// Band by band; a picture of up to XlibGivenWindow::kBandBytes is one band.
void GivenWindowBackend::DrawRows(int first, int end) {
  const PictureRect& place = scaler_.Place();
  while (first < end) {
    uint32_t* band = window_.Band(place.width, place.height);
    int rows = std::min(end - first, window_.BandRows());
    scaler_.DrawRows(changes_.Last(), band, place.width, first, first + rows);
    window_.Put(0, rows, place.x, place.y + first);
    first += rows;
  }
}
