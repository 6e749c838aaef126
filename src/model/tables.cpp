/*
 * Builds sine and cosine tables indexed by whole degree, then derives burst directions from them,
 * one entry per call.
 */
#include "model/tables.h"

#include "model/state.h"
#include "platform/sine_cosine.h"

namespace {
// Entries 721 to 900 are allocated but not filled here.
constexpr size_t kTableRoom = 900;
constexpr int16_t kTableDegrees = 720;
}  // namespace

double DegToRad(double degrees) { return degrees / 57.2957795131; }

void BuildTrigTables(State& s) {
  s.CosTable.block = AllocateReals(s.platform.heap, kTableRoom, "BuildTrigTables");
  s.SinTable.block = AllocateReals(s.platform.heap, kTableRoom, "BuildTrigTables");
  ForLoopIndex(s, kTableDegrees, [&] {
    s.CosTable[s.loopIndex] = Cosine(DegToRad(s.loopIndex));
    s.SinTable[s.loopIndex] = Sine(DegToRad(s.loopIndex));
  });
}

void FillBurstEntry(State& s) {
  // Needs both tables built; entry 5 reads 90 degrees, giving about (0, 30).
  s.BurstX[s.loopIndex] = s.CosTable[18 * s.loopIndex] * 30;
  s.BurstY[s.loopIndex] = s.SinTable[18 * s.loopIndex] * 30;
}
