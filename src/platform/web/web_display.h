#pragma once
// What the web entry asks of the page's canvas display beyond a display's
// own interface (its factory is OpenWebDisplay, in display.h).

// Keys typed on the page that the next frame will take: a paused run runs
// a frame for them, so that a button or End run still acts.
bool WebKeysWaiting();
