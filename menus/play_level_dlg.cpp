/*
 * Asks, in a modal dialog, for the play level of the player being begun and returns it through
 * Level. The constructor copies at most kNameSize - 1 characters of the name and sizes the dialog.
 * Init fills in the joined explanation text, the name and the radio buttons. OnCommand sets level_
 * from the Entertainment button on OK, or to -1 on Cancel.
 */
#include "menus/play_level_dlg.h"

#include <cstring>
#include <memory>

#include "graphics/canvas.h"
#include "menus/dialog_item_colors.h"
#include "windows/radio.h"
#include "windows/string_ids.h"
#include "windows/string_runs.h"
#include "windows/win_man.h"

namespace {}  // namespace

PlayLevelDlg::PlayLevelDlg(const char* name) : Dialog(kPlayLevelTemplate, nullptr, nullptr) {
    if (name != nullptr) std::memcpy(name_, name, strnlen(name, sizeof name_ - 1));
    MakeNonMoveable();
    // Sized to the screen first, so that the height is the screen's; then the tiled face, its
    // units, its place and its width.
    const Canvas* screen = WinScreen();
    if (screen != nullptr)
        Customize(nullptr, 1, nullptr, 0, 0, 0, 0, screen->width, screen->height);
    Customize(nullptr, 1, nullptr, 8, 16, 0, kPlayLevelTop, kPlayLevelWidth, 0);
}

int PlayLevelDlg::Run(const char* name) {
    PlayLevelDlg dialog(name);
    (void)dialog.DoModal();
    // level_ starts at -1, so a dialog closed without OK also returns -1.
    return dialog.Level();
}

void PlayLevelDlg::Init() {
    Center();
    // The buffer holds the joined run plus its terminating zero; the zero written first leaves an
    // empty text when nothing is joined.
    const int length = StringRunLength(kStrPlayLevelTextFirst, -1);
    auto text = std::make_unique<char[]>(static_cast<size_t>(length) + 1);
    text[0] = '\0';
    int joined = 0;
    (void)JoinStrings(kStrPlayLevelTextFirst, -1, text.get(), length + 1, &joined);
    if (Window* explanation = GetDlgItem(kPlayLevelExplanationId))
        explanation->SetText(text.get(), 0);
    if (Window* name = GetDlgItem(kPlayLevelNameId)) name->SetText(name_, 0);
    if (Radio* entertainment = Item<Radio>(kPlayLevelEntertainmentId)) entertainment->SetState(1);
    if (Radio* gamer = Item<Radio>(kPlayLevelGamerId)) gamer->SetState(0);
    SetDialogItemColors(this, kPlayLevelItemColors);
}

void PlayLevelDlg::OnCommand(Window* sender, int /*code*/) {
    if (sender == nullptr) return;
    const int id = sender->GetID();
    if (id == kIdOK) {
        const Radio* entertainment = Item<Radio>(kPlayLevelEntertainmentId);
        // Gamer (1) is taken whenever the Entertainment button is missing or off.
        level_ = entertainment != nullptr && entertainment->GetState() != 0 ? 0 : 1;
        EndDialog(1);
    } else if (id == kIdCancel) {
        level_ = -1;
        EndDialog(0);
    }
}
