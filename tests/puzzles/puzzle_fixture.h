// Puzzle screens over a memory screen of 640 x 480 or 800 x 600 under the headless back end,
// with the program's own resources (strings, bitmap font 30008) and a fresh game state.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include "core/app_active.h"
#include "core/file_manager.h"
#include "core/program_resources.h"
#include "game/game_state.h"
#include "graphics/canvas16.h"
#include "platform/headless_backend.h"
#include "platform/memory_surface.h"
#include "platform/messages.h"
#include "platform/resource_module.h"
#include "testkit/puzzle_data.h"
#include "testkit/scoped_install.h"
#include "testkit/temp_drive.h"
#include "windows/resource32.h"
#include "windows/win_man.h"
#include "windows/window.h"

namespace puzzle_test {

// Steps that a modal loop runs one per turn of its pump; after a hundred idle turns the pump
// asks for the user exit, so no loop waits for ever.
inline std::deque<std::function<void()>>& Steps() {
    static std::deque<std::function<void()>> steps;
    return steps;
}

inline int& IdleTurns() {
    static int turns = 0;
    return turns;
}

inline int PumpOneStep() {
    if (Steps().empty()) {
        if (++IdleTurns() > 100 && pgWinMan != nullptr) pgWinMan->UserExit();
        return 0;
    }
    IdleTurns() = 0;
    auto step = std::move(Steps().front());
    Steps().pop_front();
    step();
    return 1;
}

inline void Char(int ch) {
    Steps().push_back([ch] { pgWinMan->DispatchMessageA(plat::WM_CHAR, ch, 0); });
}

inline void KeyDown(int vk) {
    Steps().push_back([vk] { pgWinMan->DispatchMessageA(plat::WM_KEYDOWN, vk, 0); });
}

inline constexpr int kEntertainment = 0;
inline constexpr int kGamer = 1;

class PuzzleFixture : public testing::Test {
protected:
    explicit PuzzleFixture(int width = 640, int height = 480)
        : scoped_(std::make_unique<plat::HeadlessBackend>()), surface_(width, height, 16) {
        plat::ResetMessageSystem();
        gAppActive.store(1);
        winMan_ = std::make_unique<WinMan>(new Canvas16(&surface_), nullptr);
    }
    ~PuzzleFixture() override {
        winMan_.reset();
        plat::ResetMessageSystem();
    }
    void SetUp() override {
        ASSERT_TRUE(InstallProgramResources());
        program_ = std::make_unique<Resource32>(plat::GetModuleHandle(nullptr));
        install_.emplace(pgRes, program_.get());
        gGameState.ResetGame();
        SetLevel(kGamer);
    }
    void TearDown() override { install_.reset(); }

    static void SetLevel(int level) {
        gGameState.SetByte(kPlayLevelOffset, static_cast<uint8_t>(level));
    }
    Canvas* Screen() { return winMan_->Screen(); }
    uint32_t Pixel(int x, int y) { return Screen()->GetPixel(x, y); }
    uint32_t Value(uint32_t rgb) {
        const uint32_t saved = Screen()->color;
        Screen()->SetColor(rgb);
        const uint32_t v = Screen()->color;
        Screen()->color = saved;
        return v;
    }
    void FillScreen(uint32_t rgb) {
        Screen()->SetColor(rgb);
        Screen()->fillFlag = 1;
        Screen()->Rectangle(0, 0, Screen()->width - 1, Screen()->height - 1);
    }

    plat::ScopedBackend scoped_;
    plat::MemorySurface surface_;
    std::unique_ptr<WinMan> winMan_;
    std::unique_ptr<Resource32> program_;
    std::optional<testkit::ScopedInstall<Resource32>> install_;
};

// A puzzle screen run modally from its row of the special-screen table over the kit's puzzle
// libraries on drive C:, its pump fed by Steps(); the outcome starts at 7 so any write shows.
class ScriptedPuzzleFixture : public PuzzleFixture {
protected:
    void SetUp() override {
        PuzzleFixture::SetUp();
        ASSERT_TRUE(testkit::WritePuzzleLibraries(drive_.HostDir()));
        Steps().clear();
        IdleTurns() = 0;
        WinMan::SetPumpFunctions(PumpOneStep, nullptr);
        gGameState.SetByteVar(kPuzzleOutcomeVar, 7);
    }
    void TearDown() override {
        WinMan::SetPumpFunctions(nullptr, nullptr);
        winMan_->CancelUserExit();
        PuzzleFixture::TearDown();
    }
    // Runs a step against the open screen of class Screen.
    template <class Screen>
    static void With(std::function<void(Screen&)> step) {
        Steps().push_back([step] {
            Window* w = pgWinMan->InFocus();
            while (w != nullptr && w->Type() != kTypeDialog)
                w = w->Parent();
            ASSERT_NE(w, nullptr);
            step(*static_cast<Screen*>(w));
        });
    }
    static uint8_t Outcome() { return gGameState.GetByteVar(kPuzzleOutcomeVar); }

    testkit::TempDrive drive_{'C'};
    FileManager files_{16};
    testkit::ScopedInstall<FileManager> installFiles_{pgFileManager, &files_};
};

}  // namespace puzzle_test
