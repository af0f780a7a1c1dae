// libFuzzer entry point for the world's BSP tree (.BSP) and zone file (.GZA): the input is parsed
// as both; a tree that passes is walked from a few eyes and has a cube object cut into it and
// rolled back. Build with -fsanitize=fuzzer,address (see docs/world_loader.md).
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/bsp_tree.h"
#include "engine/zone_set.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    ZoneSet zones;
    if (zones.Parse(bytes, size > 16 ? data[16] : 0)) {
        zones.SetFlag(0, 0);
        zones.Update();
        zones.SetMode(1);
        zones.Update();
    }
    BspTree tree;
    if (!tree.Parse(bytes)) return 0;
    tree.SizePools(8, 24, 6, 1);
    BitSet ids(64);
    ids.SetAll();
    tree.SetVisibleIds(&ids);
    FrustumPlane planes[5];
    for (FrustumPlane& p : planes)
        p = {{0, 0, 0}, -1e6f};
    const Vector3 eyes[3] = {{0, 0, 0}, {3, 1, -2}, {-50, 7, 11}};
    // A unit cube: 8 corners, 6 quads.
    std::vector<Vector3> vertices;
    for (int i = 0; i < 8; ++i)
        vertices.push_back({(i & 1) ? 1.f : -1.f, (i & 2) ? 1.f : -1.f, (i & 4) ? 1.f : -1.f});
    const int16_t faces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1},
                                 {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
    std::vector<int16_t> corners;
    std::vector<TexCoord> uvs;
    std::vector<WorldPolygon> polygons;
    for (int f = 0; f < 6; ++f) {
        polygons.push_back({4, static_cast<uint16_t>(4 * f), 0, 0, 9});
        for (int16_t c : faces[f]) {
            corners.push_back(c);
            uvs.push_back({0, 0});
        }
    }
    const WorldObject cube{8, 0, 0, 0, 6, 0, 0, {0, 0, 0}};
    for (const Vector3& eye : eyes) {
        const PoolState before = tree.Counts();
        tree.PlaceObject(eye, cube, nullptr, vertices, uvs, polygons, corners);
        tree.CollectVisible(eye, planes);
        tree.RollBack(before);
    }
    return 0;
}
