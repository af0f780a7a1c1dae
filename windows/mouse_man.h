// The mouse pointer manager. The pointer is either a platform cursor that the system shows (the
// Windows kind) or a picture that the manager draws into the screen itself, keeping the pixels
// under it in a save-under canvas (the software kind). A 50 ms multimedia timer steps an
// animated picture on a thread of its own.
//
// Two threads enter: the interface thread (every operation) and the timer thread (the animation
// step). Every change of the pointer's state and every drawing happens under the pointer's
// screen lock, which the window manager's paint bracket holds as well; the step only tries the
// lock and gives up its tick when it is taken, so it never draws while a window paints and never
// keeps the interface thread waiting for longer than one step. The five flags are atomics: an
// interface operation in progress turns the step away, and a step turns away a second step.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "graphics/rect.h"
#include "platform/win_types.h"
#include "windows/mouse_cursor.h"

class Canvas;
class Window;

class MouseMan {
public:
    // Over the screen canvas (not owned; may be null, when nothing is ever drawn): the system's
    // current cursor selected, shown once, confined to the whole screen; the timer started when
    // the system timer offers 8 ms or better.
    explicit MouseMan(Canvas* screen);
    // Stops the timer, waiting for a step in progress, before anything is freed.
    ~MouseMan();
    MouseMan(const MouseMan&) = delete;
    MouseMan& operator=(const MouseMan&) = delete;

    // Cursor numbers 0-4 are platform cursors, 5 and 6 the picture arrow and hourglass (built
    // once, kept until destruction); other numbers change nothing.
    void SetCursor(int number);
    // A copy of the description becomes the current cursor; the description keeps its picture
    // and must outlive its selection. Null, kind 0 or the current picture again: nothing.
    void SetCursor(const MouseCursor* description);
    // A platform cursor.
    void SetCursor(plat::HCURSOR handle);
    // Copies the current cursor (kind 129 or 130) into 'out'.
    void GetCursor(MouseCursor* out);
    // Which numbered cursor (0-6) is current; -1 for any other.
    int CursorNumber();

    // Raises the show count; at 1 the pointer appears.
    void ShowMouse();
    // Lowers the show count; at 0 the pointer goes. erase: a drawn picture's pixels are put back
    // (0 when the caller is about to draw over them).
    void HideMouse(int erase);
    // count 0 or less: at least hidden once; then a count above 0 becomes the show count.
    void ForceShow(int count);
    // The same the other way: at most hidden once; then a count of 0 or less becomes it.
    void ForceHide(int count, int erase);
    int ShowCount() const { return showCount_.load(); }
    // Not called by the game: 1 while the show count is above 0.
    int IsShown() const { return showCount_.load() > 0 ? 1 : 0; }

    // A pointer-move message at (x, y) in screen coordinates.
    void MouseMoved(int x, int y);
    // Moves the system pointer there and the drawn pointer with it.
    void SetMousePos(int x, int y);
    // The system pointer's position.
    void GetMousePos(int* x, int* y) const;
    // Where the picture pointer was last drawn or recorded.
    Point Position();
    // One animation step; from the timer thread, and after every 3-D frame.
    void AnimateCursor();

    // Button 0 primary, 1 secondary (the system's swap setting decides which is left); clear:
    // afterwards the waiting mouse messages are removed.
    int IsButtonDown(int button, int clear);
    // Not called by the game: pressed since the previous query of that button.
    int WasButtonPressed(int button);
    // Not called by the game: the physical left button down or up, whatever the swap setting.
    int LeftButtonDown();
    int LeftButtonUp();

    // Confines the system pointer without storing the rectangle (inclusive edges).
    void ConfineMouse(int left, int top, int right, int bottom);
    void ConfineToScreen();
    // Stores the rectangle as the confinement and confines the pointer to it.
    void SetConfinement(const Rect& rect);
    // The whole screen as the confinement.
    void ResetConfinement();
    Rect GetConfinement() const { return confinement_; }

    // Not called by the game: the window under the point, as the window manager finds it.
    Window* MouseWindow(int x, int y);
    // Not called by the game: the recorded pointer's picture, right and bottom one past it.
    void CursorRect(Rect* out);
    // Not called by the game: takes the screen under a drawn pointer into the save-under canvas
    // again.
    void SaveUnder();

    // The pointer's screen lock, held by the paint bracket from its start to its end.
    std::recursive_mutex& ScreenLock() { return screenLock_; }
    // Counts the times the pointer drew on or erased from the screen, which no paint bracket
    // counts when it happens outside one (a move, a show, an animation step).
    uint32_t ScreenChanges() const { return screenChanges_.load(std::memory_order_relaxed); }
    // The timer's id, 0 when none runs.
    plat::UINT TimerId() const { return timerId_; }
    // The save-under canvas's size (it only grows) and whether it holds the screen under a drawn
    // pointer.
    int SaveUnderWidth() const { return saveWidth_; }
    int SaveUnderHeight() const { return saveHeight_; }
    int IsDrawn() const { return drawn_; }

    // The multimedia-timer callback; user is the manager.
    static void MouseTimerProc(plat::UINT id, plat::UINT message, plat::DWORD_PTR user,
                               plat::DWORD_PTR, plat::DWORD_PTR);

private:
    // Flags that a scope raises and lowers.
    class FlagScope;

    bool IsSoftware() const { return current_.kind == MouseCursor::kCurrentPicture; }
    // The drawing steps; the caller holds the screen lock and the surface is locked.
    void Erase(int x, int y);
    void Save(int x, int y);
    void Draw(int x, int y);
    // A move while the application is inactive, when nothing can be drawn.
    void KeepPlaceWhileInactive(int x, int y);
    // Locks the surface for the drawing canvas, the whole screen its clip; false when the lock
    // failed (the surface is unlocked again then, as after every attempt).
    bool BeginDrawing();
    void EndDrawing();
    // Removes a shown pointer before a cursor change.
    void TakeDownForChange();
    void GrowSaveUnder(int width, int height);
    void ApplyDescription(const MouseCursor& description);

    std::unique_ptr<MouseCursor> arrow_;
    std::unique_ptr<MouseCursor> wait_;
    std::atomic<int> hiding_{0};
    std::atomic<int> busy_{0};
    std::atomic<int> moving_{0};
    std::atomic<int> animating_{0};
    std::atomic<int> changing_{0};
    std::unique_ptr<Canvas> drawCanvas_;
    Rect confinement_;
    std::atomic<int> showCount_{1};
    MouseCursor current_;
    std::unique_ptr<Canvas> saveUnder_;
    int saveWidth_ = 0;
    int saveHeight_ = 0;
    int drawn_ = 0;
    int x_ = 0;
    int y_ = 0;

    std::recursive_mutex screenLock_;
    Rect savedClip_;
    int32_t savedOriginX_ = 0;
    int32_t savedOriginY_ = 0;
    plat::UINT timerId_ = 0;
    bool periodBegun_ = false;
    std::atomic<uint32_t> screenChanges_{0};
};
