#include "app/rasterizer_startup.h"

#include "app/message_pumps.h"
#include "core/debug_log.h"
#include "core/game_settings.h"
#include "engine/rasterizer_d3d.h"
#include "engine/rasterizer_soft.h"

namespace {
constexpr int kSoftwareRasterMode = 3;
}  // namespace

int32_t DeviceModeForRasterMode(int rasterMode) {
    switch (rasterMode) {
        case 0:
            return kDeviceEmulation;
        case 1:
            return kDeviceAgp;
        case 2:
            return kDeviceLocal;
        default:
            return 0;
    }
}

std::unique_ptr<Rasterizer> CreateRasterizer(DDVideo* video, int rastSwMode,
                                             uint64_t physicalMemory) {
    // Every raster mode but the software one tries the 3-D device first; both rasterizers get
    // the device mode derived from the mode asked for.
    const int32_t deviceMode = DeviceModeForRasterMode(gnRasterMode);
    if (gnRasterMode != kSoftwareRasterMode) {
        auto device = std::make_unique<RasterizerD3D>(video, deviceMode, physicalMemory);
        if (device->Init() == kRasterOk) {
            pgRasterizerD3D = device.get();
            return device;
        }
        DebugPrint(1, "3-D device rasterizer failed to start; using the software rasterizer\n");
        device.reset();
        gnTextureMemory = 1;
        gnRasterMode = kSoftwareRasterMode;
    }
    auto soft = std::make_unique<RasterizerSoft>(video, deviceMode, physicalMemory);
    (void)soft->Init();
    // Long frames keep the windows answering; left-button messages wait for the frame's end.
    soft->SetMessagePump([] { (void)PumpMessagesKeepClicks(-1); });
    soft->SetPixelDouble(rastSwMode == 2 ? 1 : 0);
    return soft;
}
