// The pass picture run from its row of the special-screen table: the numbered picture on the
// frame, Esc and Exit leave 0, the skip sequence 3, F1 nothing.
#include "puzzles/pass_picture_dlg.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>

#include "core/file_manager.h"
#include "platform/messages.h"
#include "puzzle_fixture.h"
#include "puzzles/special_screen_table.h"
#include "testkit/puzzle_data.h"
#include "testkit/temp_drive.h"

namespace {

using puzzle_test::kEntertainment;

std::deque<std::function<void()>> gSteps;
int gIdle = 0;

int PumpOne() {
    if (gSteps.empty()) {
        if (++gIdle > 100 && pgWinMan != nullptr) pgWinMan->UserExit();
        return 0;
    }
    gIdle = 0;
    auto step = std::move(gSteps.front());
    gSteps.pop_front();
    step();
    return 1;
}

class PassPictureTest : public puzzle_test::PuzzleFixture {
protected:
    void SetUp() override {
        PuzzleFixture::SetUp();
        ASSERT_TRUE(testkit::WritePuzzleLibraries(drive_.HostDir()));
        gSteps.clear();
        gIdle = 0;
        WinMan::SetPumpFunctions(PumpOne, nullptr);
        gGameState.SetByteVar(kPuzzleOutcomeVar, 7);
    }
    void TearDown() override {
        WinMan::SetPumpFunctions(nullptr, nullptr);
        winMan_->CancelUserExit();
        PuzzleFixture::TearDown();
    }
    static void Char(int ch) {
        gSteps.push_back([ch] { pgWinMan->DispatchMessageA(plat::WM_CHAR, ch, 0); });
    }
    static void Key(int vk) {
        gSteps.push_back([vk] { pgWinMan->DispatchMessageA(plat::WM_KEYDOWN, vk, 0); });
    }
    static void Launch(int picture) { SpecialScreenRows()[28].launcher(picture, 0); }
    uint8_t Outcome() { return gGameState.GetByteVar(kPuzzleOutcomeVar); }

    testkit::TempDrive drive_{'C'};
    FileManager files_{16};
    testkit::ScopedInstall<FileManager> installFiles_{pgFileManager, &files_};
};

TEST_F(PassPictureTest, ThePictureLiesOnTheFrameAndAMissingOneLeavesItBare) {
    PassPictureDlg dlg(2);
    ASSERT_FALSE(dlg.Failed());
    Canvas* bg = dlg.Background();
    const uint32_t frame = bg->GetPixel(kPassPictureX - 1, kPassPictureY - 1);
    const uint32_t inside = bg->GetPixel(kPassPictureX + 5, kPassPictureY + 5);
    EXPECT_NE(inside, frame);
    EXPECT_EQ(bg->GetPixel(kPassPictureX + testkit::kPassPictureWidth - 1,
                           kPassPictureY + testkit::kPassPictureHeight - 1),
              inside);
    EXPECT_EQ(bg->GetPixel(kPassPictureX + testkit::kPassPictureWidth + 1, kPassPictureY + 5),
              bg->GetPixel(kPassPictureX + testkit::kPassPictureWidth + 1, kPassPictureY + 200));
    PassPictureDlg bare(99);
    ASSERT_FALSE(bare.Failed());
    PuzzleDlg plain(kPassPictureRow);
    EXPECT_EQ(bare.Background()->GetPixel(kPassPictureX + 5, kPassPictureY + 5),
              plain.Background()->GetPixel(kPassPictureX + 5, kPassPictureY + 5));
}

TEST_F(PassPictureTest, EscAndExitLeaveZeroTheSkipSequenceThreeAndF1Nothing) {
    Key(0x70);  // F1: topic 0, nothing
    Char(27);
    Launch(1);
    EXPECT_EQ(Outcome(), 0);
    EXPECT_TRUE(gSteps.empty());

    gSteps.push_back([] {
        Window* focus = pgWinMan->InFocus();
        ASSERT_NE(focus, nullptr);
        Window* dialog = focus->GetID() == kIdOK ? focus->Parent() : focus;
        auto* dlg = static_cast<Dialog*>(dialog);
        dlg->OnCommand(dlg->GetDlgItem(kIdOK), 100);
    });
    Launch(1);
    EXPECT_EQ(Outcome(), 0);

    SetLevel(kEntertainment);
    for (const char c : {'8', '3', '9'}) Char(c);
    Launch(1);
    EXPECT_EQ(Outcome(), 3);
}

}  // namespace
