// The two ways the program ends from inside the engine, the same on every
// system: the exit with a status, and the report of a pixel set while no
// display is open.
#include <cstdio>
#include <cstdlib>

#include "platform/console.h"
#include "platform/screen.h"

void ExitProgram(int status) {
  std::fflush(stdout);
  std::exit(status);
}

void GraphicsNotInitialized() {
  ConsoleWrite("BGI Error: Graphics not initialized (use InitGraph)");
  ConsoleEndLine();
  ExitProgram(1);
}
