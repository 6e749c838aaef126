#include "platform/win32/win32_picture.h"

#include <algorithm>

Win32Picture::~Win32Picture() { Release(); }

void Win32Picture::Release() {
  if (memory_ != nullptr) {
    SelectObject(memory_, previous_);
    DeleteDC(memory_);
    memory_ = nullptr;
  }
  if (bitmap_ != nullptr) {
    DeleteObject(bitmap_);
    bitmap_ = nullptr;
  }
  pixels_ = nullptr;
  width_ = height_ = 0;
}

bool Win32Picture::Fit(HDC dc, int width, int height) {
  if (width == width_ && height == height_ && (bitmap_ != nullptr || width <= 0 || height <= 0)) {
    return false;
  }
  Release();
  width_ = width;
  height_ = height;
  PictureRect place = width > 0 && height > 0 ? PlacePicture(width, height, scale_) : PictureRect{};
  scaler_.Resize(place);
  if (place.width <= 0 || place.height <= 0) {
    return true;
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = place.width;
  info.bmiHeader.biHeight = -place.height;  // rows top down, as the scaler writes them
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  bitmap_ = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  memory_ = bitmap_ != nullptr ? CreateCompatibleDC(dc) : nullptr;
  if (memory_ == nullptr) {
    Release();
    width_ = width;  // no bitmap for this size: nothing drawn until the next one
    height_ = height;
    return true;
  }
  previous_ = SelectObject(memory_, bitmap_);
  pixels_ = static_cast<uint32_t*>(bits);
  // The scaler's rows are the picture's own: the bitmap's.
  scaler_.DrawRows(changes_.Last(), pixels_, place.width, 0, place.height);
  return true;
}

void Win32Picture::Repaint(HDC dc, int width, int height) {
  Fit(dc, width, height);
  first_ = end_ = 0;  // all of it drawn now
  unsent_ = false;
  const PictureRect& place = scaler_.Place();
  // The margins black, the picture's own area left to the copy below.
  int saved = SaveDC(dc);
  ExcludeClipRect(dc, place.x, place.y, place.x + place.width, place.y + place.height);
  RECT area{0, 0, width, height};
  FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  RestoreDC(dc, saved);
  if (memory_ != nullptr) {
    BitBlt(dc, place.x, place.y, place.width, place.height, memory_, 0, 0, SRCCOPY);
  }
}

bool Win32Picture::Take(const PictureIndices& picture, int width, int height) {
  // The changes are told for one picture at a time: those of one not sent
  // are lost, and all is drawn again.
  unsent_ = unsent_ || first_ < end_;
  changes_.Take(picture, first_, end_);
  wantedWidth_ = width;
  wantedHeight_ = height;
  return unsent_ || first_ < end_ || width != width_ || height != height_;
}

void Win32Picture::Send(HDC dc) {
  if (Fit(dc, wantedWidth_, wantedHeight_) || unsent_) {
    Repaint(dc, wantedWidth_, wantedHeight_);
    return;
  }
  if (first_ >= end_ || memory_ == nullptr) {
    return;
  }
  const PictureRect& place = scaler_.Place();
  int drawnFirst = 0;
  int drawnEnd = 0;
  scaler_.DrawnRows(first_, end_, drawnFirst, drawnEnd);
  GdiFlush();  // GDI's own work on the bitmap done before it is written
  uint32_t* rows = pixels_ + static_cast<ptrdiff_t>(drawnFirst) * place.width;
  scaler_.DrawChanged(changes_.Last(), rows, place.width, drawnFirst, drawnEnd, changes_.Changed());
  SendChanges(dc);
  first_ = end_ = 0;
}

// A copy for each run of changed pieces of a band of screen rows, of the
// drawn pixels that show it: few copies a picture, each of little more
// than what changed.
void Win32Picture::SendChanges(HDC dc) const {
  constexpr int kBandRows = 16;
  const PictureRect& place = scaler_.Place();
  for (int band = first_ / kBandRows * kBandRows; band < end_; band += kBandRows) {
    uint32_t mask = 0;
    for (int row = band; row < band + kBandRows && row < end_; ++row) {
      mask |= changes_.Changed()[row];
    }
    int top = 0;
    int bottom = 0;
    scaler_.DrawnRows(band, std::min(band + kBandRows, end_), top, bottom);
    scaler_.ForChangedRuns(mask, [&](int left, int right) {
      BitBlt(dc, place.x + left, place.y + top, right - left, bottom - top, memory_, left, top, SRCCOPY);
    });
  }
}
