// The inventory item carried on the pointer: its picture drawn straight onto the screen beside
// the pointer, with the screen under it kept aside, so that 3-D frames and panels need not know
// about it. One program-wide state: an item is held or not. Interface thread only.
#pragma once

#include "graphics/rect.h"

class HeldItemCursor {
public:
    // The pointer's place within the item picture.
    static constexpr int kHotX = 45;
    static constexpr int kHotY = 37;
    // Near the top of the screen a restore waits half a refresh period past the vertical blank.
    static constexpr int kSlowRestoreY = 160;

    // Begins holding 'item' (member "inv%03d.gif" of "inv.ls"); -1, or an item whose picture
    // is missing, is held with no picture.
    static void Take(int item);
    // Puts the picture on the screen, keeping what was under it; nothing unless held and not
    // drawn.
    static void Show();
    // Gives the screen under the picture back; nothing unless held and drawn.
    static void Hide();
    // Follows the pointer: the picture's top-left at (x - 45, y - 37), kept on the screen at the
    // left and top and allowed to run off the right and bottom.
    static void Move(int x, int y);
    // After a 3-D frame: the picture drawn over the new frame. Nothing while Move runs.
    static void Redraw();
    // Ends holding.
    static void Drop();

    // The picture's size (0 x 0 without one) and where it is drawn.
    static int PictureWidth();
    static int PictureHeight();
    static Point Position() { return position; }

    static inline int held = 0;
    static inline int heldItem = -1;
    // The held item's place in the item list, kept by the inventory panel.
    static inline int heldPosition = -1;
    // The picture is on the screen and the screen under it is saved. Ending a game clears it
    // before the drop, so that no stale screen is put back.
    static inline int drawn = 0;
    // The display's refresh period in milliseconds, measured at start-up; 0 waits for nothing.
    static inline int refreshMs = 0;

private:
    static inline Point position;
    static inline Point lastPointer;
    static inline Point largest;
    static inline int guard = 0;
};
