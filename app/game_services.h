// Wires the game's data and interpreter to the layers above them: the host that reaches the room,
// the 3-D view, the music driver, the keyboard and the panels, the game screen's host, and the
// opcode handlers and screen table that the interface and the puzzles register.
#pragma once

#include <memory>

#include "app/script_media_host.h"
#include "game/game_host.h"
#include "interface/game_screen_host.h"

// Reaches the objects through their global pointers, each skipped while null.
class AppGameHost : public GameHost {
public:
    void MarkRoomStarted() override;
    int RoomHasStepped() override;
    void ServiceMusic() override;
    void FlushKeyboard(int flags) override;
    int GetCameraState(CameraState* record) override;
    void SetCameraState(const CameraState* record) override;
    void SetRestHeight(int16_t height) override;
    void SetLowerHeightLimit(int16_t height) override;
    void SetUpperHeightLimit(int16_t height) override;
    void SetScriptVolumes(int defaultPercent, int nextPercent) override;
    void RefreshInventory(int repaint) override;
    int TravelPanelShown() override;
    void RefreshScreen(int all) override;
    void ClearResponses() override;
    int IsDestinationOpen(int destination) override;
    int IsRoomKnown(int room) override;
    int IsSceneKnown(int scene) override;
    void RefreshTravelStrip(int repaint, int selection) override;
    void ClearTravelSelection() override;
    void SetPointer(int cursor) override;
    void WaitWithMessages(int ms, int filter) override;
    void ShowScreenChanges() override;
    void ResetPuzzleTimeUsed(int n) override;
    void PumpPendingMessages() override;
    void WaitPumping(int ms) override;
    int RunExamineViewer(const ExamineRequest& request) override;
    void PlayMovieAndClose(const char* path) override;
    void RunConfigScreen() override;
    int ShowHelpTopic(Window* caller, int topic) override;
    void ShutdownAndExit(int code) override;
    int EnterCharacterScene(int scene, int entry) override;
    int LoadRoom(int room, int viewpoint) override;
    void ResetPlayState() override;
    std::unique_ptr<HintScreen> CreateHintScreen() override;
};

// What the game screen and its panels ask, reaching the same objects.
class AppGameScreenHost : public GameScreenHost {
public:
    int PickHotspot(int x, int y) override;
    int RoomIsStarted() override;
    int TopicAsked(int topic) override;
    void MarkTopicAsked(int topic) override;
    int RunNewGameDialog() override;
    int RunLoadGameDialog() override;
    int RunSaveGameDialog() override;
    void ShowChatDialog() override;
    void HideChatDialog() override;
    void ToggleChatDialog() override;
    int ChatDialogShown() override;
};

// The program's host and registrations, installed once at start-up.
void InstallGameServices();

// The same for the length of a scope (tests); the host before it comes back at the end.
class ScopedGameServices {
public:
    ScopedGameServices();
    ScopedGameServices(const ScopedGameServices&) = delete;
    ScopedGameServices& operator=(const ScopedGameServices&) = delete;

private:
    AppGameHost host_;
    ScopedGameHost scoped_;
    AppGameScreenHost screenHost_;
    ScopedGameScreenHost scopedScreen_;
    AppScriptMediaHost mediaHost_;
    ScopedScriptMediaHost scopedMedia_;
};
