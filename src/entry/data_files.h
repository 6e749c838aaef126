#pragma once
// The installed files made from the option and effect tables at build
// time, so that they never list another option or effect than the
// program takes.
#include <string>

// The bash completion: every option of the Linux build, and the values of
// those that take a fixed set, a file or the effects' letters.
std::string BashCompletion();

// xscreensaver's settings file for the hack: the frame rate, the seed and
// a box for each effect.
std::string XScreenSaverSettings();
