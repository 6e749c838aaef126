#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/output/gif_frame_encoder.h"
#include "platform/run_settings.h"
#include "platform/screen.h"

struct GifFileType;

// Where a GIF's bytes go, in the order written: a file (GifRecorder), or
// the web page's worker, which hands them on in pieces.
class GifSink {
 public:
  virtual ~GifSink() = default;
  // Takes `count` bytes; 0, or the errno of a failed write.
  virtual int Write(const uint8_t* bytes, size_t count) = 0;
};

// A run as an animated GIF that loops forever, written as it goes.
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
// When a write fails the stream stops taking pictures; the run goes on,
// and End reports the failure. It observes the run it records.
class GifStream final : public FrameObserver {
 public:
  static constexpr int kMinDelay = 2;      // hundredths of a second
  static constexpr int kDefaultPace = 60;  // frames a second: the pace it was made for

  GifStream();
  GifStream(const GifStream&) = delete;
  GifStream& operator=(const GifStream&) = delete;
  ~GifStream() override;

  // Writes the GIF header into `sink`, which must outlive the stream;
  // false when that fails (Failure says why). Allocates all it will need.
  // A `pace` of 0 plays at kDefaultPace.
  bool Begin(GifSink& sink, int32_t every, int32_t pace);
  // After every frame: stores the screen when it is due. Never allocates.
  void FrameEnded(int64_t frame, const Screen& screen) override;
  // Stores the final screen when it is not stored yet and ends the file;
  // false when anything failed.
  bool End(const Screen& finalScreen, int64_t finalFrame);
  bool Failed() const { return writeError_ != 0 || gifError_ != 0; }
  // Why it failed: the errno of a failed write, or giflib's reason.
  std::string Failure() const;

 private:
  static int Write(GifFileType* gif, const unsigned char* bytes, int count);
  void Check(int result);  // notes a giflib failure
  bool WriteHeader();
  void Store(const Screen& screen, int64_t frame, bool last);
  int64_t Hundredths(int64_t frame) const;  // since the first picture
  void WritePending(int64_t until);
  void Close();

  GifSink* sink_ = nullptr;
  int32_t every_ = 1;
  int32_t pace_ = kDefaultPace;
  int64_t firstFrame_ = -1;  // the first picture's frame; -1 before it
  GifFileType* gif_ = nullptr;
  std::unique_ptr<GifFrameEncoder> encoder_;
  GifImage pending_;
  bool hasPending_ = false;
  int64_t pendingFrame_ = 0;
  int64_t lastStored_ = 0;
  int writeError_ = 0;  // errno of the first failed write
  int gifError_ = 0;    // giflib's code for any other failure
};
