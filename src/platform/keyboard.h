#pragma once
#include <cstddef>
#include <cstdint>

// The type-ahead buffer between the keyboard and the program: key codes in
// the order they were typed. It is bounded like a PC's: a key that does not
// fit is dropped, and memory never grows.
struct KeyBuffer {
  static constexpr size_t kCapacity = 32;
  uint8_t codes[kCapacity] = {};
  size_t head = 0;
  size_t count = 0;
};

inline size_t KeyRoom(const KeyBuffer& keys) { return KeyBuffer::kCapacity - keys.count; }

// Adds one code; false (and nothing added) when the buffer is full.
bool PushKeyCode(KeyBuffer& keys, uint8_t code);

// Adds an extended key as a PC delivers it, 0 and then its scan code, or
// drops it whole when both do not fit.
bool PushExtendedKey(KeyBuffer& keys, uint8_t scanCode);

// True while a code is waiting; takes nothing away.
inline bool KeyWaiting(const KeyBuffer& keys) { return keys.count > 0; }

// Takes the oldest code. Only called after KeyWaiting said true.
uint8_t ReadKeyCode(KeyBuffer& keys);
