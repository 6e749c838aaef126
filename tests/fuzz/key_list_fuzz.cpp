// Fuzzes the key list of --keys: any text either parses into keys in frame
// order with valid frames, or is refused with a message.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "entry/options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<ScriptedKey> keys;
  std::string error;
  if (ParseKeyList(text, keys, error)) {
    for (size_t i = 0; i < keys.size(); ++i) {
      if (keys[i].frame < 1 || (i > 0 && keys[i - 1].frame > keys[i].frame)) {
        __builtin_trap();
      }
    }
  } else if (error.empty()) {
    __builtin_trap();
  }
  return 0;
}
