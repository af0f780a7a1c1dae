// The drawing calls the native dialogs and their procedures make: device contexts over bitmaps
// held in memory and over display surfaces, solid brushes, the system colours, bitmaps read from
// a module's resources or from files, block copies (stretched or not), filled rectangles and text
// in the platform's one dialog font. Every bitmap keeps its pixels as 0x00RRGGBB words, top row
// first, so a test can look at any of them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/direct_draw_surface.h"
#include "platform/win_types.h"

namespace plat {

// From platform/resource_module.h, which is not included here: its HGLOBAL is not the one of
// platform/global_memory.h, which the movie players include beside this header.
class ResourceModule;
class ResourceId;
using HMODULE = const ResourceModule*;

using COLORREF = DWORD;  // 0x00BBGGRR
inline constexpr COLORREF RGB(int r, int g, int b) {
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
inline constexpr int GetRValue(COLORREF c) {
    return static_cast<int>(c & 0xFF);
}
inline constexpr int GetGValue(COLORREF c) {
    return static_cast<int>((c >> 8) & 0xFF);
}
inline constexpr int GetBValue(COLORREF c) {
    return static_cast<int>((c >> 16) & 0xFF);
}
inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

struct HGDIOBJ__;
using HGDIOBJ = HGDIOBJ__*;
using HBRUSH = HGDIOBJ;
using HBITMAP = HGDIOBJ;

struct SIZE {
    int32_t cx = 0;
    int32_t cy = 0;
};

// The system colours the dialogs use, with the values of the classic grey scheme.
enum : int {
    COLOR_WINDOW = 5,
    COLOR_WINDOWFRAME = 6,
    COLOR_WINDOWTEXT = 8,
    COLOR_HIGHLIGHT = 13,
    COLOR_HIGHLIGHTTEXT = 14,
    COLOR_BTNFACE = 15,
    COLOR_BTNSHADOW = 16,
    COLOR_GRAYTEXT = 17,
    COLOR_BTNTEXT = 18,
    COLOR_BTNHIGHLIGHT = 20,
    COLOR_3DDKSHADOW = 21,
};
COLORREF GetSysColor(int index);

// Stock objects: never deleted (DeleteObject on them succeeds and does nothing).
enum : int { WHITE_BRUSH = 0, LTGRAY_BRUSH = 1, GRAY_BRUSH = 2, BLACK_BRUSH = 4, NULL_BRUSH = 5 };
HGDIOBJ GetStockObject(int object);
HBRUSH GetSysColorBrush(int index);

HBRUSH CreateSolidBrush(COLORREF colour);
// A bitmap of the size, filled with black; null for a size outside 1..4096.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// The bitmap resource 'name' of the module (a packed device-independent bitmap); null when it
// is missing or cannot be read (with a debug line).
HBITMAP LoadBitmap(HMODULE module, const ResourceId& name);

enum : UINT { LR_LOADFROMFILE = 0x10, LR_CREATEDIBSECTION = 0x2000 };
// A bitmap: the RT_BITMAP resource 'name' of the module ("#n" for a number), or with
// LR_LOADFROMFILE the .bmp file of that game path. Width and height 0 keep the picture's size,
// others stretch it by nearest pixel. With LR_CREATEDIBSECTION the bitmap reports the bit depth
// it was stored with. Null when it is missing, and with a debug line when it cannot be read.
HBITMAP LoadImage(HMODULE module, const char* name, UINT type, int width, int height, UINT flags);
// Frees a brush or bitmap; stock objects stay. False for a handle that is not an object, or a
// bitmap still selected into a context.
BOOL DeleteObject(HGDIOBJ object);

struct BITMAP {
    int32_t bmType = 0;
    int32_t bmWidth = 0;
    int32_t bmHeight = 0;
    int32_t bmWidthBytes = 0;
    uint16_t bmPlanes = 1;
    uint16_t bmBitsPixel = 32;
    void* bmBits = nullptr;
};
// For a bitmap: fills a BITMAP and returns its size; 0 for anything else. Bits per pixel are
// 32, or the stored depth of a bitmap loaded with LR_CREATEDIBSECTION.
int GetObject(HGDIOBJ object, int size, void* out);

// A memory context, with a 1 x 1 stock bitmap selected until another is.
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
// Selects a bitmap or a brush; returns the one it replaces, null on failure.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);

enum : DWORD { SRCCOPY = 0x00CC0020 };
// Copies the source rectangle to the destination, clipped to both sides (SRCCOPY only).
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int xSource, int ySource,
            DWORD rop);
// The same, the source rectangle stretched or shrunk to the destination's by nearest pixel.
// Negative sizes (mirroring) are refused; a zero size draws nothing.
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int xSource, int ySource,
                int widthSource, int heightSource, DWORD rop);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
COLORREF GetPixel(HDC dc, int x, int y);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour);

enum : int { TRANSPARENT = 1, OPAQUE = 2 };
COLORREF SetTextColor(HDC dc, COLORREF colour);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF colour);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);

// Text in the dialog font (8-bit characters; those outside printable ASCII show as '?'), its
// top-left at (x, y); with OPAQUE the cells are filled with the background colour first. A new
// context draws black on white, OPAQUE.
BOOL TextOut(HDC dc, int x, int y, const char* text, int length);
BOOL GetTextExtentPoint32(HDC dc, const char* text, int length, SIZE* size);
// The height of a line of the dialog font.
int DialogFontHeight();

enum : UINT {
    DT_LEFT = 0x0,
    DT_CENTER = 0x1,
    DT_RIGHT = 0x2,
    DT_VCENTER = 0x4,
    DT_WORDBREAK = 0x10,
    DT_SINGLELINE = 0x20,
};
// Text laid out in the rectangle: one line, or broken at spaces and "\n" with DT_WORDBREAK;
// returns the height drawn.
int DrawText(HDC dc, const char* text, int length, RECT* rect, UINT format);

// ---- device contexts of display surfaces ----
// The surface's GetDC and ReleaseDC of the game's day: a context that draws into the surface,
// which is locked only while a call draws (so others may lock it in between). Surfaces of 16
// and 32 bits (by their masks), 24 bits and 8 bits with a palette attached (colours go to the
// nearest entry). A drawing on the shown primary surface is shown at once. GetSurfaceDC fails
// with the surface's own code when it is lost, DDERR_NOPALETTEATTACHED for an 8-bit surface
// without a palette and DDERR_INVALIDPIXELFORMAT for another format.
HRESULT GetSurfaceDC(IDirectDrawSurface* surface, HDC* out);
HRESULT ReleaseSurfaceDC(IDirectDrawSurface* surface, HDC dc);
// The surface a context draws into; null for any other context.
IDirectDrawSurface* SurfaceOfDC(HDC dc);
// Surface contexts not yet released.
int LiveSurfaceDCs();

// ---- for the dialog manager ----
// A context over a bitmap whose origin is (x, y) of the bitmap and which draws only inside
// 'clip' (bitmap coordinates); freed with DeleteDC.
HDC CreateBitmapDC(HBITMAP target, int x, int y, const RECT& clip);
// The pixels of a bitmap (0x00RRGGBB, rows top first); false for a handle that is not one.
bool GetBitmapPixels(HBITMAP bitmap, int& width, int& height, std::vector<uint32_t>& pixels);

// ---- the reader of bitmap resources ----
struct DibImage {
    int width = 0;
    int height = 0;
    int bits = 0;                  // as stored
    std::vector<uint32_t> pixels;  // 0x00RRGGBB, rows top first
};
// Reads a packed device-independent bitmap (the info header, the colour table, the rows),
// with or without the 14-byte file header before it: 1, 4, 8, 24 and 32 bits a pixel,
// uncompressed, rows bottom-up or top-down, at most 4096 pixels a side. False, with the
// reason, for anything else or anything cut short.
bool ReadDib(std::span<const uint8_t> bytes, DibImage& out, std::string& error);

// Live contexts and objects (stock ones not counted), for tests that look for leaks.
int LiveGdiObjects();

}  // namespace plat
