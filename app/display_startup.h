// The display start-up: the main window, the system checker, the display object with a driver
// preference by raster mode, the texture-memory test and the automatic raster mode, the display
// mode (falling back mode by mode), the primary surface and the screen canvas over it.
#pragma once

#include <memory>

#include "platform/direct_draw_surface.h"
#include "platform/win_types.h"

class Canvas;
class DDVideo;

extern plat::HWND ghMainWnd;
extern plat::HINSTANCE ghInstance;

// One row of the display-mode chain: the mode, and the mode tried when it cannot be set (-1:
// none, a failure there is fatal).
struct DisplayModeStep {
    int width;
    int height;
    int bits;
    int next;
};
// The row of a VideoMode value (its low byte).
DisplayModeStep DisplayModeFor(int videoMode);

// Registers the main window's class, creates the window (it takes the single-instance claim
// while it exists), runs the system checker, sizes and shows the window and sets up the display.
// The screen canvas, or null after any failure (a failure of the display has been shown to the
// player and the window destroyed). May change gnRasterMode, gnTextureMemory and the settings.
std::unique_ptr<Canvas> CreateMainWindow(plat::HINSTANCE instance, int show, int videoMode);

// Gives up the single-instance claim; the main window does when it is destroyed.
void ReleaseMainWindowClaim();

// Bit 0 always; bit 2 with more than 512 KB of local video memory free for textures, bit 1
// with more than 512 KB of AGP memory.
int TextureMemoryTest(DDVideo& video);

// A canvas of the surface's pixel format over it: 8, 16 (5-5-5 when the flag says so), 24 or 32
// bits; null for any other depth.
std::unique_ptr<Canvas> CreateScreenCanvas(plat::IDirectDrawSurface* surface, int is555);

// Releases DirectDraw, shows "DirectDraw Init FAILED" with the step's text in a system box and
// destroys the window. Returns 0.
int ShowDirectDrawFailure(plat::HWND window, const char* step);
// Releases every DirectDraw object of the display object.
void CloseDirectDraw();
// Not called by the game: the display object's surfaces restored, and the result.
plat::HRESULT RestoreVideoSurfaces();
