#include "windows/win_man.h"

#include <cstdlib>

#include "core/app_active.h"
#include "graphics/aa_font.h"
#include "graphics/canvas.h"
#include "graphics/picture_helpers.h"
#include "windows/message_queue.h"
#include "windows/mouse_man.h"
#include "windows/timer_table.h"
#include "windows/window.h"

WinMan* pgWinMan = nullptr;
int gnDlgXUnits = 0;
int gnDlgYUnits = 0;
uint32_t gBlackPixel = 0;
uint32_t gWhitePixel = 0;
uint32_t gRedPixel = 0;
uint32_t gBluePixel = 0;
uint32_t gYellowPixel = 0;

namespace {

// The second callback, kept and never called.
void (*gRegisteredFunc)(int) = nullptr;

Color24 Rgb(uint8_t red, uint8_t green, uint8_t blue) {
    Color24 c;
    c.red = red;
    c.green = green;
    c.blue = blue;
    return c;
}

uint8_t Scaled(uint8_t component, double factor) {
    return static_cast<uint8_t>(static_cast<int>(component * factor));
}

void FillDefaultControlColors() {
    ControlColor& c = gControlColors;
    c.entry[0] = Rgb(117, 107, 85);
    c.entry[1] = Rgb(163, 170, 151);
    c.entry[2] = Rgb(36, 44, 37);
    c.entry[3] = Rgb(255, 255, 255);
    c.entry[5] = Rgb(172, 172, 172);
    c.entry[6] = Rgb(0, 0, 0);
    c.entry[7] = Rgb(255, 255, 0);
    c.entry[9] = Rgb(56, 56, 56);
    c.entry[12] = Rgb(1, 1, 1);
    c.entry[4] = c.entry[6];
    c.entry[8] = c.entry[0];
    c.entry[10] = c.entry[0];
    c.entry[11] = c.entry[7];
    c.entry[15] = c.entry[7];
    const Color24 face = c.entry[0];
    c.entry[13] = Rgb(Scaled(face.red, 1.25), Scaled(face.green, 1.25), Scaled(face.blue, 1.25));
    c.entry[14] = Rgb(Scaled(face.red, 0.75), Scaled(face.green, 0.75), Scaled(face.blue, 0.75));
}

// The picture helpers read the screen's colours inside the paint bracket.
Canvas* BracketBegin() {
    return pgWinMan != nullptr ? pgWinMan->BeginPaint(pgWinMan->Root()) : nullptr;
}

void BracketEnd() {
    if (pgWinMan != nullptr) pgWinMan->EndPaint();
}

}  // namespace

WinMan::WinMan(Canvas* screen, DDVideo* video) {
    const int width = screen != nullptr ? screen->width : 0;
    const int height = screen != nullptr ? screen->height : 0;
    savedConfinement_ = Rect(0, 0, width - 1, height - 1, 0);
    savedX_ = width / 2;
    savedY_ = height / 2;

    queue_ = new MessageQueue();
    timers_ = new TimerTable(queue_, WinTimerProc);
    mouse_ = new MouseMan(screen);
    gRegisteredFunc = nullptr;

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
    delete screen_;
    screen_ = nullptr;
    if (pgWinMan == this) pgWinMan = nullptr;
}

void WinMan::ComputePixels() {
    if (screen_ == nullptr) return;
    static const uint32_t kColors[12] = {0x64C8FF, 0x00AFFF, 0x0064A5, 0x000000,
                                         0x040404, 0xFF0000, 0x00FF00, 0x0000FF,
                                         0x00FFFF, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
    uint32_t values[12];
    for (int i = 0; i < 12; ++i) {
        screen_->SetColor(kColors[i]);
        values[i] = screen_->color;
    }
    gBlackPixel = values[3];
    gRedPixel = values[5];
    gBluePixel = values[7];
    gYellowPixel = values[10];
    gWhitePixel = values[11];
}

// ---- focus -------------------------------------------------------------------------------------

Window* WinMan::SetFocusCapture(Window* w, int childExclude) {
    Window* previous = capture_;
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
    if (capture_ == nullptr) return InWindow(root_, x, y);
    Window* hit = InWindow(capture_, x, y);
    return hit != nullptr ? hit : capture_;
}

Window* WinMan::InWindow(Window* w, int x, int y) {
    if (childExclude_) return capture_;
    if (w == nullptr) return nullptr;
    for (Window* c = w->LastChild(); c != nullptr; c = c->PrevSibling()) {
        if (Window* hit = InWindow(c, x, y)) return hit;
    }
    return w->OnHitTest(x, y) ? w : nullptr;
}

// ---- painting ----------------------------------------------------------------------------------

Canvas* WinMan::OpenPaint(Window* w) {
    if (screen_ == nullptr) return nullptr;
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
        clip = Rect(0, 0, std::abs(root.right - root.left), std::abs(root.bottom - root.top), 0)
                   .Intersect(screen_->extent);
    }
    screen_->clip = clip;
    screen_->SetInk(InkCopy, -1);
    return screen_;
}

void WinMan::ClosePaint() {
    if (screen_ == nullptr) return;
    screen_->RestoreState();
    screen_->Unlock(surfaceDesc_.surface);
}

Canvas* WinMan::BeginPaint(Window* w) {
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

int WinMan::LockSurface() {
    return screen_ != nullptr ? screen_->Lock(&surfaceDesc_) : 0;
}

void WinMan::UnlockSurface() {
    if (screen_ != nullptr) screen_->Unlock(surfaceDesc_.surface);
}

// ---- look --------------------------------------------------------------------------------------

void WinMan::SetDlgFont(AAFont* font) {
    if (screen_ != nullptr) screen_->aaFont = font;
    dlgFont_ = font;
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

void WinMan::SetCursor(void* windowsCursor) {
    if (mouse_ != nullptr) mouse_->SetCursor(windowsCursor);
}

// ---- messages and timers -----------------------------------------------------------------------

int WinMan::SetTimer(Window* window, int id, int milliseconds) {
    return timers_ ? timers_->SetTimer(window, id, milliseconds) : 0;
}

int WinMan::SetTimer(int milliseconds, int id, Window* window) {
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
    if (!pgWinMan) return;
    if (TimerTable* table = pgWinMan->GetTimerTable()) table->Tick();
}
