/*
 * Binds the lower layers' host interfaces to the application's objects. InstallGameServices
 * registers one static instance of each host, the upper layers' script handlers, the window
 * manager's pump and idle functions and the TGA resource source. ScopedGameServices puts in its
 * own member hosts and registers the handlers again. Most host methods forward to a global object
 * (room, world view, game screen, script interpreter, character scene) and return a neutral value
 * when it is null.
 */
#include "app/game_services.h"

#include <cstring>
#include <string>

#include "app/app_movie_host.h"
#include "app/character_scene.h"
#include "app/config_effects.h"
#include "app/map_records.h"
#include "app/message_pumps.h"
#include "app/room.h"
#include "app/script_media_host.h"
#include "app/script_place_ops.h"
#include "app/shutdown.h"
#include "app/world_view_host.h"
#include "core/debug_log.h"
#include "core/game_settings.h"
#include "engine/script_world_ops.h"
#include "engine/world_view.h"
#include "game/inventory.h"
#include "game/script_vm.h"
#include "graphics/image_file.h"
#include "interface/examine_dlg.h"
#include "interface/game_screen.h"
#include "interface/response_menu.h"
#include "interface/script_choices.h"
#include "interface/travel_strip.h"
#include "media/background_pause.h"
#include "media/movie_player.h"
#include "media/script_media_ops.h"
#include "menus/chat_dlg.h"
#include "menus/help_system.h"
#include "menus/hint_dlg.h"
#include "menus/load_game_dlg.h"
#include "menus/new_game_dlg.h"
#include "menus/save_game_dlg.h"
#include "platform/process.h"
#include "puzzles/puzzle_score_panel.h"
#include "puzzles/special_screen_table.h"
#include "windows/mouse_man.h"
#include "windows/resource32.h"
#include "windows/win_man.h"

namespace {

// The game screen's travel strip; none before start-up made the screen or after shutdown.
TravelStrip* Strip() {
    return pgGameScreen != nullptr ? pgGameScreen->GetTravelStrip() : nullptr;
}

}  // namespace

void AppGameHost::MarkRoomStarted() {
    if (pgRoom) pgRoom->MarkStarted();
}

int AppGameHost::RoomHasStepped() {
    return pgRoom && pgRoom->HasStepped();
}

void AppGameHost::ServiceMusic() {
    ServiceMusicEvents();
}

void AppGameHost::FlushKeyboard(int flags) {
    ::FlushKeyboard(flags);
}

int AppGameHost::GetCameraState(CameraState* record) {
    // -1 when there is no world view.
    return pgWorldView ? pgWorldView->GetCameraState(record) : -1;
}

void AppGameHost::SetCameraState(const CameraState* record) {
    if (pgWorldView) pgWorldView->SetCameraState(record);
}

void AppGameHost::SetRestHeight(int16_t height) {
    if (pgWorldView) pgWorldView->SetRestHeight(height);
}

void AppGameHost::SetLowerHeightLimit(int16_t height) {
    if (pgWorldView) pgWorldView->SetLowerHeightLimit(height);
}

void AppGameHost::SetUpperHeightLimit(int16_t height) {
    if (pgWorldView) pgWorldView->SetUpperHeightLimit(height);
}

int AppGameHost::TravelPanelShown() {
    return pgGameScreen && pgGameScreen->TravelPanelShown();
}

void AppGameHost::RefreshScreen(int all) {
    if (pgGameScreen) pgGameScreen->OnRefresh(all);
}

void AppGameHost::SetScriptVolumes(int defaultPercent, int nextPercent) {
    if (pgScriptVM == nullptr) return;
    pgScriptVM->SetDefaultVolume(defaultPercent);
    pgScriptVM->SetNextVolume(nextPercent);
}

void AppGameHost::RefreshInventory(int repaint) {
    if (pgInventory) pgInventory->Refresh(repaint);
}

void AppGameHost::ClearResponses() {
    if (pgGameScreen) pgGameScreen->GetResponseMenu()->Clear();
}

int AppGameHost::IsDestinationOpen(int destination) {
    TravelStrip* strip = Strip();
    // With no strip every destination counts as open.
    return !strip || strip->IsDestinationOpen(destination);
}

int AppGameHost::IsRoomKnown(int room) {
    // Rooms are looked up in rmap.ls under 'r' and scenes in cmap.ls under 'c', the library
    // CharacterScene reads scene records from.
    return MapHoldsPlace("rmap.ls", 'r', room);
}

int AppGameHost::IsSceneKnown(int scene) {
    return MapHoldsPlace("cmap.ls", 'c', scene);
}

void AppGameHost::RefreshTravelStrip(int repaint, int selection) {
    if (TravelStrip* strip = Strip()) strip->Refresh(repaint, selection);
}

void AppGameHost::ClearTravelSelection() {
    if (TravelStrip* strip = Strip()) strip->ClearSelection();
}

void AppGameHost::SetPointer(int cursor) {
    if (MouseMan* mouse = Mouse()) mouse->SetCursor(cursor);
}

void AppGameHost::WaitWithMessages(int ms, int filter) {
    ::WaitWithMessages(ms, filter);
}

void AppGameHost::ShowScreenChanges() {
    ::ShowScreenChanges();
}

void AppGameHost::ResetPuzzleTimeUsed(int n) {
    ::ResetPuzzleTimeUsed(n);
}

void AppGameHost::PumpPendingMessages() {
    ::PumpPendingMessages(-1);
}

void AppGameHost::WaitPumping(int ms) {
    ::WaitPumping(ms);
}

int AppGameHost::RunExamineViewer(const ExamineRequest& request) {
    // The viewer borrows the game screen's caption box, or gets null before the screen exists, and
    // lives only for this call.
    ExamineDlg viewer(pgGameScreen != nullptr ? pgGameScreen->GetCaptionBox() : nullptr);
    return viewer.Run(request.item, request.textPage, request.hasFile, request.narration,
                      request.show, request.discMask);
}

void AppGameHost::PlayMovieAndClose(const char* path) {
    if (pgMoviePlayer == nullptr) return;
    // Captions are off when no settings are loaded.
    const int captions = pgUserSettings != nullptr ? pgUserSettings->captioning : 0;
    // The player may rewrite the name in place (another drive's letter before it): it gets a
    // copy in a buffer of the size it writes to.
    char name[kMoviePathSize] = {};
    const size_t length = path != nullptr ? std::strlen(path) : 0;
    // The path and its terminator must fit: a length equal to the buffer size leaves no room for
    // the zero and is refused with a log.
    if (length >= sizeof name) {
        DebugPrint(1, "PlayMovieAndClose: the path %s is too long\n", path);
        return;
    }
    // The buffer is zero-filled, so the copy needs no terminator of its own; a null or empty path
    // passes an empty name.
    if (length > 0) std::memcpy(name, path, length);
    (void)pgMoviePlayer->PlayMovie(name, captions, 0, 0);
    // The device is closed whatever PlayMovie returned.
    pgMoviePlayer->CloseMciDevice(0);
}

void AppGameHost::RunConfigScreen() {
    AppConfigEffects effects;
    ConfigScreen::Run(effects);
}

std::unique_ptr<HintScreen> AppGameHost::CreateHintScreen() {
    return MakeHintScreen();
}

int AppGameHost::ShowHelpTopic(Window* caller, int topic) {
    return pgHelp != nullptr ? pgHelp->ShowHelpTopic(caller, topic) : 0;
}

// Each part is skipped when its object is missing; the replies are reset last, after the return
// taken without a game screen.
void AppGameHost::ResetPlayState() {
    if (TravelStrip* strip = Strip()) strip->ClearSelection();
    if (pgScriptVM) {
        pgScriptVM->choicesInNotebook = 0;
        pgScriptVM->waitingForItem = 0;
        pgScriptVM->pendingPositionFlag = 0;
    }
    if (pgGameScreen == nullptr) return;
    pgGameScreen->ResetReplies();
}

int AppGameHost::EnterCharacterScene(int scene, int entry) {
    // Enter ignores its third argument.
    return pgCharacterScene != nullptr ? pgCharacterScene->Enter(scene, entry, 1) : 0;
}

int AppGameHost::LoadRoom(int room, int viewpoint) {
    return pgRoom != nullptr ? pgRoom->Load(room, viewpoint, 0) : 0;
}

void AppGameHost::ShutdownAndExit(int code) {
    // The game is shut down before ExitProcess, after which nothing in this process runs.
    ShutdownGame();
    plat::ExitProcess(code);
}

int AppGameScreenHost::PickHotspot(int x, int y) {
    // -1 when no room exists.
    return pgRoom ? pgRoom->PickHotspot(x, y) : -1;
}

int AppGameScreenHost::RoomIsStarted() {
    return pgRoom && pgRoom->IsStarted();
}

int AppGameScreenHost::TopicAsked(int topic) {
    return pgCharacterScene != nullptr ? pgCharacterScene->TopicAsked(topic) : 0;
}

void AppGameScreenHost::MarkTopicAsked(int topic) {
    if (pgCharacterScene != nullptr) pgCharacterScene->MarkTopicAsked(topic);
}

int AppGameScreenHost::RunNewGameDialog() {
    return NewGameDlg::Run();
}

int AppGameScreenHost::RunLoadGameDialog() {
    return LoadGameDlg::Run();
}

int AppGameScreenHost::RunSaveGameDialog() {
    return SaveGameDlg::Run();
}

void AppGameScreenHost::ShowChatDialog() {
    (void)ShowChatDlg();
}

void AppGameScreenHost::HideChatDialog() {
    (void)HideChatDlg();
}

void AppGameScreenHost::ToggleChatDialog() {
    (void)ToggleChatDlg();
}

int AppGameScreenHost::ChatDialogShown() {
    return pgChatDlg != nullptr && pgChatDlg->IsVisible() ? 1 : 0;
}

namespace {

// Without resources the source gives null and leaves size as it was.
uint8_t* ProgramTga(int id, int* size) {
    return pgRes ? pgRes->GetTGA(id, size) : nullptr;
}

GameScreen* ProgramGameScreen() {
    return pgGameScreen;
}

// Runs both from InstallGameServices and from each ScopedGameServices, so the handlers are
// registered again for each scoped set.
void RegisterUpperLayers() {
    RegisterInterfaceScriptHandlers(ProgramGameScreen);
    RegisterPlaceScriptHandlers();
    RegisterWorldScriptHandlers();
    RegisterMediaScriptHandlers();
    RegisterSpecialScreens();
    // Help silences the room while it is open.
    static const HelpSystemCalls helpCalls{PauseBackground, ResumeBackground};
    SetHelpSystemCalls(&helpCalls);
}

}  // namespace

void InstallGameServices() {
    // Each host is a function-local static, built on the first call and kept to the end of the
    // run; a second call registers the same objects again.
    static AppGameHost host;
    SetGameHost(&host);
    static AppGameScreenHost screenHost;
    SetGameScreenHost(&screenHost);
    static AppWorldViewHost worldViewHost;
    SetWorldViewHost(&worldViewHost);
    static AppMovieHost movieHost;
    SetMovieHost(&movieHost);
    static AppScriptMediaHost mediaHost;
    SetScriptMediaHost(&mediaHost);
    RegisterUpperLayers();
    // The window manager's modal loops pump messages and idle through the application's functions.
    WinMan::SetPumpFunctions(PumpOneMessage, FilteredPump);
    WinMan::SetIdleFunction(ModalIdle);
    SetTgaResourceSource(ProgramTga);
}

// Only the game, game-screen and script-media hosts go to the scoped members; the world-view and
// movie hosts, the pumps and the TGA source are not set here.
ScopedGameServices::ScopedGameServices()
    : scoped_(host_), scopedScreen_(screenHost_), scopedMedia_(mediaHost_) {
    RegisterUpperLayers();
}
