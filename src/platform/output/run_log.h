#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/key_log.h"
#include "platform/run_settings.h"

// The keys a run read, saved at its end as one line of options that
// replays it exactly: "--seed S --frames N --keys LIST", with
// "--effects LETTERS" where not all effects started on.
//
// A key read in frame F is replayed by the item F:KEY: the scripted keys
// of frame F enter the buffer just before that frame's keyboard poll, and
// the program reads at most one key a frame, so in the replay every key is
// read in the frame it was read in the first time. A run ended by Esc in
// frame N has its Esc in the list and ends there again, before the limit.
//
// Memory: see KeyLog; past kMaxKeys the run cannot be saved.
class RunLog final : public FrameObserver {
 public:
  static constexpr size_t kReservedKeys = size_t{1} << 16;
  static constexpr size_t kMaxKeys = size_t{1} << 20;

  explicit RunLog(std::string path) : path_(std::move(path)) {}

  bool RunStarted(const RunSettings& settings, const DisplayDevice&, std::string&) override;
  void KeyRead(int64_t frame, uint8_t code) override { keys_.Add(frame, code); }
  // Writes the line to the file, whole or not at all.
  void RunEnded(const Screen&, uint32_t seed, int64_t frames,
                std::vector<std::string>& errors) override;

 private:
  std::string path_;
  bool started_ = false;
  StartEffects effects_;  // the run's
  KeyLog keys_{kReservedKeys, kMaxKeys};
};

// The line itself, ending in a newline. The key list is cut into several
// --keys options when long, since Linux refuses any single argument over
// 128 KiB; keys are spelt by AppendKeyName (letters, digits, Esc, #N), so
// the line survives the shell's word splitting and globbing in `$(cat FILE)`.
std::string RunLine(uint32_t seed, int64_t frames, const std::vector<ScriptedKey>& keys,
                    const StartEffects& effects = {});

// Reads a saved run's file back (for --replay), whatever its length: the
// shell's `$(cat FILE)` fails once a line passes the kernel's limit on
// arguments. False with `error` ("PATH: reason").
bool ReadRunLine(const std::string& path, std::string& text, std::string& error);
