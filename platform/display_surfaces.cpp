/*
 * Implements a display object and its surfaces in memory, configured by a list of driver
 * configurations that tests can swap in. DirectDrawCreate picks a configuration and builds a
 * DisplayDevice from it. The device creates primary, z-buffer and plain surfaces, keeps each root
 * surface in surfaces_, tracks the video memory they reserve, and marks them lost when the display
 * mode changes. Surfaces chain back buffers and mip levels through next_, and those members live
 * and die with their root. PresentDisplay hands the front buffer of the device that last made a
 * primary to the backend, converting it to 5-6-5 unless it is already 16-bit.
 */
#include "platform/display_surfaces.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/windows_api.h"

namespace plat {

// Interface identifiers answered by the QueryInterface methods below; GUID operator== compares
// every field, so a match needs all 16 bytes equal.
const GUID IID_IDirectDraw{
    0x6C14DB80, 0xA733, 0x11CE, {0xA5, 0x21, 0, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
const GUID IID_IDirectDraw2{0xB3A6F3E0, 0x2B43, 0x11CF, {0xA2, 0xDE, 0, 0xAA, 0, 0xB9, 0x33, 0x56}};
const GUID IID_IDirectDrawSurface{
    0x6C14DB81, 0xA733, 0x11CE, {0xA5, 0x21, 0, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
const GUID IID_IDirectDrawSurface3{
    0xDA044E00, 0x69B2, 0x11D0, {0xA1, 0xD5, 0, 0xAA, 0, 0xB8, 0xDF, 0xBB}};

namespace {

// Upper bound for a requested width or height, checked by the z-buffer and plain surface paths
// before any bytes are computed.
constexpr uint32_t kMaxSurfaceSide = 16384;

// Guards gDrivers only; the lists handed out are copies, so no caller holds this lock while using
// a driver.
std::mutex gDriversMutex;
// Allocated once and never freed, so the list stays usable even from code running during static
// destruction; an empty list stands for the single default driver.
std::vector<DisplayDriverConfig>& gDrivers = *new std::vector<DisplayDriverConfig>;
// The display whose primary surface PresentDisplay shows.
DisplayDevice* gShownDevice = nullptr;

// One default-constructed configuration, used whenever no test has installed drivers.
std::vector<DisplayDriverConfig> DefaultDrivers() {
    return {DisplayDriverConfig{}};
}

// The only depths accepted for explicit pixel formats and z-buffers; a 15-bit request is rejected
// here even though display modes may list 15.
bool ValidBitCount(uint32_t bits) {
    return bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// Compares size and depth only; refresh rate is not part of a mode here.
bool SameMode(const DisplayMode& a, const DisplayMode& b) {
    return a.width == b.width && a.height == b.height && a.bits == b.bits;
}

// The screen's size the system reports, and with it the pointer's reach, is the display mode's.
void ReportScreenSize(const DisplayMode& mode) {
    SetSystemMetric(SM_CXSCREEN, mode.width);
    SetSystemMetric(SM_CYSCREEN, mode.height);
}

// A colour of a 24- or 32-bit or paletted pixel as a 5-6-5 value.
uint16_t To565(uint8_t r, uint8_t g, uint8_t b) {
    // Keeps the top 5, 6 and 5 bits; for example r=255, g=128, b=0 gives 0xF800 | (32 << 5) =
    // 0xFC00.
    return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

// A fixed 256-entry palette with its own reference count, deleting itself when the count reaches
// zero.
class DisplayPalette final : public IDirectDrawPalette {
public:
    explicit DisplayPalette(const PALETTEENTRY* entries) {
        // Reads exactly 256 entries, so the caller's array must hold that many.
        std::copy(entries, entries + 256, entries_);
    }
    uint32_t AddRef() override { return ++refs_; }
    uint32_t Release() override {
        if (--refs_ > 0) return refs_;
        delete this;
        return 0;
    }
    HRESULT GetEntries(DWORD, DWORD start, DWORD count, PALETTEENTRY* out) override {
        // Written as count > 256 - start so start + count cannot wrap; start 200 with count 56
        // passes, count 57 fails.
        if (out == nullptr || start > 256 || count > 256 - start) return DDERR_INVALIDPARAMS;
        std::copy(entries_ + start, entries_ + start + count, out);
        return DD_OK;
    }
    HRESULT SetEntries(DWORD, DWORD start, DWORD count, const PALETTEENTRY* entries) override {
        if (entries == nullptr || start > 256 || count > 256 - start) {
            return DDERR_INVALIDPARAMS;
        }
        std::copy(entries, entries + count, entries_ + start);
        return DD_OK;
    }

private:
    PALETTEENTRY entries_[256];
    uint32_t refs_ = 1;
};

}  // namespace

// ---- drivers -------------------------------------------------------------------------------

std::vector<DisplayMode> DisplayDriverConfig::DefaultModes() {
    // The modes a driver lists unless its configuration supplies others.
    return {{640, 480, 8},  {640, 480, 16}, {640, 480, 32},  {800, 600, 8},
            {800, 600, 16}, {800, 600, 32}, {1024, 768, 16}, {1024, 768, 32}};
}

// Swaps the whole list under the lock and returns the old one, so a caller can put it back later;
// an empty old list means the defaults were in effect.
std::vector<DisplayDriverConfig> SetDisplayDrivers(std::vector<DisplayDriverConfig> drivers) {
    std::lock_guard<std::mutex> lock(gDriversMutex);
    std::vector<DisplayDriverConfig> previous = std::move(gDrivers);
    gDrivers = std::move(drivers);
    return previous;
}

std::vector<DisplayDriverConfig> DisplayDrivers() {
    std::lock_guard<std::mutex> lock(gDriversMutex);
    // Returns a copy, so callers may iterate while another thread replaces the list.
    return gDrivers.empty() ? DefaultDrivers() : gDrivers;
}

// Installs a list for the lifetime of this object; the destructor restores the previous list,
// including an empty one that brings back the defaults.
ScopedDisplayDrivers::ScopedDisplayDrivers(std::vector<DisplayDriverConfig> drivers)
    : previous_(SetDisplayDrivers(std::move(drivers))) {}

ScopedDisplayDrivers::~ScopedDisplayDrivers() {
    SetDisplayDrivers(std::move(previous_));
}

HRESULT DirectDrawEnumerateA(LPDDENUMCALLBACKA callback, void* context) {
    if (callback == nullptr) return DDERR_INVALIDPARAMS;
    // Iterates a copy taken under the lock and released before any callback runs, so a callback
    // may itself change the driver list.
    for (const DisplayDriverConfig& driver : DisplayDrivers()) {
        GUID guid = driver.guid;
        // The callback gets writable copies, as the system hands out its own buffers.
        std::vector<char> description(driver.description.begin(), driver.description.end());
        description.push_back('\0');
        std::vector<char> name(driver.name.begin(), driver.name.end());
        name.push_back('\0');
        // Drivers without a GUID are reported with a null GUID pointer, as the default display is.
        if (callback(driver.hasGuid ? &guid : nullptr, description.data(), name.data(), context) ==
            DDENUMRET_CANCEL) {
            break;
        }
    }
    return DD_OK;
}

HRESULT DirectDrawCreate(GUID* guid, IDirectDraw** out, void* outer) {
    if (out == nullptr || outer != nullptr) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    // A null guid selects the first driver without a GUID; otherwise the GUIDs must match exactly.
    const std::vector<DisplayDriverConfig> drivers = DisplayDrivers();
    auto found = std::find_if(drivers.begin(), drivers.end(), [guid](const auto& driver) {
        return guid == nullptr ? !driver.hasGuid : driver.hasGuid && driver.guid == *guid;
    });
    if (found == drivers.end()) {
        // No GUID-less driver yields a no-hardware error, while an unknown GUID is reported as an
        // invalid GUID.
        return guid == nullptr ? DDERR_NODIRECTDRAWHW : DDERR_INVALIDDIRECTDRAWGUID;
    }
    // failCreate lets a configuration make creation fail after the driver is found.
    if (found->failCreate) return DDERR_NODIRECTDRAWHW;
    *out = new DisplayDevice(*found);
    return DD_OK;
}

// Returns null for surfaces not made by this file, such as a test's memory surface.
DisplaySurface* AsDisplaySurface(IDirectDrawSurface* surface) {
    return dynamic_cast<DisplaySurface*>(surface);
}

DisplayDevice* AsDisplayDevice(IDirectDraw* directDraw) {
    return dynamic_cast<DisplayDevice*>(directDraw);
}

bool PresentDisplay() {
    // False when no device has made a primary, or the present itself fails.
    return gShownDevice != nullptr && gShownDevice->PresentPrimary();
}

IDirectDrawSurface* ShownPrimarySurface() {
    return gShownDevice ? gShownDevice->Primary() : nullptr;
}

// ---- display object ------------------------------------------------------------------------

DisplayDevice::DisplayDevice(const DisplayDriverConfig& config)
    : config_(config), mode_(config.desktopMode) {
    // No test asked for the calls: failures can still be injected, but no log is kept.
    if (!config_.direct3d.calls)
        config_.direct3d.calls = std::make_shared<Direct3DCalls>(/*keepLog=*/false);
}

// Clears the shown device first so PresentDisplay never reaches a destroyed device.
DisplayDevice::~DisplayDevice() {
    if (gShownDevice == this) gShownDevice = nullptr;
    // Releasing the object that changed the display mode puts the desktop's mode back.
    if (!SameMode(mode_, config_.desktopMode)) ReportScreenSize(config_.desktopMode);
    // Whatever the program did not release goes with the display object. Attachments are
    // dropped first so that no surface releases one already destroyed.
    std::vector<DisplaySurface*> left = std::move(surfaces_);
    // Moved out before deleting because each root's destructor calls Forget, which edits
    // surfaces_; the loop works on the detached copy.
    surfaces_.clear();
    for (DisplaySurface* surface : left) {
        for (DisplaySurface* s = surface; s != nullptr; s = s->next_.get()) {
            // Attachments are dropped without Release because attached z-buffers are themselves
            // roots in this list and are deleted directly below.
            s->DropAttachments(false);
        }
    }
    // Deleting a root also destroys its next_ chain, so only roots are deleted here.
    for (DisplaySurface* surface : left)
        delete surface;
}

uint32_t DisplayDevice::AddRef() {
    return ++refs_;
}

uint32_t DisplayDevice::Release() {
    if (--refs_ > 0) return refs_;
    delete this;
    return 0;
}

HRESULT DisplayDevice::QueryInterface(const GUID& iid, void** out) {
    if (out == nullptr) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (iid == IID_IDirectDraw) {
        *out = static_cast<IDirectDraw*>(this);
    } else if (iid == IID_IDirectDraw2) {
        *out = static_cast<IDirectDraw2*>(this);
    } else if (iid == IID_IDirect3D2) {
        // The Direct3D object comes from CreateDirect3D, which sets out and returns its own
        // result; this path skips the AddRef below.
        if (!config_.direct3d.available) return E_NOINTERFACE;
        return CreateDirect3D(this, out);
    } else {
        return E_NOINTERFACE;
    }
    // Reached only for the two display interfaces, which are this same object.
    AddRef();
    return DD_OK;
}

HRESULT DisplayDevice::GetCaps(DDCAPS* hardware, DDCAPS* emulation) {
    // At least one of the two outputs is needed, and each given one must carry the matching size.
    if (hardware == nullptr && emulation == nullptr) return DDERR_INVALIDPARAMS;
    if ((hardware && hardware->size != sizeof(DDCAPS)) ||
        (emulation && emulation->size != sizeof(DDCAPS))) {
        return DDERR_INVALIDPARAMS;
    }
    // Injected failure, checked only after the arguments are valid.
    if (config_.failGetCaps) return DDERR_GENERIC;
    if (hardware) {
        *hardware = config_.hardwareCaps;
        // The configured caps are copied whole, then size is reset so the caller's struct keeps
        // the right size.
        hardware->size = sizeof(DDCAPS);
    }
    if (emulation) {
        *emulation = config_.emulationCaps;
        emulation->size = sizeof(DDCAPS);
    }
    return DD_OK;
}

HRESULT DisplayDevice::SetCooperativeLevel(HWND window, DWORD flags) {
    const bool exclusive = (flags & DDSCL_EXCLUSIVE) != 0;
    const bool fullScreen = (flags & DDSCL_FULLSCREEN) != 0;
    // Full screen and exclusive go together, and neither with the normal level.
    if (flags == 0 || exclusive != fullScreen) return DDERR_INVALIDPARAMS;
    // Exclusive mode also needs a window and must not carry the normal flag.
    if (exclusive && ((flags & DDSCL_NORMAL) != 0 || window == nullptr)) {
        return DDERR_INVALIDPARAMS;
    }
    cooperativeFlags_ = flags;
    window_ = window;
    return DD_OK;
}

HRESULT DisplayDevice::SetDisplayMode(DWORD width, DWORD height, DWORD bits) {
    // Forwards with refresh 0, which means any rate.
    return SetDisplayMode(width, height, bits, 0, 0);
}

HRESULT DisplayDevice::SetDisplayMode(DWORD width, DWORD height, DWORD bits, DWORD refresh, DWORD) {
    const DisplayMode wanted{static_cast<int>(width), static_cast<int>(height),
                             static_cast<int>(bits)};
    // Only modes in the driver's list are accepted, matched on width, height and bits.
    const bool listed = std::any_of(config_.modes.begin(), config_.modes.end(),
                                    [&](const auto& mode) { return SameMode(mode, wanted); });
    if (!listed) return DDERR_INVALIDMODE;
    // A nonzero refresh must equal the driver's single rate.
    if (refresh != 0 && static_cast<int>(refresh) != config_.refreshHz) return DDERR_INVALIDMODE;
    // Setting the current mode again keeps surfaces intact; only a real change loses them and
    // counts in modeChanges_.
    if (!SameMode(mode_, wanted)) {
        // Surfaces of the old mode no longer fit the screen.
        LoseSurfaces();
        mode_ = wanted;
        ++modeChanges_;
    }
    // Reported even when the mode is unchanged, so the system metrics always match mode_.
    ReportScreenSize(mode_);
    return DD_OK;
}

// Returns to the configuration's desktop mode with the same lose-and-count rule as SetDisplayMode.
HRESULT DisplayDevice::RestoreDisplayMode() {
    if (!SameMode(mode_, config_.desktopMode)) {
        LoseSurfaces();
        mode_ = config_.desktopMode;
        ++modeChanges_;
    }
    ReportScreenSize(mode_);
    return DD_OK;
}

// The pixel format of a surface in the current mode.
void DisplayDevice::ModeFormat(DDSURFACEDESC& shape) const {
    // Surfaces made without an explicit format take the current mode's.
    FormatOfMode(mode_, shape);
}

// The bit count and masks of a mode as a surface description reports them: a 15-bit mode makes
// 16-bit 5-5-5 pixels, a 16-bit one the driver's masks.
void DisplayDevice::FormatOfMode(const DisplayMode& mode, DDSURFACEDESC& shape) const {
    // Masks are cleared first so an 8-bit mode reports zero masks.
    shape.redMask = shape.greenMask = shape.blueMask = 0;
    shape.bitCount = mode.bits == 15 ? 16 : static_cast<uint32_t>(mode.bits);
    if (mode.bits == 15) {
        shape.redMask = 0x7C00, shape.greenMask = 0x03E0, shape.blueMask = 0x001F;
    } else if (mode.bits == 16) {
        shape.redMask = config_.redMask16;
        shape.greenMask = config_.greenMask16;
        shape.blueMask = config_.blueMask16;
    } else if (mode.bits >= 24) {
        shape.redMask = 0xFF0000, shape.greenMask = 0x00FF00, shape.blueMask = 0x0000FF;
    }
}

// Filters on width and height only; a filter's bit depth is ignored.
HRESULT DisplayDevice::EnumDisplayModes(DWORD, DDSURFACEDESC* filter, void* context,
                                        LPDDENUMMODESCALLBACK callback) {
    if (callback == nullptr) return DDERR_INVALIDPARAMS;
    for (const DisplayMode& mode : config_.modes) {
        if (filter && (filter->flags & DDSD_WIDTH) && filter->width != DWORD(mode.width)) continue;
        if (filter && (filter->flags & DDSD_HEIGHT) && filter->height != DWORD(mode.height)) {
            continue;
        }
        // A fresh description each time, since the callback may keep or change it.
        DDSURFACEDESC desc;
        desc.flags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
        desc.width = mode.width;
        desc.height = mode.height;
        FormatOfMode(mode, desc);
        desc.bitCount = mode.bits;  // enumerated as listed, so that 15-bit modes show as 15
        // Pitch here is unpadded and without extraPitchBytes, so it can differ from a real
        // surface's; 800 by 600 at 15 bits gives 800 * 2 = 1600.
        desc.pitch = mode.width * ((mode.bits + 7) / 8);
        // The callback can stop the walk early; the call still succeeds.
        if (callback(&desc, context) == DDENUMRET_CANCEL) break;
    }
    return DD_OK;
}

HRESULT DisplayDevice::CreateSurface(DDSURFACEDESC* desc, IDirectDrawSurface** out, void* outer) {
    if (desc == nullptr || out == nullptr || outer != nullptr) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (desc->size != sizeof(DDSURFACEDESC)) return DDERR_INVALIDPARAMS;
    // Without DDSD_CAPS the caps field is ignored and a plain surface is made.
    const DWORD caps = (desc->flags & DDSD_CAPS) ? desc->caps : 0;
    DisplaySurface* made = nullptr;
    HRESULT result;
    if (caps & DDSCAPS_PRIMARYSURFACE) {
        result = CreatePrimary(*desc, &made);
    } else if (caps & DDSCAPS_ZBUFFER) {
        result = CreateZBufferSurface(*desc, &made);
    } else {
        result = CreatePlainSurface(*desc, &made);
    }
    if (result != DD_OK) return result;
    // Only roots are recorded; back buffers and mip levels are reached through next_.
    surfaces_.push_back(made);
    *out = made;
    return DD_OK;
}

HRESULT DisplayDevice::CreatePrimary(const DDSURFACEDESC& desc, DisplaySurface** out) {
    // One primary per device until the current one is destroyed and Forget clears it.
    if (primary_ != nullptr) return DDERR_PRIMARYSURFACEALREADYEXISTS;
    // A primary takes the mode's size, so giving a width or height is an error.
    if (desc.flags & (DDSD_WIDTH | DDSD_HEIGHT)) return DDERR_INVALIDPARAMS;
    const DWORD caps = desc.caps;
    const bool flip = (caps & DDSCAPS_FLIP) != 0;
    // Flipping needs the complex cap and an explicit, nonzero back-buffer count.
    if (flip && (!(caps & DDSCAPS_COMPLEX) || !(desc.flags & DDSD_BACKBUFFERCOUNT) ||
                 desc.backBufferCount == 0)) {
        return DDERR_INVALIDCAPS;
    }
    // Only a single back buffer is supported.
    if (flip && desc.backBufferCount > 1) return DDERR_UNSUPPORTED;

    DDSURFACEDESC shape;
    shape.width = mode_.width;
    shape.height = mode_.height;
    ModeFormat(shape);
    // Of the caller's caps, only flip, complex and 3D device pass through to the surface.
    const DWORD kept = caps & (DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE);
    shape.caps =
        DDSCAPS_PRIMARYSURFACE | DDSCAPS_VIDEOMEMORY | kept | (flip ? DDSCAPS_FRONTBUFFER : 0);
    size_t videoBytes = SurfaceBytes(shape);
    // When the back buffer also sits in video memory, the reservation covers both buffers and is
    // held by the primary alone.
    if (flip && config_.backBufferInVideoMemory) videoBytes *= 2;
    bool reserved = false;
    DWORD placed = DDSCAPS_VIDEOMEMORY;
    // mustBeVideo is true, so a primary never falls back to system memory; a full video memory
    // fails creation.
    const HRESULT room = PlaceInMemory(placed, true, videoBytes, &reserved);
    if (room != DD_OK) return room;
    auto* primary = new DisplaySurface(this, shape, nullptr);
    if (reserved) primary->videoBytes_ = videoBytes;
    if (flip) {
        DDSURFACEDESC back = shape;
        back.caps = DDSCAPS_BACKBUFFER | kept |
                    (config_.backBufferInVideoMemory ? DDSCAPS_VIDEOMEMORY : DDSCAPS_SYSTEMMEMORY);
        // The back buffer is owned through next_ and points back at the primary as its root, so it
        // is freed with the primary.
        primary->next_.reset(new DisplaySurface(this, back, primary));
    }
    primary_ = primary;
    // Records the memory the primary starts with; GetGDISurface follows it through flips and
    // moves.
    gdiMemory_ = primary->memory_;
    // The newest primary becomes the one PresentDisplay shows.
    gShownDevice = this;
    *out = primary;
    return DD_OK;
}

HRESULT DisplayDevice::CreateZBufferSurface(const DDSURFACEDESC& desc, DisplaySurface** out) {
    const DWORD needed = DDSD_WIDTH | DDSD_HEIGHT | DDSD_ZBUFFERBITDEPTH;
    // Width, height and depth must all be given.
    if ((desc.flags & needed) != needed) return DDERR_INVALIDPARAMS;
    if (desc.width == 0 || desc.height == 0 || desc.width > kMaxSurfaceSide ||
        desc.height > kMaxSurfaceSide) {
        return DDERR_INVALIDPARAMS;
    }
    if (!ValidBitCount(desc.zBufferBitDepth)) return DDERR_INVALIDPIXELFORMAT;
    DDSURFACEDESC shape;
    shape.width = desc.width;
    shape.height = desc.height;
    shape.bitCount = desc.zBufferBitDepth;
    shape.zBufferBitDepth = desc.zBufferBitDepth;
    // Video memory is used only if the driver puts z-buffers there and the caller did not ask for
    // system memory.
    const bool video = config_.zBufferInVideoMemory && (desc.caps & DDSCAPS_SYSTEMMEMORY) == 0;
    DWORD placed = video ? DDSCAPS_VIDEOMEMORY : DDSCAPS_SYSTEMMEMORY;
    bool reserved = false;
    const size_t bytes = SurfaceBytes(shape);
    const HRESULT room =
        PlaceInMemory(placed, (desc.caps & DDSCAPS_VIDEOMEMORY) != 0, bytes, &reserved);
    if (room != DD_OK) return room;
    // The requested memory flags are replaced by where the buffer actually went.
    shape.caps = (desc.caps & ~(DDSCAPS_VIDEOMEMORY | DDSCAPS_SYSTEMMEMORY)) | placed;
    *out = new DisplaySurface(this, shape, nullptr);
    // The reservation is remembered so the destructor can give it back.
    if (reserved) (*out)->videoBytes_ = bytes;
    return DD_OK;
}

HRESULT DisplayDevice::CreatePlainSurface(const DDSURFACEDESC& desc, DisplaySurface** out) {
    // Both width and height must be given and each must lie within 1 to kMaxSurfaceSide.
    if ((desc.flags & (DDSD_WIDTH | DDSD_HEIGHT)) != (DDSD_WIDTH | DDSD_HEIGHT) ||
        desc.width == 0 || desc.height == 0 || desc.width > kMaxSurfaceSide ||
        desc.height > kMaxSurfaceSide) {
        return DDERR_INVALIDPARAMS;
    }
    DDSURFACEDESC shape;
    shape.width = desc.width;
    shape.height = desc.height;
    // An explicit format is taken as given, including alpha and pixel flags; otherwise the mode's
    // format is used.
    if (desc.flags & DDSD_PIXELFORMAT) {
        if (!ValidBitCount(desc.bitCount)) return DDERR_INVALIDPIXELFORMAT;
        shape.bitCount = desc.bitCount;
        shape.redMask = desc.redMask;
        shape.greenMask = desc.greenMask;
        shape.blueMask = desc.blueMask;
        shape.alphaMask = desc.alphaMask;
        shape.pixelFlags = desc.pixelFlags;
    } else {
        ModeFormat(shape);
    }
    // Without caps the surface is off-screen plain; any surface not asking for system memory is
    // marked as video memory.
    const DWORD caps = (desc.flags & DDSD_CAPS) ? desc.caps : DDSCAPS_OFFSCREENPLAIN;
    const bool system = (caps & DDSCAPS_SYSTEMMEMORY) != 0;
    shape.caps = (caps & ~(DDSCAPS_VIDEOMEMORY | DDSCAPS_SYSTEMMEMORY)) |
                 (system ? DDSCAPS_SYSTEMMEMORY : DDSCAPS_VIDEOMEMORY);

    uint32_t levels = 1;
    if (caps & DDSCAPS_MIPMAP) {
        // Mip maps need the hardware caps to list them.
        if (!(config_.hardwareCaps.surfaceCaps.caps & DDSCAPS_MIPMAP)) return DDERR_NOMIPMAPHW;
        uint32_t possible = 1;
        // Counts one level per halving until the side reaches 1; a largest side of 256 gives 9
        // levels, 640 gives 10.
        for (uint32_t side = std::max(shape.width, shape.height); side > 1; side >>= 1) {
            ++possible;
        }
        levels = (desc.flags & DDSD_MIPMAPCOUNT) ? desc.mipMapCount : possible;
        // An explicit count of zero or beyond the full chain is rejected; with no count the full
        // chain is made.
        if (levels == 0 || levels > possible) return DDERR_INVALIDPARAMS;
    }
    shape.mipMapCount = (caps & DDSCAPS_MIPMAP) ? levels : 0;
    size_t bytes = 0;
    DDSURFACEDESC level = shape;
    // All levels are reserved as one block; for 256 by 256 at 16 bits, 131072 + 32768 + ... down
    // to the 1 by 1 level, plus extraPitchBytes per row.
    for (uint32_t n = 0; n < levels; ++n) {
        bytes += SurfaceBytes(level);
        level.width = std::max<uint32_t>(1, level.width / 2);
        level.height = std::max<uint32_t>(1, level.height / 2);
    }
    // Only the memory placement bits are handed to PlaceInMemory, which may rewrite them to system
    // memory.
    DWORD placed = shape.caps & (DDSCAPS_VIDEOMEMORY | DDSCAPS_SYSTEMMEMORY |
                                 DDSCAPS_NONLOCALVIDMEM | DDSCAPS_LOCALVIDMEM);
    bool reserved = false;
    const HRESULT room = PlaceInMemory(placed, (caps & DDSCAPS_VIDEOMEMORY) != 0, bytes, &reserved);
    if (room != DD_OK) return room;
    shape.caps = (shape.caps & ~(DDSCAPS_VIDEOMEMORY | DDSCAPS_SYSTEMMEMORY |
                                 DDSCAPS_NONLOCALVIDMEM | DDSCAPS_LOCALVIDMEM)) |
                 placed;
    auto* root = new DisplaySurface(this, shape, nullptr);
    if (reserved) {
        root->videoBytes_ = bytes;
        // Remembered so GiveBack returns the bytes to the pool they came from.
        root->nonLocal_ = (placed & DDSCAPS_NONLOCALVIDMEM) != 0;
    }
    DisplaySurface* last = root;
    for (uint32_t level = 1; level < levels; ++level) {
        // Each level halves the previous one, never below 1, and its mipMapCount is the number of
        // levels from it to the end of the chain.
        DDSURFACEDESC smaller = last->shape_;
        smaller.width = std::max<uint32_t>(1, smaller.width / 2);
        smaller.height = std::max<uint32_t>(1, smaller.height / 2);
        smaller.mipMapCount = levels - level;
        // Every level points at the root, so its Release never deletes it and it dies with the
        // root.
        last->next_.reset(new DisplaySurface(this, smaller, root));
        last = last->next_.get();
    }
    *out = root;
    return DD_OK;
}

HRESULT DisplayDevice::CreatePalette(DWORD flags, PALETTEENTRY* entries, IDirectDrawPalette** out,
                                     void* outer) {
    if (out == nullptr || entries == nullptr || outer != nullptr) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    // Only 8-bit palettes are made, and they read 256 entries.
    if (!(flags & DDPCAPS_8BIT)) return DDERR_UNSUPPORTED;
    *out = new DisplayPalette(entries);
    return DD_OK;
}

HRESULT DisplayDevice::GetGDISurface(IDirectDrawSurface** out) {
    if (out == nullptr) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    // Fails when the driver has no GDI surface or no primary exists.
    if (!config_.hasGdiSurface || primary_ == nullptr) return DDERR_NOTFOUND;
    // GDI keeps drawing into the memory the primary was made with, wherever flips moved it.
    DisplaySurface* gdi = primary_;
    // With swapping flips, an odd number of flips leaves the original memory in the back buffer,
    // which is then returned.
    if (primary_->next_ && primary_->next_->memory_ == gdiMemory_) gdi = primary_->next_.get();
    gdi->AddRef();
    *out = gdi;
    return DD_OK;
}

HRESULT DisplayDevice::WaitForVerticalBlank(DWORD flags, void*) {
    // Only waits for the start or end of a blank; other flags are unsupported, as is a driver
    // without a positive rate.
    if (flags != DDWAITVB_BLOCKBEGIN && flags != DDWAITVB_BLOCKEND) return DDERR_UNSUPPORTED;
    if (config_.refreshHz <= 0) return DDERR_UNSUPPORTED;
    // Blank k begins at tick ceil(k * 1000 / rate) and lasts a millisecond.
    const uint64_t hz = static_cast<uint64_t>(config_.refreshHz);
    const uint64_t now = GetTickCount();
    // k is the first blank after now; at 60 Hz and now = 1000, k = 61 and begin = ceil(61000 / 60)
    // = 1017.
    const uint64_t k = now * hz / 1000 + 1;
    uint64_t begin = (k * 1000 + hz - 1) / hz;
    if (begin <= now) begin = ((k + 1) * 1000 + hz - 1) / hz;
    // The end of the blank is one tick after its start, so that example waits until 1018 for
    // BLOCKEND.
    const uint64_t target = flags == DDWAITVB_BLOCKEND ? begin + 1 : begin;
    Sleep(static_cast<uint32_t>(target - now));
    return DD_OK;
}

HRESULT DisplayDevice::GetAvailableVidMem(DDSCAPS* caps, DWORD* total, DWORD* free) {
    if (caps == nullptr) return DDERR_INVALIDPARAMS;
    const DDCAPS& hw = config_.hardwareCaps;
    // Textures in video memory need 3D hardware; non-local memory needs a driver that has it.
    if ((caps->caps & DDSCAPS_TEXTURE) && !(hw.caps & DDCAPS_3D)) return DDERR_INVALIDCAPS;
    const bool nonLocal = (caps->caps & DDSCAPS_NONLOCALVIDMEM) != 0;
    // Non-local figures are only available when the driver reports non-local memory.
    if (nonLocal && !(hw.caps2 & DDCAPS2_NONLOCALVIDMEM)) return DDERR_INVALIDCAPS;
    const VideoMemoryFigures& memory = config_.videoMemory;
    if (total) *total = nonLocal ? memory.nonLocalTotal : memory.localTotal;
    if (free) {
        const DWORD figure = nonLocal ? memory.nonLocalFree : memory.localFree;
        const DWORD used = nonLocal ? nonLocalUsed_ : localUsed_;
        *free = figure > used ? figure - used : 0;
    }
    return DD_OK;
}

size_t DisplayDevice::SurfaceBytes(const DDSURFACEDESC& shape) const {
    // Rows are padded to four bytes, then extraPitchBytes is added; 3 pixels at 24 bits take 9
    // bytes, padded to 12.
    const size_t bytesPerPixel = (shape.bitCount + 7) / 8;
    const size_t pitch = ((shape.width * bytesPerPixel + 3) & ~size_t{3}) +
                         static_cast<size_t>(std::max(0, config_.extraPitchBytes));
    return pitch * shape.height;
}

bool DisplayDevice::Reserve(bool nonLocal, size_t bytes) {
    const DWORD figure =
        nonLocal ? config_.videoMemory.nonLocalFree : config_.videoMemory.localFree;
    DWORD& used = nonLocal ? nonLocalUsed_ : localUsed_;
    // Checks used > figure - bytes so used + bytes cannot wrap; with figure 1000 and used 600, a
    // request of 500 fails.
    if (bytes > figure || used > figure - bytes) return false;
    used += static_cast<DWORD>(bytes);
    return true;
}

void DisplayDevice::GiveBack(bool nonLocal, size_t bytes) {
    DWORD& used = nonLocal ? nonLocalUsed_ : localUsed_;
    // Never lets the count fall below zero, whatever is given back.
    used -= std::min<DWORD>(used, static_cast<DWORD>(bytes));
}

HRESULT DisplayDevice::PlaceInMemory(DWORD& caps, bool mustBeVideo, size_t bytes, bool* reserved) {
    *reserved = false;
    // With tracking off, or for a system-memory request, nothing is reserved and caps are left as
    // they are.
    if (!config_.trackVideoMemory || (caps & DDSCAPS_VIDEOMEMORY) == 0) return DD_OK;
    const bool nonLocal = (caps & DDSCAPS_NONLOCALVIDMEM) != 0;
    if (Reserve(nonLocal, bytes)) {
        *reserved = true;
        return DD_OK;
    }
    // If the reservation fails, an explicit video request fails; any other request is moved to
    // system memory by rewriting caps.
    if (mustBeVideo) return DDERR_OUTOFVIDEOMEMORY;
    caps = (caps & ~(DDSCAPS_VIDEOMEMORY | DDSCAPS_NONLOCALVIDMEM | DDSCAPS_LOCALVIDMEM)) |
           DDSCAPS_SYSTEMMEMORY;
    return DD_OK;
}

// Marks every root and every chain member lost; Lock, Flip and present then refuse them until
// Restore.
void DisplayDevice::LoseSurfaces() {
    for (DisplaySurface* surface : surfaces_) {
        for (DisplaySurface* s = surface; s != nullptr; s = s->next_.get())
            s->lost_ = true;
    }
}

bool DisplayDevice::PresentPrimary() {
    DisplaySurface* front = primary_;
    // Nothing is shown without a primary, or while it is lost.
    if (front == nullptr || front->lost_ || front->memory_ == nullptr) return false;
    const DDSURFACEDESC& shape = front->shape_;
    FrameView view;
    view.width = static_cast<int>(shape.width);
    view.height = static_cast<int>(shape.height);
    if (shape.bitCount == 16) {
        view.pixels = front->memory_;
        view.pitch = front->pitch_;
        // A green mask of 0x03E0 is the 5-5-5 layout; any other 16-bit mask is passed as 5-6-5.
        view.layout = shape.greenMask == 0x03E0 ? PixelLayout::Rgb555 : PixelLayout::Rgb565;
        return GetBackend().Present(view);
    }
    // Other depths are shown as 5-6-5.
    PALETTEENTRY palette[256] = {};
    // A palette set through SetPalette is always 8-bit, since only 8-bit surfaces accept one.
    if (front->palette_) front->palette_->GetEntries(0, 0, 256, palette);
    // The converted frame lives in scratch_, reused between presents.
    scratch_.resize(static_cast<size_t>(view.width) * view.height);
    const int bytes = static_cast<int>(shape.bitCount / 8);
    for (int y = 0; y < view.height; ++y) {
        const uint8_t* row = front->memory_ + static_cast<size_t>(y) * front->pitch_;
        uint16_t* to = &scratch_[static_cast<size_t>(y) * view.width];
        for (int x = 0; x < view.width; ++x) {
            const uint8_t* p = row + static_cast<size_t>(x) * bytes;
            if (bytes == 1) {
                to[x] = To565(palette[*p].red, palette[*p].green, palette[*p].blue);
            } else {
                // 24- and 32-bit pixels are read as blue, green, red at bytes 0, 1 and 2; a 32-bit
                // pixel's fourth byte is skipped.
                to[x] = To565(p[2], p[1], p[0]);
            }
        }
    }
    view.pixels = scratch_.data();
    // The scratch rows are packed, two bytes per pixel with no padding.
    view.pitch = static_cast<std::ptrdiff_t>(view.width) * 2;
    view.layout = PixelLayout::Rgb565;
    return GetBackend().Present(view);
}

// Called by a root surface's destructor to drop it from the list.
void DisplayDevice::Forget(DisplaySurface* surface) {
    surfaces_.erase(std::remove(surfaces_.begin(), surfaces_.end(), surface), surfaces_.end());
    // Clearing primary_ allows a new primary to be made, and clears the GDI memory that followed
    // it.
    if (primary_ == surface) {
        primary_ = nullptr;
        gdiMemory_ = nullptr;
    }
}

// ---- surfaces ------------------------------------------------------------------------------

DisplaySurface::DisplaySurface(DisplayDevice* device, const DDSURFACEDESC& shape,
                               DisplaySurface* root)
    : device_(device), root_(root), shape_(shape), madeInMode_(device->mode_) {
    // The memory lives in memory_; the description's pointer is filled in only by FillDesc and
    // Lock.
    shape_.surface = nullptr;
    // Pitch and memory come from the shape, so the shape must be complete before this runs.
    AllocateMemory();
}

DisplaySurface::~DisplaySurface() {
    // Only the surface that made a reservation holds videoBytes_, so each reservation is given
    // back once.
    if (videoBytes_ != 0) device_->GiveBack(nonLocal_, videoBytes_);
    // Destroys the rest of the chain before this surface's own attachments and palette are
    // released.
    next_.reset();
    DropAttachments(true);
    if (palette_) palette_->Release();
    // Only roots were recorded by the device, so only they are forgotten.
    if (root_ == nullptr) device_->Forget(this);
}

void DisplaySurface::AllocateMemory() {
    const int bytesPerPixel = static_cast<int>((shape_.bitCount + 7) / 8);
    // Same padding as SurfaceBytes, so a surface's memory matches what was reserved for it.
    pitch_ = ((static_cast<int>(shape_.width) * bytesPerPixel + 3) & ~3) +
             device_->config_.extraPitchBytes;
    const size_t bytes = static_cast<size_t>(pitch_) * shape_.height;
    // At least one byte, so a surface always has a non-null memory_; every block stays in blocks_
    // for the surface's lifetime.
    blocks_.push_back(std::make_unique<uint8_t[]>(std::max<size_t>(bytes, 1)));
    memory_ = blocks_.back().get();
}

void DisplaySurface::MoveMemory() {
    // Memory a caller supplied through SetSurfaceDesc is never moved.
    if (clientMemory_) return;
    uint8_t* old = memory_;
    const size_t bytes = static_cast<size_t>(pitch_) * shape_.height;
    // The old block stays in blocks_, so pointers from earlier locks still point at allocated
    // memory while new locks see the copy.
    blocks_.push_back(std::make_unique<uint8_t[]>(std::max<size_t>(bytes, 1)));
    memory_ = blocks_.back().get();
    std::memcpy(memory_, old, bytes);
    // Keeps GetGDISurface pointing at the surface that holds the original primary memory.
    if (device_->gdiMemory_ == old) device_->gdiMemory_ = memory_;
}

void DisplaySurface::FillDesc(DDSURFACEDESC* desc) const {
    // The caller's size field is kept; everything else comes from the shape.
    const uint32_t size = desc->size;
    *desc = shape_;
    desc->size = size;
    desc->pitch = pitch_;
    desc->flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
    if (shape_.caps & DDSCAPS_ZBUFFER) desc->flags |= DDSD_ZBUFFERBITDEPTH;
    if (shape_.caps & DDSCAPS_MIPMAP) desc->flags |= DDSD_MIPMAPCOUNT;
    if (shape_.caps & DDSCAPS_FRONTBUFFER) {
        desc->flags |= DDSD_BACKBUFFERCOUNT;
        // Only a flipping primary carries the front-buffer cap, and it always has exactly one back
        // buffer.
        desc->backBufferCount = 1;
    }
    // Only memory the caller supplied is reported outside a lock.
    if (clientMemory_) {
        desc->flags |= DDSD_LPSURFACE;
        desc->surface = memory_;
    }
}

HRESULT DisplaySurface::GetSurfaceDesc(DDSURFACEDESC* desc) {
    // The caller's size must match exactly.
    if (desc == nullptr || desc->size != sizeof(DDSURFACEDESC)) return DDERR_INVALIDPARAMS;
    FillDesc(desc);
    return DD_OK;
}

HRESULT DisplaySurface::Lock(DDSURFACEDESC* desc, uint32_t) {
    if (desc == nullptr) return DDERR_INVALIDPARAMS;
    // Lost surfaces and injected lock failures both report a lost surface.
    if (lost_ || failLocks_) return DDERR_SURFACELOST;
    if (moveOnNextLock_) {
        // A one-shot hook: the next lock sees memory at a new address, with the old contents
        // copied.
        MoveMemory();
        moveOnNextLock_ = false;
    }
    FillDesc(desc);
    // A lock always reports the memory, unlike GetSurfaceDesc.
    desc->surface = memory_;
    // Locks nest; each Unlock undoes one, and Flip refuses while any remain.
    ++locks_;
    return DD_OK;
}

HRESULT DisplaySurface::Unlock(void*) {
    // The pointer argument is ignored; only the count matters.
    if (locks_ == 0) return DDERR_NOTLOCKED;
    --locks_;
    return DD_OK;
}

uint32_t DisplaySurface::AddRef() {
    return ++refs_;
}

uint32_t DisplaySurface::Release() {
    // Members of a complex surface live as long as its root.
    if (root_ != nullptr) return refs_ > 0 ? --refs_ : 0;
    if (--refs_ > 0) return refs_;
    delete this;
    return 0;
}

HRESULT DisplaySurface::QueryInterface(const GUID& iid, void** out) {
    if (out == nullptr) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (iid == IID_IDirect3DTexture2) {
        // The Direct3D texture interface is only offered for surfaces with the texture cap;
        // CreateDirect3DTexture supplies the result.
        if (!(shape_.caps & DDSCAPS_TEXTURE)) return E_NOINTERFACE;
        return CreateDirect3DTexture(device_, this, out);
    }
    // Both surface interfaces are this same object.
    if (!(iid == IID_IDirectDrawSurface) && !(iid == IID_IDirectDrawSurface3)) {
        return E_NOINTERFACE;
    }
    AddRef();
    *out = static_cast<IDirectDrawSurface*>(this);
    return DD_OK;
}

HRESULT DisplaySurface::GetCaps(DDSCAPS* caps) {
    if (caps == nullptr) return DDERR_INVALIDPARAMS;
    caps->caps = shape_.caps;
    return DD_OK;
}

HRESULT DisplaySurface::GetPixelFormat(DDPIXELFORMAT* format) {
    if (format == nullptr || format->size != sizeof(DDPIXELFORMAT)) return DDERR_INVALIDPARAMS;
    // Precedence: z-buffer, then explicit pixel flags from creation, then 8-bit as
    // palette-indexed, otherwise plain RGB.
    format->flags = (shape_.caps & DDSCAPS_ZBUFFER) ? DDPF_ZBUFFER
                    : shape_.pixelFlags != 0        ? shape_.pixelFlags
                    : shape_.bitCount == 8          ? DDPF_RGB | DDPF_PALETTEINDEXED8
                                                    : DDPF_RGB;
    format->alphaMask = shape_.alphaMask;
    format->rgbBitCount = shape_.bitCount;
    format->redMask = shape_.redMask;
    format->greenMask = shape_.greenMask;
    format->blueMask = shape_.blueMask;
    return DD_OK;
}

HRESULT DisplaySurface::GetAttachedSurface(DDSCAPS* caps, IDirectDrawSurface** out) {
    // Zero caps would match anything, so they are rejected.
    if (caps == nullptr || out == nullptr || caps->caps == 0) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    const DWORD wanted = caps->caps;
    // The chain comes first, so asking a flipping primary for the back-buffer cap returns its back
    // buffer, and a mip level returns the next smaller one; every wanted bit must be present.
    if (next_ && (next_->shape_.caps & wanted) == wanted) {
        next_->AddRef();
        *out = next_.get();
        return DD_OK;
    }
    // Then the attached z-buffer is searched through its own GetCaps.
    for (IDirectDrawSurface* surface : attached_) {
        DDSCAPS has;
        // Returned surfaces get a reference the caller must release.
        if (surface->GetCaps(&has) == DD_OK && (has.caps & wanted) == wanted) {
            surface->AddRef();
            *out = surface;
            return DD_OK;
        }
    }
    return DDERR_NOTFOUND;
}

HRESULT DisplaySurface::AddAttachedSurface(IDirectDrawSurface* surface) {
    if (surface == nullptr) return DDERR_INVALIDPARAMS;
    // Attaching the same surface twice is an error.
    if (std::find(attached_.begin(), attached_.end(), surface) != attached_.end()) {
        return DDERR_SURFACEALREADYATTACHED;
    }
    // Only a z-buffer attaches, to a surface of the same display without one.
    DisplaySurface* other = AsDisplaySurface(surface);
    // Also refuses a surface from another device, a second attachment, and attaching to a
    // z-buffer.
    if (other == nullptr || other == this || other->device_ != device_ ||
        !(other->shape_.caps & DDSCAPS_ZBUFFER) || (shape_.caps & DDSCAPS_ZBUFFER) ||
        !attached_.empty()) {
        return DDERR_CANNOTATTACHSURFACE;
    }
    // The attachment holds a reference until it is deleted or dropped.
    surface->AddRef();
    attached_.push_back(surface);
    return DD_OK;
}

HRESULT DisplaySurface::DeleteAttachedSurface(uint32_t, IDirectDrawSurface* surface) {
    // A null surface detaches and releases everything.
    if (surface == nullptr) {
        DropAttachments(true);
        return DD_OK;
    }
    auto found = std::find(attached_.begin(), attached_.end(), surface);
    if (found == attached_.end()) return DDERR_SURFACENOTATTACHED;
    // Removed from the list before Release, so the list is consistent if Release destroys the
    // surface.
    attached_.erase(found);
    surface->Release();
    return DD_OK;
}

void DisplaySurface::DropAttachments(bool release) {
    // Moved out first, so releases that reenter this surface see an empty list.
    std::vector<IDirectDrawSurface*> dropped = std::move(attached_);
    attached_.clear();
    if (release) {
        for (IDirectDrawSurface* surface : dropped)
            surface->Release();
    }
}

bool DisplaySurface::ChainBusy() const {
    // Only this surface and the next one are checked, which for a flipping primary is the whole
    // chain.
    return locks_ > 0 || (next_ && next_->locks_ > 0);
}

void DisplaySurface::CopyRowsFrom(const DisplaySurface& other) {
    // Copies the shorter pitch and the fewer rows, so surfaces of different shapes never overrun
    // each other.
    const size_t row = static_cast<size_t>(std::min(pitch_, other.pitch_));
    const uint32_t rows = std::min(shape_.height, other.shape_.height);
    for (uint32_t y = 0; y < rows; ++y) {
        std::memcpy(memory_ + static_cast<size_t>(y) * pitch_,
                    other.memory_ + static_cast<size_t>(y) * other.pitch_, row);
    }
}

HRESULT DisplaySurface::Flip(IDirectDrawSurface* target, uint32_t) {
    // Only a flipping primary has the front-buffer cap and a back buffer to flip with.
    if (!(shape_.caps & DDSCAPS_FRONTBUFFER) || !next_) return DDERR_NOTFLIPPABLE;
    // The target may be omitted or must be this surface's own back buffer.
    if (target != nullptr && target != next_.get()) return DDERR_INVALIDPARAMS;
    if (lost_ || next_->lost_) return DDERR_SURFACELOST;
    if (ChainBusy()) return DDERR_SURFACEBUSY;
    if (device_->config_.flipSwapsMemory) {
        // Memory and its owning blocks swap together, so each surface still owns the memory it
        // points to.
        std::swap(memory_, next_->memory_);
        std::swap(blocks_, next_->blocks_);
    } else {
        // Otherwise the front keeps its memory and takes a copy of the back buffer's rows.
        CopyRowsFrom(*next_);
    }
    ++flips_;
    // Flipping the device's primary shows the new front at once.
    if (device_->primary_ == this) device_->PresentPrimary();
    return DD_OK;
}

HRESULT DisplaySurface::IsLost() {
    return lost_ ? DDERR_SURFACELOST : DD_OK;
}

HRESULT DisplaySurface::Restore() {
    // A primary made in one mode cannot be restored in another; it stays lost until the mode
    // returns.
    if ((shape_.caps & DDSCAPS_PRIMARYSURFACE) && !SameMode(madeInMode_, device_->mode_)) {
        return DDERR_WRONGMODE;
    }
    // Restores the whole chain from this surface on.
    for (DisplaySurface* s = this; s != nullptr; s = s->next_.get()) {
        // restoreMovesMemory makes restored surfaces appear at a new address with their old
        // contents.
        if (s->lost_ && device_->config_.restoreMovesMemory) s->MoveMemory();
        s->lost_ = false;
    }
    return DD_OK;
}

HRESULT DisplaySurface::SetSurfaceDesc(DDSURFACEDESC* desc, uint32_t) {
    // Only standalone surfaces that are neither primary nor z-buffer can take caller memory.
    if (root_ != nullptr || next_ || (shape_.caps & (DDSCAPS_PRIMARYSURFACE | DDSCAPS_ZBUFFER))) {
        return DDERR_INVALIDSURFACETYPE;
    }
    // Caller memory is mandatory; size and format are optional overrides.
    if (desc == nullptr || !(desc->flags & DDSD_LPSURFACE) || desc->surface == nullptr) {
        return DDERR_INVALIDPARAMS;
    }
    DDSURFACEDESC shape = shape_;
    if (desc->flags & DDSD_WIDTH) shape.width = desc->width;
    if (desc->flags & DDSD_HEIGHT) shape.height = desc->height;
    if (desc->flags & DDSD_PIXELFORMAT) {
        if (!ValidBitCount(desc->bitCount)) return DDERR_INVALIDPIXELFORMAT;
        shape.bitCount = desc->bitCount;
        shape.redMask = desc->redMask;
        shape.greenMask = desc->greenMask;
        shape.blueMask = desc->blueMask;
    }
    const int rowBytes = static_cast<int>(shape.width * ((shape.bitCount + 7) / 8));
    // Without a pitch, rows are taken unpadded; 100 pixels at 16 bits gives 200, and any smaller
    // explicit pitch is rejected.
    const int pitch = (desc->flags & DDSD_PITCH) ? desc->pitch : rowBytes;
    if (shape.width == 0 || shape.height == 0 || pitch < rowBytes) return DDERR_INVALIDPARAMS;
    // From here the surface draws into caller memory, which FillDesc reports and MoveMemory leaves
    // alone.
    shape_ = shape;
    pitch_ = pitch;
    memory_ = static_cast<uint8_t*>(desc->surface);
    clientMemory_ = true;
    return DD_OK;
}

HRESULT DisplaySurface::SetPalette(IDirectDrawPalette* palette) {
    // Only 8-bit surfaces accept a palette.
    if (shape_.bitCount != 8) return DDERR_NOTPALETTIZED;
    // The new palette gains a reference before the old loses one, so setting the same palette
    // again keeps it alive.
    if (palette) palette->AddRef();
    if (palette_) palette_->Release();
    palette_ = palette;
    return DD_OK;
}

HRESULT DisplaySurface::SetColorKey(uint32_t flags, DDCOLORKEY* key) {
    if (!(flags & DDCKEY_SRCBLT)) return DDERR_INVALIDPARAMS;
    // Only source-blit keys are held; a null key removes the current one.
    hasColorKey_ = key != nullptr;
    if (key) colorKey_ = *key;
    return DD_OK;
}

HRESULT DisplaySurface::GetColorKey(uint32_t flags, DDCOLORKEY* key) {
    if (!(flags & DDCKEY_SRCBLT) || key == nullptr) return DDERR_INVALIDPARAMS;
    // Reports no key until one is set.
    if (!hasColorKey_) return DDERR_NOCOLORKEY;
    *key = colorKey_;
    return DD_OK;
}

// Returns the first attached z-buffer, or null when none is attached.
DisplaySurface* DisplaySurface::AttachedZBuffer() const {
    for (IDirectDrawSurface* surface : attached_) {
        DisplaySurface* z = AsDisplaySurface(surface);
        if (z && (z->shape_.caps & DDSCAPS_ZBUFFER)) return z;
    }
    return nullptr;
}

HRESULT DisplaySurface::GetPalette(IDirectDrawPalette** out) {
    if (out == nullptr) return DDERR_INVALIDPARAMS;
    *out = palette_;
    if (palette_ == nullptr) return DDERR_NOPALETTEATTACHED;
    // The caller gets its own reference to release.
    palette_->AddRef();
    return DD_OK;
}

}  // namespace plat
