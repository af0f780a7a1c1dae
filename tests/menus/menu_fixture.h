// Menus and dialogs over a 640 x 480 memory screen under the headless back end: a dialog font
// with known metrics (every printable character five pixels wide), a copy of the program's own
// resources that a test may add strings to, drive C: on a temporary directory, and a pump that
// runs the test's steps inside the modal loops.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "../graphics/aa_font_fixture.h"
#include "core/app_active.h"
#include "core/file_faults.h"
#include "core/file_manager.h"
#include "core/game_settings.h"
#include "core/program_resources.h"
#include "game/game_state.h"
#include "graphics/canvas16.h"
#include "platform/headless_backend.h"
#include "platform/input_state.h"
#include "platform/memory_surface.h"
#include "platform/messages.h"
#include "platform/resource_module.h"
#include "platform/virtual_keys.h"
#include "testkit/font_writer.h"
#include "testkit/scoped_install.h"
#include "testkit/temp_drive.h"
#include "windows/dialog.h"
#include "windows/resource32.h"
#include "windows/win_man.h"

namespace menu_test {

// Steps run one per turn of the pump. A step returns false to wait for its window (a dialog, or a
// message box over it) and is tried again on a later turn; after a hundred turns without a step
// done the pump asks for the user exit, so that no loop waits for ever.
inline std::deque<std::function<bool()>>& Steps() {
    static std::deque<std::function<bool()>> steps;
    return steps;
}

inline int& IdleTurns() {
    static int turns = 0;
    return turns;
}

inline int PumpOneStep() {
    if (!Steps().empty()) {
        auto step = std::move(Steps().front());
        Steps().pop_front();
        if (step()) {
            IdleTurns() = 0;
            return 1;
        }
        Steps().push_front(std::move(step));
    }
    if (++IdleTurns() > 100 && pgWinMan != nullptr) pgWinMan->UserExit();
    return 0;
}

class MenuTest : public ::testing::Test {
protected:
    MenuTest() : backend_(std::make_unique<plat::HeadlessBackend>()), surface_(640, 480, 16) {}

    void SetUp() override {
        ResetFileFaults();  // each test a run of its own: no file noted or told before
        plat::ResetMessageSystem();
        gAppActive.store(1);
        winMan_ = std::make_unique<WinMan>(new Canvas16(&surface_), nullptr);
        testkit::AaFontGlyphs spec;
        spec.SetLineHeight(12);
        for (int c = 33; c < 127; ++c)
            spec.glyphs[c] = testkit::AaGlyph::FromArt(5, {"####", "####"});
        spec.glyphs[' '] = testkit::AaGlyph::FromArt(5, {});
        font_ = aa_test::Attach(testkit::WriteAaFont(spec));
        winMan_->SetDlgFont(font_.get());
        Steps().clear();
        IdleTurns() = 0;
        WinMan::SetPumpFunctions(PumpOneStep, nullptr);
        ASSERT_TRUE(InstallProgramResources());
        module_ = *plat::GetModuleHandle(nullptr);
        res_ = std::make_unique<Resource32>(&module_);
        resInstall_.emplace(pgRes, res_.get());
    }
    void TearDown() override {
        resInstall_.reset();
        Steps().clear();
        WinMan::SetPumpFunctions(nullptr, nullptr);
        plat::detail::NoteAsyncKey(plat::VK_LBUTTON, false);
        winMan_->CancelUserExit();
        winMan_.reset();
        plat::ResetMessageSystem();
        ResetFileFaults();
    }

    Canvas* Screen() { return winMan_->Screen(); }
    // A step that runs once the window with the id is in front (any window for -1).
    static void StepOn(int id, std::function<void()> step) {
        Steps().push_back([id, step] {
            Window* front = pgWinMan->FocusCapture();
            if (id >= 0 && (front == nullptr || front->GetID() != id)) return false;
            step();
            return true;
        });
    }
    // Answers the message box in front, noting its text and caption.
    static void AnswerBox(std::string* text, std::string* caption = nullptr) {
        Steps().push_back([=] {
            Window* front = pgWinMan->FocusCapture();
            if (front == nullptr || front->Type() != kTypeMsgBox) return false;
            auto* box = static_cast<Dialog*>(front);
            if (caption != nullptr) *caption = box->GetText() != nullptr ? box->GetText() : "";
            Window* message = box->GetDlgItem(kIdStatic);
            *text = message != nullptr && message->GetText() != nullptr ? message->GetText() : "";
            box->EndDialog(kIdOK);
            return true;
        });
    }

    plat::ScopedBackend backend_;
    plat::MemorySurface surface_;
    std::unique_ptr<WinMan> winMan_;
    std::unique_ptr<AAFont> font_;
    plat::ResourceModule module_;
    std::unique_ptr<Resource32> res_;
    std::optional<testkit::ScopedInstall<Resource32>> resInstall_;
    testkit::TempDrive drive_{'C'};
};

// What the player and saved-game dialogs work on: players/ and games/ on the drive, a file manager
// and the settings installed (no last player), and the current player "Ann" at level 0 with no
// game running.
class PlayerDirectoryTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        std::filesystem::create_directories(drive_.Host("players"));
        std::filesystem::create_directories(drive_.Host("games"));
        std::memset(settings_.lastPlayer, 0, sizeof settings_.lastPlayer);
        gGameState.NewPlayer("Ann", 0);
        gGameState.ResetGame();
        gGameState.gameActive = 0;
    }
    void TearDown() override {
        files_.CloseAll();
        gGameState.gameActive = 0;
        MenuTest::TearDown();
    }

    FileManager files_{16};
    testkit::ScopedInstall<FileManager> installFiles_{pgFileManager, &files_};
    GameSettings settings_{"Dak.ini"};
    testkit::ScopedInstall<GameSettings> installSettings_{pgUserSettings, &settings_};
};

}  // namespace menu_test
