#pragma once
#include <cstdint>
#include <cstdio>

// The text console, used once the display is closed (and for the two fatal
// reports). Standard output, with the platform's own line end.
void ConsoleWrite(const char* text);
void ConsoleWriteInteger(int64_t value);
// Ends the line and flushes; false when standard output could not take it
// (errno says why).
bool ConsoleEndLine();

// Writes UTF-8 text to standard output or standard error: a Windows
// console gets it as UTF-16, so that any character shows; a pipe or a
// file, and every stream elsewhere, gets the bytes.
void ConsoleWriteText(FILE* stream, const char* text);

// Ends the program with the given status, output flushed.
[[noreturn]] void ExitProgram(int status);

// True when `descriptor` is a terminal that was lost (it hung up: its
// window closed): nothing more is written to it.
bool TerminalLost(int descriptor);
