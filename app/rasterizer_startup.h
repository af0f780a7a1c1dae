// The rasterizer the raster mode asks for: the software rasterizer for raster mode 3, the 3-D
// device rasterizer for any other mode (0-2, the automatic -1 or one out of range), and the
// software one again whenever the device rasterizer cannot start.
#pragma once

#include <cstdint>
#include <memory>

class DDVideo;
class Rasterizer;

// The device mode of a raster mode 0, 1 or 2 (1, 2 or 4); 0 for any other.
int32_t DeviceModeForRasterMode(int rasterMode);

// Makes and starts the rasterizer for gnRasterMode, either kind with the device mode of
// DeviceModeForRasterMode(gnRasterMode) as it was on entry. A device rasterizer whose Init fails is
// destroyed; the texture mask (gnTextureMemory) becomes 1 and the raster mode 3, and the software
// rasterizer is made instead, pixel-doubled when 'rastSwMode' is 2. The software rasterizer pumps
// messages mid-frame with PumpMessagesKeepClicks. pgRasterizerD3D names the
// device rasterizer while it is the one returned. 'physicalMemory' 0 asks the system.
std::unique_ptr<Rasterizer> CreateRasterizer(DDVideo* video, int rastSwMode,
                                             uint64_t physicalMemory = 0);
