#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/output/gif_frame_encoder.h"
#include "platform/output/output_file.h"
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
// Timing: the recording plays at the pace of a watched run, `pace` frames
// a second. Each GIF frame shows until the next one is due, its delay the
// difference of the two times rounded down to hundredths from the first
// picture's, so the rounding never adds up over the file: 2 frames a
// picture at 60 a second give 3, 3 and 4 hundredths in turn. Browsers show
// a delay under 2 hundredths as a tenth, so a picture due sooner after the
// one before is left out (the next picture draws its changes too). A frame
// that changes nothing is not written: the frame before it shows longer
// instead, which is why a frame is written only once the next one is known.
//
// The file appears whole or not at all (OutputFile). When a write fails
// the recording stops; the run goes on, and Finish reports the failure.
class GifRecorder {
 public:
  static constexpr int kMinDelay = 2;      // hundredths of a second
  static constexpr int kDefaultPace = 60;  // frames a second: the pace it was made for

  GifRecorder();
  GifRecorder(const GifRecorder&) = delete;
  GifRecorder& operator=(const GifRecorder&) = delete;
  ~GifRecorder();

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
  static int Write(GifFileType* gif, const unsigned char* bytes, int count);
  bool Failed() const;
  std::string FailureReason() const;
  void Check(int result);  // notes a giflib failure
  bool WriteHeader();
  void Store(const Screen& screen, int64_t frame, bool last);
  int64_t Hundredths(int64_t frame) const;  // since the first picture
  void WritePending(int64_t until);
  void Close();

  std::string path_;
  int32_t every_ = 1;
  int32_t pace_ = kDefaultPace;
  int64_t firstFrame_ = -1;  // the first picture's frame; -1 before it
  OutputFile file_;
  GifFileType* gif_ = nullptr;
  std::unique_ptr<GifFrameEncoder> encoder_;
  GifImage pending_;
  bool hasPending_ = false;
  int64_t pendingFrame_ = 0;
  int64_t lastStored_ = 0;
  int writeError_ = 0;  // errno of the first failed write
  int gifError_ = 0;    // giflib's code for any other failure
};
