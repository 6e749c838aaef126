/*
 * Converts text by way of single code points. Widen decodes UTF-8 one sequence at a time and
 * writes one or two UTF-16 units for each point; Narrow joins surrogate pairs back into points and
 * encodes them as one to four bytes. SystemMessage passes the system's UTF-16 text through Narrow
 * and tidies its end. No state is kept between calls.
 */
#include "platform/windows/windows_text.h"

#include <cstdint>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The length of a sequence that starts with `lead`, 0 for a byte that
// starts none.
int SequenceLength(unsigned char lead) {
  if (lead < 0x80) {
    return 1;
  }
  // 0xC0 and 0xC1 could only begin overlong forms of ASCII, so they start nothing.
  if (lead >= 0xC2 && lead < 0xE0) {
    return 2;
  }
  if (lead >= 0xE0 && lead < 0xF0) {
    return 3;
  }
  if (lead >= 0xF0 && lead < 0xF5) {
    return 4;
  }
  return 0;
}

// Decodes one code point at `at`, moving past it; a malformed sequence
// gives U+FFFD for its first byte.
char32_t Decode(const std::string& text, size_t& at) {
  auto lead = static_cast<unsigned char>(text[at]);
  int length = SequenceLength(lead);
  // A sequence cut off by the end of the text stops here, so the loop below never reads past it.
  if (length == 0 || at + length > text.size()) {
    ++at;
    return kReplacement;
  }
  // The mask keeps the lead's payload bits: for length 3 it is 0x0F, so 0xE2 gives 2.
  char32_t point = length == 1 ? lead : lead & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) {
      ++at;
      return kReplacement;
    }
    point = point << 6 | (next & 0x3F);
  }
  // Smallest point each length may carry, indexed by length: E0 80 80 decodes to 0, below 0x800,
  // and is refused as overlong. Surrogates pass on purpose.
  static const char32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (point < kSmallest[length] || point > 0x10FFFF) {
    ++at;
    return kReplacement;
  }
  at += length;
  return point;
}

void Encode(char32_t point, std::string& out) {
  if (point < 0x80) {
    out += static_cast<char>(point);
  } else if (point < 0x800) {
    out += static_cast<char>(0xC0 | point >> 6);
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else if (point < 0x10000) {
    out += static_cast<char>(0xE0 | point >> 12);
    out += static_cast<char>(0x80 | (point >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | point >> 18);
    out += static_cast<char>(0x80 | (point >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (point >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  }
}

bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit < 0xDC00; }
bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit < 0xE000; }

}  // namespace

std::wstring Widen(const std::string& text) {
  std::wstring wide;
  wide.reserve(text.size());
  size_t at = 0;
  while (at < text.size()) {
    char32_t point = Decode(text, at);
    if (point >= 0x10000) {
      // U+1F600 leaves 0xF600: the top ten bits, 0x3D, give 0xD83D and the low ten, 0x200, give
      // 0xDE00.
      point -= 0x10000;
      wide += static_cast<wchar_t>(0xD800 + (point >> 10));
      wide += static_cast<wchar_t>(0xDC00 + (point & 0x3FF));
    } else {
      wide += static_cast<wchar_t>(point);
    }
  }
  return wide;
}

std::string Narrow(const wchar_t* text, size_t length) {
  std::string out;
  out.reserve(length);
  for (size_t i = 0; i < length; ++i) {
    char32_t unit = static_cast<uint16_t>(text[i]);
    if (IsHighSurrogate(unit) && i + 1 < length && IsLowSurrogate(static_cast<uint16_t>(text[i + 1]))) {
      // Steps over the low half too, so that it is not encoded a second time.
      char32_t low = static_cast<uint16_t>(text[++i]);
      Encode(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00), out);
    } else {
      Encode(unit, out);  // a lone surrogate too, as its three bytes
    }
  }
  return out;
}

std::string Narrow(const std::wstring& text) { return Narrow(text.data(), text.size()); }

std::string SystemMessage(DWORD code) {
  wchar_t* buffer = nullptr;
  // With ALLOCATE_BUFFER the system stores a pointer to its own block in `buffer`, hence the cast;
  // LocalFree releases it. IGNORE_INSERTS leaves placeholders such as %1 alone, as no arguments
  // are given.
  DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string message = length > 0 ? Narrow(buffer, length) : "";
  LocalFree(buffer);
  while (!message.empty() &&
         (message.back() == '\n' || message.back() == '\r' || message.back() == ' ' || message.back() == '.')) {
    message.pop_back();
  }
  // Also reached when the system has no text for the code: 5 would give "error 5".
  return message.empty() ? "error " + std::to_string(code) : message;
}
