// The full-screen game window, as the game core uses it so far: the panels it owns and its
// repaint.
#pragma once

#include "interface/notebook_panel.h"
#include "interface/response_menu.h"
#include "interface/travel_panel.h"

class GameScreen {
public:
    ResponseMenu* GetResponseMenu() { return &responseMenu_; }
    TravelPanel* GetTravelPanel() { return &travelPanel_; }
    NotebookPanel* GetNotebookPanel() { return &notebookPanel_; }
    // Repaints the screen; counted until drawing exists.
    void OnRefresh(int /*all*/) { ++refreshCount_; }
    int RefreshCount() const { return refreshCount_; }

private:
    ResponseMenu responseMenu_;
    TravelPanel travelPanel_;
    NotebookPanel notebookPanel_;
    int refreshCount_ = 0;
};

extern GameScreen* pgGameScreen;
