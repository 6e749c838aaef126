#pragma once
#include <cstddef>
#include <memory>

// The bytes bound for the terminal. A redraw is gathered in one fixed
// buffer and written without blocking, so a slow or stopped terminal
// (Ctrl-S) never holds the frame loop: what it cannot take yet waits, and
// no new redraw starts until it has gone.
class TerminalOutput {
 public:
  // Sizes the buffer once; appending never allocates.
  void Reserve(size_t capacity);
  size_t Capacity() const { return capacity_; }
  size_t Size() const { return end_; }
  size_t Room() const { return capacity_ - end_; }
  bool Pending() const { return begin_ < end_; }
  // Forgets what was gathered (a redraw that did not fit, or one the
  // terminal should no longer get).
  void Discard() { begin_ = end_ = 0; overflowed_ = false; }
  // True when an append did not fit since the last Discard.
  bool Overflowed() const { return overflowed_; }

  void Append(const char* bytes, size_t length);
  void AppendNumber(int value);
  // A cursor move to (row, col), counted from 0, as `cup` says.
  void AppendMove(const char* cup, int row, int col);

  // Writes what the terminal takes now; false once it is gone.
  bool Send();
  // Gives the terminal up to `ms` milliseconds to take the rest; false
  // when it did not, and the rest is dropped.
  bool Drain(int ms);

 private:
  std::unique_ptr<char[]> buffer_;
  size_t capacity_ = 0;
  size_t begin_ = 0, end_ = 0;
  bool overflowed_ = false;
};

// Writes all of `bytes` to standard output unless it takes longer than
// `ms` milliseconds (a terminal stopped by Ctrl-S, or one nobody reads);
// false then. Async-signal-safe: only fcntl(2), poll(2) and write(2), and
// it leaves the file status flags as they were.
bool WriteWithin(const char* bytes, size_t length, int ms);
