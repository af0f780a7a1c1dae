/*
 * Runs the play screen window: it owns the caption box, the slide panels (move, console,
 * inventory, travel, notebook), the response menu and the pointer cursors, and routes mouse and
 * key input to them, the 3-D view and the script VM. It reads the shared game state throughout,
 * mainly the scene-active byte, to choose between a scene, where the play panels stay hidden, and
 * free play. Mouse-look runs in a fixed order: OnRBDown starts it and centres a hidden pointer,
 * OnMouseMove steers by the offset from that centre, and OnRBUp or EndMouseLook ends it.
 * EnterMenuMode and EnterPlayMode switch the panels between the console's menu and play.
 */
#include "interface/game_screen.h"

#include <algorithm>
#include <utility>

#include "core/debug_log.h"
#include "core/game_settings.h"
#include "engine/world_view.h"
#include "game/game_host.h"
#include "game/game_state.h"
#include "game/inventory.h"
#include "game/script_vm.h"
#include "graphics/canvas.h"
#include "graphics/picture_helpers.h"
#include "graphics/screen_canvas.h"
#include "interface/console_panel.h"
#include "interface/game_screen_host.h"
#include "interface/held_item_cursor.h"
#include "interface/inventory_panel.h"
#include "interface/move_panel.h"
#include "interface/notebook_panel.h"
#include "interface/response_menu.h"
#include "interface/travel_panel.h"
#include "interface/travel_strip.h"
#include "interface/verb_menu.h"
#include "media/caption_box.h"
#include "media/movie_player.h"
#include "media/sound_3d.h"
#include "platform/keyboard.h"
#include "platform/virtual_keys.h"
#include "windows/check_dumps.h"
#include "windows/mouse_man.h"
#include "windows/win_man.h"

GameScreen* pgGameScreen = nullptr;

// ShowTitlePicture indexes this table and falls back to entry 0 for any number outside it; Paint
// always asks for entry 0.
const char* const kTitlePictures[kTitlePictureCount] = {"WARDHALL.GIF", "SPLSHAD.GIF", "HOTEL.GIF",
                                                        "CLOCKTWR.GIF", "AID.GIF",     "DAY1.GIF"};

namespace {

// Pointer shape used whenever the pointer is not over a hotspot that has verbs, on focus changes,
// and after mouse-look ends.
constexpr int kArrowPointer = 5;
// Only exactly 800 pixels counts as wide; every other width takes the narrow positions and hot
// spots.
constexpr int kWideScreen = 800;
// With x at 140 on an 800 screen, the 520-pixel box spans 140..660 and leaves 140 pixels each
// side; with x at 60 on a 640 screen, it leaves 60 each side.
constexpr int kCaptionWidth = 520;
constexpr int kCaptionHeight = 105;
constexpr int kCrosshairFrames = 7;
constexpr int kCrosshairHot = 9;
constexpr int kCrosshairDelay = 2;
constexpr int kRadarHotWide = 12;
constexpr int kRadarHotNarrow = 10;
// The item-state byte's low two bits are 1 while the item is carried.
constexpr uint8_t kCarriedMask = 0x03;
// For example, a state of 0x05 masks to 0x01 and counts as carried, while 0x03 does not.
constexpr uint8_t kCarried = 0x01;

bool Wide() {
    return ScreenWidth() == kWideScreen;
}

// For the screen tour's dumps (windows/check_dumps.h), in a copy of the process: the view
// without the object, rendered anew with the windows over it.
bool RedrawViewWithout(int object) {
    // Returns false without a view so the dump code knows nothing was redrawn; the object is
    // hidden before the frame renders, so the frame leaves it out.
    if (pgWorldView == nullptr) return false;
    pgWorldView->HideObject(object);
    (void)pgWorldView->RenderFrame(nullptr, nullptr);
    return true;
}

void SetPointerShape(int shape) {
    if (pgWinMan != nullptr) pgWinMan->SetCursor(shape);
}

bool KeyDown(int vk) {
    // A binding of 0 means the action has no key; the 0x8000 bit of GetAsyncKeyState is set while
    // the key is down.
    return vk != 0 && (plat::GetAsyncKeyState(vk) & 0x8000) != 0;
}

bool GameRuns() {
    return gGameState.gameActive != 0;
}

bool InScene() {
    return gGameState.Byte(kSceneActiveOffset) != 0;
}

bool MovieBusy() {
    return pgMoviePlayer != nullptr && pgMoviePlayer->Busy() != 0;
}

// RunFast, then Run, then WalkSlow: the last key down gives the factor.
float SpeedFactor(const uint8_t* keys, float runFast, float run) {
    // The checks overwrite each other, so with both Run and WalkSlow held, the result is
    // kWalkSlowFactor.
    float speed = 1.0f;
    if (KeyDown(keys[kBindRunFast])) speed = runFast;
    if (KeyDown(keys[kBindRun])) speed = run;
    if (KeyDown(keys[kBindWalkSlow])) speed = kWalkSlowFactor;
    return speed;
}

// A rate from the pointer's distance: used as it is inside [-1, 1], else the full speed.
float LookRate(int distance, float speed) {
    // The sign is reversed, so a pointer right of or below the centre gives a negative rate; the
    // speed factor only caps the rate once it passes 1 in size, so inside that range the speed
    // keys do nothing.
    const float rate = -static_cast<float>(distance) / kLookPixelsPerRate;
    if (rate < -1.0f) return -speed;
    if (rate > 1.0f) return speed;
    return rate;
}

}  // namespace

// ---- construction ------------------------------------------------------------------------------

GameScreen::GameScreen() : GameScreen(nullptr) {}

GameScreen::GameScreen(std::unique_ptr<TravelStrip> travelStrip)
    : Window(nullptr, nullptr, 0, 0), travelStrip_(std::move(travelStrip)) {
    // Lets the screen tour's dumps redraw the 3-D view without one object.
    CheckDumps::SetViewRedraw(&RedrawViewWithout);
    const bool wide = Wide();
    captionBox_ = new CaptionBox(wide ? 140 : 60, 5, kCaptionWidth, kCaptionHeight, this);
    // The box is created disabled; it is only enabled when something uses it.
    captionBox_->Disable();
    movePanel_ = new MovePanel(this);
    console_ = new ConsolePanel(this);
    inventoryPanel_ = new InventoryPanel(this);
    travelPanel_ = new TravelPanel(this, travelStrip_.get());
    responseMenu_ = new ResponseMenu(this);
    notebook_ = new NotebookPanel(this);
    // The five slide panels report to this screen; the response menu gets its host separately
    // below.
    for (SlidePanel* panel :
         {static_cast<SlidePanel*>(movePanel_), static_cast<SlidePanel*>(console_),
          static_cast<SlidePanel*>(inventoryPanel_), static_cast<SlidePanel*>(travelPanel_),
          static_cast<SlidePanel*>(notebook_)})
        panel->SetHost(this);
    responseMenu_->SetHost(this);
    // The notebook starts disabled; OpenNotebookForPick and the mode switches decide when it is
    // used.
    notebook_->Disable();
    // A looping seven-frame crosshair with its hot spot at (9, 9); UpdatePointer shows it over
    // hotspots that have verbs.
    crosshair_ = std::make_unique<MouseCursor>("CRSSHAIR.GIF", kCrosshairFrames, kCrosshairHot,
                                               kCrosshairHot, kCrosshairDelay, MouseCursor::kLoop);
    const int radarHot = wide ? kRadarHotWide : kRadarHotNarrow;
    radar_ =
        std::make_unique<MouseCursor>("RadarCur.gif", 1, radarHot, radarHot, 1, MouseCursor::kLoop);
    Show();
    (void)SetFocus();
}

GameScreen::~GameScreen() {
    // The panels are child windows: closing now deletes them while this screen is whole.
    CloseWindow();
    // The raw pointers are cleared so that nothing reaches the deleted panels through them later.
    captionBox_ = nullptr;
    movePanel_ = nullptr;
    console_ = nullptr;
    inventoryPanel_ = nullptr;
    travelPanel_ = nullptr;
    responseMenu_ = nullptr;
    notebook_ = nullptr;
}

// Always fills four entries (move, console, inventory, travel) and returns 4; the notebook is left
// out, so callers must pass room for four.
int GameScreen::PlayPanels(SlidePanel* out[4]) {
    int n = 0;
    for (SlidePanel* panel :
         {static_cast<SlidePanel*>(movePanel_), static_cast<SlidePanel*>(console_),
          static_cast<SlidePanel*>(inventoryPanel_), static_cast<SlidePanel*>(travelPanel_)}) {
        out[n++] = panel;
    }
    return n;
}

// ---- what the panels ask ----------------------------------------------------------------------

bool GameScreen::ModalTravel() const {
    return travelPanel_->InModalTravel();
}

void GameScreen::EndModalTravel() {
    travelPanel_->EndModalTravel();
}

void GameScreen::ResetTravelPanel() {
    travelPanel_->CloseAtOnce();
}

// The console is unlocked before it is enabled and closed, because EnterMenuMode locks it. Outside
// a scene, one frame is rendered and mouse-look ends with reenable 0, so the panels stay disabled
// for the travel.
void GameScreen::ClearForModalTravel() {
    MovePanel* move = GetMovePanel();
    move->Disable();
    inventoryPanel_->Disable();
    console_->Unlock();
    console_->Enable();
    console_->Close(0);
    if (!InScene()) {
        if (pgWorldView != nullptr) (void)pgWorldView->RenderFrame(nullptr, nullptr);
        EndMouseLook(0);
        move->StopMotion();
    }
    NotebookPanel* notebook = GetNotebookPanel();
    notebook->Unlock();
    notebook->CloseAndClear(0);
    notebook->Disable();
}

void GameScreen::OpenNotebookForPick() {
    GetNotebookPanel()->OpenForPick();
}

// Shown over a save-under, enabled and slid open.
void GameScreen::OpenInventoryForPick() {
    SlidePanel* panel = inventoryPanel_;
    // The panel is hidden first so that the save-under is switched on before it shows again.
    panel->Hide(1);
    panel->SetSaveUnder(true);
    panel->Show();
    // A scene keeps the play panels hidden; hidden, the panel would draw neither its buttons nor
    // its slots and would not slide away.
    panel->MakeUnhidden();
    panel->Enable();
    panel->Open(1, 1);
    // The slide draws the picture alone, and in a scene no 3-D frame's refresh follows to draw
    // the buttons on it.
    panel->RefreshItemsOver(panel->OpenRect());
}

void GameScreen::ShowReplies() {
    responseMenu_->PlaceAndShow();
}

// ---- what app/ asks ---------------------------------------------------------------------------

void GameScreen::SetPanelsSaveUnder(bool on) {
    // The console is left out; EnterMenuMode and EnterPlayMode set its save-under themselves.
    for (SlidePanel* panel :
         {static_cast<SlidePanel*>(inventoryPanel_), static_cast<SlidePanel*>(travelPanel_),
          static_cast<SlidePanel*>(GetMovePanel()), static_cast<SlidePanel*>(GetNotebookPanel())})
        panel->SetSaveUnder(on);
}

// The console and notebook are not touched here.
void GameScreen::HidePlayPanels() {
    for (SlidePanel* panel :
         {static_cast<SlidePanel*>(travelPanel_), static_cast<SlidePanel*>(inventoryPanel_),
          static_cast<SlidePanel*>(GetMovePanel())})
        panel->HideAndDisable(0);
}

void GameScreen::LeavePlay() {
    // The move panel stays as it is; only its motion is stopped.
    inventoryPanel_->HideAndDisable(0);
    travelPanel_->HideAndDisable(0);
    EndMouseLook(0);
    StopMotion();
}

void GameScreen::StopMotion() {
    GetMovePanel()->StopMotion();
}

bool GameScreen::TravelPanelShown() const {
    return travelPanel_->Shown();
}

bool GameScreen::NotebookShown() {
    return GetNotebookPanel()->Shown();
}

void GameScreen::ResetReplies() {
    GetNotebookPanel()->Reset(0);
    responseMenu_->Reset(0);
}

// ---- modes -------------------------------------------------------------------------------------

void GameScreen::EnterMenuMode() {
    // The console slides open over a save-under and is locked there. The inventory, travel,
    // notebook and move panels are closed and disabled while the menu is up.
    console_->SetSaveUnder(true);
    console_->Open(1, 1);
    console_->Lock();
    for (SlidePanel* panel :
         {static_cast<SlidePanel*>(inventoryPanel_), static_cast<SlidePanel*>(travelPanel_)}) {
        panel->Close(0);
        panel->Disable();
    }
    NotebookPanel* notebook = GetNotebookPanel();
    notebook->CloseAndClear();
    notebook->Disable();
    MovePanel* move = GetMovePanel();
    move->Close(0);
    move->Disable();
}

// Every panel is unlocked and the notebook disabled. In a scene the three play panels are hidden
// and disabled; otherwise mouse-look and motion end first, then the panels are shown and enabled.
void GameScreen::EnterPlayMode() {
    console_->Unlock();
    console_->Close(1);
    console_->SetSaveUnder(false);
    console_->Enable();
    SlidePanel* playPanels[] = {inventoryPanel_, travelPanel_, GetMovePanel()};
    for (SlidePanel* panel : {playPanels[0], playPanels[1], playPanels[2],
                              static_cast<SlidePanel*>(GetNotebookPanel())}) {
        panel->Unlock();
    }
    GetNotebookPanel()->Disable();
    if (InScene()) {
        for (SlidePanel* panel : playPanels)
            panel->HideAndDisable(0);
        return;
    }
    EndMouseLook(0);
    StopMotion();
    for (SlidePanel* panel : playPanels)
        panel->ShowAndEnable(0);
}

// ---- title pictures and painting
// -----------------------------------------------------------------

void GameScreen::ShowTitlePicture(int n) {
    // Unsigned, so that a negative number shows the first picture rather than reading before the
    // table.
    const unsigned index =
        static_cast<unsigned>(n) < kTitlePictureCount ? static_cast<unsigned>(n) : 0;
    std::unique_ptr<Canvas> picture = LoadPicture(kTitleLibrary, kTitlePictures[index]);
    // On a failed read nothing is painted and the panels keep their state.
    if (picture == nullptr) {
        DebugPrint(1, "GameScreen: title picture %s not read\n", kTitlePictures[index]);
        return;
    }
    if (pgWinMan != nullptr) {
        // BeginPaint may give no canvas; EndPaint still runs to close the paint it began.
        Canvas* screen = pgWinMan->BeginPaint(nullptr);
        if (screen != nullptr) {
            screen->color = gBlackPixel;
            screen->fillFlag = 1;
            screen->Rectangle(0, 0, screen->width - 1, screen->height - 1);
            // Centred after a black fill: a 640 x 480 picture on an 800 x 600 screen lands at (80,
            // 60).
            screen->Blit((screen->width - picture->width) / 2,
                         (screen->height - picture->height) / 2, picture.get());
        }
        pgWinMan->EndPaint();
    }
    // The play panels are hidden so they do not cover the title.
    SlidePanel* panels[4];
    const int count = PlayPanels(panels);
    for (int i = 0; i < count; ++i)
        panels[i]->Hide(0);
}

void GameScreen::Paint() {
    // In a room the 3-D view owns the screen.
    if (GameRuns() && !InScene() && gGameState.Word(kRoomOffset) != 0) return;
    // titlePending_ is set by OnAcquireAppFocus; the title is drawn once and the flag cleared, so
    // later paints do nothing until focus returns.
    if (titlePending_ == 0) return;
    ShowTitlePicture(0);
    titlePending_ = 0;
}

// ---- the pointer -------------------------------------------------------------------------------

void GameScreen::UpdatePointer(int x, int y, int force) {
    const int region = GetGameScreenHost().PickHotspot(x, y);
    // The script VM is only asked again when the hotspot changes, unless force is set; a region
    // below 0 means no hotspot and gives the arrow.
    if (region == lastRegion_ && force == 0) return;
    lastRegion_ = region;
    if (region >= 0 && pgScriptVM != nullptr) {
        if (pgScriptVM->AskVerbs(region) != 0 && crosshair_ != nullptr && pgWinMan != nullptr) {
            pgWinMan->SetCursor(crosshair_.get());
            return;
        }
    }
    SetPointerShape(kArrowPointer);
}

// ---- the left button ---------------------------------------------------------------------------

void GameScreen::OnLBDown(int x, int y) {
    // Ignored during modal travel, mouse-look, item carrying, a movie or a scene.
    if (ModalTravel() || mouseLook_ != 0 || HeldItemCursor::held != 0 || MovieBusy() || InScene())
        return;
    travelPanel_->Close(1);
    inventoryPanel_->Close(1);
    const int region = GetGameScreenHost().PickHotspot(x, y);
    if (region < 0) return;
    (void)ShowVerbMenu(this, region, x, y, 1);
    // Forgetting the region makes the next pointer update pick the shape again after the menu.
    lastRegion_ = kNoRegion;
    (void)SetFocus();
}

void GameScreen::OnLBUp(int x, int y) {
    // Only a release that ends an item carry does anything.
    if (MovieBusy() || HeldItemCursor::held == 0) return;
    const int item = HeldItemCursor::heldItem;
    HeldItemCursor::Drop();
    // In a scene, dropping an item answers a script waiting for one; where the item is dropped
    // does not matter.
    if (InScene()) {
        inventoryPanel_->Disable();
        if (pgScriptVM != nullptr && pgScriptVM->waitingForItem != 0) {
            pgScriptVM->chosenValue = item;
            pgScriptVM->choiceMade = 1;
        }
        return;
    }
    const int region = GetGameScreenHost().PickHotspot(x, y);
    if (region < 0 || pgScriptVM == nullptr) return;
    // Outside a scene, the hotspot's script entry runs with the use-held-item verb and the item's
    // id in kItemInUseVar.
    pgScriptVM->currentVerb = kVerbUseHeldItem;
    gGameState.SetWordVar(kItemInUseVar, static_cast<int16_t>(item));
    (void)pgScriptVM->RunEntry(region);
    // The id came from the pointer's state, which a saved game or a script may have set to
    // anything: only an item of the table has a state byte.
    if (item < 0 || item >= kItemCount) return;
    const uint8_t state = gGameState.Byte(kItemStatesOffset + item);
    // The inventory is refreshed only while the item is still carried after the script has run.
    if ((state & kCarriedMask) == kCarried && pgInventory != nullptr) pgInventory->Refresh(1);
}

// ---- the right button: mouse-look
// ----------------------------------------------------------------

void GameScreen::OnRBDown(int x, int y) {
    // Outside a running game or during modal travel, not even a carried item is dropped.
    if (!GameRuns() || ModalTravel()) return;
    HeldItemCursor::Drop();
    if (InScene() || MovieBusy()) return;
    mouseLook_ = 1;
    lookOriginX_ = x;
    lookOriginY_ = y;
    // The screen's centre: 400, 300 on the wide screen and 320, 240 otherwise; SteerByMouse
    // measures from it.
    centreX_ = Wide() ? 400 : 320;
    centreY_ = Wide() ? 300 : 240;
    SlidePanel* panels[4];
    const int count = PlayPanels(panels);
    for (int i = 0; i < count; ++i) {
        panels[i]->Close(0);
        panels[i]->Disable();
    }
    if (MouseMan* mouse = Mouse()) {
        // Hiding and warping the pointer to the centre makes every later move an offset from it.
        mouse->HideMouse(1);
        mouse->SetMousePos(centreX_, centreY_);
    }
}

void GameScreen::SteerByMouse(int x, int y) {
    uint8_t keys[kKeyBindingBytes];
    // The bindings are read on every move, so changes to the speed keys take effect at once.
    gGameState.GetKeyBindings(keys);
    const float speed = SpeedFactor(keys, kLookRunFastFactor, kLookRunFactor);
    if (pgWorldView == nullptr) return;
    // The horizontal offset turns the view and the vertical offset moves it; at the centre both
    // rates are 0.
    pgWorldView->SetTurnRate(LookRate(x - centreX_, speed));
    pgWorldView->SetMoveRate(LookRate(y - centreY_, speed));
}

void GameScreen::OnRBUp(int /*x*/, int /*y*/) {
    if (InScene() || MovieBusy() || mouseLook_ == 0) return;
    if (pgWorldView != nullptr) pgWorldView->StopMotion();
    mouseLook_ = 0;
    // The pointer goes back to where the button was pressed, and its shape is picked anew with
    // force set.
    UpdatePointer(lookOriginX_, lookOriginY_, 1);
    MouseMan* mouse = Mouse();
    if (mouse != nullptr) mouse->SetMousePos(lookOriginX_, lookOriginY_);
    SlidePanel* panels[4];
    const int count = PlayPanels(panels);
    for (int i = 0; i < count; ++i)
        panels[i]->Enable();
    if (mouse != nullptr) mouse->ShowMouse();
}

void GameScreen::EndMouseLook(int reenable) {
    // Safe to call when mouse-look is not on; it then does nothing.
    if (mouseLook_ == 0) return;
    if (pgWorldView != nullptr) pgWorldView->StopMotion();
    mouseLook_ = 0;
    SetPointerShape(kArrowPointer);
    if (MouseMan* mouse = Mouse()) {
        mouse->SetMousePos(lookOriginX_, lookOriginY_);
        mouse->ShowMouse();
    }
    // With reenable 0 the panels stay disabled; callers use this while they are changing the
    // panels themselves.
    if (reenable == 0) return;
    SlidePanel* panels[4];
    const int count = PlayPanels(panels);
    for (int i = 0; i < count; ++i)
        panels[i]->Enable();
}

void GameScreen::OnMouseMove(int x, int y) {
    if (mouseLook_ != 0) {
        // The release may have happened outside the window, where it never reached us.
        MouseMan* mouse = Mouse();
        // If the mouse manager reports button 1 up, the look ends here instead of steering.
        if (mouse != nullptr && mouse->IsButtonDown(1, 0) == 0)
            OnRBUp(x, y);
        else
            SteerByMouse(x, y);
        return;
    }
    if (HeldItemCursor::held != 0) {
        HeldItemCursor::Move(x, y);
    } else if (InScene()) {
        // The panel is disabled on the first move, so this runs once for each item pick.
        if (!inventoryPanel_->Enabled()) return;
        inventoryPanel_->Disable();
        // The item pick was abandoned: the replies come back, once the panel has slid away; its
        // closing puts back the screen it covered, which would wipe replies drawn before it.
        if (pgScriptVM != nullptr && pgScriptVM->waitingForItem != 0) {
            inventoryPanel_->Close(1);
            responseMenu_->ShowHidden();
        }
        return;
    }
    // The pointer shape follows hotspots only in a running game with a started room, outside
    // scenes, modal travel and movies.
    if (GameRuns() && !InScene() && GetGameScreenHost().RoomIsStarted() != 0 && !ModalTravel() &&
        !MovieBusy())
        UpdatePointer(x, y, 1);
}

// ---- keys --------------------------------------------------------------------------------------

void GameScreen::PollMovementKeys() {
    if (!GameRuns() || AltIsDown() != 0) return;
    uint8_t keys[kKeyBindingBytes];
    gGameState.GetKeyBindings(keys);
    // The bindings are read before the scene check, but nothing moves in a scene.
    if (InScene()) return;
    const float speed = SpeedFactor(keys, kKeyRunFastFactor, kKeyRunFactor);
    if (WorldView* view = pgWorldView) {
        using Step = void (WorldView::*)(float);
        static constexpr struct {
            int binding;
            Step step;
        } kSteps[] = {
            {kBindForward, &WorldView::StepForward},
            {kBindBackward, &WorldView::StepBackward},
            {kBindTurnLeft, &WorldView::StepTurnLeft},
            {kBindTurnRight, &WorldView::StepTurnRight},
            {kBindLookUp, &WorldView::StepLookUp},
            {kBindLookForward, nullptr},
            {kBindLookDown, &WorldView::StepLookDown},
            {kBindUp, &WorldView::StepRise},
            {kBindDown, &WorldView::StepLower},
            {kBindSlideLeft, &WorldView::StepSlideLeft},
            {kBindSlideRight, &WorldView::StepSlideRight},
            {kBindEyeLevel, nullptr},
        };
        // Every bound key that is down applies, so opposite keys both step in the same poll. The
        // two entries without a step use the binding to choose: LookForward levels the view and
        // EyeLevel levels the height.
        for (const auto& s : kSteps) {
            if (!KeyDown(keys[s.binding])) continue;
            if (s.step != nullptr)
                (view->*s.step)(speed);
            else if (s.binding == kBindLookForward)
                view->LevelView();
            else
                view->LevelHeight();
        }
    }
    // Any of these keys cuts the script's speech and marks its channel as free with -1.
    if (KeyDown(plat::VK_ESCAPE) || KeyDown(plat::VK_RETURN) || KeyDown(plat::VK_SPACE)) {
        if (pgScriptVM != nullptr) {
            if (pgSound3D != nullptr) pgSound3D->Stop(pgScriptVM->speechChannel);
            pgScriptVM->speechChannel = -1;
        }
    }
}

void GameScreen::LeaveForConsole() {
    EndMouseLook(0);
    StopMotion();
}

void GameScreen::OnKeyDown(int key) {
    HeldItemCursor::Drop();
    // A key press also runs one movement poll, so movement keys step on every key-down as well as
    // when polled.
    PollMovementKeys();
    if (AltIsDown() != 0) {
        // Nothing reads these marks; they travel with saved games.
        if (key == 'D') gGameState.SetByte(kAltDMarkOffset, 1);
        if (key == 'F') gGameState.SetByte(kAltFMarkOffset, 1);
        return;
    }
    switch (key) {
        case plat::VK_F1:
            // Mouse-look and motion end before the console opens, and the panels are not enabled
            // again.
            LeaveForConsole();
            OnHelp();
            break;
        case plat::VK_F2:
            LeaveForConsole();
            console_->SaveGame();
            break;
        case plat::VK_F3:
            LeaveForConsole();
            console_->LoadGame();
            break;
        case plat::VK_F4:
            LeaveForConsole();
            console_->ShowHints();
            break;
        case plat::VK_F7:
            ShrinkView();
            break;
        case plat::VK_F8:
            EnlargeView();
            break;
        case plat::VK_F9:
            LeaveForConsole();
            console_->Configure();
            break;
        default:
            break;
    }
}

void GameScreen::OnChar(int ch) {
    // Characters go to the parent as key-downs.
    if (Parent() != nullptr) Parent()->OnKeyDown(ch);
}

void GameScreen::OnHelp() {
    const int topic = InScene() ? kSceneHelpTopic : kContentsHelpTopic;
    (void)Host().ShowHelpTopic(this, topic);
}

// ---- the view's size ---------------------------------------------------------------------------

void GameScreen::SetViewSize(int size) {
    GameSettings* settings = pgUserSettings;
    if (settings == nullptr) return;
    // An out-of-range size keeps the stored setting, but the viewport is still applied from it, so
    // SetViewSize(-1) just reapplies the current size.
    if (size >= 0 && size <= kLargestViewSize) settings->viewSize = size;
    int x = 0, y = 0, width = 0, height = 0;
    settings->GetViewRect(ScreenWidth(), ScreenHeight(), x, y, width, height);
    if (pgWorldView != nullptr) (void)pgWorldView->SetViewport(Rect::FromSize(x, y, width, height));
}

void GameScreen::ShrinkView() {
    if (pgUserSettings == nullptr) return;
    // Size 0 is the floor; shrinking at 0 reapplies 0.
    SetViewSize(std::max(pgUserSettings->viewSize - 1, 0));
}

void GameScreen::EnlargeView() {
    GameSettings* settings = pgUserSettings;
    if (settings == nullptr) return;
    const int old = settings->viewSize;
    int size = std::min(old + 1, kLargestViewSize);
    if (size != old) {
        // The next size is stored only long enough to measure its rect, then put back; SetViewSize
        // stores whichever size is chosen.
        settings->viewSize = size;
        int x = 0, y = 0, width = 0, height = 0;
        settings->GetViewRect(ScreenWidth(), ScreenHeight(), x, y, width, height);
        settings->viewSize = old;
        // A view wider than the screen steps back to the size before.
        if (width > ScreenWidth()) size = old;
    }
    SetViewSize(size);
}

// ---- the application's focus ------------------------------------------------------------------

void GameScreen::OnLoseAppFocus() {
    SetPointerShape(kArrowPointer);
    Window::OnLoseAppFocus();
}

void GameScreen::OnAcquireAppFocus() {
    SetPointerShape(kArrowPointer);
    // Outside a running game, the title is queued for the next Paint and the console redraws.
    if (!GameRuns()) {
        titlePending_ = 1;
        console_->OnRefresh(1);
    }
    // Inside a scene the queued title is cancelled, so it cannot paint over the scene.
    if (InScene()) titlePending_ = 0;
    Window::OnAcquireAppFocus();
}
