// Screensaver mode on a terminal: whatever key comes ends the run at once,
// with status 0 and the terminal given back, and is never read as a
// command (the saved run lists no key).
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "terminal/pty_child.h"

namespace {

TEST(TerminalScreensaver, AnyKeyEndsTheRunUnread) {
  for (const char* key : {"s", "x", " ", "\x1bOA"}) {
    SCOPED_TRACE(key[0] == '\x1b' ? "an arrow" : key);
    char path[] = "/tmp/terminal_screensaver.XXXXXX";
    close(mkstemp(path));
    PtyChild child({.args = {"--display", "terminal", "--screensaver", "--seed", "1",
                             "--save-run", path}});
    ASSERT_TRUE(child.WaitFor("\x1b[?1049h", 0, 10000)) << child.Errors();
    child.Pump(300);
    ASSERT_TRUE(child.Running());
    child.Type(key);
    PtyEnding ending = child.Wait(5000);
    EXPECT_TRUE(ending.exited);
    EXPECT_EQ(ending.status, 0) << child.Errors();
    EXPECT_NE(child.Output().find("\x1b[?1049l"), std::string::npos) << "still on the alternate screen";
    std::stringstream saved;
    saved << std::ifstream(path).rdbuf();
    unlink(path);
    EXPECT_NE(saved.str().find("--seed 1"), std::string::npos) << saved.str();
    EXPECT_EQ(saved.str().find("--keys"), std::string::npos) << "a key was read: " << saved.str();
  }
}

}  // namespace
