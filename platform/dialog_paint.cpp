// The look is the plain grey one of the system's dialogs: raised push buttons, sunken boxes and
// circles for check boxes and radio buttons, etched group frames, lists on the window colour.
// Each control gets a context of its own whose origin is its top-left corner and which cannot
// draw outside it, so a procedure's owner drawing stays inside its control.
#include "platform/dialog_paint.h"

#include <algorithm>

#include "platform/dialog_box.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/windows_api.h"

namespace plat {
namespace {

// Side in pixels of the check box square and of the radio circle's bounding box; CheckButton also
// starts the label four pixels past it.
constexpr int kCheckSize = 13;
// Width of the list box's scroll bar track, which is taken off the right of the item area before
// the items are drawn.
constexpr int kScrollWidth = 12;

// Owns one context on the surface for one control or list item and deletes it when it leaves
// scope, so colours, modes and clipping set while drawing one control never carry into the next;
// copying is disabled so the context is deleted exactly once.
class ControlDc {
public:
    ControlDc(HBITMAP surface, const RECT& rect)
        : dc_(CreateBitmapDC(surface, rect.left, rect.top, rect)) {}
    ~ControlDc() { DeleteDC(dc_); }
    ControlDc(const ControlDc&) = delete;
    ControlDc& operator=(const ControlDc&) = delete;
    HDC Get() const { return dc_; }

private:
    HDC dc_;
};

int Width(const RECT& r) {
    return r.right - r.left;
}
int Height(const RECT& r) {
    return r.bottom - r.top;
}

// System colour brushes come from GetSysColorBrush, so nothing is created here and nothing needs
// freeing.
void Solid(HDC dc, RECT r, int colourIndex) {
    FillRect(dc, &r, GetSysColorBrush(colourIndex));
}

// A one-pixel outline: top and left in one colour, bottom and right in the other.
void Edges(HDC dc, RECT r, int topLeft, int bottomRight) {
    // The top strip stops one pixel short of the right and the left strip one short of the bottom,
    // so the bottom-right colour owns both outer corners; for r = {0,0,10,5} the top covers x 0-8
    // on row 0, the left rows 0-3 at x 0, the bottom x 0-9 on row 4 and the right rows 0-4 at x 9.
    Solid(dc, {r.left, r.top, r.right - 1, r.top + 1}, topLeft);
    Solid(dc, {r.left, r.top, r.left + 1, r.bottom - 1}, topLeft);
    Solid(dc, {r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
    Solid(dc, {r.right - 1, r.top, r.right, r.bottom}, bottomRight);
}

// A negative 'by' grows the rectangle; nothing stops a large 'by' from turning it inside out.
RECT Inset(RECT r, int by) {
    return {r.left + by, r.top + by, r.right - by, r.bottom - by};
}

// Each '&' that has a character after it is dropped and that character kept, so "&&" gives one '&'
// and a trailing '&' stays: "A&&B" skips the first '&' at index 1, appends the second, then 'B',
// giving "A&B". No underline is drawn in place of the hot key.
std::string WithoutHotKeys(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) ++i;
        out += text[i];
    }
    return out;
}

// Asks the procedure for the control's colours (the context starts with the system's) and
// fills the rectangle with the brush it gives, or with the default one.
void Background(HWND dialog, UINT message, HDC dc, HWND control, const RECT& area, int textColour,
                int backColour) {
    // The system pair is set before asking, so a procedure that answers without touching the
    // context leaves these colours for the text.
    SetTextColor(dc, GetSysColor(textColour));
    SetBkColor(dc, GetSysColor(backColour));
    // The answer is taken as a brush; a zero answer or one FillRect rejects makes FillRect fail,
    // and the area is filled with the system background colour instead.
    const LRESULT answer = SendMessage(dialog, message, reinterpret_cast<WPARAM>(dc),
                                       reinterpret_cast<LPARAM>(control));
    if (!FillRect(dc, &area, reinterpret_cast<HBRUSH>(answer))) Solid(dc, area, backColour);
}

// Draws the whole image unscaled with its top-left at (x, y); a handle GetObject cannot describe
// draws nothing. The old object is selected back before the memory context is deleted so the image
// is not left selected in it.
void Bitmap(HDC dc, HBITMAP image, int x, int y) {
    BITMAP info;
    if (!GetObject(image, sizeof info, &info)) return;
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(source, image);
    BitBlt(dc, x, y, info.bmWidth, info.bmHeight, source, 0, 0, SRCCOPY);
    SelectObject(source, old);
    DeleteDC(source);
}

// Only a disabled control's text is forced grey; otherwise the label keeps whatever text colour
// the context holds, including one the procedure set during the colour message.
void Label(HDC dc, const PaintControl& c, RECT r, UINT format) {
    if (!c.enabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    const std::string text = WithoutHotKeys(c.text);
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), &r, format);
}

// The record asks for a whole-item redraw; its rectangle is in the control context's own
// coordinates, and the disabled state is added from the control whatever the caller passes in
// 'state'. The message is sent synchronously, so the context is still alive while the procedure
// draws.
void DrawItem(HWND dialog, const PaintControl& c, UINT type, UINT item, UINT state, HDC dc,
              RECT rect, uintptr_t data) {
    DRAWITEMSTRUCT draw;
    draw.CtlType = type;
    draw.CtlID = static_cast<UINT>(c.id);
    draw.itemID = item;
    draw.itemAction = ODA_DRAWENTIRE;
    draw.itemState = state | (c.enabled ? 0u : static_cast<UINT>(ODS_DISABLED));
    draw.hwndItem = c.hwnd;
    draw.hDC = dc;
    draw.rcItem = rect;
    draw.itemData = data;
    SendMessage(dialog, WM_DRAWITEM, static_cast<WPARAM>(c.id), reinterpret_cast<LPARAM>(&draw));
}

// A default button gets a one-pixel dark outer frame and a face one pixel smaller; then the face
// fill, a highlight/dark-shadow outer edge and a face/shadow inner edge give the raised look.
void PushButton(HWND dialog, HDC dc, const PaintControl& c, bool isDefault) {
    const RECT all{0, 0, Width(c.rect), Height(c.rect)};
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    // The answer is ignored, so the face stays the system colour; only changes the procedure makes
    // to the context, such as its text colour, reach the label.
    SendMessage(dialog, WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(dc),
                reinterpret_cast<LPARAM>(c.hwnd));
    RECT face = all;
    if (isDefault) {
        Edges(dc, face, COLOR_3DDKSHADOW, COLOR_3DDKSHADOW);
        face = Inset(face, 1);
    }
    Solid(dc, face, COLOR_BTNFACE);
    Edges(dc, face, COLOR_BTNHIGHLIGHT, COLOR_3DDKSHADOW);
    Edges(dc, Inset(face, 1), COLOR_BTNFACE, COLOR_BTNSHADOW);
    // A bitmap button draws no label; the image is centred on the whole control, so a 16x16 image
    // on a 40x20 button goes at (12, 2), and a larger image gets negative offsets.
    if ((c.style & BS_BITMAP) && c.image) {
        BITMAP info;
        if (GetObject(c.image, sizeof info, &info))
            Bitmap(dc, c.image, (Width(all) - info.bmWidth) / 2, (Height(all) - info.bmHeight) / 2);
        return;
    }
    // Transparent mode stops the text from painting a background box over the face.
    SetBkMode(dc, TRANSPARENT);
    Label(dc, c, all, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void CheckMark(HDC dc, int x, int y, bool radio, bool checked, bool enabled) {
    // Disabled marks sit on the face colour with grey ink instead of window colour and window
    // text.
    const COLORREF inside = GetSysColor(enabled ? COLOR_WINDOW : COLOR_BTNFACE);
    const COLORREF ring = GetSysColor(COLOR_BTNSHADOW);
    const COLORREF mark = GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
    if (!radio) {
        // Shadow on the top and left and highlight on the bottom and right make the box look
        // sunken.
        Edges(dc, {x, y, x + kCheckSize, y + kCheckSize}, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT);
        RECT box{x + 1, y + 1, x + kCheckSize - 1, y + kCheckSize - 1};
        FillRect(dc, &box, GetSysColorBrush(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
        if (!checked) return;
        // A tick two pixels thick.
        const int ys[] = {5, 6, 7, 6, 5, 4, 3};
        for (int i = 0; i < 7; ++i) {
            SetPixel(dc, x + 3 + i, y + ys[i], mark);
            SetPixel(dc, x + 3 + i, y + ys[i] + 1, mark);
        }
        return;
    }
    // A circle: a ring, the inside, and a dot when chosen (measured in half pixels).
    for (int row = 0; row < kCheckSize - 1; ++row) {
        for (int column = 0; column < kCheckSize - 1; ++column) {
            const int dx = 2 * column - 11, dy = 2 * row - 11;
            const int d2 = dx * dx + dy * dy;
            if (d2 > 121) continue;
            COLORREF colour = d2 > 81 ? ring : inside;
            if (checked && d2 <= 20) colour = mark;
            SetPixel(dc, x + column, y + row, colour);
        }
    }
}

// The mark is centred vertically at the left edge, e.g. y = (20 - 13) / 2 = 3 for a 20-pixel
// control, and the label takes the rest of the width.
void CheckButton(HWND dialog, HDC dc, const PaintControl& c, bool radio) {
    const RECT all{0, 0, Width(c.rect), Height(c.rect)};
    Background(dialog, WM_CTLCOLORSTATIC, dc, c.hwnd, all, COLOR_WINDOWTEXT, COLOR_BTNFACE);
    CheckMark(dc, 0, (Height(all) - kCheckSize) / 2, radio, c.checked, c.enabled);
    SetBkMode(dc, TRANSPARENT);
    Label(dc, c, {kCheckSize + 4, 0, all.right, all.bottom}, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
}

// The frame's top sits at half the dialog font height so the line runs through the middle of the
// title; a shadow outline and a highlight outline one pixel lower and to the right make the etched
// line.
void GroupBox(HWND dialog, HDC dc, const PaintControl& c) {
    const RECT all{0, 0, Width(c.rect), Height(c.rect)};
    Background(dialog, WM_CTLCOLORSTATIC, dc, c.hwnd, all, COLOR_WINDOWTEXT, COLOR_BTNFACE);
    const int line = DialogFontHeight() / 2;
    Edges(dc, {0, line, all.right - 1, all.bottom - 1}, COLOR_BTNSHADOW, COLOR_BTNSHADOW);
    Edges(dc, {1, line + 1, all.right, all.bottom}, COLOR_BTNHIGHLIGHT, COLOR_BTNHIGHLIGHT);
    const std::string text = WithoutHotKeys(c.text);
    // Without a title the frame stays unbroken.
    if (text.empty()) return;
    SIZE size;
    GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &size);
    // The frame is broken where the title stands.
    Background(dialog, WM_CTLCOLORSTATIC, dc, c.hwnd, {6, 0, 10 + size.cx, DialogFontHeight()},
               COLOR_WINDOWTEXT, COLOR_BTNFACE);
    SetBkMode(dc, TRANSPARENT);
    Label(dc, c, {8, 0, 8 + size.cx, DialogFontHeight()}, DT_LEFT | DT_SINGLELINE);
}

// A bitmap static draws only its image at the top-left: no colour message and no background fill.
void Static(HWND dialog, HDC dc, const PaintControl& c) {
    const RECT all{0, 0, Width(c.rect), Height(c.rect)};
    const DWORD type = c.style & SS_TYPEMASK;
    if (type == SS_BITMAP) {
        if (c.image) Bitmap(dc, c.image, 0, 0);
        return;
    }
    Background(dialog, WM_CTLCOLORSTATIC, dc, c.hwnd, all, COLOR_WINDOWTEXT, COLOR_BTNFACE);
    // Text wraps at words by default; centre and right types only add alignment.
    UINT format = DT_WORDBREAK;
    if (type == SS_CENTER) format |= DT_CENTER;
    if (type == SS_RIGHT) format |= DT_RIGHT;
    if (type == 0xB || type == 0xC) format = DT_LEFT | DT_SINGLELINE;  // simple, no wrap
    Label(dc, c, all, format);
}

// The scroll bar appears only with WS_VSCROLL and more items than fit; the procedure's list colour
// answer fills the area inside the one-pixel border.
void ListBox(HWND dialog, HBITMAP surface, HDC dc, const PaintControl& c) {
    const RECT all{0, 0, Width(c.rect), Height(c.rect)};
    const bool border = (c.style & WS_BORDER) != 0;
    RECT inner = border ? Inset(all, 1) : all;
    Background(dialog, WM_CTLCOLORLISTBOX, dc, c.hwnd, inner, COLOR_WINDOWTEXT, COLOR_WINDOW);
    if (border) Edges(dc, all, COLOR_WINDOWFRAME, COLOR_WINDOWFRAME);
    const int count = static_cast<int>(c.items.size());
    const int shown = VisibleListItems(c.rect);
    if ((c.style & WS_VSCROLL) && count > shown) {
        // The scroll bar: a track with a thumb as long as the share of the list shown.
        const RECT track{inner.right - kScrollWidth, inner.top, inner.right, inner.bottom};
        Solid(dc, track, COLOR_BTNHIGHLIGHT);
        // The thumb's length is the shown share of the track, at least 8 pixels, and it slides
        // over what remains: with a 100-pixel track, 5 shown of 20, it is 25 long and topIndex 15
        // puts its top 75 pixels down, at the bottom.
        const int length = std::max(8, Height(track) * shown / count);
        const int top =
            track.top + (Height(track) - length) * c.topIndex / std::max(1, count - shown);
        const RECT thumb{track.left, top, track.right, top + length};
        Solid(dc, thumb, COLOR_BTNFACE);
        Edges(dc, thumb, COLOR_BTNHIGHLIGHT, COLOR_3DDKSHADOW);
        // The items then lose the track's width.
        inner.right = track.left;
    }
    // With either style bit tested here, every visible item is handed to the procedure and nothing
    // is drawn for it by this code.
    const bool ownerDrawn = (c.style & (LBS_OWNERDRAWFIXED | 0x20)) != 0;
    // ControlDc takes surface coordinates, so the inner area is moved into the dialog's pixels;
    // each item context then has its origin at the inner area's top-left and item rectangles start
    // at x 0.
    const RECT clip{c.rect.left + inner.left, c.rect.top + inner.top, c.rect.left + inner.right,
                    c.rect.top + inner.bottom};
    // The colours the procedure left in the list's context are copied into each fresh item
    // context.
    const COLORREF text = GetTextColor(dc), back = GetBkColor(dc);
    for (int i = c.topIndex; i < count && i < c.topIndex + shown; ++i) {
        // A context per item keeps one item's owner drawing or selection colours from reaching the
        // next.
        ControlDc item(surface, clip);
        SetTextColor(item.Get(), text);
        SetBkColor(item.Get(), back);
        const int y = (i - c.topIndex) * kListItemHeight;
        const RECT rect{0, y, Width(inner), y + kListItemHeight};
        const bool selected = i == c.selection;
        if (ownerDrawn) {
            // itemData is indexed like items, so an owner-drawn list needs an entry for every
            // visible item.
            DrawItem(dialog, c, ODT_LISTBOX, static_cast<UINT>(i),
                     selected ? static_cast<UINT>(ODS_SELECTED) : 0u, item.Get(), rect,
                     c.itemData[static_cast<size_t>(i)]);
            continue;
        }
        if (selected) {
            Solid(item.Get(), rect, COLOR_HIGHLIGHT);
            SetTextColor(item.Get(), GetSysColor(COLOR_HIGHLIGHTTEXT));
        }
        SetBkMode(item.Get(), TRANSPARENT);
        const std::string& line = c.items[static_cast<size_t>(i)];
        TextOut(item.Get(), 2, y + 1, line.c_str(), static_cast<int>(line.size()));
    }
}

}  // namespace

// Two pixels of border come off the height before dividing by the item height, and at least one
// item is reported, so a list 2 + 3 item heights tall shows 3.
int VisibleListItems(const RECT& rect) {
    return std::max(1, (Height(rect) - 2) / kListItemHeight);
}

// A surface GetObject cannot describe draws nothing. Controls are drawn in vector order, so a
// later one paints over an earlier one where they overlap.
void PaintDialog(HWND dialog, HBITMAP surface, const std::vector<PaintControl>& controls) {
    int width = 0, height = 0;
    BITMAP info;
    if (!GetObject(surface, sizeof info, &info)) return;
    width = info.bmWidth;
    height = info.bmHeight;
    {
        // The dialog's own context lives in this block so it is deleted before any control context
        // is made.
        ControlDc dc(surface, {0, 0, width, height});
        Background(dialog, WM_CTLCOLORDLG, dc.Get(), dialog, {0, 0, width, height},
                   COLOR_WINDOWTEXT, COLOR_BTNFACE);
    }
    for (const PaintControl& c : controls) {
        if (!c.visible) continue;
        ControlDc dc(surface, c.rect);
        // Class names are compared without case; anything that is neither a list box nor a static
        // is drawn as a button chosen by its style.
        if (EqualsNoCase(c.className, kListBoxClass)) {
            ListBox(dialog, surface, dc.Get(), c);
        } else if (EqualsNoCase(c.className, kStaticClass)) {
            Static(dialog, dc.Get(), c);
        } else {
            switch (c.style & BS_TYPEMASK) {
                case BS_CHECKBOX:
                case BS_AUTOCHECKBOX:
                    CheckButton(dialog, dc.Get(), c, false);
                    break;
                case BS_RADIOBUTTON:
                case BS_AUTORADIOBUTTON:
                    CheckButton(dialog, dc.Get(), c, true);
                    break;
                case BS_GROUPBOX:
                    GroupBox(dialog, dc.Get(), c);
                    break;
                case BS_OWNERDRAW:
                    DrawItem(dialog, c, ODT_BUTTON, 0, 0, dc.Get(),
                             {0, 0, Width(c.rect), Height(c.rect)}, 0);
                    break;
                // Push buttons, default push buttons and any button type not listed above all draw
                // as push buttons.
                default:
                    PushButton(dialog, dc.Get(), c, (c.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
                    break;
            }
        }
    }
}

}  // namespace plat
