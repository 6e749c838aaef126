// The entry on Linux: the arguments come as the system gives them, bytes
// that are UTF-8 in any sensible locale.
#include "entry/run_program.h"

int main(int argc, char** argv) { return RunProgram(argc, argv); }
