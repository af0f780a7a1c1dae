// The computer terminal: pages by line count, carriage returns and the bounded line buffer, the
// password field's rules, the password accepted without Enter in any case, a wrong one prompting
// again, the skip sequence, Prev and Next at the ends, and a missing message clip.
#include "puzzles/comp_terminal_dlg.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "graphics/font.h"
#include "platform/virtual_keys.h"
#include "puzzle_fixture.h"
#include "puzzles/special_screen_table.h"
#include "windows/resource32.h"
#include "windows/win_man.h"

namespace {

using puzzle_test::Char;
using puzzle_test::kEntertainment;
using puzzle_test::KeyDown;
using puzzle_test::Steps;

// Exactly 15 lines fit on one page of 15. Other counts use pages of 14, with lastPage = (lines -
// 1) / 14. For example, 29 gives 28 / 14 = 2 and 100 gives 99 / 14 = 7. Zero lines still gives
// page 0.
TEST(TerminalPagesTest, FifteenLinesMakeOnePageOtherCountsPagesOfFourteen) {
    struct Case {
        int lines;
        int perPage;
        int lastPage;
    };
    const Case cases[] = {{0, 14, 0},  {1, 14, 0},  {14, 14, 0}, {15, 15, 0},
                          {16, 14, 1}, {28, 14, 1}, {29, 14, 2}, {100, 14, 7}};
    for (const Case& c : cases) {
        const TerminalPaging p = TerminalPages(c.lines);
        EXPECT_EQ(p.linesPerPage, c.perPage) << c.lines;
        EXPECT_EQ(p.lastPage, c.lastPage) << c.lines;
    }
}

TEST(TerminalPasswordTest, LettersAndDigitsOnlyTheNineteenthReplacesTheLast) {
    TerminalPassword p;
    std::strcpy(p.password, "falcon");
    // Punctuation, space, carriage return and a byte above ASCII are all refused and leave the
    // length at zero.
    for (const int ch : {int{'.'}, int{' '}, int{'-'}, int{'!'}, int{'\r'}, 0xE9})
        EXPECT_FALSE(p.Type(ch)) << ch;
    EXPECT_EQ(p.length, 0);
    for (const char* c = "FaLcOn"; *c; ++c)
        EXPECT_TRUE(p.Type(*c));
    // Matching ignores case: "FaLcOn" matches "falcon".
    EXPECT_TRUE(p.Matches());
    EXPECT_TRUE(p.Backspace());
    EXPECT_STREQ(p.typed, "FaLcO");
    EXPECT_FALSE(p.Matches());

    // Eighteen letters reach kTerminalTypedMax without being Full. The nineteenth fills the field,
    // and each later letter overwrites that last slot: 't' and then 'u' replace 's'.
    p.Clear();
    for (const char* c = "abcdefghijklmnopqr"; *c; ++c)
        p.Type(*c);
    EXPECT_EQ(p.length, kTerminalTypedMax);
    EXPECT_FALSE(p.Full());
    p.Type('s');
    EXPECT_TRUE(p.Full());
    p.Type('t');
    p.Type('u');
    EXPECT_STREQ(p.typed, "abcdefghijklmnopqru");
    // Backspace from the full field removes the nineteenth letter, bringing the length back to
    // kTerminalTypedMax. Backspace on an empty field reports false.
    EXPECT_TRUE(p.Backspace());
    EXPECT_STREQ(p.typed, "abcdefghijklmnopqr");
    EXPECT_EQ(p.length, kTerminalTypedMax);
    EXPECT_TRUE(p.Backspace());
    EXPECT_STREQ(p.typed, "abcdefghijklmnopq");
    p.Clear();
    EXPECT_FALSE(p.Backspace());
}

class TerminalTextTest : public puzzle_test::PuzzleFixture {};

TEST_F(TerminalTextTest, CarriageReturnsEndLinesAndTheLineBufferStaysBounded) {
    Font* font = pgRes->GetFont(30008);
    ASSERT_NE(font, nullptr);
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    };
    // In the text a backslash followed by 'r' ends a line, and two in a row give an empty line. A
    // backslash followed by anything else, or a trailing one, is kept as written. Empty text gives
    // no lines.
    const Case cases[] = {
        {"one\\rtwo", {"one", "two"}},
        {"one\\r\\rtwo", {"one", "", "two"}},
        {"back\\slash r\\", {"back\\slash r\\"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        TerminalLines lines;
        lines.Wrap(c.text, kTerminalWrapWidth, font, 0);
        ASSERT_EQ(lines.count, static_cast<int>(c.lines.size())) << c.text;
        for (int i = 0; i < lines.count; ++i)
            EXPECT_EQ(lines.lines[i], c.lines[i]) << c.text;
    }

    // Unbroken text: every cut line adds its terminator to the 1,499 characters.
    const std::string solid(kTerminalTextBytes - 1, 'W');
    TerminalLines full;
    full.Wrap(solid.c_str(), kTerminalWrapWidth, font, 0);
    ASSERT_GT(full.count, 1);
    size_t total = 0;
    // Each line pointer must point into the shared buffer, and each line with its terminator must
    // end before the buffer does.
    for (int i = 0; i < full.count; ++i) {
        EXPECT_GE(full.lines[i], full.buffer);
        total += std::strlen(full.lines[i]) + 1;
        EXPECT_LE(full.lines[i] + std::strlen(full.lines[i]), full.buffer + sizeof full.buffer - 1);
    }
    EXPECT_LE(total, sizeof full.buffer);
    EXPECT_LT(total - full.count, solid.size());  // the text was cut, not overrun

    // 150 breaks ask for more lines than the table holds, so the count stops at kTerminalMaxLines.
    std::string returns;
    for (int i = 0; i < 150; ++i)
        returns += "\\r";
    TerminalLines many;
    many.Wrap(returns.c_str(), kTerminalWrapWidth, font, 0);
    EXPECT_EQ(many.count, kTerminalMaxLines);
    pgRes->FreeFont(font);
}

class TerminalScreenTest : public puzzle_test::ScriptedPuzzleFixture {
protected:
    // Every scripted step ran: none was left behind by a screen that closed too early.
    void TearDown() override {
        EXPECT_TRUE(Steps().empty());
        ScriptedPuzzleFixture::TearDown();
    }
    // Row 21's launcher takes the terminal number and a picture number.
    static void Launch(int terminal, int picture = 0) {
        SpecialScreenRows()[21].launcher(terminal, picture);
    }
    static void With(std::function<void(CompTerminalDlg&)> step) {
        ScriptedPuzzleFixture::With(step);
    }
    static void Type(const char* keys) {
        for (const char* k = keys; *k; ++k)
            Char(*k);
    }
};

// No Enter is needed. The field is checked on each letter, so the final 'N' leaves entry, sets the
// outcome to solved and wraps the text.
TEST_F(TerminalScreenTest, ThePasswordInAnyCaseIsTakenWithoutEnter) {
    Type("FaLcO");
    With([](CompTerminalDlg& t) {
        EXPECT_TRUE(t.Entering());
        EXPECT_EQ(Outcome(), 0);
    });
    Type("N");
    With([](CompTerminalDlg& t) {
        EXPECT_FALSE(t.Entering());
        EXPECT_EQ(Outcome(), kPuzzleSolved);
        EXPECT_GT(t.Lines().count, 0);
    });
    Char(27);
    Launch(0);
    EXPECT_EQ(Outcome(), kPuzzleSolved);
    EXPECT_TRUE(Steps().empty());
}

TEST_F(TerminalScreenTest, AWrongPasswordPromptsAgainAndPunctuationIsNotTyped) {
    Type("ab.c!");
    With([](CompTerminalDlg& t) { EXPECT_STREQ(t.Password().typed, "abc"); });
    // Delete removes the last typed letter, as Backspace does.
    KeyDown(plat::VK_DELETE);
    With([](CompTerminalDlg& t) { EXPECT_STREQ(t.Password().typed, "ab"); });
    // A wrong password submitted with Return empties the field and keeps the prompt.
    KeyDown(plat::VK_RETURN);
    With([](CompTerminalDlg& t) {
        EXPECT_TRUE(t.Entering());
        EXPECT_EQ(t.Password().length, 0);
        EXPECT_EQ(Outcome(), 0);
    });
    Type("falcon");
    With([](CompTerminalDlg& t) { EXPECT_FALSE(t.Entering()); });
    Char(27);
    Launch(0);
    EXPECT_EQ(Outcome(), kPuzzleSolved);
}

// At the entertainment level, "839" typed at the password prompt passes it. The outcome reads
// solved while the screen is open, but after closing it becomes skipped.
TEST_F(TerminalScreenTest, TheSkipSequencePassesThePasswordAndEndsWithThree) {
    SetLevel(kEntertainment);
    Type("839");
    With([](CompTerminalDlg& t) {
        EXPECT_FALSE(t.IsEnded());
        EXPECT_FALSE(t.Entering());
        EXPECT_EQ(t.SkipUsed(), 1);
        EXPECT_EQ(Outcome(), kPuzzleSolved);
    });
    // Outside the password the sequence cannot complete.
    Type("839");
    With([](CompTerminalDlg& t) { EXPECT_FALSE(t.IsEnded()); });
    Char(27);
    Launch(0);
    EXPECT_EQ(Outcome(), kPuzzleSkipped);
}

TEST_F(TerminalScreenTest, PrevAndNextAreEnabledOnlyTowardsMorePages) {
    Type("falcon");
    With([](CompTerminalDlg& t) {
        ASSERT_GE(t.LastPage(), 1);
        Window* prev = t.GetDlgItem(kTerminalPrevId);
        Window* next = t.GetDlgItem(kTerminalNextId);
        ASSERT_NE(prev, nullptr);
        ASSERT_NE(next, nullptr);
        EXPECT_GT(prev->Width(), 1);
        EXPECT_FALSE(prev->IsEnabled());
        EXPECT_TRUE(next->IsEnabled());
        // Prev on page 0 and Next on the last page leave the page unchanged, so the loop only ever
        // moves one page per click.
        t.OnCommand(prev, 100);
        EXPECT_EQ(t.Page(), 0);
        while (t.Page() < t.LastPage()) {
            const int page = t.Page();
            t.OnCommand(next, 100);
            ASSERT_EQ(t.Page(), page + 1);
        }
        EXPECT_TRUE(prev->IsEnabled());
        EXPECT_FALSE(next->IsEnabled());
        t.OnCommand(next, 100);
        EXPECT_EQ(t.Page(), t.LastPage());
        t.OnCommand(prev, 100);
        EXPECT_EQ(t.Page(), t.LastPage() - 1);
        EXPECT_TRUE(next->IsEnabled());
        // Closed directly rather than by a queued Escape, so TearDown still finds every step
        // consumed.
        t.EndDialog(0);
    });
    Launch(0);
}

// Terminal 2 opens straight to its text: solved at once, on a single page, with both paging
// buttons disabled.
TEST_F(TerminalScreenTest, ATerminalWithoutPasswordShowsItsTextAtOnce) {
    With([](CompTerminalDlg& t) {
        EXPECT_FALSE(t.Entering());
        EXPECT_EQ(Outcome(), kPuzzleSolved);
        EXPECT_EQ(t.LastPage(), 0);
        EXPECT_FALSE(t.GetDlgItem(kTerminalPrevId)->IsEnabled());
        EXPECT_FALSE(t.GetDlgItem(kTerminalNextId)->IsEnabled());
        t.EndDialog(0);
    });
    Launch(2);
    EXPECT_EQ(Outcome(), kPuzzleSolved);
}

TEST_F(TerminalScreenTest, AMissingMessageClipIsNotTriedAgain) {
    Type("starlight");
    With([](CompTerminalDlg& t) {
        // After "starlight" the clip countdown starts at 10. When the clip cannot be played, the
        // countdown is set to kTerminalNoClip so it is not tried again, and the screen stays open.
        EXPECT_EQ(t.ClipCountdown(), 10);
        t.PlayMessageClip();
        EXPECT_EQ(t.ClipCountdown(), kTerminalNoClip);
        EXPECT_FALSE(t.IsEnded());
        t.EndDialog(0);
    });
    Launch(1);
    EXPECT_EQ(Outcome(), kPuzzleSolved);
}

// Neither launch queues Escape or a step, so each screen must close by itself. Steps being empty
// afterwards shows that every typed key was consumed.
TEST_F(TerminalScreenTest, TheCashMachineTerminalEndsAfterItsPicturesAndTheLastClosesAtOnce) {
    Type("maple");
    Launch(4, 9);  // picture 9 is missing: left out
    EXPECT_EQ(Outcome(), kPuzzleSolved);
    EXPECT_TRUE(Steps().empty());
    Type("copper");
    Launch(5);
    EXPECT_EQ(Outcome(), kPuzzleSolved);
    EXPECT_TRUE(Steps().empty());
}

}  // namespace
