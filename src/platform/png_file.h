#pragma once
// The palette and the PNG writer live with the other output files; the
// window's picture code finds the palette here.
#include "platform/output/png_file.h"
