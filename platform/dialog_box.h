// Native dialog boxes: a modal dialog run by its own procedure, over push buttons, check boxes,
// radio buttons, group boxes, static texts, pictures and list boxes, with timers and help, as
// the system's dialog manager runs them. Each dialog is drawn into a bitmap of its own through
// platform/gdi.h: the procedure picks colours and brushes (WM_CTLCOLOR*) and draws owner-drawn
// buttons and list items itself (WM_DRAWITEM). The headless back end plays a script of what
// the user does, per dialog, and keeps what each dialog showed, pixels included; the SDL back
// end shows the drawn dialog in a window of its own and takes the pointer and keys there.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win_types.h"

namespace plat {

// Pixels to a dialog unit, across and down: the dialog font's characters are about 8 units
// wide and 13 pixels high.
inline constexpr int kDialogUnitPixels = 2;
// The height of an item of a list box.
inline constexpr int kListItemHeight = 16;

using INT_PTR = intptr_t;
using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

// Messages of dialogs and controls.
enum : UINT {
    WM_SETTEXT = 0x000C,
    WM_GETTEXT = 0x000D,
    WM_GETTEXTLENGTH = 0x000E,
    WM_DRAWITEM = 0x002B,
    WM_HELP = 0x0053,
    WM_INITDIALOG = 0x0110,
    WM_COMMAND = 0x0111,
    WM_CTLCOLORLISTBOX = 0x0134,
    WM_CTLCOLORBTN = 0x0135,
    WM_CTLCOLORDLG = 0x0136,
    WM_CTLCOLORSTATIC = 0x0138,
    BM_GETCHECK = 0x00F0,
    BM_SETCHECK = 0x00F1,
    LB_ADDSTRING = 0x0180,
    LB_DELETESTRING = 0x0182,
    LB_RESETCONTENT = 0x0184,
    LB_SETCURSEL = 0x0186,
    LB_GETCURSEL = 0x0188,
    LB_GETTEXT = 0x0189,
    LB_GETTEXTLEN = 0x018A,
    LB_GETCOUNT = 0x018B,
    LB_GETITEMDATA = 0x0199,
    LB_SETITEMDATA = 0x019A,
    LB_GETTOPINDEX = 0x018E,
    LB_SETTOPINDEX = 0x0197,
    BM_GETIMAGE = 0x00F6,
    BM_SETIMAGE = 0x00F7,
    STM_SETIMAGE = 0x0172,
    STM_GETIMAGE = 0x0173,
};
// Button styles (the low four bits) and states.
enum : DWORD {
    BS_PUSHBUTTON = 0x0,
    BS_DEFPUSHBUTTON = 0x1,
    BS_CHECKBOX = 0x2,
    BS_AUTOCHECKBOX = 0x3,
    BS_RADIOBUTTON = 0x4,
    BS_GROUPBOX = 0x7,
    BS_AUTORADIOBUTTON = 0x9,
    BS_OWNERDRAW = 0xB,
    BS_TYPEMASK = 0xF,
    BS_BITMAP = 0x80,
    SS_LEFT = 0x0,
    SS_CENTER = 0x1,
    SS_RIGHT = 0x2,
    SS_BITMAP = 0xE,
    SS_TYPEMASK = 0x1F,
    WS_BORDER = 0x00800000u,
    WS_VSCROLL = 0x00200000u,
    WS_GROUP = 0x00020000u,
    WS_TABSTOP = 0x00010000u,
    WS_DISABLED = 0x08000000u,
};
enum : UINT { BST_UNCHECKED = 0, BST_CHECKED = 1 };
// Notification codes (the high word of WM_COMMAND's wParam).
enum : UINT { BN_CLICKED = 0, BN_DOUBLECLICKED = 5, LBN_SELCHANGE = 1, LBN_DBLCLK = 2 };
// List box styles.
enum : DWORD { LBS_NOTIFY = 0x1, LBS_OWNERDRAWFIXED = 0x10, LBS_HASSTRINGS = 0x40 };
inline constexpr LRESULT LB_ERR = -1;

// Owner drawing.
enum : UINT { ODT_LISTBOX = 2, ODT_BUTTON = 4 };
enum : UINT { ODA_DRAWENTIRE = 1, ODA_SELECT = 2, ODA_FOCUS = 4 };
enum : UINT { ODS_SELECTED = 1, ODS_DISABLED = 4, ODS_FOCUS = 0x10 };
struct DRAWITEMSTRUCT {
    UINT CtlType = 0;
    UINT CtlID = 0;
    UINT itemID = 0;
    UINT itemAction = 0;
    UINT itemState = 0;
    HWND hwndItem = nullptr;
    HDC hDC = nullptr;
    RECT rcItem;
    uintptr_t itemData = 0;
};

inline constexpr WPARAM MAKEWPARAM(int lo, int hi) {
    return static_cast<WPARAM>((static_cast<uint32_t>(lo) & 0xFFFF) |
                               ((static_cast<uint32_t>(hi) & 0xFFFF) << 16));
}

// Class names of the controls a template names.
inline constexpr const char* kButtonClass = "BUTTON";
inline constexpr const char* kStaticClass = "STATIC";
inline constexpr const char* kListBoxClass = "LISTBOX";

// A dialog's layout, in dialog units as a template gives it.
struct DialogItem {
    std::string className;  // BUTTON, STATIC or LISTBOX; other classes make nothing
    std::string text;
    int id = 0;
    DWORD style = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
};
struct DialogTemplate {
    int id = 0;  // the resource it came from; names the dialog to scripts and records
    std::string title;
    DWORD style = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    std::vector<DialogItem> items;
};

// Creates the dialog and its controls, sends WM_INITDIALOG (wParam the first control, lParam
// 'param'), shows it unless the procedure ended it already, and runs the modal loop until
// EndDialog. Returns EndDialog's result; -1 when there is no procedure.
INT_PTR DialogBoxIndirectParam(HINSTANCE instance, const DialogTemplate& dialog, HWND owner,
                               DLGPROC proc, LPARAM param);
// Ends a dialog's modal loop with 'result' once the procedure returns; false for a window that
// is not an open dialog.
BOOL EndDialog(HWND dialog, INT_PTR result);

HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND control);
BOOL SetDlgItemText(HWND dialog, int id, const char* text);
UINT GetDlgItemText(HWND dialog, int id, char* buffer, int bufferMax);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);

// The help viewer: there is none here. The request is kept (headless) and answered FALSE.
enum : UINT { HELP_CONTEXT = 0x0001 };
BOOL WinHelp(HWND owner, const char* helpFile, UINT command, uintptr_t data);

// What a user does to an open dialog.
struct DialogAction {
    enum Kind {
        kClick,        // presses control 'id' (a check box toggles, a radio button is chosen)
        kSelect,       // selects item 'value' of list box 'id'
        kDoubleClick,  // selects and double-clicks item 'value' of list box 'id'
        kHelp,         // F1
        kWait,         // lets 'value' milliseconds pass (timers run)
        kEnter,        // presses the default push button
        kEscape,       // Escape: IDCANCEL
        kSend,         // sends 'message' with wParam 'value' to the dialog; the answer is kept
    };
    Kind kind = kEnter;
    int id = 0;
    int value = 0;
    UINT message = 0;

    static DialogAction Click(int id) { return {kClick, id, 0, 0}; }
    static DialogAction Select(int id, int index) { return {kSelect, id, index, 0}; }
    static DialogAction DoubleClick(int id, int index) { return {kDoubleClick, id, index, 0}; }
    static DialogAction Help() { return {kHelp, 0, 0, 0}; }
    static DialogAction Wait(int ms) { return {kWait, 0, ms, 0}; }
    static DialogAction Enter() { return {kEnter, 0, 0, 0}; }
    static DialogAction Escape() { return {kEscape, 0, 0, 0}; }
    static DialogAction Send(UINT message, int wParam) { return {kSend, 0, wParam, message}; }
};

// A dialog as the user sees it at one moment.
struct DialogView {
    struct Control {
        int id = 0;
        std::string kind;  // "button", "default", "checkbox", "radio", "group", "static", "list"
        std::string text;
        bool checked = false;
        bool enabled = true;
        std::vector<std::string> items;  // a list's strings
        int selection = -1;
        int topIndex = 0;  // a list's first item shown
        RECT rect;         // in the dialog's pixels
    };
    int id = 0;
    std::string title;
    std::vector<Control> controls;
    // The dialog as drawn: width x height pixels 0x00RRGGBB, rows top first.
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    // Null when the dialog has no control of that id.
    const Control* Find(int controlId) const;
    // The pixel at (x, y) of the dialog, or of the control 'controlId' when it is given;
    // 0xFFFFFFFF outside.
    uint32_t Pixel(int x, int y) const;
    uint32_t Pixel(int controlId, int x, int y) const;
};

// The headless back end's dialogs. Actions are queued per dialog id and taken in order while
// a dialog of that id is open; when none is left the dialog gets Enter, then Escape, and is
// then ended with IDCANCEL, so a run never hangs. Each dialog is recorded as it closed.
class DialogScript {
public:
    struct Shown {
        DialogView opened;   // after WM_INITDIALOG
        DialogView closing;  // when the loop ended
        bool seen = false;   // false when the procedure ended it before it was shown
        INT_PTR result = 0;
        std::vector<LRESULT> answers;  // of kSend actions
    };
    struct HelpRequest {
        std::string file;
        UINT command = 0;
        uintptr_t data = 0;
    };

    void Queue(int dialogId, const std::vector<DialogAction>& actions);
    bool Next(int dialogId, DialogAction& out);
    void Record(Shown shown);
    void RecordHelp(HelpRequest request);
    std::vector<Shown> History() const;
    std::vector<HelpRequest> Help() const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::map<int, std::deque<DialogAction>> queued_;
    std::vector<Shown> shown_;
    std::vector<HelpRequest> help_;
};
DialogScript& HeadlessDialogs();

// What a press of the pointer at (x, y) of the drawn dialog does: pressing an enabled push
// button, check box or radio button, or selecting (clicks 2: double-clicking) the list item
// under it; false over anything else.
bool DialogPointAction(const DialogView& view, int x, int y, int clicks, DialogAction& out);

// The SDL back end's dialog: shows the view in its window and waits a little for the user (a
// wait with nothing done is a kWait of 0, so the dialog's timers run); false when the window
// could not be shown. SdlDialogClosed takes the window away when the dialog ends.
bool SdlDialogAction(const DialogView& view, DialogAction& out);
void SdlDialogClosed();

}  // namespace plat
