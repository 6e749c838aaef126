/*
 * Reads a screensaver's command line into a mode and, for /p and /c, a window handle. The handle
 * may follow the letter directly, after a colon, or as the next argument. The request is reset
 * first and filled on the way, so after a false result it may be partly set.
 */
#include "platform/windows/win32_screensaver_args.h"

#include <charconv>
#include <cstddef>

namespace {

// A window handle as Windows writes it: an unsigned decimal. Only its low
// 32 bits count, as for every handle of a window, and they are not 0.
bool ParseWindow(std::string_view text, uint64_t& window) {
  auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), window);
  // 4294967297 becomes 1, while 4294967296 becomes 0 and is refused below.
  window &= 0xFFFFFFFFu;
  return !text.empty() && status == std::errc() && end == text.data() + text.size() && window != 0;
}

}  // namespace

bool ParseScreensaverArguments(const std::vector<std::string>& arguments, ScreensaverRequest& request,
                               std::string& error) {
  request = {};
  if (arguments.empty()) {
    return true;
  }
  std::string_view first = arguments[0];
  if (first.size() < 2 || (first[0] != '/' && first[0] != '-')) {
    error = "expected /s, /p HWND or /c, got '" + arguments[0] + "'";
    return false;
  }
  // Setting bit 0x20 turns 'S' (0x53) into 's' (0x73).
  char letter = static_cast<char>(first[1] | 0x20);  // either case
  std::string_view number = first.substr(2);
  if (number.starts_with(':')) {
    number.remove_prefix(1);
  }
  // Counts the arguments taken, so arguments[used] is the first one left over, if there is one.
  size_t used = 1;
  if (number.empty() && arguments.size() > 1 && (letter == 'p' || letter == 'c')) {
    number = arguments[1];
    used = 2;
  }
  switch (letter) {
    case 's':
      request.mode = ScreensaverMode::Run;
      break;
    case 'p':
      request.mode = ScreensaverMode::Preview;
      if (!ParseWindow(number, request.window)) {
        error = "/p: expected the preview window's handle, an unsigned decimal, got '" +
                std::string(number) + "'";
        return false;
      }
      break;
    case 'c':
      request.mode = ScreensaverMode::Settings;
      // A bare /c is valid and leaves the window as the reset above set it; /p has to have a
      // handle.
      if (!number.empty() && !ParseWindow(number, request.window)) {
        error = "/c: expected the owner window's handle, an unsigned decimal, got '" +
                std::string(number) + "'";
        return false;
      }
      break;
    default:
      error = "expected /s, /p HWND or /c, got '" + arguments[0] + "'";
      return false;
  }
  // Only the first letter picks the mode, so "/save" comes here too, with "ave" as its number.
  if (letter == 's' && !number.empty()) {
    // "/s:1234" is not written by anyone; a number here is a mistake.
    error = "/s takes no value, got '" + arguments[0] + "'";
    return false;
  }
  if (arguments.size() > used) {
    error = "unexpected '" + arguments[used] + "' after " + std::string(first);
    return false;
  }
  return true;
}
