#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>

// The bytes bound for the terminal. A redraw is gathered in one fixed
// buffer, then handed to a writer thread of its own, so that a slow or
// stopped terminal (Ctrl-S) never holds the frame loop, while a fast one
// takes a whole picture at once, however little the kernel's terminal
// buffer holds at a time. No new redraw starts until the last has gone.
class TerminalWriter {
 public:
  TerminalWriter() = default;
  ~TerminalWriter();
  TerminalWriter(const TerminalWriter&) = delete;
  TerminalWriter& operator=(const TerminalWriter&) = delete;

  // Starts the writer (else the first Send does).
  void Open();
  // Sizes the buffer; appending never allocates. Only while idle.
  void Reserve(size_t capacity);
  size_t Capacity() const { return capacity_; }
  size_t Size() const { return end_; }
  size_t Room() const { return capacity_ - end_; }

  // True while a redraw is still being written; once it is not, the
  // buffer is empty and the next redraw may be gathered.
  bool Busy();
  // Drops what was gathered, and what the writer has not written yet (a
  // redraw that did not fit, or one the terminal should no longer get).
  // Waits (at most one look of the writer's, 20 ms) while it writes: for
  // the end, never the frame loop.
  void Discard();
  // Asks the writer to give up what it has not written of the redraw
  // under way, without waiting: Busy() says when it has.
  void Drop();
  // The last redraw was given up before all of it was written: a picture
  // may have been cut in the middle.
  bool CutShort() const { return cutShort_.load(std::memory_order_acquire); }
  // True when an append did not fit since the redraw began, or the
  // redraw was spoilt.
  bool Overflowed() const { return overflowed_; }
  void Spoil() { overflowed_ = true; }

  void Append(const char* bytes, size_t length);
  void AppendNumber(int value);
  // A cursor move to (row, col), counted from 0, as `cup` says.
  void AppendMove(const char* cup, int row, int col);

  // Hands what was gathered to the writer; false once the terminal is lost.
  bool Send();
  // Gives the writer up to `ms` milliseconds to finish; false when it did
  // not, and the rest is dropped.
  bool Drain(int ms);

 private:
  void Write();
  void Stop();

  std::unique_ptr<char[]> buffer_;
  size_t capacity_ = 0;
  size_t end_ = 0;
  bool overflowed_ = false;

  int fd_ = -1;  // the terminal opened anew, non-blocking on its own
  std::thread writer_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::atomic<bool> sending_{false};
  std::atomic<bool> drop_{false};
  std::atomic<bool> quit_{false};
  std::atomic<bool> lost_{false};
  std::atomic<bool> cutShort_{false};
};

// Writes all of `bytes` to standard output unless it takes longer than
// `ms` milliseconds (a terminal stopped by Ctrl-S, or one nobody reads);
// false then. Async-signal-safe: only fcntl(2), poll(2) and write(2), and
// it leaves the file status flags as they were.
bool WriteWithin(const char* bytes, size_t length, int ms);
