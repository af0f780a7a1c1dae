/*
 * Implements the 3D objects behind the interfaces: Direct3D makes devices, viewports and
 * materials, and textures wrap display surfaces. Materials and textures get numeric handles from a
 * table shared per display object, so a device's texture state and a viewport's background refer
 * to them by number and find nothing once they are released. A viewport must be added to a device
 * with AddViewport before SetViewport2 or Clear work, and made current before triangles draw;
 * DrawPrimitive needs BeginScene first, splits lists, strips and fans into triangles, and
 * DrawTriangle clips, culls and sets them up for the raster loops. Most calls first pass through
 * Direct3DCalls::Enter, which logs them and can return a failure configured by call name.
 */
#include "platform/direct_3d_device.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/direct_3d_raster.h"
#include "platform/display_surfaces.h"

namespace plat {

// The pixels' shading and the raster loops, which the device sets triangles up for.
using namespace d3d;

// Interface and device identifiers; CreateDevice chooses the device kind by comparing against the
// HAL and RGB ones.
const GUID IID_IDirect3D2{0x6AAE1EC1, 0x662A, 0x11D0, {0x88, 0x9D, 0, 0xAA, 0, 0xBB, 0xB7, 0x6A}};
const GUID IID_IDirect3DRGBDevice{
    0xA4665C60, 0x2673, 0x11CF, {0xA3, 0x1A, 0, 0xAA, 0, 0xB9, 0x33, 0x56}};
const GUID IID_IDirect3DHALDevice{
    0x84E63DE0, 0x46AA, 0x11CF, {0x81, 0x6F, 0, 0, 0xC0, 0x20, 0x15, 0x6E}};
const GUID IID_IDirect3DTexture2{
    0x93281502, 0x8CF8, 0x11D0, {0x89, 0xAB, 0, 0xA0, 0xC9, 0x05, 0x41, 0x29}};

// ---- calls and failures ----------------------------------------------------------------------

namespace {

// Log entries carry their arguments after a space, so the name is the first word: "SetBackground
// 3" gives "SetBackground".
std::string_view NameOf(std::string_view entry) {
    return entry.substr(0, entry.find(' '));
}

}  // namespace

// The next 'times' calls of that name return 'result'; a new rule replaces any earlier one for the
// name, and times 0 leaves an inert rule.
void Direct3DCalls::FailNext(std::string_view call, HRESULT result, int times) {
    std::lock_guard<std::mutex> lock(mutex_);
    failures_[std::string(call)] = {result, times};
}

// A count of -1 never runs out, because Enter only decrements positive counts.
void Direct3DCalls::FailAlways(std::string_view call, HRESULT result) {
    std::lock_guard<std::mutex> lock(mutex_);
    failures_[std::string(call)] = {result, -1};
}

void Direct3DCalls::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    failures_.clear();
}

std::vector<std::string> Direct3DCalls::Log() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return log_;
}

void Direct3DCalls::ClearLog() {
    std::lock_guard<std::mutex> lock(mutex_);
    log_.clear();
}

// Counts by copying the matching entries through Calls.
int Direct3DCalls::Count(std::string_view call) const {
    return static_cast<int>(Calls(call).size());
}

std::vector<std::string> Direct3DCalls::Calls(std::string_view call) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> found;
    for (const std::string& entry : log_)
        if (NameOf(entry) == call) found.push_back(entry);
    return found;
}

// The rule is looked up before the entry is moved into the log, since the name is a view into the
// entry's characters. A call is logged even when it then fails, and D3D_OK is zero, so callers can
// test the result as a condition; a rule whose result is zero also lets the call proceed.
HRESULT Direct3DCalls::Enter(std::string entry) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto failure = failures_.find(NameOf(entry));
    if (keepLog_) {
        // Past the limit the older half goes at once, so each call stays cheap on average.
        if (log_.size() >= kLogLimit)
            log_.erase(log_.begin(), log_.begin() + static_cast<std::ptrdiff_t>(kLogLimit / 2));
        log_.push_back(std::move(entry));
    }
    if (failure == failures_.end() || failure->second.times == 0) return D3D_OK;
    if (failure->second.times > 0) --failure->second.times;
    return failure->second.result;
}

// ---- configuration ---------------------------------------------------------------------------

namespace {

// The two default descriptions differ only in the largest texture side; emulation reports 0 there.
// DrawPrimitive rejects calls above maxVertexCount.
D3DDEVICEDESC DescWithTriangles(uint32_t maxSide) {
    D3DDEVICEDESC desc;
    desc.flags = D3DDD_TRICAPS;
    desc.triCaps.zCmpCaps = 0xFF;
    desc.triCaps.textureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_TRANSPARENCY;
    desc.triCaps.textureFilterCaps = 0x3F;
    desc.renderBitDepths = DDBD_16;
    desc.zBufferBitDepths = DDBD_16;
    desc.maxVertexCount = 1024;
    desc.minTextureWidth = desc.minTextureHeight = 1;
    desc.maxTextureWidth = desc.maxTextureHeight = maxSide;
    return desc;
}

}  // namespace

D3DDEVICEDESC Direct3DConfig::DefaultHardwareDesc() {
    return DescWithTriangles(1024);
}

D3DDEVICEDESC Direct3DConfig::DefaultEmulationDesc() {
    return DescWithTriangles(0);
}

DDSURFACEDESC Direct3DConfig::PalettisedFormat(int bits) {
    DDSURFACEDESC desc;
    desc.flags = DDSD_PIXELFORMAT;
    desc.bitCount = static_cast<uint32_t>(bits);
    // Four bits selects the 4-bit index flag; any other count gets the 8-bit one.
    desc.pixelFlags = DDPF_RGB | (bits == 4 ? DDPF_PALETTEINDEXED4 : DDPF_PALETTEINDEXED8);
    return desc;
}

DDSURFACEDESC Direct3DConfig::RgbFormat(int bits, uint32_t red, uint32_t green, uint32_t blue,
                                        uint32_t alpha) {
    DDSURFACEDESC desc;
    desc.flags = DDSD_PIXELFORMAT;
    desc.bitCount = static_cast<uint32_t>(bits);
    // The alpha flag is set only when an alpha mask is given.
    desc.pixelFlags = DDPF_RGB | (alpha != 0 ? DDPF_ALPHAPIXELS : 0);
    desc.redMask = red;
    desc.greenMask = green;
    desc.blueMask = blue;
    desc.alphaMask = alpha;
    return desc;
}

std::vector<DDSURFACEDESC> Direct3DConfig::DefaultTextureFormats() {
    // These are offered to EnumTextureFormats callbacks in this order.
    return {PalettisedFormat(8), RgbFormat(16, 0x7C00, 0x03E0, 0x001F),
            RgbFormat(16, 0xF800, 0x07E0, 0x001F), RgbFormat(16, 0x7C00, 0x03E0, 0x001F, 0x8000),
            RgbFormat(16, 0x0F00, 0x00F0, 0x000F, 0xF000)};
}

// ---- the shared tables -----------------------------------------------------------------------

class Texture;
class Material;
class Device;

// Handles are positions in these tables plus 1; an object that goes away leaves a null entry,
// so a stale handle finds nothing.
struct Direct3DState {
    // The tables hold raw pointers and own nothing; each object's destructor nulls its own entry.
    std::vector<Texture*> textures;
    std::vector<Material*> materials;
};

namespace {

// The table is made on first use and each 3D object keeps a shared pointer to it, so it stays
// alive while any object that must erase itself from it exists.
std::shared_ptr<Direct3DState> StateOf(DisplayDevice* display) {
    std::shared_ptr<Direct3DState>& state = display->Direct3DShared();
    if (!state) state = std::make_shared<Direct3DState>();
    return state;
}

// Needs a calls object in the display's configuration; it is dereferenced without a check.
Direct3DCalls& CallsOf(DisplayDevice* display) {
    return *display->Config().direct3d.calls;
}

// Holds a reference on the display object for the life of a 3D object, so that the surfaces it
// points at outlive it.
class DisplayRef {
public:
    explicit DisplayRef(DisplayDevice* display) : display_(display) { display_->AddRef(); }
    ~DisplayRef() { display_->Release(); }
    DisplayRef(const DisplayRef&) = delete;
    DisplayRef& operator=(const DisplayRef&) = delete;
    DisplayDevice* get() const { return display_; }
    DisplayDevice* operator->() const { return display_; }

private:
    DisplayDevice* display_;
};

// An object already in the table keeps its handle; otherwise it is appended, and freed slots are
// never reused, so in a table {A, null} a new object B gets handle 3.
template <typename T>
uint32_t HandleIn(std::vector<T*>& table, T* object) {
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i] == object) return static_cast<uint32_t>(i + 1);
    table.push_back(object);
    return static_cast<uint32_t>(table.size());
}

template <typename T>
void Forget(std::vector<T*>& table, T* object) {
    // Every entry for the object is cleared, turning its handle stale.
    std::replace(table.begin(), table.end(), object, static_cast<T*>(nullptr));
}

template <typename T>
T* Find(const std::vector<T*>& table, uint32_t handle) {
    // Handle 0 and handles past the end give null.
    return handle >= 1 && handle <= table.size() ? table[handle - 1] : nullptr;
}

}  // namespace

// ---- materials and textures ------------------------------------------------------------------

class Material final : public IDirect3DMaterial2 {
public:
    explicit Material(DisplayDevice* display) : display_(display), state_(StateOf(display)) {}
    ~Material() override { Forget(state_->materials, this); }

    uint32_t AddRef() override { return ++refs_; }
    // At zero references the object deletes itself, and its destructor clears its handle.
    uint32_t Release() override {
        if (--refs_ > 0) return refs_;
        delete this;
        return 0;
    }
    // Failures are injected before the arguments are checked, so even a bad call is logged and can
    // fail as configured.
    HRESULT SetMaterial(D3DMATERIAL* material) override {
        if (const HRESULT injected = CallsOf(display_.get()).Enter("SetMaterial")) return injected;
        if (material == nullptr || material->size != sizeof(D3DMATERIAL))
            return DDERR_INVALIDPARAMS;
        material_ = *material;
        return D3D_OK;
    }
    HRESULT GetMaterial(D3DMATERIAL* material) override {
        if (material == nullptr || material->size != sizeof(D3DMATERIAL))
            return DDERR_INVALIDPARAMS;
        *material = material_;
        return D3D_OK;
    }
    // The device is only checked for null: handles come from one table shared by every device of
    // the display.
    HRESULT GetHandle(IDirect3DDevice2* device, D3DMATERIALHANDLE* out) override {
        if (const HRESULT injected = CallsOf(display_.get()).Enter("GetMaterialHandle"))
            return injected;
        if (device == nullptr || out == nullptr) return DDERR_INVALIDPARAMS;
        *out = HandleIn(state_->materials, this);
        return D3D_OK;
    }

    const D3DMATERIAL& Value() const { return material_; }

private:
    DisplayRef display_;
    std::shared_ptr<Direct3DState> state_;
    D3DMATERIAL material_;
    uint32_t refs_ = 1;
};

class Texture final : public IDirect3DTexture2 {
public:
    Texture(DisplayDevice* display, DisplaySurface* surface)
        : display_(display), state_(StateOf(display)), surface_(surface) {
        surface_->AddRef();
    }
    ~Texture() override {
        Forget(state_->textures, this);
        surface_->Release();
    }

    uint32_t AddRef() override { return ++refs_; }
    uint32_t Release() override {
        if (--refs_ > 0) return refs_;
        delete this;
        return 0;
    }
    HRESULT GetHandle(IDirect3DDevice2* device, D3DTEXTUREHANDLE* out) override {
        if (const HRESULT injected = CallsOf(display_.get()).Enter("GetTextureHandle"))
            return injected;
        if (device == nullptr || out == nullptr) return DDERR_INVALIDPARAMS;
        *out = HandleIn(state_->textures, this);
        return D3D_OK;
    }
    HRESULT Load(IDirect3DTexture2* source) override;

    DisplaySurface* Surface() const { return surface_; }

private:
    DisplayRef display_;
    std::shared_ptr<Direct3DState> state_;
    DisplaySurface* surface_;
    uint32_t refs_ = 1;
};

// Walks both mip chains level by level from the top until the destination chain ends; a shorter
// source or a level of another size or depth fails with D3DERR_TEXTURE_LOAD_FAILED, keeping the
// levels already copied. Only the top surfaces are checked for loss.
HRESULT Texture::Load(IDirect3DTexture2* source) {
    if (const HRESULT injected = CallsOf(display_.get()).Enter("LoadTexture")) return injected;
    auto* from = dynamic_cast<Texture*>(source);
    if (from == nullptr) return DDERR_INVALIDPARAMS;
    DisplaySurface* s = from->surface_;
    DisplaySurface* d = surface_;
    if (d->Lost() || s->Lost()) return DDERR_SURFACELOST;
    for (; d != nullptr; s = s->NextLevel(), d = d->NextLevel()) {
        if (s == nullptr || s->Width() != d->Width() || s->Height() != d->Height() ||
            s->Shape().bitCount != d->Shape().bitCount)
            return D3DERR_TEXTURE_LOAD_FAILED;
        // Only the row's bytes are copied, not the pitch padding, rounded up to whole bytes: 5
        // texels at 4 bits take (20 + 7) / 8 = 3 bytes.
        const size_t row = (static_cast<size_t>(d->Width()) * d->Shape().bitCount + 7) / 8;
        for (int y = 0; y < d->Height(); ++y)
            std::memcpy(d->Memory() + static_cast<size_t>(y) * d->Pitch(),
                        s->Memory() + static_cast<size_t>(y) * s->Pitch(), row);
    }
    // The palette goes along only when both surfaces have one and they are not the same palette.
    if (from->surface_->Palette() && surface_->Palette() &&
        from->surface_->Palette() != surface_->Palette()) {
        PALETTEENTRY entries[256];
        from->surface_->Palette()->GetEntries(0, 0, 256, entries);
        surface_->Palette()->SetEntries(0, 0, 256, entries);
    }
    return D3D_OK;
}

// ---- viewports -------------------------------------------------------------------------------

class Viewport final : public IDirect3DViewport2 {
public:
    explicit Viewport(DisplayDevice* display) : display_(display), state_(StateOf(display)) {}

    uint32_t AddRef() override { return ++refs_; }
    uint32_t Release() override {
        if (--refs_ > 0) return refs_;
        delete this;
        return 0;
    }
    // The rectangle is part of the log entry so it can be checked afterwards; a viewport not yet
    // added to a device is refused.
    HRESULT SetViewport2(D3DVIEWPORT2* viewport) override {
        if (viewport == nullptr) return DDERR_INVALIDPARAMS;
        // The name plus four numbers of at most ten digits each fits well within 96 bytes.
        char entry[96];
        std::snprintf(entry, sizeof entry, "SetViewport2 %u %u %u %u", viewport->x, viewport->y,
                      viewport->width, viewport->height);
        if (const HRESULT injected = CallsOf(display_.get()).Enter(entry)) return injected;
        if (viewport->size != sizeof(D3DVIEWPORT2)) return DDERR_INVALIDPARAMS;
        if (device_ == nullptr) return D3DERR_VIEWPORTHASNODEVICE;
        viewport_ = *viewport;
        set_ = true;
        return D3D_OK;
    }
    HRESULT GetViewport2(D3DVIEWPORT2* viewport) override {
        if (viewport == nullptr || viewport->size != sizeof(D3DVIEWPORT2))
            return DDERR_INVALIDPARAMS;
        *viewport = viewport_;
        return D3D_OK;
    }
    // Handle 0 clears the background; a valid handle can still go stale later, and Clear then
    // falls back to a default colour.
    HRESULT SetBackground(D3DMATERIALHANDLE material) override {
        if (const HRESULT injected =
                CallsOf(display_.get()).Enter("SetBackground " + std::to_string(material)))
            return injected;
        if (material != 0 && Find(state_->materials, material) == nullptr)
            return DDERR_INVALIDPARAMS;
        background_ = material;
        return D3D_OK;
    }
    HRESULT Clear(uint32_t count, D3DRECT* rects, uint32_t flags) override;

    // The viewport's pixels, or none before SetViewport2.
    bool Rect(int* x0, int* y0, int* x1, int* y1) const {
        if (!set_) return false;
        *x0 = static_cast<int>(std::min<uint32_t>(viewport_.x, 1u << 20));
        *y0 = static_cast<int>(std::min<uint32_t>(viewport_.y, 1u << 20));
        *x1 = *x0 + static_cast<int>(std::min<uint32_t>(viewport_.width, 1u << 20));
        *y1 = *y0 + static_cast<int>(std::min<uint32_t>(viewport_.height, 1u << 20));
        return true;
    }

    // A plain back pointer: the device holds a reference on the viewport, not the other way round.
    Device* device_ = nullptr;  // set by AddViewport, cleared when the device goes

private:
    DisplayRef display_;
    std::shared_ptr<Direct3DState> state_;
    D3DVIEWPORT2 viewport_;
    bool set_ = false;
    D3DMATERIALHANDLE background_ = 0;
    uint32_t refs_ = 1;
};

// ---- the device ------------------------------------------------------------------------------

namespace {

int Unit(D3DVALUE v) {
    // Clamps to 0-1 and scales to 0-255 with rounding: 0.5 gives 127.5, rounded to 128.
    return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
}

}  // namespace

class Device final : public IDirect3DDevice2 {
public:
    Device(DisplayDevice* display, bool hardware, DisplaySurface* target)
        : display_(display), state_(StateOf(display)), hardware_(hardware), target_(target) {
        // The device keeps its render target referenced until it is replaced or the device goes.
        target_->AddRef();
        std::fill(std::begin(states_), std::end(states_), 0u);
        states_[D3DRENDERSTATE_TEXTUREADDRESS] = D3DTADDRESS_WRAP;
        // Z testing starts on only when the target already has a z-buffer attached at creation.
        states_[D3DRENDERSTATE_ZENABLE] = target->AttachedZBuffer() ? 1 : 0;
        states_[D3DRENDERSTATE_FILLMODE] = D3DFILL_SOLID;
        states_[D3DRENDERSTATE_SHADEMODE] = D3DSHADE_GOURAUD;
        states_[D3DRENDERSTATE_ZWRITEENABLE] = 1;
        states_[D3DRENDERSTATE_TEXTUREMAG] = D3DFILTER_NEAREST;
        states_[D3DRENDERSTATE_TEXTUREMIN] = D3DFILTER_NEAREST;
        states_[D3DRENDERSTATE_SRCBLEND] = D3DBLEND_ONE;
        states_[D3DRENDERSTATE_DESTBLEND] = D3DBLEND_ZERO;
        states_[D3DRENDERSTATE_TEXTUREMAPBLEND] = D3DTBLEND_MODULATE;
        states_[D3DRENDERSTATE_CULLMODE] = D3DCULL_CCW;
        states_[D3DRENDERSTATE_ZFUNC] = D3DCMP_LESSEQUAL;
    }
    ~Device() override {
        // Detaching each viewport makes its later SetViewport2 and Clear report no device instead
        // of reaching this freed device.
        for (Viewport* v : viewports_) {
            v->device_ = nullptr;
            v->Release();
        }
        target_->Release();
    }

    uint32_t AddRef() override { return ++refs_; }
    uint32_t Release() override {
        if (--refs_ > 0) return refs_;
        delete this;
        return 0;
    }
    HRESULT GetCaps(D3DDEVICEDESC* hardware, D3DDEVICEDESC* emulation) override {
        if (const HRESULT injected = Calls().Enter("GetCaps")) return injected;
        if ((hardware && hardware->size != sizeof(D3DDEVICEDESC)) ||
            (emulation && emulation->size != sizeof(D3DDEVICEDESC)))
            return DDERR_INVALIDPARAMS;
        const Direct3DConfig& config = display_->Config().direct3d;
        // The description of the kind this device is not comes back zeroed; either pointer may be
        // null.
        if (hardware) *hardware = hardware_ ? config.hardware : D3DDEVICEDESC{};
        if (emulation) *emulation = hardware_ ? D3DDEVICEDESC{} : config.emulation;
        return D3D_OK;
    }
    HRESULT AddViewport(IDirect3DViewport2* viewport) override {
        if (const HRESULT injected = Calls().Enter("AddViewport")) return injected;
        auto* v = dynamic_cast<Viewport*>(viewport);
        // A viewport belongs to one device at a time; adding it again to the same device does
        // nothing.
        if (v == nullptr || (v->device_ != nullptr && v->device_ != this))
            return DDERR_INVALIDPARAMS;
        if (v->device_ == this) return D3D_OK;
        // The device holds a reference on each added viewport until DeleteViewport or its
        // destructor.
        v->AddRef();
        v->device_ = this;
        viewports_.push_back(v);
        return D3D_OK;
    }
    HRESULT DeleteViewport(IDirect3DViewport2* viewport) override {
        if (const HRESULT injected = Calls().Enter("DeleteViewport")) return injected;
        auto found = std::find(viewports_.begin(), viewports_.end(), viewport);
        if (found == viewports_.end()) return DDERR_INVALIDPARAMS;
        Viewport* v = *found;
        viewports_.erase(found);
        // The current viewport is cleared before its reference is dropped, so drawing never
        // reaches a released viewport.
        if (current_ == v) current_ = nullptr;
        v->device_ = nullptr;
        v->Release();
        return D3D_OK;
    }
    HRESULT SetCurrentViewport(IDirect3DViewport2* viewport) override {
        if (const HRESULT injected = Calls().Enter("SetCurrentViewport")) return injected;
        auto found = std::find(viewports_.begin(), viewports_.end(), viewport);
        // Only a viewport already added to this device can become current.
        if (found == viewports_.end()) return DDERR_INVALIDPARAMS;
        current_ = *found;
        return D3D_OK;
    }
    HRESULT EnumTextureFormats(LPD3DENUMTEXTUREFORMATSCALLBACK callback, void* context) override {
        if (const HRESULT injected = Calls().Enter("EnumTextureFormats")) return injected;
        if (callback == nullptr) return DDERR_INVALIDPARAMS;
        for (const DDSURFACEDESC& format : display_->Config().direct3d.textureFormats) {
            // The callback gets a copy, so it cannot change the configured formats.
            DDSURFACEDESC copy = format;
            if (callback(&copy, context) == D3DENUMRET_CANCEL) break;
        }
        return D3D_OK;
    }
    HRESULT SetRenderState(uint32_t state, uint32_t value) override {
        if (const HRESULT injected = Calls().Enter("SetRenderState " + std::to_string(state) + " " +
                                                   std::to_string(value)))
            return injected;
        // Any state number from 1 to 63 is stored, named or not; only the Z function's value is
        // range-checked.
        if (state == 0 || state >= kD3DRenderStateCount) return DDERR_INVALIDPARAMS;
        if (state == D3DRENDERSTATE_ZFUNC && (value < D3DCMP_NEVER || value > D3DCMP_ALWAYS))
            return DDERR_INVALIDPARAMS;
        states_[state] = value;
        return D3D_OK;
    }
    HRESULT GetRenderState(uint32_t state, uint32_t* value) override {
        if (value == nullptr || state == 0 || state >= kD3DRenderStateCount)
            return DDERR_INVALIDPARAMS;
        *value = states_[state];
        return D3D_OK;
    }
    HRESULT BeginScene() override {
        if (const HRESULT injected = Calls().Enter("BeginScene")) return injected;
        // Scenes do not nest; a second BeginScene fails and leaves the scene open.
        if (inScene_) return D3DERR_SCENE_IN_SCENE;
        inScene_ = true;
        return D3D_OK;
    }
    HRESULT EndScene() override {
        if (const HRESULT injected = Calls().Enter("EndScene")) return injected;
        if (!inScene_) return D3DERR_SCENE_NOT_IN_SCENE;
        inScene_ = false;
        return D3D_OK;
    }
    HRESULT DrawPrimitive(uint32_t type, uint32_t vertexType, void* vertices, uint32_t count,
                          uint32_t flags) override;
    // The flags are ignored; the new target is referenced before the old one is released, so
    // setting the current target again keeps it alive.
    HRESULT SetRenderTarget(IDirectDrawSurface* surface, uint32_t) override {
        if (const HRESULT injected = Calls().Enter("SetRenderTarget")) return injected;
        DisplaySurface* target = AsDisplaySurface(surface);
        const HRESULT usable = UsableTarget(display_.get(), target);
        if (usable != D3D_OK) return usable;
        target->AddRef();
        target_->Release();
        target_ = target;
        return D3D_OK;
    }
    HRESULT GetRenderTarget(IDirectDrawSurface** out) override {
        if (out == nullptr) return DDERR_INVALIDPARAMS;
        // The caller receives a reference of its own and must release it.
        target_->AddRef();
        *out = target_;
        return D3D_OK;
    }

    // A render target this device can draw into: a 16-bit surface of the same display made
    // for 3D drawing.
    static HRESULT UsableTarget(DisplayDevice* display, DisplaySurface* target) {
        if (target == nullptr || target->Device() != display) return DDERR_INVALIDPARAMS;
        if (target->Shape().bitCount != 16) return DDERR_INVALIDPIXELFORMAT;
        if (!(target->Caps() & DDSCAPS_3DDEVICE)) return D3DERR_INVALID_DEVICE;
        return D3D_OK;
    }

    // Clears the rectangles (clipped to 'viewport' and the target) to 'colour' and the far depth.
    HRESULT ClearRects(const Viewport& viewport, uint32_t count, const D3DRECT* rects,
                       uint32_t flags, const Rgb& colour);

private:
    Direct3DCalls& Calls() { return CallsOf(display_.get()); }
    // The pixels drawing may touch: the current viewport within the target.
    bool ClipRect(const Viewport* viewport, int* x0, int* y0, int* x1, int* y1) const;
    void DrawTriangle(const D3DTLVERTEX& a, const D3DTLVERTEX& b, const D3DTLVERTEX& c);
    // The texture of the current texture handle as levels to sample; empty when none.
    std::vector<Level> TextureLevels() const;

    DisplayRef display_;
    std::shared_ptr<Direct3DState> state_;
    bool hardware_;
    DisplaySurface* target_;
    uint32_t states_[kD3DRenderStateCount];
    std::vector<Viewport*> viewports_;  // each holds a reference
    Viewport* current_ = nullptr;
    bool inScene_ = false;
    uint32_t refs_ = 1;
};

// Without a current viewport, or before SetViewport2, nothing is drawable; a 640x480 target with
// viewport x 600 and width 100 clips to x 600-640.
bool Device::ClipRect(const Viewport* viewport, int* x0, int* y0, int* x1, int* y1) const {
    *x0 = 0;
    *y0 = 0;
    *x1 = target_->Width();
    *y1 = target_->Height();
    int vx0, vy0, vx1, vy1;
    if (viewport == nullptr || !viewport->Rect(&vx0, &vy0, &vx1, &vy1)) return false;
    *x0 = std::max(*x0, vx0);
    *y0 = std::max(*y0, vy0);
    *x1 = std::min(*x1, vx1);
    *y1 = std::min(*y1, vy1);
    return *x0 < *x1 && *y0 < *y1;
}

HRESULT Device::ClearRects(const Viewport& viewport, uint32_t count, const D3DRECT* rects,
                           uint32_t flags, const Rgb& colour) {
    // A lost or locked target fails the whole clear before any pixel is touched.
    if (target_->Lost()) return DDERR_SURFACELOST;
    if (target_->LockCount() > 0) return DDERR_SURFACEBUSY;
    int vx0, vy0, vx1, vy1;
    // A viewport entirely outside the target clears nothing and still succeeds.
    if (!ClipRect(&viewport, &vx0, &vy0, &vx1, &vy1)) return D3D_OK;
    // The layout is taken from the green mask; every other 16-bit layout is packed with is565
    // false.
    const bool is565 = target_->Shape().greenMask == 0x07E0;
    const uint16_t pixel = Pack(colour, is565);
    DisplaySurface* z = target_->AttachedZBuffer();
    // A z-buffer that is not 16-bit, smaller than the target or lost is ignored, and depth
    // clearing is then skipped without an error.
    if (z != nullptr && (z->Shape().bitCount != 16 || z->Width() < target_->Width() ||
                         z->Height() < target_->Height() || z->Lost()))
        z = nullptr;
    for (uint32_t i = 0; i < count; ++i) {
        // Each rectangle is intersected with the viewport clip; an empty intersection leaves its
        // loops with nothing to do.
        const int x0 = std::max(vx0, rects[i].x1), y0 = std::max(vy0, rects[i].y1);
        const int x1 = std::min(vx1, rects[i].x2), y1 = std::min(vy1, rects[i].y2);
        for (int y = y0; y < y1; ++y) {
            if ((flags & D3DCLEAR_TARGET) && x0 < x1) {
                uint8_t* row = target_->Memory() + static_cast<size_t>(y) * target_->Pitch();
                if (y > y0) {
                    // The rectangle's first row holds the pixels: copied, not stored again.
                    const uint8_t* first =
                        target_->Memory() + static_cast<size_t>(y0) * target_->Pitch();
                    std::memcpy(row + 2 * x0, first + 2 * x0, 2 * static_cast<size_t>(x1 - x0));
                } else {
                    for (int x = x0; x < x1; ++x) {
                        // Pixels are stored low byte first.
                        row[2 * x] = static_cast<uint8_t>(pixel);
                        row[2 * x + 1] = static_cast<uint8_t>(pixel >> 8);
                    }
                }
            }
            if ((flags & D3DCLEAR_ZBUFFER) && z != nullptr) {
                uint8_t* row = z->Memory() + static_cast<size_t>(y) * z->Pitch();
                // Every byte set to 0xFF gives the largest 16-bit depth, the far value; the max
                // keeps the range empty when x1 is not past x0.
                std::fill(row + 2 * x0, row + 2 * std::max(x0, x1), uint8_t{0xFF});
            }
        }
    }
    return D3D_OK;
}

HRESULT Viewport::Clear(uint32_t count, D3DRECT* rects, uint32_t flags) {
    if (const HRESULT injected =
            CallsOf(display_.get())
                .Enter("Clear " + std::to_string(count) + " " + std::to_string(flags)))
        return injected;
    if (count > 0 && rects == nullptr) return DDERR_INVALIDPARAMS;
    if (device_ == nullptr) return D3DERR_VIEWPORTHASNODEVICE;
    Rgb colour;
    // A missing or stale background handle leaves the default colour.
    if (const Material* m = Find(state_->materials, background_)) {
        const D3DCOLORVALUE& c = m->Value().diffuse;
        colour = {Unit(c.r), Unit(c.g), Unit(c.b)};
    }
    return device_->ClearRects(*this, count, rects, flags, colour);
}

// Levels are read afresh for each triangle from the current texture handle; reading stops at the
// first level ReadLevel rejects, so only the levels above it are sampled.
std::vector<Level> Device::TextureLevels() const {
    std::vector<Level> levels;
    const Texture* texture = Find(state_->textures, states_[D3DRENDERSTATE_TEXTUREHANDLE]);
    if (texture == nullptr) return levels;
    for (const DisplaySurface* s = texture->Surface(); s != nullptr; s = s->NextLevel()) {
        Level level;
        if (!ReadLevel(s, &level)) break;
        levels.push_back(level);
    }
    return levels;
}

HRESULT Device::DrawPrimitive(uint32_t type, uint32_t vertexType, void* vertices, uint32_t count,
                              uint32_t flags) {
    if (const HRESULT injected = Calls().Enter("DrawPrimitive " + std::to_string(type) + " " +
                                               std::to_string(vertexType) + " " +
                                               std::to_string(count) + " " + std::to_string(flags)))
        return injected;
    // Only pre-transformed vertices and triangle primitives are drawn, and only inside a scene.
    if (!inScene_) return D3DERR_SCENE_NOT_IN_SCENE;
    if (vertexType != D3DVT_TLVERTEX) return D3DERR_INVALIDVERTEXTYPE;
    if (type != D3DPT_TRIANGLELIST && type != D3DPT_TRIANGLESTRIP && type != D3DPT_TRIANGLEFAN)
        return D3DERR_INVALIDPRIMITIVETYPE;
    const Direct3DConfig& config = display_->Config().direct3d;
    // A maximum of 0 in the configured description means no limit on the vertex count.
    const uint32_t largest = (hardware_ ? config.hardware : config.emulation).maxVertexCount;
    if ((count > 0 && vertices == nullptr) || (largest != 0 && count > largest))
        return DDERR_INVALIDPARAMS;
    if (target_->Lost()) return DDERR_SURFACELOST;
    if (target_->LockCount() > 0) return DDERR_SURFACEBUSY;
    const auto* v = static_cast<const D3DTLVERTEX*>(vertices);
    if (type == D3DPT_TRIANGLELIST) {
        // Vertices beyond the last whole triangle are ignored: 7 vertices draw two triangles.
        for (uint32_t i = 0; i + 2 < count; i += 3)
            DrawTriangle(v[i], v[i + 1], v[i + 2]);
    } else if (type == D3DPT_TRIANGLESTRIP) {
        // Every other triangle of a strip is wound the other way; keep them all alike.
        for (uint32_t i = 0; i + 2 < count; ++i)
            if (i % 2 == 0)
                DrawTriangle(v[i], v[i + 1], v[i + 2]);
            else
                DrawTriangle(v[i + 1], v[i], v[i + 2]);
    } else {
        // Every triangle shares the first vertex: 5 vertices give (0,1,2), (0,2,3) and (0,3,4).
        for (uint32_t i = 1; i + 1 < count; ++i)
            DrawTriangle(v[0], v[i], v[i + 1]);
    }
    return D3D_OK;
}

void Device::DrawTriangle(const D3DTLVERTEX& a, const D3DTLVERTEX& b, const D3DTLVERTEX& c) {
    int cx0, cy0, cx1, cy1;
    // Nothing is drawn when there is no current viewport or the clip is empty.
    if (!ClipRect(current_, &cx0, &cy0, &cx1, &cy1)) return;
    const D3DTLVERTEX* in[3] = {&a, &b, &c};
    SnappedVertex s[3];
    for (int i = 0; i < 3; ++i) {
        const D3DTLVERTEX& v = *in[i];
        // A vertex that is too far out, infinite or NaN drops the whole triangle; the negated
        // tests catch NaN, which fails every comparison.
        if (!(std::fabs(v.sx) < kLargestCoordinate) || !(std::fabs(v.sy) < kLargestCoordinate))
            return;
        // Positions are snapped to fixed point with kSubpixels steps per pixel; the vertex pointer
        // is kept for depth, colour and texture values.
        s[i] = {std::llround(static_cast<double>(v.sx) * kSubpixels),
                std::llround(static_cast<double>(v.sy) * kSubpixels), &v};
    }
    int64_t area = EdgeValue(s[0], s[1], s[2].x, s[2].y);
    // A zero area means the vertices lie on a line, and nothing is drawn.
    if (area == 0) return;
    // Positive area: clockwise on the screen (y runs down).
    const uint32_t cull = states_[D3DRENDERSTATE_CULLMODE];
    if ((cull == D3DCULL_CCW && area < 0) || (cull == D3DCULL_CW && area > 0)) return;
    // Triangles left after culling are turned clockwise so the set-up and raster loops see one
    // winding only.
    if (area < 0) {
        std::swap(s[1], s[2]);
        area = -area;
    }

    const int64_t minX = std::min({s[0].x, s[1].x, s[2].x});
    const int64_t maxX = std::max({s[0].x, s[1].x, s[2].x});
    const int64_t minY = std::min({s[0].y, s[1].y, s[2].y});
    const int64_t maxY = std::max({s[0].y, s[1].y, s[2].y});
    // Pixel bounds, inclusive: the least snapped coordinate is rounded up and the greatest rounded
    // down, then clamped to the clip, whose far edge is exclusive, hence cx1 - 1; a minimum of 2.5
    // pixels starts at pixel 3.
    const int x0 = static_cast<int>(std::max<int64_t>(cx0, (minX + kSubpixels - 1) / kSubpixels));
    const int x1 = static_cast<int>(std::min<int64_t>(cx1 - 1, maxX / kSubpixels));
    const int y0 = static_cast<int>(std::max<int64_t>(cy0, (minY + kSubpixels - 1) / kSubpixels));
    const int y1 = static_cast<int>(std::min<int64_t>(cy1 - 1, maxY / kSubpixels));
    if (x0 > x1 || y0 > y1) return;

    // What is fixed for the triangle.
    DisplaySurface* zSurface = target_->AttachedZBuffer();
    // The same checks as ClearRects: an unusable z-buffer turns depth testing off rather than
    // failing.
    if (zSurface != nullptr &&
        (zSurface->Shape().bitCount != 16 || zSurface->Width() < target_->Width() ||
         zSurface->Height() < target_->Height() || zSurface->Lost()))
        zSurface = nullptr;
    const bool zTest = states_[D3DRENDERSTATE_ZENABLE] != 0 && zSurface != nullptr;
    const bool zWrite = zTest && states_[D3DRENDERSTATE_ZWRITEENABLE] != 0;
    const uint32_t zFunc = states_[D3DRENDERSTATE_ZFUNC];
    const bool is565 = target_->Shape().greenMask == 0x07E0;
    const bool gouraud = states_[D3DRENDERSTATE_SHADEMODE] != D3DSHADE_FLAT;
    const bool keying = states_[D3DRENDERSTATE_COLORKEYENABLE] != 0;
    const bool modulate = states_[D3DRENDERSTATE_TEXTUREMAPBLEND] == D3DTBLEND_MODULATE;
    const uint32_t address = states_[D3DRENDERSTATE_TEXTUREADDRESS];
    // Source ZERO draws black; destination ONE keeps what is there. Other factors are drawn as
    // replacing (the game blends ONE, ZERO).
    const bool blend = states_[D3DRENDERSTATE_BLENDENABLE] != 0;
    const bool keepDestination = blend && states_[D3DRENDERSTATE_DESTBLEND] == D3DBLEND_ONE;
    const bool blackSource = blend && states_[D3DRENDERSTATE_SRCBLEND] == D3DBLEND_ZERO;
    std::vector<Level> levels = TextureLevels();
    // The flat colour is the first vertex as passed, before any reordering.
    const Rgb flat = FromColor(a.color);

    // Perspective: interpolate u / w, v / w and 1 / w, when every 1 / w is usable.
    bool perspective = states_[D3DRENDERSTATE_TEXTUREPERSPECTIVE] != 0;
    // One vertex with 1 / w not positive or not finite turns perspective off for the whole
    // triangle.
    for (const SnappedVertex& v : s)
        if (!(v.v->rhw > 0) || !std::isfinite(v.v->rhw)) perspective = false;

    // The level and filter: from the texels per pixel over the whole triangle.
    int levelIndex = 0;
    bool linear = false;
    if (!levels.empty()) {
        const Level& top = levels[0];
        const double du1 = s[1].v->tu - s[0].v->tu, dv1 = s[1].v->tv - s[0].v->tv;
        const double du2 = s[2].v->tu - s[0].v->tu, dv2 = s[2].v->tv - s[0].v->tv;
        const double texels = std::fabs(du1 * dv2 - du2 * dv1) * top.width * top.height;
        const double pixels = static_cast<double>(area) / (kSubpixels * kSubpixels);
        const double ratio = std::sqrt(texels / pixels);
        // Written negated so a NaN ratio also takes the magnification branch.
        if (!(ratio > 1)) {
            linear = states_[D3DRENDERSTATE_TEXTUREMAG] == D3DFILTER_LINEAR;
        } else {
            const uint32_t min = states_[D3DRENDERSTATE_TEXTUREMIN];
            linear = min == D3DFILTER_LINEAR || min == D3DFILTER_MIPLINEAR ||
                     min == D3DFILTER_LINEARMIPLINEAR;
            // Level choice is clamped to the levels actually read, so a texture whose chain
            // stopped early uses its deepest readable level.
            if (min >= D3DFILTER_MIPNEAREST && min <= D3DFILTER_LINEARMIPLINEAR)
                levelIndex = std::clamp(static_cast<int>(std::lround(std::log2(ratio))), 0,
                                        static_cast<int>(levels.size()) - 1);
        }
    }
    const Level* level = levels.empty() ? nullptr : &levels[static_cast<size_t>(levelIndex)];

    const double inverseArea = 1.0 / static_cast<double>(area);
    const D3DTLVERTEX &v0 = *s[0].v, &v1 = *s[1].v, &v2 = *s[2].v;
    Attribute depthAt, redAt, greenAt, blueAt, qAt, uAt, vAt;
    depthAt.Set(v0.sz, v1.sz, v2.sz);
    if (gouraud) {
        const Rgb c0 = FromColor(v0.color), c1 = FromColor(v1.color), c2 = FromColor(v2.color);
        redAt.Set(c0.r, c1.r, c2.r);
        greenAt.Set(c0.g, c1.g, c2.g);
        blueAt.Set(c0.b, c1.b, c2.b);
    }
    // With perspective, u / w, v / w and 1 / w are interpolated, since these vary linearly across
    // the screen; without it u and v are interpolated directly.
    if (perspective) {
        qAt.Set(v0.rhw, v1.rhw, v2.rhw);
        uAt.Set(double{v0.tu} * v0.rhw, double{v1.tu} * v1.rhw, double{v2.tu} * v2.rhw);
        vAt.Set(double{v0.tv} * v0.rhw, double{v1.tv} * v1.rhw, double{v2.tv} * v2.rhw);
    } else {
        uAt.Set(v0.tu, v1.tu, v2.tu);
        vAt.Set(v0.tv, v1.tv, v2.tv);
    }
    RunSetup r;
    r.s = s;
    r.x0 = x0;
    r.x1 = x1;
    r.y0 = y0;
    r.y1 = y1;
    // How each edge's value changes for one pixel to the right; edge i is the one opposite vertex
    // i.
    r.step[0] = -(s[2].y - s[1].y) * kSubpixels;
    r.step[1] = -(s[0].y - s[2].y) * kSubpixels;
    r.step[2] = -(s[1].y - s[0].y) * kSubpixels;
    // The offset each edge applies at pixels lying exactly on it: 0 where TopLeft holds and 1
    // elsewhere, so such pixels go to one of the two triangles sharing an edge.
    r.least[0] = TopLeft(s[1], s[2]) ? 0 : 1;
    r.least[1] = TopLeft(s[2], s[0]) ? 0 : 1;
    r.least[2] = TopLeft(s[0], s[1]) ? 0 : 1;
    r.inverseArea = inverseArea;
    r.depth = depthAt;
    r.red = redAt;
    r.green = greenAt;
    r.blue = blueAt;
    r.q = qAt;
    r.u = uAt;
    r.v = vAt;
    r.target = target_->Memory();
    r.pitch = target_->Pitch();
    r.z = zSurface ? zSurface->Memory() : nullptr;
    r.zPitch = zSurface ? zSurface->Pitch() : 0;
    r.zTest = zTest;
    r.zWrite = zWrite;
    r.zFunc = zFunc;
    r.is565 = is565;
    r.gouraud = gouraud;
    r.keying = keying;
    r.modulate = modulate;
    r.keepDestination = keepDestination;
    r.blackSource = blackSource;
    r.flat = flat;
    r.level = level;
    r.address = address;
    // The calls object can force the per-pixel path; otherwise RunsHold decides whether the faster
    // run loops can draw this triangle and level.
    r.wide = Calls().WidePixels();
    if (!Calls().PlainDrawing() && RunsHold(s, level))
        RunDrawerFor(level != nullptr, linear)(r, perspective);
    else
        DrawPixelByPixel(r, linear, perspective);
}

// ---- the 3D object ---------------------------------------------------------------------------

class Direct3D final : public IDirect3D2 {
public:
    explicit Direct3D(DisplayDevice* display) : display_(display) {}

    uint32_t AddRef() override { return ++refs_; }
    uint32_t Release() override {
        if (--refs_ > 0) return refs_;
        delete this;
        return 0;
    }
    HRESULT CreateDevice(const GUID& type, IDirectDrawSurface* target,
                         IDirect3DDevice2** out) override {
        // Any identifier other than the HAL and RGB ones is logged as "other" and refused.
        const bool hardware = type == IID_IDirect3DHALDevice;
        const bool emulation = type == IID_IDirect3DRGBDevice;
        if (const HRESULT injected =
                Calls().Enter(std::string("CreateDevice ") + (hardware    ? "HAL"
                                                              : emulation ? "RGB"
                                                                          : "other")))
            return injected;
        if (out == nullptr) return DDERR_INVALIDPARAMS;
        *out = nullptr;
        if (!hardware && !emulation) return D3DERR_INVALID_DEVICE;
        // A hardware device also needs DDCAPS_3D in the configured hardware caps.
        if (hardware && !(display_->Config().hardwareCaps.caps & DDCAPS_3D))
            return D3DERR_INVALID_DEVICE;
        DisplaySurface* surface = AsDisplaySurface(target);
        const HRESULT usable = Device::UsableTarget(display_.get(), surface);
        if (usable != D3D_OK) return usable;
        *out = new Device(display_.get(), hardware, surface);
        return D3D_OK;
    }
    HRESULT CreateViewport(IDirect3DViewport2** out, void* outer) override {
        if (const HRESULT injected = Calls().Enter("CreateViewport")) return injected;
        // An outer object is refused; the new viewport starts with one reference and no device.
        if (out == nullptr || outer != nullptr) return DDERR_INVALIDPARAMS;
        *out = new Viewport(display_.get());
        return D3D_OK;
    }
    HRESULT CreateMaterial(IDirect3DMaterial2** out, void* outer) override {
        if (const HRESULT injected = Calls().Enter("CreateMaterial")) return injected;
        if (out == nullptr || outer != nullptr) return DDERR_INVALIDPARAMS;
        *out = new Material(display_.get());
        return D3D_OK;
    }

private:
    Direct3DCalls& Calls() { return CallsOf(display_.get()); }

    DisplayRef display_;
    uint32_t refs_ = 1;
};

HRESULT CreateDirect3D(DisplayDevice* display, void** out) {
    // The new object takes a reference on the display and starts with one reference of its own.
    if (const HRESULT injected = CallsOf(display).Enter("CreateDirect3D")) return injected;
    *out = static_cast<IDirect3D2*>(new Direct3D(display));
    return D3D_OK;
}

HRESULT CreateDirect3DTexture(DisplayDevice* display, IDirectDrawSurface* surface, void** out) {
    if (const HRESULT injected = CallsOf(display).Enter("CreateTexture")) return injected;
    DisplaySurface* s = AsDisplaySurface(surface);
    // Only the platform's display surfaces can become textures; anything else gives E_NOINTERFACE.
    if (s == nullptr) return E_NOINTERFACE;
    *out = static_cast<IDirect3DTexture2*>(new Texture(display, s));
    return D3D_OK;
}

}  // namespace plat
