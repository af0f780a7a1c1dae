// Recording doubles of the screen's panels for tests: each call is counted and its argument
// kept, where the real panels draw (or, until they are built, do nothing).
#pragma once

#include "game/inventory.h"
#include "interface/game_screen.h"
#include "interface/notebook_panel.h"
#include "interface/script_choices.h"
#include "interface/travel_strip.h"

namespace testkit {

class RecordingInventory : public Inventory {
public:
    void Refresh(int repaint) override {
        ++refreshes;
        lastRepaint = repaint;
    }
    int refreshes = 0;
    int lastRepaint = 0;
};

class RecordingTravelStrip : public TravelStrip {
public:
    void Refresh(int repaint, int selection) override {
        TravelStrip::Refresh(repaint, selection);
        ++refreshes;
        lastRepaint = repaint;
    }
    int refreshes = 0;
    int lastRepaint = 0;
};

class RecordingNotebookPanel : public NotebookPanel {
public:
    void DrawEntries(int rebuild) override {
        ++draws;
        lastRebuild = rebuild;
    }
    int draws = 0;
    int lastRebuild = 0;
};

class RecordingGameScreen : public GameScreen {
public:
    NotebookPanel* GetNotebookPanel() override { return &notebook; }
    void OnRefresh(int all) override {
        ++refreshes;
        lastAll = all;
    }
    RecordingNotebookPanel notebook;
    int refreshes = 0;
    int lastAll = 0;
};

// Registers the interface's opcodes on 'screen' for the length of a scope, as start-up registers
// them on the program's screen; afterwards they find no screen. Declare it after the screen.
class ScopedScriptScreen {
public:
    explicit ScopedScriptScreen(GameScreen& screen) {
        Slot() = &screen;
        RegisterInterfaceScriptHandlers(&Current);
    }
    ~ScopedScriptScreen() { Slot() = nullptr; }
    ScopedScriptScreen(const ScopedScriptScreen&) = delete;
    ScopedScriptScreen& operator=(const ScopedScriptScreen&) = delete;

private:
    static GameScreen*& Slot() {
        static GameScreen* screen = nullptr;
        return screen;
    }
    static GameScreen* Current() { return Slot(); }
};

}  // namespace testkit
