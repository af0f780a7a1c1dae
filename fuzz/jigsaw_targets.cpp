// The piece puzzles' target file: x and y pairs read into targets, and the nearest-target search
// over them. The first four bytes give the point searched from; the rest is the file.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "core/byte_reader.h"
#include "puzzles/jigsaw_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4 || size > 8192) return 0;
    const Point from(ReadLe16(data), ReadLe16(data + 2));
    // A copy of exactly the file's length, so that any read past it is caught.
    const std::vector<uint8_t> file(data + 4, data + size);
    const std::vector<Point> targets = JigsawReadTargets(file);
    const size_t expected = std::min<size_t>(file.size() / 4, kJigsawMaxTargets);
    if (targets.size() != expected) std::abort();
    for (size_t t = 0; t < targets.size(); ++t)
        if (targets[t].x != ReadLe16(file.data() + 4 * t)) std::abort();
    // -1 without targets, or when every target lies 9,999 or more away.
    const int nearest = JigsawNearestTarget(from, targets);
    if (nearest < -1 || nearest >= static_cast<int>(targets.size())) std::abort();
    return 0;
}
