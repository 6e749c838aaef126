/*
 * Keeps the codes in a ring: head is the oldest, and a new one goes count places after it.
 */
#include "platform/keyboard.h"

bool PushKeyCode(KeyBuffer& keys, uint8_t code) {
  if (keys.count == KeyBuffer::kCapacity) {
    return false;
  }
  // With head 30 and count 3 the slot is 33 % 32 = 1.
  keys.codes[(keys.head + keys.count) % KeyBuffer::kCapacity] = code;
  ++keys.count;
  return true;
}

bool PushExtendedKey(KeyBuffer& keys, uint8_t scanCode) {
  // Checked first, so a 0 never goes in without its scan code.
  if (KeyRoom(keys) < 2) {
    return false;
  }
  PushKeyCode(keys, 0);
  PushKeyCode(keys, scanCode);
  return true;
}

uint8_t ReadKeyCode(KeyBuffer& keys) {
  if (keys.count == 0) {
    return 0;
  }
  uint8_t code = keys.codes[keys.head];
  keys.head = (keys.head + 1) % KeyBuffer::kCapacity;
  --keys.count;
  return code;
}
