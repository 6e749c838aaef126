#include "platform/printable.h"

namespace {

// The code point of the well-formed UTF-8 sequence at the start of `text`
// (shortest form, no surrogate, at most U+10FFFF) and its length; 0 when
// there is none.
size_t DecodeUtf8(std::string_view text, char32_t& point) {
  auto lead = static_cast<unsigned char>(text[0]);
  size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || length > text.size()) {
    return 0;
  }
  point = lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) {
      return 0;
    }
    point = point << 6 | (next & 0x3F);
  }
  static const char32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
  bool wellFormed = point >= kSmallest[length] && point <= 0x10FFFF &&
                    !(point >= 0xD800 && point < 0xE000);
  return wellFormed ? length : 0;
}

// Characters that show as themselves: not the C1 controls, and not the
// invisible ones that turn or hide the text around them (zero widths, the
// line and paragraph separators, the direction marks and overrides).
bool Shows(char32_t point) {
  return point >= 0xA0 && !(point >= 0x200B && point <= 0x200F) &&
         !(point >= 0x2028 && point <= 0x202E) && !(point >= 0x2060 && point <= 0x206F) &&
         point != 0xFEFF;
}

}  // namespace

std::string Printable(std::string_view text, size_t limit) {
  std::string_view kept = text.substr(0, limit);
  std::string shown;
  for (size_t at = 0; at < kept.size();) {
    auto c = static_cast<unsigned char>(kept[at]);
    char32_t point = 0;
    size_t length = c >= 0x80 ? DecodeUtf8(kept.substr(at), point) : 0;
    if (c >= 0x20 && c < 0x7F) {
      shown.push_back(static_cast<char>(c));
      ++at;
    } else if (length > 0 && Shows(point)) {
      shown.append(kept.substr(at, length));
      at += length;
    } else {
      static const char kHex[] = "0123456789ABCDEF";
      shown += {'\\', 'x', kHex[c >> 4], kHex[c & 15]};
      ++at;
    }
  }
  if (text.size() > limit) {
    shown += "...";
  }
  return shown;
}
