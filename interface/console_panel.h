// The console: the in-game main menu, a trapezoid-shaped panel docked at the top edge of the game
// screen with ten picture buttons (new, load and save game, hints, configuration, help, the
// credits and intro movies, exit, and a chat button that stays hidden). With no game running the
// game screen keeps it locked open and every dialog it starts reopens and relocks it afterwards;
// in play it lies closed at the top edge and slides down when the pointer pushes against it. The
// game screen's function keys call the same actions.
#pragma once

#include <cstdint>

#include "interface/slide_panel.h"
#include "windows/hot_quad.h"
#include "windows/string_ids.h"

class ImageButton;

class ConsolePanel : public SlidePanel {
public:
    enum ButtonId : int {
        kLoad = 0,
        kSave = 1,
        kCredits = 2,
        kIntro = 3,
        kHints = 4,
        kConfigure = 5,
        kHelp = 6,
        kExit = 7,
        kNewGame = 8,
        kChat = 9,
    };
    static constexpr int kButtonCount = 10;
    static constexpr int kButtonFrames = 2;
    static constexpr int kHelpTopic = 60;
    static constexpr int kContentsTopic = 30;
    // The intro movie, below the data directory.
    static constexpr const char* kIntroMovie = "C01\\C01.022";

    // The outline, relative to the console's top-left, per screen width.
    static const int32_t kWideShape[8];
    static const int32_t kNarrowShape[8];
    // The buttons per screen width, in the order they are made.
    static const PanelButtonRow kWideButtons[kButtonCount];
    static const PanelButtonRow kNarrowButtons[kButtonCount];

    // On the game screen (null: the root).
    explicit ConsolePanel(Window* parent = nullptr);
    ~ConsolePanel() override;

    void OnHelp() override;
    void OnCommand(Window* sender, int code) override;
    void OnKeyDown(int key) override;
    void OnLBDown(int x, int y) override;
    void OnMouseMove(int x, int y) override;

    void PreparePicture() override;
    void OnOpened() override;
    void OnClosed() override;

    // The actions; each but the exit ends by forgetting the keys pressed meanwhile.
    void NewGame();
    void LoadGame();
    void SaveGame();
    void Configure();
    void ShowHints();
    // Asks whether to exit without saving; Yes ends the run and the resume save with it.
    void ExitGame();
    void PlayIntro();
    void PlayCredits();

    const HotQuad& Shape() const { return shape_; }
    ImageButton* Button(int id) const;
    int ChatWasShown() const { return chatWasShown_; }

protected:
    // Closed and hovering the edge line alone takes the pointer; open, the console's outline.
    bool EdgeHit(int x, int y) override;
    bool OpenHit(int x, int y) override;

private:
    // What an action's dialog changes of the console: it is closed (unlocked first) before the
    // dialog and, when it had been locked open, opened and locked again after it.
    struct Hidden {
        int saveUnder = 0;
        bool locked = false;
    };
    Hidden CloseForDialog();
    void Reopen(const Hidden& before);
    // After the new or load game dialog: play mode when a game began (or was loaded), else the
    // console as it was.
    void AfterGameDialog(int began, const Hidden& before, bool loaded);
    // The whole screen kept while a movie of the data directory plays over it.
    void PlayOverScreen(const char* path, int mciOpenOption);

    int chatWasShown_ = 0;
    HotQuad shape_;
    ImageButton* chat_ = nullptr;
};
