// The pass picture run from its row of the special-screen table: the numbered picture on the
// frame, Esc and Exit leave 0, the skip sequence 3, F1 nothing.
#include "puzzles/pass_picture_dlg.h"

#include <gtest/gtest.h>

#include "core/file_manager.h"
#include "platform/messages.h"
#include "puzzle_fixture.h"
#include "puzzles/special_screen_table.h"
#include "testkit/puzzle_data.h"
#include "testkit/temp_drive.h"

namespace {

using puzzle_test::kEntertainment;

class PassPictureTest : public puzzle_test::ScriptedPuzzleFixture {
protected:
    // Row 28 of the table is this screen, and the launcher's first argument picks the numbered
    // picture.
    static void Launch(int picture) { SpecialScreenRows()[28].launcher(picture, 0); }
};

TEST_F(PassPictureTest, ThePictureLiesOnTheFrameAndAMissingOneLeavesItBare) {
    auto dlgOpened = ScreenFactory::Open<PassPictureDlg>(2);
    ASSERT_NE(dlgOpened, nullptr);
    PassPictureDlg& dlg = *dlgOpened;
    Canvas* bg = dlg.Background();
    // The pixel just above and left of the picture's corner belongs to the frame, and one 5 pixels
    // inside belongs to the picture.
    const uint32_t frame = bg->GetPixel(kPassPictureX - 1, kPassPictureY - 1);
    const uint32_t inside = bg->GetPixel(kPassPictureX + 5, kPassPictureY + 5);
    EXPECT_NE(inside, frame);
    EXPECT_EQ(bg->GetPixel(kPassPictureX + testkit::kPassPictureWidth - 1,
                           kPassPictureY + testkit::kPassPictureHeight - 1),
              inside);
    // Just past the picture's right edge, two heights read the same, so nothing of the picture
    // spills over its width.
    EXPECT_EQ(bg->GetPixel(kPassPictureX + testkit::kPassPictureWidth + 1, kPassPictureY + 5),
              bg->GetPixel(kPassPictureX + testkit::kPassPictureWidth + 1, kPassPictureY + 200));
    // Picture 99 is not in the library. At the same point, its screen then matches a plain puzzle
    // dialog of the pass picture row, which shows the frame without a picture.
    auto bareOpened = ScreenFactory::Open<PassPictureDlg>(99);
    ASSERT_NE(bareOpened, nullptr);
    PassPictureDlg& bare = *bareOpened;
    auto plainOpened = ScreenFactory::Open<PuzzleDlg>(kPassPictureRow);
    ASSERT_NE(plainOpened, nullptr);
    PuzzleDlg& plain = *plainOpened;
    EXPECT_EQ(bare.Background()->GetPixel(kPassPictureX + 5, kPassPictureY + 5),
              plain.Background()->GetPixel(kPassPictureX + 5, kPassPictureY + 5));
}

TEST_F(PassPictureTest, EscAndExitLeaveZeroTheSkipSequenceThreeAndF1Nothing) {
    puzzle_test::KeyDown(0x70);  // F1: topic 0, nothing
    puzzle_test::Char(27);
    Launch(1);
    EXPECT_EQ(Outcome(), 0);
    // Every queued input was consumed by the launch, including the F1, which left no step behind.
    EXPECT_TRUE(puzzle_test::Steps().empty());

    puzzle_test::Steps().push_back([] {
        Window* focus = pgWinMan->InFocus();
        ASSERT_NE(focus, nullptr);
        // Focus may sit on the OK button itself, and its parent is then the dialog that gets the
        // command.
        Window* dialog = focus->GetID() == kIdOK ? focus->Parent() : focus;
        auto* dlg = static_cast<Dialog*>(dialog);
        dlg->OnCommand(dlg->GetDlgItem(kIdOK), 100);
    });
    Launch(1);
    EXPECT_EQ(Outcome(), 0);

    SetLevel(kEntertainment);
    // The skip sequence only takes effect at the entertainment level, and it leaves 3 rather than
    // 0.
    for (const char c : {'8', '3', '9'})
        puzzle_test::Char(c);
    Launch(1);
    EXPECT_EQ(Outcome(), 3);
}

}  // namespace
