#pragma once

#include <cstdint>
#include <span>

#include "engine/rasterizer.h"

// A rasterizer that loads every texture (handle = base + texture number), draws nothing and
// reports 4 MiB of texture memory: the base of the engine tests' own rasterizers.
class QuietRasterizer : public Rasterizer {
public:
    explicit QuietRasterizer(uint32_t handleBase = 0) : handleBase_(handleBase) {
        textureMemoryFree_ = textureMemoryTotal_ = 4u << 20;
    }
    int32_t BeginFrame() override { return 0; }
    int32_t DrawTriangleBatches(std::span<const ScreenVertex>,
                                std::span<const TriangleBatch>) override {
        return 0;
    }
    int32_t DrawPolygons(DisplayList&) override { return 0; }
    int32_t Flip() override { return 0; }
    int32_t LoadLibraryTexture(World*, int32_t texture, uint32_t* handle) override {
        *handle = handleBase_ + static_cast<uint32_t>(texture);
        return 0;
    }
    int32_t ReleaseAllTextures() override { return 0; }

private:
    uint32_t handleBase_;
};
