#include "platform/win32/win32_picture.h"

#include "platform/output/png_file.h"

Win32Picture::Win32Picture() {
  BITMAPINFOHEADER& header = palette_.header;
  header.biSize = sizeof header;
  header.biWidth = kScreenWidth;
  header.biHeight = -kScreenHeight;  // rows top down, as the screen holds them
  header.biPlanes = 1;
  header.biBitCount = 8;
  header.biCompression = BI_RGB;
  header.biClrUsed = 16;
  for (int i = 0; i < 16; ++i) {
    uint32_t rgb = kPaletteRgb[i];
    palette_.colours[i] = {static_cast<BYTE>(rgb), static_cast<BYTE>(rgb >> 8),
                           static_cast<BYTE>(rgb >> 16), 0};
  }
  shrunkInfo_.bmiHeader = header;
  shrunkInfo_.bmiHeader.biBitCount = 32;
  shrunkInfo_.bmiHeader.biClrUsed = 0;
}

void Win32Picture::Draw(HDC dc, int areaWidth, int areaHeight, const std::vector<PictureRect>& places,
                        const uint8_t (&indices)[kScreenHeight][kScreenWidth]) {
  if (areaWidth <= 0 || areaHeight <= 0) {
    return;
  }
  // The margins black, the pictures' own areas left to the copies below.
  int saved = SaveDC(dc);
  for (const PictureRect& place : places) {
    ExcludeClipRect(dc, place.x, place.y, place.x + place.width, place.y + place.height);
  }
  RECT area{0, 0, areaWidth, areaHeight};
  FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  RestoreDC(dc, saved);
  for (const PictureRect& place : places) {
    DrawOne(dc, place, indices);
  }
}

void Win32Picture::DrawOne(HDC dc, const PictureRect& place,
                           const uint8_t (&indices)[kScreenHeight][kScreenWidth]) {
  if (place.width >= kScreenWidth && place.height >= kScreenHeight) {
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchDIBits(dc, place.x, place.y, place.width, place.height, 0, 0, kScreenWidth,
                  kScreenHeight, indices, reinterpret_cast<const BITMAPINFO*>(&palette_),
                  DIB_RGB_COLORS, SRCCOPY);
    return;
  }
  if (place.width <= 0 || place.height <= 0) {
    return;
  }
  if (place.width != placed_.width || place.height != placed_.height) {
    scaler_.Resize({0, 0, place.width, place.height});
    shrunk_.assign(static_cast<size_t>(place.width) * place.height, 0);
    shrunkInfo_.bmiHeader.biWidth = place.width;
    shrunkInfo_.bmiHeader.biHeight = -place.height;
  }
  placed_ = place;
  // 0x00RRGGBB is a 32-bit DIB's blue, green, red, unused byte order.
  scaler_.Draw(indices, shrunk_.data(), place.width);
  SetDIBitsToDevice(dc, place.x, place.y, place.width, place.height, 0, 0, 0, place.height,
                    shrunk_.data(), &shrunkInfo_, DIB_RGB_COLORS);
}
