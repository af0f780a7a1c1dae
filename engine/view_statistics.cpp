/*
 * Formats the 3-D view's developer statistics line from a frame rate and two polygon counts,
 * within a 96-byte buffer.
 */
#include "engine/view_statistics.h"

#include <cstdio>

std::string PolygonStatisticsLine(float framesPerSecond, int32_t listPolygons,
                                  int32_t visiblePolygons) {
    char text[96];
    std::snprintf(text, sizeof text, "FPS %2.1f nPolys %05d nListPolys %05d",
                  static_cast<double>(framesPerSecond), static_cast<int>(listPolygons),
                  static_cast<int>(visiblePolygons));
    return text;
}
