// Screensaver mode on a terminal: whatever key comes ends the run at once,
// with status 0 and the terminal given back, and is never read as a
// command (the saved run lists no key).
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "support/files.h"
#include "support/pty_child.h"

namespace {

TEST(TerminalScreensaver, AnyKeyEndsTheRunUnread) {
  for (const char* key : {"s", "x", " ", "\x1bOA"}) {
    SCOPED_TRACE(key[0] == '\x1b' ? "an arrow" : key);
    std::string path = TemporaryFile("terminal_screensaver");
    PtyChild child({.args = {"--display", "terminal", "--screensaver", "--seed", "1",
                             "--save-run", path}});
    // Drawing: the run is under way.
    ASSERT_TRUE(child.WaitFor("\x1b[?1049h", 0, kPtyStartMs)) << child.Errors();
    ASSERT_TRUE(child.WaitFor("\xE2\xA0", 0, kPtyStartMs)) << child.Errors();
    ASSERT_TRUE(child.Running());
    child.Type(key);
    Outcome ending = child.Wait(kPtyEndMs);
    EXPECT_EQ(ending.signal, 0);
    EXPECT_EQ(ending.status, 0) << child.Errors();
    EXPECT_NE(child.Output().find("\x1b[?1049l"), std::string::npos) << "still on the alternate screen";
    std::stringstream saved;
    saved << std::ifstream(path).rdbuf();
    unlink(path.c_str());
    EXPECT_NE(saved.str().find("--seed 1"), std::string::npos) << saved.str();
    EXPECT_EQ(saved.str().find("--keys"), std::string::npos) << "a key was read: " << saved.str();
  }
}

}  // namespace
