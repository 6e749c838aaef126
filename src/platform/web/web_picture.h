#pragma once
// The picture on the page's canvas: the screen expanded through the
// palette, at 640 x 480, or shrunk as the given window's preview is (the
// highest index of each block, so that no lit pixel vanishes) where the
// page has fewer device pixels than that.
#include "platform/screen.h"

// The canvas's size in device pixels: 640 x 480 or less each way (a larger
// size is the whole picture, which the browser scales).
void SetWebPictureSize(int width, int height);

// Puts the screen on the canvas at the size set.
void ShowWebPicture(const Screen& screen);
