// Each way of drawing in the terminal allocates nothing in the frame loop:
// every buffer is taken when the layout is made. zlib allocates with
// malloc, which is counted, in the sanitizer build too.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#define NCURSES_NOMACROS
#include <curses.h>

#include "support/counted_allocations.h"
#include "support/engine_fixture.h"
#include "platform/terminal/terminal_writer.h"
#include "platform/terminal/painter.h"

namespace {

struct PainterCase {
  const char* name;
  std::unique_ptr<TerminalPainter> (*make)();
};

void PrintTo(const PainterCase& c, std::ostream* out) { *out << c.name; }

class PainterFrameLoop : public testing::TestWithParam<PainterCase> {};

TEST_P(PainterFrameLoop, AllocatesNothing) {
  // curses on a terminal type, writing nowhere: the painters read their
  // sequences from it.
  FILE* out = std::fopen("/dev/null", "w");
  FILE* in = std::fopen("/dev/null", "r");
  SCREEN* terminal = newterm("xterm-256color", out, in);
  ASSERT_NE(terminal, nullptr);
  set_term(terminal);
  start_color();
  {
    Engine e(11);
    e.s.platform.screen.trace = nullptr;
    std::unique_ptr<TerminalPainter> painter = GetParam().make();
    TerminalWriter output;
    long before = allocations;
    ASSERT_TRUE(painter->Layout({60, 200, 10, 20}));
    output.Reserve(painter->LargestPaint());
    EXPECT_GT(allocations - before, 0) << "the counter works: a layout allocates";
    size_t written = 0;
    before = allocations;
    for (int frame = 0; frame < 120; ++frame) {
      StepFrame(e.s);
      ASSERT_FALSE(output.Busy());
      painter->Paint(e.s.platform.screen, output);
      EXPECT_FALSE(output.Overflowed());
      written += output.Size();
      output.Discard();  // as if the terminal took it
    }
    EXPECT_EQ(allocations - before, 0);
    EXPECT_GT(written, 0u) << "nothing painted";
  }
  endwin();
  delscreen(terminal);
  std::fclose(out);
  std::fclose(in);
}

INSTANTIATE_TEST_SUITE_P(
    Terminal, PainterFrameLoop,
    testing::Values(PainterCase{"Braille", [] { return MakeCellPainter(true); }},
                    PainterCase{"Blocks", [] { return MakeCellPainter(false); }},
                    PainterCase{"Sixel", [] { return MakeSixelPainter(); }}, PainterCase{"Kitty", MakeKittyPainter}),
    [](const testing::TestParamInfo<PainterCase>& info) { return info.param.name; });

}  // namespace
