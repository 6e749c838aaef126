/*
 * Passes redraws from the frame loop to a writer thread through one buffer, with sending_ saying
 * who owns it. While it is false the frame loop may fill buffer_ and move end_; Send sets it, and
 * from then on both belong to the writer until Write clears it. A redraw runs through Busy, the
 * appends and Send, and the mutex and the two condition variables carry the waking and the
 * waiting. WriteWithin stands apart from all this: it takes no lock and uses no thread, so that
 * signal handlers can call it.
 */
#include "platform/terminal/terminal_writer.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <pthread.h>

#define NCURSES_NOMACROS
#include <curses.h>
#include <term.h>

#include "platform/terminal/terminal_modes.h"
#include "platform/terminal/terminfo.h"
#include "platform/write_within.h"

namespace {

// AppendMove compares a terminal's cup with this text to skip the terminfo interpreter for the
// common form.
constexpr char kAnsiCursorMove[] = "\x1b[%i%p1%d;%p2%dH";
constexpr size_t kLongestMove = 32;

// Writes without blocking; the bytes written, or -1 when the terminal is
// lost (anything but "not now").
ssize_t WriteSome(const char* bytes, size_t length) {
  // The flags belong to the open file description, which curses and other processes may share, so
  // they are put back before returning.
  int flags = fcntl(STDOUT_FILENO, F_GETFL);
  fcntl(STDOUT_FILENO, F_SETFL, flags | O_NONBLOCK);
  size_t done = 0;
  bool lost = false;
  while (done < length) {
    ssize_t written = write(STDOUT_FILENO, bytes + done, length - done);
    if (written > 0) {
      done += static_cast<size_t>(written);
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else {
      lost = !(written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
      break;
    }
  }
  fcntl(STDOUT_FILENO, F_SETFL, flags);
  // An error after some bytes went out is not reported yet: the count is returned, and the next
  // call meets the error with nothing done.
  return lost && done == 0 ? -1 : static_cast<ssize_t>(done);
}

}  // namespace

bool WriteWithin(const char* bytes, size_t length, int ms) {
  return WriteWithin(STDOUT_FILENO, bytes, length, ms, WriteSome);
}

TerminalWriter::~TerminalWriter() { Stop(); }

void TerminalWriter::Reserve(size_t capacity) {
  Discard();
  if (capacity > capacity_) {
    buffer_ = std::make_unique_for_overwrite<char[]>(capacity);
    capacity_ = capacity;
  }
}

// A false answer also empties the buffer, so asking again in the middle of gathering would throw
// away what was appended. The acquire pairs with the release in Write, which makes CutShort()
// current by then.
bool TerminalWriter::Busy() {
  if (sending_.load(std::memory_order_acquire)) {
    return true;
  }
  end_ = 0;
  overflowed_ = false;
  return false;
}

void TerminalWriter::Discard() {
  if (sending_.load(std::memory_order_acquire)) {
    std::unique_lock<std::mutex> lock(mutex_);
    drop_ = true;
    wake_.notify_all();
    done_.wait(lock, [this] { return !sending_.load(); });
    // The writer may have finished between the first look and the lock. Then nobody else clears
    // the flag, and it would cut the next redraw short.
    drop_ = false;
  }
  end_ = 0;
  overflowed_ = false;
}

void TerminalWriter::Drop() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Looked at under the mutex, so that a request which comes too late is not held against the next
  // redraw.
  if (sending_.load()) {
    drop_ = true;
    wake_.notify_all();
  }
}

void TerminalWriter::Append(const char* bytes, size_t length) {
  // A piece that does not fit is left out whole, yet a shorter one after it may still go in. Send
  // does not look at overflowed_, so the caller must before sending.
  if (length > Room()) {
    overflowed_ = true;
    return;
  }
  std::memcpy(buffer_.get() + end_, bytes, length);
  end_ += length;
}

void TerminalWriter::AppendNumber(int value) {
  char digits[12];
  int length = 0;
  // Digits come out last first: 205 gives 5, 0, 2 and is then reversed. The loop runs at least
  // once, so 0 is written as one digit. The value must not be negative.
  do {
    digits[length++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  std::reverse(digits, digits + length);
  Append(digits, static_cast<size_t>(length));
}

void TerminalWriter::AppendMove(const char* cup, int row, int col) {
  // Row 4, column 9 becomes ESC [ 5 ; 10 H, as %i in the capability makes both count from 1.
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

bool TerminalWriter::Send() {
  if (end_ == 0 || sending_.load()) {
    return !lost_.load();
  }
  if (!writer_.joinable()) {
    Open();
  }
  // Held while sending_ is set, or the writer could test it, miss the wake and sleep on with a
  // redraw waiting.
  std::lock_guard<std::mutex> lock(mutex_);
  sending_.store(true, std::memory_order_release);
  wake_.notify_all();
  return !lost_.load();
}

void TerminalWriter::Open() {
  if (writer_.joinable()) {
    return;
  }
  // Its own open file description, so that its writes can be
  // non-blocking while curses' stay as they are. Where the terminal
  // cannot be opened again, the writer shares standard output and makes
  // each of its writes non-blocking.
  const char* name = ttyname(STDOUT_FILENO);
  fd_ = name != nullptr ? open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC) : -1;
  // Signals are the frame loop's: the writer takes none of them.
  sigset_t all{}, before{};
  sigfillset(&all);
  // A new thread inherits its maker's mask, so blocking around the creation leaves no moment when
  // the writer could take a signal.
  pthread_sigmask(SIG_BLOCK, &all, &before);
  writer_ = std::thread([this] { Write(); });
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

bool TerminalWriter::Drain(int ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  bool written = done_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return !sending_.load(); });
  // Discard takes the same mutex, so it must be free by then.
  lock.unlock();
  Discard();
  return written;
}

void TerminalWriter::Stop() {
  if (writer_.joinable()) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      quit_ = true;
      // quit_ is only looked at between redraws; drop_ is what ends a write under way.
      drop_ = true;
      wake_.notify_all();
    }
    writer_.join();
  }
  // Closed only after the join, as the writer uses it until then.
  if (fd_ >= 0) {
    close(fd_);
    fd_ = -1;
  }
}

// The writer: waits for a redraw and writes it as fast as the terminal
// takes it, looking between writes whether it should stop.
void TerminalWriter::Write() {
  constexpr int kLookMs = 20;
  std::unique_lock<std::mutex> lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return sending_.load() || quit_.load(); });
    if (quit_) {
      break;
    }
    size_t at = 0, end = end_;
    unsigned stops = StopsSoFar();
    lock.unlock();
    while (at < end && !drop_.load() && stops == StopsSoFar()) {
      ssize_t written = fd_ >= 0 ? write(fd_, buffer_.get() + at, end - at)
                                 : WriteSome(buffer_.get() + at, end - at);
      if (written > 0) {
        at += static_cast<size_t>(written);
      } else if (written == 0 || errno == EAGAIN || errno == EWOULDBLOCK) {
        pollfd out{fd_ >= 0 ? fd_ : STDOUT_FILENO, POLLOUT, 0};
        // The wait is bounded so that drop_ and the stop count are looked at again even when the
        // terminal takes nothing.
        poll(&out, 1, kLookMs);
      } else if (errno != EINTR) {
        lost_ = true;
        break;
      }
    }
    lock.lock();
    // Stored before sending_ is cleared, so that whoever sees the redraw ended also sees whether
    // it was cut.
    cutShort_.store(at < end, std::memory_order_release);
    if (!quit_) {
      drop_ = false;  // a Drop meant this redraw only
    }
    sending_.store(false, std::memory_order_release);
    done_.notify_all();
  }
}
