// libFuzzer entry point for the camera's developer dump (viewpnt.dat): the input is loaded as a
// viewpoint, then a few polygons crossing every frustum plane are transformed and clipped with
// the matrices and planes it gave.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/camera.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Camera camera;
    if (!camera.LoadViewpointBytes(std::span<const uint8_t>(data, size))) return 0;
    const std::vector<Vector3> vertices = {{-50, 0, 5}, {50, 30, 5}, {0, -40, 0.1f},
                                           {0, 0, -3},  {1, 1, 2},   {-1, 1, 2}};
    const std::vector<int16_t> corners = {0, 1, 2, 3, 4, 5, 2, 3};
    const std::vector<TexCoord> uvs(corners.size(), TexCoord{0.5f, 0.5f});
    const WorldPolygon polygons[2] = {{4, 0, 0, 0, 0}, {4, 4, 0, 0, 0}};
    VisibleGeometry geometry;
    geometry.bspVertices = vertices;
    geometry.bspCorners = corners;
    geometry.bspTexCoords = uvs;
    camera.BeginFrame();
    camera.TransformAndClipSoftware(geometry, 2, polygons);
    camera.BeginFrame();
    camera.TransformAndClipHardware(geometry, 2, polygons);
    return 0;
}
