#include "engine/rasterizer_d3d.h"

#include "core/not_built.h"

RasterizerD3D* pgRasterizerD3D = nullptr;
RasterizerSoft* pgRasterizerSoft = nullptr;

RasterizerD3D::RasterizerD3D(DDVideo* video, int32_t deviceMode)
    : video_(video), deviceMode_(deviceMode) {}

int32_t RasterizerD3D::Init() {
    NotBuiltYet("3D device rasterizer");
    (void)video_;
    ReportError(kRasterDeviceUnavailable, "The 3D device rasterizer is not available");
    return kRasterDeviceUnavailable;
}
