/*
 * Edits the game's key bindings, one owner-drawn field per binding that shows its key's name.
 * Clicking an enabled field selects it, and the next bindable key pressed is stored both in the
 * row and in the screen's binding copy. RecountConflicts keeps a count for each row of how many
 * enabled rows share its key; rows that cross between one user and several are flagged and
 * repainted, and owner drawing shows shared keys in red. Leaving through OK or a tab click is
 * refused while any key is shared.
 */
#include <cstring>

#include "core/game_settings.h"
#include "game/game_state.h"
#include "graphics/aa_font.h"
#include "graphics/canvas.h"
#include "menus/config_pages.h"
#include "platform/virtual_keys.h"
#include "windows/button.h"
#include "windows/interface_fonts.h"
#include "windows/mouse_man.h"
#include "windows/resource32.h"
#include "windows/string_ids.h"
#include "windows/win_man.h"

namespace {

constexpr int kHelpTopic = 730;
// The name buffer holds this many characters plus the terminator.
constexpr int kKeyNameChars = 25;
// Rows of the two bindings that may share a key.
constexpr int kEyeLevelRow = 3;
constexpr int kLookForwardRow = 10;

// The key field of each binding, in binding order.
constexpr int kFieldIds[KeyConfigDlg::kRowCount] = {2075, 2076, 2077, 2088, 2078, 2079,
                                                    2080, 2081, 2082, 2083, 2089, 2084,
                                                    2085, 2090, 2086, 2087, 2111};

}  // namespace

KeyConfigDlg::KeyConfigDlg(ConfigScreen& screen)
    : ConfigPage(screen, kKeyPageTemplate, kHelpTopic) {}

// OnKeyDown ignores keys outside these ranges, so they never become a binding.
bool KeyConfigDlg::IsBindableKey(int key) {
    // Not the Windows and menu keys, the function keys, Num Lock or Scroll Lock.
    return (key >= 8 && key <= 41) || (key >= 45 && key <= 90) || (key >= 94 && key <= 111) ||
           (key >= 146 && key <= 223);
}

// Rebuilds every row from the screen's binding copy. The redraw flags raised along the way are
// cleared at the end, so RepaintChangedRows has nothing queued.
void KeyConfigDlg::SetControls() {
    rows_ = {};
    rowCount_ = kRowCount;
    const uint8_t* copy = screen_.KeyBindings();
    for (int i = 0; i < rowCount_; ++i) {
        rows_[i].field = GetDlgItem(kFieldIds[i]);
        if (rows_[i].field != nullptr) rows_[i].field->SetOwnerDraw();
        rows_[i].code = copy[i];
        SetKeyName(i);
    }
    RecountConflicts();
    for (auto& row : rows_)
        row.redraw = 0;
}

// Looks up the key's name as string kStrKeyNameFirst plus the code's low byte, and flags the row
// for repaint.
void KeyConfigDlg::SetKeyName(int row) {
    KeyBindingRow& r = rows_[row];
    if (r.field == nullptr) return;
    char name[kKeyNameChars + 1] = {};
    if (pgRes != nullptr) pgRes->GetString(kStrKeyNameFirst + (r.code & 0xFF), name, sizeof name);
    r.field->SetText(name, 0);
    r.redraw |= 1;
}

void KeyConfigDlg::RecountConflicts() {
    // One counter for each possible key code.
    int counters[256] = {};
    auto counted = [&](const KeyBindingRow& r) {
        return r.field != nullptr && r.field->IsEnabled();
    };
    // Disabled or missing fields are not counted and keep their old counts.
    for (int i = 0; i < rowCount_; ++i) {
        if (!counted(rows_[i])) continue;
        ++counters[rows_[i].code & 0xFF];
        rows_[i].previousUseCount = rows_[i].useCount;
    }
    for (int i = 0; i < rowCount_; ++i)
        if (counted(rows_[i]))
            rows_[i].useCount = static_cast<uint8_t>(counters[rows_[i].code & 0xFF]);
    // Eye level and look forward may share a key as long as no third binding uses it.
    KeyBindingRow& eye = rows_[kEyeLevelRow];
    KeyBindingRow& look = rows_[kLookForwardRow];
    // A count of exactly 2 with equal codes means the two share the key with no other row, so both
    // drop to 1.
    if (eye.code == look.code && eye.useCount == 2) {
        eye.useCount = 1;
        look.useCount = 1;
    }
    // Only rows crossing between one user and several change colour, so only they are flagged.
    for (int i = 0; i < rowCount_; ++i) {
        KeyBindingRow& r = rows_[i];
        if ((r.useCount > 1 && r.previousUseCount == 1) ||
            (r.useCount == 1 && r.previousUseCount > 1))
            r.redraw = 1;
    }
}

int KeyConfigDlg::RowOfField(const Window* field) const {
    for (int i = 0; i < rowCount_; ++i)
        if (field != nullptr && rows_[i].field == field) return i;
    return -1;
}

// Shows the conflict message once, for the first shared row found, and returns 1; returns 0 when
// no row shares its key.
int KeyConfigDlg::HasConflicts() {
    for (int i = 0; i < rowCount_; ++i) {
        if (rows_[i].useCount <= 1) continue;
        ShowMessage(kStrConflictText, kStrConflictCaption);
        SetFocus();
        return 1;
    }
    return 0;
}

// Draws a one-pixel frame just outside the field, straight on the screen; row -1 draws nothing.
void KeyConfigDlg::DrawOutline(int row, const Color24& colour) {
    if (row < 0 || rows_[row].field == nullptr || pgWinMan == nullptr) return;
    const Rect r = rows_[row].field->WindowRect();
    Canvas* screen = pgWinMan->BeginPaint(nullptr);
    if (screen != nullptr) {
        screen->SetColor(colour.Rgb());
        screen->fillFlag = 0;
        screen->Rectangle(r.left - 1, r.top - 1, r.right + 1, r.bottom + 1);
    }
    pgWinMan->EndPaint();
}

// The old selection's frame is redrawn in the field colour before the new row gets the selection
// colour; -1 only clears the selection.
void KeyConfigDlg::SelectRow(int row) {
    if (row == selected_) return;
    DrawOutline(selected_, fieldColour_);
    selected_ = row;
    if (row >= 0) DrawOutline(row, selectionColour_);
}

// Flags are cleared even for hidden fields, which are not painted.
void KeyConfigDlg::RepaintChangedRows() {
    for (int i = 0; i < rowCount_; ++i) {
        if (!rows_[i].redraw) continue;
        if (rows_[i].field != nullptr && rows_[i].field->IsVisible()) rows_[i].field->Paint();
        rows_[i].redraw = 0;
    }
}

void KeyConfigDlg::OnKeyDown(int key) {
    // With no row selected, or a key outside IsBindableKey, no binding changes.
    if (selected_ >= 0 && IsBindableKey(key)) {
        rows_[selected_].code = key;
        screen_.KeyBindings()[selected_] = static_cast<uint8_t>(key);
        SetKeyName(selected_);
        RecountConflicts();
        RepaintChangedRows();
    }
    if (key == plat::VK_F1) OnHelp();
}

void KeyConfigDlg::OnChar(int ch) {
    // Tab and Esc were taken as the selected row's key by the key-down before this.
    if (ch == 9) {
        // Tab moves focus as in any dialog, then the mouse is centred on the newly focused control
        // if it belongs to this page: a width of 51 puts it 26 pixels in.
        Dialog::OnChar(ch);
        Window* focus = pgWinMan != nullptr ? pgWinMan->InFocus() : nullptr;
        if (focus == nullptr || focus == this || !focus->IsDescendedFrom(this)) return;
        if (MouseMan* mouse = Mouse())
            mouse->SetMousePos(focus->Left() + (focus->Width() + 1) / 2,
                               focus->Top() + (focus->Height() + 1) / 2);
        return;
    }
    ConfigPage::OnChar(ch);
}

void KeyConfigDlg::OnLBDown(int x, int y) {
    // A tab click leaves the page only when no key is shared; otherwise the current tab is chosen
    // again.
    if (screen_.HitTab(x, y) >= 0) {
        if (HasConflicts())
            screen_.SetNextTab(screen_.CurrentTab());
        else
            EndDialog(0);
        return;
    }
    for (int i = 0; i < rowCount_; ++i) {
        Window* field = rows_[i].field;
        if (field == nullptr || !field->IsEnabled()) continue;
        const Rect r = field->WindowRect();
        if (x < r.left || x > r.right || y < r.top || y > r.bottom) continue;
        // Clicking the selected field again deselects it.
        SelectRow(i == selected_ ? -1 : i);
        return;
    }
    // A click away from every enabled field clears the selection.
    SelectRow(-1);
}

void KeyConfigDlg::OnOwnerDraw(odstruct* request) {
    if (request == nullptr || pgWinMan == nullptr) return;
    const int row = RowOfField(request->window);
    Canvas* screen = pgWinMan->BeginPaint(nullptr);
    if (screen != nullptr) {
        // Fills the field dark, frames it in the selection or field colour, then draws the key
        // name.
        screen->SetColorRGB(16, 16, 16);
        screen->fillFlag = 1;
        screen->Rectangle(request->left, request->top, request->right, request->bottom);
        screen->SetColor((row >= 0 && row == selected_ ? selectionColour_ : fieldColour_).Rgb());
        screen->fillFlag = 0;
        screen->Rectangle(request->left - 1, request->top - 1, request->right + 1,
                          request->bottom + 1);
        const char* text = request->window != nullptr ? request->window->GetText() : nullptr;
        if (text != nullptr && text[0] != '\0') {
            // A key used by exactly one row is drawn in the control text colour; any other count,
            // or a field that belongs to no row, is drawn in red.
            if (row >= 0 && rows_[row].useCount == 1)
                screen->SetColor(GetControlColors().entry[3].Rgb());
            else
                screen->SetColorRGB(255, 0, 0);
            AAFont* font = gDialogFont;
            if (font != nullptr) {
                screen->penX = request->left + 10;
                screen->penY = request->top + 2;
                font->DrawText(screen, text, 0);
            }
        }
    }
    pgWinMan->EndPaint();
}

void KeyConfigDlg::OnCommand(Window* sender, int code) {
    if (sender == nullptr) return;
    // OK applies the settings and closes only when no key is shared.
    if (sender->GetID() == kConfigOk) {
        if (!HasConflicts()) {
            screen_.ApplySettings(ConfigScreen::kApply);
            EndDialog(0);
        }
    } else {
        ConfigPage::OnCommand(sender, code);
    }
    // Key presses keep reaching the page after a button was used.
    if (sender->Type() == kTypeButton && !IsEnded()) {
        // A button holding focus capture releases it before the page takes focus back.
        if (pgWinMan != nullptr && pgWinMan->FocusCapture() == sender) sender->ReleaseFocus();
        SetFocus();
    }
}

// The binding copy seeds a buffer that is passed to gGameState.ResetKeyBindings, and the result
// becomes the page's copy.
void KeyConfigDlg::SetDefaults() {
    uint8_t* copy = screen_.KeyBindings();
    uint8_t defaults[kKeyBindingBytes];
    std::memcpy(defaults, copy, kKeyBindingBytes);
    gGameState.ResetKeyBindings(defaults);
    std::memcpy(copy, defaults, kKeyBindingBytes);
    for (int i = 0; i < rowCount_; ++i) {
        if (rows_[i].code == copy[i]) continue;
        rows_[i].code = copy[i];
        // A changed row restarts at one use, so RecountConflicts sees it cross to several and
        // flags it if its default key is shared.
        rows_[i].useCount = 1;
        SetKeyName(i);
    }
    RecountConflicts();
    RepaintChangedRows();
}
