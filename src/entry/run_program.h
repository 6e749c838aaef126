#pragma once

// The whole program, from the command line to the exit status. The
// arguments are UTF-8; argv[0] is the program's name.
int RunProgram(int argc, char** argv);
