// The base of every window of the interface: the root window, dialogs, controls and the game's
// screens and panels. A window is a rectangle in screen coordinates with an id, an optional text,
// a style word, sixteen control colours and links into a tree of parents and children. Windows
// draw straight into the one screen canvas between WinMan::BeginPaint and WinMan::EndPaint, in
// tree order (first child at the bottom, last child on top); one with the restore flag keeps a
// copy of the screen under it while it is shown.
//
// Ownership: a window owns its children made with new (a parent deletes them when it closes),
// its text (also an adopted one, which must come from new[]) and its save-under picture. A child
// with automatic storage, or one inside another object, is only closed and unlinked by a closing
// parent; its destructor, at the end of its scope, finds it unlinked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "graphics/rect.h"

class Canvas;
class Window;

// One colour, bytes in memory order blue, green, red: a brace list runs blue first, so colours
// are built from red, green and blue with FromRgb.
struct Color24 {
    uint8_t blue = 0;
    uint8_t green = 0;
    uint8_t red = 0;

    static constexpr Color24 FromRgb(uint8_t r, uint8_t g, uint8_t b) {
        Color24 c;
        c.red = r;
        c.green = g;
        c.blue = b;
        return c;
    }
    // The 0xRRGGBB value Canvas::SetColor takes.
    uint32_t Rgb() const { return (uint32_t{red} << 16) | (uint32_t{green} << 8) | blue; }
    bool operator==(const Color24&) const = default;
};

// The sixteen colours of a window: 0 face, 1 light edge, 2 dark edge, 3 caption text, 6 caption
// shadow; the other entries belong to the controls.
struct ControlColor {
    Color24 entry[16];
    bool operator==(const ControlColor&) const = default;
};

// One side of the shade table: blend level, raised red/green/blue, sunken red/green/blue, one
// unread byte.
struct SHADE_STR {
    uint8_t level = 0;
    uint8_t raised[3] = {};
    uint8_t sunken[3] = {};
    uint8_t unused = 0;
};
static_assert(sizeof(SHADE_STR) == 8);

// The draw request an owner-drawn control hands to its parent's OnOwnerDraw: the parent draws
// the rectangle (inclusive edges) for it.
struct odstruct {
    Window* window = nullptr;  // the control
    Canvas* canvas = nullptr;  // where to draw; null when the parent opens its own bracket
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int controlType = 0;  // one of the kOwnerDraw* codes
    int controlId = 0;
    int item = 0;  // list row or combo selection
    unsigned state = 0;
    unsigned long data = 0;  // the item's data value
    int action = 0;          // buttons: the drawing action, which the parent may change
};

// odstruct::controlType.
enum : int {
    kOwnerDrawButton = 128,
    kOwnerDrawStatic = 130,
    kOwnerDrawListRow = 131,
    kOwnerDrawHScroll = 132,
    kOwnerDrawComboField = 133,
    kOwnerDrawCheckbox = 134,
    kOwnerDrawRadio = 135,
};

// odstruct::state bits.
inline constexpr unsigned kOwnerDrawSelected = 0x1;
inline constexpr unsigned kOwnerDrawDisabled = 0x4;
inline constexpr unsigned kOwnerDrawFocused = 0x10;
inline constexpr unsigned kOwnerDrawField = 0x20;

// Replaces the process-wide shade table (four sides: top, left, bottom, right).
void SetGlobalShadeColors(const SHADE_STR* table);
// The shade table in force (four entries).
const SHADE_STR* GetGlobalShadeColors();
// Puts the built-in shade table back.
void ResetGlobalShadeColors();

// The default colour set, filled by the window manager.
extern ControlColor gControlColors;

// Style flags the window system itself reads.
enum : uint32_t {
    kStyleHidden = 0x2,
    kStyleDisabled = 0x8,
    kStyleLeftText = 0x10,
    kStyleGroupStart = 0x20,
    kStyleCheckOrRadio = 0x40,
    kStyleNoHitTest = 0x80,
    kStyleDefaultButton = 0x100,
    kStyleOwnerDraw = 0x200,
    kStyleTabStop = 0x400,
    kStyleDoubleClicks = 0x800,
    kStyleNotifyPress = 0x1000,
    kStyleWantsEnter = 0x2000,
    kStyleRightText = 0x4000,
    kStyleInnerBevel = 0x10000,
    kStyleGroupBox = 0x20000,
};

// Window::Type, one bit per class.
enum : int {
    kTypeWindow = 1,
    kTypeDialog = 2,
    kTypeButton = 4,
    kTypeEntry = 8,
    kTypeRadio = 16,
    kTypeCheckbox = 32,
    kTypeListBox = 64,
    kTypeHScroll = 128,
    kTypeVScroll = 256,
    kTypeComboBox = 512,
    kTypeFrame = 1024,
    kTypeStaticText = 2048,
    kTypeMsgBox = 4096,
};

// Control ids with a fixed meaning.
enum : int {
    kIdOK = 1,
    kIdCancel = 2,
    kIdYes = 6,
    kIdNo = 7,
    kIdHelp = 9,
    kIdStatic = 65535,
};

class Window {
public:
    // Opened at (x, y) with size w x h; -1 sizes mean the whole screen, -1 positions centred.
    // A null parent means the root.
    Window(const char* text, int x, int y, int w, int h, Window* parent, int id,
           unsigned long style);
    Window(const char* text, int w, int h, Window* parent, int id, unsigned long style);
    Window(int x, int y, int w, int h, Window* parent, int id, unsigned long style);
    Window(int w, int h, Window* parent, int id, unsigned long style);
    // The whole screen.
    Window(const char* text, Window* parent, int id, unsigned long style);
    // Not opened: only the parent pointer, id, style and colours are set; the window is in no
    // child list and has no rectangle until a derived class opens it.
    Window(Window* parent, int id, unsigned long style);
    Window() : Window(nullptr, -1, 0) {}
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Windows made with new are noted, so that a closing parent deletes only those: a window
    // on the stack or inside another object is unlinked and left to end in its own scope.
    static void* operator new(std::size_t size);
    static void operator delete(void* memory) noexcept;
    // Whether w lies in memory that new gave a window.
    static bool MadeWithNew(const Window* w);

    // ---- virtual handlers, in slot order ----
    virtual int WantFocus() { return 1; }
    virtual void OnSetText();
    virtual void OnOK() {}
    virtual void OnCancel() {}
    virtual void OnHelp();
    // Sender id 1 calls OnOK, 2 OnCancel, 9 OnHelp; the code is not looked at.
    virtual void OnCommand(Window* sender, int code);
    virtual void OnShiftChanged(int state);
    // Alt held while the key is passed to OnKeyDown.
    virtual void OnSysKeyDown(int key);
    virtual void OnSysKeyUp(int) {}
    // key: a virtual-key code.
    virtual void OnKeyDown(int) {}
    virtual void OnKeyUp(int) {}
    // Hot keys, Tab, Esc; other characters go to the parent's OnKeyDown.
    virtual void OnChar(int ch);
    // The window's hot key gave it the focus.
    virtual void OnHotKey() {}
    // Mouse handlers take screen coordinates.
    virtual void OnLBDown(int, int) {}
    virtual void OnLBUp(int, int) {}
    virtual void OnLBDblClick(int, int) {}
    virtual void OnRBDown(int, int) {}
    virtual void OnRBUp(int, int) {}
    virtual void OnRBDblClick(int, int) {}
    virtual void OnMBDown(int, int) {}
    virtual void OnMBUp(int, int) {}
    virtual void OnMBDblClick(int, int) {}
    virtual void OnMouseMove(int, int) {}
    // 1 when the point is inside and neither the hidden nor the not-hit-testable flag is set.
    virtual int OnHitTest(int x, int y);
    virtual void OnSetFocus() {}
    // notButton is 0 exactly when the window taking the focus is a Button.
    virtual void OnLooseFocus(int) {}
    virtual void OnEnable();
    virtual void OnDisable();
    // The application came back: gAppActive set, save-under grabbed anew, repainted.
    virtual void OnRefresh(int repaint);
    virtual void OnLoseAppFocus();
    virtual void OnAcquireAppFocus();
    virtual void OnOwnerDraw(odstruct*) {}
    virtual void OnTimer(int id);
    virtual void OnNetworkReceive(void*, unsigned long) {}
    virtual void SetEnterKeyToDefault() {}
    virtual void ClearEnterKeyDefault() {}
    virtual void SetDefault(int) {}
    virtual int Type() { return kTypeWindow; }
    // Hides, deletes the children, hands on the focus, capture and timers, unlinks.
    virtual void CloseWindow();
    virtual void Show();
    // restore != 0 puts the save-under picture back; 0 drops it.
    virtual void Hide(int restore);
    // 0 when a focus capture outside this window's line refuses it.
    virtual int SetFocus();
    virtual void ResetFocus();
    virtual void Paint() {}
    // Fills the window's rectangle with black.
    virtual void ClearWindow();
    virtual void Move(int x, int y);
    // Moves the right (fromRight != 0) or the left edge to 'edge' and the bottom to 'bottom'.
    virtual void Size(int edge, int bottom, int fromRight);
    virtual void Center();
    // adopt != 0 (or null): the window keeps the pointer and frees it with delete[].
    virtual void SetText(const char* text, int adopt);
    virtual const char* GetText() { return text_; }
    virtual void ShowHidden();
    virtual void MakeHidden();
    virtual void MakeUnhidden();

    // ---- accessors ----
    Rect WindowRect() const { return rect_; }
    int Left() const { return rect_.left; }
    int Top() const { return rect_.top; }
    int Right() const { return rect_.right; }
    int Bottom() const { return rect_.bottom; }
    int Width() const;
    int Height() const;
    int GetID() const { return id_; }
    void SetID(int id) { id_ = id; }
    unsigned long GetStyle() const { return style_; }
    void SetStyle(unsigned long style) { style_ = static_cast<uint32_t>(style); }
    Window* Parent() const { return parent_; }
    Window* FirstChild() const { return firstChild_; }
    Window* LastChild() const { return lastChild_; }
    Window* NextSibling() const { return nextSibling_; }
    Window* PrevSibling() const { return prevSibling_; }
    int IsHidden() const { return (style_ & kStyleHidden) != 0; }
    int IsEnabled() const { return (style_ & kStyleDisabled) == 0; }
    int IsOwnerDraw() const { return (style_ & kStyleOwnerDraw) != 0; }
    int WantDblClick() const { return (style_ & kStyleDoubleClicks) != 0; }
    int WantEnterKey() const { return (style_ & kStyleWantsEnter) != 0; }
    void SetOwnerDraw() { style_ |= kStyleOwnerDraw; }
    // The owner-draw request for rectangle r of this control: the control, its id, the type (a
    // kOwnerDraw* code) and the state bits; the caller adds what its type carries (canvas, item,
    // data, action) and hands it to AskOwner.
    odstruct OwnerDrawRequest(int controlType, const Rect& r, unsigned state);
    // The state bits most requests carry: disabled when the control is, focused when 'focused'.
    unsigned OwnerDrawState(bool focused) const;
    // Hands the request to the parent's OnOwnerDraw; false (nothing asked) without a parent.
    bool AskOwner(odstruct& request);
    void SetDblClick() { style_ |= kStyleDoubleClicks; }
    int IsVisible() const { return visible_; }
    int IsDrawn() const { return drawn_; }
    int GetRestore() const { return restore_; }
    // Only while the window is not visible.
    void SetRestore();
    ControlColor GetControlColors() const { return colors_; }
    void SetControlColors(const ControlColor& colors) { colors_ = colors; }
    void Refresh() { Paint(); }
    int AltIsDown() const { return altHeld_; }
    // 1 when w is this window or one of its ancestors.
    int IsDescendedFrom(const Window* w) const;
    void SetParent(Window* parent);
    // Links the window (always this one) at the end of its parent's child list; the first window
    // opened while the window manager has no root becomes the root.
    void AppendChild(Window* window);
    // Unlinks the window (always this one) from its parent's child list.
    void RemoveChild(Window* window);
    // Moves the rectangle only: no repaint, children stay.
    void ChangePosition(int x, int y);
    void Enable();
    void Disable();
    void CaptureFocus(int childExclude);
    void ReleaseFocus();
    void CaptureNet();
    void ReleaseNet();
    // Tab and Shift+Tab from the window manager's focus window: the focus to the next or
    // previous control that can take it; a control inside a control walks its dialog's.
    void NextFocus();
    void PrevFocus();
    // Repaints the part r of this window and its direct children.
    void RepaintArea(const Rect* r);
    // Runs a message box (type 1 OK/Cancel, 2 OK, 3 Yes/No/Cancel, 4 Yes/No) and gives the focus
    // back; the id of the button pressed, 0 when the box could not be made.
    int Message_Box(const char* text, const char* caption, unsigned long type);
    // The save-under picture (null while none is held).
    const Canvas* SaveUnder() const { return saveUnder_.get(); }

    // ---- canvas forwarders ----
    // colour has red in its low byte.
    void SetColor(Canvas* canvas, unsigned long colour);
    void SetInk(Canvas* canvas, unsigned long mode, int level);
    void MoveTo(Canvas* canvas, int x, int y);
    void LineTo(Canvas* canvas, int x, int y);
    void Fill(Canvas* canvas, int on);
    void DrawRect(Canvas* canvas, Rect r);
    void DrawTextA(Canvas* canvas, const char* text);
    void Blit(Canvas* destination, int x, int y, Canvas* source);
    void StretchBlit(Canvas* destination, Rect destinationRect, Canvas* source, Rect sourceRect);
    // A canvas of the screen's format.
    std::unique_ptr<Canvas> CreateCanvas(int w, int h);
    void DestroyCanvas(std::unique_ptr<Canvas> canvas);
    // A picture as a canvas of the screen's format, top row first whatever order the file keeps
    // its rows in; null when it cannot be read.
    std::unique_ptr<Canvas> LoadCanvas(const char* library, const char* file);
    void SetShadeRectColors(const SHADE_STR* table) { SetGlobalShadeColors(table); }

protected:
    virtual void ParentSized(int, int) {}
    void OpenWindow(int x, int y, int w, int h, Window* parent, int id, unsigned long style);
    void OpenWindow(const char* text, int x, int y, int w, int h, Window* parent, int id,
                    unsigned long style);
    void WindowRect(const Rect& r) { rect_ = r; }
    // The character after the first '&' of the text with bit 0x20 set; 0 without one.
    char GetHotKey();

    // Bevels and focus marks, drawn on the given canvas.
    void LowerRect(Canvas* canvas, Rect r);
    void RaiseRect(Canvas* canvas, Rect r);
    // RaiseRect when 'raised', else LowerRect.
    void BevelRect(Canvas* canvas, Rect r, bool raised);
    void ShadeRect(Canvas* canvas, Rect r, int width, int raised);
    void FocusRect(Canvas* canvas, Rect r);

    int visible_ = 0;
    int drawn_ = 0;
    int restore_ = 0;
    std::unique_ptr<Canvas> saveUnder_;
    // Where the save-under picture was taken: the part of the rectangle that was on the screen.
    int saveUnderX_ = 0;
    int saveUnderY_ = 0;
    Rect rect_;
    int id_ = -1;
    char* text_ = nullptr;  // owned, from new[]
    uint32_t style_ = 0;
    Window* parent_ = nullptr;
    Window* firstChild_ = nullptr;
    Window* lastChild_ = nullptr;
    Window* nextSibling_ = nullptr;
    Window* prevSibling_ = nullptr;
    Window* prevCapture_ = nullptr;
    int captureWord_ = 0;
    Window* prevNetFocus_ = nullptr;
    ControlColor colors_;
    int altHeld_ = 0;

private:
    friend class WinMan;
    void ClearFields();
    void FreeSaveUnder();
    void GrabSaveUnder();
    void DrawBevel(Canvas* canvas, const Rect& r, int topLeft, int bottomRight);
    // Tab stop, visible, enabled, not hidden, wants the focus and takes it.
    int TakesWalkedFocus();
    static Window* TabWalkStart(Window* focus);
    static void WalkFocus(bool forward);
    void HandFocusOn();
    // Forgets every remembered pointer to 'gone' in this window and its descendants.
    void ForgetWindow(const Window* gone);

    int linked_ = 0;  // in the parent's child list (or the root)
};
