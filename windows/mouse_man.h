// The mouse pointer manager, so far as the window manager needs it: the show count that every
// paint bracket lowers and raises, the pointer position and its confinement, and the choice of
// a platform cursor. Drawing a picture pointer into the screen is not built yet.
#pragma once

#include "graphics/rect.h"

class Canvas;

class MouseMan {
public:
    // Over the screen canvas (not owned); the pointer confined to the whole screen, shown once.
    explicit MouseMan(Canvas* screen);
    ~MouseMan();
    MouseMan(const MouseMan&) = delete;
    MouseMan& operator=(const MouseMan&) = delete;

    // Cursor numbers 0-4 are platform cursors, 5 and 6 the picture pointers; others change
    // nothing.
    void SetCursor(int number);
    // A platform cursor handle.
    void SetCursor(void* windowsCursor);
    // The number last selected with SetCursor(int), -1 after a platform handle.
    int CursorNumber() const { return cursorNumber_; }

    // Raises the show count; the pointer is visible while it is above 0.
    void ShowMouse();
    // Lowers the show count; erase: a drawn picture pointer's pixels are put back.
    void HideMouse(int erase);
    int ShowCount() const { return showCount_; }
    int IsShown() const { return showCount_ > 0 ? 1 : 0; }

    // A pointer-move message at (x, y) in screen coordinates: recorded.
    void MouseMoved(int x, int y);
    // Moves the system pointer there and records it.
    void SetMousePos(int x, int y);
    // The system pointer's position.
    void GetMousePos(int* x, int* y) const;
    int X() const { return x_; }
    int Y() const { return y_; }

    // Confines the system pointer without storing the rectangle (inclusive edges).
    void ConfineMouse(int left, int top, int right, int bottom);
    // Stores the rectangle as the confinement and confines the pointer to it.
    void SetConfinement(const Rect& rect);
    // The whole screen as the confinement.
    void ResetConfinement();
    Rect GetConfinement() const { return confinement_; }

private:
    Canvas* screen_;
    Rect confinement_;
    int showCount_ = 1;
    int cursorNumber_ = -1;
    int x_ = 0;
    int y_ = 0;
};
