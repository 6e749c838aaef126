// Recordings decoded back and compared with the screens of the same run,
// saved runs replayed, and the ways writing them can fail.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <numeric>
#include <random>

#include "entry/options.h"
#include "platform/output/gif_frame_encoder.h"
#include "platform/output/gif_lzw.h"
#include "platform/output/png_file.h"
#include "support/recording_check.h"
#include "support/child_process.h"
#include "support/files.h"

namespace {

std::vector<ScriptedKey> Keys(const std::string& list) {
  std::vector<ScriptedKey> keys;
  std::string error;
  EXPECT_TRUE(ParseKeyList(list, keys, error)) << error;
  return keys;
}

std::vector<std::string> RecordArgs(uint32_t seed, int32_t frames, int32_t every,
                                    const std::string& keys, const std::string& path) {
  std::vector<std::string> args = {"--display", "headless",       "--seed",   std::to_string(seed),
                                   "--frames",  std::to_string(frames), "--record-every",
                                   std::to_string(every),       "--record", path};
  if (!keys.empty()) {
    args.insert(args.end(), {"--keys", keys});
  }
  return args;
}

}  // namespace

TEST(Recording, DecodesToTheScreensOfTheRun) {
  struct Case {
    uint32_t seed;
    int32_t frames;
    int32_t every;
    std::string keys;
    int32_t lastFrame;  // where the run ends
    bool stillFrames;   // whether some frames change nothing
  };
  const std::vector<Case> cases = {
      {1, 300, 2, "", 300, false},
      // All four effects off for a while, then the swirl back on; the run
      // ends on frame 101, which is not a multiple of 3.
      {7, 101, 3, "20:s,21:f,22:u,23:a,80:a", 101, true},
      {42, 400, 2, "30:f,57:Esc", 57, false},
      {5, 1, 2, "", 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("seed " + std::to_string(c.seed));
    std::string folder = TemporaryFolder();
    std::string path = folder + "/run.gif";
    Outcome outcome = RunProgram(RecordArgs(c.seed, c.frames, c.every, c.keys, path));
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");  // stderr is no terminal: no progress bar
    EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"run.gif"});
    int slots = ExpectRecordingMatches(path, c.seed, c.frames, c.every, Keys(c.keys));
    EXPECT_EQ(slots, c.lastFrame / c.every + (c.lastFrame % c.every != 0));
    GifPlayer player(path);
    ASSERT_TRUE(player.ok());
    EXPECT_EQ(player.ImageCount() < slots, c.stillFrames);
  }
}

// GIF frames play at the pace of a watched run: 60 frames a second unless
// --fps says otherwise, the rounding to hundredths never adding up.
TEST(GifRecorder, PlaysAtThePaceOfAWatchedRun) {
  struct Case {
    int32_t every, pace, frames;
    std::vector<int> firstDelays;
    int slack;  // how far the sum may be from frames / pace
  };
  const std::vector<Case> cases = {
      {2, 60, 600, {3, 3, 4, 3, 3, 4}, 0},
      {2, 25, 100, {8, 8, 8}, 0},
      {3, 7, 99, {42, 43, 43}, 0},
      // Faster than pictures 2 hundredths apart: some due screens are left
      // out, and the end may be late by the shortest delay twice.
      {1, 60, 600, {3, 2, 3, 2}, 2 * GifRecorder::kMinDelay},
      {1, 1000, 3000, {2, 2, 2}, 2 * GifRecorder::kMinDelay},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("every " + std::to_string(c.every) + ", pace " + std::to_string(c.pace));
    std::string path = TemporaryFolder() + "/paced.gif";
    auto screen = std::make_unique<Screen>();
    GifRecorder recorder;
    std::string error;
    ASSERT_TRUE(recorder.Open(path, c.every, c.pace, error)) << error;
    for (int32_t frame = 1; frame <= c.frames; ++frame) {
      screen->pixels[frame / kScreenWidth % kScreenHeight][frame % kScreenWidth] ^= 15;
      recorder.FrameEnded(frame, *screen);
    }
    ASSERT_TRUE(recorder.Finish(*screen, c.frames, error)) << error;
    std::vector<int> delays = RecordingDelays(path);
    ASSERT_GE(delays.size(), c.firstDelays.size());
    EXPECT_EQ(std::vector<int>(delays.begin(), delays.begin() + c.firstDelays.size()), c.firstDelays);
    EXPECT_GE(*std::min_element(delays.begin(), delays.end()), GifRecorder::kMinDelay);
    int sum = std::accumulate(delays.begin(), delays.end(), 0);
    EXPECT_LE(std::abs(sum - c.frames * 100 / c.pace), c.slack) << sum;
  }
}

TEST(Recording, PlaysAt60FramesASecondOrAtTheFpsGiven) {
  std::string folder = TemporaryFolder();
  ASSERT_EQ(RunProgram(RecordArgs(1, 12, 2, "", folder + "/60.gif")).status, 0);
  EXPECT_EQ(RecordingDelays(folder + "/60.gif"), (std::vector<int>{3, 3, 4, 3, 3, 4}));
  std::vector<std::string> args = RecordArgs(1, 20, 1, "", folder + "/25.gif");
  args.insert(args.end(), {"--fps", "25"});
  ASSERT_EQ(RunProgram(args).status, 0);
  EXPECT_EQ(RecordingDelays(folder + "/25.gif"), std::vector<int>(20, 4));
}

TEST(Recording, IsALoopingGif89aInTheScreenPalette) {
  std::string folder = TemporaryFolder();
  std::string path = folder + "/run.gif";
  ASSERT_EQ(RunProgram(RecordArgs(3, 40, 2, "", path)).status, 0);
  EXPECT_EQ(FileText(path).substr(0, 6), "GIF89a");
  GifPlayer player(path);
  ASSERT_TRUE(player.ok());
  GifFileType* gif = player.file();
  EXPECT_EQ(gif->SWidth, kScreenWidth);
  EXPECT_EQ(gif->SHeight, kScreenHeight);
  ASSERT_NE(gif->SColorMap, nullptr);
  for (int i = 0; i < 16; ++i) {
    const GifColorType& c = gif->SColorMap->Colors[i];
    EXPECT_EQ(uint32_t{c.Red} << 16 | uint32_t{c.Green} << 8 | c.Blue, kPaletteRgb[i]) << i;
  }
  // NETSCAPE2.0, then its sub-block 1 with a loop count of 0: forever.
  const SavedImage& first = gif->SavedImages[0];
  bool loops = false;
  for (int i = 0; i + 1 < first.ExtensionBlockCount; ++i) {
    const ExtensionBlock& name = first.ExtensionBlocks[i];
    const ExtensionBlock& data = first.ExtensionBlocks[i + 1];
    loops = loops || (name.Function == APPLICATION_EXT_FUNC_CODE && name.ByteCount == 11 &&
                      std::memcmp(name.Bytes, "NETSCAPE2.0", 11) == 0 &&
                      data.Function == CONTINUE_EXT_FUNC_CODE && data.ByteCount == 3 &&
                      data.Bytes[0] == 1 && data.Bytes[1] == 0 && data.Bytes[2] == 0);
  }
  EXPECT_TRUE(loops);
  // The first picture covers the whole canvas: a viewer starts from
  // transparent, not from the background colour.
  int delay = 0;
  ASSERT_TRUE(player.Next(delay));
  EXPECT_EQ(delay, 3);  // 2 frames at 60 a second
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      ASSERT_NE(player.At(x, y), GifPlayer::kUncovered) << x << "," << y;
    }
  }
}

namespace {

// A whole GIF of one image in memory, for comparing encoders.
struct MemoryGif {
  std::vector<uint8_t> bytes;
  GifFileType* gif = nullptr;

  static int Write(GifFileType* gif, const GifByteType* data, int count) {
    auto* self = static_cast<MemoryGif*>(gif->UserData);
    self->bytes.insert(self->bytes.end(), data, data + count);
    return count;
  }
  MemoryGif(int width, int height) {
    int error = 0;
    gif = EGifOpen(this, Write, &error);
    EGifSetGifVersion(gif, true);
    ColorMapObject* palette = GifMakeMapObject(1 << kGifPaletteBits, nullptr);
    EGifPutScreenDesc(gif, width, height, 8, 0, palette);
    GifFreeMapObject(palette);
    EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr);
  }
  std::vector<uint8_t> Close() {
    int error = 0;
    EGifCloseFile(gif, &error);
    return bytes;
  }
};

// giflib's own encoder, pixel by pixel.
std::vector<uint8_t> GiflibEncoding(std::vector<uint8_t> pixels, int width, int height) {
  MemoryGif out(width, height);
  for (int y = 0; y < height; ++y) {
    EGifPutLine(out.gif, pixels.data() + size_t(y) * width, width);
  }
  return out.Close();
}

// Ours, with runs of 0 given whole, or one pixel at a time.
std::vector<uint8_t> OurEncoding(const std::vector<uint8_t>& pixels, int width, int height,
                                 bool wholeRuns) {
  auto lzw = std::make_unique<GifLzwEncoder>();
  std::vector<uint8_t> data(GifLzwEncoder::Capacity(pixels.size()));
  lzw->Begin(kGifPaletteBits, data.data());
  size_t zeros = 0;
  for (uint8_t pixel : pixels) {
    if (pixel == 0 && wholeRuns) {
      ++zeros;
      continue;
    }
    if (zeros > 0) {
      lzw->PutZeros(zeros);
      zeros = 0;
    }
    lzw->PutSymbol(pixel);
  }
  if (zeros > 0) {
    lzw->PutZeros(zeros);
  }
  data.resize(lzw->End());
  MemoryGif out(width, height);
  for (size_t offset = 0; offset < data.size(); offset += 255) {
    GifByteType block[256];
    block[0] = static_cast<GifByteType>(std::min<size_t>(255, data.size() - offset));
    std::memcpy(block + 1, data.data() + offset, block[0]);
    EGifPutCodeNext(out.gif, block);
  }
  EGifPutCodeNext(out.gif, nullptr);
  return out.Close();
}

}  // namespace

// giflib's encoder is the reference: the same pixels must give the same
// bytes, through code widening, table clears and the run shortcut.
TEST(GifLzw, WritesWhatGiflibWrites) {
  std::mt19937 random(2024);
  struct Case {
    const char* name;
    int width;
    int height;
    int pointsInThousand;  // pixels not 0, in a thousand
    int symbols;           // drawn from 1 .. symbols - 1
  };
  const std::vector<Case> cases = {
      {"sparse points, as the animation", 640, 480, 5, 17},
      {"noise: the table fills and clears many times", 300, 200, 1000, 32},
      {"all black: one long run", 640, 480, 0, 2},
      {"dense two-colour", 97, 311, 300, 2},
      {"one pixel", 1, 1, 1000, 16},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> pixels(size_t(c.width) * c.height);
    for (uint8_t& pixel : pixels) {
      bool point = int(random() % 1000) < c.pointsInThousand;
      pixel = point ? static_cast<uint8_t>(c.symbols == 2 ? 1 : 1 + random() % (c.symbols - 1)) : 0;
    }
    std::vector<uint8_t> reference = GiflibEncoding(pixels, c.width, c.height);
    EXPECT_EQ(OurEncoding(pixels, c.width, c.height, true), reference) << c.name;
    EXPECT_EQ(OurEncoding(pixels, c.width, c.height, false), reference) << c.name;
    EXPECT_LE(reference.size(), GifLzwEncoder::Capacity(pixels.size()) + 200) << c.name;
  }
}

// A still, coloured picture with a few changes at its corners: the changed
// rectangle is mostly unchanged colour, where transparency pays.
TEST(GifRecorder, StoresChangedRectanglesWithTransparencyAndLongerDelays) {
  auto a = std::make_unique<Screen>();
  for (int y = 100; y < 300; ++y) {
    for (int x = 50; x < 450; ++x) {
      a->pixels[y][x] = static_cast<uint8_t>(1 + (x * 7 + y * 3) % 15);
    }
  }
  auto b = std::make_unique<Screen>(*a);
  b->pixels[100][50] = 0;
  b->pixels[299][449] = 15;
  auto d = std::make_unique<Screen>(*b);
  d->pixels[200][200] = 0;
  std::string folder = TemporaryFolder();
  std::string path = folder + "/still.gif";
  {
    GifRecorder recorder;
    std::string error;
    ASSERT_TRUE(recorder.Open(path, 1, 50, error)) << error;  // 2 hundredths a frame
    recorder.FrameEnded(1, *a);
    recorder.FrameEnded(2, *b);
    recorder.FrameEnded(3, *b);
    recorder.FrameEnded(4, *b);
    ASSERT_TRUE(recorder.Finish(*d, 5, error)) << error;
  }
  GifPlayer player(path);
  ASSERT_TRUE(player.ok());
  ASSERT_EQ(player.ImageCount(), 3);
  const std::vector<std::pair<const Screen*, int>> expected = {{a.get(), 2}, {b.get(), 6}, {d.get(), 2}};
  for (const auto& [screen, expectedDelay] : expected) {
    int delay = 0;
    ASSERT_TRUE(player.Next(delay));
    EXPECT_EQ(delay, expectedDelay);
    EXPECT_EQ(player.FirstDifference(*screen), "");
  }
  const GifImageDesc& second = player.file()->SavedImages[1].ImageDesc;
  EXPECT_EQ(std::vector<int>({second.Left, second.Top, second.Width, second.Height}),
            std::vector<int>({50, 100, 400, 200}));
  GraphicsControlBlock control{};
  DGifSavedExtensionToGCB(player.file(), 1, &control);
  EXPECT_EQ(control.TransparentColor, kGifTransparent);
  EXPECT_EQ(control.DisposalMode, DISPOSE_DO_NOT);
}
