/*
 * Divides the frames drawn by the rounded running time and prints the result; StopClock must store
 * the end tick before ExitReport reads it.
 */
#include "driver/program.h"
#include "platform/console.h"

namespace {
constexpr double kTicksPerSecond = 18.2;
constexpr uint32_t kSixteenBitTicks = 32768;
}  // namespace

int64_t FrameRateFigure(int64_t frameCount, uint32_t startTickCount, uint32_t endTickCount) {
  uint32_t elapsed = endTickCount - startTickCount;
  // The low 16 bits, read as a signed number, for every run they can time.
  auto elapsedTicks = static_cast<int16_t>(static_cast<uint16_t>(endTickCount) -
                                           static_cast<uint16_t>(startTickCount));
  double ticks = elapsed >= kSixteenBitTicks ? static_cast<double>(elapsed) : elapsedTicks;
  int32_t seconds = Round(ticks / kTicksPerSecond);
  // Integer division drops the fraction: 1003 frames in 100 ticks (5.49 seconds, rounded to 5)
  // give 200. Zero seconds must not reach the division.
  return seconds == 0 ? frameCount : frameCount / seconds;
}

void StopClock(State& s) {
  s.endTickCount = ReadTickCount(s.platform.ticks);
}

bool ExitReport(const State& s) {
  ConsoleWrite("FPS: ");
  ConsoleWriteInteger(FrameRateFigure(s.frameCount, s.startTickCount, s.endTickCount));
  return ConsoleEndLine();
}
