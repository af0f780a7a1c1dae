// The full-screen game window over the 3-D view. It owns the panels that lie on the view (the
// speech caption box, the console, inventory, travel, notebook and movement panels) as its child
// windows, and the reply menu; it turns what falls on the view into game actions: a left click
// picks an object and opens the verb menu, releasing a held item uses it, the right button
// steers the viewer, the movement keys are polled every frame, and the function keys reach the
// console's functions. It switches the panels between menu mode (no game: the console locked
// open) and play mode, and shows the full-screen title pictures.
//
// The constructor makes every panel; none is null while the screen lives. It is each panel's
// PanelHost: a panel that must act on another asks the screen, which does it.
//
// pgGameScreen is the program's screen, kept by app/ that makes it; the panels never use it.
#pragma once

#include <cstdint>
#include <memory>

#include "interface/key_bindings.h"
#include "interface/slide_panel.h"
#include "windows/mouse_cursor.h"
#include "windows/window.h"

class CaptionBox;
class ConsolePanel;
class InventoryPanel;
class MovePanel;
class NotebookPanel;
class ResponseMenu;
class TravelPanel;
class TravelStrip;

// The title pictures, in "graphics.ls"; a number past the table shows the first.
inline constexpr int kTitlePictureCount = 6;
extern const char* const kTitlePictures[kTitlePictureCount];
inline constexpr const char* kTitleLibrary = "graphics.ls";

// The last region asked about when none was.
inline constexpr int kNoRegion = 0xABCD;
// The view-size index of the settings runs 0-8.
inline constexpr int kLargestViewSize = 8;
// The verb of using a held item on an object.
inline constexpr uint16_t kVerbUseHeldItem = 0x040;

// Speed factors of the movement keys and of mouse-look while RunFast, Run or WalkSlow is down.
inline constexpr float kKeyRunFastFactor = 3.0f;
inline constexpr float kKeyRunFactor = 2.0f;
inline constexpr float kLookRunFastFactor = 2.0f;
inline constexpr float kLookRunFactor = 1.5f;
inline constexpr float kWalkSlowFactor = 0.25f;
// Mouse-look: pixels from the screen centre per unit of rate.
inline constexpr float kLookPixelsPerRate = 100.0f;

class GameScreen : public Window, public PanelHost {
public:
    // A window over the whole root; the caption box and the panels as its children, the travel
    // panel showing 'travelStrip' (none: a screen without destinations), the reply menu, the
    // crosshair and radar pointers; shown and given the focus.
    explicit GameScreen(TravelStrip* travelStrip = nullptr);
    ~GameScreen() override;

    // ---- the panels (made by the constructor) ----
    CaptionBox* GetCaptionBox() { return captionBox_; }
    ResponseMenu* GetResponseMenu() { return responseMenu_; }
    ConsolePanel* GetConsolePanel() { return console_; }
    TravelPanel* GetTravelPanel() { return travelPanel_; }
    InventoryPanel* GetInventoryPanel() { return inventoryPanel_; }
    virtual MovePanel* GetMovePanel() { return movePanel_; }
    virtual NotebookPanel* GetNotebookPanel() { return notebook_; }
    // The radar picture the movement panel draws as its position marker.
    MouseCursor* GetRadarCursor() override { return radar_.get(); }
    MouseCursor* GetCrosshairCursor() { return crosshair_.get(); }

    // ---- modes ----
    // The console open and locked, the other panels closed and disabled.
    virtual void EnterMenuMode();
    // Before a room or scene starts: the notebook disabled; in a scene the inventory, travel and
    // movement panels hidden and disabled, in a room mouse-look ended and those panels shown.
    void EnterPlayMode() override;

    // The screen filled, title picture n centred on it (a number past the table shows the
    // first), the play panels hidden. A picture that cannot be read changes nothing.
    void ShowTitlePicture(int n) override;
    // Leaves right-button mouse-look; with 'reenable' the play panels are enabled again.
    virtual void EndMouseLook(int reenable);
    // One frame of the movement keys: each bound key that is down steps the viewer; Esc, Enter
    // or Space stops the current speech.
    void PollMovementKeys() override;
    // The crosshair over an object that offers verbs, else the arrow.
    void UpdatePointer(int x, int y, int force);
    // Mouse-look: the turn and move rates from the pointer's distance to the screen centre.
    void SteerByMouse(int x, int y);
    // F7 and F8: the view one size smaller or larger, as far as the table and the screen allow.
    void ShrinkView();
    void EnlargeView();

    // ---- window events ----
    void OnHelp() override;
    void OnKeyDown(int key) override;
    void OnChar(int ch) override;
    void OnLBDown(int x, int y) override;
    void OnLBUp(int x, int y) override;
    void OnRBDown(int x, int y) override;
    void OnRBUp(int x, int y) override;
    void OnMouseMove(int x, int y) override;
    void OnLoseAppFocus() override;
    void OnAcquireAppFocus() override;
    void Paint() override;

    int MouseLooking() const { return mouseLook_; }
    int LastRegion() const { return lastRegion_; }
    void ForgetPointerTarget() override { lastRegion_ = kNoRegion; }
    int TitlePending() const { return titlePending_; }
    // A movie took the screen: the next repaint shows no title picture.
    void ClearTitlePending() { titlePending_ = 0; }
    Point LookOrigin() const { return {lookOriginX_, lookOriginY_}; }

    // ---- what app/ asks of the panels ----
    // Every slide panel keeps a save-under picture, or none.
    void SetPanelsSaveUnder(bool on);
    // The travel, inventory and movement panels hidden and disabled.
    void HidePlayPanels();
    // A game ends: the inventory and travel panels hidden and disabled, mouse-look and the
    // viewer's motion ended.
    void LeavePlay();
    // The movement panel's drag ended and the viewer stopped.
    void StopMotion();
    bool TravelPanelShown() const;
    bool NotebookShown();
    // The notebook and the reply menu emptied for a new game.
    void ResetReplies();

    // ---- what the panels ask of the screen (PanelHost) ----
    bool ModalTravel() const override;
    void EndModalTravel() override;
    void ResetTravelPanel() override;
    void ClearForModalTravel() override;
    void RefreshScreen() override { OnRefresh(1); }
    // The release of a held item over the view, or of a button pressed on the view.
    void UseHeldItemAt(int x, int y) override { OnLBUp(x, y); }
    void RightButtonDown(int x, int y) override { OnRBDown(x, y); }
    void RightButtonUp(int x, int y) override { OnRBUp(x, y); }
    void OpenNotebookForPick() override;
    void OpenInventoryForPick() override;
    void ShowReplies() override;

private:
    // The four play panels: movement, console, inventory, travel.
    int PlayPanels(SlidePanel* out[4]);
    // Ends mouse-look and the movement panel's motion before a console function takes over.
    void LeaveForConsole();
    void SetViewSize(int size);

    CaptionBox* captionBox_ = nullptr;
    MovePanel* movePanel_ = nullptr;
    ConsolePanel* console_ = nullptr;
    InventoryPanel* inventoryPanel_ = nullptr;
    TravelPanel* travelPanel_ = nullptr;
    ResponseMenu* responseMenu_ = nullptr;
    NotebookPanel* notebook_ = nullptr;
    std::unique_ptr<MouseCursor> crosshair_;
    std::unique_ptr<MouseCursor> radar_;

    int lookOriginX_ = 0;
    int lookOriginY_ = 0;
    int centreX_ = 0;
    int centreY_ = 0;
    int mouseLook_ = 0;
    int lastRegion_ = kNoRegion;
    int titlePending_ = 0;
};

extern GameScreen* pgGameScreen;
