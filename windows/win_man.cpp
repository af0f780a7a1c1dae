/*
 * Holds the single window manager that pgWinMan points to. It owns the message queue, the timer
 * table, the mouse manager and the screen canvas, and creates the root window. Platform input is
 * routed to the focus window or to the window under the pointer, with capture taken into account.
 * Painting goes through paired brackets (BeginPaint/EndPaint or StartPaint/StopPaint) that take
 * the mouse manager's screen lock, lock the surface, save the canvas state and clip to a window.
 * Pumping, filtered pumping and idle waiting run through replaceable function pointers with
 * built-in defaults. Losing and regaining application focus saves and restores the pointer's
 * position and confinement.
 */
#include "windows/win_man.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "core/app_active.h"
#include "core/debug_log.h"
#include "core/file_manager.h"
#include "graphics/aa_font.h"
#include "graphics/canvas.h"
#include "graphics/image_file.h"
#include "graphics/picture_helpers.h"
#include "graphics/screen_canvas.h"
#include "platform/cursor.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/virtual_keys.h"
#include "windows/check_dumps.h"
#include "windows/dd_video.h"
#include "windows/message_queue.h"
#include "windows/mouse_man.h"
#include "windows/timer_table.h"
#include "windows/window.h"

WinMan* pgWinMan = nullptr;

// Null when no manager exists.
MouseMan* Mouse() {
    return pgWinMan != nullptr ? pgWinMan->GetMouseMan() : nullptr;
}

Canvas* WinScreen() {
    return pgWinMan != nullptr ? pgWinMan->Screen() : nullptr;
}

namespace {

const Canvas* ScreenOrInstalled() {
    const Canvas* screen = WinScreen();
    return screen != nullptr ? screen : pgScreenCanvas;
}

}  // namespace

int ScreenWidth() {
    const Canvas* screen = ScreenOrInstalled();
    // Without any canvas the size falls back to 640 x 480.
    return screen != nullptr ? screen->width : 640;
}

int ScreenHeight() {
    const Canvas* screen = ScreenOrInstalled();
    return screen != nullptr ? screen->height : 480;
}
int gnDlgXUnits = 0;
int gnDlgYUnits = 0;
uint32_t gBlackPixel = 0;
uint32_t gWhitePixel = 0;
uint32_t gRedPixel = 0;
uint32_t gBluePixel = 0;
uint32_t gYellowPixel = 0;
uint32_t gWindowTextPen = 0;

namespace {

// The second callback, kept and never called.
void (*gRegisteredFunc)(int) = nullptr;

bool IsInputMessage(plat::UINT message) {
    return (message >= plat::WM_KEYFIRST && message <= plat::WM_KEYLAST) ||
           (message >= plat::WM_MOUSEFIRST && message <= plat::WM_MBUTTONDBLCLK);
}

// One waiting message translated and dispatched; 0 when none is left. A quit request taken
// from the queue answers with its code.
int BuiltInPumpOne() {
    plat::MSG msg;
    if (!plat::PeekMessage(&msg, nullptr, 0, 0, plat::PM_REMOVE)) return 0;
    if (msg.message == plat::WM_QUIT) return static_cast<int>(msg.wParam);
    plat::TranslateMessage(&msg);
    plat::DispatchMessage(&msg);
    return 1;
}

// Every waiting message taken; keyboard and mouse input dropped, the rest dispatched.
int BuiltInFilteredPump() {
    plat::MSG msg;
    while (plat::PeekMessage(&msg, nullptr, 0, 0, plat::PM_REMOVE)) {
        if (msg.message == plat::WM_QUIT) return static_cast<int>(msg.wParam);
        // Dropped input is removed from the platform queue without being dispatched.
        if (IsInputMessage(msg.message)) continue;
        plat::TranslateMessage(&msg);
        plat::DispatchMessage(&msg);
    }
    return 0;
}

int (*gPumpOne)() = BuiltInPumpOne;
int (*gFilteredPump)() = BuiltInFilteredPump;

// Without a registered idle step a modal loop still does not spin: it waits for a message, a
// little at most, so that timers keep firing.
constexpr uint32_t kBuiltInIdleWaitMs = 10;

void BuiltInIdle() {
    (void)plat::WaitMessageTimeout(kBuiltInIdleWaitMs);
}

void (*gIdle)() = BuiltInIdle;

void RemoveWaiting(plat::UINT first, plat::UINT last) {
    plat::MSG msg;
    // Bounded: input that arrives while removing waits for the next pump.
    for (int i = 0; i < 4096 && plat::PeekMessage(&msg, nullptr, first, last, plat::PM_REMOVE);
         ++i) {
    }
}

uint8_t Scaled(uint8_t component, double factor) {
    // The result is truncated: 117 * 1.25 = 146.25 gives 146.
    return static_cast<uint8_t>(static_cast<int>(component * factor));
}

void FillDefaultControlColors() {
    ControlColor& c = gControlColors;
    c.entry[0] = Color24::FromRgb(117, 107, 85);
    c.entry[1] = Color24::FromRgb(163, 170, 151);
    c.entry[2] = Color24::FromRgb(36, 44, 37);
    c.entry[3] = Color24::FromRgb(255, 255, 255);
    c.entry[5] = Color24::FromRgb(172, 172, 172);
    c.entry[6] = Color24::FromRgb(0, 0, 0);
    c.entry[7] = Color24::FromRgb(255, 255, 0);
    c.entry[9] = Color24::FromRgb(56, 56, 56);
    c.entry[12] = Color24::FromRgb(1, 1, 1);
    // Copies are made only after their source entries are set.
    c.entry[4] = c.entry[6];
    c.entry[8] = c.entry[0];
    c.entry[10] = c.entry[0];
    c.entry[11] = c.entry[7];
    c.entry[15] = c.entry[7];
    const Color24 face = c.entry[0];
    // With the face (117, 107, 85), entry 13 becomes (146, 133, 106) and entry 14 becomes (87, 80,
    // 63).
    c.entry[13] =
        Color24::FromRgb(Scaled(face.red, 1.25), Scaled(face.green, 1.25), Scaled(face.blue, 1.25));
    c.entry[14] =
        Color24::FromRgb(Scaled(face.red, 0.75), Scaled(face.green, 0.75), Scaled(face.blue, 0.75));
}

// The picture helpers read the screen's colours inside the paint bracket.
Canvas* BracketBegin() {
    // A bracket on the root window clips to the whole root.
    return pgWinMan != nullptr ? pgWinMan->BeginPaint(pgWinMan->Root()) : nullptr;
}

void BracketEnd() {
    if (pgWinMan != nullptr) pgWinMan->EndPaint();
}

}  // namespace

WinMan::WinMan(Canvas* screen, DDVideo* video) {
    const int width = screen != nullptr ? screen->width : 0;
    const int height = screen != nullptr ? screen->height : 0;
    // Before the first focus loss, SetAppFocus would put the pointer at the screen centre and
    // confine it to the whole screen.
    savedConfinement_ = Rect(0, 0, width - 1, height - 1, 0);
    savedX_ = width / 2;
    savedY_ = height / 2;

    queue_ = new MessageQueue();
    // The timer table is given the queue, so the queue must be created first.
    timers_ = new TimerTable(queue_, WinTimerProc);
    mouse_ = new MouseMan(screen);
    gRegisteredFunc = nullptr;

    // pgWinMan and screen_ are set before the root Window is built and before ComputePixels, which
    // reads screen_.
    pgWinMan = this;
    screen_ = screen;
    video_ = video;

    // The first window opened without a root becomes the root, shown at once.
    new Window(static_cast<const char*>(nullptr), static_cast<Window*>(nullptr), -1, 0);
    if (root_ != nullptr) root_->Show();
    quit_ = 0;

    FillDefaultControlColors();
    ComputePixels();
    SetCursor(1);  // the wait cursor until the start-up picks another
    captionFont_ = nullptr;
    // Installed last; the destructor removes it first, so no helper opens a bracket on a manager
    // being torn down.
    SetScreenPaintBracket(BracketBegin, BracketEnd);
}

WinMan::~WinMan() {
    SetScreenPaintBracket(nullptr, nullptr);
    // The windows go while everything they use on their way out still exists.
    delete root_;
    root_ = nullptr;
    // The table goes next: freeing it stops the platform timer.
    delete timers_;
    timers_ = nullptr;
    delete mouse_;
    mouse_ = nullptr;
    delete queue_;
    queue_ = nullptr;
    // The manager deletes the screen canvas it was given.
    delete screen_;
    screen_ = nullptr;
    // The global is cleared only if it still points at this manager.
    if (pgWinMan == this) pgWinMan = nullptr;
}

void WinMan::ComputePixels() {
    if (screen_ == nullptr) return;
    static const uint32_t kColors[12] = {0x64C8FF, 0x00AFFF, 0x0064A5, 0x000000,
                                         0x040404, 0xFF0000, 0x00FF00, 0x0000FF,
                                         0x00FFFF, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
    uint32_t values[12];
    // Each colour is set on the screen, and the value the canvas holds after SetColor is read back
    // as that colour's pixel.
    for (int i = 0; i < 12; ++i) {
        screen_->SetColor(kColors[i]);
        values[i] = screen_->color;
    }
    // Only indices 3, 5, 7, 10 and 11 become globals.
    gBlackPixel = values[3];
    gRedPixel = values[5];
    gBluePixel = values[7];
    gYellowPixel = values[10];
    gWhitePixel = values[11];
    // White was set last: the canvas's colour is now the window text's.
    gWindowTextPen = screen_->color;
}

// ---- pump and input ----------------------------------------------------------------------------

void WinMan::SetPumpFunctions(int (*pumpOne)(), int (*filtered)()) {
    // A null argument restores the built-in pump.
    gPumpOne = pumpOne != nullptr ? pumpOne : BuiltInPumpOne;
    gFilteredPump = filtered != nullptr ? filtered : BuiltInFilteredPump;
}

namespace {

bool InTree(const Window* root, const Window* w) {
    if (root == nullptr) return false;
    if (root == w) return true;
    // A depth-first search over the whole tree, so its cost grows with the number of windows.
    for (const Window* c = root->FirstChild(); c != nullptr; c = c->NextSibling())
        if (InTree(c, w)) return true;
    return false;
}

}  // namespace

bool WinMan::IsLive(const Window* w) const {
    // Compares pointers only: true just for a window still reachable from the root.
    return w != nullptr && InTree(root_, w);
}

void WinMan::SetIdleFunction(void (*idle)()) {
    gIdle = idle != nullptr ? idle : BuiltInIdle;
}

int WinMan::ModalPass() {
    // 1 tells the modal loop to end; the idle step runs only when the loop goes on.
    if (Dispatch() != 0) return 1;
    if (quit_ || userExit_) return 1;
    gIdle();
    return 0;
}

int WinMan::Dispatch() {
    if (monkey_) DoMonkey();
    // Checked after DoMonkey, so a quit set there is seen in this pass.
    if (quit_ || userExit_) return 1;
    // Pumps until the pump reports no message.
    while (gPumpOne() != 0) {
    }
    return 0;
}

int WinMan::FilteredDispatch() {
    if (monkey_) DoMonkey();
    if (quit_ || userExit_) return 1;
    gFilteredPump();
    // Fired timers are queued after the platform messages are taken.
    if (timers_ != nullptr) timers_->QueueFiredTimers();
    return 0;
}

void WinMan::ClearKeyboardMessages(Window*) {
    // Removes the keyboard messages waiting for every window, up to RemoveWaiting's bound.
    RemoveWaiting(plat::WM_KEYFIRST, plat::WM_KEYLAST);
}

void WinMan::ClearMouseMessages(Window*) {
    RemoveWaiting(plat::WM_MOUSEFIRST, plat::WM_MBUTTONDBLCLK);
}

// Button 0 left, 1 right, 2 middle; kind 0 press, 1 release, 2 double click.
void WinMan::DeliverMouse(Window* w, int button, int kind, int x, int y) {
    if (w == nullptr) return;
    // Example: right button release is 1 * 3 + 1 = 4, which gives OnRBUp; any value above 7
    // becomes a middle double click.
    switch (button * 3 + kind) {
        case 0:
            w->OnLBDown(x, y);
            break;
        case 1:
            w->OnLBUp(x, y);
            break;
        case 2:
            w->OnLBDblClick(x, y);
            break;
        case 3:
            w->OnRBDown(x, y);
            break;
        case 4:
            w->OnRBUp(x, y);
            break;
        case 5:
            w->OnRBDblClick(x, y);
            break;
        case 6:
            w->OnMBDown(x, y);
            break;
        case 7:
            w->OnMBUp(x, y);
            break;
        default:
            w->OnMBDblClick(x, y);
            break;
    }
}

void WinMan::PressRule(Window* w, int button, int x, int y) {
    if (w == nullptr) return;
    // A disabled window gets its press without a focus change; one that refuses the focus
    // (a capture elsewhere) does not get it.
    if (w == focus_ || !w->IsEnabled() || w->SetFocus() != 0) DeliverMouse(w, button, 0, x, y);
}

void WinMan::DispatchMessageA(unsigned message, unsigned wParam, long lParam) {
    // x is the low word and y the high word, both read unsigned, so -1 arrives as 65535.
    const int x = static_cast<int>(static_cast<unsigned long>(lParam) & 0xFFFF);
    const int y = static_cast<int>((static_cast<unsigned long>(lParam) >> 16) & 0xFFFF);
    // Bit 29 of a key message's lParam is set while Alt is held.
    const bool altHeld = (static_cast<unsigned long>(lParam) & (1ul << 29)) != 0;
    const int key = static_cast<int>(wParam);
    switch (message) {
        case plat::WM_KEYDOWN:
            if (focus_ != nullptr) focus_->OnKeyDown(key);
            return;
        case plat::WM_KEYUP:
            if (focus_ != nullptr) focus_->OnKeyUp(key);
            return;
        case plat::WM_CHAR:
            if (focus_ != nullptr) focus_->OnChar(key);
            return;
        case plat::WM_SYSKEYDOWN:
            // Alt pressed on its own never reaches the focus window.
            if (key != plat::VK_MENU && focus_ != nullptr) focus_->OnSysKeyDown(key);
            return;
        case plat::WM_SYSKEYUP:
            if (key == plat::VK_MENU) return;
            // Alt+F10 dumps the screen and Alt+F4 sets both exit flags; the focus window still
            // gets the key-up.
            if (key == plat::VK_F10 && altHeld) DumpScreen();
            if (key == plat::VK_F4 && altHeld) userExit_ = quit_ = 1;
            if (focus_ != nullptr) focus_->OnSysKeyUp(key);
            return;
        case plat::WM_MOUSEMOVE: {
            if (mouse_ != nullptr) mouse_->MouseMoved(x, y);
            if (Window* w = MouseWindow(x, y)) w->OnMouseMove(x, y);
            return;
        }
        case plat::WM_LBUTTONDOWN:
        case plat::WM_RBUTTONDOWN:
        case plat::WM_MBUTTONDOWN:
            // The down messages for the three buttons are three apart, so dividing by 3 gives 0, 1
            // or 2.
            PressRule(MouseWindow(x, y), static_cast<int>(message - plat::WM_LBUTTONDOWN) / 3, x,
                      y);
            return;
        case plat::WM_LBUTTONUP:
        case plat::WM_RBUTTONUP:
        case plat::WM_MBUTTONUP:
            DeliverMouse(MouseWindow(x, y), static_cast<int>(message - plat::WM_LBUTTONUP) / 3, 1,
                         x, y);
            return;
        case plat::WM_LBUTTONDBLCLK:
        case plat::WM_RBUTTONDBLCLK:
        case plat::WM_MBUTTONDBLCLK: {
            Window* w = MouseWindow(x, y);
            if (w == nullptr) return;
            // Without double clicks wanted it is a second press, without the focus step.
            DeliverMouse(w, static_cast<int>(message - plat::WM_LBUTTONDBLCLK) / 3,
                         w->WantDblClick() ? 2 : 0, x, y);
            return;
        }
        default:
            return;
    }
}

// ---- application focus -------------------------------------------------------------------------

void WinMan::KillAppFocus() {
    gAppActive.store(0, std::memory_order_relaxed);
    // The root is told about the focus loss only when no task-switch callback is set or when the
    // callback returns non-zero.
    if ((taskSwitch_ == nullptr || taskSwitch_() != 0) && root_ != nullptr) root_->OnLoseAppFocus();
    if (mouse_ != nullptr) {
        // Saved here so SetAppFocus can put the pointer back where it was.
        mouse_->GetMousePos(&savedX_, &savedY_);
        savedConfinement_ = mouse_->GetConfinement();
    }
    plat::ClipCursor(nullptr);
    // From now on the screen surface is really locked: it may be lost while in the background.
    if (screen_ != nullptr && screen_->lockBlock != nullptr) {
        std::unique_lock<std::recursive_mutex> hold;
        // The screen lock is held while the flag changes, but only when a mouse manager exists.
        if (mouse_ != nullptr) hold = std::unique_lock<std::recursive_mutex>(mouse_->ScreenLock());
        screen_->lockBlock->enable = 1;
    }
}

void WinMan::SetAppFocus() {
    // Surfaces are restored before any window is told; the result is ignored.
    if (video_ != nullptr) (void)video_->RestoreSurfaces();
    if (root_ != nullptr) root_->OnAcquireAppFocus();
    if (mouse_ != nullptr) {
        mouse_->SetConfinement(savedConfinement_);
        mouse_->SetMousePos(savedX_, savedY_);
    }
    if (screen_ != nullptr && screen_->lockBlock != nullptr) {
        std::unique_lock<std::recursive_mutex> hold;
        if (mouse_ != nullptr) hold = std::unique_lock<std::recursive_mutex>(mouse_->ScreenLock());
        screen_->lockBlock->enable = 0;
    }
    // A full repaint follows, since the screen may have been lost.
    if (root_ != nullptr) root_->OnRefresh(1);
}

// ---- screen dump -------------------------------------------------------------------------------

int WinMan::DumpScreen() {
    if (screen_ == nullptr || pgFileManager == nullptr) return 0;
    char name[16];
    int n = 0;
    // Takes the first free name: if SCRN0000 and SCRN0001 exist, the dump goes to SCRN0002.TGA.
    for (; n <= 9999; ++n) {
        std::snprintf(name, sizeof name, "SCRN%04d.TGA", n);
        FileEntry* existing = pgFileManager->Open(name, plat::OF_READ);
        if (existing == nullptr) break;
        pgFileManager->Close(existing);
    }
    if (n > 9999) {
        DebugPrint(1, "DumpScreen: SCRN0000.TGA to SCRN9999.TGA all exist\n");
        return 0;
    }
    ImageFile file(screen_);
    // A null window clips to the whole root.
    BeginPaint(nullptr);
    const bool written = file.Save(name);
    // Inside the bracket: the pointer is off the screen and its thread kept from drawing.
    if (written) CheckDumps::WriteBeside(*this, n);
    EndPaint();
    if (!written) {
        DebugPrint(1, "DumpScreen: %s could not be written\n", name);
        return 0;
    }
    return 1;
}

// ---- focus -------------------------------------------------------------------------------------

Window* WinMan::SetFocusCapture(Window* w, int childExclude) {
    Window* previous = capture_;
    // The previous capture is returned so the caller can restore it.
    capture_ = w;
    childExclude_ = childExclude;
    return previous;
}

Window* WinMan::SetNetFocus(Window* w) {
    Window* previous = netFocus_;
    netFocus_ = w;
    return previous;
}

void WinMan::ForgetWindow(Window* gone) {
    // Every stored pointer to the window is cleared, and then the root tree is told as well.
    if (focus_ == gone) focus_ = nullptr;
    if (capture_ == gone) {
        capture_ = nullptr;
        childExclude_ = 0;
    }
    if (netFocus_ == gone) netFocus_ = nullptr;
    if (keyboardOverride_ == gone) keyboardOverride_ = nullptr;
    if (root_ != nullptr) root_->ForgetWindow(gone);
}

// ---- hit testing
// ---------------------------------------------------------------------------------

Window* WinMan::MouseWindow(int x, int y) {
    // While a capture is set, hits are searched only inside the captured window, and anything
    // outside it goes to the capture itself.
    if (capture_ == nullptr) return InWindow(root_, x, y);
    Window* hit = InWindow(capture_, x, y);
    return hit != nullptr ? hit : capture_;
}

Window* WinMan::InWindow(Window* w, int x, int y) {
    // With childExclude_ set, every hit is the capture window and its children are never tested.
    if (childExclude_) return capture_;
    if (w == nullptr) return nullptr;
    // The last child is tried first, and a parent answers only when none of its children does.
    for (Window* c = w->LastChild(); c != nullptr; c = c->PrevSibling()) {
        if (Window* hit = InWindow(c, x, y)) return hit;
    }
    return w->OnHitTest(x, y) ? w : nullptr;
}

// ---- painting ----------------------------------------------------------------------------------

Canvas* WinMan::OpenPaint(Window* w) {
    if (screen_ == nullptr) return nullptr;
    // Held to the end of the bracket: the pointer's timer never draws while a window paints.
    if (mouse_ != nullptr) mouse_->ScreenLock().lock();
    // Counts nesting; ClosePaint releases the lock only while the depth is above zero.
    ++paintDepth_;
    // Each bracket bumps the serial, so PaintSerial changes whenever the screen may have been
    // drawn on.
    paintSerial_.fetch_add(1, std::memory_order_relaxed);
    screen_->Lock(&surfaceDesc_);
    screen_->SaveState();
    const Rect root = root_ != nullptr ? root_->WindowRect() : Rect(0, 0, 0, 0, 0);
    Rect clip;
    if (w != nullptr) {
        const Rect r = w->WindowRect();
        clip = Rect(r.left, r.top, r.right, r.bottom, 1)
                   .Intersect(Rect(root.left, root.top, root.right, root.bottom, 1));
        if (!clip.IsEmpty()) clip = clip.Intersect(screen_->extent);
    } else {
        // With no window, the clip is the root's size from the origin.
        clip = Rect(0, 0, std::abs(root.right - root.left), std::abs(root.bottom - root.top), 0)
                   .Intersect(screen_->extent);
    }
    // Nothing of the window is on the screen. The canvas marks no overlap with all -1, which
    // would still let a pixel at (-1, -1) through; an inverted rectangle lets none through.
    if (clip.IsEmpty()) clip = Rect(1, 1, 0, 0, 0);
    screen_->clip = clip;
    screen_->SetInk(InkCopy, -1);
    return screen_;
}

void WinMan::ClosePaint() {
    if (screen_ == nullptr) return;
    // Undone in the reverse order of OpenPaint.
    screen_->RestoreState();
    screen_->Unlock(surfaceDesc_.surface);
    if (paintDepth_ > 0) {
        --paintDepth_;
        if (mouse_ != nullptr) mouse_->ScreenLock().unlock();
    }
}

Canvas* WinMan::BeginPaint(Window* w) {
    // StartPaint and StopPaint are the same bracket, but without hiding and showing the pointer.
    if (mouse_ != nullptr) mouse_->HideMouse(1);
    return OpenPaint(w);
}

void WinMan::EndPaint() {
    ClosePaint();
    if (mouse_ != nullptr) mouse_->ShowMouse();
}

Canvas* WinMan::StartPaint(Window* w) {
    return OpenPaint(w);
}

void WinMan::StopPaint() {
    ClosePaint();
}

uint32_t WinMan::PaintSerial() const {
    const uint32_t pointer = mouse_ != nullptr ? mouse_->ScreenChanges() : 0;
    // The unsigned sum wraps modulo 2^32.
    return paintSerial_.load(std::memory_order_relaxed) + pointer;
}

int WinMan::LockSurface() {
    if (screen_ == nullptr) return 0;
    if (mouse_ != nullptr) mouse_->ScreenLock().lock();
    // This depth counter is separate from paintDepth_, and each LockSurface must be paired with
    // one UnlockSurface.
    ++surfaceLockDepth_;
    paintSerial_.fetch_add(1, std::memory_order_relaxed);
    return screen_->Lock(&surfaceDesc_);
}

void WinMan::UnlockSurface() {
    if (screen_ == nullptr) return;
    screen_->Unlock(surfaceDesc_.surface);
    if (surfaceLockDepth_ > 0) {
        --surfaceLockDepth_;
        if (mouse_ != nullptr) mouse_->ScreenLock().unlock();
    }
}

// ---- look --------------------------------------------------------------------------------------

void WinMan::SetDlgFont(AAFont* font) {
    // TipWindow measures its text with the screen canvas's aaFont, so this setting affects tip
    // sizes too.
    if (screen_ != nullptr) screen_->aaFont = font;
    dlgFont_ = font;
    // A null font keeps the earlier dialog units.
    if (font != nullptr) {
        gnDlgXUnits = font->GetXUnit();
        gnDlgYUnits = font->GetYUnit();
    }
}

void WinMan::RegisterFunc(void (*callback)(int)) {
    gRegisteredFunc = callback;
}

void WinMan::UnRegisterFunc() {
    gRegisteredFunc = nullptr;
}

// ---- pointer -----------------------------------------------------------------------------------

void WinMan::SetCursor(int number) {
    if (mouse_ != nullptr) mouse_->SetCursor(number);
}

void WinMan::SetCursor(plat::HCURSOR windowsCursor) {
    if (mouse_ != nullptr) mouse_->SetCursor(windowsCursor);
}

void WinMan::SetCursor(const MouseCursor* description) {
    if (mouse_ != nullptr) mouse_->SetCursor(description);
}

void WinMan::GetCursor(MouseCursor* out) {
    if (mouse_ != nullptr) mouse_->GetCursor(out);
}

// ---- messages and timers -----------------------------------------------------------------------

int WinMan::SetTimer(Window* window, int id, int milliseconds) {
    // Returns 0 when there is no timer table.
    return timers_ ? timers_->SetTimer(window, id, milliseconds) : 0;
}

int WinMan::SetTimer(int milliseconds, int id, Window* window) {
    // The same call with the arguments in the other order.
    return SetTimer(window, id, milliseconds);
}

void WinMan::KillTimer(Window* window, int id) {
    if (timers_) timers_->KillTimer(window, id);
}

void WinMan::KillTimer(int id, Window* window) {
    KillTimer(window, id);
}

void WinMan::PauseTimer(Window* window, int id) {
    if (timers_) timers_->Pause(window, id);
}

void WinMan::PauseTimers(Window* window, int id) {
    PauseTimer(window, id);
}

void WinMan::UnpauseTimer(Window* window, int id) {
    if (timers_) timers_->Unpause(window, id);
}

void WinMan::UnpauseTimers(Window* window, int id) {
    UnpauseTimer(window, id);
}

void WinMan::AddMessage(tagMessage* record) {
    if (queue_) queue_->Add(record);
}

void WinMan::ClearMessages(Window* window) {
    if (queue_) queue_->ClearWindow(window);
}

void WinMan::ClearTimerMessages(Window* window, int id) {
    if (queue_) queue_->ClearTimer(window, id);
}

void WinTimerProc(plat::HWND, plat::UINT, plat::UINT_PTR, plat::DWORD) {
    // A tick that arrives with no manager or no timer table is ignored.
    if (!pgWinMan) return;
    if (TimerTable* table = pgWinMan->GetTimerTable()) table->Tick();
}
