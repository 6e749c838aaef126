/*
 * Places the 640x480 screen at whole scales only: the tightest of area and limits sets the scale,
 * and below 1 it returns false with `place` untouched.
 */
#include "platform/terminal/picture_place.h"

#include <algorithm>

bool PlacePictureInCells(const TerminalSize& size, int rows, PicturePlace& place, int maxWidth,
                         int maxHeight) {
  if (size.cellWidth <= 0 || size.cellHeight <= 0 || rows <= 0 || size.cols <= 0) {
    return false;
  }
  int areaWidth = size.cols * size.cellWidth;
  int areaHeight = rows * size.cellHeight;
  int scale = std::min(areaWidth / kScreenWidth, areaHeight / kScreenHeight);
  if (maxWidth > 0 && maxHeight > 0) {
    scale = std::min({scale, maxWidth / kScreenWidth, maxHeight / kScreenHeight});
  }
  if (scale < 1) {
    return false;
  }
  place.scale = scale;
  place.width = kScreenWidth * scale;
  place.height = kScreenHeight * scale;
  // With 100 columns of 9 pixels at 1x, the spare 260 halve to 130, which rounds down to column
  // 14.
  place.col = (areaWidth - place.width) / 2 / size.cellWidth;
  place.row = (areaHeight - place.height) / 2 / size.cellHeight;
  return true;
}
