// The arguments Windows and the programs around it give a screensaver,
// in the forms they write them.
#include <gtest/gtest.h>

#include "platform/windows/win32_screensaver_args.h"

// Each row is parsed into a fresh request and error, so nothing carries over from one form to the
// next.
TEST(ScreensaverArguments, EveryUsualFormOfRunPreviewAndSettings) {
  struct Case {
    std::vector<std::string> arguments;
    ScreensaverMode mode;
    uint64_t window;
  };
  // Two rows mark the edge of a 32-bit handle: 4294967295 is the largest plain value, and
  // 18446744071562067969 is 0xFFFFFFFF80000001, whose upper half only repeats the sign bit, so
  // 0x80000001 is expected.
  const Case cases[] = {
      {{}, ScreensaverMode::Settings, 0},
      {{"/s"}, ScreensaverMode::Run, 0},
      {{"/S"}, ScreensaverMode::Run, 0},
      {{"-s"}, ScreensaverMode::Run, 0},
      {{"/p", "1234"}, ScreensaverMode::Preview, 1234},
      {{"/P", "1234"}, ScreensaverMode::Preview, 1234},
      {{"/p:1234"}, ScreensaverMode::Preview, 1234},
      {{"/p1234"}, ScreensaverMode::Preview, 1234},
      {{"-p", "4294967295"}, ScreensaverMode::Preview, 4294967295u},
      // A handle with its high bit set, sign-extended to 64 bits.
      {{"/p", "18446744071562067969"}, ScreensaverMode::Preview, 0x80000001u},
      {{"/c"}, ScreensaverMode::Settings, 0},
      {{"/C:5678"}, ScreensaverMode::Settings, 5678},
      {{"/c", "5678"}, ScreensaverMode::Settings, 5678},
  };
  for (const Case& c : cases) {
    // The first row has no arguments, so reading arguments[0] without this check would go past the
    // end.
    std::string shown = c.arguments.empty() ? "(none)" : c.arguments[0];
    ScreensaverRequest request;
    std::string error;
    ASSERT_TRUE(ParseScreensaverArguments(c.arguments, request, error)) << shown << ": " << error;
    EXPECT_EQ(request.mode, c.mode) << shown;
    EXPECT_EQ(request.window, c.window) << shown;
  }
}

TEST(ScreensaverArguments, OthersAreRefusedInOneLine) {
  // 4294967296 is 2^32, one more than the largest handle accepted above, and its upper half is no
  // sign extension.
  const std::vector<std::string> refused[] = {
      {"/p"},       {"/p", "0"},  {"/p", "4294967296"},  {"/p", "-5"},  {"/p:12x"}, {"/p", "0x10"}, {"/x"},
      {"s"},        {"/"},        {"/s:1"},      {"/s", "/p"}, {"/c", "/s"},  {"/p", "1", "2"},
      {"--screensaver"},
  };
  for (const std::vector<std::string>& arguments : refused) {
    ScreensaverRequest request;
    std::string error;
    // Every row here holds at least one argument, so arguments[0] exists; an empty list means
    // Settings and is not refused.
    EXPECT_FALSE(ParseScreensaverArguments(arguments, request, error)) << arguments[0];
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
}
