#pragma once
#include <cstdint>
#include <string>

#include "platform/output/gif_stream.h"
#include "platform/output/output_file.h"
#include "platform/screen.h"

// Records a run into a GIF file (GifStream says which pictures and when).
// The file appears whole or not at all (OutputFile). When a write fails
// the recording stops; the run goes on, and Finish reports the failure.
class GifRecorder final : private GifSink {
 public:
  static constexpr int kMinDelay = GifStream::kMinDelay;
  static constexpr int kDefaultPace = GifStream::kDefaultPace;

  GifRecorder() = default;
  GifRecorder(const GifRecorder&) = delete;
  GifRecorder& operator=(const GifRecorder&) = delete;

  // Creates the temporary file and writes the GIF header; false with
  // `error` ("PATH: reason") when it cannot. Allocates all it will need.
  // A `pace` of 0 plays at kDefaultPace.
  bool Open(const std::string& path, int32_t every, int32_t pace, std::string& error);
  // After every frame: stores the screen when it is due. Never allocates.
  void FrameEnded(int64_t frame, const Screen& screen);
  // Stores the final screen when it is not stored yet, ends the file and
  // puts it in place; false with `error` when the recording failed.
  bool Finish(const Screen& finalScreen, int64_t finalFrame, std::string& error);

 private:
  int Write(const uint8_t* bytes, size_t count) override;

  std::string path_;
  bool open_ = false;
  OutputFile file_;
  GifStream stream_;
};
