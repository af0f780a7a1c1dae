#include "platform/direct_3d_device.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/display_surfaces.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif
#if defined(__GNUC__) && !defined(__clang__)
// GCC 12's own AVX-512 headers trip this warning on their undefined-vector arguments.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace plat {

const GUID IID_IDirect3D2{0x6AAE1EC1, 0x662A, 0x11D0, {0x88, 0x9D, 0, 0xAA, 0, 0xBB, 0xB7, 0x6A}};
const GUID IID_IDirect3DRGBDevice{
    0xA4665C60, 0x2673, 0x11CF, {0xA3, 0x1A, 0, 0xAA, 0, 0xB9, 0x33, 0x56}};
const GUID IID_IDirect3DHALDevice{
    0x84E63DE0, 0x46AA, 0x11CF, {0x81, 0x6F, 0, 0, 0xC0, 0x20, 0x15, 0x6E}};
const GUID IID_IDirect3DTexture2{
    0x93281502, 0x8CF8, 0x11D0, {0x89, 0xAB, 0, 0xA0, 0xC9, 0x05, 0x41, 0x29}};

// ---- calls and failures ----------------------------------------------------------------------

namespace {

std::string_view NameOf(std::string_view entry) {
    return entry.substr(0, entry.find(' '));
}

}  // namespace

void Direct3DCalls::FailNext(std::string_view call, HRESULT result, int times) {
    std::lock_guard<std::mutex> lock(mutex_);
    failures_[std::string(call)] = {result, times};
}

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
    desc.pixelFlags = DDPF_RGB | (bits == 4 ? DDPF_PALETTEINDEXED4 : DDPF_PALETTEINDEXED8);
    return desc;
}

DDSURFACEDESC Direct3DConfig::RgbFormat(int bits, uint32_t red, uint32_t green, uint32_t blue,
                                        uint32_t alpha) {
    DDSURFACEDESC desc;
    desc.flags = DDSD_PIXELFORMAT;
    desc.bitCount = static_cast<uint32_t>(bits);
    desc.pixelFlags = DDPF_RGB | (alpha != 0 ? DDPF_ALPHAPIXELS : 0);
    desc.redMask = red;
    desc.greenMask = green;
    desc.blueMask = blue;
    desc.alphaMask = alpha;
    return desc;
}

std::vector<DDSURFACEDESC> Direct3DConfig::DefaultTextureFormats() {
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
    std::vector<Texture*> textures;
    std::vector<Material*> materials;
};

namespace {

std::shared_ptr<Direct3DState> StateOf(DisplayDevice* display) {
    std::shared_ptr<Direct3DState>& state = display->Direct3DShared();
    if (!state) state = std::make_shared<Direct3DState>();
    return state;
}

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

template <typename T>
uint32_t HandleIn(std::vector<T*>& table, T* object) {
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i] == object) return static_cast<uint32_t>(i + 1);
    table.push_back(object);
    return static_cast<uint32_t>(table.size());
}

template <typename T>
void Forget(std::vector<T*>& table, T* object) {
    std::replace(table.begin(), table.end(), object, static_cast<T*>(nullptr));
}

template <typename T>
T* Find(const std::vector<T*>& table, uint32_t handle) {
    return handle >= 1 && handle <= table.size() ? table[handle - 1] : nullptr;
}

}  // namespace

// ---- materials and textures ------------------------------------------------------------------

class Material final : public IDirect3DMaterial2 {
public:
    explicit Material(DisplayDevice* display) : display_(display), state_(StateOf(display)) {}
    ~Material() override { Forget(state_->materials, this); }

    uint32_t AddRef() override { return ++refs_; }
    uint32_t Release() override {
        if (--refs_ > 0) return refs_;
        delete this;
        return 0;
    }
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
        const size_t row = (static_cast<size_t>(d->Width()) * d->Shape().bitCount + 7) / 8;
        for (int y = 0; y < d->Height(); ++y)
            std::memcpy(d->Memory() + static_cast<size_t>(y) * d->Pitch(),
                        s->Memory() + static_cast<size_t>(y) * s->Pitch(), row);
    }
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
    HRESULT SetViewport2(D3DVIEWPORT2* viewport) override {
        if (viewport == nullptr) return DDERR_INVALIDPARAMS;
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

// A colour as 8-bit components.
struct Rgb {
    int r = 0, g = 0, b = 0;
};

inline uint16_t Pack(const Rgb& c, bool is565) {
    if (is565) return static_cast<uint16_t>(((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3));
    return static_cast<uint16_t>(((c.r >> 3) << 10) | ((c.g >> 3) << 5) | (c.b >> 3));
}

// A texel lit by the vertex colour.
inline Rgb Modulated(const Rgb& texel, const Rgb& diffuse) {
    return {texel.r * diffuse.r / 255, texel.g * diffuse.g / 255, texel.b * diffuse.b / 255};
}

// Writes a drawn pixel's colour and depth as the blend factors and depth writes ask.
[[gnu::always_inline]] inline void StorePixel(uint8_t* row, uint8_t* zRow, int px, Rgb colour,
                                              uint16_t z, bool blackSource, bool keepDestination,
                                              bool is565, bool zWrite) {
    if (blackSource) colour = {};
    if (!keepDestination) {
        const uint16_t pixel = Pack(colour, is565);
        row[2 * px] = static_cast<uint8_t>(pixel);
        row[2 * px + 1] = static_cast<uint8_t>(pixel >> 8);
    }
    if (zWrite) {
        zRow[2 * px] = static_cast<uint8_t>(z);
        zRow[2 * px + 1] = static_cast<uint8_t>(z >> 8);
    }
}

// One channel of a raw texel scaled to 0-255.
int Channel(uint32_t raw, uint32_t mask) {
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    const uint32_t max = mask >> shift;
    const uint32_t value = (raw & mask) >> shift;
    return static_cast<int>((value * 255 + max / 2) / max);
}

Rgb FromColor(D3DCOLOR c) {
    return {static_cast<int>((c >> 16) & 0xFF), static_cast<int>((c >> 8) & 0xFF),
            static_cast<int>(c & 0xFF)};
}

// std::floor and std::lround (halves away from zero) without the library call: below 2^52 a
// double's integer part converts exactly and the fraction left is exact too. Larger values,
// infinities and NaN take the library's way, so the results are the same for every input.
inline double Floor(double t) {
    if (!(std::fabs(t) < 0x1p52)) return std::floor(t);
    const double i = static_cast<double>(static_cast<int64_t>(t));
    return i == t ? t : i > t ? i - 1 : i;  // t itself keeps the sign of a zero
}

inline long RoundHalfAway(double t) {
    if (t >= 0 && t < 0x1p31) {  // the usual case: colours, depths
        const int32_t i = static_cast<int32_t>(t);
        return i + (t - static_cast<double>(i) >= 0.5);
    }
    if (!(std::fabs(t) < 0x1p52)) return std::lround(t);
    const int64_t i = static_cast<int64_t>(t);
    const double fraction = t - static_cast<double>(i);
    return static_cast<long>(i + (fraction >= 0.5) - (fraction <= -0.5));
}

int Unit(D3DVALUE v) {
    return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
}

inline bool DepthPasses(uint32_t func, uint16_t z, uint16_t stored) {
    switch (func) {
        case D3DCMP_NEVER:
            return false;
        case D3DCMP_LESS:
            return z < stored;
        case D3DCMP_EQUAL:
            return z == stored;
        case D3DCMP_LESSEQUAL:
            return z <= stored;
        case D3DCMP_GREATER:
            return z > stored;
        case D3DCMP_NOTEQUAL:
            return z != stored;
        case D3DCMP_GREATEREQUAL:
            return z >= stored;
        default:
            return true;
    }
}

// A coordinate within [0, 1) for a texture address mode.
[[gnu::always_inline]] inline double Address(double t, uint32_t mode) {
    if (mode == D3DTADDRESS_CLAMP) return std::clamp(t, 0.0, 1.0);
    if (mode == D3DTADDRESS_MIRROR) {
        const double period = t - 2 * Floor(t / 2);
        return period > 1 ? 2 - period : period;
    }
    return t - Floor(t);
}

// One level of a texture as the sampler reads it.
// One channel of a 16-bit texel format: its values scaled to 0-255 as Channel gives them,
// looked up instead of divided per texel (masks of up to eight bits within the texel's 16).
struct ChannelTable {
    uint32_t mask = 0;
    int shift = 0;
    std::vector<uint8_t> values;  // by the channel's value; empty: Channel per texel

    explicit ChannelTable(uint32_t m = 0) : mask(m) {
        if (mask == 0) return;
        shift = std::countr_zero(mask);
        const uint32_t top = (mask & 0xFFFF) >> shift;  // the largest value a texel can hold
        if (top > 255) return;
        values.resize(top + 1);
        for (uint32_t v = 0; v <= top; ++v)
            values[v] = static_cast<uint8_t>(Channel(v << shift, mask));
    }
    int operator()(uint32_t raw) const {
        if (values.empty()) return Channel(raw, mask);
        return values[(raw & mask) >> shift];
    }
};

struct Level {
    const DisplaySurface* surface = nullptr;
    const uint8_t* memory = nullptr;
    size_t pitch = 0;
    bool indexed = false;  // 8-bit through the palette, else 16-bit
    int width = 0, height = 0;
    const DDCOLORKEY* key = nullptr;
    PALETTEENTRY palette[256] = {};
    ChannelTable red, green, blue;
};

bool ReadLevel(const DisplaySurface* s, Level* level) {
    const uint32_t bits = s->Shape().bitCount;
    if (bits != 8 && bits != 16) return false;
    level->surface = s;
    level->memory = s->Memory();
    level->pitch = s->Pitch();
    level->indexed = bits == 8;
    level->width = s->Width();
    level->height = s->Height();
    level->key = s->ColorKey();
    if (bits == 8 && s->Palette()) s->Palette()->GetEntries(0, 0, 256, level->palette);
    if (bits == 16) {
        level->red = ChannelTable(s->Shape().redMask);
        level->green = ChannelTable(s->Shape().greenMask);
        level->blue = ChannelTable(s->Shape().blueMask);
    }
    return true;
}

[[gnu::always_inline]] inline uint32_t RawTexel(const Level& level, int x, int y) {
    const uint8_t* row = level.memory + static_cast<size_t>(y) * level.pitch;
    if (level.indexed) return row[x];
    return static_cast<uint32_t>(row[2 * x] | (row[2 * x + 1] << 8));
}

[[gnu::always_inline]] inline Rgb TexelColour(const Level& level, uint32_t raw) {
    if (level.indexed) {
        const PALETTEENTRY& e = level.palette[raw & 0xFF];
        return {e.red, e.green, e.blue};
    }
    return {level.red(raw), level.green(raw), level.blue(raw)};
}

inline bool Keyed(const Level& level, uint32_t raw) {
    return level.key != nullptr && raw >= level.key->low && raw <= level.key->high;
}

[[gnu::always_inline]] inline int Wrap(int i, int size, uint32_t mode) {
    // Within the texture every mode leaves the index as it is.
    if (static_cast<unsigned>(i) < static_cast<unsigned>(size)) return i;
    if (mode == D3DTADDRESS_CLAMP) return std::clamp(i, 0, size - 1);
    const int m = ((i % size) + size) % size;
    if (mode == D3DTADDRESS_MIRROR && ((i < 0 ? -i - 1 : i) / size) % 2 == 1) return size - 1 - m;
    return m;
}

// What each pixel interpolates, as a value at vertex 0 and its differences to vertices 1
// and 2: a0 + w1 (a1 - a0) + w2 (a2 - a0), in that order.
struct Attribute {
    double a0 = 0, d1 = 0, d2 = 0;
    void Set(double a, double b, double c) {
        a0 = a;
        d1 = b - a;
        d2 = c - a;
    }
    double At(double w1, double w2) const { return a0 + w1 * d1 + w2 * d2; }
};

// Screen positions snap to 1/16 pixel, so that the edge tests are exact.
constexpr int kSubpixels = 16;
constexpr double kLargestCoordinate = 1 << 20;

struct SnappedVertex {
    int64_t x = 0, y = 0;
    const D3DTLVERTEX* v = nullptr;
};

int64_t EdgeValue(const SnappedVertex& a, const SnappedVertex& b, int64_t px, int64_t py) {
    return (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
}

// With the triangle wound so that its doubled area is positive (clockwise on the screen), the
// top edge runs right and left edges run up; pixels exactly on them are drawn.
bool TopLeft(const SnappedVertex& a, const SnappedVertex& b) {
    return (a.y == b.y && b.x > a.x) || b.y < a.y;
}

// ---- drawing by runs -------------------------------------------------------------------------
//
// The usual drawing: each row's covered pixels found at once from the exact edge values, then
// the attributes of 16 pixels at a time computed together from their values at the run's first
// pixel and their steps along the row (loops the compiler vectorises), and texels addressed in
// fixed point with 16 bits of fraction and filtered with weights in 1/256. Coverage and the
// order of the tests are those of the plain per-pixel loop below (kept for inputs outside the
// ranges here, and as the reference the tests compare with); values differ from it only by
// rounding: a texel coordinate within 2^-16 texel of a boundary may take the next texel, and a
// filtered channel may be one off.

constexpr int kBlock = 16;

// Texture sizes and coordinates the fixed-point addressing holds: |u| * size * 2^16 within
// 2^28 and size << 17 within 2^29, so that with the bias below every coordinate is a positive
// 32-bit integer.
constexpr double kLargestRunTexels = 4096;

// One axis of a texture level as the runs address it.
struct RunAxis {
    int size = 1;
    int32_t span = 1 << 16;  // size << 16
    double scale = 0;        // size * 2^16
    double offset = 0.5;     // rounding, plus a bias that keeps wrapped values positive
    int low = 0, high = 0;   // where the filter's neighbours -1 and size land
    uint32_t mode = D3DTADDRESS_WRAP;

    RunAxis(int n, uint32_t addressMode) : size(n), mode(addressMode) {
        span = n << 16;
        scale = static_cast<double>(span);
        // A multiple of twice the span near 2^29: wrapping and mirroring keep their phase.
        if (mode != D3DTADDRESS_CLAMP) offset += 2.0 * span * ((1 << 29) / (2 * span));
        low = mode == D3DTADDRESS_CLAMP ? 0 : n - 1;
        high = mode == D3DTADDRESS_WRAP ? 0 : n - 1;
    }
    // The fixed-point coordinate as the block computes it: clamped to [0, span], or biased.
    [[gnu::always_inline]] double Fixed(double u) const {
        const double x = u * scale + offset;
        return mode == D3DTADDRESS_CLAMP ? std::min(std::max(x, 0.0), scale) : x;
    }
    // The coordinate after addressing, in [0, span] (wrapping: [0, span)), as the plain loop's
    // Address(u) * size.
    [[gnu::always_inline]] int32_t Addressed(int32_t t) const {
        if (mode == D3DTADDRESS_CLAMP) return t;
        if (mode == D3DTADDRESS_MIRROR) {
            const int32_t p = t % (2 * span);
            return p > span ? 2 * span - p : p;
        }
        return (span & (span - 1)) == 0 ? t & (span - 1) : t % span;
    }
    [[gnu::always_inline]] int Nearest(int32_t p) const { return std::min(p >> 16, size - 1); }
    // The filter's two texels and the weight of the second, in 1/256.
    [[gnu::always_inline]] void Pair(int32_t p, int* i0, int* i1, int* weight) const {
        const int32_t f = p - (1 << 15);
        const int i = f >> 16;  // -1 .. size - 1
        *weight = (f >> 8) & 255;
        *i0 = i < 0 ? low : i;
        *i1 = i + 1 >= size ? high : i + 1;
    }
};

// The pixels k >= 0 of a row, from its first candidate, where e + k * step >= least: narrows
// [*lo, *hi] to them (*hi < *lo when none).
inline void LimitRun(int64_t e, int64_t step, int64_t least, int64_t* lo, int64_t* hi) {
    if (step > 0) {
        if (e < least) *lo = std::max(*lo, (least - e + step - 1) / step);
    } else if (step < 0) {
        if (e < least)
            *hi = -1;
        else
            *hi = std::min(*hi, (e - least) / -step);
    } else if (e < least) {
        *hi = -1;
    }
}

// What a triangle's runs need, fixed for the triangle.
struct RunSetup {
    const SnappedVertex* s = nullptr;  // wound clockwise
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    int64_t step[3] = {}, least[3] = {};
    double inverseArea = 0;
    Attribute depth, red, green, blue, q, u, v;
    uint8_t* target = nullptr;
    size_t pitch = 0;
    uint8_t* z = nullptr;
    size_t zPitch = 0;
    bool zTest = false, zWrite = false, is565 = true, gouraud = true, keying = false,
         modulate = true, keepDestination = false, blackSource = false;
    uint32_t zFunc = D3DCMP_LESSEQUAL;
    Rgb flat;
    const Level* level = nullptr;
    uint32_t address = D3DTADDRESS_WRAP;
    bool wide = true;  // the per-pixel stage may take 16 pixels at a time
};

// An attribute's per-pixel step along a row.
inline double StepOf(const Attribute& a, const RunSetup& r) {
    return (a.d1 * static_cast<double>(r.step[1]) + a.d2 * static_cast<double>(r.step[2])) *
           r.inverseArea;
}

// A colour's channels in 16-bit lanes, red highest, for blending several at once.
constexpr uint64_t kLanes = 0x000000FF00FF00FFull;
constexpr uint64_t kLaneHalves = 0x0000008000800080ull;
inline uint64_t Spread(const Rgb& c) {
    return (static_cast<uint64_t>(c.r) << 32) | (static_cast<uint64_t>(c.g) << 16) |
           static_cast<uint64_t>(c.b);
}

// The attributes of up to kBlock pixels of a run: values at the block's first pixel and steps.
struct BlockInput {
    double z = 0, r = 0, g = 0, b = 0, q = 1, u = 0, v = 0;
    double dz = 0, dr = 0, dg = 0, db = 0, dq = 0, du = 0, dv = 0;
    double uScale = 0, uOffset = 0, vScale = 0, vOffset = 0;
    bool clampU = false, clampV = false;
};

struct Block {
    int32_t z[kBlock], r[kBlock], g[kBlock], b[kBlock], u[kBlock], v[kBlock];
    // Byte offsets in the level: the nearest texel's column and row, the filter's two columns
    // and two rows, and the weights of the second column and row in 1/256.
    int32_t nx[kBlock], ny[kBlock], xa[kBlock], xb[kBlock], ya[kBlock], yb[kBlock], wx[kBlock],
        wy[kBlock];
};

// An axis of a level as BlockOffsets reads it (RunAxis).
struct AxisOffsets {
    int32_t size = 1, low = 0, high = 0, unit = 1;  // unit: bytes a step along the axis
};

// Each loop runs all kBlock lanes, pixels past the run's end repeating its last one, so the
// compiler vectorises it without a remainder; built for AVX2 too where the processor has it
// (chosen when the program is loaded; not in sanitizer builds, whose run time is not set up
// that early).
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && \
    !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define RUN_BLOCK_CLONES __attribute__((target_clones("avx512f", "avx2", "default")))
#else
#define RUN_BLOCK_CLONES
#endif

RUN_BLOCK_CLONES void BlockDepth(const BlockInput& in, int count, Block* out) {
    const double last = count - 1;
    for (int k = 0; k < kBlock; ++k) {
        const double fk = std::min(static_cast<double>(k), last);
        const double d = std::min(std::max(in.z + fk * in.dz, 0.0), 1.0);
        out->z[k] = static_cast<int32_t>(d * 65535 + 0.5);
    }
}

RUN_BLOCK_CLONES void BlockColours(const BlockInput& in, int count, Block* out) {
    const double last = count - 1;
    for (int k = 0; k < kBlock; ++k) {
        const double fk = std::min(static_cast<double>(k), last);
        out->r[k] = static_cast<int32_t>(std::max(in.r + fk * in.dr, 0.0) + 0.5);
        out->g[k] = static_cast<int32_t>(std::max(in.g + fk * in.dg, 0.0) + 0.5);
        out->b[k] = static_cast<int32_t>(std::max(in.b + fk * in.db, 0.0) + 0.5);
    }
}

// The fixed-point coordinates, clamped or biased (RunAxis::Fixed).
RUN_BLOCK_CLONES void BlockTexels(const BlockInput& in, int count, bool perspective, Block* out) {
    const double last = count - 1;
    double u[kBlock], v[kBlock];
    if (perspective) {
        for (int k = 0; k < kBlock; ++k) {
            const double fk = std::min(static_cast<double>(k), last);
            const double inverse = 1 / (in.q + fk * in.dq);
            u[k] = (in.u + fk * in.du) * inverse * in.uScale + in.uOffset;
            v[k] = (in.v + fk * in.dv) * inverse * in.vScale + in.vOffset;
        }
    } else {
        for (int k = 0; k < kBlock; ++k) {
            const double fk = std::min(static_cast<double>(k), last);
            u[k] = (in.u + fk * in.du) * in.uScale + in.uOffset;
            v[k] = (in.v + fk * in.dv) * in.vScale + in.vOffset;
        }
    }
    const double uTop = in.clampU ? in.uScale : 0x1p30, vTop = in.clampV ? in.vScale : 0x1p30;
    for (int k = 0; k < kBlock; ++k) {
        out->u[k] = static_cast<int32_t>(std::min(std::max(u[k], 0.0), uTop));
        out->v[k] = static_cast<int32_t>(std::min(std::max(v[k], 0.0), vTop));
    }
}

// The texels of addressed coordinates in [0, size << 16] (RunAxis::Nearest and Pair).
RUN_BLOCK_CLONES void BlockOffsets(AxisOffsets ua, AxisOffsets va, Block* b) {
    int32_t nx[kBlock], ny[kBlock], xa[kBlock], xb[kBlock], ya[kBlock], yb[kBlock], wx[kBlock],
        wy[kBlock];
    for (int k = 0; k < kBlock; ++k) {
        const int32_t pu = b->u[k], pv = b->v[k];
        const int32_t cu = pu >> 16, cv = pv >> 16;
        nx[k] = (cu < ua.size ? cu : ua.size - 1) * ua.unit;
        ny[k] = (cv < va.size ? cv : va.size - 1) * va.unit;
        const int32_t fu = pu - (1 << 15), fv = pv - (1 << 15);
        const int32_t iu = fu >> 16, iv = fv >> 16;
        wx[k] = (fu >> 8) & 255;
        wy[k] = (fv >> 8) & 255;
        xa[k] = (iu < 0 ? ua.low : iu) * ua.unit;
        xb[k] = (iu + 1 >= ua.size ? ua.high : iu + 1) * ua.unit;
        ya[k] = (iv < 0 ? va.low : iv) * va.unit;
        yb[k] = (iv + 1 >= va.size ? va.high : iv + 1) * va.unit;
    }
    std::memcpy(b->nx, nx, sizeof nx);
    std::memcpy(b->ny, ny, sizeof ny);
    std::memcpy(b->xa, xa, sizeof xa);
    std::memcpy(b->xb, xb, sizeof xb);
    std::memcpy(b->ya, ya, sizeof ya);
    std::memcpy(b->yb, yb, sizeof yb);
    std::memcpy(b->wx, wx, sizeof wx);
    std::memcpy(b->wy, wy, sizeof wy);
}

// ---- the per-pixel stage, 16 pixels at a time --------------------------------------------------

// What the wide stage needs of a triangle drawn from an indexed level.
struct WideSetup {
    const uint8_t* memory = nullptr;
    int32_t last = 0;                   // the largest offset a 4-byte read from the level starts at
    const uint8_t* channels = nullptr;  // the palette's red, green and blue, 256 bytes each
    AxisOffsets u, v;                   // the block's coordinates become offsets here
    uint32_t keyLow = 1, keyHigh = 0;   // none when low > high
    uint32_t zFunc = D3DCMP_LESSEQUAL;
    bool zTest = false, zWrite = false, is565 = true, blackSource = false, keepDestination = false,
         modulate = false, shaded = false;
    Rgb flat;
    // For whole runs (WideRun): the coordinates' masks after conversion (wrapping by powers
    // of two: span - 1; clamping: all ones).
    int32_t uMask = -1, vMask = -1;
};

// The block's first n pixels (1-16) from 'px' on: depth test and key as masks, the texels'
// bytes gathered and looked up in the palette's channels 64 at a time, the filter's blend and
// the modulation in 16-bit lanes (the same integer steps as the one-pixel loop, so the same
// pixels), masked stores.
using WidePixels = void (*)(const Block&, int, uint8_t*, uint8_t*, int, const WideSetup&);

#if defined(__x86_64__) && defined(__GNUC__)
#define WIDE_PIXELS 1
#define WIDE_TARGET __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi")))
#define WIDE_INLINE \
    __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi"), always_inline)) inline

// The level's bytes at the offsets, and (in 'next') the bytes after them: 4 bytes read at each
// offset, from at most 'last' so as to stay within the level, and shifted into place.
WIDE_INLINE __m512i Texels512(__m512i offset, __m512i last, __mmask16 lanes, const uint8_t* memory,
                              __m512i* next = nullptr) {
    const __m512i at = _mm512_min_epi32(offset, last);
    const __m512i shift = _mm512_slli_epi32(_mm512_sub_epi32(offset, at), 3);
    const __m512i got = _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), lanes, at, memory, 1);
    const __m512i bytes = _mm512_set1_epi32(0xFF);
    if (next)
        *next = _mm512_and_si512(
            _mm512_srlv_epi32(got, _mm512_add_epi32(shift, _mm512_set1_epi32(8))), bytes);
    return _mm512_and_si512(_mm512_srlv_epi32(got, shift), bytes);
}

// 64 indices' bytes in a 256-byte table held in four registers.
WIDE_INLINE __m512i Lookup512(const __m512i table[4], __m512i index) {
    const __m512i low = _mm512_permutex2var_epi8(table[0], index, table[1]);
    const __m512i high = _mm512_permutex2var_epi8(table[2], index, table[3]);
    return _mm512_mask_blend_epi8(_mm512_movepi8_mask(index), low, high);
}

// The filter's blend of one channel: 'c' holds the texels (0, 0), (1, 0), (0, 1) and (1, 1) of
// 16 pixels in turn, 'wx' the column weights [256 - wx | wx] in 16-bit lanes.
WIDE_INLINE __m256i Filter512(__m512i c, __m512i wx, __m256i wy, __m256i iy) {
    const __m512i top = _mm512_mullo_epi16(_mm512_cvtepu8_epi16(_mm512_castsi512_si256(c)), wx);
    const __m512i bottom =
        _mm512_mullo_epi16(_mm512_cvtepu8_epi16(_mm512_extracti64x4_epi64(c, 1)), wx);
    const __m256i t = _mm256_srli_epi16(
        _mm256_add_epi16(_mm512_castsi512_si256(top), _mm512_extracti64x4_epi64(top, 1)), 8);
    const __m256i b = _mm256_srli_epi16(
        _mm256_add_epi16(_mm512_castsi512_si256(bottom), _mm512_extracti64x4_epi64(bottom, 1)), 8);
    return _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(t, iy), _mm256_mullo_epi16(b, wy)),
                         _mm256_set1_epi16(128)),
        8);
}

// c d / 255 in 16-bit lanes: x / 255 for x below 2^16 is (x * 0x8081) >> 23.
WIDE_INLINE __m256i Scale512(__m256i c, __m256i d) {
    return _mm256_srli_epi16(
        _mm256_mulhi_epu16(_mm256_mullo_epi16(c, d), _mm256_set1_epi16(static_cast<short>(0x8081))),
        7);
}

WIDE_INLINE __m256i Words512(const int32_t* values) {
    return _mm512_cvtepi32_epi16(_mm512_loadu_si512(values));
}

// The lanes of 'draw' whose depth passes the test against the z-buffer's row from 'px' on.
WIDE_INLINE __mmask16 DepthTest512(__m512i z, __mmask16 draw, const uint8_t* zRow, int px,
                                   const WideSetup& w) {
    if (w.zTest) {
        const __m512i stored = _mm512_cvtepu16_epi32(_mm256_maskz_loadu_epi16(draw, zRow + 2 * px));
        switch (w.zFunc) {
            case D3DCMP_NEVER:
                draw = 0;
                break;
            case D3DCMP_LESS:
                draw &= _mm512_cmplt_epu32_mask(z, stored);
                break;
            case D3DCMP_EQUAL:
                draw &= _mm512_cmpeq_epu32_mask(z, stored);
                break;
            case D3DCMP_LESSEQUAL:
                draw &= _mm512_cmple_epu32_mask(z, stored);
                break;
            case D3DCMP_GREATER:
                draw &= _mm512_cmpgt_epu32_mask(z, stored);
                break;
            case D3DCMP_NOTEQUAL:
                draw &= _mm512_cmpneq_epu32_mask(z, stored);
                break;
            case D3DCMP_GREATEREQUAL:
                draw &= _mm512_cmpge_epu32_mask(z, stored);
                break;
            default:
                break;
        }
    }
    return draw;
}

// The pixels of 'draw' from 'px' on: 'pu' and 'pv' the addressed coordinates, 'red', 'green' and
// 'blue' the vertex colours in 16-bit lanes (read only when shaded and modulated).
template <bool kLinear>
WIDE_INLINE void Shade512(__mmask16 draw, __m512i z, __m512i pu, __m512i pv, __m256i red16,
                          __m256i green16, __m256i blue16, uint8_t* row, uint8_t* zRow, int px,
                          const WideSetup& w) {
    // Every lane's offsets lie within the level (those past the run's end repeat its last
    // pixel's), so the reads need not wait for the depth test.
    const __mmask16 all = 0xFFFF;
    const __m512i last = _mm512_set1_epi32(w.last);
    // The offsets of BlockOffsets, from the block's addressed coordinates.
    const __m512i uLast = _mm512_set1_epi32(w.u.size - 1), vLast = _mm512_set1_epi32(w.v.size - 1);
    const __m512i pitch = _mm512_set1_epi32(w.v.unit);
    const __m512i nx = _mm512_min_epi32(_mm512_srai_epi32(pu, 16), uLast);
    const __m512i ny =
        _mm512_mullo_epi32(_mm512_min_epi32(_mm512_srai_epi32(pv, 16), vLast), pitch);
    __m512i nearest, index;
    __m512i wx, wy;
    if constexpr (kLinear) {
        const __m512i half = _mm512_set1_epi32(1 << 15), one = _mm512_set1_epi32(1);
        const __m512i fu = _mm512_sub_epi32(pu, half), fv = _mm512_sub_epi32(pv, half);
        const __m512i iu = _mm512_srai_epi32(fu, 16), iv = _mm512_srai_epi32(fv, 16);
        const __m512i bytes = _mm512_set1_epi32(255);
        wx = _mm512_and_si512(_mm512_srai_epi32(fu, 8), bytes);
        wy = _mm512_and_si512(_mm512_srai_epi32(fv, 8), bytes);
        const __m512i zero = _mm512_setzero_si512();
        const __m512i iu1 = _mm512_add_epi32(iu, one), iv1 = _mm512_add_epi32(iv, one);
        const __m512i xa = _mm512_mask_mov_epi32(iu, _mm512_cmplt_epi32_mask(iu, zero),
                                                 _mm512_set1_epi32(w.u.low));
        const __m512i xb = _mm512_mask_mov_epi32(iu1, _mm512_cmpgt_epi32_mask(iu1, uLast),
                                                 _mm512_set1_epi32(w.u.high));
        const __m512i ya =
            _mm512_mullo_epi32(_mm512_mask_mov_epi32(iv, _mm512_cmplt_epi32_mask(iv, zero),
                                                     _mm512_set1_epi32(w.v.low)),
                               pitch);
        const __m512i yb =
            _mm512_mullo_epi32(_mm512_mask_mov_epi32(iv1, _mm512_cmpgt_epi32_mask(iv1, vLast),
                                                     _mm512_set1_epi32(w.v.high)),
                               pitch);
        __m512i t01, t11;
        const __m512i t00 = Texels512(_mm512_add_epi32(ya, xa), last, all, w.memory, &t01);
        const __m512i t10 = Texels512(_mm512_add_epi32(yb, xa), last, all, w.memory, &t11);
        const __mmask16 apart =
            draw & _mm512_cmpneq_epi32_mask(xb, _mm512_add_epi32(xa, _mm512_set1_epi32(1)));
        if (apart) {
            t01 = _mm512_mask_mov_epi32(t01, apart,
                                        Texels512(_mm512_add_epi32(ya, xb), last, apart, w.memory));
            t11 = _mm512_mask_mov_epi32(t11, apart,
                                        Texels512(_mm512_add_epi32(yb, xb), last, apart, w.memory));
        }
        const __mmask16 left = _mm512_cmpeq_epi32_mask(nx, xa),
                        up = _mm512_cmpeq_epi32_mask(ny, ya);
        nearest = _mm512_mask_blend_epi32(up, _mm512_mask_blend_epi32(left, t11, t10),
                                          _mm512_mask_blend_epi32(left, t01, t00));
        const __mmask16 elsewhere = draw & ~((left | _mm512_cmpeq_epi32_mask(nx, xb)) &
                                             (up | _mm512_cmpeq_epi32_mask(ny, yb)));
        if (elsewhere)
            nearest = _mm512_mask_mov_epi32(
                nearest, elsewhere, Texels512(_mm512_add_epi32(ny, nx), last, elsewhere, w.memory));
        index = _mm512_inserti32x4(
            _mm512_inserti32x4(_mm512_inserti32x4(_mm512_castsi128_si512(_mm512_cvtepi32_epi8(t00)),
                                                  _mm512_cvtepi32_epi8(t01), 1),
                               _mm512_cvtepi32_epi8(t10), 2),
            _mm512_cvtepi32_epi8(t11), 3);
    } else {
        nearest = Texels512(_mm512_add_epi32(ny, nx), last, all, w.memory);
        index = _mm512_castsi128_si512(_mm512_cvtepi32_epi8(nearest));
    }
    draw &= ~(_mm512_cmpge_epu32_mask(nearest, _mm512_set1_epi32(static_cast<int>(w.keyLow))) &
              _mm512_cmple_epu32_mask(nearest, _mm512_set1_epi32(static_cast<int>(w.keyHigh))));
    if (draw == 0) return;
    if (!w.keepDestination) {
        __m256i pixels = _mm256_setzero_si256();
        if (!w.blackSource) {
            __m256i c[3];
            __m512i wxPair;
            __m256i wy16, iy;
            if constexpr (kLinear) {
                const __m256i wx16 = _mm512_cvtepi32_epi16(wx), whole = _mm256_set1_epi16(256);
                wxPair = _mm512_inserti64x4(_mm512_castsi256_si512(_mm256_sub_epi16(whole, wx16)),
                                            wx16, 1);
                wy16 = _mm512_cvtepi32_epi16(wy);
                iy = _mm256_sub_epi16(whole, wy16);
            }
            for (int k = 0; k < 3; ++k) {
                const __m512i* at = reinterpret_cast<const __m512i*>(w.channels + 256 * k);
                const __m512i table[4] = {_mm512_loadu_si512(at), _mm512_loadu_si512(at + 1),
                                          _mm512_loadu_si512(at + 2), _mm512_loadu_si512(at + 3)};
                const __m512i found = Lookup512(table, index);
                if constexpr (kLinear)
                    c[k] = Filter512(found, wxPair, wy16, iy);
                else
                    c[k] = _mm256_cvtepu8_epi16(_mm512_castsi512_si128(found));
            }
            if (w.modulate) {
                if (w.shaded) {
                    c[0] = Scale512(c[0], red16);
                    c[1] = Scale512(c[1], green16);
                    c[2] = Scale512(c[2], blue16);
                } else {
                    c[0] = Scale512(c[0], _mm256_set1_epi16(static_cast<short>(w.flat.r)));
                    c[1] = Scale512(c[1], _mm256_set1_epi16(static_cast<short>(w.flat.g)));
                    c[2] = Scale512(c[2], _mm256_set1_epi16(static_cast<short>(w.flat.b)));
                }
            }
            const __m256i red = _mm256_srli_epi16(c[0], 3), blue = _mm256_srli_epi16(c[2], 3);
            if (w.is565)
                pixels = _mm256_or_si256(
                    _mm256_or_si256(_mm256_slli_epi16(red, 11),
                                    _mm256_slli_epi16(_mm256_srli_epi16(c[1], 2), 5)),
                    blue);
            else
                pixels = _mm256_or_si256(
                    _mm256_or_si256(_mm256_slli_epi16(red, 10),
                                    _mm256_slli_epi16(_mm256_srli_epi16(c[1], 3), 5)),
                    blue);
        }
        _mm256_mask_storeu_epi16(row + 2 * px, draw, pixels);
    }
    if (w.zWrite) _mm256_mask_storeu_epi16(zRow + 2 * px, draw, _mm512_cvtepi32_epi16(z));
}

template <bool kLinear>
WIDE_TARGET void WidePixels512(const Block& b, int n, uint8_t* row, uint8_t* zRow, int px,
                               const WideSetup& w) {
    const __m512i z = _mm512_loadu_si512(b.z);
    const __mmask16 draw = DepthTest512(z, static_cast<__mmask16>((1u << n) - 1), zRow, px, w);
    if (draw == 0) return;
    __m256i red = _mm256_setzero_si256(), green = red, blue = red;
    if (w.modulate && w.shaded) {
        red = Words512(b.r);
        green = Words512(b.g);
        blue = Words512(b.b);
    }
    Shade512<kLinear>(draw, z, _mm512_loadu_si512(b.u), _mm512_loadu_si512(b.v), red, green, blue,
                      row, zRow, px, w);
}

// GCC 12's double-precision intrinsics start from a deliberately undefined register, which
// its own warning reports when they are inlined here.
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// Sixteen double lanes a + f * d, as the block loops compute them.
WIDE_INLINE __m512d Along512(double a, __m512d f, double d) {
    return _mm512_add_pd(_mm512_set1_pd(a), _mm512_mul_pd(f, _mm512_set1_pd(d)));
}

// The 32-bit integers (truncated) of two halves of 8 doubles.
WIDE_INLINE __m512i Truncated512(__m512d low, __m512d high) {
    return _mm512_inserti64x4(_mm512_castsi256_si512(_mm512_cvttpd_epi32(low)),
                              _mm512_cvttpd_epi32(high), 1);
}

// std::max(x, 0.0) and std::min(x, top) as the block loops have them (a NaN stays).
WIDE_INLINE __m512d NotBelowZero512(__m512d x) {
    return _mm512_max_pd(_mm512_setzero_pd(), x);
}
WIDE_INLINE __m512d NotAbove512(__m512d x, __m512d top) {
    return _mm512_min_pd(top, x);
}

// BlockDepth's lanes, before truncation.
WIDE_INLINE __m512d Depth512(double z, __m512d f, double dz) {
    const __m512d d = NotAbove512(NotBelowZero512(Along512(z, f, dz)), _mm512_set1_pd(1));
    return _mm512_add_pd(_mm512_mul_pd(d, _mm512_set1_pd(65535)), _mm512_set1_pd(0.5));
}

// One of BlockColours' channels, in 16-bit lanes.
WIDE_INLINE __m256i Colour512(double a, __m512d f0, __m512d f1, double d) {
    const __m512d half = _mm512_set1_pd(0.5);
    return _mm512_cvtepi32_epi16(
        Truncated512(_mm512_add_pd(NotBelowZero512(Along512(a, f0, d)), half),
                     _mm512_add_pd(NotBelowZero512(Along512(a, f1, d)), half)));
}

// One of BlockTexels' coordinates, before truncation.
template <bool kPerspective>
WIDE_INLINE __m512d Coordinate512(double a, double d, __m512d f, __m512d inverse, double scale,
                                  double offset, __m512d top) {
    __m512d x = Along512(a, f, d);
    if constexpr (kPerspective) x = _mm512_mul_pd(x, inverse);
    x = _mm512_add_pd(_mm512_mul_pd(x, _mm512_set1_pd(scale)), _mm512_set1_pd(offset));
    return NotAbove512(NotBelowZero512(x), top);
}

// A whole run of an indexed level whose coordinates are clamped or wrapped by powers of two:
// each block's depth, colours and texel coordinates computed in registers exactly as
// BlockDepth, BlockColours and BlockTexels do (the same operations in the same order, in
// double precision, without contraction), then drawn as WidePixels512 draws a block. The
// depth is tested first: a block no pixel of which passes computes nothing more. 'start'
// holds the attributes at the run's first pixel (depth, red, green, blue, q, u, v).
// One block of a run ready for Shade512: the pixels that pass the depth test (none: the rest
// was not computed), their depths, coordinates and colours.
struct WideBlock {
    __mmask16 draw = 0;
    __m512i z{}, pu{}, pv{};
    __m256i red{}, green{}, blue{};
};

// The attributes of a run for WideRun512: values at the run's first pixel and steps.
struct WideAttributes {
    const double* start;  // depth, red, green, blue, q, u, v
    const BlockInput* in;
};

// The block 'done' pixels into the run (of 'count'): each lane's depth, colours and texel
// coordinates computed exactly as BlockDepth, BlockColours and BlockTexels do (the same
// operations in the same order, in double precision, without contraction), the depth tested
// first.
template <bool kPerspective>
WIDE_INLINE WideBlock RunBlock512(const WideAttributes& a, int done, int count, const uint8_t* zRow,
                                  int first, const WideSetup& w) {
    const BlockInput& in = *a.in;
    const double* start = a.start;
    const __m512d low = _mm512_setr_pd(0, 1, 2, 3, 4, 5, 6, 7),
                  high = _mm512_setr_pd(8, 9, 10, 11, 12, 13, 14, 15);
    const __m512d one = _mm512_set1_pd(1);
    const int n = std::min(kBlock, count - done);
    const double at = done;
    const __m512d last = _mm512_set1_pd(n - 1);
    const __m512d f0 = _mm512_min_pd(low, last), f1 = _mm512_min_pd(high, last);
    const double z = start[0] + at * in.dz;
    WideBlock b;
    b.z = Truncated512(Depth512(z, f0, in.dz), Depth512(z, f1, in.dz));
    b.draw = DepthTest512(b.z, static_cast<__mmask16>((1u << n) - 1), zRow, first + done, w);
    if (b.draw == 0) return b;
    if (w.modulate && w.shaded) {
        b.red = Colour512(start[1] + at * in.dr, f0, f1, in.dr);
        b.green = Colour512(start[2] + at * in.dg, f0, f1, in.dg);
        b.blue = Colour512(start[3] + at * in.db, f0, f1, in.db);
    }
    const double q = start[4] + at * in.dq, u = start[5] + at * in.du, v = start[6] + at * in.dv;
    __m512d i0 = one, i1 = one;
    if constexpr (kPerspective) {
        i0 = _mm512_div_pd(one, Along512(q, f0, in.dq));
        i1 = _mm512_div_pd(one, Along512(q, f1, in.dq));
    }
    const __m512d uTop = _mm512_set1_pd(in.clampU ? in.uScale : 0x1p30),
                  vTop = _mm512_set1_pd(in.clampV ? in.vScale : 0x1p30);
    b.pu = _mm512_and_si512(
        Truncated512(Coordinate512<kPerspective>(u, in.du, f0, i0, in.uScale, in.uOffset, uTop),
                     Coordinate512<kPerspective>(u, in.du, f1, i1, in.uScale, in.uOffset, uTop)),
        _mm512_set1_epi32(w.uMask));
    b.pv = _mm512_and_si512(
        Truncated512(Coordinate512<kPerspective>(v, in.dv, f0, i0, in.vScale, in.vOffset, vTop),
                     Coordinate512<kPerspective>(v, in.dv, f1, i1, in.vScale, in.vOffset, vTop)),
        _mm512_set1_epi32(w.vMask));
    return b;
}

// A whole run of an indexed level whose coordinates are clamped or wrapped by powers of two,
// 16 pixels at a time as WidePixels512 draws a block. The next block's attributes are
// computed before this one's texels are read (the blocks' pixels, and so their depths, are
// apart), so that the two long chains overlap.
template <bool kLinear, bool kPerspective>
WIDE_TARGET void WideRun512(const double start[7], const BlockInput& in, int count, uint8_t* row,
                            uint8_t* zRow, int first, const WideSetup& w) {
    const WideAttributes a{start, &in};
    WideBlock b = RunBlock512<kPerspective>(a, 0, count, zRow, first, w);
    for (int done = 0; done < count; done += kBlock) {
        WideBlock next;
        if (done + kBlock < count)
            next = RunBlock512<kPerspective>(a, done + kBlock, count, zRow, first, w);
        if (b.draw)
            Shade512<kLinear>(b.draw, b.z, b.pu, b.pv, b.red, b.green, b.blue, row, zRow,
                              first + done, w);
        b = next;
    }
}
#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif

// The wide stage for a triangle, or null where the processor has none.
WidePixels WidePixelsFor(bool linear) {
#ifdef WIDE_PIXELS
    static const bool avx512 =
        __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi");
    if (avx512) return linear ? &WidePixels512<true> : &WidePixels512<false>;
#endif
    (void)linear;
    return nullptr;
}

using WideRun = void (*)(const double*, const BlockInput&, int, uint8_t*, uint8_t*, int,
                         const WideSetup&);

// The fused run for a triangle, or null where the processor has no wide stage.
WideRun WideRunFor(bool linear, bool perspective) {
#ifdef WIDE_PIXELS
    if (WidePixelsFor(linear) == nullptr) return nullptr;
    if (linear) return perspective ? &WideRun512<true, true> : &WideRun512<true, false>;
    return perspective ? &WideRun512<false, true> : &WideRun512<false, false>;
#else
    (void)linear;
    (void)perspective;
    return nullptr;
#endif
}

template <bool kTextured, bool kLinear>
void DrawRuns(const RunSetup& r, bool perspective) {
    const SnappedVertex* s = r.s;
    const RunAxis ua(kTextured ? r.level->width : 1, r.address);
    const RunAxis va(kTextured ? r.level->height : 1, r.address);
    BlockInput in;
    in.dz = StepOf(r.depth, r);
    in.dr = StepOf(r.red, r);
    in.dg = StepOf(r.green, r);
    in.db = StepOf(r.blue, r);
    in.dq = StepOf(r.q, r);
    in.du = StepOf(r.u, r);
    in.dv = StepOf(r.v, r);
    in.uScale = ua.scale;
    in.uOffset = ua.offset;
    in.vScale = va.scale;
    in.vOffset = va.offset;
    in.clampU = in.clampV = r.address == D3DTADDRESS_CLAMP;
    // White light modulates nothing.
    auto white = [](const Attribute& a) { return a.a0 == 255 && a.d1 == 0 && a.d2 == 0; };
    const bool lit = r.gouraud ? white(r.red) && white(r.green) && white(r.blue)
                               : r.flat.r == 255 && r.flat.g == 255 && r.flat.b == 255;
    const bool modulate = kTextured && r.modulate && !lit;
    const bool shaded = r.gouraud && (!kTextured || modulate);
    // An indexed level's palette spread into lanes once for the triangle.
    uint64_t spread[256];
    if (kTextured && kLinear && r.level->indexed)
        for (int i = 0; i < 256; ++i) {
            const PALETTEENTRY& e = r.level->palette[i];
            spread[i] = Spread({e.red, e.green, e.blue});
        }
    AxisOffsets uo, vo;
    if (kTextured) {
        uo = {ua.size, ua.low, ua.high, r.level->indexed ? 1 : 2};
        vo = {va.size, va.low, va.high, static_cast<int32_t>(r.level->pitch)};
    }
    // Clamped and power-of-two wrapped coordinates are addressed in the block's loops.
    const bool plainAddress = r.address == D3DTADDRESS_MIRROR ||
                              (r.address == D3DTADDRESS_WRAP &&
                               ((ua.span & (ua.span - 1)) != 0 || (va.span & (va.span - 1)) != 0));
    // The triangle's constants in locals: the pixel stores (bytes) could alias anything read
    // through a pointer, and the compiler would read them again after every one.
    const bool zTest = r.zTest, zWrite = r.zWrite, is565 = r.is565, blackSource = r.blackSource,
               keepDestination = r.keepDestination;
    const uint32_t zFunc = r.zFunc;
    const Rgb flat = r.flat;
    const DDCOLORKEY* key = kTextured && r.keying ? r.level->key : nullptr;
    const uint32_t keyLow = key ? key->low : 1, keyHigh = key ? key->high : 0;
    const uint8_t* const memory = kTextured ? r.level->memory : nullptr;
    const bool indexed = kTextured && r.level->indexed;
    // Indexed levels of at least four bytes take the wide stage where there is one.
    WidePixels wide = nullptr;
    WideSetup ws;
    alignas(64) uint8_t channels[3 * 256];
    if (kTextured && indexed && r.wide) {
        const int64_t last =
            static_cast<int64_t>(r.level->pitch) * (r.level->height - 1) + r.level->width - 4;
        if (last >= 0 && last <= INT32_MAX) wide = WidePixelsFor(kLinear);
        if (wide) {
            for (int i = 0; i < 256; ++i) {
                const PALETTEENTRY& e = r.level->palette[i];
                channels[i] = e.red;
                channels[256 + i] = e.green;
                channels[512 + i] = e.blue;
            }
            ws.memory = memory;
            ws.last = static_cast<int32_t>(last);
            ws.channels = channels;
            ws.u = uo;
            ws.v = vo;
            ws.keyLow = keyLow;
            ws.keyHigh = keyHigh;
            ws.zFunc = zFunc;
            ws.zTest = zTest;
            ws.zWrite = zWrite;
            ws.is565 = is565;
            ws.blackSource = blackSource;
            ws.keepDestination = keepDestination;
            ws.modulate = modulate;
            ws.shaded = shaded;
            ws.flat = flat;
            if (r.address == D3DTADDRESS_WRAP) {
                ws.uMask = ua.span - 1;
                ws.vMask = va.span - 1;
            }
        }
    }
    // Clamped and power-of-two wrapped coordinates: whole runs at once.
    const WideRun wideRun = wide && !plainAddress ? WideRunFor(kLinear, perspective) : nullptr;
    Block block;
    for (int py = r.y0; py <= r.y1; ++py) {
        const int64_t sy = static_cast<int64_t>(py) * kSubpixels;
        const int64_t sx0 = static_cast<int64_t>(r.x0) * kSubpixels;
        const int64_t e[3] = {EdgeValue(s[1], s[2], sx0, sy), EdgeValue(s[2], s[0], sx0, sy),
                              EdgeValue(s[0], s[1], sx0, sy)};
        int64_t lo = 0, hi = r.x1 - r.x0;
        for (int i = 0; i < 3; ++i)
            LimitRun(e[i], r.step[i], r.least[i], &lo, &hi);
        if (lo > hi) continue;
        const int first = r.x0 + static_cast<int>(lo);
        const int count = static_cast<int>(hi - lo) + 1;
        uint8_t* row = r.target + static_cast<size_t>(py) * r.pitch;
        uint8_t* zRow = r.z ? r.z + static_cast<size_t>(py) * r.zPitch : nullptr;
        // The attributes at the run's first pixel, as the plain loop finds them there.
        const double w1 = static_cast<double>(e[1] + lo * r.step[1]) * r.inverseArea;
        const double w2 = static_cast<double>(e[2] + lo * r.step[2]) * r.inverseArea;
        const double z0 = r.depth.At(w1, w2), red0 = r.red.At(w1, w2), green0 = r.green.At(w1, w2),
                     blue0 = r.blue.At(w1, w2), q0 = r.q.At(w1, w2), u0 = r.u.At(w1, w2),
                     v0 = r.v.At(w1, w2);
        if (wideRun) {
            const double start[7] = {z0, red0, green0, blue0, q0, u0, v0};
            wideRun(start, in, count, row, zRow, first, ws);
            continue;
        }
        for (int done = 0; done < count; done += kBlock) {
            const int n = std::min(kBlock, count - done);
            const double at = done;
            in.z = z0 + at * in.dz;
            BlockDepth(in, n, &block);
            if (shaded) {
                in.r = red0 + at * in.dr;
                in.g = green0 + at * in.dg;
                in.b = blue0 + at * in.db;
                BlockColours(in, n, &block);
            }
            if (kTextured) {
                in.q = q0 + at * in.dq;
                in.u = u0 + at * in.du;
                in.v = v0 + at * in.dv;
                BlockTexels(in, n, perspective, &block);
                if (plainAddress) {
                    for (int k = 0; k < n; ++k) {
                        block.u[k] = ua.Addressed(block.u[k]);
                        block.v[k] = va.Addressed(block.v[k]);
                    }
                } else if (r.address == D3DTADDRESS_WRAP) {
                    for (int k = 0; k < kBlock; ++k) {
                        block.u[k] &= ua.span - 1;
                        block.v[k] &= va.span - 1;
                    }
                }
                if (wide) {
                    wide(block, n, row, zRow, first + done, ws);
                    continue;
                }
                BlockOffsets(uo, vo, &block);
            }
            for (int k = 0; k < n; ++k) {
                const int px = first + done + k;
                const uint16_t zv = static_cast<uint16_t>(block.z[k]);
                if (zTest) {
                    const uint16_t stored =
                        static_cast<uint16_t>(zRow[2 * px] | (zRow[2 * px + 1] << 8));
                    if (!DepthPasses(zFunc, zv, stored)) continue;
                }
                Rgb diffuse = flat;
                if (shaded) diffuse = {block.r[k], block.g[k], block.b[k]};
                Rgb colour = diffuse;
                if constexpr (kTextured) {
                    const Level& level = *r.level;
                    auto raw = [&](int32_t x, int32_t y) -> uint32_t {
                        if (indexed) return memory[y + x];
                        return static_cast<uint32_t>(memory[y + x] | (memory[y + x + 1] << 8));
                    };
                    const uint32_t nearest = raw(block.nx[k], block.ny[k]);
                    if (nearest >= keyLow && nearest <= keyHigh) continue;
                    Rgb texel;
                    if constexpr (kLinear) {
                        // The channels in 16-bit lanes: a row's blend stays below 2^16 a lane.
                        const int32_t xa = block.xa[k], xb = block.xb[k], ya = block.ya[k],
                                      yb = block.yb[k];
                        uint64_t t00, t01, t10, t11;
                        if (indexed) {
                            t00 = spread[memory[ya + xa]];
                            t01 = spread[memory[ya + xb]];
                            t10 = spread[memory[yb + xa]];
                            t11 = spread[memory[yb + xb]];
                        } else {
                            t00 = Spread(TexelColour(level, raw(xa, ya)));
                            t01 = Spread(TexelColour(level, raw(xb, ya)));
                            t10 = Spread(TexelColour(level, raw(xa, yb)));
                            t11 = Spread(TexelColour(level, raw(xb, yb)));
                        }
                        const auto wx = static_cast<uint64_t>(block.wx[k]);
                        const auto wy = static_cast<uint64_t>(block.wy[k]);
                        const uint64_t top = ((t00 * (256 - wx) + t01 * wx) >> 8) & kLanes;
                        const uint64_t bottom = ((t10 * (256 - wx) + t11 * wx) >> 8) & kLanes;
                        const uint64_t mixed =
                            ((top * (256 - wy) + bottom * wy + kLaneHalves) >> 8) & kLanes;
                        texel = {static_cast<int>(mixed >> 32),
                                 static_cast<int>((mixed >> 16) & 0xFF),
                                 static_cast<int>(mixed & 0xFF)};
                    } else {
                        texel = TexelColour(level, nearest);
                    }
                    colour = modulate ? Modulated(texel, diffuse) : texel;
                }
                StorePixel(row, zRow, px, colour, zv, blackSource, keepDestination, is565, zWrite);
            }
        }
    }
}

// Whether the runs can draw the triangle: finite depths, and texture sizes and coordinates
// within their fixed point (NaN and infinities go to the plain loop).
inline bool RunsHold(const SnappedVertex* s, const Level* level) {
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(s[i].v->sz)) return false;
    if (level == nullptr) return true;
    if (level->width > kLargestRunTexels || level->height > kLargestRunTexels) return false;
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(s[i].v->tu) * level->width <= kLargestRunTexels) ||
            !(std::fabs(s[i].v->tv) * level->height <= kLargestRunTexels))
            return false;
    return true;
}

using RunDrawer = void (*)(const RunSetup&, bool);

RunDrawer RunDrawerFor(bool textured, bool linear) {
    if (!textured) return DrawRuns<false, false>;
    return linear ? DrawRuns<true, true> : DrawRuns<true, false>;
}

}  // namespace

class Device final : public IDirect3DDevice2 {
public:
    Device(DisplayDevice* display, bool hardware, DisplaySurface* target)
        : display_(display), state_(StateOf(display)), hardware_(hardware), target_(target) {
        target_->AddRef();
        std::fill(std::begin(states_), std::end(states_), 0u);
        states_[D3DRENDERSTATE_TEXTUREADDRESS] = D3DTADDRESS_WRAP;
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
        if (hardware) *hardware = hardware_ ? config.hardware : D3DDEVICEDESC{};
        if (emulation) *emulation = hardware_ ? D3DDEVICEDESC{} : config.emulation;
        return D3D_OK;
    }
    HRESULT AddViewport(IDirect3DViewport2* viewport) override {
        if (const HRESULT injected = Calls().Enter("AddViewport")) return injected;
        auto* v = dynamic_cast<Viewport*>(viewport);
        if (v == nullptr || (v->device_ != nullptr && v->device_ != this))
            return DDERR_INVALIDPARAMS;
        if (v->device_ == this) return D3D_OK;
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
        if (current_ == v) current_ = nullptr;
        v->device_ = nullptr;
        v->Release();
        return D3D_OK;
    }
    HRESULT SetCurrentViewport(IDirect3DViewport2* viewport) override {
        if (const HRESULT injected = Calls().Enter("SetCurrentViewport")) return injected;
        auto found = std::find(viewports_.begin(), viewports_.end(), viewport);
        if (found == viewports_.end()) return DDERR_INVALIDPARAMS;
        current_ = *found;
        return D3D_OK;
    }
    HRESULT EnumTextureFormats(LPD3DENUMTEXTUREFORMATSCALLBACK callback, void* context) override {
        if (const HRESULT injected = Calls().Enter("EnumTextureFormats")) return injected;
        if (callback == nullptr) return DDERR_INVALIDPARAMS;
        for (const DDSURFACEDESC& format : display_->Config().direct3d.textureFormats) {
            DDSURFACEDESC copy = format;
            if (callback(&copy, context) == D3DENUMRET_CANCEL) break;
        }
        return D3D_OK;
    }
    HRESULT SetRenderState(uint32_t state, uint32_t value) override {
        if (const HRESULT injected = Calls().Enter("SetRenderState " + std::to_string(state) + " " +
                                                   std::to_string(value)))
            return injected;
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
    if (target_->Lost()) return DDERR_SURFACELOST;
    if (target_->LockCount() > 0) return DDERR_SURFACEBUSY;
    int vx0, vy0, vx1, vy1;
    if (!ClipRect(&viewport, &vx0, &vy0, &vx1, &vy1)) return D3D_OK;
    const bool is565 = target_->Shape().greenMask == 0x07E0;
    const uint16_t pixel = Pack(colour, is565);
    DisplaySurface* z = target_->AttachedZBuffer();
    if (z != nullptr && (z->Shape().bitCount != 16 || z->Width() < target_->Width() ||
                         z->Height() < target_->Height() || z->Lost()))
        z = nullptr;
    for (uint32_t i = 0; i < count; ++i) {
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
                        row[2 * x] = static_cast<uint8_t>(pixel);
                        row[2 * x + 1] = static_cast<uint8_t>(pixel >> 8);
                    }
                }
            }
            if ((flags & D3DCLEAR_ZBUFFER) && z != nullptr) {
                uint8_t* row = z->Memory() + static_cast<size_t>(y) * z->Pitch();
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
    if (const Material* m = Find(state_->materials, background_)) {
        const D3DCOLORVALUE& c = m->Value().diffuse;
        colour = {Unit(c.r), Unit(c.g), Unit(c.b)};
    }
    return device_->ClearRects(*this, count, rects, flags, colour);
}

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
    if (!inScene_) return D3DERR_SCENE_NOT_IN_SCENE;
    if (vertexType != D3DVT_TLVERTEX) return D3DERR_INVALIDVERTEXTYPE;
    if (type != D3DPT_TRIANGLELIST && type != D3DPT_TRIANGLESTRIP && type != D3DPT_TRIANGLEFAN)
        return D3DERR_INVALIDPRIMITIVETYPE;
    const Direct3DConfig& config = display_->Config().direct3d;
    const uint32_t largest = (hardware_ ? config.hardware : config.emulation).maxVertexCount;
    if ((count > 0 && vertices == nullptr) || (largest != 0 && count > largest))
        return DDERR_INVALIDPARAMS;
    if (target_->Lost()) return DDERR_SURFACELOST;
    if (target_->LockCount() > 0) return DDERR_SURFACEBUSY;
    const auto* v = static_cast<const D3DTLVERTEX*>(vertices);
    if (type == D3DPT_TRIANGLELIST) {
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
        for (uint32_t i = 1; i + 1 < count; ++i)
            DrawTriangle(v[0], v[i], v[i + 1]);
    }
    return D3D_OK;
}

void Device::DrawTriangle(const D3DTLVERTEX& a, const D3DTLVERTEX& b, const D3DTLVERTEX& c) {
    int cx0, cy0, cx1, cy1;
    if (!ClipRect(current_, &cx0, &cy0, &cx1, &cy1)) return;
    const D3DTLVERTEX* in[3] = {&a, &b, &c};
    SnappedVertex s[3];
    for (int i = 0; i < 3; ++i) {
        const D3DTLVERTEX& v = *in[i];
        if (!(std::fabs(v.sx) < kLargestCoordinate) || !(std::fabs(v.sy) < kLargestCoordinate))
            return;
        s[i] = {std::llround(static_cast<double>(v.sx) * kSubpixels),
                std::llround(static_cast<double>(v.sy) * kSubpixels), &v};
    }
    int64_t area = EdgeValue(s[0], s[1], s[2].x, s[2].y);
    if (area == 0) return;
    // Positive area: clockwise on the screen (y runs down).
    const uint32_t cull = states_[D3DRENDERSTATE_CULLMODE];
    if ((cull == D3DCULL_CCW && area < 0) || (cull == D3DCULL_CW && area > 0)) return;
    if (area < 0) {
        std::swap(s[1], s[2]);
        area = -area;
    }

    const int64_t minX = std::min({s[0].x, s[1].x, s[2].x});
    const int64_t maxX = std::max({s[0].x, s[1].x, s[2].x});
    const int64_t minY = std::min({s[0].y, s[1].y, s[2].y});
    const int64_t maxY = std::max({s[0].y, s[1].y, s[2].y});
    const int x0 = static_cast<int>(std::max<int64_t>(cx0, (minX + kSubpixels - 1) / kSubpixels));
    const int x1 = static_cast<int>(std::min<int64_t>(cx1 - 1, maxX / kSubpixels));
    const int y0 = static_cast<int>(std::max<int64_t>(cy0, (minY + kSubpixels - 1) / kSubpixels));
    const int y1 = static_cast<int>(std::min<int64_t>(cy1 - 1, maxY / kSubpixels));
    if (x0 > x1 || y0 > y1) return;

    // What is fixed for the triangle.
    DisplaySurface* zSurface = target_->AttachedZBuffer();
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
    const Rgb flat = FromColor(a.color);

    // Perspective: interpolate u / w, v / w and 1 / w, when every 1 / w is usable.
    bool perspective = states_[D3DRENDERSTATE_TEXTUREPERSPECTIVE] != 0;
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
        if (!(ratio > 1)) {
            linear = states_[D3DRENDERSTATE_TEXTUREMAG] == D3DFILTER_LINEAR;
        } else {
            const uint32_t min = states_[D3DRENDERSTATE_TEXTUREMIN];
            linear = min == D3DFILTER_LINEAR || min == D3DFILTER_MIPLINEAR ||
                     min == D3DFILTER_LINEARMIPLINEAR;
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
    if (perspective) {
        qAt.Set(v0.rhw, v1.rhw, v2.rhw);
        uAt.Set(double{v0.tu} * v0.rhw, double{v1.tu} * v1.rhw, double{v2.tu} * v2.rhw);
        vAt.Set(double{v0.tv} * v0.rhw, double{v1.tv} * v1.rhw, double{v2.tv} * v2.rhw);
    } else {
        uAt.Set(v0.tu, v1.tu, v2.tu);
        vAt.Set(v0.tv, v1.tv, v2.tv);
    }
    if (!Calls().PlainDrawing() && RunsHold(s, level)) {
        RunSetup r;
        r.s = s;
        r.x0 = x0;
        r.x1 = x1;
        r.y0 = y0;
        r.y1 = y1;
        r.step[0] = -(s[2].y - s[1].y) * kSubpixels;
        r.step[1] = -(s[0].y - s[2].y) * kSubpixels;
        r.step[2] = -(s[1].y - s[0].y) * kSubpixels;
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
        r.wide = Calls().WidePixels();
        RunDrawerFor(level != nullptr, linear)(r, perspective);
        return;
    }
    // The edge values step by a constant per pixel across a row: exact in integers.
    const int64_t step0 = -(s[2].y - s[1].y) * kSubpixels;
    const int64_t step1 = -(s[0].y - s[2].y) * kSubpixels;
    const int64_t step2 = -(s[1].y - s[0].y) * kSubpixels;
    const bool topLeft0 = TopLeft(s[1], s[2]), topLeft1 = TopLeft(s[2], s[0]),
               topLeft2 = TopLeft(s[0], s[1]);
    uint8_t* const targetMemory = target_->Memory();
    const size_t targetPitch = target_->Pitch();
    uint8_t* const zMemory = zSurface ? zSurface->Memory() : nullptr;
    const size_t zPitch = zSurface ? zSurface->Pitch() : 0;
    // Invariant: a pixel's sample point is its integer coordinate; it is drawn when it lies
    // inside all three edges or on a top or left one. The pixels drawn on a row are one run
    // (the triangle is convex): the first pixel past it ends the row.
    for (int py = y0; py <= y1; ++py) {
        uint8_t* row = targetMemory + static_cast<size_t>(py) * targetPitch;
        uint8_t* zRow = zMemory ? zMemory + static_cast<size_t>(py) * zPitch : nullptr;
        const int64_t sy = static_cast<int64_t>(py) * kSubpixels;
        const int64_t sx0 = static_cast<int64_t>(x0) * kSubpixels;
        int64_t e0 = EdgeValue(s[1], s[2], sx0, sy);
        int64_t e1 = EdgeValue(s[2], s[0], sx0, sy);
        int64_t e2 = EdgeValue(s[0], s[1], sx0, sy);
        bool entered = false;
        for (int px = x0; px <= x1; ++px, e0 += step0, e1 += step1, e2 += step2) {
            if (e0 < 0 || e1 < 0 || e2 < 0 || (e0 == 0 && !topLeft0) || (e1 == 0 && !topLeft1) ||
                (e2 == 0 && !topLeft2)) {
                if (entered) break;
                continue;
            }
            entered = true;
            // Weights of vertices 1 and 2; a value equal at all three corners comes out exact.
            const double w1 = static_cast<double>(e1) * inverseArea;
            const double w2 = static_cast<double>(e2) * inverseArea;
            const double depth = depthAt.At(w1, w2);
            const uint16_t z =
                static_cast<uint16_t>(RoundHalfAway(std::clamp(depth, 0.0, 1.0) * 65535));
            if (zTest) {
                const uint16_t stored =
                    static_cast<uint16_t>(zRow[2 * px] | (zRow[2 * px + 1] << 8));
                if (!DepthPasses(zFunc, z, stored)) continue;
            }
            Rgb diffuse = flat;
            if (gouraud)
                diffuse = {static_cast<int>(RoundHalfAway(redAt.At(w1, w2))),
                           static_cast<int>(RoundHalfAway(greenAt.At(w1, w2))),
                           static_cast<int>(RoundHalfAway(blueAt.At(w1, w2)))};
            Rgb colour = diffuse;
            if (level != nullptr) {
                double u, vv;
                if (perspective) {
                    const double q = qAt.At(w1, w2);
                    u = uAt.At(w1, w2) / q;
                    vv = vAt.At(w1, w2) / q;
                } else {
                    u = uAt.At(w1, w2);
                    vv = vAt.At(w1, w2);
                }
                const double tu = Address(u, address) * level->width;
                const double tv = Address(vv, address) * level->height;
                // Address gives [0, 1] (or NaN, which Floor hands to the library).
                const int nx =
                    std::clamp(tu >= 0 ? static_cast<int>(tu) : static_cast<int>(Floor(tu)), 0,
                               level->width - 1);
                const int ny =
                    std::clamp(tv >= 0 ? static_cast<int>(tv) : static_cast<int>(Floor(tv)), 0,
                               level->height - 1);
                const uint32_t nearest = RawTexel(*level, nx, ny);
                if (keying && Keyed(*level, nearest)) continue;
                Rgb texel = TexelColour(*level, nearest);
                if (linear) {
                    const double fx = tu - 0.5, fy = tv - 0.5;
                    const int ix = static_cast<int>(Floor(fx));
                    const int iy = static_cast<int>(Floor(fy));
                    const double ax = fx - ix, ay = fy - iy;
                    double r = 0, g = 0, bl = 0;
                    for (int k = 0; k < 4; ++k) {
                        const int tx = Wrap(ix + (k & 1), level->width, address);
                        const int ty = Wrap(iy + (k >> 1), level->height, address);
                        const double weight = ((k & 1) ? ax : 1 - ax) * ((k >> 1) ? ay : 1 - ay);
                        const Rgb t = TexelColour(*level, RawTexel(*level, tx, ty));
                        r += weight * t.r;
                        g += weight * t.g;
                        bl += weight * t.b;
                    }
                    texel = {static_cast<int>(RoundHalfAway(r)), static_cast<int>(RoundHalfAway(g)),
                             static_cast<int>(RoundHalfAway(bl))};
                }
                colour = modulate ? Modulated(texel, diffuse) : texel;
            }
            StorePixel(row, zRow, px, colour, z, blackSource, keepDestination, is565, zWrite);
        }
    }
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
    if (const HRESULT injected = CallsOf(display).Enter("CreateDirect3D")) return injected;
    *out = static_cast<IDirect3D2*>(new Direct3D(display));
    return D3D_OK;
}

HRESULT CreateDirect3DTexture(DisplayDevice* display, IDirectDrawSurface* surface, void** out) {
    if (const HRESULT injected = CallsOf(display).Enter("CreateTexture")) return injected;
    DisplaySurface* s = AsDisplaySurface(surface);
    if (s == nullptr) return E_NOINTERFACE;
    *out = static_cast<IDirect3DTexture2*>(new Texture(display, s));
    return D3D_OK;
}

}  // namespace plat
