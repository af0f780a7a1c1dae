// The drawing calls the native dialogs and their procedures make: device contexts over bitmaps
// held in memory, solid brushes, the system colours, bitmaps read from a module's resources,
// block copies, filled rectangles and text in the platform's one dialog font. Every bitmap
// keeps its pixels as 0x00RRGGBB words, top row first, so a test can look at any of them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/resource_module.h"
#include "platform/win_types.h"

namespace plat {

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
// For a bitmap: fills a BITMAP and returns its size; 0 for anything else.
int GetObject(HGDIOBJ object, int size, void* out);

// A memory context, with a 1 x 1 stock bitmap selected until another is.
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
// Selects a bitmap or a brush; returns the one it replaces, null on failure.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);

enum : DWORD { SRCCOPY = 0x00CC0020 };
// Copies the source rectangle to the destination, clipped to both bitmaps (SRCCOPY only).
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int xSource, int ySource,
            DWORD rop);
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
// top-left at (x, y); with OPAQUE the cells are filled with the background colour first.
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
