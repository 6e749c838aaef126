// Prints the sine and cosine tables as the start-up builds them, a line a
// degree: "k sine cosine", in hexadecimal, so that the tests can compare
// every bit of a build's tables with the true values.
#include <cstdio>
#include <memory>

#include "model/state.h"
#include "model/tables.h"

int main() {
  auto state = std::make_unique<State>();
  BuildTrigTables(*state);
  for (int k = 1; k <= 720; ++k) {
    std::printf("%d %a %a\n", k, state->SinTable[k], state->CosTable[k]);
  }
  return 0;
}
