// The full-screen game window, as the game core uses it so far: the panels it owns and its
// repaint.
#pragma once

#include "interface/notebook_panel.h"
#include "interface/response_menu.h"
#include "interface/travel_panel.h"

class GameScreen {
public:
    virtual ~GameScreen() = default;
    ResponseMenu* GetResponseMenu() { return &responseMenu_; }
    TravelPanel* GetTravelPanel() { return &travelPanel_; }
    virtual NotebookPanel* GetNotebookPanel() { return &notebookPanel_; }
    // Repaints the screen; nothing is drawn until drawing exists.
    virtual void OnRefresh(int all);

private:
    ResponseMenu responseMenu_;
    TravelPanel travelPanel_;
    NotebookPanel notebookPanel_;
};

extern GameScreen* pgGameScreen;
