/*
 * Fits the 640x480 screen into a block of terminal cells, shrinking it where 1x has no room;
 * `place` is written only on success, so a false return keeps the earlier placement.
 */
#include "platform/terminal/cell_picture_place.h"

#include <algorithm>

bool PlacePictureInCells(const TerminalSize& size, int rows, CellPicturePlace& place, int maxWidth,
                         int maxHeight) {
  if (size.cellWidth <= 0 || size.cellHeight <= 0 || rows <= 0 || size.cols <= 0) {
    return false;
  }
  int areaWidth = size.cols * size.cellWidth;
  int areaHeight = rows * size.cellHeight;
  int width = areaWidth, height = areaHeight;  // the room for the picture
  if (maxWidth > 0 && maxHeight > 0) {
    width = std::min(width, maxWidth);
    height = std::min(height, maxHeight);
  }
  // A room of 600x480 gives scale 0, and its tighter width then makes the picture 600x450.
  int scale = std::min(width / kScreenWidth, height / kScreenHeight);
  if (scale >= 1) {
    width = kScreenWidth * scale;
    height = kScreenHeight * scale;
  } else if (width * kScreenHeight <= height * kScreenWidth) {
    // Whichever side is the tighter fit sets the size.
    height = width * kScreenHeight / kScreenWidth;
  } else {
    width = height * kScreenWidth / kScreenHeight;
  }
  // A room 1 pixel wide gives height 480 / 640 = 0.
  if (width <= 0 || height <= 0) {
    return false;
  }
  place.scale = scale;
  place.width = width;
  place.height = height;
  // Measured from the whole area, so a picture capped by the limits stays centred.
  place.col = (areaWidth - width) / 2 / size.cellWidth;
  place.row = (areaHeight - height) / 2 / size.cellHeight;
  return true;
}
