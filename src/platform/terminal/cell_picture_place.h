#pragma once
#include "platform/terminal/painter.h"

// Where a picture drawn in pixels goes: the 640x480 screen at the largest
// whole scale that fits the terminal's pixel area, centred on a cell
// corner, as picture terminals place pictures at the cursor. An area too
// small for the picture at 1x gets it shrunk to fit, the shape kept, as a
// small window does (scale 0 then).
struct CellPicturePlace {
  int scale = 0;              // 0: shrunk to width x height
  int row = 0, col = 0;       // the cell of the picture's top-left corner
  int width = 0, height = 0;  // pixels
};

// False when the terminal's cell size is not known, or the area holds no
// picture at all. The area is `rows` x `cols` cells, and within the
// largest picture the terminal shows (`maxWidth` x `maxHeight` pixels; 0:
// no limit).
bool PlacePictureInCells(const TerminalSize& size, int rows, CellPicturePlace& place,
                         int maxWidth = 0, int maxHeight = 0);
