// The web page's GIF worker: the run the page names, given as the command
// line's options (--seed, --frames, --keys, --fps), replayed headless and
// handed to the page as the GIF that --record writes, in pieces, so that
// neither side ever holds the whole file in the module's memory.
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "entry/gif_export.h"
#include "entry/options.h"
#include "entry/run.h"

namespace {

constexpr int kStatusFailed = 1;
// The size of the pieces handed over: few messages, little memory.
constexpr size_t kPieceBytes = size_t{1} << 20;

EM_JS(void, JsPiece, (const uint8_t* bytes, int count), {
  Module['onPiece'](HEAPU8.slice(bytes, bytes + count));
});
EM_JS(void, JsProgress, (double frame), { Module['onProgress'](frame); });
EM_JS(void, JsDone, (double frames), { Module['onDone'](frames); });
EM_JS(void, JsFailed, (const char* message), { Module['onFailed'](UTF8ToString(message)); });

// The file's bytes, gathered into pieces of kPieceBytes for the page.
class PieceSink final : public GifSink {
 public:
  PieceSink() : buffer_(std::make_unique<uint8_t[]>(kPieceBytes)) {}
  int Write(const uint8_t* bytes, size_t count) override {
    while (count > 0) {
      size_t taken = std::min(count, kPieceBytes - used_);
      std::memcpy(buffer_.get() + used_, bytes, taken);
      used_ += taken;
      bytes += taken;
      count -= taken;
      if (used_ == kPieceBytes) {
        Flush();
      }
    }
    return 0;
  }
  void Flush() {
    if (used_ > 0) {
      JsPiece(buffer_.get(), static_cast<int>(used_));
      used_ = 0;
    }
  }

 private:
  std::unique_ptr<uint8_t[]> buffer_;
  size_t used_ = 0;
};

void Progress(int64_t frame, void*) { JsProgress(static_cast<double>(frame)); }

}  // namespace

int main(int argc, char** argv) {
  Options options;
  std::string error;
  if (!ParseOptions(argc, argv, options, error)) {
    JsFailed(error.c_str());
    return kStatusBadArguments;
  }
  PieceSink sink;
  int64_t frames = 0;
  if (!ExportGif(options, sink, Progress, nullptr, frames, error)) {
    JsFailed(error.c_str());
    return kStatusFailed;
  }
  sink.Flush();
  JsDone(static_cast<double>(frames));
  return 0;
}
