#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/gif_frame_encoder.h"
#include "platform/output_file.h"
#include "platform/screen.h"

struct GifFileType;

// Records a run as an animated GIF that loops forever.
//
// Which screens: one GIF frame for every `every` frames of the run, the
// screen as it stands at the end of each frame whose number is a multiple
// of `every`, and the screen the run ends on, whatever its number, so that
// the recording always ends where the run did (a run shorter than `every`
// frames is one picture). The screen before the first frame, all black,
// is not a picture of the run and is not stored.
//
// Timing: every GIF frame shows for kFrameDelay hundredths of a second;
// browsers show anything shorter as a tenth. A frame that changes nothing
// is not written: the frame before it shows longer instead, which is why a
// frame is written only once the next one is known.
//
// The file appears whole or not at all (OutputFile). When a write fails
// the recording stops; the run goes on, and Finish reports the failure.
class GifRecorder {
 public:
  static constexpr int kFrameDelay = 2;  // hundredths of a second

  GifRecorder();
  GifRecorder(const GifRecorder&) = delete;
  GifRecorder& operator=(const GifRecorder&) = delete;
  ~GifRecorder();

  // Creates the temporary file and writes the GIF header; false with
  // `error` ("PATH: reason") when it cannot. Allocates all it will need.
  bool Open(const std::string& path, int32_t every, std::string& error);
  // After every frame: stores the screen when it is due. Never allocates.
  void FrameEnded(int32_t frame, const Screen& screen);
  // Stores the final screen when it is not stored yet, ends the file and
  // puts it in place; false with `error` when the recording failed.
  bool Finish(const Screen& finalScreen, int32_t finalFrame, std::string& error);

 private:
  static int Write(GifFileType* gif, const unsigned char* bytes, int count);
  bool Failed() const;
  std::string FailureReason() const;
  void Check(int result);  // notes a giflib failure
  bool WriteHeader();
  void Store(const Screen& screen, int32_t frame);
  void WritePending();
  void Close();

  std::string path_;
  int32_t every_ = 1;
  OutputFile file_;
  GifFileType* gif_ = nullptr;
  std::unique_ptr<GifFrameEncoder> encoder_;
  GifImage pending_;
  bool hasPending_ = false;
  int pendingDelay_ = 0;
  int32_t lastStored_ = 0;
  int writeError_ = 0;  // errno of the first failed write
  int gifError_ = 0;    // giflib's code for any other failure
};
