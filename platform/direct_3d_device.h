// The reference 3D device behind direct_3d.h: headless and deterministic, it draws transformed
// triangles into 16-bit display surfaces in memory with a 16-bit z-buffer, perspective-correct
// textures and colour keys. What a driver offers (capabilities, texture formats) is configured
// per display driver; a test can make any call fail and, when it supplies the call record, read
// the calls back from a bounded log.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/direct_3d.h"

namespace plat {

// The calls made on the 3D objects of one display driver, in order, as text such as
// "SetRenderState 7 1" or "DrawPrimitive 4 3 768 5", and the failures a test asked for. A call
// is named by its first word. The log is kept when asked for (a test making its own object);
// the object a display driver makes for itself keeps none, since a long game would grow it
// without end. A kept log holds the latest kLogLimit calls at most.
class Direct3DCalls {
public:
    static constexpr size_t kLogLimit = size_t{1} << 16;

    explicit Direct3DCalls(bool keepLog = true) : keepLog_(keepLog) {}

    // The next 'times' calls of that name answer 'result' and do nothing else.
    void FailNext(std::string_view call, HRESULT result, int times = 1);
    // Every call of that name answers 'result' until Clear.
    void FailAlways(std::string_view call, HRESULT result);
    void Clear();

    std::vector<std::string> Log() const;
    void ClearLog();
    // How many logged calls have that name.
    int Count(std::string_view call) const;
    // The logged calls of that name, in order.
    std::vector<std::string> Calls(std::string_view call) const;

    // Records a call and answers the failure asked for it, or D3D_OK.
    HRESULT Enter(std::string entry);

    // Draws every pixel by the plain per-pixel definition, slow: the reference the usual
    // drawing (runs, fixed-point texel addressing) is compared with.
    void SetPlainDrawing(bool plain) { plain_ = plain; }
    bool PlainDrawing() const { return plain_; }
    // Lets the usual drawing's per-pixel stage take 16 pixels at a time where the processor
    // can (the default), or one at a time: the two give the same pixels.
    void SetWidePixels(bool wide) { wide_ = wide; }
    bool WidePixels() const { return wide_; }

private:
    struct Failure {
        HRESULT result = D3D_OK;
        int times = 0;  // -1 always
    };
    mutable std::mutex mutex_;
    bool keepLog_;
    std::atomic<bool> plain_{false};
    std::atomic<bool> wide_{true};
    std::vector<std::string> log_;
    std::map<std::string, Failure, std::less<>> failures_;
};

struct Direct3DConfig {
    bool available = true;  // the display object hands out the 3D interface
    // What the hardware device reports (flags 0: none); CreateDevice with the hardware device's
    // identifier also needs DDCAPS_3D in the driver's caps.
    D3DDEVICEDESC hardware = DefaultHardwareDesc();
    // What the emulation (RGB) device reports.
    D3DDEVICEDESC emulation = DefaultEmulationDesc();
    // The texture formats the devices enumerate, in order.
    std::vector<DDSURFACEDESC> textureFormats = DefaultTextureFormats();
    // Shared with the test that made the config; made when the display object is created.
    std::shared_ptr<Direct3DCalls> calls;

    static D3DDEVICEDESC DefaultHardwareDesc();
    static D3DDEVICEDESC DefaultEmulationDesc();
    // 8-bit palettised, 5-5-5, 5-6-5, 1-5-5-5 and 4-4-4-4.
    static std::vector<DDSURFACEDESC> DefaultTextureFormats();
    // One texture format: 8 or 4 for palettised ones, else the bit count and masks.
    static DDSURFACEDESC PalettisedFormat(int bits);
    static DDSURFACEDESC RgbFormat(int bits, uint32_t red, uint32_t green, uint32_t blue,
                                   uint32_t alpha = 0);
};

class DisplayDevice;

// The 3D object of a display object (its QueryInterface for IID_IDirect3D2 lands here).
HRESULT CreateDirect3D(DisplayDevice* display, void** out);
// The texture interface of a texture surface (its QueryInterface for IID_IDirect3DTexture2).
HRESULT CreateDirect3DTexture(DisplayDevice* display, IDirectDrawSurface* surface, void** out);

}  // namespace plat
