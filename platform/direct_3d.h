// The 3D device interface the hardware rasterizer is written against: the 3D object reached from
// the display object, devices drawing into a display surface, viewports, materials and textures
// made from texture surfaces. Only what the rasterizer uses is declared. Render states, compare
// functions, filters and flags keep their historic numbers, because the game passes them through
// as numbers (its render-state block holds compare functions and filters as they are). The
// objects behind it are the reference device of direct_3d_device.h.
#pragma once

#include <cstdint>

#include "platform/direct_draw.h"

namespace plat {

using D3DVALUE = float;
using D3DCOLOR = uint32_t;  // 0xAARRGGBB
using D3DTEXTUREHANDLE = uint32_t;
using D3DMATERIALHANDLE = uint32_t;

constexpr HRESULT D3D_OK = 0;
// The device's own failures. The game never compares them; it reports and passes them on.
constexpr HRESULT D3DERR_INVALID_DEVICE = MakeDisplayResult(705);
constexpr HRESULT D3DERR_TEXTURE_LOAD_FAILED = MakeDisplayResult(725);
constexpr HRESULT D3DERR_INVALIDPRIMITIVETYPE = MakeDisplayResult(737);
constexpr HRESULT D3DERR_INVALIDVERTEXTYPE = MakeDisplayResult(738);
constexpr HRESULT D3DERR_VIEWPORTHASNODEVICE = MakeDisplayResult(770);
constexpr HRESULT D3DERR_SCENE_IN_SCENE = MakeDisplayResult(780);
constexpr HRESULT D3DERR_SCENE_NOT_IN_SCENE = MakeDisplayResult(781);

// A vertex already transformed to the screen and lit: x and y in pixels (down the screen), z
// depth 0 (near) to 1 (far), 1 / w, colours, texture coordinates 0-1 across the texture.
struct D3DTLVERTEX {
    D3DVALUE sx = 0;
    D3DVALUE sy = 0;
    D3DVALUE sz = 0;
    D3DVALUE rhw = 1;
    D3DCOLOR color = 0xFFFFFFFF;
    D3DCOLOR specular = 0xFF000000;
    D3DVALUE tu = 0;
    D3DVALUE tv = 0;
};

struct D3DCOLORVALUE {
    D3DVALUE r = 0, g = 0, b = 0, a = 0;
};

struct D3DRECT {
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // x2, y2 excluded
};

struct D3DVIEWPORT2 {
    uint32_t size = sizeof(D3DVIEWPORT2);
    uint32_t x = 0, y = 0, width = 0, height = 0;  // pixels of the render target
    D3DVALUE clipX = 0, clipY = 0, clipWidth = 0, clipHeight = 0;
    D3DVALUE minZ = 0, maxZ = 1;
};

struct D3DMATERIAL {
    uint32_t size = sizeof(D3DMATERIAL);
    D3DCOLORVALUE diffuse, ambient, specular, emissive;
    D3DVALUE power = 0;
    D3DTEXTUREHANDLE texture = 0;
    uint32_t rampSize = 0;
};

// The capabilities of one kind of primitive.
struct D3DPRIMCAPS {
    uint32_t size = sizeof(D3DPRIMCAPS);
    uint32_t miscCaps = 0;
    uint32_t rasterCaps = 0;
    uint32_t zCmpCaps = 0;
    uint32_t srcBlendCaps = 0;
    uint32_t destBlendCaps = 0;
    uint32_t alphaCmpCaps = 0;
    uint32_t shadeCaps = 0;
    uint32_t textureCaps = 0;  // D3DPTEXTURECAPS_*
    uint32_t textureFilterCaps = 0;
    uint32_t textureBlendCaps = 0;
    uint32_t textureAddressCaps = 0;
};

// What a device can do; GetCaps fills one for the hardware and one for the emulation. `flags`
// says which parts are valid (D3DDD_*). The size field must be set by the caller.
struct D3DDEVICEDESC {
    uint32_t size = sizeof(D3DDEVICEDESC);
    uint32_t flags = 0;
    uint32_t deviceCaps = 0;
    D3DPRIMCAPS lineCaps;
    D3DPRIMCAPS triCaps;
    uint32_t renderBitDepths = 0;  // DDBD_*
    uint32_t zBufferBitDepths = 0;
    uint32_t maxVertexCount = 0;
    uint32_t minTextureWidth = 0, minTextureHeight = 0;
    uint32_t maxTextureWidth = 0, maxTextureHeight = 0;  // 0: not reported
};

constexpr uint32_t D3DDD_TRICAPS = 0x40;
constexpr uint32_t D3DPTEXTURECAPS_PERSPECTIVE = 0x1;
constexpr uint32_t D3DPTEXTURECAPS_TRANSPARENCY = 0x8;
constexpr uint32_t D3DPTEXTURECAPS_SQUAREONLY = 0x20;
constexpr uint32_t DDBD_16 = 0x400;

enum D3DRENDERSTATETYPE : uint32_t {
    D3DRENDERSTATE_TEXTUREHANDLE = 1,
    D3DRENDERSTATE_TEXTUREADDRESS = 3,
    D3DRENDERSTATE_TEXTUREPERSPECTIVE = 4,
    D3DRENDERSTATE_ZENABLE = 7,
    D3DRENDERSTATE_FILLMODE = 8,
    D3DRENDERSTATE_SHADEMODE = 9,
    D3DRENDERSTATE_ZWRITEENABLE = 14,
    D3DRENDERSTATE_TEXTUREMAG = 17,
    D3DRENDERSTATE_TEXTUREMIN = 18,
    D3DRENDERSTATE_SRCBLEND = 19,
    D3DRENDERSTATE_DESTBLEND = 20,
    D3DRENDERSTATE_TEXTUREMAPBLEND = 21,
    D3DRENDERSTATE_CULLMODE = 22,
    D3DRENDERSTATE_ZFUNC = 23,
    D3DRENDERSTATE_BLENDENABLE = 27,
    D3DRENDERSTATE_SUBPIXEL = 31,
    D3DRENDERSTATE_COLORKEYENABLE = 41,
};
// States are numbered below this.
constexpr uint32_t kD3DRenderStateCount = 64;

// Compare functions (the Z function).
constexpr uint32_t D3DCMP_NEVER = 1;
constexpr uint32_t D3DCMP_LESS = 2;
constexpr uint32_t D3DCMP_EQUAL = 3;
constexpr uint32_t D3DCMP_LESSEQUAL = 4;
constexpr uint32_t D3DCMP_GREATER = 5;
constexpr uint32_t D3DCMP_NOTEQUAL = 6;
constexpr uint32_t D3DCMP_GREATEREQUAL = 7;
constexpr uint32_t D3DCMP_ALWAYS = 8;

// Texture filters: magnification uses the first two.
constexpr uint32_t D3DFILTER_NEAREST = 1;
constexpr uint32_t D3DFILTER_LINEAR = 2;
constexpr uint32_t D3DFILTER_MIPNEAREST = 3;
constexpr uint32_t D3DFILTER_MIPLINEAR = 4;
constexpr uint32_t D3DFILTER_LINEARMIPNEAREST = 5;
constexpr uint32_t D3DFILTER_LINEARMIPLINEAR = 6;

constexpr uint32_t D3DTADDRESS_WRAP = 1;
constexpr uint32_t D3DTADDRESS_MIRROR = 2;
constexpr uint32_t D3DTADDRESS_CLAMP = 3;

constexpr uint32_t D3DBLEND_ZERO = 1;
constexpr uint32_t D3DBLEND_ONE = 2;

constexpr uint32_t D3DTBLEND_DECAL = 1;
constexpr uint32_t D3DTBLEND_MODULATE = 2;
constexpr uint32_t D3DTBLEND_COPY = 7;

constexpr uint32_t D3DCULL_NONE = 1;
constexpr uint32_t D3DCULL_CW = 2;
constexpr uint32_t D3DCULL_CCW = 3;

constexpr uint32_t D3DSHADE_FLAT = 1;
constexpr uint32_t D3DSHADE_GOURAUD = 2;

constexpr uint32_t D3DFILL_SOLID = 3;

enum D3DPRIMITIVETYPE : uint32_t {
    D3DPT_POINTLIST = 1,
    D3DPT_LINELIST = 2,
    D3DPT_LINESTRIP = 3,
    D3DPT_TRIANGLELIST = 4,
    D3DPT_TRIANGLESTRIP = 5,
    D3DPT_TRIANGLEFAN = 6,
};
enum D3DVERTEXTYPE : uint32_t {
    D3DVT_VERTEX = 1,
    D3DVT_LVERTEX = 2,
    D3DVT_TLVERTEX = 3,
};
constexpr uint32_t D3DDP_WAIT = 0x1;
constexpr uint32_t D3DDP_DONOTCLIP = 0x4;

constexpr uint32_t D3DCLEAR_TARGET = 0x1;
constexpr uint32_t D3DCLEAR_ZBUFFER = 0x2;

constexpr int D3DENUMRET_CANCEL = 0;
constexpr int D3DENUMRET_OK = 1;

// Texture formats come to this as surface descriptions.
using LPD3DENUMTEXTUREFORMATSCALLBACK = HRESULT (*)(DDSURFACEDESC* format, void* context);

class IDirect3DDevice2;

class IDirect3DMaterial2 {
public:
    virtual ~IDirect3DMaterial2() = default;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
    virtual HRESULT SetMaterial(D3DMATERIAL* material) = 0;
    virtual HRESULT GetMaterial(D3DMATERIAL* material) = 0;
    virtual HRESULT GetHandle(IDirect3DDevice2* device, D3DMATERIALHANDLE* out) = 0;
};

class IDirect3DTexture2 {
public:
    virtual ~IDirect3DTexture2() = default;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
    virtual HRESULT GetHandle(IDirect3DDevice2* device, D3DTEXTUREHANDLE* out) = 0;
    // Copies the texels of every level of 'source' into this texture's surfaces (same size and
    // format; an 8-bit source's palette entries go along when both have a palette).
    virtual HRESULT Load(IDirect3DTexture2* source) = 0;
};

class IDirect3DViewport2 {
public:
    virtual ~IDirect3DViewport2() = default;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
    virtual HRESULT SetViewport2(D3DVIEWPORT2* viewport) = 0;
    virtual HRESULT GetViewport2(D3DVIEWPORT2* viewport) = 0;
    virtual HRESULT SetBackground(D3DMATERIALHANDLE material) = 0;
    // Clears the rectangles (within the viewport) of the device's render target to the
    // background material's colour and, with D3DCLEAR_ZBUFFER, its z-buffer to the far depth.
    virtual HRESULT Clear(uint32_t count, D3DRECT* rects, uint32_t flags) = 0;
};

class IDirect3DDevice2 {
public:
    virtual ~IDirect3DDevice2() = default;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
    virtual HRESULT GetCaps(D3DDEVICEDESC* hardware, D3DDEVICEDESC* emulation) = 0;
    virtual HRESULT AddViewport(IDirect3DViewport2* viewport) = 0;
    virtual HRESULT DeleteViewport(IDirect3DViewport2* viewport) = 0;
    virtual HRESULT SetCurrentViewport(IDirect3DViewport2* viewport) = 0;
    virtual HRESULT EnumTextureFormats(LPD3DENUMTEXTUREFORMATSCALLBACK callback, void* context) = 0;
    virtual HRESULT SetRenderState(uint32_t state, uint32_t value) = 0;
    virtual HRESULT GetRenderState(uint32_t state, uint32_t* value) = 0;
    virtual HRESULT BeginScene() = 0;
    virtual HRESULT EndScene() = 0;
    virtual HRESULT DrawPrimitive(uint32_t type, uint32_t vertexType, void* vertices,
                                  uint32_t count, uint32_t flags) = 0;
    virtual HRESULT SetRenderTarget(IDirectDrawSurface* surface, uint32_t flags) = 0;
    virtual HRESULT GetRenderTarget(IDirectDrawSurface** out) = 0;
};

class IDirect3D2 {
public:
    virtual ~IDirect3D2() = default;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
    // A device of the kind 'type' names (IID_IDirect3DRGBDevice or IID_IDirect3DHALDevice)
    // drawing into 'target', a 16-bit surface made with DDSCAPS_3DDEVICE. The z-buffer is the
    // one attached to the target when the device draws.
    virtual HRESULT CreateDevice(const GUID& type, IDirectDrawSurface* target,
                                 IDirect3DDevice2** out) = 0;
    virtual HRESULT CreateViewport(IDirect3DViewport2** out, void* outer) = 0;
    virtual HRESULT CreateMaterial(IDirect3DMaterial2** out, void* outer) = 0;
};

extern const GUID IID_IDirect3D2;
extern const GUID IID_IDirect3DRGBDevice;
extern const GUID IID_IDirect3DHALDevice;
extern const GUID IID_IDirect3DTexture2;

}  // namespace plat
