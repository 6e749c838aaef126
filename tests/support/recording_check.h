#pragma once
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/engine_fixture.h"
#include "support/gif_player.h"
#include "platform/output/gif_recorder.h"

// The names in a folder, sorted.
inline std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") {
        names.push_back(name);
      }
    }
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Splits on blanks, as the shell splits `$(cat FILE)`.
inline std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) {
    words.push_back(word);
  }
  return words;
}

// Plays the recording against the same run made here. Each GIF frame must
// show the screen at the end of a frame that is due (a multiple of `every`,
// or the last), in order, the last GIF frame the screen the run ended on.
// A due frame may go without a picture of its own only when it changes
// nothing or, where `pictureEveryDue` is false (a pace too fast for
// pictures 2 hundredths apart), when it comes too soon. Returns the number
// of due frames played.
inline int ExpectRecordingMatches(const std::string& path, uint32_t seed, int32_t frames,
                                  int32_t every, const std::vector<ScriptedKey>& keys,
                                  bool pictureEveryDue = true) {
  GifPlayer player(path);
  EXPECT_TRUE(player.ok()) << path;
  if (!player.ok()) {
    return 0;
  }
  Engine e(seed);
  e.s.platform.screen.trace = nullptr;
  e.s.run.script = keys;
  e.s.run.frameLimit = frames;
  StopReason reason = StopReason::None;
  auto shown = std::make_unique<Screen>();  // the screen of the last picture
  auto unchanged = [&] {
    return std::memcmp(shown->pixels, e.s.platform.screen.pixels, sizeof shown->pixels) == 0;
  };
  auto nextDue = [&] {
    do {
      reason = StepFrame(e.s);
    } while (reason == StopReason::None && e.s.frameCount % every != 0);
  };
  int due = 0;
  for (int image = 0, delay = 0; player.Next(delay); ++image) {
    EXPECT_GE(delay, GifRecorder::kMinDelay) << "GIF frame " << image;
    for (;;) {
      if (reason != StopReason::None) {
        ADD_FAILURE() << "GIF frame " << image << " comes after the run ended at "
                      << e.s.frameCount;
        return due;
      }
      nextDue();
      ++due;
      if (player.FirstDifference(e.s.platform.screen).empty()) {
        break;
      }
      if (pictureEveryDue && !unchanged()) {
        ADD_FAILURE() << "GIF frame " << image << ", run frame " << e.s.frameCount << " at "
                      << player.FirstDifference(e.s.platform.screen);
        return due;
      }
    }
    std::memcpy(shown->pixels, e.s.platform.screen.pixels, sizeof shown->pixels);
  }
  // Frames after the last picture may only leave it as it is.
  while (reason == StopReason::None) {
    nextDue();
    ++due;
    EXPECT_TRUE(unchanged()) << "the recording ends before run frame " << e.s.frameCount;
  }
  return due;
}

// The delays of a recording, in hundredths of a second.
inline std::vector<int> RecordingDelays(const std::string& path) {
  GifPlayer player(path);
  std::vector<int> delays;
  for (int delay = 0; player.ok() && player.Next(delay);) {
    delays.push_back(delay);
  }
  return delays;
}
