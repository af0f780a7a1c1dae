// The window manager: one object, reached through pgWinMan. It owns the root window, the screen
// canvas, the pointer manager, the timer table and the message queue; keeps the focus, the focus
// capture and the net focus; turns input messages into calls of the windows' handlers; brackets
// every drawing on the screen (BeginPaint/EndPaint); runs the pump of modal loops; holds the
// default look of dialogs and controls; and reacts to the application losing and regaining the
// foreground.
#pragma once

#include <atomic>
#include <cstdint>

#include "graphics/rect.h"
#include "platform/direct_draw_surface.h"
#include "platform/win_types.h"

class AAFont;
class Canvas;
class DDVideo;
class MessageQueue;
class MouseCursor;
class MouseMan;
class TimerTable;
class Window;
struct tagMessage;

class WinMan {
public:
    // Over the screen canvas (owned from now on; may be null in tests of the timers alone) and
    // the display object (not owned, may be null).
    explicit WinMan(Canvas* screen = nullptr, DDVideo* video = nullptr);
    ~WinMan();
    WinMan(const WinMan&) = delete;
    WinMan& operator=(const WinMan&) = delete;

    // ---- input and pump ----
    // One pass of the pump: 1 (nothing dispatched) when the quit or user-exit flag is set; else
    // every waiting message dispatched, then 0. Never waits.
    int Dispatch();
    // The same over the filtered pump, which drops keyboard and mouse input.
    int FilteredDispatch();
    // One turn of a modal loop: a pass of Dispatch, then, when the loop goes on, the idle step
    // (the screen shown, a short wait for the next message). 1 when the loop must end because
    // the quit or user-exit flag is set.
    int ModalPass();
    // Hands one input message to the windows.
    void DispatchMessageA(unsigned message, unsigned wParam, long lParam);
    // The window mouse input at (x, y) goes to.
    Window* MouseWindow(int x, int y);
    // Hit test below w: the topmost child first.
    Window* InWindow(Window* w, int x, int y);
    Window* InWindow(int x, int y) { return InWindow(root_, x, y); }
    void Quit() { quit_ = 1; }
    void DontQuit() { quit_ = 0; }
    int IsQuitting() const { return quit_; }
    void UserExit() { userExit_ = quit_ = 1; }
    void CancelUserExit() { userExit_ = quit_ = 0; }
    int UserExitKey() const { return userExit_; }
    void Monkey(int on) { monkey_ = on; }
    int Monkey() const { return monkey_; }
    // The random-input step: generates nothing.
    void DoMonkey() {}

    // ---- focus ----
    Window* InFocus() const { return focus_; }
    // A plain store; nobody is told.
    void SetFocus(Window* w) { focus_ = w; }
    Window* FocusCapture() const { return capture_; }
    // Stores both; returns the previous capture window.
    Window* SetFocusCapture(Window* w, int childExclude);
    void ReleaseFocusCapture(Window* w) {
        capture_ = w;
        childExclude_ = 0;
    }
    void SetCaptureChildExclude(int on) { childExclude_ = on; }
    int CaptureChildExclude() const { return childExclude_; }
    Window* NetFocus() const { return netFocus_; }
    // Returns the previous net focus.
    Window* SetNetFocus(Window* w);
    // When a is the net focus, b becomes it.
    void ReleaseNetFocus(Window* a, Window* b) {
        if (netFocus_ == a) netFocus_ = b;
    }
    void SetKeyboardFocus(Window* w) { keyboardOverride_ = w; }
    Window* KeyboardFocus() const { return keyboardOverride_ ? keyboardOverride_ : focus_; }
    void ClearKeyboardFocus() { keyboardOverride_ = nullptr; }
    Window* Root() const { return root_; }
    // Whether w is a window of the tree now; only addresses are compared, so w may be a window
    // that was deleted meanwhile. False for null.
    bool IsLive(const Window* w) const;

    // ---- painting ----
    // Pointer hidden, surface locked, state pushed, clip set to the window (null: the whole
    // screen) inside the root and the canvas; ink copy. Nests; pair with EndPaint.
    Canvas* BeginPaint(Window* w);
    void EndPaint();
    // The same without hiding and showing the pointer.
    Canvas* StartPaint(Window* w);
    void StopPaint();
    // The screen surface's lock alone (the pointer's timer thread calls these too).
    int LockSurface();
    void UnlockSurface();
    Canvas* Screen() const { return screen_; }

    // ---- messages and timers ----
    void AddMessage(tagMessage* record);
    void ClearMessages(Window* window);
    void ClearTimerMessages(Window* window, int id);
    // Remove the waiting keyboard (0x100-0x108) or mouse (0x200-0x209) input messages.
    void ClearKeyboardMessages(Window* window);
    void ClearMouseMessages(Window* window);
    // 1 when started, 0 when all ten timer slots are in use.
    int SetTimer(Window* window, int id, int milliseconds);
    int SetTimer(int milliseconds, int id, Window* window);
    // id -1: every timer of the window; null window: every timer.
    void KillTimer(Window* window, int id);
    void KillTimer(int id, Window* window);
    void PauseTimer(Window* window, int id);
    void PauseTimers(Window* window, int id);
    void UnpauseTimer(Window* window, int id);
    void UnpauseTimers(Window* window, int id);
    TimerTable* GetTimerTable() { return timers_; }
    MessageQueue* GetMessageQueue() { return queue_; }

    // ---- look ----
    // Makes the font the screen's current anti-aliased font and sets the dialog units from it.
    void SetDlgFont(AAFont* font);
    AAFont* GetDlgFont() const { return dlgFont_; }
    void SetCaptionFont(AAFont* font) { captionFont_ = font; }
    AAFont* GetCaptionFont() const { return captionFont_; }
    void SetDlgTexture(Canvas* texture) { dlgTexture_ = texture; }
    Canvas* GetDlgTexture() const { return dlgTexture_; }
    void SetCheckboxAppearance(Canvas* picture) { checkboxLook_ = picture; }
    Canvas* GetCheckboxAppearance() const { return checkboxLook_; }
    void SetRadioButtonAppearance(Canvas* picture) { radioLook_ = picture; }
    Canvas* GetRadioButtonAppearance() const { return radioLook_; }
    unsigned long GetDisplay(unsigned long mask) const { return displayBits_ & mask; }
    unsigned long GetDisplayBits() const { return displayBits_; }
    void SetDisplay(unsigned long bits) { displayBits_ = bits; }
    DDVideo* GetDDVideo() const { return video_; }

    // ---- application focus ----
    void KillAppFocus();
    void SetAppFocus();
    // Asked by KillAppFocus before the windows are told; 0 keeps them untold.
    void RegisterTaskSwitchFunc(int (*callback)()) { taskSwitch_ = callback; }
    void RegisterFunc(void (*callback)(int));
    void UnRegisterFunc();
    int SavedMouseX() const { return savedX_; }
    int SavedMouseY() const { return savedY_; }
    Rect SavedConfinement() const { return savedConfinement_; }

    // ---- pointer ----
    void SetCursor(int number);
    void SetCursor(plat::HCURSOR windowsCursor);
    // The description's copy becomes the pointer; it must outlive its selection.
    void SetCursor(const MouseCursor* description);
    void GetCursor(MouseCursor* out);
    void* LoadMouseCursor(int) { return nullptr; }
    MouseMan* GetMouseMan() { return mouse_; }

    // ---- screen dump ----
    // Writes the screen as the first free SCRN0000.TGA ... SCRN9999.TGA of the current
    // directory, and beside it what the screen tour's checks ask for (windows/check_dumps.h); 0
    // when nothing was written.
    int DumpScreen();

    // ---- the pump's platform side, replaceable by the main loop ----
    // pumpOne: dispatch one waiting message, 0 when none was left. filtered: take every waiting
    // message, dispatching all but keyboard and mouse input. Null puts the built-in one back.
    static void SetPumpFunctions(int (*pumpOne)(), int (*filtered)());
    // What a modal loop does when the queue is empty: show what changed on the screen and wait
    // a little for the next message or timer. Null puts back the built-in step, which only waits.
    static void SetIdleFunction(void (*idle)());
    // Counts every paint bracket and surface lock, and every drawing of the pointer: a changed
    // count means the screen may have changed since it was last shown.
    uint32_t PaintSerial() const;
    // Whether windows drew since MarkShown was last called (always before the first call).
    bool PaintedSinceShown() const { return !shownOnce_ || PaintSerial() != shownSerial_; }
    void MarkShown() {
        shownOnce_ = true;
        shownSerial_ = PaintSerial();
    }

private:
    friend class Window;
    friend class CheckDumps;
    // Clears every pointer the manager and the windows keep to a window that is closing.
    void ForgetWindow(Window* gone);
    void ComputePixels();
    void PressRule(Window* w, int button, int x, int y);
    void DeliverMouse(Window* w, int button, int kind, int x, int y);
    Canvas* OpenPaint(Window* w);
    void ClosePaint();

    int quit_ = 0;
    Window* root_ = nullptr;
    Window* focus_ = nullptr;
    Window* netFocus_ = nullptr;
    Window* capture_ = nullptr;
    Window* keyboardOverride_ = nullptr;
    int childExclude_ = 0;
    Canvas* screen_ = nullptr;
    DDVideo* video_ = nullptr;
    plat::DDSURFACEDESC surfaceDesc_;
    MessageQueue* queue_ = nullptr;
    TimerTable* timers_ = nullptr;
    int userExit_ = 0;
    int (*taskSwitch_)() = nullptr;
    AAFont* captionFont_ = nullptr;
    Canvas* dlgTexture_ = nullptr;
    Canvas* checkboxLook_ = nullptr;
    Canvas* radioLook_ = nullptr;
    int monkey_ = 0;
    AAFont* dlgFont_ = nullptr;
    int savedX_ = 0;
    int savedY_ = 0;
    Rect savedConfinement_;
    unsigned long displayBits_ = 1;
    MouseMan* mouse_ = nullptr;
    // Open paint brackets and surface locks, each holding the pointer's screen lock once.
    int paintDepth_ = 0;
    int surfaceLockDepth_ = 0;
    std::atomic<uint32_t> paintSerial_{0};
    uint32_t shownSerial_ = 0;
    bool shownOnce_ = false;
};

// The one window manager; null before it is made and after it is destroyed.
extern WinMan* pgWinMan;

// The window manager's pointer manager; null when there is no window manager.
MouseMan* Mouse();
// The window manager's screen; null when there is none.
Canvas* WinScreen();
// The screen's size: the window manager's screen, else the installed screen canvas, else
// 640 x 480.
int ScreenWidth();
int ScreenHeight();

// Dialog units, from the dialog font.
extern int gnDlgXUnits;
extern int gnDlgYUnits;

// Fixed colours as screen pixel values, computed by the window manager.
extern uint32_t gBlackPixel;
extern uint32_t gWhitePixel;
// The screen's colour value for the standard (white) window text, taken once the fixed colours
// are computed; the 3-D view's statistics lines are drawn in it.
extern uint32_t gWindowTextPen;
extern uint32_t gRedPixel;
extern uint32_t gBluePixel;
extern uint32_t gYellowPixel;

// The platform timer's procedure: a tick of the window manager's table; nothing without one.
void WinTimerProc(plat::HWND hwnd, plat::UINT message, plat::UINT_PTR id, plat::DWORD time);
