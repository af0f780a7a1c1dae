/*
 * Points the screen canvas's surface and pixel address at the back buffer or the primary surface
 * around a frame flip, and repaints the windows and the pointer over the frame. The display comes
 * from the window manager when it has one, otherwise from pgDDVideo.
 */
#include "windows/frame_windows.h"

#include "graphics/canvas.h"
#include "platform/direct_draw.h"
#include "platform/direct_draw_surface.h"
#include "windows/dd_video.h"
#include "windows/mouse_man.h"
#include "windows/win_man.h"
#include "windows/window.h"

namespace {

Canvas* ScreenCanvas() {
    return WinScreen();
}

DDVideo* Display() {
    if (pgWinMan != nullptr && pgWinMan->GetDDVideo() != nullptr) return pgWinMan->GetDDVideo();
    return pgDDVideo;
}

}  // namespace

int PointScreenAtBackBuffer(int lockBackBuffer) {
    Canvas* screen = ScreenCanvas();
    DDVideo* video = Display();
    if (screen == nullptr || video == nullptr) return 0;
    plat::IDirectDrawSurface* back = nullptr;
    if (video->GetBackBufferSurface(&back) != plat::DD_OK || back == nullptr ||
        video->backMemory == nullptr)
        return 0;
    // The surface pointer is swapped only for a canvas that has a surface; the pixel address is
    // swapped in either case.
    if (screen->surface != nullptr) ReplaceSurfacePointer(back, screen->surface);
    if (!lockBackBuffer) {
        ReplacePixelPointer(video->backMemory, screen->PixelBytes().data());
        return 1;
    }
    plat::DDSURFACEDESC desc;
    // DDLOCK_WAIT blocks until the surface can be locked. The pixel address is re-pointed while
    // the lock is held, and the unlock result is not checked.
    if (back->Lock(&desc, plat::DDLOCK_WAIT) != plat::DD_OK) return 0;
    ReplacePixelPointer(video->backMemory, screen->PixelBytes().data());
    (void)back->Unlock(nullptr);
    return 1;
}

void PointScreenAtPrimary() {
    Canvas* screen = ScreenCanvas();
    DDVideo* video = Display();
    if (screen == nullptr || video == nullptr) return;
    plat::IDirectDrawSurface* primary = nullptr;
    if (video->GetPrimarySurface(&primary) == plat::DD_OK && primary != nullptr &&
        screen->surface != nullptr)
        ReplaceSurfacePointer(primary, screen->surface);
    // Only a known address replaces the canvas's; null would leave it drawing nowhere.
    if (video->frontMemory != nullptr)
        ReplacePixelPointer(video->frontMemory, screen->PixelBytes().data());
}

void PaintWindowsOverFrame(int (*callback)(void*), void* argument) {
    Window* root = pgWinMan != nullptr ? pgWinMan->Root() : nullptr;
    // Without a mouse manager the windows are still repainted.
    if (MouseMan* mouse = Mouse()) mouse->HideMouse(0);
    if (root != nullptr) root->OnRefresh(1);
    if (callback != nullptr && callback(argument) != 0 && root != nullptr) root->OnRefresh(1);
}

void ShowPointerOverFrame() {
    // Without a mouse manager the pointer is neither shown nor animated.
    if (MouseMan* mouse = Mouse()) {
        mouse->ShowMouse();
        mouse->AnimateCursor();
    }
}
