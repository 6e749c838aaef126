#include "platform/win32/win32_picture.h"

#include <algorithm>

Win32Picture::~Win32Picture() { Release(); }

void Win32Picture::Release() {
  for (Copy& copy : copies_) {
    if (copy.memory != nullptr) {
      SelectObject(copy.memory, copy.previous);
      DeleteDC(copy.memory);
    }
    if (copy.bitmap != nullptr) {
      DeleteObject(copy.bitmap);
    }
  }
  copies_.clear();
  shown_.clear();
}

bool Win32Picture::MakeCopy(HDC dc, Copy& copy, int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // rows top down, as the scaler writes them
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  copy.bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  copy.memory = copy.bitmap != nullptr ? CreateCompatibleDC(dc) : nullptr;
  if (copy.memory == nullptr) {
    return false;  // no bitmap for this size: nothing drawn until the next one
  }
  copy.previous = SelectObject(copy.memory, copy.bitmap);
  copy.pixels = static_cast<uint32_t*>(bits);
  copy.scaler.Resize({0, 0, width, height});
  copy.scaler.DrawRows(changes_.Last(), copy.pixels, width, 0, height);
  return true;
}

bool Win32Picture::Fit(HDC dc, int width, int height, const MonitorAreas& monitors) {
  if (width == width_ && height == height_ && monitors == monitors_) {
    return false;
  }
  Release();
  width_ = width;
  height_ = height;
  monitors_ = monitors;
  if (width <= 0 || height <= 0) {
    return true;
  }
  MonitorAreas areas = monitors.empty() ? MonitorAreas{{0, 0, width, height}} : monitors;
  for (const PicturePlace& place : PlaceOnMonitors(areas, scale_)) {
    auto same = std::find_if(copies_.begin(), copies_.end(), [&](const Copy& copy) {
      return copy.scaler.Place().width == place.width && copy.scaler.Place().height == place.height;
    });
    if (same == copies_.end() && place.width > 0 && place.height > 0) {
      Copy copy;
      if (!MakeCopy(dc, copy, place.width, place.height)) {
        continue;
      }
      same = copies_.insert(copies_.end(), std::move(copy));
    }
    if (same != copies_.end()) {
      shown_.push_back({place, static_cast<size_t>(same - copies_.begin())});
    }
  }
  return true;
}

void Win32Picture::Repaint(HDC dc, int width, int height, const MonitorAreas& monitors) {
  Fit(dc, width, height, monitors);
  first_ = end_ = 0;  // all of it drawn now
  unsent_ = false;
  // The margins black, the pictures' own areas left to the copies below.
  int saved = SaveDC(dc);
  for (const Shown& shown : shown_) {
    const PicturePlace& place = shown.place;
    ExcludeClipRect(dc, place.x, place.y, place.x + place.width, place.y + place.height);
  }
  RECT area{0, 0, width, height};
  FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  RestoreDC(dc, saved);
  for (const Shown& shown : shown_) {
    const PicturePlace& place = shown.place;
    BitBlt(dc, place.x, place.y, place.width, place.height, copies_[shown.copy].memory, 0, 0, SRCCOPY);
  }
}

bool Win32Picture::Take(const PictureIndices& picture, int width, int height,
                        const MonitorAreas& monitors) {
  // The changes are told for one picture at a time: those of one not sent
  // are lost, and all is drawn again.
  unsent_ = unsent_ || first_ < end_;
  changes_.Take(picture, first_, end_);
  return unsent_ || first_ < end_ || width != width_ || height != height_ || monitors != monitors_;
}

void Win32Picture::Send(HDC dc, int width, int height, const MonitorAreas& monitors) {
  if (Fit(dc, width, height, monitors) || unsent_) {
    Repaint(dc, width, height, monitors);
    return;
  }
  if (first_ >= end_) {
    return;
  }
  GdiFlush();  // GDI's own work on the bitmaps done before they are written
  for (Copy& copy : copies_) {
    int drawnFirst = 0;
    int drawnEnd = 0;
    copy.scaler.DrawnRows(first_, end_, drawnFirst, drawnEnd);
    int pitch = copy.scaler.Place().width;
    copy.scaler.DrawChanged(changes_.Last(), copy.pixels + static_cast<ptrdiff_t>(drawnFirst) * pitch,
                            pitch, drawnFirst, drawnEnd, changes_.FineChanged());
  }
  for (const Shown& shown : shown_) {
    SendChanges(dc, shown);
  }
  first_ = end_ = 0;
}

// A copy for each run of changed pieces of a band of screen rows, of the
// drawn pixels that show it: few copies a picture, each of little more
// than what changed.
void Win32Picture::SendChanges(HDC dc, const Shown& shown) const {
  constexpr int kBandRows = 16;
  const Copy& copy = copies_[shown.copy];
  const PicturePlace& place = shown.place;
  for (int band = first_ / kBandRows * kBandRows; band < end_; band += kBandRows) {
    uint64_t mask = 0;
    for (int row = band; row < band + kBandRows && row < end_; ++row) {
      mask |= changes_.FineChanged()[row];
    }
    int top = 0;
    int bottom = 0;
    copy.scaler.DrawnRows(band, std::min(band + kBandRows, end_), top, bottom);
    copy.scaler.ForChangedRuns(mask, [&](int left, int right) {
      BitBlt(dc, place.x + left, place.y + top, right - left, bottom - top, copy.memory, left, top,
             SRCCOPY);
    }, PictureChanges::kFinePiece);
  }
}
