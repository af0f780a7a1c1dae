#include "platform/direct_3d_device.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/direct_3d_raster.h"
#include "platform/display_surfaces.h"
#include "platform/headless_backend.h"
#include "testkit/sanitized_build.h"

namespace {

using namespace plat;

constexpr int kSide = 16;

// 5-6-5 colours.
constexpr uint16_t kBlack = 0x0000;
constexpr uint16_t kWhite = 0xFFFF;
constexpr uint16_t kRed = 0xF800;
constexpr uint16_t kGreen = 0x07E0;
constexpr uint16_t kBlue = 0x001F;

D3DCOLOR ColorOf(uint16_t rgb565) {
    const uint32_t r = (rgb565 >> 11) * 255 / 31, g = ((rgb565 >> 5) & 63) * 255 / 63,
                   b = (rgb565 & 31) * 255 / 31;
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

DisplayDriverConfig Driver() {
    DisplayDriverConfig config;
    config.hardwareCaps.caps = DDCAPS_3D;
    config.hardwareCaps.surfaceCaps.caps = DDSCAPS_MIPMAP;
    return config;
}

// The target and z-buffer before a draw, to draw the same triangles again from there.
struct Snapshot {
    std::vector<uint8_t> pixels, depths;
};

// How the usual drawing of a draw compares with the plain per-pixel one from the same start.
struct Agreement {
    int drawn = 0;  // pixels either drawing changed
    int close = 0;  // of those, equal or within one step of each channel and of the depth
    int far = 0;    // of those, further apart: a texel at a boundary taken either way
};

// A display with a 16 x 16 5-6-5 render target, its z-buffer, and a device whose viewport
// covers the target and whose background is black.
class Direct3DDeviceTest : public testing::Test {
protected:
    explicit Direct3DDeviceTest(DisplayDriverConfig config = Driver())
        : backend_(std::make_unique<HeadlessBackend>()) {
        calls = std::make_shared<Direct3DCalls>();
        config.direct3d.calls = calls;
        drivers_ = std::make_unique<ScopedDisplayDrivers>(std::vector<DisplayDriverConfig>{config});
        IDirectDraw* dd = nullptr;
        EXPECT_EQ(DirectDrawCreate(nullptr, &dd, nullptr), DD_OK);
        display = AsDisplayDevice(dd);
        target = MakeSurface(DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE, 16, 0xF800, 0x07E0, 0x001F);
        DDSURFACEDESC zDesc;
        zDesc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_ZBUFFERBITDEPTH;
        zDesc.caps = DDSCAPS_ZBUFFER;
        zDesc.width = zDesc.height = kSide;
        zDesc.zBufferBitDepth = 16;
        IDirectDrawSurface* z = nullptr;
        EXPECT_EQ(display->CreateSurface(&zDesc, &z, nullptr), DD_OK);
        zBuffer = AsDisplaySurface(z);
        EXPECT_EQ(target->AddAttachedSurface(zBuffer), DD_OK);
        void* object = nullptr;
        EXPECT_EQ(display->QueryInterface(IID_IDirect3D2, &object), DD_OK);
        d3d = static_cast<IDirect3D2*>(object);
        EXPECT_EQ(d3d->CreateDevice(IID_IDirect3DRGBDevice, target, &device), D3D_OK);
        EXPECT_EQ(d3d->CreateViewport(&viewport, nullptr), D3D_OK);
        EXPECT_EQ(device->AddViewport(viewport), D3D_OK);
        D3DVIEWPORT2 vp;
        vp.width = vp.height = kSide;
        EXPECT_EQ(viewport->SetViewport2(&vp), D3D_OK);
        EXPECT_EQ(device->SetCurrentViewport(viewport), D3D_OK);
        EXPECT_EQ(d3d->CreateMaterial(&background, nullptr), D3D_OK);
        D3DMATERIAL black;
        EXPECT_EQ(background->SetMaterial(&black), D3D_OK);
        D3DMATERIALHANDLE handle = 0;
        EXPECT_EQ(background->GetHandle(device, &handle), D3D_OK);
        EXPECT_EQ(viewport->SetBackground(handle), D3D_OK);
        ClearAll();
    }
    ~Direct3DDeviceTest() override {
        background->Release();
        viewport->Release();
        device->Release();
        d3d->Release();
        zBuffer->Release();
        target->Release();
        display->Release();
    }

    DisplaySurface* MakeSurface(DWORD caps, int bits, uint32_t red = 0, uint32_t green = 0,
                                uint32_t blue = 0, int width = kSide, int height = kSide,
                                uint32_t pixelFlags = 0) {
        DDSURFACEDESC desc;
        desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        desc.caps = caps;
        desc.width = static_cast<uint32_t>(width);
        desc.height = static_cast<uint32_t>(height);
        desc.bitCount = static_cast<uint32_t>(bits);
        desc.redMask = red;
        desc.greenMask = green;
        desc.blueMask = blue;
        desc.pixelFlags = pixelFlags;
        IDirectDrawSurface* surface = nullptr;
        EXPECT_EQ(display->CreateSurface(&desc, &surface, nullptr), DD_OK);
        return AsDisplaySurface(surface);
    }

    void ClearAll() {
        D3DRECT all{0, 0, kSide, kSide};
        EXPECT_EQ(viewport->Clear(1, &all, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER), D3D_OK);
    }

    static uint16_t At(const DisplaySurface* s, int x, int y) {
        const uint8_t* p = s->Memory() + static_cast<size_t>(y) * s->Pitch() + 2 * x;
        return static_cast<uint16_t>(p[0] | (p[1] << 8));
    }
    uint16_t Pixel(int x, int y) const { return At(target, x, y); }
    uint16_t Depth(int x, int y) const { return At(zBuffer, x, y); }

    static D3DTLVERTEX Vertex(float x, float y, float z = 0.5f, D3DCOLOR color = 0xFFFFFFFF,
                              float u = 0, float v = 0, float rhw = 1) {
        D3DTLVERTEX vertex;
        vertex.sx = x;
        vertex.sy = y;
        vertex.sz = z;
        vertex.rhw = rhw;
        vertex.color = color;
        vertex.tu = u;
        vertex.tv = v;
        return vertex;
    }
    // The rectangle x0..x1, y0..y1 as two triangles wound clockwise on the screen, texture
    // coordinates 0-1 across it.
    static std::vector<D3DTLVERTEX> Quad(float x0, float y0, float x1, float y1, float z,
                                         D3DCOLOR color, float rhwLeft = 1, float rhwRight = 1) {
        const D3DTLVERTEX tl = Vertex(x0, y0, z, color, 0, 0, rhwLeft);
        const D3DTLVERTEX tr = Vertex(x1, y0, z, color, 1, 0, rhwRight);
        const D3DTLVERTEX br = Vertex(x1, y1, z, color, 1, 1, rhwRight);
        const D3DTLVERTEX bl = Vertex(x0, y1, z, color, 0, 1, rhwLeft);
        return {tl, tr, br, tl, br, bl};
    }
    HRESULT Draw(std::vector<D3DTLVERTEX> vertices) {
        EXPECT_EQ(device->BeginScene(), D3D_OK);
        const HRESULT result = device->DrawPrimitive(
            D3DPT_TRIANGLELIST, D3DVT_TLVERTEX, vertices.data(),
            static_cast<uint32_t>(vertices.size()), D3DDP_WAIT | D3DDP_DONOTCLIP);
        EXPECT_EQ(device->EndScene(), D3D_OK);
        return result;
    }
    int CountPixels(uint16_t value) const {
        int n = 0;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                n += Pixel(x, y) == value;
        return n;
    }
    // A texture surface of the given format with its texture interface and device handle.
    struct Tex {
        DisplaySurface* surface = nullptr;
        IDirect3DTexture2* texture = nullptr;
        D3DTEXTUREHANDLE handle = 0;
    };
    // A palette of random colours.
    IDirectDrawPalette* RandomPalette(std::mt19937& rng) {
        PALETTEENTRY entries[256];
        for (auto& e : entries)
            e = {static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()),
                 static_cast<uint8_t>(rng()), 0};
        IDirectDrawPalette* palette = nullptr;
        EXPECT_EQ(
            display->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, entries, &palette, nullptr),
            DD_OK);
        return palette;
    }
    // Random triangles drawn twice from the same target and z-buffer, 16 pixels at a time
    // and by the one-pixel stage, must leave the same pixels and depths: 'rounds' draws in
    // random states from an indexed level of each size (random texels, one in 'keyEvery' the
    // key), vertices within the ranges given, 'refresh' run every 'refreshEvery' rounds.
    // Counts the draws that changed some pixel.
    struct WideRounds {
        std::vector<std::pair<int, int>> sizes;
        int rounds = 0, refreshEvery = 1;
        uint32_t keyEvery = 4;
        float xLow = 0, xHigh = 0, yLow = 0, yHigh = 0;
    };
    template <typename Refresh>
    void ExpectWideAsOnePixel(std::mt19937& rng, const WideRounds& w, Refresh refresh,
                              int* changed) {
        auto pick = [&](uint32_t n) { return rng() % n; };
        auto coordinate = [&](float lo, float hi) {
            return lo + (hi - lo) * static_cast<float>(rng() % 4096) / 4096.0f;
        };
        IDirectDrawPalette* palette = RandomPalette(rng);
        ASSERT_NE(palette, nullptr);
        ASSERT_EQ(device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE), D3D_OK);
        for (const auto& [width, height] : w.sizes) {
            Tex t = MakeTexture(Direct3DConfig::PalettisedFormat(8), width, height,
                                DDSCAPS_SYSTEMMEMORY);
            ASSERT_EQ(t.surface->SetPalette(palette), DD_OK);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    t.surface->Memory()[static_cast<size_t>(y) * t.surface->Pitch() + x] =
                        static_cast<uint8_t>(rng() % w.keyEvery == 0 ? 3 : rng());
            DDCOLORKEY key{3, 3};
            ASSERT_EQ(t.surface->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
            for (int round = 0; round < w.rounds; ++round) {
                if (round % w.refreshEvery == 0) refresh();
                ASSERT_NO_FATAL_FAILURE(SetRandomStates(rng, t.handle));
                std::vector<D3DTLVERTEX> v;
                for (int i = 0; i < 3; ++i)
                    v.push_back(Vertex(coordinate(w.xLow, w.xHigh), coordinate(w.yLow, w.yHigh),
                                       coordinate(-0.1f, 1.1f), pick(3) == 0 ? 0xFFFFFFFFu : rng(),
                                       coordinate(-3, 3), coordinate(-3, 3), coordinate(0.05f, 2)));
                const auto [before, wide] = DrawTwice(v, &Direct3DCalls::SetWidePixels, false);
                const Snapshot narrow = Take();
                ASSERT_EQ(wide.pixels, narrow.pixels) << width << "x" << height << " " << round;
                ASSERT_EQ(wide.depths, narrow.depths) << width << "x" << height << " " << round;
                *changed += before.pixels != narrow.pixels;
            }
            Release(t);
        }
        palette->Release();
    }
    // The texture and random values of every other state the drawing reads.
    void SetRandomStates(std::mt19937& rng, D3DTEXTUREHANDLE texture) {
        auto pick = [&](uint32_t n) { return rng() % n; };
        const uint32_t filters[] = {D3DFILTER_NEAREST,          D3DFILTER_LINEAR,
                                    D3DFILTER_MIPNEAREST,       D3DFILTER_MIPLINEAR,
                                    D3DFILTER_LINEARMIPNEAREST, D3DFILTER_LINEARMIPLINEAR};
        const uint32_t addresses[] = {D3DTADDRESS_WRAP, D3DTADDRESS_MIRROR, D3DTADDRESS_CLAMP};
        const std::pair<D3DRENDERSTATETYPE, uint32_t> states[] = {
            {D3DRENDERSTATE_TEXTUREHANDLE, texture},
            {D3DRENDERSTATE_SHADEMODE, pick(2) ? D3DSHADE_GOURAUD : D3DSHADE_FLAT},
            {D3DRENDERSTATE_TEXTUREPERSPECTIVE, pick(2)},
            {D3DRENDERSTATE_TEXTUREMAG, filters[pick(2)]},
            {D3DRENDERSTATE_TEXTUREMIN, filters[pick(6)]},
            {D3DRENDERSTATE_TEXTUREADDRESS, addresses[pick(3)]},
            {D3DRENDERSTATE_ZFUNC, 1 + pick(8)},
            {D3DRENDERSTATE_ZWRITEENABLE, pick(4) != 0},
            {D3DRENDERSTATE_COLORKEYENABLE, pick(2)},
            {D3DRENDERSTATE_TEXTUREMAPBLEND, pick(2) ? D3DTBLEND_MODULATE : D3DTBLEND_DECAL},
            {D3DRENDERSTATE_BLENDENABLE, pick(6) == 0},
            {D3DRENDERSTATE_SRCBLEND, pick(2) ? D3DBLEND_ONE : D3DBLEND_ZERO},
            {D3DRENDERSTATE_DESTBLEND, pick(2) ? D3DBLEND_ONE : D3DBLEND_ZERO},
        };
        for (const auto& [state, value] : states)
            ASSERT_EQ(device->SetRenderState(state, value), D3D_OK);
    }
    Tex MakeTexture(const DDSURFACEDESC& format, int width, int height, DWORD memory,
                    int levels = 1) {
        DDSURFACEDESC desc = format;
        desc.flags |= DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        desc.caps = DDSCAPS_TEXTURE | memory;
        if (levels > 1) {
            desc.flags |= DDSD_MIPMAPCOUNT;
            desc.caps |= DDSCAPS_MIPMAP | DDSCAPS_COMPLEX;
            desc.mipMapCount = static_cast<uint32_t>(levels);
        }
        desc.width = static_cast<uint32_t>(width);
        desc.height = static_cast<uint32_t>(height);
        Tex t;
        IDirectDrawSurface* surface = nullptr;
        EXPECT_EQ(display->CreateSurface(&desc, &surface, nullptr), DD_OK);
        t.surface = AsDisplaySurface(surface);
        void* texture = nullptr;
        EXPECT_EQ(surface->QueryInterface(IID_IDirect3DTexture2, &texture), DD_OK);
        t.texture = static_cast<IDirect3DTexture2*>(texture);
        EXPECT_EQ(t.texture->GetHandle(device, &t.handle), D3D_OK);
        return t;
    }
    static void Release(Tex& t) {
        t.texture->Release();
        t.surface->Release();
    }
    static void Put16(DisplaySurface* s, int x, int y, uint16_t value) {
        uint8_t* p = s->Memory() + static_cast<size_t>(y) * s->Pitch() + 2 * x;
        p[0] = static_cast<uint8_t>(value);
        p[1] = static_cast<uint8_t>(value >> 8);
    }

    Snapshot Take() const {
        const size_t bytes = kSide * target->Pitch(), zBytes = kSide * zBuffer->Pitch();
        return {{target->Memory(), target->Memory() + bytes},
                {zBuffer->Memory(), zBuffer->Memory() + zBytes}};
    }
    void Restore(const Snapshot& s) {
        std::memcpy(target->Memory(), s.pixels.data(), s.pixels.size());
        std::memcpy(zBuffer->Memory(), s.depths.data(), s.depths.size());
    }
    // Draws the triangles twice from the same target and z-buffer: as usual, then with a
    // switch of the device's calls set to 'value' (put back after), whose result stays in place.
    // Gives the target and z-buffer from before the draws and after the usual one.
    struct Twice {
        Snapshot before, usual;
    };
    Twice DrawTwice(const std::vector<D3DTLVERTEX>& v, void (Direct3DCalls::*setting)(bool),
                    bool value) {
        Twice t;
        t.before = Take();
        EXPECT_EQ(Draw(v), D3D_OK);
        t.usual = Take();
        Restore(t.before);
        ((*calls).*setting)(value);
        EXPECT_EQ(Draw(v), D3D_OK);
        ((*calls).*setting)(!value);
        return t;
    }
    // Compares the usual drawing's result with the plain one's now in the target and z-buffer.
    void Compare(const Snapshot& before, const Snapshot& usual, Agreement* a) const {
        auto at = [](const std::vector<uint8_t>& bytes, size_t pitch, int x, int y) {
            const size_t i = static_cast<size_t>(y) * pitch + 2 * static_cast<size_t>(x);
            return static_cast<int>(bytes[i] | (bytes[i + 1] << 8));
        };
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const int was = at(before.pixels, target->Pitch(), x, y);
                const int wasZ = at(before.depths, zBuffer->Pitch(), x, y);
                const int u = at(usual.pixels, target->Pitch(), x, y);
                const int uz = at(usual.depths, zBuffer->Pitch(), x, y);
                const int p = Pixel(x, y), pz = Depth(x, y);
                if (u == was && uz == wasZ && p == was && pz == wasZ) continue;
                ++a->drawn;
                auto near = [](int m, int n) { return m - n <= 1 && n - m <= 1; };
                const bool close = near(u >> 11, p >> 11) && near((u >> 5) & 63, (p >> 5) & 63) &&
                                   near(u & 31, p & 31) && near(uz, pz);
                ++(close ? a->close : a->far);
            }
    }

    std::shared_ptr<Direct3DCalls> calls;
    DisplayDevice* display = nullptr;
    DisplaySurface* target = nullptr;
    DisplaySurface* zBuffer = nullptr;
    IDirect3D2* d3d = nullptr;
    IDirect3DDevice2* device = nullptr;
    IDirect3DViewport2* viewport = nullptr;
    IDirect3DMaterial2* background = nullptr;

private:
    ScopedBackend backend_;
    std::unique_ptr<ScopedDisplayDrivers> drivers_;
};

TEST_F(Direct3DDeviceTest, SquaresFollowTheTopLeftFillRule) {
    // Two triangles sharing a diagonal: the top-right one red, the bottom-left one green.
    std::vector<D3DTLVERTEX> v = Quad(2, 2, 6, 6, 0.5f, ColorOf(kRed));
    for (int i = 3; i < 6; ++i)
        v[static_cast<size_t>(i)].color = ColorOf(kGreen);
    ASSERT_EQ(Draw(v), D3D_OK);
    // The square covers pixels 2..5: the left and top edges are in, the right and bottom out.
    EXPECT_EQ(CountPixels(kRed) + CountPixels(kGreen), 16);
    for (int i = 0; i < kSide; ++i) {
        EXPECT_EQ(Pixel(6, i), kBlack) << i;
        EXPECT_EQ(Pixel(i, 6), kBlack) << i;
        EXPECT_EQ(Pixel(1, i), kBlack) << i;
        EXPECT_EQ(Pixel(i, 1), kBlack) << i;
    }
    // The shared diagonal belongs to one triangle only: the one it is a left edge of.
    for (int d = 2; d < 6; ++d)
        EXPECT_EQ(Pixel(d, d), kRed) << d;
    EXPECT_EQ(Pixel(5, 2), kRed);
    EXPECT_EQ(Pixel(2, 5), kGreen);
    // Half-pixel corners: sample points are the integer coordinates.
    ClearAll();
    ASSERT_EQ(Draw(Quad(0.5f, 0.5f, 3.5f, 2.5f, 0.5f, ColorOf(kWhite))), D3D_OK);
    EXPECT_EQ(CountPixels(kWhite), 6);  // x 1..3, y 1..2
    EXPECT_EQ(Pixel(1, 1), kWhite);
    EXPECT_EQ(Pixel(3, 2), kWhite);
    EXPECT_EQ(Pixel(0, 0), kBlack);
}

TEST_F(Direct3DDeviceTest, CounterClockwiseTrianglesAreCulledByDefault) {
    const D3DTLVERTEX a = Vertex(1, 1), b = Vertex(9, 1), c = Vertex(1, 9);
    ASSERT_EQ(Draw({a, c, b}), D3D_OK);
    EXPECT_EQ(CountPixels(kWhite), 0);
    ASSERT_EQ(Draw({a, b, c}), D3D_OK);
    const int clockwise = CountPixels(kWhite);
    EXPECT_GT(clockwise, 0);
    ClearAll();
    ASSERT_EQ(device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE), D3D_OK);
    ASSERT_EQ(Draw({a, c, b}), D3D_OK);
    EXPECT_EQ(CountPixels(kWhite), clockwise);
}

TEST_F(Direct3DDeviceTest, DepthCompareFunctions) {
    const struct {
        uint32_t func;
        bool nearerDrawn;  // a square at z 0.25 over one at 0.5
        bool equalDrawn;   // a square at the same depth
    } cases[] = {
        {D3DCMP_NEVER, false, false},       {D3DCMP_LESS, true, false},
        {D3DCMP_EQUAL, false, true},        {D3DCMP_LESSEQUAL, true, true},
        {D3DCMP_GREATER, false, false},     {D3DCMP_NOTEQUAL, true, false},
        {D3DCMP_GREATEREQUAL, false, true}, {D3DCMP_ALWAYS, true, true},
    };
    for (const auto& c : cases) {
        ClearAll();
        ASSERT_EQ(device->SetRenderState(D3DRENDERSTATE_ZFUNC, D3DCMP_ALWAYS), D3D_OK);
        ASSERT_EQ(Draw(Quad(0, 0, 8, 8, 0.5f, ColorOf(kRed))), D3D_OK);
        EXPECT_EQ(Depth(3, 3), 32768) << c.func;
        ASSERT_EQ(device->SetRenderState(D3DRENDERSTATE_ZFUNC, c.func), D3D_OK);
        ASSERT_EQ(Draw(Quad(0, 0, 4, 4, 0.25f, ColorOf(kGreen))), D3D_OK);
        ASSERT_EQ(Draw(Quad(4, 4, 8, 8, 0.5f, ColorOf(kBlue))), D3D_OK);
        EXPECT_EQ(Pixel(1, 1), c.nearerDrawn ? kGreen : kRed) << c.func;
        EXPECT_EQ(Depth(1, 1), c.nearerDrawn ? 16384 : 32768) << c.func;
        EXPECT_EQ(Pixel(5, 5), c.equalDrawn ? kBlue : kRed) << c.func;
    }
    // Z off draws whatever the depth; z writes off keep the stored depth.
    ClearAll();
    ASSERT_EQ(device->SetRenderState(D3DRENDERSTATE_ZFUNC, D3DCMP_LESS), D3D_OK);
    ASSERT_EQ(Draw(Quad(0, 0, 8, 8, 0.25f, ColorOf(kRed))), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 0), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRENDERSTATE_ZENABLE, 0), D3D_OK);
    ASSERT_EQ(Draw(Quad(0, 0, 8, 8, 0.75f, ColorOf(kGreen))), D3D_OK);
    EXPECT_EQ(Pixel(2, 2), kGreen);
    EXPECT_EQ(Depth(2, 2), 16384);
    // A bad compare function is refused and changes nothing.
    EXPECT_EQ(device->SetRenderState(D3DRENDERSTATE_ZFUNC, 9), DDERR_INVALIDPARAMS);
    uint32_t func = 0;
    ASSERT_EQ(device->GetRenderState(D3DRENDERSTATE_ZFUNC, &func), D3D_OK);
    EXPECT_EQ(func, D3DCMP_LESS);
}

TEST_F(Direct3DDeviceTest, ColourKeyedTexelsLeaveTargetAndDepthAlone) {
    Tex t = MakeTexture(Direct3DConfig::PalettisedFormat(8), 4, 4, DDSCAPS_SYSTEMMEMORY);
    PALETTEENTRY entries[256] = {};
    entries[1] = {255, 0, 0, 0};
    entries[2] = {0, 0, 255, 0};
    IDirectDrawPalette* palette = nullptr;
    ASSERT_EQ(display->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, entries, &palette, nullptr),
              DD_OK);
    ASSERT_EQ(t.surface->SetPalette(palette), DD_OK);
    palette->Release();
    // Texel index: 0 on the diagonal, 1 above it, 2 below.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            t.surface->Memory()[y * t.surface->Pitch() + x] = x == y ? 0 : x > y ? 1 : 2;
    DDCOLORKEY key{0, 0};
    ASSERT_EQ(t.surface->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
    ASSERT_EQ(device->SetRenderState(D3DRENDERSTATE_TEXTUREHANDLE, t.handle), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRENDERSTATE_COLORKEYENABLE, 1), D3D_OK);
    // Each texel covers 2 x 2 pixels.
    ASSERT_EQ(Draw(Quad(0, 0, 8, 8, 0.5f, 0xFFFFFFFF)), D3D_OK);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const int tx = x / 2, ty = y / 2;
            const uint16_t expected = tx == ty ? kBlack : tx > ty ? kRed : kBlue;
            EXPECT_EQ(Pixel(x, y), expected) << x << "," << y;
            EXPECT_EQ(Depth(x, y), tx == ty ? 0xFFFF : 32768) << x << "," << y;
        }
    // Without colour keying the key texels are drawn as their palette colour.
    ASSERT_EQ(device->SetRenderState(D3DRENDERSTATE_COLORKEYENABLE, 0), D3D_OK);
    ClearAll();
    entries[0] = {0, 255, 0, 0};
    IDirectDrawPalette* attached = nullptr;
    ASSERT_EQ(t.surface->GetPalette(&attached), DD_OK);
    ASSERT_EQ(attached->SetEntries(0, 0, 1, entries), DD_OK);
    attached->Release();
    ASSERT_EQ(Draw(Quad(0, 0, 8, 8, 0.5f, 0xFFFFFFFF)), D3D_OK);
    EXPECT_EQ(Pixel(0, 0), kGreen);
    EXPECT_EQ(Pixel(7, 7), kGreen);
    Release(t);
}

TEST_F(Direct3DDeviceTest, SixteenBitTexelsArriveUnchangedAndVertexColoursModulate) {
    Tex t = MakeTexture(Direct3DConfig::RgbFormat(16, 0xF800, 0x07E0, 0x001F), 2, 2,
                        DDSCAPS_SYSTEMMEMORY);
    const uint16_t texels[4] = {0x1234, 0x8421, 0xFFFF, 0x07C0};
    for (int i = 0; i < 4; ++i)
        Put16(t.surface, i % 2, i / 2, texels[i]);
    ASSERT_EQ(device->SetRenderState(D3DRENDERSTATE_TEXTUREHANDLE, t.handle), D3D_OK);
    ASSERT_EQ(Draw(Quad(0, 0, 4, 4, 0.5f, 0xFFFFFFFF)), D3D_OK);
    EXPECT_EQ(Pixel(0, 0), texels[0]);
    EXPECT_EQ(Pixel(3, 1), texels[1]);
    EXPECT_EQ(Pixel(1, 3), texels[2]);
    EXPECT_EQ(Pixel(2, 2), texels[3]);
    // Modulated by a half-grey vertex colour: 0xFFFF becomes mid grey.
    ASSERT_EQ(Draw(Quad(0, 0, 4, 4, 0.5f, 0xFF808080)), D3D_OK);
    EXPECT_EQ(Pixel(1, 3), (16 << 11) | (32 << 5) | 16);
    Release(t);
}

TEST_F(Direct3DDeviceTest, A555TargetGets555Pixels) {
    DisplaySurface* target555 =
        MakeSurface(DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE, 16, 0x7C00, 0x03E0, 0x001F);
    ASSERT_EQ(device->SetRenderTarget(target555, 0), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRENDERSTATE_ZENABLE, 0), D3D_OK);
    ASSERT_EQ(Draw(Quad(0, 0, 2, 2, 0.5f, 0xFFFFFFFF)), D3D_OK);
    ASSERT_EQ(Draw(Quad(2, 0, 4, 2, 0.5f, 0xFF00FF00)), D3D_OK);
    EXPECT_EQ(At(target555, 1, 1), 0x7FFF);
    EXPECT_EQ(At(target555, 3, 1), 0x03E0);
    EXPECT_EQ(CountPixels(kWhite), 0);  // the first target is left alone
    IDirectDrawSurface* current = nullptr;
    ASSERT_EQ(device->GetRenderTarget(&current), D3D_OK);
    EXPECT_EQ(current, target555);
    current->Release();
    target555->Release();
}

TEST_F(Direct3DDeviceTest, PerspectiveCorrectTexturing) {
    Tex t = MakeTexture(Direct3DConfig::RgbFormat(16, 0xF800, 0x07E0, 0x001F), 10, 1,
                        DDSCAPS_SYSTEMMEMORY);
    for (int x = 0; x < 10; ++x)
        Put16(t.surface, x, 0, static_cast<uint16_t>(x + 1));
    ASSERT_EQ(device->SetRenderState(D3DRENDERSTATE_TEXTUREHANDLE, t.handle), D3D_OK);
    // The right side four times as far away: the texture is squeezed towards it.
    const std::vector<D3DTLVERTEX> strip = Quad(0, 0, 16, 4, 0.5f, 0xFFFFFFFF, 1, 0.25f);
    ASSERT_EQ(device->SetRenderState(D3DRENDERSTATE_TEXTUREPERSPECTIVE, 1), D3D_OK);
    ASSERT_EQ(Draw(strip), D3D_OK);
    EXPECT_EQ(Pixel(6, 1), 2);  // u = 0.13: texel 1
    ASSERT_EQ(device->SetRenderState(D3DRENDERSTATE_TEXTUREPERSPECTIVE, 0), D3D_OK);
    ASSERT_EQ(Draw(strip), D3D_OK);
    EXPECT_EQ(Pixel(6, 1), 4);  // affine, u = 0.375: texel 3
    Release(t);
}

TEST_F(Direct3DDeviceTest, MipLevelFollowsTheTexelsPerPixel) {
    Tex t = MakeTexture(Direct3DConfig::RgbFormat(16, 0xF800, 0x07E0, 0x001F), 8, 8,
                        DDSCAPS_SYSTEMMEMORY, 3);
    const uint16_t colours[3] = {kRed, kGreen, kBlue};
    int level = 0;
    for (DisplaySurface* s = t.surface; s != nullptr; s = s->NextLevel(), ++level)
        for (int y = 0; y < s->Height(); ++y)
            for (int x = 0; x < s->Width(); ++x)
                Put16(s, x, y, colours[level]);
    ASSERT_EQ(level, 3);
    ASSERT_EQ(device->SetRenderState(D3DRENDERSTATE_TEXTUREHANDLE, t.handle), D3D_OK);
    const struct {
        uint32_t min;
        float side;  // on the screen
        uint16_t expected;
    } cases[] = {
        {D3DFILTER_NEAREST, 2, kRed},      {D3DFILTER_MIPNEAREST, 2, kBlue},
        {D3DFILTER_MIPNEAREST, 4, kGreen}, {D3DFILTER_MIPLINEAR, 4, kGreen},
        {D3DFILTER_MIPNEAREST, 8, kRed},   {D3DFILTER_MIPNEAREST, 16, kRed},
    };
    for (const auto& c : cases) {
        ClearAll();
        ASSERT_EQ(device->SetRenderState(D3DRENDERSTATE_TEXTUREMIN, c.min), D3D_OK);
        ASSERT_EQ(Draw(Quad(0, 0, c.side, c.side, 0.5f, 0xFFFFFFFF)), D3D_OK);
        EXPECT_EQ(Pixel(0, 0), c.expected) << c.min << " " << c.side;
    }
    Release(t);
}

TEST_F(Direct3DDeviceTest, ClearsKeepToTheViewportAndTheirFlags) {
    ASSERT_EQ(device->SetRenderState(D3DRENDERSTATE_ZFUNC, D3DCMP_ALWAYS), D3D_OK);
    ASSERT_EQ(Draw(Quad(0, 0, 16, 16, 0.5f, ColorOf(kRed))), D3D_OK);
    D3DVIEWPORT2 vp;
    vp.x = 4;
    vp.y = 4;
    vp.width = vp.height = 8;
    ASSERT_EQ(viewport->SetViewport2(&vp), D3D_OK);
    D3DRECT all{0, 0, kSide, kSide};
    ASSERT_EQ(viewport->Clear(1, &all, D3DCLEAR_TARGET), D3D_OK);
    EXPECT_EQ(Pixel(3, 3), kRed);
    EXPECT_EQ(Pixel(4, 4), kBlack);
    EXPECT_EQ(Pixel(11, 11), kBlack);
    EXPECT_EQ(Pixel(12, 11), kRed);
    EXPECT_EQ(Depth(5, 5), 32768);  // target only
    ASSERT_EQ(viewport->Clear(1, &all, D3DCLEAR_ZBUFFER), D3D_OK);
    EXPECT_EQ(Depth(5, 5), 0xFFFF);
    EXPECT_EQ(Depth(3, 3), 32768);
    // Drawing keeps to the viewport too.
    ASSERT_EQ(Draw(Quad(0, 0, 16, 16, 0.5f, ColorOf(kGreen))), D3D_OK);
    EXPECT_EQ(Pixel(3, 3), kRed);
    EXPECT_EQ(Pixel(4, 4), kGreen);
    EXPECT_EQ(CountPixels(kGreen), 64);
    // A background material's colour.
    D3DMATERIAL blue;
    blue.diffuse = {0, 0, 1, 1};
    ASSERT_EQ(background->SetMaterial(&blue), D3D_OK);
    ASSERT_EQ(viewport->Clear(1, &all, D3DCLEAR_TARGET), D3D_OK);
    EXPECT_EQ(Pixel(7, 7), kBlue);
}

TEST_F(Direct3DDeviceTest, ScenesAndPrimitivesAreChecked) {
    const std::vector<D3DTLVERTEX> v = Quad(0, 0, 4, 4, 0.5f, 0xFFFFFFFF);
    void* data = const_cast<D3DTLVERTEX*>(v.data());
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, D3DVT_TLVERTEX, data, 6, 0),
              D3DERR_SCENE_NOT_IN_SCENE);
    EXPECT_EQ(device->EndScene(), D3DERR_SCENE_NOT_IN_SCENE);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    EXPECT_EQ(device->BeginScene(), D3DERR_SCENE_IN_SCENE);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, D3DVT_VERTEX, data, 6, 0),
              D3DERR_INVALIDVERTEXTYPE);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_LINELIST, D3DVT_TLVERTEX, data, 6, 0),
              D3DERR_INVALIDPRIMITIVETYPE);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, D3DVT_TLVERTEX, data, 1025, 0),
              DDERR_INVALIDPARAMS);
    // A locked target is busy; a lost one is lost.
    DDSURFACEDESC desc;
    ASSERT_EQ(target->Lock(&desc, DDLOCK_WAIT), DD_OK);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, D3DVT_TLVERTEX, data, 6, 0),
              DDERR_SURFACEBUSY);
    target->Unlock(desc.surface);
    target->MarkLost();
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, D3DVT_TLVERTEX, data, 6, 0),
              DDERR_SURFACELOST);
    ASSERT_EQ(target->Restore(), DD_OK);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DVT_TLVERTEX, data, 3, 0), D3D_OK);
    EXPECT_EQ(device->EndScene(), D3D_OK);
    EXPECT_GT(CountPixels(kWhite), 0);
}

TEST_F(Direct3DDeviceTest, InjectedFailuresAndTheCallLog) {
    calls->ClearLog();
    calls->FailNext("BeginScene", DDERR_GENERIC);
    EXPECT_EQ(device->BeginScene(), DDERR_GENERIC);
    EXPECT_EQ(device->BeginScene(), D3D_OK);
    calls->FailAlways("DrawPrimitive", DDERR_OUTOFVIDEOMEMORY);
    std::vector<D3DTLVERTEX> v = Quad(0, 0, 4, 4, 0.5f, 0xFFFFFFFF);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, D3DVT_TLVERTEX, v.data(), 6, 5),
                  DDERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(CountPixels(kWhite), 0);  // a failed call does nothing
    calls->Clear();
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, D3DVT_TLVERTEX, v.data(), 6, 5), D3D_OK);
    EXPECT_EQ(device->SetRenderState(D3DRENDERSTATE_ZENABLE, 1), D3D_OK);
    EXPECT_EQ(device->EndScene(), D3D_OK);
    const std::vector<std::string> expected = {"BeginScene",
                                               "BeginScene",
                                               "DrawPrimitive 4 3 6 5",
                                               "DrawPrimitive 4 3 6 5",
                                               "DrawPrimitive 4 3 6 5",
                                               "SetRenderState 7 1",
                                               "EndScene"};
    EXPECT_EQ(calls->Log(), expected);
    EXPECT_EQ(calls->Count("DrawPrimitive"), 3);
    // Creation fails as asked too.
    calls->FailNext("CreateDevice", D3DERR_INVALID_DEVICE);
    IDirect3DDevice2* other = nullptr;
    EXPECT_EQ(d3d->CreateDevice(IID_IDirect3DRGBDevice, target, &other), D3DERR_INVALID_DEVICE);
    EXPECT_EQ(other, nullptr);
    calls->FailNext("CreateDirect3D", E_NOINTERFACE);
    void* object = nullptr;
    EXPECT_EQ(display->QueryInterface(IID_IDirect3D2, &object), E_NOINTERFACE);
}

// Random triangles over every state the drawing reads (texture formats and sizes, filters,
// address modes, shading, perspective, keys, depth functions, blends, triangles reaching past
// the target). Each draw is made twice from the same target and z-buffer: by the usual drawing
// and by the plain per-pixel definition. The plain one's pixels and depths, folded into one
// hash, stay pinned to those it always gave; the usual one must agree with it pixel for pixel
// within one step of each colour channel and of the depth, but for the rare texel coordinate
// that falls within rounding of a texel's boundary.
TEST_F(Direct3DDeviceTest, RandomTrianglesAgreeWithThePlainDefinition) {
    std::mt19937 rng(113);  // the engine's output is fixed by the standard
    auto pick = [&](uint32_t n) { return rng() % n; };
    auto coordinate = [&](float lo, float hi) {
        return lo + (hi - lo) * static_cast<float>(rng() % 4096) / 4096.0f;
    };
    Tex t565 = MakeTexture(Direct3DConfig::RgbFormat(16, 0xF800, 0x07E0, 0x001F), 5, 3,
                           DDSCAPS_SYSTEMMEMORY);
    Tex t4444 = MakeTexture(Direct3DConfig::RgbFormat(16, 0x0F00, 0x00F0, 0x000F, 0xF000), 8, 8,
                            DDSCAPS_SYSTEMMEMORY, 3);
    Tex t8 = MakeTexture(Direct3DConfig::PalettisedFormat(8), 4, 8, DDSCAPS_SYSTEMMEMORY);
    IDirectDrawPalette* palette = RandomPalette(rng);
    ASSERT_NE(palette, nullptr);
    ASSERT_EQ(t8.surface->SetPalette(palette), DD_OK);
    palette->Release();
    for (const Tex* t : {&t565, &t4444, &t8})
        for (DisplaySurface* s = t->surface; s != nullptr; s = s->NextLevel())
            for (int y = 0; y < s->Height(); ++y)
                for (int x = 0; x < s->Width() * static_cast<int>(s->Shape().bitCount / 8); ++x)
                    s->Memory()[static_cast<size_t>(y) * s->Pitch() + x] =
                        static_cast<uint8_t>(rng() % 4 == 0 ? 3 : rng());
    DDCOLORKEY key8{3, 3}, key16{0x0303, 0x0303};
    ASSERT_EQ(t8.surface->SetColorKey(DDCKEY_SRCBLT, &key8), DD_OK);
    ASSERT_EQ(t565.surface->SetColorKey(DDCKEY_SRCBLT, &key16), DD_OK);
    const D3DTEXTUREHANDLE handles[4] = {0, t565.handle, t4444.handle, t8.handle};
    ASSERT_EQ(device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE), D3D_OK);
    uint64_t hash = 1469598103934665603ull;
    int changed = 0;
    Agreement agreement;
    auto fold = [&](const DisplaySurface* s) {
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                hash = (hash ^ At(s, x, y)) * 1099511628211ull;
    };
    for (int round = 0; round < 400; ++round) {
        if (round % 50 == 0) ClearAll();
        ASSERT_NO_FATAL_FAILURE(SetRandomStates(rng, handles[pick(4)]));
        std::vector<D3DTLVERTEX> v;
        for (int i = 0; i < 6; ++i) {
            // Drawn from the generator last field first, the order the pinned hash was made in
            // (the order of a call's arguments is the compiler's).
            const float rhw = coordinate(0.05f, 2), tv = coordinate(-2, 3), tu = coordinate(-2, 3);
            const D3DCOLOR color = rng();
            const float z = coordinate(-0.1f, 1.1f), y = coordinate(-6, 22), x = coordinate(-6, 22);
            v.push_back(Vertex(x, y, z, color, tu, tv, rhw));
        }
        const auto [before, usual] = DrawTwice(v, &Direct3DCalls::SetPlainDrawing, true);
        Compare(before, usual, &agreement);
        changed += std::memcmp(before.pixels.data(), target->Memory(), before.pixels.size()) != 0;
        fold(target);
        fold(zBuffer);
    }
    EXPECT_EQ(hash, 10877905336365588918ull);
    EXPECT_GT(changed, 250);  // most draws reach some pixel
    EXPECT_GT(agreement.drawn, 10000);
    EXPECT_EQ(agreement.close + agreement.far, agreement.drawn);
    EXPECT_LE(agreement.far * 500, agreement.drawn) << agreement.far;  // 0.2 % at most
    Release(t565);
    Release(t4444);
    Release(t8);
}

// The per-pixel stage taken 16 pixels at a time (where the processor has it) gives the very
// pixels and depths of the one-pixel stage: indexed levels of every size around the wide reads'
// limits (the smallest levels read one texel at a time), both filters, every address mode, keys,
// lighting, depth functions and blends, runs of every length from 1 to 16 at every position.
TEST_F(Direct3DDeviceTest, WidePixelsAreTheOnePixelStagesPixels) {
    std::mt19937 rng(16);
    WideRounds w;
    w.sizes = {{1, 1}, {3, 1}, {1, 4}, {2, 2}, {4, 1}, {3, 5}, {7, 3}, {8, 8}, {16, 2}, {5, 16}};
    w.rounds = 60;
    w.refreshEvery = 20;
    w.xLow = w.yLow = -6;
    w.xHigh = w.yHigh = 22;
    int changed = 0;
    ASSERT_NO_FATAL_FAILURE(ExpectWideAsOnePixel(
        rng, w, [&] { ClearAll(); }, &changed));
    EXPECT_GT(changed, 250);  // most draws reach some pixel
}

// Long runs on a wide target, drawn 16 pixels at a time as one loop per run (the next block's
// attributes computed while this one is drawn) and by the one-pixel stage: the same pixels and
// depths byte for byte. Indexed levels of several shapes up to 256 texels a side, both
// filters, every address mode, perspective or not, depth tests over random depths, keys,
// lighting and blends; runs of 1 to about 240 pixels, most of them many blocks long.
TEST_F(Direct3DDeviceTest, WideRunsAreTheOnePixelStagesPixels) {
    constexpr int kWidth = 240;
    DisplaySurface* wide = MakeSurface(DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE, 16, 0xF800,
                                       0x07E0, 0x001F, kWidth, kSide);
    DDSURFACEDESC zDesc;
    zDesc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_ZBUFFERBITDEPTH;
    zDesc.caps = DDSCAPS_ZBUFFER;
    zDesc.width = kWidth;
    zDesc.height = kSide;
    zDesc.zBufferBitDepth = 16;
    IDirectDrawSurface* z = nullptr;
    ASSERT_EQ(display->CreateSurface(&zDesc, &z, nullptr), DD_OK);
    DisplaySurface* wideZ = AsDisplaySurface(z);
    ASSERT_EQ(wide->AddAttachedSurface(wideZ), DD_OK);
    ASSERT_EQ(device->SetRenderTarget(wide, 0), D3D_OK);
    D3DVIEWPORT2 vp;
    vp.width = kWidth;
    vp.height = kSide;
    ASSERT_EQ(viewport->SetViewport2(&vp), D3D_OK);
    // Take, Restore and DrawTwice read the fixture's target and z-buffer: the wide ones for now.
    std::swap(target, wide);
    std::swap(zBuffer, wideZ);

    std::mt19937 rng(240);
    WideRounds w;
    w.sizes = {{128, 128}, {64, 32}, {16, 64}, {256, 4}, {3, 100}, {40, 24}};
    w.rounds = 80;
    w.refreshEvery = 10;
    w.keyEvery = 8;
    w.xLow = -30;
    w.xHigh = kWidth + 30;
    w.yLow = -8;
    w.yHigh = kSide + 8;
    // Random pixels and depths, so that every depth function passes some pixels.
    auto scramble = [&] {
        for (DisplaySurface* s : {target, zBuffer})
            for (int y = 0; y < kSide; ++y)
                for (int x = 0; x < 2 * kWidth; ++x)
                    s->Memory()[static_cast<size_t>(y) * s->Pitch() + x] =
                        static_cast<uint8_t>(rng());
    };
    int changed = 0;
    ExpectWideAsOnePixel(rng, w, scramble, &changed);
    EXPECT_GT(changed, 6 * 80 / 2);  // most draws reach some pixel

    std::swap(target, wide);
    std::swap(zBuffer, wideZ);
    ASSERT_EQ(device->SetRenderTarget(target, 0), D3D_OK);
    vp.width = vp.height = kSide;
    ASSERT_EQ(viewport->SetViewport2(&vp), D3D_OK);
    wideZ->Release();
    wide->Release();
}

// Coverage is exact: flat, untextured random triangles (many thin or reaching past the target)
// drawn over whatever is there leave the same pixels as the plain definition's edge tests,
// run for run, and the same depths within one step.
TEST_F(Direct3DDeviceTest, RandomTrianglesCoverThePlainDefinitionsPixelsExactly) {
    std::mt19937 rng(85);
    auto coordinate = [&](float lo, float hi) {
        return lo + (hi - lo) * static_cast<float>(rng() % 4096) / 4096.0f;
    };
    ASSERT_EQ(device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRENDERSTATE_SHADEMODE, D3DSHADE_FLAT), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRENDERSTATE_ZFUNC, D3DCMP_ALWAYS), D3D_OK);
    int drawn = 0;
    for (int round = 0; round < 600; ++round) {
        // Vertices on the sixteenth-pixel grid half the time, so that edges pass exactly
        // through sample points.
        auto place = [&](float lo, float hi) {
            const float c = coordinate(lo, hi);
            return round % 2 ? std::round(c * 4) / 4 : c;
        };
        std::vector<D3DTLVERTEX> v;
        for (int i = 0; i < 3; ++i)
            v.push_back(
                Vertex(place(-4, 20), place(-4, 20), coordinate(0, 1), rng() | 0xFF000000u));
        const auto [before, usual] = DrawTwice(v, &Direct3DCalls::SetPlainDrawing, true);
        ASSERT_EQ(usual.pixels, Take().pixels) << round;
        Agreement agreement;
        Compare(before, usual, &agreement);
        ASSERT_EQ(agreement.far, 0) << round;
        drawn += agreement.drawn;
    }
    EXPECT_GT(drawn, 20000);
}

// A kept log holds the latest calls up to its limit; a display driver's own object keeps none,
// however long the game draws.
TEST_F(Direct3DDeviceTest, TheCallLogIsBoundedAndKeptOnlyWhenAskedFor) {
    calls->ClearLog();
    const size_t total = Direct3DCalls::kLogLimit + 100;
    for (size_t i = 0; i < total; ++i)
        ASSERT_EQ(device->SetRenderState(D3DRENDERSTATE_ZENABLE, i % 2), D3D_OK);
    const std::vector<std::string> log = calls->Log();
    EXPECT_LE(log.size(), Direct3DCalls::kLogLimit);
    EXPECT_GE(log.size(), Direct3DCalls::kLogLimit / 2);
    EXPECT_EQ(log.back(), "SetRenderState 7 " + std::to_string((total - 1) % 2));

    Direct3DCalls unkept(/*keepLog=*/false);
    unkept.FailNext("BeginScene", DDERR_GENERIC);
    EXPECT_EQ(unkept.Enter("BeginScene"), DDERR_GENERIC);  // failures are still answered
    for (int i = 0; i < 1000; ++i)
        EXPECT_EQ(unkept.Enter("DrawPrimitive 4 3 6 5"), D3D_OK);
    EXPECT_TRUE(unkept.Log().empty());

    // A display made without a log from the test gets an object that keeps none.
    DisplayDriverConfig plain = Driver();
    ScopedDisplayDrivers drivers({plain});
    IDirectDraw* dd = nullptr;
    ASSERT_EQ(DirectDrawCreate(nullptr, &dd, nullptr), DD_OK);
    DisplayDevice* other = AsDisplayDevice(dd);
    ASSERT_NE(other->Config().direct3d.calls, nullptr);
    void* object = nullptr;
    ASSERT_EQ(other->QueryInterface(IID_IDirect3D2, &object), DD_OK);
    EXPECT_TRUE(other->Config().direct3d.calls->Log().empty());
    static_cast<IDirect3D2*>(object)->Release();
    other->Release();
}

TEST_F(Direct3DDeviceTest, DevicesNeedA16BitTargetMadeFor3DAndHardwareFor3DCaps) {
    DisplaySurface* plain = MakeSurface(DDSCAPS_OFFSCREENPLAIN, 16, 0xF800, 0x07E0, 0x001F);
    DisplaySurface* eight = MakeSurface(DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE, 8);
    IDirect3DDevice2* other = nullptr;
    EXPECT_EQ(d3d->CreateDevice(IID_IDirect3DRGBDevice, plain, &other), D3DERR_INVALID_DEVICE);
    EXPECT_EQ(d3d->CreateDevice(IID_IDirect3DRGBDevice, eight, &other), DDERR_INVALIDPIXELFORMAT);
    EXPECT_EQ(d3d->CreateDevice(IID_IDirect3D2, target, &other), D3DERR_INVALID_DEVICE);
    // The hardware device reports its description as the hardware one.
    ASSERT_EQ(d3d->CreateDevice(IID_IDirect3DHALDevice, target, &other), D3D_OK);
    D3DDEVICEDESC hw, emu;
    ASSERT_EQ(other->GetCaps(&hw, &emu), D3D_OK);
    EXPECT_EQ(hw.flags, D3DDD_TRICAPS);
    EXPECT_EQ(hw.maxTextureWidth, 1024u);
    EXPECT_EQ(emu.flags, 0u);
    other->Release();
    ASSERT_EQ(device->GetCaps(&hw, &emu), D3D_OK);  // the emulation device
    EXPECT_EQ(hw.flags, 0u);
    EXPECT_EQ(emu.flags, D3DDD_TRICAPS);
    EXPECT_EQ(emu.maxTextureWidth, 0u);
    D3DDEVICEDESC small;
    small.size = 8;
    EXPECT_EQ(device->GetCaps(&small, nullptr), DDERR_INVALIDPARAMS);
    plain->Release();
    eight->Release();
}

HRESULT Collect(DDSURFACEDESC* format, void* context) {
    auto* formats = static_cast<std::vector<DDSURFACEDESC>*>(context);
    formats->push_back(*format);
    return formats->size() < 3 ? D3DENUMRET_OK : D3DENUMRET_CANCEL;
}

TEST_F(Direct3DDeviceTest, TextureFormatsAreEnumeratedInOrderUntilCancelled) {
    std::vector<DDSURFACEDESC> formats;
    ASSERT_EQ(device->EnumTextureFormats(Collect, &formats), D3D_OK);
    ASSERT_EQ(formats.size(), 3u);
    EXPECT_EQ(formats[0].pixelFlags & DDPF_PALETTEINDEXED8, DDPF_PALETTEINDEXED8);
    EXPECT_EQ(formats[1].greenMask, 0x03E0u);
    EXPECT_EQ(formats[2].greenMask, 0x07E0u);
    EXPECT_EQ(Direct3DConfig::DefaultTextureFormats().size(), 5u);
    EXPECT_EQ(Direct3DConfig::DefaultTextureFormats()[3].alphaMask, 0x8000u);
}

TEST_F(Direct3DDeviceTest, LoadCopiesEveryLevelAndThePalette) {
    DDSURFACEDESC format = Direct3DConfig::PalettisedFormat(8);
    Tex source = MakeTexture(format, 4, 4, DDSCAPS_SYSTEMMEMORY, 2);
    Tex copy = MakeTexture(format, 4, 4, DDSCAPS_VIDEOMEMORY | DDSCAPS_ALLOCONLOAD, 2);
    PALETTEENTRY entries[256] = {};
    entries[3] = {1, 2, 3, 0};
    IDirectDrawPalette* from = nullptr;
    IDirectDrawPalette* to = nullptr;
    ASSERT_EQ(display->CreatePalette(DDPCAPS_8BIT, entries, &from, nullptr), DD_OK);
    entries[3] = {};
    ASSERT_EQ(display->CreatePalette(DDPCAPS_8BIT, entries, &to, nullptr), DD_OK);
    ASSERT_EQ(source.surface->SetPalette(from), DD_OK);
    ASSERT_EQ(copy.surface->SetPalette(to), DD_OK);
    source.surface->Memory()[1] = 7;
    source.surface->NextLevel()->Memory()[source.surface->NextLevel()->Pitch() + 1] = 9;
    ASSERT_EQ(copy.texture->Load(source.texture), D3D_OK);
    EXPECT_EQ(copy.surface->Memory()[1], 7);
    EXPECT_EQ(copy.surface->NextLevel()->Memory()[copy.surface->NextLevel()->Pitch() + 1], 9);
    PALETTEENTRY read[256];
    ASSERT_EQ(to->GetEntries(0, 0, 256, read), DD_OK);
    EXPECT_EQ(read[3].blue, 3);
    // Sizes must agree.
    Tex other = MakeTexture(format, 8, 8, DDSCAPS_SYSTEMMEMORY);
    EXPECT_EQ(copy.texture->Load(other.texture), D3DERR_TEXTURE_LOAD_FAILED);
    from->Release();
    to->Release();
    Release(other);
    Release(copy);
    Release(source);
}

TEST_F(Direct3DDeviceTest, AReleasedTextureLeavesItsHandleDrawingUntextured) {
    Tex t = MakeTexture(Direct3DConfig::RgbFormat(16, 0xF800, 0x07E0, 0x001F), 2, 2,
                        DDSCAPS_SYSTEMMEMORY);
    for (int i = 0; i < 4; ++i)
        Put16(t.surface, i % 2, i / 2, kRed);
    D3DTEXTUREHANDLE again = 0;
    ASSERT_EQ(t.texture->GetHandle(device, &again), D3D_OK);
    EXPECT_EQ(again, t.handle);
    ASSERT_EQ(device->SetRenderState(D3DRENDERSTATE_TEXTUREHANDLE, t.handle), D3D_OK);
    ASSERT_EQ(Draw(Quad(0, 0, 4, 4, 0.5f, ColorOf(kGreen))), D3D_OK);
    EXPECT_EQ(Pixel(1, 1), 0);  // red modulated by green
    Release(t);
    ASSERT_EQ(Draw(Quad(0, 0, 4, 4, 0.5f, ColorOf(kGreen))), D3D_OK);
    EXPECT_EQ(Pixel(1, 1), kGreen);
}

class VideoMemoryTest : public Direct3DDeviceTest {
protected:
    static DisplayDriverConfig Limited() {
        DisplayDriverConfig config = Driver();
        config.trackVideoMemory = true;
        config.hardwareCaps.caps2 = DDCAPS2_NONLOCALVIDMEM;
        // The target (512 bytes) and z-buffer (512) fit; 4 KB are left.
        config.videoMemory = {5120, 5120, 2048, 2048};
        return config;
    }
    VideoMemoryTest() : Direct3DDeviceTest(Limited()) {}

    HRESULT TryTexture(DWORD memory, int side, IDirectDrawSurface** out) {
        DDSURFACEDESC desc = Direct3DConfig::RgbFormat(16, 0xF800, 0x07E0, 0x001F);
        desc.flags |= DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        desc.caps = DDSCAPS_TEXTURE | memory;
        desc.width = desc.height = static_cast<uint32_t>(side);
        return display->CreateSurface(&desc, out, nullptr);
    }
    DWORD Free(DWORD caps) {
        DDSCAPS c{caps};
        DWORD total = 0, free = 0;
        EXPECT_EQ(display->GetAvailableVidMem(&c, &total, &free), DD_OK);
        return free;
    }
};

TEST_F(VideoMemoryTest, SurfacesTakeVideoMemoryUntilTheLimit) {
    const DWORD local = DDSCAPS_TEXTURE | DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM;
    EXPECT_EQ(Free(local), 4096u);
    IDirectDrawSurface* a = nullptr;
    IDirectDrawSurface* b = nullptr;
    IDirectDrawSurface* c = nullptr;
    ASSERT_EQ(TryTexture(DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM, 32, &a), DD_OK);  // 2 KB
    ASSERT_EQ(TryTexture(DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM, 32, &b), DD_OK);
    EXPECT_EQ(Free(local), 0u);
    EXPECT_EQ(TryTexture(DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM, 4, &c), DDERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(c, nullptr);
    // A surface that may live anywhere goes to system memory.
    ASSERT_EQ(TryTexture(0, 32, &c), DD_OK);
    DDSCAPS caps;
    ASSERT_EQ(c->GetCaps(&caps), DD_OK);
    EXPECT_TRUE(caps.caps & DDSCAPS_SYSTEMMEMORY);
    c->Release();
    // AGP memory is a pool of its own.
    const DWORD agp = DDSCAPS_TEXTURE | DDSCAPS_VIDEOMEMORY | DDSCAPS_NONLOCALVIDMEM;
    ASSERT_EQ(TryTexture(DDSCAPS_VIDEOMEMORY | DDSCAPS_NONLOCALVIDMEM, 32, &c), DD_OK);
    EXPECT_EQ(Free(agp), 0u);
    c->Release();
    EXPECT_EQ(Free(agp), 2048u);
    // Releasing gives the memory back.
    a->Release();
    EXPECT_EQ(Free(local), 2048u);
    ASSERT_EQ(TryTexture(DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM, 32, &a), DD_OK);
    a->Release();
    b->Release();
    EXPECT_EQ(display->LocalVideoMemoryUsed(), 1024u);
}

}  // namespace

// Under the address sanitizer the runs are not checked access by access: the texture level and
// each row are checked whole before they are walked. A level shorter than its size says, and a
// target shorter than its rows, are reported there as the sanitizer reports a bad access.
TEST(RunRegionCheckDeathTest, AShortLevelOrTargetIsReportedUnderTheAddressSanitizer) {
    if (!testkit::SanitizedBuild()) GTEST_SKIP() << "the plain build checks no region";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto draw = [](size_t texelBytes, size_t targetRows) {
        // An 8 x 8 indexed level over a 16 x 16 target, one triangle covering its upper left.
        std::vector<uint8_t> texels(texelBytes), target(32 * targetRows);
        d3d::Level level;
        level.memory = texels.data();
        level.pitch = 8;
        level.indexed = true;
        level.width = level.height = 8;
        D3DTLVERTEX v[3];
        v[1].sx = v[2].sy = 16;
        v[1].tu = v[2].tv = 1;
        d3d::SnappedVertex s[3];
        for (int i = 0; i < 3; ++i)
            s[i] = {std::llround(v[i].sx * d3d::kSubpixels),
                    std::llround(v[i].sy * d3d::kSubpixels), &v[i]};
        d3d::RunSetup r;
        r.s = s;
        r.x1 = r.y1 = 15;
        for (int i = 0; i < 3; ++i) {
            const d3d::SnappedVertex &a = s[(i + 1) % 3], &b = s[(i + 2) % 3];
            r.step[i] = -(b.y - a.y) * d3d::kSubpixels;
            r.least[i] = d3d::TopLeft(a, b) ? 0 : 1;
        }
        r.inverseArea = 1.0 / static_cast<double>(d3d::EdgeValue(s[0], s[1], s[2].x, s[2].y));
        r.u.Set(0, 1, 0);
        r.v.Set(0, 0, 1);
        r.target = target.data();
        r.pitch = 32;
        r.gouraud = false;
        r.flat = {255, 255, 255};
        r.level = &level;
        r.wide = false;
        d3d::RunDrawerFor(true, false)(r, false);
    };
    draw(64, 16);  // all there: drawn without a word
    EXPECT_DEATH(draw(32, 16), "a texture level");
    EXPECT_DEATH(draw(64, 8), "a triangle's row");
}
