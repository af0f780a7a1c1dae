/*
 * Keeps the held item's picture and the saved screen under it in two file-wide canvases, and moves
 * that pair between memory and the screen. Take loads the picture and works out how far it may
 * move. Show grabs the screen under the picture and then draws it. Hide waits on the vertical
 * blank and copies the saved part back. Move hides the picture, re-clamps it and shows it again
 * when it was drawn, and Drop hides it and frees both canvases. Every draw goes through the window
 * manager's paint bracket, and the guard flag keeps Redraw and a nested Move out while Move has
 * the picture off the screen.
 */
#include "interface/held_item_cursor.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "core/debug_log.h"
#include "game/inventory.h"
#include "graphics/canvas.h"
#include "graphics/canvas_state_saver.h"
#include "graphics/picture_helpers.h"
#include "graphics/screen_canvas.h"
#include "platform/clock.h"
#include "platform/direct_draw.h"
#include "windows/dd_video.h"
#include "windows/scroll_picture.h"
#include "windows/win_man.h"

namespace {

// The held item's picture; null when nothing is held or the picture did not load.
std::unique_ptr<Canvas> gPicture;
// The screen part under the picture at the last SaveAndDraw; each save resets it first, so a
// failed grab leaves nothing to put back.
std::unique_ptr<Canvas> gUnder;

Canvas* PaintScreen() {
    return pgWinMan != nullptr ? pgWinMan->BeginPaint(nullptr) : nullptr;
}

void EndPaintScreen() {
    if (pgWinMan != nullptr) pgWinMan->EndPaint();
}

// The screen size used for clamping: the window manager's screen when there is one, else the
// global screen canvas; may be null.
const Canvas* ScreenShape() {
    if (pgWinMan != nullptr && pgWinMan->Screen() != nullptr) return pgWinMan->Screen();
    return pgScreenCanvas;
}

// The old saved part is dropped first, then exactly the picture's rectangle at 'at' is grabbed
// before the keyed draw, so PutBack restores the same rectangle.
void SaveAndDraw(Canvas* screen, Point at) {
    gUnder.reset();
    if (screen == nullptr || gPicture == nullptr) return;
    gUnder = screen->Grab(at.x, at.y, at.x + gPicture->width - 1, at.y + gPicture->height - 1);
    BlitKeyed(screen, at.x, at.y, gPicture.get(),
              Rect(0, 0, gPicture->width - 1, gPicture->height - 1, 0), 252, 0, 252);
}

// The state saver puts the canvas's key skip and ink back after this plain, unkeyed copy of the
// saved part.
void PutBack(Canvas* screen, Point at) {
    if (screen == nullptr || gUnder == nullptr) return;
    CanvasStateSaver saved(screen);
    screen->SetKeySkip(0);
    screen->SetInk(InkCopy, -1);
    screen->Blit(at.x, at.y, gUnder.get());
}

}  // namespace

int HeldItemCursor::PictureWidth() {
    return gPicture != nullptr ? gPicture->width : 0;
}

int HeldItemCursor::PictureHeight() {
    return gPicture != nullptr ? gPicture->height : 0;
}

// Both canvases are freed before loading, so holding a new item never puts back the screen saved
// under the old one.
void HeldItemCursor::Take(int item) {
    gPicture.reset();
    gUnder.reset();
    if (item != -1) {
        char name[Inventory::kPictureNameSize];
        if (Inventory::PictureName(item, name)) {
            gPicture = LoadPicture("inv.ls", name);
            if (gPicture == nullptr) DebugPrint(1, "HeldItemCursor: no picture %s\n", name);
        } else {
            DebugPrint(1, "HeldItemCursor: item %d has no picture name\n", item);
        }
    }
    const Canvas* screen = ScreenShape();
    const int screenW = screen != nullptr ? screen->width : 0;
    const int screenH = screen != nullptr ? screen->height : 0;
    // The limit lets the picture run off the right and bottom by the hot spot; e.g. an 800-wide
    // screen and a 90-wide picture give 800 - 90 + 45 = 755 as the largest left edge. Without a
    // picture the whole screen is the limit.
    largest = gPicture != nullptr
                  ? Point(screenW - gPicture->width + kHotX, screenH - gPicture->height + kHotY)
                  : Point(screenW, screenH);
    position = Point(0, 0);
    heldItem = item;
    if (pgInventory != nullptr) pgInventory->heldItem = item;
    // Take draws nothing; the caller's Show puts the picture on the screen.
    drawn = 0;
    held = 1;
}

void HeldItemCursor::Show() {
    if (!held || drawn) return;
    Canvas* screen = PaintScreen();
    SaveAndDraw(screen, position);
    EndPaintScreen();
    drawn = 1;
}

void HeldItemCursor::Hide() {
    if (!held || !drawn) return;
    plat::IDirectDraw* dd = nullptr;
    Canvas* screen = PaintScreen();
    // The restore waits for the beam to leave the screen, so that it is not torn.
    if (pgDDVideo != nullptr && pgDDVideo->GetDD1Interface(&dd) == plat::DD_OK && dd != nullptr)
        (void)dd->WaitForVerticalBlank(plat::DDWAITVB_BLOCKBEGIN, nullptr);
    // A refreshMs of 0 skips the wait; e.g. a 16 ms period waits 8 ms after the blank begins
    // before restoring.
    if (position.y < kSlowRestoreY && refreshMs > 0) {
        const uint32_t start = plat::GetTickCount();
        while (
            !plat::TicksElapsed(start, plat::GetTickCount(), static_cast<uint32_t>(refreshMs / 2)))
            plat::Sleep(0);
    }
    PutBack(screen, position);
    EndPaintScreen();
    drawn = 0;
}

// Paint brackets nest here: the one opened before Hide stays open until after Show, so the restore
// and the new draw fall in a single paint.
void HeldItemCursor::Move(int x, int y) {
    if (!held || guard) return;
    guard = 1;
    const int wasDrawn = drawn;
    if (wasDrawn) {
        (void)PaintScreen();
        Hide();
    }
    lastPointer = Point(x, y);
    // The max against 0 matters when the picture is larger than the screen: the limit would be
    // negative and the clamp range empty, so the picture is pinned at 0.
    position = Point(std::clamp(x - kHotX, 0, std::max(largest.x, 0)),
                     std::clamp(y - kHotY, 0, std::max(largest.y, 0)));
    if (wasDrawn) {
        Show();
        EndPaintScreen();
    }
    guard = 0;
}

// Puts back the saved part, then saves again and redraws at the same position.
void HeldItemCursor::Redraw() {
    if (!held || !drawn || guard) return;
    guard = 1;
    Canvas* screen = PaintScreen();
    PutBack(screen, position);
    SaveAndDraw(screen, position);
    EndPaintScreen();
    drawn = 1;
    guard = 0;
}

// Hide runs before the canvases are freed, so the saved screen goes back first; the inventory's
// heldItem is cleared together with the cursor's.
void HeldItemCursor::Drop() {
    if (!held) return;
    Hide();
    gPicture.reset();
    gUnder.reset();
    held = 0;
    heldItem = -1;
    heldPosition = -1;
    if (pgInventory != nullptr) pgInventory->heldItem = -1;
}
