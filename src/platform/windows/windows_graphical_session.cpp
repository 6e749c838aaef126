#include "platform/display.h"

// A Windows desktop is always there to open a window on.
bool GraphicalSessionPresent() { return true; }
