// The help each build shows is made from the option table: it lists the
// options that build takes and no other, with the statuses it ends with.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "entry/option_table.h"
#include "entry/options.h"
#include "entry/usage.h"

namespace {

// Every option a help text names, as --help's reader would find them.
std::vector<std::string> NamedOptions(const std::string& help) {
  std::vector<std::string> named;
  std::regex option("(^|[ ,(])(--[a-z][a-z-]*)");
  for (std::sregex_iterator it(help.begin(), help.end(), option), end; it != end; ++it) {
    named.push_back((*it)[2]);
  }
  return named;
}

}  // namespace

TEST(OptionTable, EachBuildsHelpListsTheOptionsItTakesAndNoOther) {
  struct Case {
    Build build;
    std::vector<std::string> absent;  // options the build does not take
    const char* statusOnStop;
  };
  const Case cases[] = {
      {kLinux, {}, "(status 128+N)"},
      {kWindows, {"--terminal-mode", "--renderer", "--root"}, "0xC000013A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.build);
    std::string help = Usage(c.build);
    std::vector<std::string> named = NamedOptions(help);
    for (const Option& option : OptionTable()) {
      bool takes = FindOption(option.name, c.build) != nullptr;
      bool listed = help.find("  " + std::string(option.name)) != std::string::npos ||
                    help.find(", " + std::string(option.name)) != std::string::npos;
      EXPECT_EQ(listed, takes) << option.name;
    }
    for (const std::string& name : named) {
      EXPECT_NE(FindOption(name, c.build), nullptr) << name << " is named but not taken";
    }
    for (const std::string& name : c.absent) {
      EXPECT_EQ(FindOption(name, c.build), nullptr) << name;
    }
    EXPECT_NE(help.find(c.statusOnStop), std::string::npos);
    EXPECT_EQ(help.find(c.build == kWindows ? "SIGINT" : "0xC000013A"), std::string::npos);
    // Windows has no terminal display: its window options never speak of one.
    bool terminalInWindowOptions =
        help.find("terminal", help.find("Window options:")) < help.find("Exit status");
    EXPECT_EQ(terminalInWindowOptions, c.build == kLinux);
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) {
      EXPECT_LE(line.size(), 79u) << line;
    }
  }
}

// The Windows build refuses what it does not take, as any unknown option.
TEST(OptionTable, AnOptionOfAnotherBuildIsUnknown) {
  EXPECT_EQ(FindOption("--root", kWindows), nullptr);
  EXPECT_EQ(FindOption("--dump", kWeb), nullptr);
  EXPECT_NE(FindOption("-h", kWindows), nullptr);
  EXPECT_EQ(FindOption("-h", kWeb), nullptr);
  for (Build build : {kLinux, kWindows, kWeb}) {
    EXPECT_NE(FindOption("--effects", build), nullptr) << build;
  }
}
