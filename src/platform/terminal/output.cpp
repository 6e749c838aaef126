/*
 * Gathers a redraw's bytes in one buffer and passes them to standard output in as many
 * non-blocking writes as the terminal needs. Reserve has to come first, since capacity starts at
 * 0; appends then move end_ forward and Send moves begin_ after it. Sending frees no room until
 * the two meet and return to 0. Drain hands what is left to WriteWithin, which repeats the same
 * write up to a deadline.
 */
#include "platform/terminal/output.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>

#define NCURSES_NOMACROS
#include <curses.h>
#include <term.h>

#include "platform/terminal/terminfo.h"

namespace {

constexpr char kAnsiCursorMove[] = "\x1b[%i%p1%d;%p2%dH";
constexpr size_t kLongestMove = 32;

long long NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Writes without blocking; the bytes written, or -1 when the terminal is
// gone (anything but "not now").
ssize_t WriteSome(const char* bytes, size_t length) {
  int flags = fcntl(STDOUT_FILENO, F_GETFL);
  fcntl(STDOUT_FILENO, F_SETFL, flags | O_NONBLOCK);
  size_t done = 0;
  bool gone = false;
  while (done < length) {
    ssize_t written = write(STDOUT_FILENO, bytes + done, length - done);
    if (written > 0) {
      done += static_cast<size_t>(written);
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else {
      gone = !(written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
      break;
    }
  }
  fcntl(STDOUT_FILENO, F_SETFL, flags);
  // A failure after some bytes went out still returns their count; the next call, which starts
  // with none written, reports it.
  return gone && done == 0 ? -1 : static_cast<ssize_t>(done);
}

}  // namespace

bool WriteWithin(const char* bytes, size_t length, int ms) {
  long long deadline = NowMs() + ms;
  while (length > 0) {
    ssize_t written = WriteSome(bytes, length);
    if (written < 0) {
      return false;
    }
    bytes += written;
    length -= static_cast<size_t>(written);
    long long left = deadline - NowMs();
    if (length > 0) {
      if (left <= 0) {
        return false;
      }
      pollfd out{STDOUT_FILENO, POLLOUT, 0};
      // The result is not needed: the next WriteSome finds out whether the terminal takes more.
      poll(&out, 1, static_cast<int>(left));
    }
  }
  return true;
}

void TerminalOutput::Reserve(size_t capacity) {
  if (capacity > capacity_) {
    buffer_ = std::make_unique_for_overwrite<char[]>(capacity);
    capacity_ = capacity;
  }
  Discard();
}

void TerminalOutput::Append(const char* bytes, size_t length) {
  // A piece that does not fit is left out whole, yet a shorter one after it may still go in, so
  // the flag stays set.
  if (length > Room()) {
    overflowed_ = true;
    return;
  }
  std::memcpy(buffer_.get() + end_, bytes, length);
  end_ += length;
}

void TerminalOutput::AppendNumber(int value) {
  char digits[12];
  int length = 0;
  // Digits come out last first, 105 as 5, 0, 1, hence the reversal; testing at the end lets 0 give
  // one digit. Negative values are not handled.
  do {
    digits[length++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  std::reverse(digits, digits + length);
  Append(digits, static_cast<size_t>(length));
}

void TerminalOutput::AppendMove(const char* cup, int row, int col) {
  // This form needs no tiparm call; its %i counts from 1, so row 0, column 4 gives 1;5.
  if (std::strcmp(cup, kAnsiCursorMove) == 0) {
    Append("\x1b[", 2);
    AppendNumber(row + 1);
    Append(";", 1);
    AppendNumber(col + 1);
    Append("H", 1);
    return;
  }
  char move[kLongestMove];
  Append(move, CopyWithoutPadding(tiparm(cup, row, col), move, sizeof move));
}

bool TerminalOutput::Send() {
  // A stop in the middle would leave half a sequence on the shell's screen.
  sigset_t stop{}, before{};
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_BLOCK, &stop, &before);
  ssize_t written = WriteSome(buffer_.get() + begin_, end_ - begin_);
  // A stop that arrived during the write takes effect here.
  sigprocmask(SIG_SETMASK, &before, nullptr);
  if (written < 0) {
    return false;
  }
  begin_ += static_cast<size_t>(written);
  if (begin_ == end_) {
    begin_ = end_ = 0;
  }
  return true;
}

bool TerminalOutput::Drain(int ms) {
  bool taken = !Pending() || WriteWithin(buffer_.get() + begin_, end_ - begin_, ms);
  begin_ = end_ = 0;
  return taken;
}
