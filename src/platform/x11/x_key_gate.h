#pragma once

// Xlib's display, named here without Xlib.h, whose Screen would clash with
// the program's.
struct _XDisplay;

// Cuts a flood of keys short as it arrives from the server to SDL's
// window on `display` (once the window is open; on the window's thread).
void GateKeys(_XDisplay* display);

// For the flood gate's count of presses on their way: SDL gave a key press
// to the window's thread; SDL's queue is empty, so every press read from
// the server has been taken or dropped on the way (a press an input method
// keeps is never given).
void NoteKeyPressTaken();
void NoteEventsDrained();
