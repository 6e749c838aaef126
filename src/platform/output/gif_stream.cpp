#include "platform/output/gif_stream.h"

#include <gif_lib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/palette.h"

namespace {

constexpr int kMaxDelay = 65535;  // the most a GIF frame's delay field holds
constexpr size_t kBlockSize = 255;

// The screen colours, then black for the indices the screen never holds.
ColorMapObject* MakePalette() {
  GifColorType colours[1 << kGifPaletteBits] = {};
  for (int i = 0; i < 16; ++i) {
    colours[i] = {static_cast<GifByteType>(kPaletteRgb[i] >> 16),
                  static_cast<GifByteType>(kPaletteRgb[i] >> 8),
                  static_cast<GifByteType>(kPaletteRgb[i])};
  }
  return GifMakeMapObject(1 << kGifPaletteBits, colours);
}

}  // namespace

GifStream::GifStream() = default;

// A stream dropped before its end writes nothing more: giflib's closing
// trailer goes nowhere.
GifStream::~GifStream() {
  sink_ = nullptr;
  Close();
}

bool GifStream::Begin(GifSink& sink, int32_t every, int32_t pace) {
  sink_ = &sink;
  every_ = every;
  pace_ = pace > 0 ? pace : kDefaultPace;
  encoder_ = std::make_unique<GifFrameEncoder>();
  int code = 0;
  gif_ = EGifOpen(this, Write, &code);
  if (gif_ == nullptr) {
    gifError_ = code != 0 ? code : E_GIF_ERR_NOT_ENOUGH_MEM;
    return false;
  }
  if (!WriteHeader()) {
    Close();
    return false;
  }
  return true;
}

void GifStream::FrameEnded(int64_t frame, const Screen& screen) {
  if (gif_ != nullptr && !Failed() && frame % every_ == 0) {
    Store(screen, frame, false);
  }
}

bool GifStream::End(const Screen& finalScreen, int64_t finalFrame) {
  if (gif_ == nullptr) {
    return !Failed();
  }
  if (!Failed() && finalFrame != lastStored_ && finalFrame > 0) {
    Store(finalScreen, finalFrame, true);
  }
  if (!Failed() && hasPending_) {
    // The last picture shows as long as any other before the loop starts again.
    WritePending(int64_t{lastStored_} + every_);
  }
  Close();
  return !Failed();
}

std::string GifStream::Failure() const {
  return writeError_ != 0 ? std::strerror(writeError_) : GifErrorString(gifError_);
}

// giflib's output: into the sink, noting the first failure.
int GifStream::Write(GifFileType* gif, const GifByteType* bytes, int count) {
  auto* self = static_cast<GifStream*>(gif->UserData);
  if (self->sink_ == nullptr) {
    return count;
  }
  if (self->writeError_ != 0) {
    return 0;
  }
  self->writeError_ = self->sink_->Write(bytes, static_cast<size_t>(count));
  return self->writeError_ == 0 ? count : 0;
}

void GifStream::Check(int result) {
  if (result != GIF_OK && gifError_ == 0) {
    gifError_ = gif_->Error != 0 ? gif_->Error : E_GIF_ERR_WRITE_FAILED;
  }
}

// GIF89a (for the delays and the loop), the palette, and the NETSCAPE2.0
// extension with a loop count of 0: forever.
bool GifStream::WriteHeader() {
  EGifSetGifVersion(gif_, true);
  ColorMapObject* palette = MakePalette();
  if (palette == nullptr) {
    gifError_ = E_GIF_ERR_NOT_ENOUGH_MEM;
    return false;
  }
  Check(EGifPutScreenDesc(gif_, kScreenWidth, kScreenHeight, 8, 0, palette));
  GifFreeMapObject(palette);
  static const GifByteType kLoopName[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
  static const GifByteType kLoopForever[] = {1, 0, 0};  // sub-block 1, count 0 (little-endian)
  Check(EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE));
  Check(EGifPutExtensionBlock(gif_, sizeof kLoopName, kLoopName));
  Check(EGifPutExtensionBlock(gif_, sizeof kLoopForever, kLoopForever));
  Check(EGifPutExtensionTrailer(gif_));
  return !Failed();
}

void GifStream::Store(const Screen& screen, int64_t frame, bool last) {
  if (firstFrame_ < 0) {
    firstFrame_ = frame;
  }
  if (hasPending_ && !last && Hundredths(frame) - Hundredths(pendingFrame_) < kMinDelay) {
    return;  // too soon for a picture of its own: the final screen is stored all the same
  }
  lastStored_ = frame;
  if (!encoder_->FindChanges(screen)) {
    if (Hundredths(int64_t{frame} + every_) - Hundredths(pendingFrame_) <= kMaxDelay) {
      return;  // the picture before shows on
    }
    // The delay field would overflow: go on with an image that changes nothing.
    WritePending(frame);
    encoder_->EncodeNothing(pending_);
  } else {
    if (hasPending_) {
      WritePending(frame);
    }
    encoder_->Encode(screen, pending_);
  }
  hasPending_ = true;
  pendingFrame_ = frame;
}

int64_t GifStream::Hundredths(int64_t frame) const {
  return (frame - firstFrame_) * 100 / pace_;
}

// Each image leaves the picture in place for the next one to draw over; it
// shows until frame `until` is due.
void GifStream::WritePending(int64_t until) {
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;
  control.DelayTime = static_cast<int>(
      std::clamp<int64_t>(Hundredths(until) - Hundredths(pendingFrame_), kMinDelay, kMaxDelay));
  control.TransparentColor = pending_.transparent ? kGifTransparent : NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  size_t length = EGifGCBToExtension(&control, extension);
  Check(EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension));
  Check(EGifPutImageDesc(gif_, pending_.left, pending_.top, pending_.width, pending_.height, false,
                         nullptr));
  // The data is compressed already (GifFrameEncoder): it goes out in the
  // format's sub-blocks of at most 255 bytes, then an empty one.
  GifByteType block[kBlockSize + 1];
  for (size_t offset = 0; offset < pending_.size; offset += kBlockSize) {
    size_t count = std::min(kBlockSize, pending_.size - offset);
    block[0] = static_cast<GifByteType>(count);
    std::memcpy(block + 1, pending_.data + offset, count);
    Check(EGifPutCodeNext(gif_, block));
  }
  Check(EGifPutCodeNext(gif_, nullptr));
  hasPending_ = false;
}

// Writes the trailer and lets giflib go.
void GifStream::Close() {
  if (gif_ != nullptr) {
    int code = 0;
    if (EGifCloseFile(gif_, &code) != GIF_OK && gifError_ == 0) {
      gifError_ = code != 0 ? code : E_GIF_ERR_CLOSE_FAILED;
    }
    gif_ = nullptr;
  }
}
