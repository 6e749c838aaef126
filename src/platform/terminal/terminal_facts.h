#pragma once
#include <sys/ioctl.h>

#include "platform/terminal/abilities.h"
#include "platform/terminal/terminal_keys.h"

// The terminal's size as the kernel keeps it (all zero where it keeps none).
winsize WindowSize();

// The size in cells, as the kernel keeps it; where it keeps none (a serial
// line, a terminal that never says), as curses found it at the start: from
// LINES and COLUMNS, or the terminal's own entry.
void CellsOf(const winsize& size, int& rows, int& cols);

// The terminal's kind, from the environment and the locale.
TerminalFacts FactsHere();

// No terminal's text area is larger than the largest screens made (8K);
// a claim beyond that (a misbehaving terminal, a kernel pixel size of
// 65535) is cut down to it, and with it the picture, whose memory grows
// with its area.
inline constexpr int kLargestAreaWidth = 7680;
inline constexpr int kLargestAreaHeight = 4320;

// A cell size in pixels, bounded so that `count` cells fit in `largest`.
int BoundedCell(int pixels, int count, int largest);

// Asks the terminal with echo off, so that its answers never show; what
// was typed meanwhile goes to `keys`.
TerminalAbilities AskQuietly(bool aboutPictures, bool aboutPixels, TerminalKeys& keys);
