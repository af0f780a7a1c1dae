#include "interface/game_screen.h"

#include "core/not_built.h"

GameScreen* pgGameScreen = nullptr;

void GameScreen::OnRefresh(int /*all*/) {
    NotBuiltYet("game screen drawing");
}

void NotebookPanel::DrawEntries(int /*rebuild*/) {
    NotBuiltYet("notebook entries");
}
