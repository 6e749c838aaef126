// The saved run: its line, and a replay of it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <regex>

#include "entry/options.h"
#include "platform/output/png_file.h"
#include "platform/output/run_log.h"
#include "support/recording_check.h"
#include "support/child_process.h"
#include "support/parse_arguments.h"
#include "support/files.h"

namespace {

// The line as the program reads it back: split on blanks, as the shell
// splits `$(cat FILE)`.
Options ParseLine(const std::string& line) {
  Options options;
  std::string error;
  EXPECT_TRUE(ParseArguments(Words(line), options, error)) << error;
  return options;
}

}  // namespace

TEST(RunLine, WritesEveryKeySafelyForTheShell) {
  // Letters, digits and Esc as they are; everything the shell or the list
  // could take apart as #N: ',', ' ', '#', quotes, '*', code 0, codes > 127.
  const std::vector<ScriptedKey> keys = {{5, 's'},  {9, 27},   {12, ','}, {13, ' '},  {14, 0},
                                         {15, 200}, {16, '#'}, {17, 'A'}, {18, '7'},  {19, '\''},
                                         {20, '"'}, {21, '*'}};
  EXPECT_EQ(RunLine(4, 30, keys),
            "--seed 4 --frames 30 --keys "
            "5:s,9:Esc,12:#44,13:#32,14:#0,15:#200,16:#35,17:A,18:7,19:#39,20:#34,21:#42\n");
  EXPECT_EQ(RunLine(4294967295u, 1, {}), "--seed 4294967295 --frames 1\n");
  EXPECT_EQ(RunLine(1, int64_t{1} << 40, {{int64_t{1} << 33, 's'}}),
            "--seed 1 --frames 1099511627776 --keys 8589934592:s\n");
}

// The effects that started off are saved where they differ from the
// default, and read back as they were.
TEST(RunLine, CarriesTheEffectsThatStartedOn) {
  struct Case {
    StartEffects effects;
    const char* line;
  };
  const Case cases[] = {
      {{}, "--seed 2 --frames 5\n"},
      {{true, false, true, false}, "--seed 2 --frames 5 --effects su\n"},
      {{false, false, false, false}, "--seed 2 --frames 5 --effects none\n"},
  };
  for (const Case& c : cases) {
    std::string line = RunLine(2, 5, {}, c.effects);
    EXPECT_EQ(line, c.line);
    EXPECT_EQ(ParseLine(line).effects, c.effects) << line;
  }
}

TEST(RunLine, ReadsBackAsTheSameRunEvenWhenLong) {
  std::vector<ScriptedKey> keys;
  for (int32_t i = 0; i < 100000; ++i) {
    keys.push_back({1000000 + i, static_cast<uint8_t>(i * 37)});
  }
  for (size_t count : {size_t{1}, size_t{3}, keys.size()}) {
    std::vector<ScriptedKey> some(keys.begin(), keys.begin() + count);
    std::string line = RunLine(77, 2000000, some);
    for (const std::string& word : Words(line)) {
      EXPECT_LT(word.size(), 128u * 1024) << "Linux refuses a longer argument";
    }
    Options options = ParseLine(line);
    EXPECT_TRUE(options.seedGiven);
    EXPECT_EQ(options.seed, 77u);
    EXPECT_EQ(options.frames, 2000000);
    EXPECT_EQ(options.keys, some);
  }
}

// A run, then its replay from the saved line: the same final screen.
TEST(SavedRun, ReplaysToTheSameFinalScreen) {
  struct Case {
    std::vector<std::string> args;
    std::string keys;   // the keys the run reads, as a list
    int32_t frames;     // the frames it runs
  };
  const std::vector<Case> cases = {
      {{"--seed", "9", "--frames", "150", "--keys", "10:s,40:x,41:#0,42:#59,60:#44,61:#32,70:#200,90:s"},
       "10:s,40:x,41:#0,42:#59,60:#44,61:#32,70:#200,90:s",
       150},
      {{"--seed", "3", "--frames", "500", "--keys", "20:f,33:Esc"}, "20:f,33:Esc", 33},
      // The seed comes from the time of day; the line must hold it.
      {{"--frames", "80", "--keys", "5:a"}, "5:a", 80},
      {{"--seed", "12", "--frames", "60"}, "", 60},
      // Effects that started off stay off in the replay, and their key
      // switches them on there too.
      {{"--seed", "8", "--frames", "90", "--effects", "fa", "--keys", "30:s"}, "30:s", 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    std::string folder = TemporaryFolder();
    std::vector<std::string> first = c.args;
    first.insert(first.end(), {"--display", "headless", "--save-run", folder + "/run.txt", "--dump",
                               folder + "/first.png"});
    ASSERT_EQ(RunProgram(first).status, 0);
    std::string line = FileText(folder + "/run.txt");
    std::regex shape("--seed [0-9]+ --frames [0-9]+( --effects [a-z]+)?( --keys [^ ]+)?\n");
    EXPECT_TRUE(std::regex_match(line, shape))
        << line;
    Options saved = ParseLine(line);
    EXPECT_EQ(saved.frames, c.frames);
    std::vector<ScriptedKey> read;
    std::string error;
    ASSERT_TRUE(ParseKeyList(c.keys, read, error));
    EXPECT_EQ(saved.keys, read);

    // Both ways the manual page gives: the file's words, and --replay FILE.
    std::vector<std::string> words = Words(line);
    words.insert(words.end(), {"--display", "headless", "--dump", folder + "/words.png"});
    ASSERT_EQ(RunProgram(words).status, 0);
    Outcome replay = RunProgram({"--replay", folder + "/run.txt", "--display", "headless", "--dump",
                                 folder + "/replay.png"});
    ASSERT_EQ(replay.status, 0) << replay.err;
    std::string picture = FileText(folder + "/first.png");
    EXPECT_FALSE(picture.empty());
    EXPECT_TRUE(picture == FileText(folder + "/words.png"));
    EXPECT_TRUE(picture == FileText(folder + "/replay.png"));
  }
}

// A saved run of many keys is longer than the kernel takes as a command
// line (about 2 MB): --replay reads it from its file. Replayed and saved
// again, it gives the same line, and the screen of the same run made here.
TEST(SavedRun, AReplayOfMoreThanACommandLineHolds) {
  std::vector<ScriptedKey> keys;
  for (int64_t frame = 1; frame <= 200000; ++frame) {
    keys.push_back({frame, static_cast<uint8_t>(frame % 7 == 0 ? 's' : 200)});
  }
  std::string line = RunLine(31, 200000, keys);
  ASSERT_GT(line.size(), 2u << 20);
  std::string folder = TemporaryFolder();
  {
    std::ofstream(folder + "/long.txt") << line;
  }
  Outcome replay = RunProgram({"--replay", folder + "/long.txt", "--display", "headless",
                               "--save-run", folder + "/again.txt", "--dump", folder + "/end.png"});
  ASSERT_EQ(replay.status, 0) << replay.err;
  EXPECT_TRUE(FileText(folder + "/again.txt") == line);
  Engine e(31);
  e.s.platform.screen.trace = nullptr;
  e.s.run.script = keys;
  e.s.run.frameLimit = 200000;
  while (StepFrame(e.s) == StopReason::None) {
  }
  std::string error;
  ASSERT_TRUE(WriteScreenPng(e.s.platform.screen, folder + "/here.png", error)) << error;
  EXPECT_TRUE(FileText(folder + "/end.png") == FileText(folder + "/here.png"));
}

// A saved run is its one line, with or without its line end, a Windows
// editor's CR LF too.
TEST(SavedRun, OneLineIsASavedRunWhateverItsLineEnd) {
  std::string folder = TemporaryFolder();
  for (const char* text : {"--seed 3 --frames 4\n", "--seed 3 --frames 4\r\n", "--seed 3 --frames 4"}) {
    SCOPED_TRACE(testing::PrintToString(text));
    std::ofstream(folder + "/run.txt") << text;
    Outcome outcome = RunProgram({"--display", "headless", "--replay", folder + "/run.txt", "--save-run",
                                  folder + "/again.txt"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(FileText(folder + "/again.txt"), "--seed 3 --frames 4\n");
  }
}

// Only a regular file that names its frame count is a saved run; anything
// else is refused at once with one line and status 2, where a replay
// without an end would run for ever and a FIFO would wait for a writer.
TEST(SavedRun, AFileThatIsNotASavedRunIsRefused) {
  std::string folder = TemporaryFolder();
  std::string fifo = folder + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    const char* name;
    std::string path;
    const char* text;  // written to `path` first, unless null
    const char* why;
  };
  const Case cases[] = {
      {"empty", folder + "/empty.txt", "", "holds no --frames"},
      {"blanks", folder + "/blanks.txt", " \n\t\r\n", "holds no --frames"},
      {"seed only", folder + "/seed.txt", "--seed 7\n", "holds no --frames"},
      {"keys only", folder + "/keys.txt", "--keys 5:s", "holds no --frames"},
      {"a second line", folder + "/two.txt", "--seed 1 --frames 5\n--seed 2", "more than one line"},
      {"a line after", folder + "/after.txt", "--seed 1 --frames 5\n--keys 3:s\n", "more than one line"},
      {"a blank line after", folder + "/blank.txt", "--seed 1 --frames 5\n\n", "more than one line"},
      {"a line before", folder + "/before.txt", "--seed 2\r\n--seed 1 --frames 5\r\n", "more than one line"},
      {"device", "/dev/null", nullptr, "not a regular file"},
      {"FIFO", fifo, nullptr, "not a regular file"},
      {"folder", folder, nullptr, "not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.text != nullptr) {
      std::ofstream(c.path) << c.text;
    }
    Outcome outcome = RunChild({.args = {"--display", "headless", "--replay", c.path}}, std::chrono::seconds(20));
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.out, "") << "the run must not start";
    EXPECT_NE(outcome.err.find("--replay"), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find(c.why), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << outcome.err;
  }
  for (const Case& c : cases) {
    if (c.text != nullptr) {
      unlink(c.path.c_str());
    }
  }
  unlink(fifo.c_str());
  rmdir(folder.c_str());
}
