// The magnetic key's shape file: read as the screen reads it (at most 800 bytes), every shape's
// outline walked; an outline is closed (it ends at its start) and its points are bytes.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "puzzles/mag_key_puzzle.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    KeyShapes shapes;
    shapes.Load(std::span<const uint8_t>(data, size));
    if (shapes.Count() < 0 || shapes.Count() > (kKeyShapeFileMax - 2) / 2) std::abort();
    for (int s = -1; s <= shapes.Count(); ++s) {
        const std::vector<Point> outline = shapes.Outline(s);
        if ((s < 0 || s == shapes.Count()) && !outline.empty()) std::abort();
        if (outline.empty()) continue;
        if (outline.size() < 2 || outline.front() != outline.back()) std::abort();
        for (const Point& p : outline)
            if (p.x < 0 || p.x > 255 || p.y < 0 || p.y > 255) std::abort();
    }
    return 0;
}
