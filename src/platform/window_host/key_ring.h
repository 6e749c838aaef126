#pragma once
#include <atomic>
#include <cstdint>

#include "platform/pc_keys.h"

// Keys on their way from the window's thread to the frame loop: one thread
// pushes, the other takes, with no lock. When the program falls behind
// (a burst of thousands of keys) the newest kSize keys are kept and older
// ones are lost, so a key typed after a flood, Esc above all, still gets
// through in a moment, whatever the frame rate.
class WindowKeyRing {
 public:
  static constexpr uint64_t kSize = 32;

  // The window's thread.
  void Push(PcKey key) {
    uint64_t head = head_.load(std::memory_order_relaxed);
    slots_[head % kSize].store(head << kSequenceShift | Pack(key), std::memory_order_release);
    head_.store(head + 1, std::memory_order_release);
  }

  // The frame loop: the oldest key still held, left in place.
  bool Front(PcKey& key) {
    for (;;) {
      uint64_t head = head_.load(std::memory_order_acquire);
      if (tail_ == head) {
        return false;
      }
      if (head - tail_ > kSize) {
        tail_ = head - kSize;  // the pusher has written over the oldest
      }
      uint64_t word = slots_[tail_ % kSize].load(std::memory_order_acquire);
      if (word >> kSequenceShift == tail_) {
        key = {static_cast<uint8_t>(word), (word & kExtendedBit) != 0};
        return true;
      }
      // Written over between the two loads: look again.
    }
  }

  // The frame loop: takes away the key Front gave.
  void PopFront() { ++tail_; }

 private:
  static constexpr int kSequenceShift = 16;
  static constexpr uint64_t kExtendedBit = 0x100;

  static uint64_t Pack(PcKey key) { return key.code | (key.extended ? kExtendedBit : 0); }

  // Each slot holds the key and the push count that wrote it, so a reader
  // can tell a key from one written over it since.
  std::atomic<uint64_t> slots_[kSize] = {};
  std::atomic<uint64_t> head_ = 0;  // keys pushed so far
  uint64_t tail_ = 0;               // keys taken or lost so far; the loop's own
};
