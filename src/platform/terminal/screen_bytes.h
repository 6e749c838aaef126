#pragma once
#include <string>

// The terminal's own sequences that take it and clear it, from terminfo.
// They go out with the pictures, through the writer that never blocks:
// curses itself writes nothing to the terminal (it only reads the keys).

// Takes the terminal: the alternate screen, the keypad's codes, the
// cursor hidden.
std::string TakeBytes();

// Clears `rows` x `cols` cells to the picture's black, not the terminal's
// own background: with the background colour set where the terminal
// clears in it (bce), and cell by cell where it does not.
std::string ClearBytes(int rows, int cols);
