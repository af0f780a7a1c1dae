// The special-screen table walked row by row over the kit's libraries: each named row's launcher
// opens a screen of the class the row names, and the interpreter is handed the same launcher and
// flags; the rows without a name start nothing.
#include "puzzles/special_screen_table.h"

#include <cxxabi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "graphics/screen_canvas.h"
#include "puzzle_fixture.h"
#include "puzzles/keypad_puzzle.h"
#include "testkit/library_writer.h"
#include "testkit/puzzle_data.h"
#include "windows/dialog.h"

namespace {

using puzzle_test::Steps;

// The class of the screen in front, by its name.
std::string ClassOf(const Window& w) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(typeid(w).name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? name.get() : typeid(w).name();
}

// The kit's libraries with the video phone's picture added to puzzle.ls, and the screen the
// phone's picture is made like.
class SpecialScreenTableTest : public puzzle_test::ScriptedPuzzleFixture {
protected:
    void SetUp() override {
        ScriptedPuzzleFixture::SetUp();
        screenInstall_.emplace(pgScreenCanvas, Screen());
        std::vector<testkit::LibraryMember> members = testkit::PuzzleLibraryMembers();
        members.emplace_back("vid.gif",
                             testkit::PuzzleGif(testkit::PuzzlePicture(640, 480, 1, 0x304050)));
        for (const char* light : {"vid00.gif", "vid01.gif", "vid02.gif"})
            members.emplace_back(light,
                                 testkit::PuzzleGif(testkit::PuzzlePicture(83, 205, 1, 0x405060)));
        ASSERT_TRUE(testkit::WriteLibraryFile(drive_.Host("puzzle.ls"), members));
    }
    void TearDown() override {
        screenInstall_.reset();
        ScriptedPuzzleFixture::TearDown();
    }

    std::optional<testkit::ScopedInstall<Canvas>> screenInstall_;
};

TEST_F(SpecialScreenTableTest, EachNamedRowOpensItsScreen) {
    const SpecialScreen* table = SpecialScreenTable();
    const SpecialScreenRow* rows = SpecialScreenRows();
    int opened = 0;
    for (int row = 0; row < kSpecialScreenRows; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(SpecialScreenName(row), table[row].name);
        EXPECT_EQ(rows[row].launcher, table[row].launcher);
        EXPECT_EQ(rows[row].flags, table[row].flags);
        if (table[row].name == nullptr) {
            EXPECT_EQ(table[row].launcher, nullptr);
            EXPECT_EQ(table[row].flags, 0);
            continue;
        }
        ASSERT_NE(table[row].launcher, nullptr);
        // The video phone is the one screen that leaves the room's picture as it is afterwards.
        const bool phone = std::string(table[row].name) == "VideoPhoneDlg";
        EXPECT_EQ(table[row].flags, phone ? 0 : kSpecialScreenRepaint);

        std::string seen;
        Steps().clear();
        Steps().push_back([&seen] {
            Window* w = pgWinMan->FocusCapture();
            while (w != nullptr && w->Type() != kTypeDialog)
                w = w->Parent();
            ASSERT_NE(w, nullptr);
            seen = ClassOf(*w);
            static_cast<Dialog*>(w)->EndDialog(0);
        });
        // The colour keypad shows only its third variant.
        table[row].launcher(row == 22 ? kColourKeypadShownVariant : 0, 0);
        winMan_->CancelUserExit();
        // The plain jigsaw's row keeps the name it has in the scripts.
        const std::string want = row == 1 ? "JigsawDlg" : table[row].name;
        EXPECT_EQ(seen, want);
        opened += seen == want ? 1 : 0;
    }
    EXPECT_EQ(opened, 28);
    EXPECT_EQ(SpecialScreenName(-1), nullptr);
    EXPECT_EQ(SpecialScreenName(kSpecialScreenRows), nullptr);
}

}  // namespace
