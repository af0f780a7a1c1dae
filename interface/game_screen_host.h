// What the game screen and its panels ask of the program above them: the room under the pointer,
// the character's topics for the notebook, and the console's launches (the new, load and save
// game dialogs and the chat dialog). What the game's data and interpreter ask as well (the
// configuration screen, the hint screen, help, entering places) stays on GameHost
// (game/game_host.h), which these panels reach too. The program entry installs the one that
// reaches the objects; until then (and in tests that install none) every call does nothing.
#pragma once

class GameScreenHost {
public:
    virtual ~GameScreenHost() = default;

    // The room: the script region under a screen point (-1 for none), and whether the room's
    // script has run since it was loaded.
    virtual int PickHotspot(int /*x*/, int /*y*/) { return -1; }
    virtual int RoomIsStarted() { return 0; }

    // Whether the character of the current scene has been asked topic n; recording that it has.
    // The idle host has no character: nothing is asked.
    virtual int TopicAsked(int /*topic*/) { return 0; }
    virtual void MarkTopicAsked(int /*topic*/) {}

    // The console's dialogs, run modally: the new game dialog (1 when a game began), the load
    // game dialog (1 when a game was loaded) and the save game dialog. The idle host has none
    // and gives 0.
    virtual int RunNewGameDialog() { return 0; }
    virtual int RunLoadGameDialog() { return 0; }
    virtual int RunSaveGameDialog() { return 0; }

    // The chat dialog: shown, hidden, or toggled between the two; nothing when there is none.
    virtual void ShowChatDialog() {}
    virtual void HideChatDialog() {}
    virtual void ToggleChatDialog() {}
    // Whether the chat dialog shows now; there is none in the idle host.
    virtual int ChatDialogShown() { return 0; }
};

// The installed host; never null.
GameScreenHost& GetGameScreenHost();
// Installs a host that the caller keeps alive; null puts back the one that does nothing.
void SetGameScreenHost(GameScreenHost* host);

// Installs a host for a scope and puts back the one before it.
class ScopedGameScreenHost {
public:
    explicit ScopedGameScreenHost(GameScreenHost& host) : previous_(&GetGameScreenHost()) {
        SetGameScreenHost(&host);
    }
    ~ScopedGameScreenHost() { SetGameScreenHost(previous_); }
    ScopedGameScreenHost(const ScopedGameScreenHost&) = delete;
    ScopedGameScreenHost& operator=(const ScopedGameScreenHost&) = delete;

private:
    GameScreenHost* previous_;
};
