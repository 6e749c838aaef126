#include "platform/printable.h"

std::string Printable(std::string_view text, size_t limit) {
  std::string shown;
  for (unsigned char c : text.substr(0, limit)) {
    if (c >= 0x20 && c < 0x7F) {
      shown.push_back(static_cast<char>(c));
    } else {
      static const char kHex[] = "0123456789ABCDEF";
      shown += {'\\', 'x', kHex[c >> 4], kHex[c & 15]};
    }
  }
  if (text.size() > limit) {
    shown += "...";
  }
  return shown;
}
