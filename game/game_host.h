// What the game's data and interpreter ask of the layers above them: the room, the 3-D view, the
// music driver, the keyboard and the game screen's panels. It also carries what the interface,
// the puzzles and the menus ask alike (help, entering a place, what a new game clears): those
// folders share no header above this layer. What the game screen and its panels alone ask is
// GameScreenHost's (interface/game_screen_host.h). The program entry installs the one that
// reaches them; until then (and in tests that install none) the idle host, this class itself,
// answers as a game without those objects would: most calls do nothing, the questions answer
// "none" (every destination open and every place known, though), and ShutdownAndExit still ends
// the process.
#pragma once

#include <cstdint>
#include <memory>

struct CameraState;
class Window;

// The hint screen (dialog 1032) as the hint launcher drives it; the menus build the real one.
class HintScreen {
public:
    virtual ~HintScreen() = default;
    // 0 when building the screen failed.
    virtual int Built() const = 0;
    virtual int DoModal() = 0;
};

// What the examine command asks the viewer (dialog 1006) to show: the examined item, its text
// page flag, whether the file is an animation, the narration variant (-1 none, 0 the default,
// n a variant), whether anything of the file is shown, and the disc that holds it.
struct ExamineRequest {
    int item = 0;
    int textPage = 0;
    int hasFile = 0;
    int narration = -1;
    int show = 1;
    uint8_t discMask = 1;
};

class GameHost {
public:
    virtual ~GameHost() = default;

    // Room: a run outside character scenes marks a loaded room started; panels repaint only
    // once a frame has been stepped.
    virtual void MarkRoomStarted() {}
    virtual int RoomHasStepped() { return 0; }

    // Answers the music driver's pending branch and segment-end flags.
    virtual void ServiceMusic() {}
    // Forgets the keys pressed (bit 0 keeps the key state, bit 1 skips the asynchronous read).
    virtual void FlushKeyboard(int /*flags*/) {}

    // The viewer of the 3-D view; GetCameraState gives -1 when there is no view.
    virtual int GetCameraState(CameraState* /*record*/) { return -1; }
    virtual void SetCameraState(const CameraState* /*record*/) {}
    virtual void SetRestHeight(int16_t /*height*/) {}
    virtual void SetLowerHeightLimit(int16_t /*height*/) {}
    virtual void SetUpperHeightLimit(int16_t /*height*/) {}

    // The interpreter's volumes: the default for sounds that name none, and the one-shot volume
    // of the next sound (0 none).
    virtual void SetScriptVolumes(int /*defaultPercent*/, int /*nextPercent*/) {}
    // Reloads and redraws the inventory panel's slots; 'repaint' also copies them to the screen.
    virtual void RefreshInventory(int /*repaint*/) {}

    // The game screen and its panels.
    virtual int TravelPanelShown() { return 0; }
    virtual void RefreshScreen(int /*all*/) {}
    virtual void ClearResponses() {}
    // The travel strip: destinations its table marks closed, its refresh and selection.
    virtual int IsDestinationOpen(int /*destination*/) { return 1; }
    virtual void RefreshTravelStrip(int /*repaint*/, int /*selection*/) {}
    virtual void ClearTravelSelection() {}

    // Whether the room map holds room n, and the scene map scene n: a saved game of a place
    // that does not exist is damaged. The idle host has no maps and takes every place for known.
    virtual int IsRoomKnown(int /*room*/) { return 1; }
    virtual int IsSceneKnown(int /*scene*/) { return 1; }

    // The pointer: 5 the software arrow, 6 the software wait cursor.
    virtual void SetPointer(int /*cursor*/) {}
    // Dispatches messages for 'ms' milliseconds, letting through the input the filter allows.
    virtual void WaitWithMessages(int /*ms*/, int /*filter*/) {}
    // Shows what was drawn on the screen since it was last shown, for a wait that dispatches no
    // messages and so runs no pump that would.
    virtual void ShowScreenChanges() {}
    // Sets the time-used counter of puzzle state buffer n to 0.
    virtual void ResetPuzzleTimeUsed(int /*n*/) {}
    // The pumps of the main loop: every waiting message dispatched, and a wait of 'ms'
    // milliseconds in which input is dropped while the pointer moves.
    virtual void PumpPendingMessages() {}
    virtual void WaitPumping(int /*ms*/) {}
    // The examine viewer, run modally; its result (-1 when its file could not be shown). The
    // idle host has no viewer and gives -1.
    virtual int RunExamineViewer(const ExamineRequest& /*request*/) { return -1; }
    // Plays a movie full screen, then closes the shared video device.
    virtual void PlayMovieAndClose(const char* /*path*/) {}
    // Builds and runs the configuration screen: the disc prompt's, and the console's through the
    // same call.
    virtual void RunConfigScreen() {}
    // Shows a help topic over the caller (which may be null): 1, or 0 after a failure message.
    // The idle host has no help and gives 0.
    virtual int ShowHelpTopic(Window* /*caller*/, int /*topic*/) { return 0; }
    // Shuts the game down and ends the process with 'code'; never returns. The idle host has
    // nothing to shut down and only ends the process.
    virtual void ShutdownAndExit(int code);
    // The hint screen, built; null when there is none. The idle host has none.
    virtual std::unique_ptr<HintScreen> CreateHintScreen();
    // Enters character scene 'scene' at script entry 'entry' (its program loaded, the
    // interpreter's run flag raised); 0 when it cannot be entered. The idle host has no scenes.
    virtual int EnterCharacterScene(int /*scene*/, int /*entry*/) { return 0; }
    // Loads room 'room' at viewpoint 'viewpoint'; 0 when it cannot be loaded. The idle host has
    // no rooms.
    virtual int LoadRoom(int /*room*/, int /*viewpoint*/) { return 0; }
    // What the new and load game dialogs clear when a game begins: the travel selection, the
    // script's waits, the notebook and the response menu. The idle host has none of them.
    virtual void ResetPlayState() {}
};

// The installed host; never null.
GameHost& Host();
// Installs a host that the caller keeps alive; null puts back the idle host.
void SetGameHost(GameHost* host);

// Installs a host for a scope and puts back the one before it.
class ScopedGameHost {
public:
    explicit ScopedGameHost(GameHost& host) : previous_(&Host()) { SetGameHost(&host); }
    ~ScopedGameHost() { SetGameHost(previous_); }
    ScopedGameHost(const ScopedGameHost&) = delete;
    ScopedGameHost& operator=(const ScopedGameHost&) = delete;

private:
    GameHost* previous_;
};
