/*
 * The console panel slides down from the top edge of the game screen. The constructor uses the
 * screen width to choose an outline and a button table, and places each picture button at its open
 * position. It also hides the chat button. Pointer input opens the panel. F1 shows help, and any
 * other key goes to the parent window. A command from any sender first stops running speech and
 * then runs one action. The dialog actions call CloseForDialog first, which records whether the
 * console was locked open and closes it. Reopen or AfterGameDialog then restores that state.
 * Movies play over a grabbed copy of the whole screen, and the copy is drawn back when the movie
 * ends.
 */
#include "interface/console_panel.h"

#include <cstring>
#include <memory>
#include <string>

#include "core/debug_log.h"
#include "core/run_flags.h"
#include "game/data_files.h"
#include "game/game_events.h"
#include "game/game_host.h"
#include "game/game_state.h"
#include "game/script_vm.h"
#include "graphics/canvas.h"
#include "interface/game_screen_host.h"
#include "interface/held_item_cursor.h"
#include "interface/image_button.h"
#include "interface/logo_movie.h"
#include "media/background_pause.h"
#include "media/movie_player.h"
#include "media/sound_3d.h"
#include "platform/virtual_keys.h"
#include "windows/resource32.h"
#include "windows/string_ids.h"
#include "windows/win_man.h"

#ifdef WARDHALL_PLANTED
#include "core/planted_faults.h"
#endif

namespace {

// The box style passed to Message_Box and the result that ExitGame treats as the Yes answer.
constexpr int kYesNoBox = 4;
constexpr int kAnswerYes = 6;
constexpr int kStringSize = 256;

// Passes the eight table values to HotQuad in table order.
HotQuad QuadOf(const int32_t (&q)[8]) {
    return HotQuad(q[0], q[1], q[2], q[3], q[4], q[5], q[6], q[7]);
}

bool GameRuns() {
    return gGameState.gameActive != 0;
}

// With no script VM this does nothing. With a VM, the speech channel is stopped when a sound
// system exists and is then marked unused with -1 in either case.
void StopSpeech() {
    if (pgScriptVM == nullptr) return;
    if (pgSound3D != nullptr) pgSound3D->Stop(pgScriptVM->speechChannel);
    pgScriptVM->speechChannel = -1;
}

// Gives an empty string when there is no resource object or when the lookup returns null.
std::string Text(int id) {
    if (pgRes == nullptr) return {};
    char buffer[kStringSize] = {};
    const char* text = pgRes->GetString(id, buffer, sizeof buffer);
    return text != nullptr ? text : "";
}

}  // namespace

const int32_t ConsolePanel::kWideShape[8] = {0, 0, 625, 0, 490, 135, 135, 135};
const int32_t ConsolePanel::kNarrowShape[8] = {0, 0, 500, 0, 392, 109, 110, 108};

const PanelButtonRow ConsolePanel::kNarrowButtons[kButtonCount] = {
    {kNewGame, "connew.gif", 51, 0, {7, 7, 127, 7, 105, 31, 7, 31}},
    {kHints, "conhint.gif", 159, 0, {29, 6, 88, 6, 88, 31, 4, 31}},
    {kHelp, "conhelp.gif", 250, 0, {4, 6, 61, 6, 86, 31, 4, 31}},
    {kExit, "conexit.gif", 316, 0, {5, 7, 127, 7, 127, 31, 27, 31}},
    {kSave, "consave.gif", 51, 36, {13, 2, 146, 2, 126, 26, 35, 26}},
    {kConfigure, "config.gif", 179, 36, {30, 1, 112, 1, 137, 26, 5, 26}},
    {kCredits, "concred.gif", 296, 36, {5, 2, 142, 2, 120, 26, 28, 26}},
    {kLoad, "conload.gif", 82, 67, {13, 2, 128, 2, 105, 26, 35, 36}},
    {kIntro, "conintro.gif", 283, 67, {8, 2, 124, 2, 102, 26, 31, 26}},
    {kChat, "conchat.gif", 189, 67, {30, 1, 93, 1, 118, 26, 5, 26}},
};

const PanelButtonRow ConsolePanel::kWideButtons[kButtonCount] = {
    {kNewGame, "connew.gif", 59, 0, {12, 8, 167, 8, 135, 40, 12, 40}},
    {kHints, "conhint.gif", 198, 0, {36, 8, 109, 8, 109, 40, 5, 40}},
    {kHelp, "conhelp.gif", 313, 0, {3, 8, 75, 8, 107, 40, 3, 40}},
    {kExit, "conexit.gif", 394, 0, {5, 8, 158, 8, 158, 40, 34, 40}},
    {kSave, "consave.gif", 65, 44, {10, 2, 186, 2, 154, 35, 41, 35}},
    {kConfigure, "config.gif", 223, 44, {37, 3, 139, 3, 171, 35, 5, 35}},
    {kCredits, "concred.gif", 364, 44, {10, 4, 184, 4, 153, 35, 39, 35}},
    {kLoad, "conload.gif", 101, 83, {16, 4, 161, 4, 132, 34, 44, 34}},
    {kIntro, "conintro.gif", 352, 83, {10, 2, 152, 2, 126, 33, 38, 33}},
    {kChat, "conchat.gif", 226, 83, {46, 2, 125, 2, 157, 34, 15, 34}},
};

// ---- construction ------------------------------------------------------------------------------

ConsolePanel::ConsolePanel(Window* parent) : SlidePanel(parent, kDockTop, "console.gif") {
    // The outline is placed at the panel's current position. OnOpened places it again once the
    // panel has slid open.
    const bool wide = WideScreen();
    shape_ = QuadOf(wide ? kWideShape : kNarrowShape);
    shape_.PlaceAt(Left(), Top());
    // The buttons sit where they are on the open console; the window starts closed.
    const int dx = open_.left - Left(), dy = open_.top - Top();
    for (const PanelButtonRow& row : wide ? kWideButtons : kNarrowButtons) {
#ifdef WARDHALL_PLANTED
        if (PlantedFault("uncreated-configure") && row.id == kConfigure) continue;
#endif
        // Each row's offset within the open panel is shifted by (dx, dy), so the button lands in
        // its row's place when the panel is open. Only the chat button's pointer is kept; the
        // others are found again through Button.
        auto* button = new ImageButton(this, row.id, row.x + dx, row.y + dy, row.picture,
                                       kButtonFrames, row.shape);
        if (row.id == kChat) chat_ = button;
    }
    // There is no one to chat with: the button never shows.
    if (chat_ != nullptr) {
        chat_->MakeHidden();
        chat_->Disable();
    }
}

ConsolePanel::~ConsolePanel() = default;

ImageButton* ConsolePanel::Button(int id) const {
    // Walks the child list and returns the first child with that ID, cast to ImageButton. Returns
    // null when no child has it, for example when that button was never created.
    for (Window* c = firstChild_; c != nullptr; c = c->NextSibling())
        if (c->GetID() == id) return static_cast<ImageButton*>(c);
    return nullptr;
}

// ---- the pointer -------------------------------------------------------------------------------

bool ConsolePanel::EdgeHit(int x, int y) {
    // While closed, only the closed-state rectangle counts as a hit.
    return closed_.Contains(x, y);
}

bool ConsolePanel::OpenHit(int x, int y) {
    // The outline is a four-cornered shape rather than the bounding rectangle, so the corners
    // beside the trapezoid do not count as hits.
    return shape_.Contains(x, y);
}

void ConsolePanel::OnLBDown(int, int) {
    // A press opens the panel only while the pointer hovers the edge; in any other state it is
    // ignored.
    if (State() == kHover) Open(1, 1);
}

void ConsolePanel::OnMouseMove(int, int) {
    // Any pointer move over the console drops the item held on the cursor.
    HeldItemCursor::Drop();
}

void ConsolePanel::OnKeyDown(int key) {
    // F1 shows this panel's help topic and is not passed on.
    if (key == plat::VK_F1) {
        OnHelp();
        return;
    }
    // The game screen's function keys work while the console has the focus.
    if (parent_ != nullptr) parent_->OnKeyDown(key);
}

void ConsolePanel::OnHelp() {
    (void)Host().ShowHelpTopic(this, kHelpTopic);
    Host().FlushKeyboard(0);
}

// ---- sliding -----------------------------------------------------------------------------------

void ConsolePanel::PreparePicture() {
    // Closes the movie device first. Then it records whether the chat dialog was showing, so
    // OnClosed can show it again, and hides it before the base class prepares the sliding picture.
    if (pgMoviePlayer != nullptr) (void)pgMoviePlayer->CloseMciDevice(1);
    chatWasShown_ = GetGameScreenHost().ChatDialogShown();
    GetGameScreenHost().HideChatDialog();
    SlidePanel::PreparePicture();
}

void ConsolePanel::OnOpened() {
    // Re-places the outline at the open position so OpenHit tests where the panel now lies.
    shape_.PlaceAt(Left(), Top());
}

void ConsolePanel::OnClosed() {
    // Restores the chat dialog only if PreparePicture found it showing.
    if (chatWasShown_ != 0) GetGameScreenHost().ShowChatDialog();
}

// ---- the buttons -------------------------------------------------------------------------------

void ConsolePanel::OnCommand(Window* sender, int) {
    if (sender == nullptr) return;
    // Speech stops before any action, including a click on an unknown ID.
    StopSpeech();
    // A locked console (no game running) refuses the closes below and stays open.
    switch (sender->GetID()) {
        case kLoad:
            LoadGame();
            break;
        case kSave:
            SaveGame();
            break;
        case kCredits:
            // Credits, intro, help and chat close the console directly. Load, save, new game,
            // configure and exit go through CloseForDialog instead.
            Close(1);
            PlayCredits();
            break;
        case kIntro:
            Close(1);
            PlayIntro();
            break;
        case kHints:
            ShowHints();
            break;
        case kConfigure:
            Configure();
            break;
        case kHelp:
            Close(1);
            (void)Host().ShowHelpTopic(this, kContentsTopic);
            Host().FlushKeyboard(0);
            break;
        case kExit:
            ExitGame();
            break;
        case kNewGame:
            NewGame();
            break;
        case kChat:
            Close(1);
            GetGameScreenHost().ToggleChatDialog();
            break;
        default:
            break;
    }
}

ConsolePanel::Hidden ConsolePanel::CloseForDialog() {
    // Records the restore_ value and whether the console was locked open, so Reopen can restore
    // both.
    const Hidden before{restore_, State() == kLockedOpen};
    // Opened over the title while the program was not active, the console saved nothing under
    // it and has nothing to slide away over: the title is drawn again without it, or the console
    // would stand behind the dialog.
    const bool nothingUnder = SaveUnder() == nullptr && IsVisible() && !GameRuns();
    // Unlocks first, because a locked console refuses Close.
    if (before.locked) Unlock();
    Close(1);
    if (nothingUnder && host_ != nullptr) host_->ShowTitlePicture(0);
    return before;
}

void ConsolePanel::Reopen(const Hidden& before) {
    // A console that was not locked open stays closed after the dialog. A locked one gets back its
    // restore_ value before it opens, and is locked again after opening.
    if (!before.locked) return;
    restore_ = before.saveUnder;
    Open(1, 1);
    Lock();
}

// ---- the actions -------------------------------------------------------------------------------

void ConsolePanel::NewGame() {
    const Hidden before = CloseForDialog();
    AfterGameDialog(GetGameScreenHost().RunNewGameDialog(), before, false);
}

void ConsolePanel::LoadGame() {
    const Hidden before = CloseForDialog();
    AfterGameDialog(GetGameScreenHost().RunLoadGameDialog(), before, true);
}

void ConsolePanel::AfterGameDialog(int began, const Hidden& before, bool loaded) {
    // Zero means no game began, for example when the dialog was cancelled, so the console returns
    // to how it was.
    if (began == 0) {
        Reopen(before);
    } else {
        if (host_ != nullptr) {
            // Ends modal travel first. Only a loaded game resets the travel panel, and play mode
            // is entered last.
            host_->EndModalTravel();
            if (loaded) host_->ResetTravelPanel();
            host_->EnterPlayMode();
        }
        // The console was locked open over the title with nothing saved under it: a scene
        // without a picture of its own would go on showing it.
        if (before.locked && host_ != nullptr && gGameState.Byte(kSceneActiveOffset) != 0) {
            host_->ShowTitlePicture(0);
            if (pgWinMan != nullptr && pgWinMan->Root() != nullptr) pgWinMan->Root()->OnRefresh(1);
        }
    }
    // Runs on both paths, so keys pressed during the dialog are not handled afterwards.
    Host().FlushKeyboard(0);
}

void ConsolePanel::SaveGame() {
    const Hidden before = CloseForDialog();
    // A result of zero reopens a console that was locked open. Any other result leaves it closed.
    if (GetGameScreenHost().RunSaveGameDialog() == 0) Reopen(before);
    Host().FlushKeyboard(0);
}

void ConsolePanel::Configure() {
    const Hidden before = CloseForDialog();
    // The background is paused only while the configuration screen runs. The console is then
    // repainted.
    PauseBackground();
    Host().RunConfigScreen();
    ResumeBackground();
    OnRefresh(1);
    if (before.locked) {
        // When the console was locked open, the whole window tree is repainted before the console
        // is opened and locked again over it.
        if (pgWinMan != nullptr && pgWinMan->Root() != nullptr) pgWinMan->Root()->OnRefresh(1);
        Reopen(before);
    }
    Host().FlushKeyboard(0);
}

void ConsolePanel::ShowHints() {
    // Hints exist only during a game. Without one, the button only flushes the keyboard. This path
    // does not unlock the console, so Close is refused when it is locked open.
    if (GameRuns()) {
        PauseBackground();
        Close(1);
        (void)RunHintScreen();
        OnRefresh(1);
        // The root is repainted only when the console is still locked open after the hint screen.
        if (State() == kLockedOpen && pgWinMan != nullptr && pgWinMan->Root() != nullptr)
            pgWinMan->Root()->OnRefresh(1);
        ResumeBackground();
    }
    Host().FlushKeyboard(0);
}

void ConsolePanel::ExitGame() {
    // Both strings are fetched before the console closes. Either may be empty if the resource
    // lookup fails.
    const std::string text = Text(kStrExitQuestion);
    const std::string caption = Text(kStrGameTitle);
    const Hidden before = CloseForDialog();
    PauseBackground();
    // Yes clears the background pause instead of resuming it, stops the script VM, sets the quit
    // flag and returns without flushing the keyboard. Any other answer restores the console and
    // resumes the background.
    if (Message_Box(text.c_str(), caption.c_str(), kYesNoBox) == kAnswerYes) {
        ClearBackgroundPause();
        if (host_ != nullptr) host_->EndModalTravel();
        if (pgScriptVM != nullptr) pgScriptVM->stopFlag = 1;
        // The player chose to leave without saving: the resume save goes with the run.
        gKeepResumeSave = 0;
        gQuitGame = 1;
        return;
    }
    Reopen(before);
    ResumeBackground();
}

// ---- the movies --------------------------------------------------------------------------------

void ConsolePanel::PlayOverScreen(const char* path, int mciOpenOption) {
    // Without a movie player, the call does nothing and the screen is not grabbed.
    if (pgMoviePlayer == nullptr) return;
    char buffer[kMoviePathSize] = {};
    const size_t length = std::strlen(path);
    // The buffer needs room for the path plus its terminating NUL. A longer path is logged and
    // skipped rather than cut short.
    if (length >= sizeof buffer) {
        DebugPrint(1, "ConsolePanel: the movie path %s is too long\n", path);
        return;
    }
    std::memcpy(buffer, path, length + 1);
    std::unique_ptr<Canvas> saved;
    if (pgWinMan != nullptr) {
        Canvas* screen = pgWinMan->BeginPaint(nullptr);
        // Grabs the full screen, with inclusive corners from (0, 0) to (width-1, height-1). If the
        // grab fails, saved stays null and the screen is not restored.
        if (screen != nullptr) saved = screen->Grab(0, 0, screen->width - 1, screen->height - 1);
        pgWinMan->EndPaint();
    }
    (void)pgMoviePlayer->PlayMovie(buffer, 0, mciOpenOption, 0);
    (void)pgMoviePlayer->CloseMciDevice(0);
    if (saved != nullptr && pgWinMan != nullptr) {
        Canvas* screen = pgWinMan->BeginPaint(nullptr);
        if (screen != nullptr) {
            // The saved screen is drawn back at the origin with copy ink.
            screen->SetInk(InkCopy, -1);
            screen->SetKeySkip(0);
            screen->Blit(0, 0, saved.get());
        }
        pgWinMan->EndPaint();
    }
}

void ConsolePanel::PlayIntro() {
    // Without a game there is nothing to keep, and a save of the empty state would replace the
    // resume save of an earlier run.
    if (GameRuns() && gGameState.EmergencySave() != 0)
        DebugPrint(1, "ConsolePanel: the emergency save failed\n");
    std::string directory;
    // The intro path is the data directory followed by kIntroMovie. When no data directory is
    // found, no movie plays, but the keyboard is still flushed.
    if (LocateDataDirectory(directory)) PlayOverScreen((directory + kIntroMovie).c_str(), 1);
    Host().FlushKeyboard(0);
}

void ConsolePanel::PlayCredits() {
    if (GameRuns() && gGameState.EmergencySave() != 0)
        DebugPrint(1, "ConsolePanel: the emergency save failed\n");
    // No logo on the disc: no movie, rather than handing the player a name with a wildcard.
    const std::string movie = FindLogoMovie();
    // Credits open with option 0 and the intro with option 1.
    if (!movie.empty()) PlayOverScreen(movie.c_str(), 0);
    Host().FlushKeyboard(0);
}
