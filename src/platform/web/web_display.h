#pragma once
#include "platform/screen.h"

// The web build's window is the page's canvas: OpenWindowDisplay opens it.
// Its Update only hands over the keys typed on the page; the picture is
// shown once per browser frame, however many frames ran in it, by this:
void PresentScreen(const Screen& screen);
