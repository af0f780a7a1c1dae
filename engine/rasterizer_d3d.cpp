/*
 * Runs the rasterizer interface on a Direct3D 2 immediate-mode device obtained from the DirectDraw
 * video object. Init gets IDirect3D2, reads the screen mode and sizes texture memory. It then
 * builds the Z-buffer, device, viewport and background material, applies block_ and picks a
 * texture format. The draws and the Z and filter setters return CO_E_NOTINITIALIZED while there is
 * no device. A frame runs BeginFrame to clear, then DrawPolygons to fan the display list into
 * triangle lists grouped by texture, then Flip. handles_ maps texture keys to device handles, and
 * RestoreSurfaces and ResetRenderTarget rebuild state after surfaces are lost.
 */
#include "engine/rasterizer_d3d.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/game_settings.h"
#include "platform/debug_output.h"
#include "platform/memory_status.h"
#include "windows/dd_video.h"

using namespace plat;

// The destructor clears this pointer only when it points at the object being destroyed.
RasterizerD3D* pgRasterizerD3D = nullptr;

// Display list vertices go straight to DrawPrimitive as D3DTLVERTEX, so the two sizes must match.
static_assert(sizeof(ScreenVertex) == sizeof(D3DTLVERTEX));

namespace {

// A figure that lives in system memory never counts as more than this, so it fits 32 bits.
constexpr uint64_t kLargestMemoryFigure = 0x40000000u;
constexpr DWORD kAgpTextureCaps = DDSCAPS_TEXTURE | DDSCAPS_VIDEOMEMORY | DDSCAPS_NONLOCALVIDMEM;
constexpr DWORD kLocalTextureCaps = DDSCAPS_TEXTURE | DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM;

RenderStateBlock DefaultBlock() {
    RenderStateBlock block;
    // Z is on with less-or-equal, perspective correction is on, and both filters are linear. Index
    // 3 and indices 6 to 10 are carried only.
    const int32_t values[11] = {1, kZLessEqual, 1, 1, kFilterLinear, kFilterLinear, 2, 3, 0, 0, 0};
    std::copy(std::begin(values), std::end(values), block.values);
    return block;
}

}  // namespace

// The nothrow allocations leave a null array on failure. Init retries the triangle buffer, then
// fails with E_OUTOFMEMORY if either array is still null.
RasterizerD3D::RasterizerD3D(DDVideo* video, int32_t deviceMode, uint64_t physicalMemory)
    : video_(video), physicalMemory_(physicalMemory), deviceMode_(deviceMode) {
    // The result is ignored. Init turns a null directDraw_ into CO_E_NOTINITIALIZED.
    if (video_) (void)video_->GetDD2Interface(&directDraw_);
    registrations_.reset(new (std::nothrow) TextureRegistration[kTextureRegistrations]);
    // No device exists yet, so SetRenderState inside SetStateBlock answers CO_E_NOTINITIALIZED,
    // which is ignored. The stored block is pushed later by Init.
    const RenderStateBlock block = DefaultBlock();
    (void)SetStateBlock(&block);
    triangles_.reset(new (std::nothrow) ScreenVertex[3 * kTriangleBufferTriangles]);
    // The marks cover every polygon a display list can hold.
    drawn_.Resize(kDisplayListPolygons);
}

RasterizerD3D::~RasterizerD3D() {
    ReleaseDevice();
    if (pgRasterizerD3D == this) pgRasterizerD3D = nullptr;
}

// Textures are released while the device still exists. The COM objects then go in the reverse of
// their creation order.
void RasterizerD3D::ReleaseDevice() {
    ReleaseAllTextures();
    material_.Reset();
    viewport_.Reset();
    device_.Reset();
    direct3d_.Reset();
}

// ---- Init ----------------------------------------------------------------------------------

int32_t RasterizerD3D::Init() {
    void* object = nullptr;
    const HRESULT queried =
        directDraw_ ? directDraw_->QueryInterface(IID_IDirect3D2, &object) : CO_E_NOTINITIALIZED;
    if (queried != DD_OK) {
        ReportError(queried, "Creation of IDirect3D2 failed.");
        return queried;
    }
    direct3d_.Reset(static_cast<IDirect3D2*>(object));

    IDirectDrawSurface* back = nullptr;
    (void)video_->GetBackBufferSurface(&back);
    // The current display mode wins. The back buffer's description is used only when no valid mode
    // index exists. If both fail, the previous screen size stays.
    DDSURFACEDESC backDesc;
    if (video_->modeCount > 0 && video_->currentMode >= 0 &&
        video_->currentMode < video_->modeCount) {
        const DisplayModeInfo& mode = video_->modes[video_->currentMode];
        screenWidth_ = mode.width;
        screenHeight_ = mode.height;
        screenBits_ = mode.bits;
    } else if (back && back->GetSurfaceDesc(&backDesc) == DD_OK) {
        screenWidth_ = static_cast<int32_t>(backDesc.width);
        screenHeight_ = static_cast<int32_t>(backDesc.height);
        screenBits_ = static_cast<int32_t>(backDesc.bitCount);
    }

    // Raster mode 1 needs non-local video memory. Without it, both the global and deviceMode_ fall
    // back to local memory before memory is sized.
    if (gnRasterMode == 1 && !video_->HasDriverCaps2(DDCAPS2_NONLOCALVIDMEM)) {
        gnRasterMode = 2;
        deviceMode_ = kDeviceLocal;
    }

    // QueryMemory reads deviceMode_, so it has to follow the fallback above.
    int32_t result = QueryMemory();
    if (result != kRasterOk) {
        direct3d_.Reset();
        return result;
    }

    // CreateZBuffer has already reported the platform result. This report overwrites lastStatus_
    // with 1, which is what Init returns.
    if (CreateZBuffer() != kRasterOk) {
        ReportError(1, "Create Z-Buffer failed.");
        direct3d_.Reset();
        return 1;
    }

    // The emulation mode gets the RGB software device, and every other mode gets the HAL device.
    const GUID& kind =
        deviceMode_ == kDeviceEmulation ? IID_IDirect3DRGBDevice : IID_IDirect3DHALDevice;
    result = direct3d_->CreateDevice(kind, back, device_.Out());
    if (result != D3D_OK) {
        ReportError(result, "Create D3D Device failed.");
        direct3d_.Reset();
        return result;
    }

    D3DDEVICEDESC hardware;
    D3DDEVICEDESC emulation;
    // When the caps cannot be read, both descriptions are zeroed. squareOnly_ is then false and
    // both texture maxima are 0, so Run512Test runs.
    if (device_->GetCaps(&hardware, &emulation) != D3D_OK) hardware = emulation = D3DDEVICEDESC{};
    const D3DDEVICEDESC& caps = deviceMode_ == kDeviceEmulation ? emulation : hardware;
    squareOnly_ =
        (caps.flags & D3DDD_TRICAPS) && (caps.triCaps.textureCaps & D3DPTEXTURECAPS_SQUAREONLY);

    // Drops the device and Direct3D after reporting. The viewport and material are left for
    // ReleaseDevice.
    auto fail = [this](int32_t status, const char* message) {
        ReportError(status, message);
        device_.Reset();
        direct3d_.Reset();
        return status;
    };
    result = direct3d_->CreateViewport(viewport_.Out(), nullptr);
    if (result != D3D_OK) return fail(result, "Create D3D viewport failed.");
    result = device_->AddViewport(viewport_.Get());
    if (result != D3D_OK) return fail(result, "Add D3D viewport failed.");
    viewportDesc_ = D3DVIEWPORT2{};
    viewportDesc_.x = 0;
    viewportDesc_.y = 0;
    viewportDesc_.width = static_cast<uint32_t>(screenWidth_);
    viewportDesc_.height = static_cast<uint32_t>(screenHeight_);
    // The clip window runs x from -1 to 1 and y from aspect down by 2 × aspect, which keeps pixels
    // square. At 640 × 480 the aspect is 0.75, so y spans 0.75 to -0.75. A zero width gives a flat
    // window.
    const float aspect =
        screenWidth_ > 0 ? static_cast<float>(screenHeight_) / static_cast<float>(screenWidth_) : 0;
    viewportDesc_.clipX = -1.0f;
    viewportDesc_.clipY = aspect;
    viewportDesc_.clipWidth = 2.0f;
    viewportDesc_.clipHeight = 2.0f * aspect;
    viewportDesc_.minZ = 0.0f;
    viewportDesc_.maxZ = kViewportMaxZ;
    result = viewport_->SetViewport2(&viewportDesc_);
    if (result != D3D_OK) return fail(result, "SetViewport failed.");

    result = direct3d_->CreateMaterial(material_.Out(), nullptr);
    if (result != D3D_OK) return fail(result, "Create Background Material failed.");
    // The viewport must already be attached to the device before the background is set on it and
    // it is made current.
    AttachBackground();

    result = SetRenderState();
    if (result != kRasterOk) {
        device_.Reset();
        direct3d_.Reset();
        return result;
    }
    maxVertices_ = kVerticesPerDraw;
    maxTriangles_ = kTrianglesPerDraw;

    formatCount_ = 0;
    // The callback receives this object, and formats_ is then read up to formatCount_, so the
    // count starts at zero.
    result = device_->EnumTextureFormats(&RasterizerD3D::RecordFormatCallback, this);
    if (result != D3D_OK) return fail(result, "Enumeration of texture formats failed.");
    chosenFormat_ = ChooseTextureFormat(std::span(formats_, static_cast<size_t>(formatCount_)));
    // chosenFormat_ below zero means no suitable format. That case returns E_NOTIMPL but keeps the
    // device.
    format_ = chosenFormat_ >= 0 ? &formats_[chosenFormat_] : nullptr;
    if (!format_) {
        ReportError(E_NOTIMPL, "The 3D Device does not support the search pixel formats.");
        return E_NOTIMPL;
    }

    // A zero or negative maximum, as after a failed GetCaps, sends Init to Run512Test.
    maxTextureWidth_ = static_cast<int32_t>(caps.maxTextureWidth);
    maxTextureHeight_ = static_cast<int32_t>(caps.maxTextureHeight);
    if (maxTextureWidth_ <= 0 || maxTextureHeight_ <= 0) Run512Test();

    // The constructor's allocation may have failed, so it gets one more try here.
    if (!triangles_)
        triangles_.reset(new (std::nothrow) ScreenVertex[3 * kTriangleBufferTriangles]);
    if (!triangles_ || !registrations_) {
        ReportError(E_OUTOFMEMORY, "Create D3D Device failed.");
        return E_OUTOFMEMORY;
    }
    // Every key starts with handle 0. HandleOf also gives 0 for out-of-range keys, including -1
    // for polygons without a world record.
    std::fill(std::begin(handles_), std::end(handles_), 0u);
    return kRasterOk;
}

int32_t RasterizerD3D::CreateZBuffer() {
    const DWORD where =
        deviceMode_ == kDeviceEmulation ? DDSCAPS_SYSTEMMEMORY : DDSCAPS_VIDEOMEMORY;
    // A 16-bit Z-buffer of screen size, in system memory for emulation and in video memory
    // otherwise.
    const HRESULT result = video_->CreateZBuffer(16, screenWidth_, screenHeight_, where, nullptr);
    if (result == DD_OK) return kRasterOk;
    ReportError(result, result == E_OUTOFMEMORY || result == DDERR_OUTOFVIDEOMEMORY
                            ? "Not enough video memory to create the Z-buffer"
                            : "CreateSurface for Z-buffer failed.");
    return result;
}

// The background's results are not checked: a device without it still draws.
void RasterizerD3D::AttachBackground() {
    D3DMATERIAL black;
    black.rampSize = 1;
    (void)material_->SetMaterial(&black);
    // The viewport takes the material's device handle as its background. If GetHandle fails, 0 is
    // passed.
    D3DMATERIALHANDLE handle = 0;
    (void)material_->GetHandle(device_.Get(), &handle);
    (void)viewport_->SetBackground(handle);
    (void)device_->SetCurrentViewport(viewport_.Get());
}

// For example, emulation with 256 MiB of physical memory gives half = 128 MiB. With textures
// holding 40 MiB, total is 128 and free is 88. For AGP, if the driver reports 256 total and 200
// free on the same machine, used is 56. That is under half, so total becomes 128 and free 72.
int32_t RasterizerD3D::QueryMemory() {
    uint64_t physical = physicalMemory_;
    // A zero from the constructor means the system is asked.
    if (physical == 0) {
        MemoryStatus status;
        GlobalMemoryStatus(status);
        physical = status.totalPhys;
    }
    // A mode other than AGP, local or emulation keeps the previous figures.
    uint64_t total = textureMemoryTotal_;
    uint64_t free = textureMemoryFree_;
    if (deviceMode_ == kDeviceAgp || deviceMode_ == kDeviceLocal) {
        DDSCAPS caps{deviceMode_ == kDeviceAgp ? kAgpTextureCaps : kLocalTextureCaps};
        DWORD videoTotal = 0;
        DWORD videoFree = 0;
        const HRESULT result =
            video_ ? video_->QueryVideoMemory(&caps, &videoTotal, &videoFree) : CO_E_NOTINITIALIZED;
        if (result != DD_OK) {
            ReportError(result, deviceMode_ == kDeviceAgp
                                    ? "Attempt to get available AGP memory failed."
                                    : "Attempt to get available video memory failed.");
            return result;
        }
        total = videoTotal;
        free = videoFree;
    }
    // Half of physical memory, capped at 1 GiB.
    const uint64_t half = std::min(physical / 2, kLargestMemoryFigure);
    if (deviceMode_ == kDeviceEmulation) {
        // The emulation device's textures lie in system memory: half the machine's memory, less
        // what the textures hold now.
        uint64_t used = 0;
        for (int32_t i = 0; i < registrationCount_; ++i)
            used += registrations_[i].bytes;
        total = half;
        free = half - std::min(half, used);
    }
    if (deviceMode_ == kDeviceEmulation || deviceMode_ == kDeviceAgp) {
        const uint64_t used = total > free ? total - free : 0;
        // The cap applies only while use is under half. Once use reaches half, the driver's
        // figures stand.
        if (used < half && (free > half || total > half)) {
            free = half - used;
            total = half;
        }
    }
    // Clamped so the 32-bit interface never wraps.
    textureMemoryTotal_ = static_cast<uint32_t>(std::min<uint64_t>(total, UINT32_MAX));
    textureMemoryFree_ = static_cast<uint32_t>(std::min<uint64_t>(free, UINT32_MAX));
    return kRasterOk;
}

uint32_t RasterizerD3D::GetTextureMemoryTotal() {
    (void)QueryMemory();
    return textureMemoryTotal_;
}

uint32_t RasterizerD3D::GetTextureMemoryFree() {
    (void)QueryMemory();
    return textureMemoryFree_;
}

int32_t RasterizerD3D::GetTextureBitDepth() {
    // 0 until Init has chosen a format.
    return format_ ? format_->colourBits : 0;
}

// ---- render states -------------------------------------------------------------------------

int32_t RasterizerD3D::SetRenderState() {
    // Pushes the whole block plus fixed states. Only the colour-key and filter failures are
    // reported, and the result is kRasterOk whenever a device exists.
    if (!device_) return CO_E_NOTINITIALIZED;
    const int32_t* v = block_.values;
    auto set = [this](uint32_t state, int32_t value) {
        return device_->SetRenderState(state, static_cast<uint32_t>(value));
    };
    (void)set(D3DRENDERSTATE_TEXTUREADDRESS, D3DTADDRESS_CLAMP);
    (void)set(D3DRENDERSTATE_TEXTUREPERSPECTIVE, v[RenderStateBlock::kPerspective]);
    if (const HRESULT r = set(D3DRENDERSTATE_COLORKEYENABLE, 1))
        ReportError(r, "SetRenderState(D3DRENDERSTATE_COLORKEYENABLE) failed in SetRenderState().");
    (void)set(D3DRENDERSTATE_ZENABLE, v[RenderStateBlock::kZOn]);
    (void)set(D3DRENDERSTATE_ZWRITEENABLE, v[RenderStateBlock::kZOn]);
    (void)set(D3DRENDERSTATE_ZFUNC, v[RenderStateBlock::kZFunction]);
    (void)set(D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE);
    (void)set(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ZERO);
    // Blending is enabled only in the AGP and local video modes.
    if (deviceMode_ == kDeviceAgp || deviceMode_ == kDeviceLocal)
        (void)set(D3DRENDERSTATE_BLENDENABLE, 1);
    if (const HRESULT r = set(D3DRENDERSTATE_TEXTUREMAG, v[RenderStateBlock::kMagFilter]))
        ReportError(r, "SetRenderState(TEXTUREMAGFILTER) failed in SetRenderState().");
    if (const HRESULT r = set(D3DRENDERSTATE_TEXTUREMIN, v[RenderStateBlock::kMinFilter]))
        ReportError(r, "SetRenderState(TEXTUREMINFILTER) failed in SetRenderState().");
    (void)set(D3DRENDERSTATE_SUBPIXEL, 1);
    return kRasterOk;
}

// Stores the block first, then pushes it. Before Init the push fails silently and the stored block
// waits for Init.
int32_t RasterizerD3D::SetStateBlock(const RenderStateBlock* block) {
    (void)Rasterizer::SetStateBlock(block);
    (void)SetRenderState();
    return kRasterOk;
}

// The block is updated even without a device, so Init applies the value later.
int32_t RasterizerD3D::SetZBufferOn(int32_t on) {
    (void)Rasterizer::SetZBufferOn(on);
    if (!device_) return CO_E_NOTINITIALIZED;
    HRESULT r = device_->SetRenderState(D3DRENDERSTATE_ZENABLE, static_cast<uint32_t>(on));
    if (r != D3D_OK) {
        ReportError(r, "SetRenderState(ZENABLE) failed in SetZBufferOn().");
        return r;
    }
    r = device_->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, static_cast<uint32_t>(on));
    if (r != D3D_OK) {
        ReportError(r, "SetRenderState(ZWRITEENABLE) failed in SetZBufferOn().");
        return r;
    }
    return kRasterOk;
}

int32_t RasterizerD3D::SetZBufferZFunc(int32_t function) {
    (void)Rasterizer::SetZBufferZFunc(function);
    if (!device_) return CO_E_NOTINITIALIZED;
    const HRESULT r =
        device_->SetRenderState(D3DRENDERSTATE_ZFUNC, static_cast<uint32_t>(function));
    if (r != D3D_OK) {
        ReportError(r, "SetRenderState(ZFUNC) failed in SetZBufferZFunc().");
        return r;
    }
    return kRasterOk;
}

int32_t RasterizerD3D::SetFilterSettings(int32_t trilinear, int32_t bilinear, int32_t mipMapping) {
    // The base setter stores the flags and filters in block_, which the device calls below read.
    const int32_t base = Rasterizer::SetFilterSettings(trilinear, bilinear, mipMapping);
    if (base != kRasterOk) {
        ReportError(base, "::SetFilterSettings() failed in SetFilterSettings().");
        return base;
    }
    if (!device_) return CO_E_NOTINITIALIZED;
    HRESULT r =
        device_->SetRenderState(D3DRENDERSTATE_TEXTUREMAG,
                                static_cast<uint32_t>(block_.values[RenderStateBlock::kMagFilter]));
    if (r != D3D_OK) {
        ReportError(r, "SetRenderState(TEXTUREMAGFILTER) failed in SetFilterSettings().");
        return r;
    }
    r = device_->SetRenderState(D3DRENDERSTATE_TEXTUREMIN,
                                static_cast<uint32_t>(block_.values[RenderStateBlock::kMinFilter]));
    if (r != D3D_OK) {
        ReportError(r, "SetRenderState(TEXTUREMINFILTER) failed in SetFilterSettings().");
        return r;
    }
    return kRasterOk;
}

// ---- frames --------------------------------------------------------------------------------

int32_t RasterizerD3D::ClearViewport() {
    // Both the failure here and Clear's result go only to lastStatus_. The method returns
    // kRasterOk whatever Clear answers.
    if (!viewport_ || !device_) {
        lastStatus_ = CO_E_NOTINITIALIZED;
        return CO_E_NOTINITIALIZED;
    }
    D3DRECT all{0, 0, screenWidth_, screenHeight_};
    DWORD flags = D3DCLEAR_TARGET;
    // The Z-buffer is cleared only when the block holds exactly 1 for Z.
    if (block_.values[RenderStateBlock::kZOn] == 1) flags |= D3DCLEAR_ZBUFFER;
    lastStatus_ = viewport_->Clear(1, &all, flags);
    return kRasterOk;
}

int32_t RasterizerD3D::BeginFrame() {
    return ClearViewport();
}

int32_t RasterizerD3D::DrawTriangles(const ScreenVertex* vertices, int32_t triangles) {
    for (int32_t done = 0; done < triangles;) {
        // Splits the list into DrawPrimitive calls of at most kTrianglesPerDraw triangles each. If
        // that limit were 100, 250 triangles would go as 100, 100 and 50.
        const int32_t piece = std::min(triangles - done, kTrianglesPerDraw);
        // DrawPrimitive takes a non-const pointer, so the const is cast away.
        auto* first = const_cast<ScreenVertex*>(vertices + 3 * static_cast<size_t>(done));
        const HRESULT r =
            device_->DrawPrimitive(D3DPT_TRIANGLELIST, D3DVT_TLVERTEX, first,
                                   static_cast<uint32_t>(3 * piece), D3DDP_WAIT | D3DDP_DONOTCLIP);
        if (r != D3D_OK) {
            ReportError(r, "DrawPrimitive failed.");
            return r;
        }
        done += piece;
    }
    return kRasterOk;
}

// Out-of-range keys, including the -1 of a polygon without a world record, map to handle 0.
uint32_t RasterizerD3D::HandleOf(int32_t key) const {
    return key >= 0 && key < kTextureRegistrations ? handles_[key] : 0;
}

int32_t RasterizerD3D::DrawPolygons(DisplayList& list) {
    if (!device_ || !triangles_) return CO_E_NOTINITIALIZED;
    // The count is held inside the capacity of the list and of the drawn_ marks.
    const int32_t n = std::clamp(list.polygonCount, 0, kDisplayListPolygons);
    if (n == 0) return kRasterOk;
    // drawn_ marks polygons already fanned in an earlier pass of this frame.
    drawn_.ClearAll();
    HRESULT r = device_->BeginScene();
    if (r != D3D_OK) {
        ReportError(r, "BeginScene failed.");
        return r;
    }
    auto textureOf = [&list](int32_t i) -> int32_t {
        return list.polygons[i] ? list.polygons[i]->textureIndex : -1;
    };
    int32_t buffered = 0;
    // Fans polygon i into the triangle buffer, drawing the buffer first whenever it is full.
    auto fan = [&](int32_t i) -> HRESULT {
        const int32_t first = list.first[i], m = list.count[i];
        // Polygons with fewer than three vertices, or with a vertex range outside the array, are
        // skipped. The 64-bit sum keeps first + m from overflowing.
        if (m < 3 || first < 0 || int64_t{first} + m > kDisplayListVertices) return D3D_OK;
        const ScreenVertex* c = list.vertices.get() + first;
        // An m-corner polygon gives m - 2 triangles sharing corner 0. A quad gives (0,1,2) and
        // (0,2,3).
        for (int32_t k = 2; k < m; ++k) {
            if (buffered == kTriangleBufferTriangles) {
                if (const HRESULT drawn = DrawTriangles(triangles_.get(), buffered)) return drawn;
                buffered = 0;
            }
            ScreenVertex* out = triangles_.get() + 3 * static_cast<size_t>(buffered);
            out[0] = c[0];
            out[1] = c[k - 1];
            out[2] = c[k];
            ++buffered;
        }
        return D3D_OK;
    };
    // Each pass starts at the first undrawn polygon and sets its texture. It then fans every later
    // undrawn polygon with that texture and keeps the first one with another texture as the next
    // start. With textures A, B, A, B, pass one draws 0 and 2, and pass two draws 1 and 3. Each
    // texture is set once per frame, but the order across textures is no longer back to front.
    for (int32_t start = 0; start >= 0 && r == D3D_OK;) {
        const int32_t t = textureOf(start);
        (void)device_->SetRenderState(D3DRENDERSTATE_TEXTUREHANDLE, HandleOf(t));
        // The previous pass ended by drawing its buffer, so the buffer starts empty.
        buffered = 0;
        drawn_.Set(start);
        r = fan(start);
        int32_t next = -1;
        for (int32_t i = start + 1; i < n && r == D3D_OK; ++i) {
            if (drawn_.Test(i)) continue;
            if (textureOf(i) == t) {
                drawn_.Set(i);
                r = fan(i);
            } else if (next < 0) {
                next = i;
            }
        }
        // Draws what is left in the buffer before the texture changes.
        if (r == D3D_OK) r = DrawTriangles(triangles_.get(), buffered);
        start = next;
    }
    // The scene is ended on every path, so that the next frame can begin one.
    const HRESULT ended = device_->EndScene();
    // A drawing failure is returned ahead of any EndScene failure.
    if (r != D3D_OK) return r;
    if (ended != D3D_OK) {
        ReportError(ended, "EndScene failed.");
        return ended;
    }
    return kRasterOk;
}

int32_t RasterizerD3D::DrawTriangleBatches(std::span<const ScreenVertex> triangleVertices,
                                           std::span<const TriangleBatch> batches) {
    if (!device_) return CO_E_NOTINITIALIZED;
    HRESULT r = device_->BeginScene();
    if (r != D3D_OK) {
        ReportError(r, "BeginScene failed.");
        return r;
    }
    size_t at = 0;
    for (const TriangleBatch& batch : batches) {
        (void)device_->SetRenderState(D3DRENDERSTATE_TEXTUREHANDLE, batch.textureHandle);
        // A batch never reads past the vertices given.
        const size_t left = (triangleVertices.size() - at) / 3;
        // A negative count draws nothing, and a count past the vertices given is cut to what
        // remains.
        const int32_t count =
            static_cast<int32_t>(std::min<size_t>(std::max(batch.triangleCount, 0), left));
        r = DrawTriangles(triangleVertices.data() + at, count);
        if (r != D3D_OK) break;
        at += 3 * static_cast<size_t>(count);
    }
    const HRESULT ended = device_->EndScene();
    if (r != D3D_OK) return r;
    if (ended != D3D_OK) {
        ReportError(ended, "EndScene failed.");
        return ended;
    }
    return kRasterOk;
}

int32_t RasterizerD3D::Flip() {
    if (!video_) return CO_E_NOTINITIALIZED;
    const HRESULT r = video_->Flip(DDFLIP_WAIT);
    // On a lost surface the surfaces are restored and the viewport cleared. Success is returned
    // although nothing was flipped.
    if (r == DDERR_SURFACELOST) {
        (void)video_->RestoreSurfaces();
        (void)ClearViewport();
        return kRasterOk;
    }
    if (r != DD_OK) {
        ReportError(r, "Flipping complex display surface failed.");
        return r;
    }
    return kRasterOk;
}

int32_t RasterizerD3D::RestoreSurfaces() {
    // Only texture surfaces are checked. The first lost one makes ReleaseDevice drop all textures
    // and Init rebuild the device. DDERR_SURFACELOST then tells the caller the textures are gone.
    for (int32_t i = 0; i < registrationCount_; ++i) {
        TextureRegistration& entry = registrations_[i];
        if (!entry.Used() || entry.surface->IsLost() == DD_OK) continue;
        ReleaseDevice();
        // A failed rebuild leaves no device; every operation then answers CO_E_NOTINITIALIZED.
        (void)Init();
        return DDERR_SURFACELOST;
    }
    return kRasterOk;
}

// Rebuilds the Z-buffer and points the device at the current back buffer. It then reapplies the
// stored viewport and background and fetches new handles for every registered texture.
int32_t RasterizerD3D::ResetRenderTarget() {
    if (!device_) {
        ReportError(E_INVALIDARG, "D3DDevice2 not initialized.");
        return E_INVALIDARG;
    }
    HRESULT r = CreateZBuffer();
    if (r != kRasterOk) {
        ReportError(r, "Create Z-Buffer failed.");
        // Direct3D is dropped here while device_ stays.
        direct3d_.Reset();
        return r;
    }
    IDirectDrawSurface* back = nullptr;
    r = video_->GetBackBufferSurface(&back);
    // Back-buffer and render-target failures are reported but do not stop the rebuild.
    if (r != DD_OK) ReportError(r, "ddvideo::GetBackBufferSurface() failed in ResetRenderTarget()");
    r = device_->SetRenderTarget(back, 0);
    if (r != D3D_OK) ReportError(r, "SetRenderTarget() failed in ResetRenderTarget()");
    r = viewport_ ? viewport_->SetViewport2(&viewportDesc_) : CO_E_NOTINITIALIZED;
    if (r != D3D_OK) {
        ReportError(r, "SetViewport failed.");
        return r;
    }
    if (material_ && viewport_) AttachBackground();
    for (int32_t i = 0; i < registrationCount_; ++i) {
        TextureRegistration& entry = registrations_[i];
        if (!entry.Used()) continue;
        // A lost texture surface is reported, and its handle is still fetched.
        if (entry.surface->IsLost() != DD_OK)
            ReportError(DDERR_SURFACELOST,
                        "Registered Texture Surface is Lost in ResetRenderTarget()");
        D3DTEXTUREHANDLE handle = 0;
        r = entry.texture->GetHandle(device_.Get(), &handle);
        if (r != D3D_OK) {
            ReportError(r, "Could not get the texture handle in ResetRenderTarget()");
            return r;
        }
        entry.handle = handle;
        // The table the frame reads follows the registrations.
        if (entry.key >= 0 && entry.key < kTextureRegistrations) handles_[entry.key] = handle;
    }
    return kRasterOk;
}

const char* RasterizerD3D::GetErrorText(int32_t status) {
    // Only zero has its own text.
    return status == 0 ? "No error." : "Unrecognized error value.";
}

int32_t RasterizerD3D::LoadBitmapToBackbuffer(const char* name) {
    IDirectDrawSurface* back = nullptr;
    HRESULT r = video_ ? video_->GetBackBufferSurface(&back) : CO_E_NOTINITIALIZED;
    // A missing back buffer counts as CO_E_NOTINITIALIZED, and every failure is reported under one
    // message.
    if (r == DD_OK) r = back ? LoadBitmapToSurface(back, name) : CO_E_NOTINITIALIZED;
    if (r != DD_OK) {
        ReportError(r, "Bitmap Load to Backbuffer failed.");
        return r;
    }
    return kRasterOk;
}
