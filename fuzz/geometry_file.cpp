// libFuzzer entry point for the world's geometry file (.XYZ): the input is parsed and checked;
// a file that passes has every object's path player built and its matrices computed. Build with
// -fsanitize=fuzzer,address over the engine sources (see docs/world_loader.md).
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/geometry_file.h"
#include "engine/path_player.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    GeometryFile geometry;
    if (!ParseGeometryFile(std::span(data, size), geometry)) return 0;
    for (MovingObject& m : geometry.moving) {
        PathPlayer player(&m);
        player.SetKey(m.KeyCount());
        Vector3 p;
        player.GetPosition(&p);
    }
    return 0;
}
