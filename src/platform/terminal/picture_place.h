#pragma once
#include "platform/terminal/painter.h"

// Where a picture drawn in pixels goes: the 640x480 screen at the largest
// whole scale (at least 1) that fits the terminal's pixel area, centred on
// a cell corner, as picture terminals place pictures at the cursor.
struct PicturePlace {
  int scale = 0;
  int row = 0, col = 0;      // the cell of the picture's top-left corner
  int width = 0, height = 0;  // pixels
};

// False when the terminal's cell size is not known, or the picture would
// not fit whole in `rows` x `cols` cells even at 1x, or within the largest
// picture the terminal shows (`maxWidth` x `maxHeight` pixels; 0: no limit).
bool PlacePictureInCells(const TerminalSize& size, int rows, PicturePlace& place,
                         int maxWidth = 0, int maxHeight = 0);
