#pragma once
#include <cstdio>

#define NCURSES_NOMACROS
#include <curses.h>

// Starts curses on the terminal of standard input, its output to `output`
// (newterm), told a bounded size however large the terminal says it is;
// null where curses cannot start (a terminal type it does not know).
SCREEN* StartCurses(FILE* output);
