// The full-screen game window, as the game core uses it so far: the panels it owns, its modes,
// the title pictures and its repaint.
#pragma once

#include <memory>

#include "interface/move_panel.h"
#include "interface/notebook_panel.h"
#include "interface/response_menu.h"
#include "interface/slide_panel.h"
#include "interface/travel_panel.h"

class CaptionBox;

class GameScreen {
public:
    // The speech caption box is made as a window of the root when a window manager exists.
    GameScreen();
    virtual ~GameScreen();
    GameScreen(const GameScreen&) = delete;
    GameScreen& operator=(const GameScreen&) = delete;
    // The speech caption box.
    CaptionBox* GetCaptionBox() { return captionBox_.get(); }
    ResponseMenu* GetResponseMenu() { return &responseMenu_; }
    TravelPanel* GetTravelPanel() { return &travelPanel_; }
    SlidePanel* GetInventoryPanel() { return &inventoryPanel_; }
    virtual MovePanel* GetMovePanel() { return &movePanel_; }
    virtual NotebookPanel* GetNotebookPanel() { return &notebookPanel_; }
    // Repaints the screen; nothing is drawn until drawing exists.
    virtual void OnRefresh(int all);
    // Before a room or scene starts: the notebook disabled; in a scene the inventory, travel and
    // movement panels hidden and disabled, in a room mouse-look ended and those panels shown.
    virtual void EnterPlayMode();
    // The console open and locked, the play panels closed.
    virtual void EnterMenuMode();
    // The background colour with title picture n (0-5; others show 0) centred, play panels
    // hidden.
    virtual void ShowTitlePicture(int n);
    // Help: topic 150 in a character scene, the contents (30) elsewhere.
    virtual void OnHelp();
    // Leaves right-button mouse-look; with 'reenable' the play panels are enabled again.
    virtual void EndMouseLook(int reenable);

private:
    std::unique_ptr<CaptionBox> captionBox_;
    ResponseMenu responseMenu_;
    TravelPanel travelPanel_;
    SlidePanel inventoryPanel_{nullptr, SlidePanel::kDockRight, "inv.gif", 0, 0, 0};
    MovePanel movePanel_;
    NotebookPanel notebookPanel_;
};

extern GameScreen* pgGameScreen;
