/*
 * Wraps DirectDraw set-up for one display: Init enumerates the drivers into drivers[] (querying
 * their capabilities if asked), scores them against weighted criteria such as those
 * DriverCriteriaForRasterMode builds, and creates the DirectDraw and DirectDraw2 interfaces on the
 * chosen one, recording its display modes. The primary surface, an optional back buffer and a
 * z-buffer attached to that back buffer are then created and kept as members, together with the
 * memory addresses last seen by locking them, which flips swap and restores read again. ReleaseAll
 * undoes all of it, before Init starts and on destruction. The free functions load bitmaps and
 * palettes from the program's resources or from files.
 */
#include "windows/dd_video.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <span>
#include <vector>

#include "core/byte_reader.h"
#include "core/debug_log.h"
#include "platform/debug_output.h"
#include "platform/files.h"
#include "platform/resource_module.h"

using namespace plat;

DDVideo* pgDDVideo = nullptr;

namespace {

// Criterion types: the first three test the driver's GUID or its queried caps, the last two its
// name.
constexpr int kCriterionPrimary = 1;
constexpr int kCriterionSecondary = 2;
constexpr int kCriterion3D = 3;
constexpr int kCriterionName = 100;
constexpr int kCriterion3dfxName = 101;

// The colour count of a bitmap info header: none above 8 bits, else the used colours or all.
uint32_t BitmapColourCount(uint32_t headerSize, uint32_t bits, uint32_t used) {
    // Only bitmaps of 8 bits or fewer carry a table: 8 bits with no used count gives 256, 4 bits
    // gives 16, 24 bits gives 0, and a header under 40 bytes gives 0.
    if (headerSize < 40 || bits > 8) return 0;
    return used != 0 ? used : 1u << bits;
}

// A caps record of size 0 marks a driver whose caps were not queried; ScoreDriver reads that size
// for the 3-D criterion.
const DDCAPS kNoCaps = [] {
    DDCAPS caps;
    caps.size = 0;
    return caps;
}();

int CountBits(uint32_t value) {
    int n = 0;
    // Each step clears the lowest set bit, so 0x7C00 takes 5 steps.
    for (; value != 0; value &= value - 1)
        ++n;
    return n;
}

// Locks a surface only to learn where its memory lies now; null when it cannot be locked.
uint8_t* CurrentAddress(IDirectDrawSurface* surface, HRESULT* result = nullptr) {
    // The address is taken from the lock and returned after the unlock; a failed lock leaves its
    // code in *result and gives null, so callers keep the address they had.
    DDSURFACEDESC desc;
    const HRESULT locked = surface->Lock(&desc, DDLOCK_WAIT);
    if (result) *result = locked;
    if (locked != DD_OK) return nullptr;
    surface->Unlock(desc.surface);
    return static_cast<uint8_t*>(desc.surface);
}

}  // namespace

DDVideo::DDVideo() = default;

DDVideo::~DDVideo() {
    ReleaseAll();
}

// ---- set-up --------------------------------------------------------------------------------

HRESULT DDVideo::Init(HWND windowHandle, const DriverCriterion* criteria, int count,
                      DWORD cooperative, DWORD capsFlags) {
    // Earlier interfaces, surfaces and driver records go first, so Init may be called again.
    ReleaseAll();
    cooperativeFlags = cooperative;
    window = windowHandle;
    driverCapsFlags = capsFlags;
    // With no criteria the drivers are not enumerated at all and the primary display driver is
    // used.
    if (count > 0) {
        const HRESULT enumerated = DirectDrawEnumerateA(&DDVideo::EnumDriverCallback, this);
        if (enumerated < 0) return enumerated;
        chosenDriver = ChooseDriver(criteria, count);
    }
    // With no driver recorded there is nothing to choose: the primary display driver serves.
    return CreateDirectDraw(count > 0 && driverCount > 0);
}

BOOL DDVideo::EnumDriverCallback(GUID* guid, char* description, char* name, void* context) {
    auto* self = static_cast<DDVideo*>(context);
    DriverInfo& record = self->drivers[self->driverCount];
    // Bit 0x1 of the caps flags asks to query the primary display driver (null GUID), bit 0x2
    // every other one; a queried driver that cannot be created or answer GetCaps is skipped, not
    // recorded.
    const bool query =
        guid == nullptr ? (self->driverCapsFlags & 0x1) != 0 : (self->driverCapsFlags & 0x2) != 0;
    if (query) {
        IDirectDraw* probe = nullptr;
        if (DirectDrawCreate(guid, &probe, nullptr) < 0) return DDENUMRET_OK;
        DDCAPS hardware, emulation;
        const HRESULT caps = probe->GetCaps(&hardware, &emulation);
        probe->Release();
        if (caps < 0) return DDENUMRET_OK;
        record.hardwareCaps = hardware;
        record.emulationCaps = emulation;
    } else {
        // Not queried: both records all zero, the size field too.
        record.hardwareCaps = kNoCaps;
        record.emulationCaps = kNoCaps;
    }
    self->AddDriver(guid, description, name);
    // Enumeration stops once the table is full at kMaxDrivers.
    return self->driverCount >= kMaxDrivers ? DDENUMRET_CANCEL : DDENUMRET_OK;
}

void DDVideo::AddDriver(const GUID* guid, const char* description, const char* name) {
    DriverInfo& record = drivers[driverCount];
    // The GUID is copied to the heap and deleted by ReleaseAll; a null one, the primary display
    // driver, stays null.
    record.guid = guid ? new GUID(*guid) : nullptr;
    // Names and descriptions are cut to kMaxNameLength characters; a null one becomes empty.
    std::snprintf(record.name, sizeof(record.name), "%.*s", kMaxNameLength, name ? name : "");
    std::snprintf(record.description, sizeof(record.description), "%.*s", kMaxNameLength,
                  description ? description : "");
    ++driverCount;
}

// A positive weight adds to the score when its test holds; a negative weight makes the test a
// requirement, whose failure scores the driver 0, and adds nothing when it holds. Unknown types
// and a name criterion without a string are skipped. With mode -1's criteria and device X, a
// secondary 3-D driver named X scores 75 + 500 + 50 = 625, while a queried primary of another name
// without 3-D scores 25.
int DDVideo::ScoreDriver(const DriverInfo* record, const DriverCriterion* criteria, int count) {
    if (record == nullptr) return 0;
    int score = 0;
    for (int i = 0; i < count; ++i) {
        const DriverCriterion& criterion = criteria[i];
        bool holds;
        switch (criterion.type) {
            case kCriterionPrimary:
                holds = record->guid == nullptr;
                break;
            case kCriterionSecondary:
                holds = record->guid != nullptr;
                break;
            case kCriterion3D:
                // Unqueried caps (size 0) fail the 3-D test, which rejects the driver when the
                // weight is negative.
                if (record->hardwareCaps.size == 0) {
                    holds = false;
                } else if (record->hardwareCaps.caps & DDCAPS_3D) {
                    holds = true;
                } else {
                    // Queried caps without 3D neither add nor reject.
                    continue;
                }
                break;
            case kCriterionName:
                if (criterion.string == nullptr) continue;
                holds = strcasecmp(record->name, criterion.string) == 0;
                break;
            case kCriterion3dfxName:
                holds = strcasecmp(record->name, "mm3dfx") == 0 ||
                        strcasecmp(record->name, "R3D") == 0 ||
                        strcasecmp(record->name, "dd3dfx") == 0;
                break;
            default:
                continue;
        }
        if (holds) {
            if (criterion.weight > 0) score += criterion.weight;
        } else if (criterion.weight < 0) {
            return 0;
        }
    }
    return score;
}

int DDVideo::ChooseDriver(const DriverCriterion* criteria, int count) const {
    // Ties keep the earlier driver, and when every score is 0 driver 0 is chosen.
    if (driverCount <= 1) return 0;
    int best = 0;
    int bestScore = 0;
    for (int i = 0; i < driverCount; ++i) {
        const int score = ScoreDriver(&drivers[i], criteria, count);
        if (score > bestScore) {
            bestScore = score;
            best = i;
        }
    }
    return best;
}

HRESULT DDVideo::CreateDirectDraw(int useChosenDriver) {
    // The chosen driver's GUID only when drivers were enumerated; otherwise null, the primary
    // display driver.
    GUID* guid = useChosenDriver ? drivers[chosenDriver].guid : nullptr;
    HRESULT result = DirectDrawCreate(guid, &directDraw, nullptr);
    if (result < 0) return result;
    void* second = nullptr;
    result = directDraw->QueryInterface(IID_IDirectDraw2, &second);
    if (result < 0) return result;
    directDraw2 = static_cast<IDirectDraw2*>(second);
    // Modes are recorded before the cooperative level is set.
    directDraw2->EnumDisplayModes(0, nullptr, this, &DDVideo::EnumModeCallback);
    result = directDraw2->SetCooperativeLevel(window, cooperativeFlags);
    if (result < 0) return result;
    // fullScreen decides whether SetDisplayMode checks a mode against the recorded list.
    fullScreen = (cooperativeFlags & DDSCL_FULLSCREEN) ? 1 : 0;
    return DD_OK;
}

HRESULT DDVideo::EnumModeCallback(DDSURFACEDESC* mode, void* context) {
    auto* self = static_cast<DDVideo*>(context);
    // Modes under 15 bits per pixel are not recorded, so SetDisplayMode refuses them in full
    // screen; the table stops at kMaxModes.
    if (mode->bitCount < 15) return DDENUMRET_OK;
    self->modes[self->modeCount] = {static_cast<int32_t>(mode->width),
                                    static_cast<int32_t>(mode->height),
                                    static_cast<int32_t>(mode->bitCount)};
    ++self->modeCount;
    return self->modeCount >= kMaxModes ? DDENUMRET_CANCEL : DDENUMRET_OK;
}

HRESULT DDVideo::SetCooperativeLevel(DWORD flags) {
    if (directDraw == nullptr) return CO_E_NOTINITIALIZED;
    const HRESULT result = directDraw->SetCooperativeLevel(window, flags);
    if (result < 0) return result;
    // The flags are stored only when the call succeeds; SetCooperativeLevel2 does the same through
    // the second interface.
    cooperativeFlags = flags;
    return DD_OK;
}

HRESULT DDVideo::SetCooperativeLevel2(DWORD flags) {
    if (directDraw2 == nullptr) return CO_E_NOTINITIALIZED;
    const HRESULT result = directDraw2->SetCooperativeLevel(window, flags);
    if (result < 0) return result;
    cooperativeFlags = flags;
    return DD_OK;
}

HRESULT DDVideo::SetDisplayMode(int width, int height, int bits, int refresh, DWORD flags) {
    if (directDraw2 == nullptr) return CO_E_NOTINITIALIZED;
    // In full screen the mode must be one recorded at creation, and its index becomes currentMode
    // for ResetDisplayMode; in a window any mode is passed straight on.
    if (fullScreen) {
        int found = -1;
        for (int i = 0; i < modeCount && found < 0; ++i) {
            if (modes[i].width == width && modes[i].height == height && modes[i].bits == bits) {
                found = i;
            }
        }
        if (found < 0) return DDERR_INVALIDMODE;
        currentMode = found;
    }
    const HRESULT result = directDraw2->SetDisplayMode(width, height, bits, refresh, flags);
    return result != DD_OK ? result : DD_OK;
}

HRESULT DDVideo::ResetDisplayMode() {
    if (directDraw2 == nullptr) return CO_E_NOTINITIALIZED;
    // Sets the mode at currentMode again with the default refresh rate.
    const DisplayModeInfo& mode = modes[currentMode];
    return directDraw2->SetDisplayMode(mode.width, mode.height, mode.bits, 0, 0);
}

HRESULT DDVideo::CreatePrimarySurface(IDirectDrawSurface** out, DWORD flags) {
    if (directDraw2 == nullptr) return CO_E_NOTINITIALIZED;
    DDSURFACEDESC desc;
    desc.flags = DDSD_CAPS;
    desc.caps = DDSCAPS_PRIMARYSURFACE;
    // Bit 0x1 asks for a flip chain with one back buffer, bit 0x10 for a surface a 3-D device can
    // render to.
    if (flags & 0x1) {
        desc.flags |= DDSD_BACKBUFFERCOUNT;
        desc.backBufferCount = 1;
        desc.caps |= DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    }
    if (flags & 0x10) desc.caps |= DDSCAPS_3DDEVICE;
    HRESULT result = directDraw2->CreateSurface(&desc, &primarySurface, nullptr);
    if (result != DD_OK) return result;
    // The front address is recorded now so that CheckFlipSwap has something to compare with after
    // the first flip.
    if (uint8_t* address = CurrentAddress(primarySurface)) frontMemory = address;

    if (flags & 0x1) {
        DDSCAPS caps{DDSCAPS_BACKBUFFER};
        result = primarySurface->GetAttachedSurface(&caps, &backBufferSurface);
        if (result != DD_OK) return result;
        DDSURFACEDESC back;
        result = backBufferSurface->GetSurfaceDesc(&back);
        if (result != DD_OK) return result;
        backBufferInVideoMemory = (back.caps & DDSCAPS_VIDEOMEMORY) ? 1 : 0;
        if (uint8_t* address = CurrentAddress(backBufferSurface)) backMemory = address;
    }
    if (out) *out = primarySurface;
    // Ends by reading the pixel format, whose result becomes the call's result.
    return ReadPixelFormat();
}

HRESULT DDVideo::ReadPixelFormat() {
    if (primarySurface == nullptr) return CO_E_NOTINITIALIZED;
    DDPIXELFORMAT format;
    const HRESULT result = primarySurface->GetPixelFormat(&format);
    if (result != DD_OK) return result;
    bitCount = static_cast<int>(format.rgbBitCount);
    // A 16-bit format with masks 0x7C00, 0x03E0 and 0x001F counts 5 + 5 + 5 = 15; with 0xF800,
    // 0x07E0 and 0x001F it counts 16. Other depths keep the format's bit count and leave the masks
    // as they were.
    if (bitCount == 16) {
        // Counted from the masks, so that 5-5-5 reports 15.
        redMask = format.redMask;
        greenMask = format.greenMask;
        blueMask = format.blueMask;
        redBits = CountBits(redMask & 0xFFFF);
        greenBits = CountBits(greenMask & 0xFFFF);
        blueBits = CountBits(blueMask & 0xFFFF);
        bitCount = redBits + greenBits + blueBits;
    }
    return result;
}

// ---- surfaces ------------------------------------------------------------------------------

HRESULT DDVideo::CreateZBuffer(int depthBits, int width, int height, DWORD extraCaps,
                               IDirectDrawSurface** out) {
    // An existing z-buffer is kept: the call answers DD_OK and leaves *out unset.
    if (zBufferSurface != nullptr) return DD_OK;
    DDSURFACEDESC desc;
    desc.flags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_ZBUFFERBITDEPTH;
    desc.caps = DDSCAPS_ZBUFFER | extraCaps;
    desc.height = static_cast<uint32_t>(height);
    desc.width = static_cast<uint32_t>(width);
    desc.zBufferBitDepth = static_cast<uint32_t>(depthBits);
    HRESULT result = CreateSurface(&desc, &zBufferSurface, nullptr);
    if (result != DD_OK) return result;
    DDSURFACEDESC made;
    result = zBufferSurface->GetSurfaceDesc(&made);
    if (result != DD_OK) {
        ReleaseSurface(zBufferSurface);
        return result;
    }
    zBufferInVideoMemory = (made.caps & DDSCAPS_VIDEOMEMORY) ? 1 : 0;
    // When video memory was asked for but the driver placed the buffer elsewhere, it is released
    // and the call fails.
    if ((extraCaps & DDSCAPS_VIDEOMEMORY) && !zBufferInVideoMemory) {
        ReleaseSurface(zBufferSurface);
        return DDERR_OUTOFVIDEOMEMORY;
    }
    // Without a flip chain there is nothing to attach the z-buffer to.
    result = backBufferSurface ? backBufferSurface->AddAttachedSurface(zBufferSurface)
                               : CO_E_NOTINITIALIZED;
    if (result != DD_OK) {
        ReleaseSurface(zBufferSurface);
        return result;
    }
    if (out) *out = zBufferSurface;
    return DD_OK;
}

HRESULT DDVideo::CreateSurface(DDSURFACEDESC* desc, IDirectDrawSurface** out, void* outer) {
    if (directDraw2 == nullptr) return CO_E_NOTINITIALIZED;
    return directDraw2->CreateSurface(desc, out, outer);
}

HRESULT DDVideo::PrepareMipmapDesc(IDirectDrawSurface** out, DDSURFACEDESC* desc, int levels) {
    if (out == nullptr || desc == nullptr) return E_INVALIDARG;
    // Mipmaps need the chosen driver's hardware surface caps to include DDSCAPS_MIPMAP; the
    // caller's flags and caps are kept and the mipmap bits added.
    if (!HasSurfaceCaps(DDSCAPS_MIPMAP)) return E_NOTIMPL;
    desc->flags |= DDSD_CAPS | DDSD_MIPMAPCOUNT;
    desc->caps |= DDSCAPS_MIPMAP | DDSCAPS_COMPLEX | DDSCAPS_TEXTURE;
    desc->mipMapCount = static_cast<uint32_t>(levels);
    return DD_OK;
}

HRESULT DDVideo::CreateMipmapSurface(IDirectDrawSurface** out, DDSURFACEDESC* desc, int levels) {
    HRESULT result = PrepareMipmapDesc(out, desc, levels);
    if (result != DD_OK) return result;
    result = CreateSurface(desc, out, nullptr);
    return result != DD_OK ? result : DD_OK;
}

// Makes a surface over memory the caller owns: a 1 by 1 surface is created from a copy of the
// description, then SetSurfaceDesc, which the IDirectDrawSurface3 interface provides, points it at
// desc->surface with the caller's size, pitch and pixel format.
HRESULT DDVideo::CreateClientSurface(DDSURFACEDESC* desc, IDirectDrawSurface** out, void* outer) {
    if (directDraw2 == nullptr) return CO_E_NOTINITIALIZED;
    if (desc == nullptr || out == nullptr) return E_INVALIDARG;
    DDSURFACEDESC small = *desc;
    small.width = 1;
    small.height = 1;
    IDirectDrawSurface* made = nullptr;
    HRESULT result = directDraw2->CreateSurface(&small, &made, outer);
    if (result != DD_OK) return result;
    void* third = nullptr;
    result = made->QueryInterface(IID_IDirectDrawSurface3, &third);
    // The new interface holds its own reference; the creation's one is no longer needed.
    made->Release();
    if (result != DD_OK) return result;
    *out = static_cast<IDirectDrawSurface*>(third);
    DDSURFACEDESC client;
    client.flags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_LPSURFACE | DDSD_PIXELFORMAT;
    client.width = desc->width;
    client.height = desc->height;
    client.pitch = desc->pitch;
    client.surface = desc->surface;
    client.bitCount = desc->bitCount;
    client.redMask = desc->redMask;
    client.greenMask = desc->greenMask;
    client.blueMask = desc->blueMask;
    result = (*out)->SetSurfaceDesc(&client, 0);
    // On failure the third interface is released and *out cleared, so the caller is left nothing
    // to release.
    if (result != DD_OK) {
        (*out)->Release();
        *out = nullptr;
        return result;
    }
    return DD_OK;
}

HRESULT DDVideo::CreateClientMipmapSurface(IDirectDrawSurface** out, DDSURFACEDESC* desc,
                                           int levels) {
    const HRESULT result = PrepareMipmapDesc(out, desc, levels);
    if (result != DD_OK) return result;
    return CreateClientSurface(desc, out, nullptr);
}

// Nulls the caller's pointer, so a second release does nothing.
void DDVideo::ReleaseSurface(IDirectDrawSurface*& surface) {
    if (surface == nullptr) return;
    surface->Release();
    surface = nullptr;
}

void DDVideo::ReleaseZBuffer() {
    if (zBufferSurface == nullptr) return;
    // The z-buffer is detached from the back buffer before this reference goes.
    if (backBufferSurface) backBufferSurface->DeleteAttachedSurface(0, zBufferSurface);
    ReleaseSurface(zBufferSurface);
}

void DDVideo::ReleaseAll() {
    if (directDraw != nullptr) {
        if (directDraw2 != nullptr) {
            // The back buffer belongs to the primary's flip chain and goes with it.
            ReleaseSurface(primarySurface);
            backBufferSurface = nullptr;
            ReleaseSurface(zBufferSurface);
            directDraw2->Release();
            directDraw2 = nullptr;
        }
        directDraw->Release();
        directDraw = nullptr;
    }
    // Every slot's GUID copy is deleted and cleared, whatever driverCount is.
    for (DriverInfo& record : drivers) {
        delete record.guid;
        record.guid = nullptr;
    }
    driverCount = 0;
    modeCount = 0;
    // The addresses pointed into the surfaces just released.
    frontMemory = nullptr;
    backMemory = nullptr;
}

// ---- frames --------------------------------------------------------------------------------

HRESULT DDVideo::FlipPrimary(DWORD flags) {
    if (primarySurface == nullptr) return CO_E_NOTINITIALIZED;
    const HRESULT result = primarySurface->Flip(nullptr, flags);
    // The first flips also find out whether the driver swaps the buffers' memory; once that is
    // known, each successful flip swaps the recorded front and back addresses when it does.
    if (!swapKnown) CheckFlipSwap();
    if (result == DD_OK && addressesSwap) std::swap(frontMemory, backMemory);
    return result;
}

HRESULT DDVideo::Flip(DWORD flags) {
    return FlipPrimary(flags);
}

HRESULT DDVideo::CheckFlipSwap() {
    if (primarySurface == nullptr || backBufferSurface == nullptr) return CO_E_NOTINITIALIZED;
    HRESULT result;
    uint8_t* front = CurrentAddress(primarySurface, &result);
    if (result != DD_OK) return result;
    uint8_t* back = CurrentAddress(backBufferSurface, &result);
    // Surfaces that cannot be locked (lost) tell nothing; the next flip asks again.
    if (result != DD_OK) return result;
    // Run after a flip: if the locks still give the addresses recorded before it, the memory did
    // not move with the flip and addressesSwap is 0.
    addressesSwap = (front == frontMemory && back == backMemory) ? 0 : 1;
    swapKnown = 1;
    return DD_OK;
}

HRESULT DDVideo::ShowGdiSurface(DWORD flags) {
    IDirectDrawSurface* gdi = nullptr;
    const HRESULT result = GetGDISurface(&gdi);
    if (result != DD_OK) return result;
    // When GDI's surface already is the primary nothing changes; otherwise one flip of the chain
    // brings the other buffer to the front.
    if (gdi == primarySurface) return DD_OK;
    return FlipPrimary(flags);
}

HRESULT DDVideo::RestoreSurfaces() {
    if (primarySurface == nullptr) return CO_E_NOTINITIALIZED;
    HRESULT result;
    if (primarySurface->IsLost() == DDERR_SURFACELOST) {
        result = primarySurface->Restore();
        if (result != DD_OK) return result;
    }
    // A lost z-buffer is restored and attached again to the back buffer, looked up afresh through
    // GetBackBufferSurface; an attachment that survived counts as done.
    if (zBufferSurface != nullptr && zBufferSurface->IsLost() == DDERR_SURFACELOST) {
        result = zBufferSurface->Restore();
        if (result != DD_OK) return result;
        IDirectDrawSurface* back = nullptr;
        GetBackBufferSurface(&back);
        result = backBufferSurface ? backBufferSurface->AddAttachedSurface(zBufferSurface)
                                   : CO_E_NOTINITIALIZED;
        if (result != DD_OK && result != DDERR_SURFACEALREADYATTACHED) return result;
    }
    // Restored surfaces may lie elsewhere in memory, so the recorded addresses are read again.
    UpdateSurfacePointers();
    return DD_OK;
}

HRESULT DDVideo::UpdateSurfacePointers() {
    if (primarySurface == nullptr) return CO_E_NOTINITIALIZED;
    HRESULT result;
    // An address that cannot be read keeps its old value; the result is that of the last lock
    // tried.
    if (uint8_t* address = CurrentAddress(primarySurface, &result)) frontMemory = address;
    if (backBufferSurface != nullptr) {
        if (uint8_t* address = CurrentAddress(backBufferSurface, &result)) backMemory = address;
    }
    return result;
}

// ---- getters -------------------------------------------------------------------------------

HRESULT DDVideo::GetDD1Interface(IDirectDraw** out) {
    if (directDraw == nullptr) return CO_E_NOTINITIALIZED;
    if (out == nullptr) return E_INVALIDARG;
    *out = directDraw;
    return DD_OK;
}

HRESULT DDVideo::GetDD2Interface(IDirectDraw2** out) {
    if (out == nullptr) return E_INVALIDARG;
    if (directDraw2 == nullptr) return CO_E_NOTINITIALIZED;
    *out = directDraw2;
    return DD_OK;
}

HRESULT DDVideo::GetPrimarySurface(IDirectDrawSurface** out) {
    if (out == nullptr) return E_INVALIDARG;
    *out = primarySurface;
    return DD_OK;
}

HRESULT DDVideo::GetBackBufferSurface(IDirectDrawSurface** out) {
    if (out == nullptr) return E_INVALIDARG;
    if (primarySurface == nullptr) return CO_E_NOTINITIALIZED;
    DDSCAPS caps{DDSCAPS_BACKBUFFER};
    IDirectDrawSurface* back = nullptr;
    // The request's own result is not passed on; a failed one leaves the member as it was.
    if (primarySurface->GetAttachedSurface(&caps, &back) == DD_OK) backBufferSurface = back;
    *out = backBufferSurface;
    return DD_OK;
}

HRESULT DDVideo::GetZBufferSurface(IDirectDrawSurface** out) {
    if (out == nullptr) return E_INVALIDARG;
    *out = zBufferSurface;
    return DD_OK;
}

HRESULT DDVideo::GetGDISurface(IDirectDrawSurface** out) {
    if (directDraw2 == nullptr) return CO_E_NOTINITIALIZED;
    return directDraw2->GetGDISurface(out);
}

int DDVideo::GetPrimaryPitch() {
    // Without a primary surface the pitch is given as 1.
    if (primarySurface == nullptr) return 1;
    DDSURFACEDESC desc;
    primarySurface->GetSurfaceDesc(&desc);
    return desc.pitch;
}

DriverInfo* DDVideo::GetDriverInfo(int index) {
    return index >= 0 && index < driverCount ? &drivers[index] : nullptr;
}

// Every asked bit must be present: bits 0x3 against caps2 0x1 answer 0, and so does an
// out-of-range chosen driver.
int DDVideo::HasDriverCaps2(DWORD bits) {
    if (chosenDriver < 0 || chosenDriver >= driverCount) return 0;
    return (drivers[chosenDriver].hardwareCaps.caps2 & bits) == bits ? 1 : 0;
}

int DDVideo::HasSurfaceCaps(DWORD bits) {
    if (chosenDriver < 0 || chosenDriver >= driverCount) return 0;
    return (drivers[chosenDriver].hardwareCaps.surfaceCaps.caps & bits) == bits ? 1 : 0;
}

HRESULT DDVideo::QueryVideoMemory(DDSCAPS* caps, DWORD* total, DWORD* free) {
    if (caps == nullptr) return E_INVALIDARG;
    if (directDraw2 == nullptr) return CO_E_NOTINITIALIZED;
    return directDraw2->GetAvailableVidMem(caps, total, free);
}

// Reads one 16-bit value, low byte first, two bytes per point along the row; a missing buffer, a
// point off it, a depth under 16 bits or a lock that would have to wait all give 0.
int DDVideo::ReadZBufferValue(int x, int y) {
    if (zBufferSurface == nullptr) return 0;
    DDSURFACEDESC desc;
    if (zBufferSurface->GetSurfaceDesc(&desc) != DD_OK) return 0;
    // A point off the buffer has no value.
    if (x < 0 || y < 0 || x >= static_cast<int>(desc.width) || y >= static_cast<int>(desc.height) ||
        desc.bitCount < 16) {
        return 0;
    }
    if (zBufferSurface->Lock(&desc, DDLOCK_NOWAIT) != DD_OK) return 0;
    const uint8_t* at =
        static_cast<const uint8_t*>(desc.surface) + static_cast<ptrdiff_t>(desc.pitch) * y + 2 * x;
    const int value = at[0] | (at[1] << 8);
    zBufferSurface->Unlock(desc.surface);
    return value;
}

// Sets each row's width times bytes per pixel to 0x7F and leaves the pitch's padding alone: a
// 640-wide 16-bit surface gets 1280 bytes a row. Width and height are read before the lock, which
// rewrites the description.
int DDVideo::FillSurfaceGrey(IDirectDrawSurface* surface) {
    if (surface == nullptr) return 1;
    DDSURFACEDESC desc;
    if (surface->GetSurfaceDesc(&desc) != DD_OK || desc.surface == nullptr) return 0;
    const uint32_t width = desc.width;
    const uint32_t height = desc.height;
    if (surface->Lock(&desc, DDLOCK_NOWAIT) != DD_OK) return 0;
    auto* row = static_cast<uint8_t*>(desc.surface);
    const size_t rowBytes = static_cast<size_t>(width) * (desc.bitCount / 8);
    for (uint32_t y = 0; y < height; ++y, row += desc.pitch)
        std::memset(row, 0x7F, rowBytes);
    surface->Unlock(desc.surface);
    return 0;
}

// Fills at most four criteria and the caps flags for Init. Modes -1 and 2 query every driver and
// favour a secondary one, with 3-D preferred (75) under -1 and required under 2, and a driver
// named as videoDevice weighing 500 or 100; mode 1 requires the primary display driver and favours
// 3-D; any other mode just requires the primary.
int DriverCriteriaForRasterMode(int rasterMode, const char* videoDevice,
                                DriverCriterion criteria[4], DWORD* driverCapsFlags) {
    const bool named = videoDevice != nullptr && videoDevice[0] != '\0';
    int n = 0;
    auto add = [&](int type, int weight, const char* text = nullptr) {
        criteria[n++] = {type, text, weight};
    };
    if (rasterMode == -1 || rasterMode == 2) {
        add(kCriterion3D, rasterMode == -1 ? 75 : -1);
        if (named) add(kCriterionName, rasterMode == -1 ? 500 : 100, videoDevice);
        add(kCriterionSecondary, 50);
        add(kCriterionPrimary, 25);
        *driverCapsFlags = 3;
    } else if (rasterMode == 1) {
        add(kCriterionPrimary, -1);
        add(kCriterion3D, 50);
        *driverCapsFlags = 1;
    } else {
        add(kCriterionPrimary, -1);
        *driverCapsFlags = 1;
    }
    return n;
}

// ---- bitmaps -------------------------------------------------------------------------------

HBITMAP LoadNamedBitmap(const char* name) {
    // The program's own bitmap resource of that name is tried first, then a file of that name.
    if (name == nullptr) return nullptr;
    HBITMAP bitmap =
        LoadImage(GetModuleHandle(nullptr), name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
    if (bitmap == nullptr)
        bitmap =
            LoadImage(nullptr, name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION | LR_LOADFROMFILE);
    return bitmap;
}

HRESULT LoadBitmapToSurface(IDirectDrawSurface* surface, const char* name) {
    HBITMAP bitmap = LoadNamedBitmap(name);
    if (bitmap == nullptr) {
        OutputDebugString("handle is null\n");
        return E_FAIL;
    }
    // Zero width and height make DDCopyBitmap stretch the whole bitmap over the surface; the
    // bitmap is deleted whatever the copy's result.
    const HRESULT r = DDCopyBitmap(surface, bitmap, 0, 0, 0, 0);
    if (r != DD_OK) OutputDebugString("ddcopybitmap failed\n");
    DeleteObject(bitmap);
    return r;
}

HRESULT DDCopyBitmap(IDirectDrawSurface* surface, HBITMAP bitmap, int x, int y, int width,
                     int height) {
    // Null inputs fail at once; otherwise a lost surface is restored first, its result not looked
    // at.
    if (bitmap == nullptr || surface == nullptr) return E_FAIL;
    (void)surface->Restore();
    HDC source = CreateCompatibleDC(nullptr);
    if (source == nullptr) {
        OutputDebugString("createcompatible dc failed\n");
        return E_FAIL;
    }
    BITMAP info;
    // A handle that is no bitmap would copy the context's empty one; that is no copy.
    if (SelectObject(source, bitmap) == nullptr ||
        GetObject(bitmap, sizeof info, &info) != static_cast<int>(sizeof info)) {
        DeleteDC(source);
        return E_FAIL;
    }
    // Zero width or height take the bitmap's own; the chosen part of the bitmap is stretched over
    // the whole surface.
    if (width == 0) width = info.bmWidth;
    if (height == 0) height = info.bmHeight;
    DDSURFACEDESC desc;
    HRESULT r = surface->GetSurfaceDesc(&desc);
    HDC target = nullptr;
    if (r == DD_OK) r = GetSurfaceDC(surface, &target);
    if (r == DD_OK) {
        // Our context locks the surface only while it draws, so the copy itself can still fail
        // (a surface lost in between); that is not reported as done.
        if (!StretchBlt(target, 0, 0, static_cast<int>(desc.width), static_cast<int>(desc.height),
                        source, x, y, width, height, SRCCOPY))
            r = E_FAIL;
        ReleaseSurfaceDC(surface, target);
    }
    DeleteDC(source);
    return r;
}

bool ReadBitmapFilePalette(const uint8_t* data, size_t size, PALETTEENTRY* entries) {
    constexpr size_t kHeaders = 14 + 40;
    // A bitmap file: the 14-byte file header and a 40-byte info header come before the colour
    // table, read as at most 256 entries of 4 bytes.
    if (data == nullptr || size < kHeaders || data[0] != 'B' || data[1] != 'M') return false;
    const size_t tableBytes = std::min<size_t>(size - kHeaders, 1024);
    const uint32_t available = static_cast<uint32_t>(tableBytes / 4);
    // The table goes in as it lies in the file, blue first.
    for (uint32_t i = 0; i < available; ++i) {
        const uint8_t* quad = data + kHeaders + 4 * i;
        entries[i] = {quad[0], quad[1], quad[2], quad[3]};
    }
    const std::span<const uint8_t> file(data, size);
    // Offsets 14, 28 and 46 are the info header's size, bit count and used-colour count; swapping
    // red and blue puts the first count entries in red-first order.
    const uint32_t headerSize = LeU32At(file, 14);
    if (headerSize != 40) return true;
    // A used-colour count from the header may claim more than the table or the file holds.
    uint32_t count = BitmapColourCount(headerSize, LeU16At(file, 28), LeU32At(file, 46));
    count = std::min({count, 256u, available});
    for (uint32_t i = 0; i < count; ++i)
        std::swap(entries[i].red, entries[i].blue);
    return true;
}

bool ReadBitmapResourcePalette(const uint8_t* data, size_t size, PALETTEENTRY* entries) {
    if (data == nullptr || size < 4) return false;
    const std::span<const uint8_t> bitmap(data, size);
    // A resource starts with the info header itself, so the bit count lies at 14, the used count
    // at 32 and the table right after headerSize bytes.
    const uint32_t headerSize = LeU32At(bitmap, 0);
    // A header below 40 bytes gives no colour count: the entries stay as they are.
    if (headerSize < 40) return true;
    if (headerSize > size) return false;
    // A used-colour count from the header may claim more than the resource holds.
    const uint32_t count =
        std::min({BitmapColourCount(headerSize, LeU16At(bitmap, 14), LeU32At(bitmap, 32)), 256u,
                  static_cast<uint32_t>((size - headerSize) / 4)});
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* quad = data + headerSize + 4 * i;
        // Each table quad is blue, green, red, reserved; the entry takes red, green, blue and
        // flags 0.
        entries[i] = {quad[2], quad[1], quad[0], 0};
    }
    return true;
}

IDirectDrawPalette* LoadBitmapPalette(IDirectDraw* directDraw, const char* name) {
    PALETTEENTRY entries[256];
    // The default palette is a 3-3-2 colour cube: red from bits 7 to 5, green from bits 4 to 2,
    // blue from bits 1 and 0; entry 0x20 is red 36, entry 0xFF white.
    for (int i = 0; i < 256; ++i) {
        entries[i] = {static_cast<uint8_t>(((i >> 5) & 7) * 255 / 7),
                      static_cast<uint8_t>(((i >> 2) & 7) * 255 / 7),
                      static_cast<uint8_t>((i & 3) * 255 / 3), 0};
    }
    HMODULE program = GetModuleHandle(nullptr);
    // A bitmap resource of that name wins; a file is read only when no such resource exists.
    HRSRC resource = name != nullptr ? FindResource(program, name, RT_BITMAP) : nullptr;
    if (resource != nullptr) {
        const auto* bytes =
            static_cast<const uint8_t*>(LockResource(LoadResource(program, resource)));
        if (bytes == nullptr)
            OutputDebugString("lock resource failed\n");
        else if (!ReadBitmapResourcePalette(bytes, SizeofResource(program, resource), entries))
            DebugPrint(1, "LoadBitmapPalette: bitmap resource %s is cut short\n", name);
    } else if (name != nullptr) {
        if (std::FILE* file = OpenStdioFile(name, "rb")) {
            // Only the headers and a full 256-entry table are read; a shorter file shrinks the
            // buffer to what was read.
            std::vector<uint8_t> bytes(14 + 40 + 1024);
            bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
            std::fclose(file);
            // A file that is not a bitmap leaves the default colour cube in place.
            if (!ReadBitmapFilePalette(bytes.data(), bytes.size(), entries))
                DebugPrint(1, "LoadBitmapPalette: %s is not a bitmap file\n", name);
        }
    }
    // The colours are read even without a DirectDraw object, but the palette is only made with
    // one; a failed creation also answers null.
    if (directDraw == nullptr) return nullptr;
    IDirectDrawPalette* palette = nullptr;
    if (directDraw->CreatePalette(DDPCAPS_8BIT, entries, &palette, nullptr) != DD_OK) {
        return nullptr;
    }
    return palette;
}
