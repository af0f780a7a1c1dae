// The developer statistics line of the 3-D view: frame rate, the display list's polygon count and
// the world's visible polygon count.
#pragma once

#include <cstdint>
#include <string>

// "FPS %2.1f nPolys %05d nListPolys %05d".
std::string PolygonStatisticsLine(float framesPerSecond, int32_t listPolygons,
                                  int32_t visiblePolygons);
