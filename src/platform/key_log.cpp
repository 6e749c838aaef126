/*
 * Keeps the first most_ keys; a further one only marks the log incomplete.
 */
#include "platform/key_log.h"

void KeyLog::Start() {
  keys_.clear();
  keys_.reserve(reserved_);
  complete_ = true;
}

void KeyLog::Add(int64_t frame, uint8_t code) {
  if (keys_.size() == most_) {
    complete_ = false;
    return;
  }
  keys_.push_back({frame, code});
}
