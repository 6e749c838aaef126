// The page's GIF export, run natively: what it streams is, byte for byte,
// the file --record writes for the same options, in whatever pieces the
// sink takes it; it tells its progress, refuses a run without an end and
// stops on a failing sink.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "entry/gif_export.h"
#include "support/child_process.h"
#include "support/files.h"
#include "support/parse_arguments.h"

namespace {

// Keeps every byte; fails with `failure` once `room` bytes are taken.
class MemorySink final : public GifSink {
 public:
  // The defaults make a sink that takes everything: no real recording reaches SIZE_MAX bytes.
  explicit MemorySink(size_t room = SIZE_MAX, int failure = 0) : room_(room), failure_(failure) {}
  int Write(const uint8_t* bytes, size_t count) override {
    ++writes;
    // A piece that does not fit is refused whole, so data never grows past room_. With room 100000
    // and 99990 bytes held, a piece of 20 is refused, while a later one of 10 would still fit.
    if (data.size() + count > room_) {
      return failure_;
    }
    data.insert(data.end(), bytes, bytes + count);
    return 0;
  }
  std::vector<uint8_t> data;
  size_t writes = 0;

 private:
  size_t room_;
  int failure_;
};

// A parse failure is recorded but does not end the test; the caller still gets the options as far
// as they were filled.
Options Parse(const std::vector<std::string>& args) {
  Options options;
  std::string error;
  EXPECT_TRUE(ParseArguments(args, options, error)) << error;
  return options;
}

// Runs the real program as a child process and reads back its file. If no file was written the
// result is empty, so the comparison fails too.
std::vector<uint8_t> NativeRecording(const std::vector<std::string>& args) {
  std::string path = TemporaryFolder("gif_export") + "/run.gif";
  std::vector<std::string> command = {"--display", "headless", "--record", path};
  command.insert(command.end(), args.begin(), args.end());
  Outcome outcome = RunProgram(command);
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(GifExport, StreamsWhatRecordWrites) {
  // Each run needs an end, by --frames or by an Esc key, or neither side would finish.
  const std::vector<std::vector<std::string>> runs = {
      {"--seed", "2", "--frames", "1"},
      {"--seed", "5", "--frames", "700"},
      {"--seed", "9", "--frames", "300", "--keys", "20:f,100:a,150:#0", "--fps", "240"},
      {"--seed", "3", "--keys", "50:u,120:Esc,200:s"},  // ends at its Esc
      {"--seed", "4", "--frames", "400", "--record-every", "3"},
  };
  for (const std::vector<std::string>& args : runs) {
    MemorySink sink;
    int64_t frames = 0;
    std::string error;
    // A failed export ends the whole test here, so the remaining runs are not tried.
    ASSERT_TRUE(ExportGif(Parse(args), sink, nullptr, nullptr, frames, error)) << error;
    EXPECT_EQ(sink.data, NativeRecording(args)) << args[1];
  }
}

TEST(GifExport, TellsItsProgressAndTheRunsLength) {
  std::vector<int64_t> told;
  MemorySink sink;
  int64_t frames = 0;
  std::string error;
  // The lambda captures nothing, so that it converts to a plain function pointer; the vector
  // reaches it through user.
  auto note = [](int64_t frame, void* user) { static_cast<std::vector<int64_t>*>(user)->push_back(frame); };
  ASSERT_TRUE(ExportGif(Parse({"--seed", "1", "--frames", "1200"}), sink, note, &told, frames, error));
  // Progress comes at multiples of 500; the end at 1200 is not told, only returned in frames.
  EXPECT_EQ(told, (std::vector<int64_t>{500, 1000}));
  EXPECT_EQ(frames, 1200);
}

TEST(GifExport, RefusesARunWithoutAnEndAndStopsOnAFailingSink) {
  MemorySink sink;
  int64_t frames = 0;
  std::string error;
  // The key at frame 5 is no Esc and --frames is absent, so nothing ends this run.
  EXPECT_FALSE(ExportGif(Parse({"--seed", "1", "--keys", "5:f"}), sink, nullptr, nullptr, frames, error));
  EXPECT_EQ(error, "a run without an end cannot be saved");
  EXPECT_TRUE(sink.data.empty());

  // This limit counts bytes, the --frames value below counts frames; the GIF must outgrow the sink
  // well before the last frame.
  MemorySink full(100000, ENOSPC);
  EXPECT_FALSE(ExportGif(Parse({"--seed", "1", "--frames", "100000"}), full, nullptr, nullptr, frames,
                         error));
  EXPECT_EQ(error, std::strerror(ENOSPC));
  EXPECT_LT(frames, 100000) << "the replay stops with the sink";
}
