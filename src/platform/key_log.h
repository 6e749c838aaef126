#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/run_settings.h"

// Every key a run reads, with its frame: the run as --keys replays it, for
// the saved run and the page's share link. At most one key is read a
// frame, so the log is bounded by the frames run. Room for `reserved` keys
// is taken at Start, so that the keys of an ordinary run allocate nothing;
// past that the log grows by doubling (a flood of keys allocates a handful
// of times, not once a key), up to `most`, beyond which it is incomplete.
class KeyLog {
 public:
  KeyLog(size_t reserved, size_t most) : reserved_(reserved), most_(most) {}

  void Start();
  void Add(int64_t frame, uint8_t code);

  size_t most() const { return most_; }
  bool complete() const { return complete_; }
  const std::vector<ScriptedKey>& keys() const { return keys_; }

 private:
  size_t reserved_;
  size_t most_;
  std::vector<ScriptedKey> keys_;
  bool complete_ = true;
};
