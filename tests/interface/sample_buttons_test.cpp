// The picture buttons of the sample laid out for play, at both screen widths: every pixel a
// button shows (its face and the sign or name on it, pressed and at rest) is a pixel the button
// itself takes a click on, so that a click on what is drawn, the word "Go" among them, does what
// the button does. The faces are read as the sample writes them (GRAPHICS.LS, GRAPHIC8.LS); the
// clicks are asked of the buttons on the game screen's open panels.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/app_active.h"
#include "core/file_manager.h"
#include "core/program_resources.h"
#include "game/game_state.h"
#include "graphics/canvas16.h"
#include "graphics/screen_canvas.h"
#include "interface/console_panel.h"
#include "interface/game_screen.h"
#include "interface/image_button.h"
#include "interface/inventory_panel.h"
#include "interface/move_panel.h"
#include "interface/travel_panel.h"
#include "interface/travel_strip.h"
#include "platform/headless_backend.h"
#include "platform/memory_surface.h"
#include "platform/messages.h"
#include "platform/resource_module.h"
#include "testkit/outline_font.h"
#include "testkit/sample_game.h"
#include "testkit/scoped_install.h"
#include "testkit/temp_drive.h"
#include "tests/testkit/member_pictures.h"
#include "windows/resource32.h"
#include "windows/win_man.h"

namespace {

constexpr uint32_t kSeeThrough = 0xFC00FC;

class SampleButtonsTest : public testing::TestWithParam<int> {
protected:
    SampleButtonsTest()
        : backend_(std::make_unique<plat::HeadlessBackend>()),
          surface_(GetParam(), GetParam() * 3 / 4, 16) {
        plat::ResetMessageSystem();
        gAppActive.store(1);
        winMan_ = std::make_unique<WinMan>(new Canvas16(&surface_), nullptr);
        screenCanvas_.emplace(pgScreenCanvas, winMan_->Screen());
    }
    ~SampleButtonsTest() override {
        screen_.reset();
        resInstall_.reset();
        screenCanvas_.reset();
        winMan_.reset();
        plat::ResetMessageSystem();
    }
    void SetUp() override {
        if (testkit::OutlineFaceFile(testkit::OutlineFace::kSansBold).empty())
            GTEST_SKIP() << "built without FreeType or the DejaVu fonts";
        ASSERT_TRUE(InstallProgramResources());
        module_ = *plat::GetModuleHandle(nullptr);
        res_ = std::make_unique<Resource32>(&module_);
        resInstall_.emplace(pgRes, res_.get());
        for (const testkit::LibraryMember& m :
             testkit::SamplePictureLibrary(GetParam(), {.outlineFonts = true})) {
            drive_.Put(m.name, m.data);
            pictures_[m.name] = m.data;
        }
        gGameState.ResetGame();
        screen_ = std::make_unique<GameScreen>(std::make_unique<TravelStrip>());
    }

    // Every picture button of an open panel: each shown pixel of each frame of its face, where
    // the button's own hit test takes the click. Returns the buttons checked.
    int CheckPanel(SlidePanel* panel, const char* what) {
        SCOPED_TRACE(what);
        if (panel == nullptr) {
            ADD_FAILURE() << "no panel";
            return 0;
        }
        panel->Open(1, 0);
        EXPECT_EQ(panel->State(), SlidePanel::kOpen);
        int checked = 0;
        for (Window* c = panel->FirstChild(); c != nullptr; c = c->NextSibling()) {
            auto* button = dynamic_cast<ImageButton*>(c);
            // The chat button never shows: there is no one to chat with.
            if (button == nullptr || button->IsHidden()) continue;
            SCOPED_TRACE(button->PictureName());
            const auto member = pictures_.find(button->PictureName());
            if (member == pictures_.end()) {
                ADD_FAILURE() << "not in the sample's library";
                continue;
            }
            const testkit::Picture face = testkit::Decode(member->second);
            const int frames = button->FrameCount();
            if (face.width == 0) {
                ADD_FAILURE() << "not a picture";
                continue;
            }
            EXPECT_EQ(face.width, button->Width());
            EXPECT_EQ(face.height, frames * button->Height());
            int shown = 0;
            std::string outside;
            for (int frame = 0; frame < frames; ++frame)
                for (int y = 0; y < button->Height(); ++y)
                    for (int x = 0; x < face.width; ++x) {
                        if (face.At(x, frame * button->Height() + y) == kSeeThrough) continue;
                        ++shown;
                        if (button->OnHitTest(button->Left() + x, button->Top() + y) != 0) continue;
                        if (outside.size() < 200)
                            outside += " (" + std::to_string(x) + ", " + std::to_string(y) + ")";
                    }
            EXPECT_GT(shown, 0);
            EXPECT_EQ(outside, "") << "shown but not hit";
            ++checked;
        }
        return checked;
    }

    plat::ScopedBackend backend_;
    plat::MemorySurface surface_;
    std::unique_ptr<WinMan> winMan_;
    std::optional<testkit::ScopedInstall<Canvas>> screenCanvas_;
    plat::ResourceModule module_;
    std::unique_ptr<Resource32> res_;
    std::optional<testkit::ScopedInstall<Resource32>> resInstall_;
    testkit::TempDrive drive_{'C'};
    FileManager files_{16};
    testkit::ScopedInstall<FileManager> filesInstall_{pgFileManager, &files_};
    std::map<std::string, std::string> pictures_;
    std::unique_ptr<GameScreen> screen_;
};

TEST_P(SampleButtonsTest, EveryShownPixelOfAButtonTakesItsClick) {
    EXPECT_EQ(CheckPanel(screen_->GetTravelPanel(), "travel"), 5);
    EXPECT_EQ(CheckPanel(screen_->GetInventoryPanel(), "inventory"), 4);
    EXPECT_EQ(CheckPanel(screen_->GetMovePanel(), "movement"), 13);
    EXPECT_EQ(CheckPanel(screen_->GetConsolePanel(), "console"), 9);
}

INSTANTIATE_TEST_SUITE_P(BothWidths, SampleButtonsTest, testing::Values(640, 800));

}  // namespace
