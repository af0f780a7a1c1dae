// The verse puzzle: blanks and case in the answers, the second answer of the fifth field, the
// typed words and the highlighted label kept between visits, a solved puzzle solved on opening,
// the skip sequence typed into a field, and a label of the dialog without clue text.
#include "puzzles/verse_puzzle_dlg.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/game_state.h"
#include "puzzle_fixture.h"
#include "puzzles/special_screen_table.h"
#include "windows/entry.h"
#include "windows/win_man.h"

namespace {

using puzzle_test::Char;
using puzzle_test::kEntertainment;
using puzzle_test::Steps;

// Answers for the five fields plus a spelled-out second answer. The cases below show that only
// field 4 accepts that second answer, so both "395" and "Three Nine Five" pass there.
VerseAnswers SampleAnswers() {
    VerseAnswers a;
    const char* words[kVerseFields] = {"Moon", "Harbor", "Oak", "Candle", "395"};
    for (int f = 0; f < kVerseFields; ++f)
        std::strcpy(a.answers[f], words[f]);
    std::strcpy(a.alternative, "Three Nine Five");
    return a;
}

// Leading and trailing blanks are dropped and inner runs of blanks become one. An all-blank text
// becomes empty.
TEST(VerseAnswersTest, BlanksAreNormalisedAndCaseIgnored) {
    struct Case {
        const char* text;
        const char* normal;
    };
    const Case cases[] = {
        {"", ""},
        {"   ", ""},
        {"moon", "moon"},
        {"  moon  ", "moon"},
        {"three   nine  five", "three nine five"},
        {" a b ", "a b"},
    };
    // The quotes around the input in the failure message make leading and trailing blanks visible.
    for (const Case& c : cases) {
        char out[kVerseTextSize];
        NormaliseVerseText(c.text, out, sizeof out);
        EXPECT_STREQ(out, c.normal) << '"' << c.text << '"';
    }
    // The output is cut to fit its buffer with room for the terminator: "abcdef" into 4 bytes
    // keeps "abc".
    char small[4];
    NormaliseVerseText("abcdef", small, sizeof small);
    EXPECT_STREQ(small, "abc");
}

// Blanks at the ends and letter case don't matter, but blanks inside a word do: "o ak" fails
// against "Oak". The second answer counts only for field 4, so typing it into field 3 fails. Field
// 5 is past the last field and matches nothing.
TEST(VerseAnswersTest, EachFieldAgainstItsAnswerAndTheFifthAgainstTheSecondAnswer) {
    const VerseAnswers a = SampleAnswers();
    struct Case {
        int field;
        const char* typed;
        bool matches;
    };
    const Case cases[] = {
        {0, "MOON", true},
        {0, "  moon ", true},
        {0, "moo", false},
        {0, "moons", false},
        {1, "hArBoR", true},
        {2, "o ak", false},
        {4, "395", true},
        {4, " three  NINE five ", true},
        {4, "threeninefive", false},
        {3, "Three Nine Five", false},
        {5, "Moon", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(a.Matches(c.field, c.typed), c.matches) << c.field << " " << c.typed;
    // IsSolved needs every field to match. Here the fifth field matches through the second answer,
    // and changing field 2 to "elm" makes the whole check fail.
    char typed[kVerseFields][kVerseTextSize] = {"moon", "harbor", "oak", "candle",
                                                "three nine five"};
    EXPECT_TRUE(a.IsSolved(typed));
    std::strcpy(typed[2], "elm");
    EXPECT_FALSE(a.IsSolved(typed));
}

class VerseScreenTest : public puzzle_test::ScriptedPuzzleFixture {
protected:
    // Every scripted step ran: none was left behind by a screen that closed too early.
    void TearDown() override {
        EXPECT_TRUE(Steps().empty());
        ScriptedPuzzleFixture::TearDown();
    }
    // Opens row 26 of the special-screen table with the variant as the first argument. In these
    // tests variant 1 works on puzzle row 16, and variant 0 on row 15 (its Row() reports 15).
    static void Launch(int variant) { SpecialScreenRows()[26].launcher(variant, 0); }
    // Lets each test write its step against VersePuzzleDlg directly, passing it on to the
    // fixture's With.
    static void With(std::function<void(VersePuzzleDlg&)> step) {
        ScriptedPuzzleFixture::With(step);
    }
    // Types the text into field f, one character at a time, as the keyboard does.
    static void TypeInto(int f, const char* text) {
        With([f, text](VersePuzzleDlg& d) {
            Window* field = d.GetDlgItem(kVerseFieldFirst + f);
            ASSERT_NE(field, nullptr);
            field->SetFocus();
            // Stops as soon as the dialog ends, so characters after the one that solved or closed
            // it are never sent to a finished dialog.
            for (const char* p = text; *p != '\0' && !d.IsEnded(); ++p)
                field->OnChar(*p);
        });
    }
    static std::string FieldText(VersePuzzleDlg& d, int f) {
        // The buffer is zeroed and sized kVerseTextSize, and the item is assumed to be an Entry.
        char text[kVerseTextSize] = {};
        static_cast<Entry*>(d.GetDlgItem(kVerseFieldFirst + f))->GetEntry(text, sizeof text);
        return text;
    }
    static uint8_t* State(int row) {
        // The size that PuzzleState reports is written here but not used; only the pointer to the
        // row's saved bytes is returned.
        int size = 0;
        return gGameState.PuzzleState(static_cast<int>(kPuzzleInfo[row].stateIndex), 0, &size);
    }
};

// Each TypeInto queues its own step, so the five fields are filled in order inside one visit. The
// puzzle then closes itself solved with no step left over, and puzzle 16 is marked solved.
TEST_F(VerseScreenTest, TheFiveAnswersSolveThePuzzleWithBlanksAndAnyCase) {
    const char* typed[kVerseFields] = {" MOON", "harbor ", "oAk", "Candle", "three  nine five"};
    for (int f = 0; f < kVerseFields; ++f)
        TypeInto(f, typed[f]);
    Launch(1);
    EXPECT_EQ(Outcome(), kPuzzleSolved);
    EXPECT_TRUE(Steps().empty());
    EXPECT_TRUE(gGameState.IsPuzzleSolved(16));
}

// The answer fields are cream (252, 228, 188) on the screen.
TEST_F(VerseScreenTest, TheAnswerFieldsAreCream) {
    With([](VersePuzzleDlg& d) {
        Canvas* screen = pgWinMan->Screen();
        const uint32_t saved = screen->color;
        // SetColor turns the 24-bit colour into the screen's pixel value. That value is read back
        // and the canvas colour is restored so later drawing is unaffected.
        screen->SetColor(0xFCE4BC);
        const uint32_t cream = screen->color;
        screen->color = saved;
        for (int f = 0; f < kVerseFields; ++f) {
            Window* field = d.GetDlgItem(kVerseFieldFirst + f);
            ASSERT_NE(field, nullptr);
            const Rect r = field->WindowRect();
            int creamPixels = 0, all = 0;
            for (int y = r.top; y <= r.bottom; ++y)
                for (int x = r.left; x <= r.right; ++x, ++all)
                    creamPixels += screen->GetPixel(x, y) == cream;
            // More than half of each field's rectangle, edges included, must be the cream value.
            EXPECT_GT(creamPixels, all / 2) << f;
        }
        d.EndDialog(0);
    });
    Launch(1);
}

TEST_F(VerseScreenTest, TypedWordsAndTheHighlightedLabelAreThereOnTheNextVisit) {
    TypeInto(0, "Moo");
    TypeInto(3, "wax");
    With([](VersePuzzleDlg& d) {
        EXPECT_EQ(d.onceFlags & 1, 1);  // the first visit's narration is done
        Window* label = d.GetDlgItem(kVerseLabelFirst + 2);
        ASSERT_NE(label, nullptr);
        // A click just inside label 2 highlights and selects it, and moves the focus to field 2.
        d.OnLBDown(label->Left() + 2, label->Top() + 2);
        EXPECT_EQ(d.Highlighted(), 2);
        EXPECT_EQ(d.Selected(), 2);
        EXPECT_EQ(pgWinMan->InFocus(), d.GetDlgItem(kVerseFieldFirst + 2));
    });
    // ASCII 27 is Escape. It closes the dialog without an outcome, so Outcome() stays 0.
    Char(27);
    Launch(1);
    EXPECT_EQ(Outcome(), 0);
    // Saved layout: byte 0 holds the mark, byte 1 the highlighted label, and the typed texts start
    // at offset 4 with one kVerseTextSize slot per field. That puts field 3's text at 4 + 3 *
    // kVerseTextSize.
    const uint8_t* data = State(16) + kPuzzleScreenDataOffset;
    EXPECT_EQ(data[0], kVerseStateMark);
    EXPECT_EQ(data[1], 2);
    EXPECT_STREQ(reinterpret_cast<const char*>(data + 4), "Moo");
    EXPECT_STREQ(reinterpret_cast<const char*>(data + 4 + 3 * kVerseTextSize), "wax");
    // Bit 0 of the once byte survives the visit.
    EXPECT_EQ(State(16)[kPuzzleOnceOffset] & 1, 1);

    With([](VersePuzzleDlg& d) {
        EXPECT_STREQ(d.Typed(0), "Moo");
        EXPECT_EQ(FieldText(d, 0), "Moo");
        EXPECT_EQ(FieldText(d, 3), "wax");
        EXPECT_EQ(d.Highlighted(), 2);
        EXPECT_EQ(d.Selected(), 2);
        d.EndDialog(0);
    });
    Launch(1);
    EXPECT_EQ(Outcome(), 0);
}

TEST_F(VerseScreenTest, APuzzleSolvedBeforeIsSolvedAsItOpens) {
    // Only the texts are written into the saved slots; that alone makes the dialog report solved
    // by the time its first step runs.
    uint8_t* data = State(16) + kPuzzleScreenDataOffset;
    const char* words[kVerseFields] = {"moon", "harbor", "oak", "candle", "395"};
    for (int f = 0; f < kVerseFields; ++f)
        std::strcpy(reinterpret_cast<char*>(data + 4 + f * kVerseTextSize), words[f]);
    With([](VersePuzzleDlg& d) {
        EXPECT_EQ(Outcome(), kPuzzleSolved);
        d.EndDialog(0);
    });
    Launch(1);
    EXPECT_EQ(Outcome(), kPuzzleSolved);
}

// At the entertainment level, the sequence typed into field 1 fills every field with its answer
// and leaves the dialog open. Closing it then gives kPuzzleSkipped with the score unchanged, and
// puzzle 15 is not marked solved.
TEST_F(VerseScreenTest, TheSkipSequenceTypedIntoAFieldShowsTheAnswersAndEndsWithThree) {
    SetLevel(kEntertainment);
    const uint16_t scoreBefore = gGameState.Word(kScoreOffset);
    TypeInto(1, "839");
    With([](VersePuzzleDlg& d) {
        EXPECT_FALSE(d.IsEnded());
        EXPECT_EQ(d.SkipUsed(), 1);
        EXPECT_EQ(FieldText(d, 0), "Moon");
        EXPECT_EQ(FieldText(d, 4), "395");
        d.EndDialog(0);
    });
    Launch(0);
    EXPECT_EQ(Outcome(), kPuzzleSkipped);
    EXPECT_EQ(gGameState.Word(kScoreOffset), scoreBefore);
    EXPECT_FALSE(gGameState.IsPuzzleSolved(15));
}

TEST_F(VerseScreenTest, OnTheDialogWithoutClueTextALabelClickFocusesItsField) {
    With([](VersePuzzleDlg& d) {
        // Variant 0 has no clue-area item at all.
        EXPECT_EQ(d.GetDlgItem(kVerseClueArea), nullptr);
        EXPECT_EQ(d.Row(), 15);
        Window* label = d.GetDlgItem(kVerseLabelFirst + 4);
        ASSERT_NE(label, nullptr);
        d.OnLBDown(label->Left() + 1, label->Top() + 1);
        EXPECT_EQ(d.Selected(), 4);
        EXPECT_EQ(pgWinMan->InFocus(), d.GetDlgItem(kVerseFieldFirst + 4));
        // A second click on it lets the clue go and the dialog takes the focus.
        d.OnLBDown(label->Left() + 1, label->Top() + 1);
        EXPECT_EQ(d.Selected(), -1);
        EXPECT_EQ(pgWinMan->InFocus(), &d);
        d.EndDialog(0);
    });
    Launch(0);
}

}  // namespace
