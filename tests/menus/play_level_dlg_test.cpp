// The play level dialog over a memory screen with the program's own template and strings: the
// level each way of leaving gives, the explanation, the name and the labels' colours.
#include "menus/play_level_dlg.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "menu_fixture.h"
#include "menus/dialog_item_colors.h"
#include "windows/button.h"
#include "windows/radio.h"

namespace {

// Adds steps held until the play level dialog is in front, and presses and choices made through
// hot keys, as a user would make them.
class PlayLevelDlgTest : public menu_test::MenuTest {
protected:
    static PlayLevelDlg& Open() { return *static_cast<PlayLevelDlg*>(pgWinMan->FocusCapture()); }
    static void Step(std::function<void(PlayLevelDlg&)> step) {
        StepOn(kPlayLevelTemplate, [step] { step(Open()); });
    }
    static void Press(PlayLevelDlg& dialog, int id) {
        static_cast<Button*>(dialog.GetDlgItem(id))->OnHotKey();
    }
    static void Choose(PlayLevelDlg& dialog, int id) {
        static_cast<Radio*>(dialog.GetDlgItem(id))->OnHotKey();
    }
};

enum Action { kGamer, kEntertainment, kOk, kCancel, kEscape };

struct LevelCase {
    std::vector<Action> actions;
    int level;
};

TEST_F(PlayLevelDlgTest, EachWayOfLeavingGivesItsLevel) {
    // OK with the default gives 0 and the gamer choice gives 1. Choosing entertainment again gives
    // 0. Cancel or Escape gives -1, even after gamer was picked.
    const LevelCase cases[] = {
        {{kOk}, 0},
        {{kGamer, kOk}, 1},
        {{kGamer, kEntertainment, kOk}, 0},
        {{kGamer, kCancel}, -1},
        {{kCancel}, -1},
        {{kGamer, kEscape}, -1},
    };
    for (const LevelCase& c : cases) {
        // Capturing c by reference is sound because Run finishes the step within the same pass of
        // the loop.
        Step([&c](PlayLevelDlg& dialog) {
            for (const Action a : c.actions) {
                switch (a) {
                    case kGamer:
                        Choose(dialog, kPlayLevelGamerId);
                        break;
                    case kEntertainment:
                        Choose(dialog, kPlayLevelEntertainmentId);
                        break;
                    case kOk:
                        Press(dialog, kIdOK);
                        break;
                    case kCancel:
                        Press(dialog, kIdCancel);
                        break;
                    case kEscape:
                        dialog.OnChar(27);
                        break;
                }
            }
        });
        // On failure, the message gives the index of the case.
        EXPECT_EQ(PlayLevelDlg::Run("Ann"), c.level) << &c - cases;
        EXPECT_TRUE(menu_test::Steps().empty());
    }
}

TEST_F(PlayLevelDlgTest, ShowsTheNameTheExplanationAndEntertainmentEveryTime) {
    std::string explanation;
    // The explanation is seven consecutive strings joined in order. The size check below guards
    // against comparing empty text.
    for (int id = kStrPlayLevelTextFirst; id <= kStrPlayLevelTextFirst + 6; ++id)
        explanation += pgRes->GetString(id);
    ASSERT_GT(explanation.size(), 400u);
    // The dialog opens twice, so the gamer choice made in the first opening can be seen not to
    // carry over.
    for (int opening = 0; opening < 2; ++opening) {
        Step([&](PlayLevelDlg& dialog) {
            EXPECT_STREQ(dialog.GetDlgItem(kPlayLevelNameId)->GetText(), "Ann Example");
            EXPECT_EQ(dialog.GetDlgItem(kPlayLevelExplanationId)->GetText(), explanation);
            auto* entertainment = static_cast<Radio*>(dialog.GetDlgItem(kPlayLevelEntertainmentId));
            auto* gamer = static_cast<Radio*>(dialog.GetDlgItem(kPlayLevelGamerId));
            EXPECT_EQ(entertainment->GetState(), 1);
            EXPECT_EQ(gamer->GetState(), 0);
            // For both items, entry 3 of the control colours is 0,192,0.
            for (const int id : {2034, 2014}) {
                const Color24 text = dialog.GetDlgItem(id)->GetControlColors().entry[3];
                EXPECT_EQ(text.red, 0);
                EXPECT_EQ(text.green, 192);
                EXPECT_EQ(text.blue, 0);
            }
            // 490 pixels wide, as high as the screen, centred on it.
            const Rect r = dialog.WindowRect();
            // The width matches the constant, and the left edge is half of what remains of the
            // 640-pixel screen.
            EXPECT_EQ(r.right - r.left + 1, kPlayLevelWidth);
            EXPECT_EQ(r.left, (640 - kPlayLevelWidth) / 2);
            EXPECT_EQ(r.top, 0);
            Choose(dialog, kPlayLevelGamerId);  // not kept for the next opening
            Press(dialog, kIdCancel);
        });
        EXPECT_EQ(PlayLevelDlg::Run("Ann Example"), -1);
    }
}

TEST_F(PlayLevelDlgTest, KeepsAtMostThirtyOneCharactersOfTheName) {
    const std::string longName(64, 'n');
    // A 64-character name is cut to 31 characters, and a null name gives an empty string.
    PlayLevelDlg dialog(longName.c_str());
    EXPECT_EQ(std::string(dialog.Name()), std::string(31, 'n'));
    PlayLevelDlg none(nullptr);
    EXPECT_STREQ(none.Name(), "");
}

}  // namespace
