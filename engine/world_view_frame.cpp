// The engine view's frame around the 3-D image: the windows painted over it and the statistics
// lines, through the window system. The game screen's part (the held item) is the host's.
#include "core/game_settings.h"
#include "engine/world_view.h"
#include "graphics/aa_font.h"
#include "graphics/canvas.h"
#include "windows/frame_windows.h"
#include "windows/interface_fonts.h"
#include "windows/win_man.h"

void WorldViewHost::DrawWindowsOverFrame(int (*callback)(void*), void* argument) {
    // The 3-D device modes write the back buffer through the device: it is locked around the
    // canvas's re-pointing.
    (void)PointScreenAtBackBuffer(gnRasterMode == 1 || gnRasterMode == 2);
    PaintWindowsOverFrame(callback, argument);
    RedrawHeldItem();
}

// With no host installed there is no held item to draw.
void WorldViewHost::RedrawHeldItem() {}

void WorldViewHost::DrawOverlay(const std::vector<OverlayLine>& lines) {
    if (pgWinMan == nullptr || gDialogFont == nullptr || lines.empty()) return;
    Canvas* screen = pgWinMan->StartPaint(nullptr);
    if (screen != nullptr) {
        for (const OverlayLine& line : lines) {
            screen->color = gWindowTextPen;
            screen->penX = 3;
            screen->penY = line.y;
            gDialogFont->DrawText(screen, line.text.c_str(), 0);
        }
    }
    pgWinMan->StopPaint();
}

void WorldViewHost::DrawPointerOverFrame() {
    // Shown on the visible surface after the flip, the pointer would be missing from every
    // frame the display presents.
    ShowPointerOverFrame();
}

void WorldViewHost::AfterFlip() {
    PointScreenAtPrimary();
}
