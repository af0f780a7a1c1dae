// The rasterizer over the 3D device (hardware, or the device's RGB emulation). One of the two
// rasterizers exists while the game runs: pgRasterizerD3D, or pgRasterizerSoft when the raster
// mode is 3 (software); start-up makes it and shutdown deletes it.
//
// Drawing through the 3D device is not built yet: Init reports a failure, so that start-up
// falls back to the software rasterizer as it does for a device that cannot start.
#pragma once

#include <cstdint>

#include "engine/rasterizer.h"

class DDVideo;
class RasterizerSoft;

inline constexpr int32_t kRasterDeviceUnavailable = static_cast<int32_t>(0x89000010u);

class RasterizerD3D : public Rasterizer {
public:
    RasterizerD3D(DDVideo* video, int32_t deviceMode);
    ~RasterizerD3D() override = default;

    int32_t Init() override;
    int32_t BeginFrame() override { return kRasterDeviceUnavailable; }
    int32_t DrawTriangleBatches(std::span<const ScreenVertex>,
                                std::span<const TriangleBatch>) override {
        return kRasterDeviceUnavailable;
    }
    int32_t DrawPolygons(DisplayList&) override { return kRasterDeviceUnavailable; }
    int32_t Flip() override { return kRasterDeviceUnavailable; }
    int32_t LoadLibraryTexture(World*, int32_t, uint32_t*) override {
        return kRasterDeviceUnavailable;
    }
    int32_t ReleaseAllTextures() override { return kRasterOk; }

    int32_t DeviceMode() const { return deviceMode_; }

private:
    DDVideo* video_;
    int32_t deviceMode_;
};

extern RasterizerD3D* pgRasterizerD3D;
extern RasterizerSoft* pgRasterizerSoft;
