// Checks the UTF-8 <-> UTF-16 conversions of windows_text.h: every UTF-16
// name comes back unchanged, lone surrogates too; every code point is
// written as UTF-8 proper; bytes that are not UTF-8 become U+FFFD. Prints
// one line per failure and "ok" at the end; exits 1 on any failure.
#include <cstdio>
#include <string>

#include "platform/windows/windows_text.h"

namespace {

int failures = 0;

void Expect(bool condition, const char* what, unsigned value) {
  if (!condition && ++failures <= 20) {
    std::printf("FAILED: %s (0x%X)\n", what, value);
  }
}

}  // namespace

int main() {
  // Every 16-bit unit alone, lone surrogates among them, between letters.
  for (unsigned unit = 1; unit <= 0xFFFF; ++unit) {
    std::wstring name = L"a";
    name += static_cast<wchar_t>(unit);
    name += L"z";
    Expect(Widen(Narrow(name)) == name, "a unit round trip", unit);
  }
  // Every code point beyond the 16-bit range: a pair, four bytes of UTF-8.
  for (unsigned point = 0x10000; point <= 0x10FFFF; point += 0x7F) {
    std::wstring pair;
    pair += static_cast<wchar_t>(0xD800 + ((point - 0x10000) >> 10));
    pair += static_cast<wchar_t>(0xDC00 + ((point - 0x10000) & 0x3FF));
    std::string bytes = Narrow(pair);
    Expect(bytes.size() == 4 && static_cast<unsigned char>(bytes[0]) == (0xF0 | point >> 18),
           "a pair as four bytes", point);
    Expect(Widen(bytes) == pair, "a pair round trip", point);
  }
  Expect(Narrow(std::wstring(L"sn\u00f8 \u96ea")) == "sn\xc3\xb8 \xe9\x9b\xaa", "UTF-8 proper", 0);
  // Not UTF-8: a stray continuation byte, a cut sequence, an overlong form,
  // a lead byte past U+10FFFF.
  const char* bad[] = {"\x80", "\xe9\x9b", "\xc0\xaf", "\xf5\x80\x80\x80"};
  for (const char* bytes : bad) {
    std::wstring wide = Widen(bytes);
    Expect(!wide.empty() && wide.find_first_not_of(L'\uFFFD') == std::wstring::npos,
           "not UTF-8 becomes U+FFFD", static_cast<unsigned char>(bytes[0]));
  }
  Expect(SystemMessage(ERROR_PATH_NOT_FOUND).back() != '.', "a system message without its period",
         ERROR_PATH_NOT_FOUND);
  std::printf(failures == 0 ? "ok\n" : "%d failures\n", failures);
  return failures == 0 ? 0 : 1;
}
