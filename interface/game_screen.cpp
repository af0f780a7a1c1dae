#include "interface/game_screen.h"

#include "core/not_built.h"
#include "engine/world_view.h"
#include "game/game_host.h"
#include "game/game_state.h"
#include "media/caption_box.h"
#include "windows/win_man.h"

GameScreen* pgGameScreen = nullptr;

GameScreen::GameScreen() {
    if (pgWinMan != nullptr) captionBox_ = std::make_unique<CaptionBox>(0, 0, 1, 1, nullptr);
}

GameScreen::~GameScreen() = default;

void GameScreen::OnRefresh(int /*all*/) {
    NotBuiltYet("game screen drawing");
}

void NotebookPanel::DrawEntries(int /*rebuild*/) {
    NotBuiltYet("notebook entries");
}

void GameScreen::EnterPlayMode() {
    GetNotebookPanel()->Disable();
    SlidePanel* playPanels[] = {&inventoryPanel_, &travelPanel_, GetMovePanel()};
    if (gGameState.Byte(kSceneActiveOffset) != 0) {
        for (SlidePanel* panel : playPanels)
            panel->HideAndDisable(0);
        return;
    }
    EndMouseLook(0);
    for (SlidePanel* panel : playPanels)
        panel->ShowAndEnable(0);
}

void GameScreen::EnterMenuMode() {
    NotBuiltYet("game screen modes");
}

void GameScreen::ShowTitlePicture(int /*n*/) {
    NotBuiltYet("title pictures");
}

void GameScreen::OnHelp() {
    const int topic =
        gGameState.Byte(kSceneActiveOffset) != 0 ? kSceneHelpTopic : kContentsHelpTopic;
    (void)Host().ShowHelpTopic(nullptr, topic);
}

void GameScreen::EndMouseLook(int /*reenable*/) {
    NotBuiltYet("mouse-look");
}

void TravelPanel::RunTravel(int /*n*/) {
    NotBuiltYet("modal travel");
}

// The panel's drags are not built; the viewer's motion stops all the same.
void MovePanel::StopMotion() {
    NotBuiltYet("movement panel");
    if (pgWorldView != nullptr) pgWorldView->StopMotion();
}
