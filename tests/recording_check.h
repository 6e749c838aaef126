#pragma once
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "gif_player.h"
#include "platform/gif_recorder.h"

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

// Plays the recording against the same run made here: each GIF frame must
// show, for every `every` frames its delay stands for, the screen at the
// end of the next frame that is due (a multiple of `every`, or the last).
// Returns the number of GIF frames the delays add up to.
inline int ExpectRecordingMatches(const std::string& path, uint32_t seed, int32_t frames,
                                  int32_t every, const std::vector<ScriptedKey>& keys) {
  GifPlayer player(path);
  EXPECT_TRUE(player.ok()) << path;
  if (!player.ok()) {
    return 0;
  }
  Engine e(seed);
  e.s.platform.screen.trace = nullptr;
  e.s.platform.script = keys;
  e.s.platform.frameLimit = frames;
  StopReason reason = StopReason::None;
  int slots = 0;
  for (int delay = 0; player.Next(delay);) {
    EXPECT_TRUE(delay >= GifRecorder::kFrameDelay && delay % GifRecorder::kFrameDelay == 0)
        << "delay " << delay;
    for (int k = 0; k < delay / GifRecorder::kFrameDelay; ++k, ++slots) {
      if (reason != StopReason::None) {
        ADD_FAILURE() << "the recording goes on after the run ended at " << e.s.frameCount;
        return slots;
      }
      do {
        reason = StepFrame(e.s);
      } while (reason == StopReason::None && e.s.frameCount % every != 0);
      std::string difference = player.FirstDifference(e.s.platform.screen);
      if (!difference.empty()) {
        ADD_FAILURE() << "GIF frame " << slots << ", run frame " << e.s.frameCount << " at "
                      << difference;
        return slots;
      }
    }
  }
  EXPECT_NE(reason, StopReason::None) << "the recording ends at frame " << e.s.frameCount;
  return slots;
}
