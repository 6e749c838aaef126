/*
 * Joins a GifStream to an OutputFile: the stream picks and encodes the screens, and its bytes come
 * back through Write. Until Open succeeds, FrameEnded does nothing and Finish returns true.
 */
#include "platform/output/gif_recorder.h"

#include <cerrno>
#include <cstdio>

#include "platform/printable.h"

bool GifRecorder::Open(const std::string& path, int32_t every, int32_t pace,
                       std::string& error) {
  path_ = path;
  if (!file_.Begin(path, error)) {
    return false;
  }
  if (!stream_.Begin(*this, every, pace)) {
    error = PrintableName(path) + ": " + stream_.Failure();
    file_.Abandon();
    return false;
  }
  open_ = true;
  return true;
}

void GifRecorder::FrameEnded(int64_t frame, const Screen& screen) {
  if (open_) {
    stream_.FrameEnded(frame, screen);
  }
}

bool GifRecorder::Finish(const Screen& finalScreen, int64_t finalFrame, std::string& error) {
  if (!open_) {
    return true;
  }
  // Cleared first, so a second Finish does nothing.
  open_ = false;
  if (!stream_.End(finalScreen, finalFrame)) {
    error = PrintableName(path_) + ": " + stream_.Failure();
    file_.Abandon();
    return false;
  }
  return file_.Commit(error);
}

// The stream's bytes, into the temporary file.
int GifRecorder::Write(const uint8_t* bytes, size_t count) {
  // Cleared so that a stale errno is not reported; a short write that sets none becomes EIO, since
  // 0 means success.
  errno = 0;
  if (std::fwrite(bytes, 1, count, file_.stream()) != count) {
    return errno != 0 ? errno : EIO;
  }
  return 0;
}
