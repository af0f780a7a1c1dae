#include "interface/game_screen.h"

#include "interface/held_item_cursor.h"

#include "core/not_built.h"

GameScreen* pgGameScreen = nullptr;

void GameScreen::OnRefresh(int /*all*/) {
    NotBuiltYet("game screen drawing");
}

void NotebookPanel::DrawEntries(int /*rebuild*/) {
    NotBuiltYet("notebook entries");
}

void GameScreen::EnterMenuMode() {
    NotBuiltYet("game screen modes");
}

void GameScreen::ShowTitlePicture(int /*n*/) {
    NotBuiltYet("title pictures");
}

void GameScreen::EndMouseLook(int /*reenable*/) {
    NotBuiltYet("mouse-look");
}

void MovePanel::StopMotion() {
    NotBuiltYet("movement panel");
}

void HeldItemCursor::Drop() {
    held = 0;
    heldItem = -1;
}
