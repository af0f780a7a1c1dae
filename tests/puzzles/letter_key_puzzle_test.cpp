// The letter keypad: the word matched whatever its case, the twentieth letter dropped and only
// fifteen shown, a wrong word cleared after its flashing and Reset at once, Space and Tab on the
// key under the pointer, the skip sequence, and a missing background that stops the screen.
#include "puzzles/letter_key_puzzle.h"

#include <gtest/gtest.h>

#include "puzzle_fixture.h"
#include "puzzles/special_screen_table.h"
#include "testkit/font_writer.h"
#include "testkit/library_writer.h"
#include "testkit/puzzle_data.h"
#include "windows/mouse_man.h"

namespace {

using puzzle_test::Char;
using puzzle_test::kEntertainment;
using puzzle_test::Steps;

// kRow picks the letter keypad's row in the special screen table. kGlyphWidth is the inked width
// of every BlockFont letter, and LetterShown uses half of it to probe the middle column of a
// letter.
constexpr int kRow = 19;
constexpr int kGlyphWidth = 10;

// Case is ignored but length is not: one extra or missing letter fails. An empty answer matches
// nothing, not even an empty word.
TEST(LetterWordTest, TheWordMatchesWhateverItsCase) {
    struct Case {
        const char* answer;
        const char* word;
        bool matches;
    };
    const Case cases[] = {
        {"Lantern", "LANTERN", true},
        {"Lantern", "lantern", true},
        {"LANTERN", "lAnTeRn", true},
        {"Lantern", "LANTERNS", false},
        {"Lantern", "LANTER", false},
        {"Lantern", "LANTERM", false},
        {"", "", false},
    };
    for (const Case& c : cases) {
        LetterWord w;
        w.answer = c.answer;
        w.word = c.word;
        EXPECT_EQ(w.Matches(), c.matches) << c.answer << " " << c.word;
    }
}

// Exactly kLetterWordMax presses are accepted and the next is refused, leaving the word unchanged.
// Shown() caps at kLetterLineShown even when more letters are stored.
TEST(LetterWordTest, TheTwentiethLetterIsDroppedAndFifteenAreShown) {
    LetterWord w;
    for (int i = 0; i < kLetterWordMax; ++i)
        EXPECT_TRUE(w.Press('A'));
    EXPECT_FALSE(w.Press('B'));
    EXPECT_EQ(w.word, std::string(kLetterWordMax, 'A'));
    EXPECT_EQ(w.Shown(), kLetterLineShown);
}

// Every letter a solid block, so that a drawn letter shows at a known pixel.
std::string BlockFont() {
    // Each letter is 12 rows of solid pixels inside a 14-pixel line, with an advance of
    // kGlyphWidth + 2. Lower case gets the same blocks, and space is a blank 4 pixels wide, so
    // anything typed draws predictably.
    testkit::AaFontGlyphs font;
    font.SetLineHeight(14);
    const std::vector<std::string> block(12, std::string(kGlyphWidth, '#'));
    for (int c = 'A'; c <= 'Z'; ++c)
        font.glyphs[c] = testkit::AaGlyph::FromArt(kGlyphWidth + 2, block);
    for (int c = 'a'; c <= 'z'; ++c)
        font.glyphs[c] = testkit::AaGlyph::FromArt(kGlyphWidth + 2, block);
    font.glyphs[' '] = testkit::AaGlyph::FromArt(4, {});
    const std::vector<uint8_t> bytes = testkit::WriteAaFont(font);
    return std::string(bytes.begin(), bytes.end());
}

class LetterKeyScreenTest : public puzzle_test::ScriptedPuzzleFixture {
protected:
    // Every test gets a fonts.ls library holding BlockFont under kLetterKeyFont. If writing it
    // fails, the ASSERT stops the test before the screen can load.
    void SetUp() override {
        ScriptedPuzzleFixture::SetUp();
        ASSERT_TRUE(testkit::WriteLibraryFile(drive_.HostDir() + "/fonts.ls",
                                              {{kLetterKeyFont, BlockFont()}}));
    }
    static void With(std::function<void(LetterKeyPuzzle&)> step) {
        ScriptedPuzzleFixture::With(step);
    }
    static void Type(const char* keys) {
        for (const char* k = keys; *k; ++k)
            Char(*k);
    }
    static void Launch() { SpecialScreenRows()[kRow].launcher(0, 0); }
    // Whether letter i of the message line is drawn.
    static bool LetterShown(LetterKeyPuzzle& pad, int i) {
        // The probe lies kLetterLineX + kLetterLinePitch * i + 5 pixels from the line's left edge
        // and 6 rows below kLetterLineY, inside the block of letter i. For i = 6 that is
        // kLetterLineX + 6 * kLetterLinePitch + 5. A letter only counts as drawn if that pixel has
        // the screen's red value.
        const Window* line = pad.GetDlgItem(kPuzzleMessageControl);
        const int x = line->Left() + kLetterLineX + kLetterLinePitch * i + kGlyphWidth / 2;
        const int y = line->Top() + kLetterLineY + 6;
        return pgWinMan->Screen()->GetPixel(x, y) == Red();
    }
    // The screen's SetColor turns 0xFF0000 into the screen's own pixel value. The previous colour
    // is put back afterwards, so taking a reading does not change later drawing.
    static uint32_t Red() {
        Canvas* screen = pgWinMan->Screen();
        const uint32_t saved = screen->color;
        screen->SetColor(0xFF0000);
        const uint32_t red = screen->color;
        screen->color = saved;
        return red;
    }
    static MouseMan* Mouse() { return pgWinMan->GetMouseMan(); }
};

// "lAntern" is stored upper-cased. Seven letters fill positions 0 to 6, and position 7 stays
// undrawn.
TEST_F(LetterKeyScreenTest, TheTypedWordInAnyCaseOpensTheLock) {
    Type("lAntern");
    With([](LetterKeyPuzzle& pad) {
        EXPECT_EQ(pad.Word().word, "LANTERN");
        ASSERT_NE(pad.LineFont(), nullptr);
        EXPECT_TRUE(LetterShown(pad, 0));
        EXPECT_TRUE(LetterShown(pad, 6));
        EXPECT_FALSE(LetterShown(pad, 7));
    });
    Char('\r');
    Launch();
    EXPECT_EQ(Outcome(), kPuzzleSolved);
    EXPECT_TRUE(Steps().empty());
}

// Of 21 typed letters, 19 are kept (A to S) and only the first kLetterLineShown are drawn. Esc
// then leaves the lock open.
TEST_F(LetterKeyScreenTest, OnlyFifteenLettersAreShownAndNineteenKept) {
    Type("abcdefghijklmnopqrstu");
    With([](LetterKeyPuzzle& pad) {
        EXPECT_EQ(pad.Word().word, "ABCDEFGHIJKLMNOPQRS");
        EXPECT_TRUE(LetterShown(pad, kLetterLineShown - 1));
        EXPECT_FALSE(LetterShown(pad, kLetterLineShown));
    });
    Char(27);
    Launch();
    EXPECT_EQ(Outcome(), kPuzzleOpen);
}

// After a wrong word and Enter, the line is blank and the pixel row at Top()+19 is black, sampled
// every 7 pixels. The Reset button with notification 100 then clears "AB" at once, with no
// flashing.
TEST_F(LetterKeyScreenTest, AWrongWordClearsAfterTheFlashingAndResetAtOnce) {
    Type("lamp\r");
    With([](LetterKeyPuzzle& pad) {
        EXPECT_TRUE(pad.Word().word.empty());
        EXPECT_FALSE(LetterShown(pad, 0));
        const Window* line = pad.GetDlgItem(kPuzzleMessageControl);
        for (int x = line->Left(); x <= line->Right(); x += 7)
            EXPECT_EQ(pgWinMan->Screen()->GetPixel(x, line->Top() + 19), 0u) << x;
    });
    Type("ab");
    With([](LetterKeyPuzzle& pad) {
        EXPECT_TRUE(LetterShown(pad, 1));
        pad.OnCommand(pad.GetDlgItem(kLetterKeyReset), 100);
        EXPECT_TRUE(pad.Word().word.empty());
        EXPECT_FALSE(LetterShown(pad, 0));
        EXPECT_FALSE(LetterShown(pad, 1));
    });
    Char(27);
    Launch();
    EXPECT_EQ(Outcome(), kPuzzleOpen);
}

// The mouse move makes button B, key index 1, the pointer window, so Space enters "B". The second
// move only sets the mouse position, with no OnMouseMove, and the second Space then adds nothing.
TEST_F(LetterKeyScreenTest, SpacePressesOnlyTheKeyUnderThePointer) {
    With([](LetterKeyPuzzle& pad) {
        const Window* b = pad.GetDlgItem(kLetterKeyFirst + 1);
        const int x = b->Left() + 5, y = b->Top() + 5;
        Mouse()->SetMousePos(x, y);
        pad.OnMouseMove(x, y);
        EXPECT_EQ(pad.PointerWindow(), b);
    });
    Char(' ');
    With([](LetterKeyPuzzle& pad) {
        EXPECT_EQ(pad.Word().word, "B");
        Mouse()->SetMousePos(pad.Left() + 5, pad.Top() + 5);  // off the current key
    });
    Char(' ');
    With([](LetterKeyPuzzle& pad) { EXPECT_EQ(pad.Word().word, "B"); });
    Char(27);
    Launch();
}

// Each Tab picks a key button of the dialog and puts the mouse at its centre, rounding half the
// width and height up, while the focus stays on the dialog. One more Tab after the third lands on
// a different key.
TEST_F(LetterKeyScreenTest, TabWalksTheKeysAndTakesThePointerAlong) {
    for (int n = 0; n < 3; ++n) {
        Char('\t');
        With([](LetterKeyPuzzle& pad) {
            Window* key = pad.PointerWindow();
            ASSERT_NE(key, &pad);
            EXPECT_EQ(key->Parent(), &pad);
            EXPECT_EQ(pgWinMan->InFocus(), &pad);  // the dialog takes the focus back
            int x = 0, y = 0;
            Mouse()->GetMousePos(&x, &y);
            EXPECT_EQ(x, key->Left() + (key->Width() + 1) / 2);
            EXPECT_EQ(y, key->Top() + (key->Height() + 1) / 2);
        });
    }
    Window* seen[2] = {};
    With([&seen](LetterKeyPuzzle& pad) { seen[0] = pad.PointerWindow(); });
    Char('\t');
    With([&seen](LetterKeyPuzzle& pad) { seen[1] = pad.PointerWindow(); });
    Char(27);
    Launch();
    EXPECT_NE(seen[0], seen[1]);
}

// The letters typed before "839" do not stop the skip sequence.
TEST_F(LetterKeyScreenTest, TheSkipSequenceEndsWithThree) {
    SetLevel(kEntertainment);
    Type("ab839");
    Launch();
    EXPECT_EQ(Outcome(), kPuzzleSkipped);
}

// Without keyaz.gif in puzzle.ls, the screen cannot be opened. Launch then leaves the lock open,
// overwriting the preset 7, and the queued Esc is never consumed because no dialog ran.
TEST_F(LetterKeyScreenTest, AMissingBackgroundStopsTheScreen) {
    std::vector<testkit::LibraryMember> members = testkit::PuzzleLibraryMembers();
    std::erase_if(members, [](const testkit::LibraryMember& m) { return m.name == "keyaz.gif"; });
    ASSERT_TRUE(testkit::WriteLibraryFile(drive_.HostDir() + "/puzzle.ls", members));
    { EXPECT_EQ(ScreenFactory::Open<LetterKeyPuzzle>(), nullptr); }
    Char(27);
    gGameState.SetByteVar(kPuzzleOutcomeVar, 7);
    Launch();
    EXPECT_EQ(Outcome(), kPuzzleOpen);
    EXPECT_EQ(Steps().size(), 1u);  // no dialog ran
    Steps().clear();
}

}  // namespace
