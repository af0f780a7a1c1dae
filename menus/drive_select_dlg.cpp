/*
 * Edits which drive letter each game disc is mapped to, with one row per disc: an owner-drawn
 * letter field and up and down arrow buttons. SetControls copies the stored letters into the
 * fields and counts the rows as discCount. The arrows step a field's letter through the cdDrives
 * list. OK writes the shown letters back into discMap before the page's own handling. Control ids
 * come in three blocks of kMaxDiscs, one per kind, and disc d uses offset d in each block.
 */
#include <cstring>

#include "core/game_settings.h"
#include "graphics/aa_font.h"
#include "graphics/canvas.h"
#include "menus/config_pages.h"
#include "windows/button.h"
#include "windows/interface_fonts.h"
#include "windows/win_man.h"

namespace {

constexpr int kHelpTopic = 742;
// Down arrows, up arrows and letter fields each take kMaxDiscs consecutive ids from these starts;
// disc d's controls are first + d.
constexpr int kDownFirst = 2800;
constexpr int kUpFirst = 2810;
constexpr int kFieldFirst = 2820;

// True for ids first through first + kMaxDiscs - 1; with 2810 as first, id 2810 is disc 0 of the
// up arrows.
bool InRange(int id, int first) {
    return id >= first && id < first + kMaxDiscs;
}

}  // namespace

DriveSelectDlg::DriveSelectDlg(ConfigScreen& screen, int templateId)
    : ConfigPage(screen, templateId, kHelpTopic) {}

// Returns the drive after (forward nonzero) or before current in the list, wrapping at both ends,
// or the first drive when current is zero or not listed. It returns 0 only when the list is empty.
// With drives "DEF", 'F' forward gives 'D', 'D' backward gives 'F' and 'X' gives 'D'.
char DriveSelectDlg::StepLetter(const char* drives, char current, int forward) {
    // strnlen keeps the count inside the settings field when that field holds no zero.
    const int count = static_cast<int>(strnlen(drives, sizeof GameSettings::cdDrives));
    // Without CD-ROM drives there is no letter to go to: the field keeps its letter.
    if (count == 0) return 0;
    const char* at =
        current != '\0' ? static_cast<const char*>(std::memchr(drives, current, count)) : nullptr;
    if (at == nullptr) return drives[0];
    const int i = static_cast<int>(at - drives);
    return drives[forward ? (i + 1) % count : (i + count - 1) % count];
}

// Shows each disc's letter as "X:" and stops at the first absent or disabled field, so discCount
// becomes the number of consecutive usable rows from disc 0; OnCommand later reads back only that
// many.
void DriveSelectDlg::SetControls() {
    GameSettings& s = *pgUserSettings;
    int count = 0;
    for (int d = 0; d < kMaxDiscs; ++d) {
        Window* field = GetDlgItem(kFieldFirst + d);
        if (field == nullptr || !field->IsEnabled()) break;
        const char text[3] = {s.discMap[d], ':', '\0'};
        field->SetText(text, 0);
        ++count;
    }
    s.discCount = count;
}

void DriveSelectDlg::OnCommand(Window* sender, int code) {
    if (sender != nullptr && sender->GetID() == kConfigOk) {
        GameSettings& s = *pgUserSettings;
        // Only the first character of each field is kept; an empty field leaves the stored letter
        // as it was.
        for (int d = 0; d < s.discCount && d < kMaxDiscs; ++d) {
            Window* field = GetDlgItem(kFieldFirst + d);
            const char* text = field != nullptr ? field->GetText() : nullptr;
            if (text != nullptr && text[0] != '\0') s.discMap[d] = text[0];
        }
    }
    // The letters are stored before the base page handles OK.
    ConfigPage::OnCommand(sender, code);
}

void DriveSelectDlg::OnPageCommand(Window* /*sender*/, int id, int code) {
    if (code != Button::kClicked) return;
    // Id 2812, for example, is an up arrow (2812 - 2810 = 2), so field 2822 steps backward; down
    // arrows step forward.
    const bool down = InRange(id, kDownFirst);
    if (!down && !InRange(id, kUpFirst)) return;
    const int d = id - (down ? kDownFirst : kUpFirst);
    Window* field = GetDlgItem(kFieldFirst + d);
    if (field == nullptr) return;
    const char* text = field->GetText();
    const char letter =
        StepLetter(pgUserSettings->cdDrives, text != nullptr ? text[0] : '\0', down ? 1 : 0);
    // An empty drive list leaves the field untouched.
    if (letter == 0) return;
    const char shown[3] = {letter, ':', '\0'};
    field->SetText(shown, 0);
    field->Paint();
}

void DriveSelectDlg::OnOwnerDraw(odstruct* request) {
    if (request == nullptr || pgWinMan == nullptr || (request->state & kOwnerDrawDisabled)) return;
    const int id = request->controlId;
    const bool isField = InRange(id, kFieldFirst);
    const bool up = InRange(id, kUpFirst);
    if (!isField && !up && !InRange(id, kDownFirst)) return;
    // Fields always look sunken; arrow buttons look sunken only while pressed.
    const bool pressed = !isField && (request->action & Button::kDrawPressed);
    Canvas* screen = pgWinMan->BeginPaint(nullptr);
    if (screen != nullptr) {
        const Rect inside(request->left + 1, request->top + 1, request->right - 1,
                          request->bottom - 1, 0);
        if (isField || pressed)
            LowerRect(screen, inside);
        else
            RaiseRect(screen, inside);
        screen->SetColor(GetControlColors().entry[0].Rgb());
        screen->fillFlag = 1;
        screen->Rectangle(inside.left + 1, inside.top + 1, inside.right - 1, inside.bottom - 1);
        if (isField) {
            const char* text = request->window != nullptr ? request->window->GetText() : nullptr;
            AAFont* font = gDialogFont;
            if (text != nullptr && font != nullptr) {
                const int w = request->right - request->left + 1;
                const int h = request->bottom - request->top + 1;
                screen->SetColorRGB(255, 255, 255);
                // Centres the text in the control: with left 10, right 49 and text 20 pixels wide,
                // w is 40 and penX is 11 + 21 / 2 = 21.
                screen->penX = request->left + 1 + (w - font->TextWidth(text) + 1) / 2;
                screen->penY = request->top + 1 + (h - font->LineHeight() + 1) / 2;
                font->DrawText(screen, text, 0);
            }
        } else {
            // A tip and rows of 3, 5 and 7 pixels, then a stem 3 wide and 4 high.
            const int shift = pressed ? 1 : 0;
            // A pressed arrow moves one pixel right and one pixel down.
            const int cx = (request->left + request->right) / 2 + shift;
            const int height = 8;
            const int top = (request->top + request->bottom) / 2 - height / 2 + shift;
            screen->SetColorRGB(0, 0, 0);
            for (int row = 0; row < height; ++row) {
                const int y = up ? top + row : top + height - 1 - row;
                // Rows 0 to 3 have half-widths 0 to 3 and form the tip; the remaining four rows
                // have half-width 1 and form the stem. An up arrow draws row 0 at the top, a down
                // arrow at the bottom.
                const int half = row < 4 ? row : 1;
                screen->Rectangle(cx - half, y, cx + half, y);
            }
        }
    }
    // Paired with BeginPaint above and reached whether or not a canvas came back.
    pgWinMan->EndPaint();
}
