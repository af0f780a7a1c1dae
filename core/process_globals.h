// Process-wide values that the program entry sets and every part reads directly.
#pragma once

#include <string>

// The directory that was current at start-up; the settings files live there.
extern std::string gszCurrentDir;
// Raster mode in effect: -1 automatic, 0-2 the 3-D device kinds, 3 the software rasterizer.
extern int gnRasterMode;
