// The dialog manager: dialogs and their controls are ordinary windows of four built-in classes;
// the controls' state (id, check, list strings) lives here beside them.
#include "platform/dialog_box.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <utility>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/debug_output.h"
#include "platform/dialog_paint.h"
#include "platform/gdi.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/resource_module.h"
#include "platform/windows_api.h"

namespace plat {
namespace {

// The class dialog windows are created with; RegisterDialogClasses binds it to DialogWindowProc.
constexpr const char* kDialogClass = "#32770";

// One list box string and the value LB_SETITEMDATA attached to it (0 until set).
struct ListItem {
    std::string text;
    uintptr_t data = 0;
};

// The state of one control, keyed by its window in Controls(); check, items, selection and
// topIndex matter only for the kinds that use them. selection is -1 for none, and topIndex is the
// first item shown.
struct ControlState {
    HWND dialog = nullptr;
    int id = 0;
    std::string className;
    DWORD style = 0;
    UINT check = BST_UNCHECKED;
    std::vector<ListItem> items;
    int selection = -1;
    int topIndex = 0;
    RECT rect;                   // in the dialog's pixels
    HBITMAP image = nullptr;     // a picture's or a bitmap button's
    HBITMAP ownImage = nullptr;  // the picture its template named, freed with it
};

// The state of one dialog, keyed by its window in Dialogs(); EndDialog sets ended and result, and
// the modal loop in DialogBoxIndirectParam watches them.
struct DialogState {
    int templateId = 0;
    DLGPROC proc = nullptr;
    bool ended = false;
    INT_PTR result = 0;
    std::vector<HWND> controls;  // in template order
    HBITMAP surface = nullptr;   // what the dialog looks like
};

// Recursive, so a function that holds it may call another that locks it again.
std::recursive_mutex gDialogMutex;
// Allocated and never destroyed, so the maps still answer during program exit.
std::map<HWND, DialogState>& Dialogs() {
    static auto* dialogs = new std::map<HWND, DialogState>;
    return *dialogs;
}
std::map<HWND, ControlState>& Controls() {
    static auto* controls = new std::map<HWND, ControlState>;
    return *controls;
}

// The caller must hold gDialogMutex; the pointer stays good only while it does, since erasing a
// control frees its entry.
ControlState* ControlOf(HWND hwnd) {
    auto it = Controls().find(hwnd);
    return it == Controls().end() ? nullptr : &it->second;
}

// The procedure is copied out under the lock, so DialogWindowProc calls it without the lock held.
DLGPROC ProcOfDialog(HWND dialog) {
    std::lock_guard<std::recursive_mutex> lock(gDialogMutex);
    auto it = Dialogs().find(dialog);
    return it == Dialogs().end() ? nullptr : it->second.proc;
}

bool Is(const std::string& className, const char* name) {
    return EqualsNoCase(className, name);
}

DWORD ButtonType(DWORD style) {
    return style & BS_TYPEMASK;
}

LRESULT DialogWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    DLGPROC proc = ProcOfDialog(hwnd);
    // A nonzero answer from the procedure means it handled the message and is passed back as the
    // result.
    const INT_PTR handled = proc ? proc(hwnd, message, wParam, lParam) : 0;
    if (handled) return handled;
    // What the dialog manager does for a procedure that leaves a message alone.
    if (message == WM_CLOSE) {
        SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                    reinterpret_cast<LPARAM>(GetDlgItem(hwnd, IDCANCEL)));
    }
    return 0;
}

LRESULT ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    std::lock_guard<std::recursive_mutex> lock(gDialogMutex);
    ControlState* c = ControlOf(hwnd);
    if (!c) return 0;
    if (message == BM_GETCHECK) return c->check;
    // BM_SETCHECK stores wParam as given and then answers 0 like any other message.
    if (message == BM_SETCHECK) c->check = static_cast<UINT>(wParam);
    if (message == BM_GETIMAGE) return reinterpret_cast<LRESULT>(c->image);
    // Only IMAGE_BITMAP is accepted; the previous image is returned to the caller, who then owns
    // it.
    if (message == BM_SETIMAGE && wParam == IMAGE_BITMAP)
        return reinterpret_cast<LRESULT>(
            std::exchange(c->image, reinterpret_cast<HBITMAP>(lParam)));
    return 0;
}

LRESULT StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    std::lock_guard<std::recursive_mutex> lock(gDialogMutex);
    ControlState* c = ControlOf(hwnd);
    if (!c) return 0;
    // Works the same as the button's image messages, under the static control's STM_ names.
    if (message == STM_GETIMAGE) return reinterpret_cast<LRESULT>(c->image);
    if (message == STM_SETIMAGE && wParam == IMAGE_BITMAP)
        return reinterpret_cast<LRESULT>(
            std::exchange(c->image, reinterpret_cast<HBITMAP>(lParam)));
    return 0;
}

// A list keeps its selection in view.
void ShowSelection(ControlState& c) {
    // Example: 10 items, 4 shown, selection 7, topIndex 0; since 7 >= 0+4, topIndex becomes 7-4+1
    // = 4 and stays 4 within 0..6. With fewer items than rows, count-shown is negative and
    // topIndex becomes 0.
    const int count = static_cast<int>(c.items.size());
    const int shown = VisibleListItems(c.rect);
    if (c.selection >= 0) {
        if (c.selection < c.topIndex) c.topIndex = c.selection;
        if (c.selection >= c.topIndex + shown) c.topIndex = c.selection - shown + 1;
    }
    c.topIndex = std::max(0, std::min(c.topIndex, count - shown));
}

LRESULT ListBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    std::lock_guard<std::recursive_mutex> lock(gDialogMutex);
    ControlState* c = ControlOf(hwnd);
    if (!c) return 0;  // WM_CREATE comes before the state exists
    auto& items = c->items;
    // wParam is the item index for every message below that takes one; a negative index cast to
    // size_t is never valid.
    const auto index = static_cast<size_t>(wParam);
    const bool valid = index < items.size();
    switch (message) {
        case LB_ADDSTRING: {
            const char* text = reinterpret_cast<const char*>(lParam);
            // Appended at the end, with no sorting; a null text is stored as empty.
            items.push_back(ListItem{text ? text : "", 0});
            return static_cast<LRESULT>(items.size() - 1);
        }
        case LB_DELETESTRING:
            if (!valid) return LB_ERR;
            items.erase(items.begin() + static_cast<std::ptrdiff_t>(index));
            // The selection follows its item: with 5 selected, deleting item 2 makes it 4;
            // deleting item 5 clears it.
            if (c->selection == static_cast<int>(index)) c->selection = -1;
            if (c->selection > static_cast<int>(index)) --c->selection;
            ShowSelection(*c);
            return static_cast<LRESULT>(items.size());
        case LB_RESETCONTENT:
            items.clear();
            c->selection = -1;
            c->topIndex = 0;
            return 0;
        case LB_SETCURSEL:
            // -1 clears the selection, as does any index past the end (which also fails).
            c->selection = valid ? static_cast<int>(index) : -1;
            ShowSelection(*c);
            return valid ? c->selection : LB_ERR;
        case LB_GETTOPINDEX:
            return c->topIndex;
        case LB_SETTOPINDEX:
            if (!valid) return LB_ERR;
            c->topIndex = static_cast<int>(index);
            // Clamped so the last page stays full: with 10 items and 4 shown, asking for 8 gives
            // 6.
            c->topIndex = std::max(0, std::min(c->topIndex, static_cast<int>(items.size()) -
                                                                VisibleListItems(c->rect)));
            return 0;
        case LB_GETCURSEL:
            return c->selection;
        case LB_GETCOUNT:
            return static_cast<LRESULT>(items.size());
        case LB_GETTEXTLEN:
            return valid ? static_cast<LRESULT>(items[index].text.size()) : LB_ERR;
        case LB_GETTEXT: {
            char* out = reinterpret_cast<char*>(lParam);
            if (!valid || !out) return LB_ERR;
            // The caller's buffer must hold the text and its terminating zero; no length is passed
            // in.
            std::memcpy(out, items[index].text.c_str(), items[index].text.size() + 1);
            return static_cast<LRESULT>(items[index].text.size());
        }
        case LB_GETITEMDATA:
            return valid ? static_cast<LRESULT>(items[index].data) : LB_ERR;
        case LB_SETITEMDATA:
            if (!valid) return LB_ERR;
            items[index].data = static_cast<uintptr_t>(lParam);
            return 0;
        default:
            return 0;
    }
}

// Registered at every dialog: a reset of the message system (tests make one) forgets them.
void RegisterDialogClasses() {
    // Each class is paired with the procedure that answers its messages.
    const struct {
        const char* name;
        WNDPROC proc;
    } classes[] = {{kDialogClass, DialogWindowProc},
                   {kButtonClass, ButtonProc},
                   {kStaticClass, StaticProc},
                   {kListBoxClass, ListBoxProc}};
    for (const auto& c : classes) {
        WNDCLASS wc;
        wc.lpfnWndProc = c.proc;
        wc.lpszClassName = c.name;
        (void)RegisterClass(&wc);  // 0 when it is registered already
    }
}

// The kind names DialogView reports and DialogPointAction tests. Static and list controls are told
// apart by class and the rest by button type; any other type counts as "button".
std::string KindOf(const ControlState& c) {
    if (Is(c.className, kStaticClass)) return "static";
    if (Is(c.className, kListBoxClass)) return "list";
    switch (ButtonType(c.style)) {
        case BS_DEFPUSHBUTTON:
            return "default";
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
            return "checkbox";
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
            return "radio";
        case BS_GROUPBOX:
            return "group";
        default:
            return "button";
    }
}

std::string TextOf(HWND hwnd) {
    char buffer[1024];
    const int n = GetWindowText(hwnd, buffer, sizeof buffer);
    return std::string(buffer, static_cast<size_t>(n));
}

// Copies the dialog's control list under the lock, reads each control's window state and then its
// ControlState, and paints only after all locks are released. For a dialog that is no longer
// known, the view has only a title and id 0.
DialogView Snapshot(HWND dialog) {
    DialogView view;
    view.title = TextOf(dialog);
    std::vector<HWND> controls;
    HBITMAP surface = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(gDialogMutex);
        auto it = Dialogs().find(dialog);
        if (it == Dialogs().end()) return view;
        view.id = it->second.templateId;
        controls = it->second.controls;
        surface = it->second.surface;
    }
    std::vector<PaintControl> paint;
    for (HWND hwnd : controls) {
        DialogView::Control control;
        PaintControl p;
        control.text = TextOf(hwnd);
        control.enabled = IsWindowEnabled(hwnd) != 0;
        p.hwnd = hwnd;
        p.text = control.text;
        p.enabled = control.enabled;
        p.visible = IsWindowVisible(hwnd) != 0;
        // Taken per control, after the window calls above.
        std::lock_guard<std::recursive_mutex> lock(gDialogMutex);
        const ControlState* c = ControlOf(hwnd);
        // A window with no control state is left out of both the view and the painting.
        if (!c) continue;
        control.id = p.id = c->id;
        control.kind = KindOf(*c);
        control.checked = p.checked = c->check == BST_CHECKED;
        for (const ListItem& item : c->items) {
            control.items.push_back(item.text);
            p.itemData.push_back(item.data);
        }
        p.items = control.items;
        control.selection = p.selection = c->selection;
        control.topIndex = p.topIndex = c->topIndex;
        control.rect = p.rect = c->rect;
        p.className = c->className;
        p.style = c->style;
        p.image = c->image;
        view.controls.push_back(std::move(control));
        paint.push_back(std::move(p));
    }
    // The lock is not held while drawing: the procedure is asked for colours and drawings.
    if (surface) {
        PaintDialog(dialog, surface, paint);
        GetBitmapPixels(surface, view.width, view.height, view.pixels);
    }
    return view;
}

// A dialog that is no longer known counts as ended, so every loop waiting on it stops once it is
// forgotten.
bool Ended(HWND dialog, INT_PTR* result = nullptr) {
    std::lock_guard<std::recursive_mutex> lock(gDialogMutex);
    auto it = Dialogs().find(dialog);
    if (it == Dialogs().end()) return true;
    if (result) *result = it->second.result;
    return it->second.ended;
}

void Command(HWND dialog, int id, UINT code) {
    // The control id goes in the low word and the notification in the high word, with the
    // control's window (null when absent) as lParam.
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, static_cast<int>(code)),
                reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// A radio button chosen by the user unchecks the other automatic ones of its group.
void ChooseRadio(HWND dialog, HWND chosen) {
    // The group runs from the nearest control at or before the chosen one that has WS_GROUP, or
    // the first control, up to the next WS_GROUP. Example: A(WS_GROUP) B C D(WS_GROUP); choosing C
    // clears the automatic radios among A, B and C, checks C, and leaves D alone.
    std::lock_guard<std::recursive_mutex> lock(gDialogMutex);
    auto it = Dialogs().find(dialog);
    if (it == Dialogs().end()) return;
    const std::vector<HWND>& controls = it->second.controls;
    const auto at = std::find(controls.begin(), controls.end(), chosen);
    if (at == controls.end()) return;
    auto first = at;
    while (first != controls.begin() && !(Controls()[*first].style & WS_GROUP))
        --first;
    for (auto c = first; c != controls.end(); ++c) {
        if (c != first && (Controls()[*c].style & WS_GROUP)) break;
        ControlState& state = Controls()[*c];
        if (ButtonType(state.style) == BS_AUTORADIOBUTTON) state.check = BST_UNCHECKED;
    }
    Controls()[chosen].check = BST_CHECKED;
}

void Click(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    // A missing or disabled control is only logged; no notification is sent.
    if (!control || !IsWindowEnabled(control)) {
        OutputDebugString("dialog: control " + std::to_string(id) + " cannot be pressed\n");
        return;
    }
    DWORD type = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(gDialogMutex);
        ControlState* c = ControlOf(control);
        type = c ? ButtonType(c->style) : 0;
        // The automatic check box flips before BN_CLICKED, so the procedure reads the new state.
        if (c && type == BS_AUTOCHECKBOX)
            c->check = c->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
    }
    // Called after the lock above is released; ChooseRadio takes it again itself.
    if (type == BS_AUTORADIOBUTTON) ChooseRadio(dialog, control);
    Command(dialog, id, BN_CLICKED);
}

void SelectItem(HWND dialog, int id, int index, bool twice) {
    HWND list = GetDlgItem(dialog, id);
    if (!list || !IsWindowEnabled(list)) return;
    DWORD style = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(gDialogMutex);
        ControlState* c = ControlOf(list);
        // An index outside the items is ignored without a message.
        if (!c || index < 0 || index >= static_cast<int>(c->items.size())) return;
        c->selection = index;
        ShowSelection(*c);
        style = c->style;
    }
    // Without LBS_NOTIFY the selection changes silently.
    if (!(style & LBS_NOTIFY)) return;
    Command(dialog, id, LBN_SELCHANGE);
    // The double-click notice is sent only when the selection change did not end the dialog.
    if (twice && !Ended(dialog)) Command(dialog, id, LBN_DBLCLK);
}

// The first BS_DEFPUSHBUTTON in template order, else IDOK, including for an unknown dialog.
int DefaultButton(HWND dialog) {
    std::lock_guard<std::recursive_mutex> lock(gDialogMutex);
    auto it = Dialogs().find(dialog);
    if (it == Dialogs().end()) return IDOK;
    for (HWND hwnd : it->second.controls) {
        const ControlState* c = ControlOf(hwnd);
        if (c && Is(c->className, kButtonClass) && ButtonType(c->style) == BS_DEFPUSHBUTTON)
            return c->id;
    }
    return IDOK;
}

void Apply(HWND dialog, const DialogAction& action, std::vector<LRESULT>& answers) {
    switch (action.kind) {
        case DialogAction::kClick:
            Click(dialog, action.id);
            break;
        case DialogAction::kSelect:
        case DialogAction::kDoubleClick:
            SelectItem(dialog, action.id, action.value, action.kind == DialogAction::kDoubleClick);
            break;
        case DialogAction::kHelp:
            SendMessage(dialog, WM_HELP, 0, 0);
            break;
        case DialogAction::kWait:
            // A negative wait counts as zero.
            Sleep(static_cast<uint32_t>(std::max(action.value, 0)));
            break;
        case DialogAction::kEnter:
            Command(dialog, DefaultButton(dialog), BN_CLICKED);
            break;
        case DialogAction::kEscape:
            Command(dialog, IDCANCEL, BN_CLICKED);
            break;
        case DialogAction::kSend:
            // The answer to a sent message is kept, and DialogBoxIndirectParam records it with the
            // showing.
            answers.push_back(
                SendMessage(dialog, action.message, static_cast<WPARAM>(action.value), 0));
            break;
    }
}

bool NextUserAction(const DialogView& view, DialogAction& out) {
#ifdef WARDHALL_HAVE_SDL
    if (GetBackend().Kind() == BackendKind::Sdl) return SdlDialogAction(view, out);
#endif
    // Headless actions come from the script queued under the dialog's template id.
    return HeadlessDialogs().Next(view.id, out);
}

// A picture whose template names a bitmap of the program's resources ("1045" or a name).
HBITMAP TemplatePicture(const DialogItem& item) {
    if (!Is(item.className, kStaticClass) || (item.style & SS_TYPEMASK) != SS_BITMAP ||
        item.text.empty())
        return nullptr;
    // Only digits, at most five, are read as a number, so std::stoi always fits: "1045" is id
    // 1045, while "123456" and "MAP" are names.
    const bool number =
        item.text.find_first_not_of("0123456789") == std::string::npos && item.text.size() <= 5;
    const ResourceId name = number ? ResourceId(std::stoi(item.text)) : ResourceId(item.text);
    return LoadBitmap(GetModuleHandle(nullptr), name);
}

HWND CreateDialogWindows(const DialogTemplate& t, HWND owner) {
    // Classes are registered again for each dialog; a class that already exists just fails to
    // register.
    RegisterDialogClasses();
    (void)owner;  // owned, not a child: the dialog is a top-level window of its own
    constexpr int k = kDialogUnitPixels;
    // Sizes are in dialog units times k; the window starts hidden and is shown only after
    // WM_INITDIALOG.
    HWND dialog = CreateWindow(kDialogClass, t.title.c_str(), t.style & ~WS_VISIBLE, t.x * k,
                               t.y * k, t.cx * k, t.cy * k, nullptr, nullptr, nullptr, nullptr);
    if (!dialog) return nullptr;
    std::vector<HWND> controls;
    for (const DialogItem& item : t.items) {
        const bool known = Is(item.className, kButtonClass) || Is(item.className, kStaticClass) ||
                           Is(item.className, kListBoxClass);
        // Controls of other classes are skipped and never enter 'controls', so GetDlgItem cannot
        // find them.
        if (!known) continue;
        HWND control = CreateWindow(item.className.c_str(), item.text.c_str(),
                                    item.style & ~WS_VISIBLE, item.x * k, item.y * k, item.cx * k,
                                    item.cy * k, dialog, nullptr, nullptr, nullptr);
        if (!control) continue;
        if (item.style & WS_DISABLED) EnableWindow(control, FALSE);
        // WS_VISIBLE was held back at creation and is applied here, so controls show without
        // taking activation.
        if (item.style & WS_VISIBLE) ShowWindow(control, SW_SHOWNA);
        // The state is recorded only after CreateWindow returns, which is why the procedures meet
        // WM_CREATE with no state.
        std::lock_guard<std::recursive_mutex> lock(gDialogMutex);
        ControlState state;
        state.dialog = dialog;
        state.id = item.id;
        state.className = item.className;
        state.style = item.style;
        // Example: x 10 and cx 50 give left 10*k and right 60*k.
        state.rect = RECT{item.x * k, item.y * k, (item.x + item.cx) * k, (item.y + item.cy) * k};
        state.ownImage = state.image = TemplatePicture(item);
        Controls()[control] = std::move(state);
        controls.push_back(control);
    }
    std::lock_guard<std::recursive_mutex> lock(gDialogMutex);
    DialogState& state = Dialogs()[dialog];
    state.controls = std::move(controls);
    state.templateId = t.id;
    // At least 1x1, even for a template of zero size.
    state.surface = CreateCompatibleBitmap(nullptr, std::max(1, t.cx * k), std::max(1, t.cy * k));
    return dialog;
}

void ForgetDialog(HWND dialog) {
    std::lock_guard<std::recursive_mutex> lock(gDialogMutex);
    auto it = Dialogs().find(dialog);
    if (it == Dialogs().end()) return;
    for (HWND control : it->second.controls) {
        // Only the picture the template loaded is freed; an image set later through a message
        // stays with whoever set it.
        if (ControlState* c = ControlOf(control); c && c->ownImage) DeleteObject(c->ownImage);
        Controls().erase(control);
    }
    if (it->second.surface) DeleteObject(it->second.surface);
    Dialogs().erase(it);
}

}  // namespace

const DialogView::Control* DialogView::Find(int controlId) const {
    for (const Control& c : controls)
        if (c.id == controlId) return &c;
    return nullptr;
}

bool DialogPointAction(const DialogView& view, int x, int y, int clicks, DialogAction& out) {
    // The first enabled, pressable control containing the point wins; static and group controls
    // are never pressed.
    for (const DialogView::Control& c : view.controls) {
        const bool pressable = c.kind == "button" || c.kind == "default" || c.kind == "checkbox" ||
                               c.kind == "radio" || c.kind == "list";
        if (!pressable || !c.enabled || x < c.rect.left || x >= c.rect.right || y < c.rect.top ||
            y >= c.rect.bottom)
            continue;
        if (c.kind != "list") {
            out = DialogAction::Click(c.id);
            return true;
        }
        // Rows start one pixel below the top: y = top+1 is row topIndex, and y =
        // top+1+kListItemHeight is the next row.
        const int index = c.topIndex + (y - c.rect.top - 1) / kListItemHeight;
        // A point below the last item fails without trying later controls.
        if (index < 0 || index >= static_cast<int>(c.items.size())) return false;
        out = clicks >= 2 ? DialogAction::DoubleClick(c.id, index)
                          : DialogAction::Select(c.id, index);
        return true;
    }
    return false;
}

uint32_t DialogView::Pixel(int x, int y) const {
    // Row-major; a point outside the picture reads 0xFFFFFFFF.
    if (x < 0 || y < 0 || x >= width || y >= height) return 0xFFFFFFFF;
    return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
}

// x and y are relative to the control's own top-left corner.
uint32_t DialogView::Pixel(int controlId, int x, int y) const {
    const Control* c = Find(controlId);
    if (!c || x < 0 || y < 0 || x >= c->rect.right - c->rect.left ||
        y >= c->rect.bottom - c->rect.top)
        return 0xFFFFFFFF;
    return Pixel(c->rect.left + x, c->rect.top + y);
}

INT_PTR DialogBoxIndirectParam(HINSTANCE, const DialogTemplate& t, HWND owner, DLGPROC proc,
                               LPARAM param) {
    // Without a procedure or a window the call fails with -1 and nothing is recorded.
    if (!proc) return -1;
    HWND dialog = CreateDialogWindows(t, owner);
    if (!dialog) return -1;
    {
        std::lock_guard<std::recursive_mutex> lock(gDialogMutex);
        Dialogs()[dialog].proc = proc;
    }
    HWND first = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(gDialogMutex);
        const auto& controls = Dialogs()[dialog].controls;
        if (!controls.empty()) first = controls.front();
    }
    // wParam carries the first control in template order, or null when there are none.
    SendMessage(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);

    DialogScript::Shown record;
    // A dialog ended during WM_INITDIALOG is never shown or snapshotted on opening.
    record.seen = !Ended(dialog);
    if (record.seen) {
        ShowWindow(dialog, SW_SHOW);
        record.opened = Snapshot(dialog);
    }
    int fallbacks = 0;
    while (!Ended(dialog)) {
        MSG msg;
        bool quit = false;
        // Ended is checked before each message, so messages that follow EndDialog stay queued for
        // the caller's own loop.
        while (!Ended(dialog) && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // The loop that asked to quit sees the request again.
                PostQuitMessage(static_cast<int>(msg.wParam));
                quit = true;
                break;
            }
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        if (Ended(dialog)) break;
        if (quit) {
            EndDialog(dialog, IDCANCEL);
            break;
        }
        DialogAction action;
        // Each round drains the messages first, then asks for one user action and applies it.
        if (!NextUserAction(Snapshot(dialog), action)) {
            // Nobody answers: Enter, then Escape, then the dialog is closed.
            if (fallbacks == 2) {
                EndDialog(dialog, IDCANCEL);
                break;
            }
            // The fallback count is never reset: the third time over the dialog's life that nobody
            // answers, it closes with IDCANCEL.
            action = fallbacks++ == 0 ? DialogAction::Enter() : DialogAction::Escape();
        }
        Apply(dialog, action, record.answers);
    }
    INT_PTR result = 0;
    Ended(dialog, &result);
    // Taken before ForgetDialog, while the dialog's state still exists.
    record.closing = Snapshot(dialog);
    record.result = result;
    // A snapshot of a dialog that was not found carries id 0, so the template id stands in.
    if (record.opened.id == 0) record.opened.id = t.id;
    if (record.closing.id == 0) record.closing.id = t.id;
    ForgetDialog(dialog);
    DestroyWindow(dialog);
#ifdef WARDHALL_HAVE_SDL
    if (GetBackend().Kind() == BackendKind::Sdl) SdlDialogClosed();
#endif
    // Only headless runs log and record the showing.
    if (GetBackend().Kind() == BackendKind::Headless) {
        OutputDebugString("dialog " + std::to_string(t.id) + " \"" + record.closing.title +
                          "\" ended with " + std::to_string(result) +
                          (record.seen ? "\n" : " before it was shown\n"));
        HeadlessDialogs().Record(std::move(record));
    }
    return result;
}

// Only marks the dialog; the modal loop notices and returns. An unknown dialog gives FALSE.
BOOL EndDialog(HWND dialog, INT_PTR result) {
    std::lock_guard<std::recursive_mutex> lock(gDialogMutex);
    auto it = Dialogs().find(dialog);
    if (it == Dialogs().end()) return FALSE;
    it->second.ended = true;
    it->second.result = result;
    return TRUE;
}

HWND GetDlgItem(HWND dialog, int id) {
    std::lock_guard<std::recursive_mutex> lock(gDialogMutex);
    auto it = Dialogs().find(dialog);
    if (it == Dialogs().end()) return nullptr;
    for (HWND hwnd : it->second.controls) {
        const ControlState* c = ControlOf(hwnd);
        if (c && c->id == id) return hwnd;
    }
    return nullptr;
}

int GetDlgCtrlID(HWND control) {
    std::lock_guard<std::recursive_mutex> lock(gDialogMutex);
    const ControlState* c = ControlOf(control);
    return c ? c->id : 0;
}

BOOL SetDlgItemText(HWND dialog, int id, const char* text) {
    HWND control = GetDlgItem(dialog, id);
    return control ? SetWindowText(control, text) : FALSE;
}

UINT GetDlgItemText(HWND dialog, int id, char* buffer, int bufferMax) {
    HWND control = GetDlgItem(dialog, id);
    if (!control) {
        // A missing control still leaves an empty string in the buffer.
        if (buffer && bufferMax > 0) buffer[0] = '\0';
        return 0;
    }
    return static_cast<UINT>(GetWindowText(control, buffer, bufferMax));
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND control = GetDlgItem(dialog, id);
    if (!control) return FALSE;
    SendMessage(control, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    return control ? static_cast<UINT>(SendMessage(control, BM_GETCHECK, 0, 0)) : 0;
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND control = GetDlgItem(dialog, id);
    return control ? SendMessage(control, message, wParam, lParam) : 0;
}

// There is never a help viewer: the request is logged, recorded when headless, and FALSE is
// returned.
BOOL WinHelp(HWND, const char* helpFile, UINT command, uintptr_t data) {
    OutputDebugString(std::string("WinHelp: no help viewer for ") + (helpFile ? helpFile : "") +
                      " context " + std::to_string(data) + "\n");
    if (GetBackend().Kind() == BackendKind::Headless)
        HeadlessDialogs().RecordHelp({helpFile ? helpFile : "", command, data});
    return FALSE;
}

// ---- the headless script ----------------------------------------------------------------------

void DialogScript::Queue(int dialogId, const std::vector<DialogAction>& actions) {
    // Actions are appended under a template id and shared by every later showing of a dialog with
    // that id, in order.
    std::lock_guard<std::mutex> lock(mutex_);
    auto& queue = queued_[dialogId];
    queue.insert(queue.end(), actions.begin(), actions.end());
}

bool DialogScript::Next(int dialogId, DialogAction& out) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = queued_.find(dialogId);
    // An empty queue lets DialogBoxIndirectParam fall back to Enter, then Escape.
    if (it == queued_.end() || it->second.empty()) return false;
    out = it->second.front();
    it->second.pop_front();
    return true;
}

void DialogScript::Record(Shown shown) {
    std::lock_guard<std::mutex> lock(mutex_);
    shown_.push_back(std::move(shown));
}

void DialogScript::RecordHelp(HelpRequest request) {
    std::lock_guard<std::mutex> lock(mutex_);
    help_.push_back(std::move(request));
}

std::vector<DialogScript::Shown> DialogScript::History() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return shown_;
}

std::vector<DialogScript::HelpRequest> DialogScript::Help() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return help_;
}

void DialogScript::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Clears queued actions, recorded showings and help requests together.
    queued_.clear();
    shown_.clear();
    help_.clear();
}

DialogScript& HeadlessDialogs() {
    // Never destroyed, so the script outlives static destructors that may still show dialogs.
    static auto* script = new DialogScript;
    return *script;
}

}  // namespace plat
