/*
 * Keeps the window tree: each Window sits in its parent's doubly linked child list (first and last
 * child, previous and next sibling), and the first window appended while the manager has no root
 * becomes the root. Opening sizes a window against the screen and links it in. Closing hides it,
 * deletes or closes its children, hands focus, capture and net focus on, kills its timers and
 * unlinks it. Show and Hide walk the subtree, saving and putting back the screen under windows
 * that ask for it, with every drawing inside the manager's BeginPaint/EndPaint. A registry of heap
 * blocks lets closing tell windows made with new from the rest.
 */
#include "windows/window.h"

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <mutex>
#include <new>

#include "core/app_active.h"
#include "graphics/canvas.h"
#include "graphics/canvas_state_saver.h"
#include "graphics/image_file.h"
#include "graphics/picture_helpers.h"
#include "graphics/screen_canvas.h"
#include "platform/keyboard.h"
#include "platform/virtual_keys.h"
#include "windows/win_man.h"

// Copied into colors_ each time a window opens, so a later change reaches only windows opened
// after it.
ControlColor gControlColors;

namespace {

// One entry per side in ShadeRect's order: top, left, bottom, right. ResetGlobalShadeColors copies
// it back into the live table.
constexpr SHADE_STR kBuiltInShade[4] = {
    {255, {255, 255, 255}, {0, 0, 0}, 0},
    {255, {255, 255, 255}, {30, 30, 30}, 0},
    {128, {72, 65, 51}, {200, 200, 200}, 0},
    {128, {80, 71, 64}, {180, 180, 180}, 0},
};

// The live table that ShadeRect reads; SetGlobalShadeColors replaces all four entries at once.
SHADE_STR gShade[4] = {kBuiltInShade[0], kBuiltInShade[1], kBuiltInShade[2], kBuiltInShade[3]};

// The screen the windows draw on: the window manager's, else the display start-up's.
Canvas* ScreenCanvas() {
    if (pgWinMan != nullptr && pgWinMan->Screen() != nullptr) return pgWinMan->Screen();
    return pgScreenCanvas;
}

// Rebuilds r with 1 as the constructor's last argument, where window rectangles are built with 0;
// GrabSaveUnder passes rect_ through it before intersecting with the clip.
Rect Ordered(const Rect& r) {
    return Rect(r.left, r.top, r.right, r.bottom, 1);
}

// DrawBevel uses entry 0 for its two corner pixels and the caller's entries for the edges.
void SetEntryColor(Canvas* canvas, const ControlColor& colors, int entry) {
    canvas->SetColor(colors.entry[entry].Rgb());
}

// The memory blocks new gave windows: start address to size. Never destroyed, so windows that
// outlive the static objects can still ask.
struct HeapWindows {
    std::mutex mutex;
    // Ordered by start address, so upper_bound can find the block that holds any address.
    std::map<std::uintptr_t, std::size_t> blocks;
};

HeapWindows& Heap() {
    // Made on first use; a function-local static is initialised once, even when several threads
    // ask at the same time.
    static HeapWindows& heap = *new HeapWindows;
    return heap;
}

}  // namespace

// Records every Window allocated with new, with its size, so MadeWithNew can answer for any
// address inside the block. When the allocation throws, nothing is recorded.
void* Window::operator new(std::size_t size) {
    void* memory = ::operator new(size);
    HeapWindows& heap = Heap();
    std::lock_guard<std::mutex> lock(heap.mutex);
    heap.blocks[reinterpret_cast<std::uintptr_t>(memory)] = size;
    return memory;
}

// The record is erased before the memory is released, so that a concurrent new which gets the same
// address back cannot have its fresh record erased by this call.
void Window::operator delete(void* memory) noexcept {
    if (memory == nullptr) return;
    {
        HeapWindows& heap = Heap();
        std::lock_guard<std::mutex> lock(heap.mutex);
        heap.blocks.erase(reinterpret_cast<std::uintptr_t>(memory));
    }
    ::operator delete(memory);
}

// Takes the last block starting at or below w (upper_bound, then one back) and checks that w lies
// inside it. Example: a block at 0x1000 of size 0x40 holds 0x1020, but not 0x1040.
bool Window::MadeWithNew(const Window* w) {
    if (w == nullptr) return false;
    const auto address = reinterpret_cast<std::uintptr_t>(w);
    HeapWindows& heap = Heap();
    std::lock_guard<std::mutex> lock(heap.mutex);
    auto after = heap.blocks.upper_bound(address);
    if (after == heap.blocks.begin()) return false;
    const auto block = std::prev(after);
    return address < block->first + block->second;
}

// The table must hold at least four entries; a null table leaves the current one in place.
void SetGlobalShadeColors(const SHADE_STR* table) {
    if (table == nullptr) return;
    std::memcpy(gShade, table, sizeof(gShade));
}

// The live table itself, so a later Set or Reset changes what the caller reads through it.
const SHADE_STR* GetGlobalShadeColors() {
    return gShade;
}

void ResetGlobalShadeColors() {
    std::memcpy(gShade, kBuiltInShade, sizeof(gShade));
}

// ---- construction ----------------------------------------------------------------------------

Window::Window(const char* text, int x, int y, int w, int h, Window* parent, int id,
               unsigned long style) {
    // Position -1 centres the window on the screen, and size -1 takes the screen's width or height
    // (see OpenWindow).
    OpenWindow(text, x, y, w, h, parent, id, style);
}

Window::Window(const char* text, int w, int h, Window* parent, int id, unsigned long style) {
    OpenWindow(text, -1, -1, w, h, parent, id, style);
}

Window::Window(int x, int y, int w, int h, Window* parent, int id, unsigned long style) {
    OpenWindow(x, y, w, h, parent, id, style);
}

Window::Window(int w, int h, Window* parent, int id, unsigned long style) {
    OpenWindow(-1, -1, w, h, parent, id, style);
}

// Screen-sized, at 0,0.
Window::Window(const char* text, Window* parent, int id, unsigned long style) {
    OpenWindow(text, 0, 0, -1, -1, parent, id, style);
}

// The only constructor that neither sizes nor links the window: the parent is merely stored, and
// linked_ stays 0 until AppendChild is called.
Window::Window(Window* parent, int id, unsigned long style) {
    ClearFields();
    id_ = id;
    style_ = static_cast<uint32_t>(style);
    colors_ = gControlColors;
    SetParent(parent);
}

// CloseWindow runs first, while the text and the saved picture still exist; it may delete
// children.
Window::~Window() {
    CloseWindow();
    delete[] text_;
    text_ = nullptr;
    FreeSaveUnder();
}

// colors_ is left alone here; the parent-only constructor sets it right after.
void Window::ClearFields() {
    visible_ = drawn_ = restore_ = 0;
    saveUnder_ = nullptr;
    saveUnderX_ = saveUnderY_ = 0;
    rect_ = Rect();
    id_ = 0;
    text_ = nullptr;
    style_ = 0;
    parent_ = firstChild_ = lastChild_ = nextSibling_ = prevSibling_ = nullptr;
    prevCapture_ = prevNetFocus_ = nullptr;
    captureWord_ = 0;
    altHeld_ = 0;
    linked_ = 0;
}

void Window::OpenWindow(int x, int y, int w, int h, Window* parent, int id, unsigned long style) {
    // Re-opening an open window: it leaves its old place in the tree first, so no list keeps a
    // stale link, and the picture and text it held are freed rather than lost.
    if (linked_) RemoveChild(this);
    FreeSaveUnder();
    delete[] text_;
    text_ = nullptr;
    parent_ = nextSibling_ = prevSibling_ = nullptr;
    id_ = id;
    style_ = static_cast<uint32_t>(style);
    colors_ = gControlColors;

    // Without a screen both sizes are 0, so a -1 size gives an empty window and centring a window
    // of width 200 gives x = -100.
    const Canvas* screen = ScreenCanvas();
    const int screenW = screen != nullptr ? screen->width : 0;
    const int screenH = screen != nullptr ? screen->height : 0;
    // Example: on a 640 x 480 screen, w 200, h 100 and x = y = -1 give x 220, y 190 and the
    // rectangle 220,190 to 419,289.
    if (w == -1) w = screenW;
    if (h == -1) h = screenH;
    if (x == -1) x = (screenW - w) / 2;
    if (y == -1) y = (screenH - h) / 2;
    // Edges are inclusive, so the right edge is x + w - 1.
    rect_ = Rect(x, y, x + w - 1, y + h - 1, 0);

    visible_ = 0;
    prevCapture_ = nullptr;
    captureWord_ = 0;
    prevNetFocus_ = nullptr;
    altHeld_ = 0;

    // A null parent becomes the root. While the manager has no root yet, AppendChild makes this
    // window the root instead; without a manager it stays unlinked.
    if (parent == nullptr && pgWinMan != nullptr) parent = pgWinMan->Root();
    SetParent(parent);
    AppendChild(this);
}

void Window::OpenWindow(const char* text, int x, int y, int w, int h, Window* parent, int id,
                        unsigned long style) {
    OpenWindow(x, y, w, h, parent, id, style);
    SetText(text, 0);
}

// ---- the tree --------------------------------------------------------------------------------

int Window::Width() const {
    // abs gives the same answer for either order of the edges; +1 because both edges belong to the
    // window.
    return std::abs(rect_.right - rect_.left) + 1;
}

int Window::Height() const {
    return std::abs(rect_.bottom - rect_.top) + 1;
}

// Has effect only while the window is hidden: the next Show saves the screen under it.
void Window::SetRestore() {
    if (!visible_) restore_ = 1;
}

// A window counts as descended from itself, so a capture holder passes its own test in SetFocus.
int Window::IsDescendedFrom(const Window* w) const {
    for (const Window* p = this; p != nullptr; p = p->parent_) {
        if (p == w) return 1;
    }
    return 0;
}

// Only stores the link; joining the parent's child list is AppendChild's job.
void Window::SetParent(Window* parent) {
    parent_ = parent;
}

// Appends at the end of the parent's list. Show paints children in list order, so a later child is
// drawn over earlier ones. A window already linked is ignored, so a second append cannot corrupt
// the list.
void Window::AppendChild(Window* window) {
    if (window == nullptr || window->linked_) return;
    if (pgWinMan != nullptr && pgWinMan->root_ == nullptr) {
        window->parent_ = nullptr;
        window->visible_ = 1;
        window->linked_ = 1;
        pgWinMan->root_ = window;
        return;
    }
    Window* parent = window->parent_;
    if (parent == nullptr) return;
    window->prevSibling_ = parent->lastChild_;
    window->nextSibling_ = nullptr;
    if (parent->lastChild_ != nullptr) {
        parent->lastChild_->nextSibling_ = window;
    } else {
        parent->firstChild_ = window;
    }
    parent->lastChild_ = window;
    window->linked_ = 1;
}

// Unlinking the root only clears the manager's root; its children keep their links.
void Window::RemoveChild(Window* window) {
    // Only a linked window touches its parent: one that was never opened may outlive it.
    if (window == nullptr || !window->linked_) return;
    window->linked_ = 0;
    if (pgWinMan != nullptr && pgWinMan->root_ == window) {
        pgWinMan->root_ = nullptr;
        return;
    }
    Window* parent = window->parent_;
    // The parent's first and last pointers are moved only when they point at this window, so a
    // window whose parent link is stale cannot rewrite another list's ends.
    if (window->prevSibling_ != nullptr) {
        window->prevSibling_->nextSibling_ = window->nextSibling_;
    } else if (parent != nullptr && parent->firstChild_ == window) {
        parent->firstChild_ = window->nextSibling_;
    }
    if (window->nextSibling_ != nullptr) {
        window->nextSibling_->prevSibling_ = window->prevSibling_;
    } else if (parent != nullptr && parent->lastChild_ == window) {
        parent->lastChild_ = window->prevSibling_;
    }
    window->nextSibling_ = window->prevSibling_ = nullptr;
}

// Keeps the edge differences and moves the top-left corner; neither children nor the screen are
// touched.
void Window::ChangePosition(int x, int y) {
    const int w = rect_.right - rect_.left;
    const int h = rect_.bottom - rect_.top;
    rect_ = Rect(x, y, x + w, y + h, 0);
}

// Walks the whole subtree, so no ReleaseFocus or ReleaseNet hands capture or net focus back to the
// window that is gone.
void Window::ForgetWindow(const Window* gone) {
    if (prevCapture_ == gone) prevCapture_ = nullptr;
    if (prevNetFocus_ == gone) prevNetFocus_ = nullptr;
    for (Window* c = firstChild_; c != nullptr; c = c->nextSibling_)
        c->ForgetWindow(gone);
}

// ---- showing and hiding ----------------------------------------------------------------------

void Window::FreeSaveUnder() {
    saveUnder_.reset();
}

// BeginPaint(this) already clips to the window inside the root and the canvas, so the intersection
// is the part that is on the screen. Example: a window from x -20 to 99 saves columns 0 to 99,
// with saveUnderX_ 0.
void Window::GrabSaveUnder() {
    if (pgWinMan == nullptr) return;
    Canvas* screen = pgWinMan->BeginPaint(this);
    if (screen != nullptr) {
        // The picture covers the part of the window that is on the screen, and goes back to
        // where it was taken, also for a window that sticks out past an edge.
        const Rect r = Ordered(rect_).Intersect(screen->clip);
        if (!r.IsEmpty()) {
            saveUnder_ = screen->Grab(r.left, r.top, r.right, r.bottom);
            saveUnderX_ = r.left;
            saveUnderY_ = r.top;
        }
    }
    // EndPaint runs even when BeginPaint gave no canvas, because the brackets nest and must stay
    // paired.
    pgWinMan->EndPaint();
}

// A hidden style stops the whole subtree. The screen is saved only on a show from hidden with
// restore_ set and no picture yet, and the parent paints before its children so they land on top
// of it.
void Window::Show() {
    if (style_ & kStyleHidden) return;
    if (!visible_ && saveUnder_ == nullptr && restore_) GrabSaveUnder();
    visible_ = 1;
    Paint();
    drawn_ = 1;
    for (Window* c = firstChild_; c != nullptr;) {
        // The next sibling is read before the call, since a child that unlinks itself while
        // showing has its sibling links cleared by RemoveChild.
        Window* next = c->nextSibling_;
        c->Show();
        c = next;
    }
}

// While the application is inactive (gAppActive 0), nothing happens and the windows stay marked
// visible. Children go first, so the parent's picture is put back last, over whatever its children
// put back.
void Window::Hide(int restore) {
    if (gAppActive.load(std::memory_order_relaxed) == 0) return;
    if (!visible_) return;
    for (Window* c = firstChild_; c != nullptr;) {
        Window* next = c->nextSibling_;
        c->Hide(restore);
        c = next;
    }
    // With restore 0 the picture is not drawn back, but it is still freed below.
    if (restore_ && saveUnder_ != nullptr && restore != 0 && pgWinMan != nullptr) {
        Canvas* screen = pgWinMan->BeginPaint(this);
        if (screen != nullptr) {
            // The kInkKeySkip bit is cleared and copy ink is set before the saved picture is
            // blitted back.
            screen->inkKey &= static_cast<uint16_t>(~kInkKeySkip);
            screen->SetInk(InkCopy, -1);
            screen->Blit(saveUnderX_, saveUnderY_, saveUnder_.get());
        }
        pgWinMan->EndPaint();
    }
    // The picture lives only while the window is shown, whether or not it went back.
    FreeSaveUnder();
    visible_ = 0;
    drawn_ = 0;
}

// Hides first, while all links are intact. Heap children are deleted, and their destructors close
// them; other children are only closed. Focus, capture and net focus are then handed on, the
// manager forgets this window, and finally it is unlinked and its queued messages are dropped, so
// none reaches it later.
void Window::CloseWindow() {
    Hide(1);
    for (Window* c = firstChild_; c != nullptr;) {
        Window* next = c->nextSibling_;
        if (MadeWithNew(c)) {
            delete c;
        } else {
            // Not ours to free: closed and unlinked, it ends in its own scope.
            c->CloseWindow();
        }
        c = next;
    }
    if (pgWinMan != nullptr) {
        WinMan* m = pgWinMan;
        // A closed window keeps no timer that would call it later.
        m->KillTimer(this, -1);
        if (m->FocusCapture() == this) ReleaseFocus();
        if (m->InFocus() == this) {
            // A parentless or unlinked window has no siblings to pass the focus to, so the focus
            // is cleared.
            if (parent_ == nullptr || !linked_) {
                m->SetFocus(nullptr);
            } else {
                HandFocusOn();
                // HandFocusOn can leave the focus here, so the parent is tried next; when the
                // parent refuses as well (a capture held elsewhere), no window keeps the focus.
                if (m->InFocus() == this && parent_->SetFocus() == 0) m->SetFocus(nullptr);
            }
        }
        if (m->NetFocus() == this) ReleaseNet();
        m->ForgetWindow(this);
    }
    RemoveChild(this);
    if (pgWinMan != nullptr) pgWinMan->ClearMessages(this);
}

void Window::ClearWindow() {
    if (pgWinMan == nullptr) return;
    // BeginPaint pushes the canvas state, so the fill flag and colour set here last only until
    // EndPaint.
    Canvas* screen = pgWinMan->BeginPaint(nullptr);
    if (screen != nullptr) {
        screen->fillFlag = 1;
        screen->SetColor(0);
        screen->Rectangle(rect_.left, rect_.top, rect_.right, rect_.bottom);
    }
    pgWinMan->EndPaint();
}

// Hides the subtree, moves every child by the same offset, and shows the subtree again. The child
// Moves neither hide nor show, because Hide already cleared their visible_. Example: moving from
// 100,50 to 120,40 takes a child at 110,60 to 130,50.
void Window::Move(int x, int y) {
    if (x == rect_.left && y == rect_.top) return;
    const int wasVisible = visible_;
    if (visible_) Hide(1);
    const int oldLeft = rect_.left;
    const int oldTop = rect_.top;
    ChangePosition(x, y);
    for (Window* c = firstChild_; c != nullptr;) {
        Window* next = c->nextSibling_;
        c->Move(x + c->rect_.left - oldLeft, y + c->rect_.top - oldTop);
        c = next;
    }
    if (wasVisible) Show();
}

// edge is the new right edge when fromRight, else the new left edge; the top never moves. dx
// counts growth: right 199 to 219 gives dx 20, and left 100 to 90 gives dx 10. Children get dx and
// dy through ParentSized.
void Window::Size(int edge, int bottom, int fromRight) {
    const int dx = fromRight ? edge - rect_.right : rect_.left - edge;
    const int dy = bottom - rect_.bottom;
    if (dx == 0 && dy == 0) return;
    const int wasVisible = visible_;
    if (visible_) Hide(1);
    if (fromRight) {
        rect_.right = edge;
    } else {
        rect_.left = edge;
    }
    rect_.bottom = bottom;
    for (Window* c = firstChild_; c != nullptr;) {
        Window* next = c->nextSibling_;
        c->ParentSized(dx, dy);
        c = next;
    }
    if (wasVisible) Show();
}

void Window::Center() {
    if (pgWinMan == nullptr || pgWinMan->Root() == nullptr) return;
    const Rect root = pgWinMan->Root()->WindowRect();
    // Example: a root from 0 to 639 and a window from 0 to 199 give x = (639 - 199) / 2 = 220.
    const int x = (std::abs(root.right - root.left) - std::abs(rect_.right - rect_.left)) / 2;
    const int y = (std::abs(root.bottom - root.top) - std::abs(rect_.bottom - rect_.top)) / 2;
    Move(x, y);
}

// With adopt nonzero or a null text, the pointer is kept as given and later freed with delete[],
// so it must come from new[]. The old text is freed unless it is the very pointer adopted.
void Window::SetText(const char* text, int adopt) {
    char* old = text_;
    if (text == nullptr || adopt != 0) {
        text_ = const_cast<char*>(text);
    } else {
        // Copied before the old text goes, so a window may be given its own text.
        const size_t length = std::strlen(text);
        text_ = new char[length + 1];
        std::memcpy(text_, text, length + 1);
    }
    if (old != text_) delete[] old;
    OnSetText();
}

void Window::OnSetText() {
    if (visible_) Paint();
}

// When the parent's Show runs, its children still carry the hidden bit and are skipped; the loop
// then clears each bit and shows each child. Only direct children are unhidden: grandchildren keep
// their bit.
void Window::ShowHidden() {
    if (!(style_ & kStyleHidden)) return;
    style_ &= ~kStyleHidden;
    Show();
    for (Window* c = firstChild_; c != nullptr;) {
        Window* next = c->nextSibling_;
        c->style_ &= ~kStyleHidden;
        c->Show();
        c = next;
    }
}

// Hides with restore before marking, so the screen under the window comes back; only the window
// and its direct children are marked.
void Window::MakeHidden() {
    if (visible_) Hide(1);
    style_ |= kStyleHidden;
    for (Window* c = firstChild_; c != nullptr; c = c->nextSibling_)
        c->style_ |= kStyleHidden;
}

// Clears the bits of the window and its direct children without showing or painting anything.
void Window::MakeUnhidden() {
    if (!(style_ & kStyleHidden)) return;
    style_ &= ~kStyleHidden;
    for (Window* c = firstChild_; c != nullptr; c = c->nextSibling_)
        c->style_ &= ~kStyleHidden;
}

// ---- handlers --------------------------------------------------------------------------------

void Window::OnHelp() {
    // Passes up the chain until a window handles it or the root is passed.
    if (parent_ != nullptr) parent_->OnHelp();
}

// Only the OK, Cancel and Help ids are acted on; other ids, a null sender and the second argument
// are ignored.
void Window::OnCommand(Window* sender, int) {
    if (sender == nullptr) return;
    switch (sender->GetID()) {
        case kIdOK:
            OnOK();
            break;
        case kIdCancel:
            OnCancel();
            break;
        case kIdHelp:
            OnHelp();
            break;
        default:
            break;
    }
}

void Window::OnShiftChanged(int state) {
    if (parent_ != nullptr) parent_->OnShiftChanged(state);
}

// altHeld_ is set only while OnKeyDown runs, so that handler can tell an Alt combination from a
// plain key.
void Window::OnSysKeyDown(int key) {
    altHeld_ = 1;
    OnKeyDown(key);
    altHeld_ = 0;
}

// Takes the character after the first '&' and sets bit 0x20, which lowercases a letter and leaves
// a digit as it is: "&Open" gives 'o'. A trailing '&' or no '&' gives 0.
char Window::GetHotKey() {
    if (text_ == nullptr) return 0;
    const char* amp = std::strchr(text_, '&');
    if (amp == nullptr || amp[1] == '\0') return 0;
    return static_cast<char>(amp[1] | 0x20);
}

void Window::OnChar(int ch) {
    // Lowercased to match GetHotKey's form.
    if (ch >= 'A' && ch <= 'Z') ch += 'a' - 'A';
    const bool letterOrDigit = (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9');
    // Any letter or digit is consumed here, even when no child's hot key matches it.
    if (letterOrDigit) {
        for (Window* c = firstChild_; c != nullptr; c = c->nextSibling_) {
            if (!c->IsEnabled()) continue;
            if (c->GetHotKey() != static_cast<char>(ch)) continue;
            // A label's hot key hands the focus to the next control that can take it.
            for (Window* t = c; t != nullptr; t = t->nextSibling_) {
                // visible_ is the parent's own flag, not t's; t must be a tab stop, enabled and
                // not hidden.
                if ((t->style_ & kStyleTabStop) && t->IsEnabled() && !t->IsHidden() && visible_) {
                    t->SetFocus();
                    if (t == c) c->OnHotKey();
                    break;
                }
            }
            return;
        }
        return;
    }
    switch (ch) {
        case 9:
            // The high bit of GetAsyncKeyState means Shift is down now, so Shift+Tab walks
            // backwards.
            if (plat::GetAsyncKeyState(plat::VK_SHIFT) & 0x8000) {
                PrevFocus();
            } else {
                NextFocus();
            }
            return;
        // 27 is Escape and cancels; 32, the space, is swallowed; any other key goes to the
        // parent's OnKeyDown.
        case 27:
            OnCancel();
            return;
        case 32:
            return;
        default:
            if (parent_ != nullptr) parent_->OnKeyDown(ch);
            return;
    }
}

// Edges count as inside; a window styled no-hit-test or hidden is never hit.
int Window::OnHitTest(int x, int y) {
    if (style_ & (kStyleNoHitTest | kStyleHidden)) return 0;
    return rect_.left <= x && x <= rect_.right && rect_.top <= y && y <= rect_.bottom ? 1 : 0;
}

void Window::OnEnable() {
    if (visible_) Paint();
}

// Packs the area, control type, id and state for the owner; AskOwner hands it to the parent's
// OnOwnerDraw.
odstruct Window::OwnerDrawRequest(int controlType, const Rect& r, unsigned state) {
    odstruct od;
    od.window = this;
    od.left = r.left;
    od.top = r.top;
    od.right = r.right;
    od.bottom = r.bottom;
    od.controlType = controlType;
    od.controlId = id_;
    od.state = state;
    return od;
}

// Example: a disabled control with the focus gets kOwnerDrawDisabled | kOwnerDrawFocused.
unsigned Window::OwnerDrawState(bool focused) const {
    return (IsEnabled() ? 0u : kOwnerDrawDisabled) | (focused ? kOwnerDrawFocused : 0u);
}

// False without a parent, so the caller can draw the control itself.
bool Window::AskOwner(odstruct& request) {
    if (parent_ == nullptr) return false;
    parent_->OnOwnerDraw(&request);
    return true;
}

void Window::OnDisable() {
    if (visible_) Paint();
}

// Marks the application active again, which lets Hide work. The saved picture is taken again
// before the repaint, so it holds what lies under the window now; children are always repainted,
// whatever repaint says.
void Window::OnRefresh(int repaint) {
    gAppActive.store(1, std::memory_order_relaxed);
    if (visible_) {
        FreeSaveUnder();
        if (restore_) GrabSaveUnder();
        drawn_ = 0;
        if (repaint) Paint();
        drawn_ = 1;
    }
    for (Window* c = firstChild_; c != nullptr;) {
        Window* next = c->nextSibling_;
        c->OnRefresh(1);
        c = next;
    }
}

// Marks the application inactive for the whole subtree; Hide then does nothing until OnRefresh
// stores 1.
void Window::OnLoseAppFocus() {
    gAppActive.store(0, std::memory_order_relaxed);
    for (Window* c = firstChild_; c != nullptr; c = c->nextSibling_)
        c->OnLoseAppFocus();
}

// Passed down through the whole subtree, like OnLoseAppFocus.
void Window::OnAcquireAppFocus() {
    gAppActive.store(0, std::memory_order_relaxed);
    for (Window* c = firstChild_; c != nullptr; c = c->nextSibling_)
        c->OnAcquireAppFocus();
}

void Window::OnTimer(int) {}

// ---- enabling --------------------------------------------------------------------------------

void Window::Enable() {
    if (IsEnabled()) return;
    for (Window* c = firstChild_; c != nullptr; c = c->nextSibling_)
        c->Enable();
    style_ &= ~kStyleDisabled;
    OnEnable();
}

// The mirror of Enable: children first, then the bit and OnDisable.
void Window::Disable() {
    if (!IsEnabled()) return;
    for (Window* c = firstChild_; c != nullptr; c = c->nextSibling_)
        c->Disable();
    style_ |= kStyleDisabled;
    OnDisable();
}

// ---- focus -----------------------------------------------------------------------------------

int Window::SetFocus() {
    WinMan* m = pgWinMan;
    if (m == nullptr) return 0;
    Window* capture = m->FocusCapture();
    if (capture != nullptr && !IsDescendedFrom(capture)) return 0;
    if (m->InFocus() == this) return 1;
    Window* old = m->InFocus();
    m->SetFocus(this);
    if (old != nullptr) old->OnLooseFocus(Type() == kTypeButton ? 0 : 1);
    OnSetFocus();
    return 1;
}

// Clears the manager's focus and tells the parent, not this window, that it lost the focus.
void Window::ResetFocus() {
    if (pgWinMan != nullptr) pgWinMan->SetFocus(nullptr);
    if (parent_ != nullptr) parent_->OnLooseFocus(1);
}

// SetFocus is called only when every other check passes, so this both tests a window and gives it
// the focus.
int Window::TakesWalkedFocus() {
    return (style_ & kStyleTabStop) && visible_ && IsEnabled() && !IsHidden() && WantFocus() &&
           SetFocus();
}

// Where a Tab walk starts: a control inside a control (a list box's scroll bar) walks among
// the controls of its dialog, from the outermost control that holds it.
Window* Window::TabWalkStart(Window* focus) {
    Window* w = focus;
    while (w->parent_ != nullptr && w->parent_->parent_ != nullptr &&
           (w->parent_->style_ & kStyleTabStop))
        w = w->parent_;
    return w;
}

// A closing window with the focus hands it on: to the next sibling that can take it, else to the
// first sibling after it, whatever it is; an only child gives it to the root.
void Window::HandFocusOn() {
    if (pgWinMan == nullptr) return;
    Window* const f = pgWinMan->InFocus();
    if (f == nullptr) return;
    Window* w = f;
    Window* first = nullptr;
    for (;;) {
        if (w == nullptr || w == first) break;
        if (first == nullptr && w != f) first = w;
        if (w->nextSibling_ != nullptr) {
            w = w->nextSibling_;
        } else {
            Window* p = w->parent_;
            if (p == nullptr || p->firstChild_ == w) {
                if (pgWinMan->Root() != nullptr) pgWinMan->Root()->SetFocus();
                return;
            }
            w = p->firstChild_;
        }
        if (w == f) break;
        if (w->TakesWalkedFocus()) return;
    }
    if (first != nullptr) first->SetFocus();
}

// Tab (forward) and Shift+Tab: the focus goes to the next or previous sibling that can take it
// (tab stop, shown, enabled), round to the other end; none can, it stays where it is.
void Window::WalkFocus(bool forward) {
    if (pgWinMan == nullptr) return;
    Window* const f = pgWinMan->InFocus();
    if (f == nullptr) return;
    Window* const start = TabWalkStart(f);
    Window* const p = start->parent_;
    if (p == nullptr) return;
    auto step = [p, forward](Window* w) {
        if (forward) return w->nextSibling_ ? w->nextSibling_ : p->firstChild_;
        return w->prevSibling_ ? w->prevSibling_ : p->lastChild_;
    };
    for (Window* w = step(start); w != nullptr && w != start; w = step(w)) {
        if (w->TakesWalkedFocus()) return;
    }
}

void Window::NextFocus() {
    WalkFocus(true);
}

void Window::PrevFocus() {
    WalkFocus(false);
}

// The previous holder is kept for ReleaseFocus, so captures stack. The capturing window takes the
// keyboard focus unless it already has it.
void Window::CaptureFocus(int childExclude) {
    WinMan* m = pgWinMan;
    if (m == nullptr || m->FocusCapture() == this) return;
    prevCapture_ = m->FocusCapture();
    m->SetFocusCapture(this, childExclude);
    if (m->InFocus() != this) SetFocus();
}

// Only the holder can release; the previous holder gets the capture back and the child-exclude
// flag is cleared.
void Window::ReleaseFocus() {
    WinMan* m = pgWinMan;
    if (m == nullptr || m->FocusCapture() != this) return;
    m->SetFocusCapture(prevCapture_, 0);
    prevCapture_ = nullptr;
    captureWord_ = 0;
}

// Like CaptureFocus: the previous net focus is kept and given back by ReleaseNet.
void Window::CaptureNet() {
    WinMan* m = pgWinMan;
    if (m == nullptr || m->NetFocus() == this) return;
    prevNetFocus_ = m->NetFocus();
    m->SetNetFocus(this);
}

void Window::ReleaseNet() {
    WinMan* m = pgWinMan;
    if (m == nullptr || m->NetFocus() != this) return;
    m->SetNetFocus(prevNetFocus_);
    prevNetFocus_ = nullptr;
}

// ---- repainting an area ----------------------------------------------------------------------

void Window::RepaintArea(const Rect* r) {
    // The area is cut to the screen; extent and clip are narrowed to it, the window repaints, and
    // so does each direct child that overlaps r, with inclusive edges. Grandchildren are not
    // repainted separately. extent is restored by hand, while the clip comes back with the state
    // EndPaint pops.
    if (!visible_ || r == nullptr || pgWinMan == nullptr) return;
    Canvas* screen = pgWinMan->BeginPaint(nullptr);
    if (screen == nullptr) {
        pgWinMan->EndPaint();
        return;
    }
    const Rect area = r->Intersect(0, 0, screen->width - 1, screen->height - 1);
    // An area wholly off the screen has nothing to repaint.
    if (area.IsEmpty()) {
        pgWinMan->EndPaint();
        return;
    }
    const Rect oldExtent = screen->extent;
    screen->extent = area;
    screen->clip = screen->clip.Intersect(area);
    screen->SetInk(InkCopy, -1);
    Paint();
    for (Window* c = firstChild_; c != nullptr; c = c->nextSibling_) {
        if (c->rect_.top <= r->bottom && c->rect_.bottom >= r->top && c->rect_.left <= r->right &&
            c->rect_.right >= r->left) {
            c->Paint();
        }
    }
    screen->extent = oldExtent;
    pgWinMan->EndPaint();
}

// ---- bevels and focus marks --------------------------------------------------------------------

void Window::DrawBevel(Canvas* canvas, const Rect& r, int topLeft, int bottomRight) {
    // Top and left edges take entry topLeft, bottom and right take bottomRight, and the
    // bottom-left and top-right corner pixels take entry 0. LowerRect passes 2 and 1; RaiseRect
    // swaps them.
    if (canvas == nullptr) return;
    SetEntryColor(canvas, colors_, topLeft);
    MoveTo(canvas, r.right, r.top);
    canvas->LineTo(r.left, r.top);
    canvas->LineTo(r.left, r.bottom);
    SetEntryColor(canvas, colors_, 0);
    canvas->Plot(r.left, r.bottom);
    MoveTo(canvas, r.left + 1, r.bottom);
    SetEntryColor(canvas, colors_, bottomRight);
    canvas->LineTo(r.right, r.bottom);
    canvas->LineTo(r.right, r.top);
    SetEntryColor(canvas, colors_, 0);
    canvas->Plot(r.right, r.top);
}

void Window::LowerRect(Canvas* canvas, Rect r) {
    DrawBevel(canvas, r, 2, 1);
}

void Window::RaiseRect(Canvas* canvas, Rect r) {
    DrawBevel(canvas, r, 1, 2);
}

void Window::BevelRect(Canvas* canvas, Rect r, bool raised) {
    if (raised) {
        RaiseRect(canvas, r);
    } else {
        LowerRect(canvas, r);
    }
}

// Draws width lines per side, each inset by k. Blend ink with the entry's level is set only for
// the top and bottom, so the left side keeps the top's ink and the right keeps the bottom's.
void Window::ShadeRect(Canvas* canvas, Rect r, int width, int raised) {
    if (canvas == nullptr) return;
    for (int side = 0; side < 4; ++side) {
        const SHADE_STR& s = gShade[side];
        const uint8_t* c = raised ? s.raised : s.sunken;
        if (side == 0 || side == 2) canvas->SetInk(InkBlend, s.level);
        canvas->SetColorRGB(c[0], c[1], c[2]);
        for (int k = 0; k < width; ++k) {
            switch (side) {
                case 0:
                    MoveTo(canvas, r.left + k, r.top + k);
                    canvas->LineTo(r.right - k, r.top + k);
                    break;
                case 1:
                    MoveTo(canvas, r.left + k, r.top + k);
                    canvas->LineTo(r.left + k, r.bottom - k);
                    break;
                case 2:
                    MoveTo(canvas, r.left + k, r.bottom - k);
                    canvas->LineTo(r.right - k, r.bottom - k);
                    break;
                default:
                    MoveTo(canvas, r.right - k, r.top + k);
                    canvas->LineTo(r.right - k, r.bottom - k);
                    break;
            }
        }
    }
}

// XOR ink, so drawing the same mark twice removes it; every second pixel is plotted, giving a
// dotted outline.
void Window::FocusRect(Canvas* canvas, Rect r) {
    if (canvas == nullptr) return;
    CanvasStateSaver saved(canvas);
    canvas->SetInk(InkXor, -1);
    canvas->color = gWhitePixel;
    for (int x = r.left; x < r.right; x += 2) {
        canvas->Plot(x, r.top);
        canvas->Plot(x, r.bottom);
    }
    for (int y = r.top; y < r.bottom; y += 2) {
        canvas->Plot(r.left, y);
        canvas->Plot(r.right, y);
    }
}

// ---- canvas forwarders -----------------------------------------------------------------------

void Window::SetColor(Canvas* canvas, unsigned long colour) {
    // The colour is read with red in the low byte, then green, then blue: 0x0000FF is pure red.
    if (canvas == nullptr) return;
    canvas->SetColorRGB(static_cast<uint8_t>(colour & 0xFF), static_cast<uint8_t>(colour >> 8),
                        static_cast<uint8_t>(colour >> 16));
}

void Window::SetInk(Canvas* canvas, unsigned long mode, int level) {
    if (canvas != nullptr) canvas->SetInk(static_cast<int>(mode), level);
}

// Sets the pen only; nothing is drawn.
void Window::MoveTo(Canvas* canvas, int x, int y) {
    if (canvas == nullptr) return;
    canvas->penX = x;
    canvas->penY = y;
}

void Window::LineTo(Canvas* canvas, int x, int y) {
    if (canvas != nullptr) canvas->LineTo(x, y);
}

void Window::Fill(Canvas* canvas, int on) {
    if (canvas != nullptr) canvas->fillFlag = on;
}

void Window::DrawRect(Canvas* canvas, Rect r) {
    if (canvas != nullptr) canvas->Rectangle(r.left, r.top, r.right, r.bottom);
}

void Window::DrawTextA(Canvas* canvas, const char* text) {
    if (canvas != nullptr && text != nullptr) canvas->DrawText(text, 0);
}

void Window::Blit(Canvas* destination, int x, int y, Canvas* source) {
    if (destination != nullptr) destination->Blit(x, y, source);
}

void Window::StretchBlit(Canvas* destination, Rect d, Canvas* source, Rect s) {
    if (destination == nullptr) return;
    destination->StretchBlit(d.left, d.top, d.right, d.bottom, source, s.left, s.top, s.right,
                             s.bottom);
}

// Made compatible with the screen canvas; null when there is no screen.
std::unique_ptr<Canvas> Window::CreateCanvas(int w, int h) {
    Canvas* screen = ScreenCanvas();
    return screen != nullptr ? screen->CreateCompatible(w, h) : nullptr;
}

// Taking ownership by value and resetting frees the canvas here.
void Window::DestroyCanvas(std::unique_ptr<Canvas> canvas) {
    canvas.reset();
}

// The picture is loaded through LoadPictureLike against the screen canvas.
std::unique_ptr<Canvas> Window::LoadCanvas(const char* library, const char* file) {
    return LoadPictureLike(ScreenCanvas(), library, file);
}
