// The cash machine: the slot's reach, the resting rule and the entry line from tables, and the
// screen from its row of the special-screen table: cards inserted or not, typed names, ejection,
// every card named by scripted input, the clock's period and a card left in the slot recovered.
#include "puzzles/atm_puzzle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/byte_reader.h"
#include "graphics/canvas.h"
#include "piece_screen_helpers.h"
#include "puzzle_fixture.h"
#include "puzzles/jigsaw_model.h"
#include "puzzles/puzzle_clock.h"
#include "puzzles/puzzle_dlg.h"
#include "puzzles/special_screen_table.h"
#include "testkit/puzzle_data.h"

namespace {

using puzzle_test::Char;
using puzzle_test::kEntertainment;
using puzzle_test::Steps;

// The table cases below imply a slot at 470, 200: an upright card at left 486 turns to left 470.
const Point kSlot(testkit::kAtmSlotX, testkit::kAtmSlotY);

// Builds an inclusive rectangle for a card; sideways swaps width and height.
Rect Card(int left, int top, bool sideways = false) {
    const int w = sideways ? testkit::kAtmCardHeight : testkit::kAtmCardWidth;
    const int h = sideways ? testkit::kAtmCardWidth : testkit::kAtmCardHeight;
    return Rect(left, top, left + w - 1, top + h - 1, 0);
}

std::string Cells(const AtmEntry& entry) {
    return std::string(entry.cells.begin(), entry.cells.end());
}

TEST(AtmModel, OnlyAnUprightCardNearTheSlotIsTurnedIntoIt) {
    // An upright card 52 x 84 turned about its middle has its left edge 16 pixels further left.
    struct Case {
        int left, top, orientation;
        bool near;
    };
    // With a reach of 8, left 478 to 494 and top 192 to 208 count as near (486 ± 8, 200 ± 8).
    // Orientations 0 and 4 count, 2 and 6 do not, and left 470 is 16 pixels too far left once
    // turned.
    const Case cases[] = {
        {486, 200, 0, true},  {494, 200, 0, true},  {495, 200, 0, false}, {478, 200, 0, true},
        {477, 200, 0, false}, {486, 208, 0, true},  {486, 209, 0, false}, {486, 192, 0, true},
        {486, 191, 0, false}, {486, 200, 4, true},  {486, 200, 2, false}, {486, 200, 6, false},
        {470, 200, 0, false}, {100, 300, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AtmNearSlot(Card(c.left, c.top), c.orientation, kSlot, 8), c.near)
            << c.left << "," << c.top << " o" << c.orientation;
}

TEST(AtmModel, ADroppedCardRestsBelowTheMachineAndBesideTheSlotColumn) {
    struct Case {
        Rect card;
        Point rest;
    };
    // A card rests at y 240 or lower. If its right edge passes 455 while it is above 300, a card
    // whose right edge is at most 542 moves left to x 391: Card(491, 250) has right edge 542 and
    // moves to 391. A card further right drops to y 310 instead: Card(492, 250) has right edge
    // 543, and the sideways Card(470, 250) has right edge 553.
    const Case cases[] = {
        {Card(100, 100), {100, 240}},       {Card(100, 239), {100, 240}},
        {Card(300, 260), {300, 260}},       {Card(420, 250), {391, 250}},
        {Card(420, 100), {391, 240}},       {Card(470, 250, true), {470, 310}},
        {Card(460, 100, true), {460, 310}}, {Card(500, 300), {500, 300}},
        {Card(404, 250), {404, 250}},  // right edge 455: beside the column already
        {Card(405, 250), {391, 250}},       {Card(491, 250), {391, 250}},  // right edge 542
        {Card(492, 250), {492, 310}},
    };
    for (const Case& c : cases) {
        const Point rest = AtmRestingCorner(c.card);
        EXPECT_EQ(rest, c.rest) << c.card.left << "," << c.card.top;
        // The resting right edge is the resting left plus the card's width less one.
        const int right = rest.x + c.card.right - c.card.left;
        EXPECT_GE(rest.y, 240);
        // The rule the cases must all keep: no resting card is both above 300 and past the column
        // edge at 455.
        EXPECT_FALSE(rest.y < 300 && right > 455) << c.card.left << "," << c.card.top;
    }
}

TEST(AtmModel, TheEntryLineTakesLettersAndDeletesFromTheEnd) {
    struct Case {
        std::string typed;
        std::string cells;
        int cursor;
    };
    // The line has nine cells and the cursor stops at 8. Letters are upper-cased, spaces are kept,
    // backspace and '.' delete, and digits, '-' and '\r' change nothing.
    const Case cases[] = {
        {"abc", "ABC      ", 3},
        {"a b", "A B      ", 3},
        {"abcdefghi", "ABCDEFGHI", 8},
        {"abcdefghij", "ABCDEFGHJ", 8},   // a tenth letter overwrites the ninth cell
        {"abcdefghi\b", "ABCDEFGH ", 8},  // on a full line the ninth goes first
        {"abcdefghi\b\b", "ABCDEFG  ", 7},
        {"abcdefgh\b", "ABCDEFG  ", 7},
        {"ab.", "A        ", 1},  // '.' deletes too
        {"\b", "         ", 0},
        {"a1-\r", "A        ", 1},
    };
    for (const Case& c : cases) {
        AtmEntry entry;
        for (char ch : c.typed) {
            // Only these characters make Type report an edit; the rest return false and leave the
            // line as it was.
            const bool edits = (ch >= 'a' && ch <= 'z') || ch == ' ' || ch == '\b' || ch == '.';
            EXPECT_EQ(entry.Type(static_cast<unsigned char>(ch)), edits) << c.typed;
        }
        EXPECT_EQ(Cells(entry), c.cells) << c.typed;
        EXPECT_EQ(entry.cursor, c.cursor) << c.typed;
    }
    // AtmAnswer gives the nine cells a name should type: upper-cased, cut to nine letters and
    // padded with spaces, with null and empty both giving a blank line.
    const auto answer = [](const char* text) {
        const auto cells = AtmAnswer(text);
        return std::string(cells.begin(), cells.end());
    };
    EXPECT_EQ(answer("Rose"), "ROSE     ");
    EXPECT_EQ(answer("bluebells"), "BLUEBELLS");
    EXPECT_EQ(answer("Lighthouses"), "LIGHTHOUS");
    EXPECT_EQ(answer(""), "         ");
    EXPECT_EQ(answer(nullptr), "         ");
}

TEST(AtmModel, AUsedUpPeriodStartsAfresh) {
    struct Case {
        bool gamer;
        int used, left;
    };
    // The period is 180 seconds, or 120 for a gamer, less the seconds used; a remainder of 1 or
    // less starts afresh, as do out-of-range values. For example, a gamer with 118 used keeps 2,
    // with 119 used gets 120, and 500 or -5 used gives 180.
    const Case cases[] = {
        {false, 0, 180},  {true, 0, 120},    {false, 45, 135},  {true, 118, 2},   {true, 119, 120},
        {true, 120, 120}, {false, 179, 180}, {false, 500, 180}, {false, -5, 180},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AtmSecondsLeft(c.gamer, c.used), c.left) << c.gamer << " " << c.used;
}

TEST(AtmModel, TheSavedWordsLieBehindThePiecesAndAShortBufferIsRefused) {
    EXPECT_EQ(AtmSavedOffset(8), 71);  // the once-only byte at 67, its word's 4 bytes
    // Sized exactly for the used word plus one byte per card, and filled with 0xEE so that any
    // byte the writer does not touch stays visible.
    std::vector<uint8_t> buffer(AtmSavedOffset(8) + 4 + kAtmCards, 0xEE);
    AtmSaved saved;
    saved.used = 75;
    saved.slots = {1, 0, 2, 0, 0, 1, 0, 0};
    ASSERT_TRUE(AtmWriteSaved(buffer, 8, saved));
    EXPECT_EQ(buffer[71], 75);
    // The slot bytes start right after the 4-byte used word: 71 + 4 = 75 for card 0, and 77 for
    // card 2.
    EXPECT_EQ(buffer[75], 1);
    EXPECT_EQ(buffer[77], 2);
    AtmSaved read;
    ASSERT_TRUE(AtmReadSaved(buffer, 8, &read));
    EXPECT_EQ(read.used, 75);
    EXPECT_EQ(read.slots, saved.slots);
    // One byte short, both reading and writing fail, and the read leaves its output at its
    // defaults.
    buffer.pop_back();
    AtmSaved untouched;
    EXPECT_FALSE(AtmReadSaved(buffer, 8, &untouched));
    EXPECT_FALSE(AtmWriteSaved(buffer, 8, saved));
    EXPECT_EQ(untouched.used, 0);
    // With 50 pieces the offset moves past the end of this buffer, so the read fails.
    EXPECT_FALSE(AtmReadSaved(buffer, 50, &untouched));
}

// Makes the protected Init callable so Open can run it after loading the template.
class Probe : public AtmPuzzle {
public:
    using AtmPuzzle::Init;
};

class AtmScreenTest : public puzzle_test::ScriptedPuzzleFixture {
protected:
    void SetUp() override {
        ScriptedPuzzleFixture::SetUp();
        // Clear of the score panel, whose bonus is not what these tests look at.
        SetLevel(kEntertainment);
    }
    // Opens a real screen through the factory, loads its template and runs Init; it records a
    // failure and returns null if the factory gives nothing.
    std::unique_ptr<Probe> Open() {
        auto dlg = ScreenFactory::Open<Probe>();
        EXPECT_NE(dlg, nullptr);
        if (dlg == nullptr) return dlg;
        EXPECT_TRUE(dlg->LoadTemplate());
        dlg->Init();
        return dlg;
    }
    // Drags card i upright so that, turned, it would lie on the slot.
    static void InsertUpright(AtmPuzzle& dlg, int i) {
        // (52 − 84) / −2 = 16, so the upright card lands 16 pixels right of the slot, and turning
        // it about its middle puts its left edge on the slot.
        puzzle_test::DragPiece(
            dlg, i, kSlot.x + (testkit::kAtmCardWidth - testkit::kAtmCardHeight) / -2, kSlot.y);
    }
    static void Type(AtmPuzzle& dlg, const std::string& text) {
        for (char c : text)
            dlg.OnChar(static_cast<unsigned char>(c));
    }
    // Reads event flag n from the global game state; card i sets 654 + 2i when inserted and 655 +
    // 2i when named.
    static uint8_t Event(int n) { return gGameState.GetState(kEventFlags, n); }
    // Samples a point 5 pixels inside card i's slot light, in screen coordinates offset by the
    // dialog's position.
    uint32_t LightPixel(const AtmPuzzle& dlg, int card) {
        const AtmCorner at = kAtmSlotLightPositions[static_cast<size_t>(card)];
        return Pixel(dlg.Left() + at.x + 5, dlg.Top() + at.y + 5);
    }
    // Frame f of a slot light, as the kit paints it.
    uint32_t LightColour(int frame) {
        return Value(testkit::PuzzleCellColor(testkit::kAtmLightColor, frame));
    }
};

TEST_F(AtmScreenTest, AnUprightCardDroppedNearTheSlotIsTurnedAndInserted) {
    puzzle_test::WaitRecordingHost host;
    ScopedGameHost scopedHost(host);
    auto dlg = Open();
    EXPECT_EQ(dlg->Slot(), kSlot);
    InsertUpright(*dlg, 3);
    const JigsawPiece& card = dlg->Piece(3);
    EXPECT_EQ(dlg->Held(), nullptr);
    // The card is turned sideways and moved off the screen (both coordinates at least 1000) while
    // it waits in the slot.
    EXPECT_EQ(card.orientation, 2);
    EXPECT_GE(card.rect.left, 1000);
    EXPECT_GE(card.rect.top, 1000);
    EXPECT_EQ(dlg->WaitingCard(), 3);
    EXPECT_EQ(dlg->SlotState(3), kAtmCardWaiting);
    // Inserting card 3 sets its insertion event 654 + 2 × 3 = 660, but not its naming event 661.
    EXPECT_NE(Event(660), 0);
    EXPECT_EQ(Event(661), 0);
    const auto want = AtmAnswer("Compass");
    EXPECT_EQ(dlg->Answer(), want);
    // The sideways card (52 rows) slides up 3 rows every 40 ms: 17 steps and the empty one.
    EXPECT_EQ(host.waits.size(), 18u);
    for (const auto& [ms, filter] : host.waits)
        EXPECT_EQ(ms, kAtmSlideMs);
    // A waiting card's light shows frame 2.
    EXPECT_EQ(LightPixel(*dlg, 3), LightColour(2));
}

TEST_F(AtmScreenTest, ASidewaysCardDroppedNearTheSlotSnapsIn) {
    auto dlg = Open();
    // A card already turned sideways and dropped within the reach (6 right, 7 up) goes in without
    // being turned.
    puzzle_test::DragPiece(*dlg, 5, kSlot.x + 6, kSlot.y - 7, 1);
    EXPECT_EQ(dlg->WaitingCard(), 5);
    EXPECT_EQ(dlg->SlotState(5), kAtmCardWaiting);
}

TEST_F(AtmScreenTest, ACardDroppedElsewhereIsNeverInserted) {
    struct Case {
        int card, left, top, turns;
        Point rest;
    };
    // Card 2, sideways at slot x + 9, is one pixel beyond the reach of 8; its right edge passes
    // 455, so it drops to y 310.
    const Case cases[] = {
        {0, 300, 260, 0, {300, 260}},
        {1, kSlot.x + 2, kSlot.y, 0, {391, 240}},  // upright at the slot: too far left to turn
        {2, kSlot.x + 9, kSlot.y, 1, {kSlot.x + 9, 310}},
        {4, 520, 100, 1, {520, 310}},
        {6, 100, 120, 0, {100, 240}},
    };
    for (const Case& c : cases) {
        auto dlg = Open();
        puzzle_test::DragPiece(*dlg, c.card, c.left, c.top, c.turns);
        const JigsawPiece& card = dlg->Piece(c.card);
        EXPECT_EQ(dlg->WaitingCard(), -1) << c.card;
        EXPECT_EQ(dlg->SlotState(c.card), kAtmCardOut) << c.card;
        EXPECT_EQ(Point(card.rect.left, card.rect.top), c.rest) << c.card;
        // The card's insertion event stays clear.
        EXPECT_EQ(Event(654 + 2 * c.card), 0) << c.card;
    }
}

TEST_F(AtmScreenTest, TypingWithoutAWaitingCardChangesNothingButReachesTheSkip) {
    auto dlg = Open();
    Type(*dlg, "rose");
    EXPECT_EQ(Cells(dlg->Entry()), "         ");
    // The entry stays closed without a waiting card, yet these keys still end the screen as
    // skipped, so key handling runs past the closed entry.
    Type(*dlg, "839");
    EXPECT_TRUE(dlg->IsEnded());
    EXPECT_EQ(Outcome(), kPuzzleSkipped);
}

TEST_F(AtmScreenTest, TheRightNameLightsTheCardAndAWrongOneDoesNot) {
    auto dlg = Open();
    InsertUpright(*dlg, 0);
    Type(*dlg, "rosa");
    // A wrong name is only shown; the card keeps waiting.
    EXPECT_EQ(Cells(dlg->Entry()), "ROSA     ");
    EXPECT_EQ(dlg->WaitingCard(), 0);
    // Backspace turns ROSA into ROS, and "e" completes ROSE, card 0's answer. Naming the card
    // clears the line, sets event 655 and switches its light to frame 1.
    Type(*dlg, "\be");
    EXPECT_EQ(dlg->WaitingCard(), -1);
    EXPECT_EQ(dlg->SlotState(0), kAtmCardNamed);
    EXPECT_EQ(Cells(dlg->Entry()), "         ");
    EXPECT_NE(Event(655), 0);
    EXPECT_EQ(LightPixel(*dlg, 0), LightColour(1));
    EXPECT_FALSE(dlg->IsEnded());
    // Named cards stay in the machine.
    EXPECT_GE(dlg->Piece(0).rect.left, 1000);
}

TEST_F(AtmScreenTest, AClickWhileACardWaitsEjectsIt) {
    auto dlg = Open();
    InsertUpright(*dlg, 2);
    Type(*dlg, "wil");
    ASSERT_EQ(dlg->WaitingCard(), 2);
    // A click anywhere while a card waits ejects it: it comes back upright, the entry clears and
    // the light returns to frame 0.
    dlg->OnLBDown(dlg->Left() + 600, dlg->Top() + 400);
    dlg->OnLBUp(dlg->Left() + 600, dlg->Top() + 400);
    const JigsawPiece& card = dlg->Piece(2);
    EXPECT_EQ(dlg->WaitingCard(), -1);
    EXPECT_EQ(dlg->SlotState(2), kAtmCardOut);
    EXPECT_EQ(card.orientation, 0);
    EXPECT_EQ(Point(card.rect.left, card.rect.top), Point(53, 326));
    EXPECT_EQ(Cells(dlg->Entry()), "         ");
    EXPECT_EQ(LightPixel(*dlg, 2), LightColour(0));
    // Typing now changes nothing.
    Type(*dlg, "low");
    EXPECT_EQ(Cells(dlg->Entry()), "         ");
}

TEST_F(AtmScreenTest, EveryCardNamedByScriptedInputSolvesAtTheLastName) {
    // Case is ignored when names are typed, as SPARROW and Bluebell show.
    const char* names[kAtmCards] = {"rose",    "anchor",  "willow",   "compass",
                                    "SPARROW", "orchard", "midnight", "Bluebell"};
    // Leaves the last card for the final step; each card is inserted in one With call and named by
    // scripted characters afterwards.
    for (int i = 0; i + 1 < kAtmCards; ++i) {
        With<AtmPuzzle>([i](AtmPuzzle& dlg) {
            InsertUpright(dlg, i);
            ASSERT_EQ(dlg.WaitingCard(), i);
        });
        for (const char* c = names[i]; *c != '\0'; ++c)
            Char(*c);
        With<AtmPuzzle>([i](AtmPuzzle& dlg) {
            EXPECT_EQ(dlg.SlotState(i), kAtmCardNamed);
            EXPECT_FALSE(dlg.IsEnded());
        });
    }
    // The last name ends the screen at its last letter.
    With<AtmPuzzle>([&names](AtmPuzzle& dlg) {
        InsertUpright(dlg, kAtmCards - 1);
        // "Bluebell" alone is not the answer BLUEBELLS, so the screen stays open until the final
        // "s" completes the name.
        Type(dlg, names[kAtmCards - 1]);
        EXPECT_FALSE(dlg.IsEnded());
        Type(dlg, "s");
        EXPECT_TRUE(dlg.IsEnded());
    });
    // Row 11's launcher takes the result: solved, with all 16 card events from 654 to 669 set and
    // the row's puzzle marked solved.
    SpecialScreenRows()[11].launcher(0, 0);
    EXPECT_EQ(Outcome(), kPuzzleSolved);
    EXPECT_TRUE(Steps().empty());
    for (int e = 654; e < 670; ++e)
        EXPECT_NE(Event(e), 0) << e;
    EXPECT_TRUE(gGameState.IsPuzzleSolved(kJigsawSolvedBase + kAtmRow));
}

TEST_F(AtmScreenTest, ACardLeftInTheSlotComesBackOnTheNextVisit) {
    With<AtmPuzzle>([](AtmPuzzle& dlg) {
        InsertUpright(dlg, 0);
        Type(dlg, "rose");
        InsertUpright(dlg, 6);
        ASSERT_EQ(dlg.WaitingCard(), 6);
        // Escape (27) leaves while card 6 is still waiting in the slot.
        dlg.OnKeyDown(27);
    });
    SpecialScreenRows()[11].launcher(0, 0);
    EXPECT_EQ(Outcome(), kPuzzleOpen);
    auto dlg = Open();
    // On the next visit the waiting card has come back upright and out of the machine, while card
    // 0, already named, stays inside.
    EXPECT_EQ(dlg->WaitingCard(), -1);
    EXPECT_EQ(dlg->SlotState(6), kAtmCardOut);
    EXPECT_EQ(dlg->Piece(6).orientation, 0);
    EXPECT_EQ(Point(dlg->Piece(6).rect.left, dlg->Piece(6).rect.top), Point(260, 326));
    EXPECT_EQ(dlg->SlotState(0), kAtmCardNamed);
    EXPECT_GE(dlg->Piece(0).rect.left, 1000);
    // It can be inserted again.
    InsertUpright(*dlg, 6);
    EXPECT_EQ(dlg->WaitingCard(), 6);
}

TEST_F(AtmScreenTest, ASaveHoldingAWaitingCardIsRepairedOnOpening) {
    {
        auto dlg = Open();
        dlg->SaveState();
    }
    int size = 0;
    uint8_t* state = gGameState.PuzzleState(8, 0, &size);
    // The slot bytes follow the used word, as in the saved layout tested above.
    const int slots = AtmSavedOffset(kAtmCards) + 4;
    ASSERT_GE(size, slots + kAtmCards);
    // Card 4 off the screen, turned, waiting; card 5 named; card 7 with a state that is none.
    PutLe16(state + kJigsawRecordsOffset + 6 * 4, 1232);
    PutLe16(state + kJigsawRecordsOffset + 6 * 4 + 2, 1200);
    state[kJigsawRecordsOffset + 6 * 4 + 4] = 2;
    PutLe16(state + kJigsawRecordsOffset + 6 * 5, 1246);
    state[slots + 4] = kAtmCardWaiting;
    state[slots + 5] = kAtmCardNamed;
    // 9 is none of the card states, and opening treats it as out.
    state[slots + 7] = 9;
    auto dlg = Open();
    // Opening repairs card 4: a waiting state with no card in the slot becomes out, upright and
    // back on the screen.
    EXPECT_EQ(dlg->SlotState(4), kAtmCardOut);
    EXPECT_EQ(dlg->Piece(4).orientation, 0);
    EXPECT_EQ(Point(dlg->Piece(4).rect.left, dlg->Piece(4).rect.top), Point(232, 268));
    EXPECT_EQ(dlg->SlotState(5), kAtmCardNamed);
    EXPECT_GE(dlg->Piece(5).rect.left, 1000);
    EXPECT_EQ(dlg->SlotState(7), kAtmCardOut);
    EXPECT_EQ(Point(dlg->Piece(7).rect.left, dlg->Piece(7).rect.top), Point(274, 355));
}

TEST_F(AtmScreenTest, TheClockEndsTheVisitAndAUsedUpPeriodRestartsInFull) {
    With<AtmPuzzle>([](AtmPuzzle& dlg) {
        // A fresh visit starts with 180 seconds, and each OnTimer tick takes one second, kept
        // across leaving and returning (179 next time).
        ASSERT_EQ(dlg.Clock()->secondsLeft, 180);
        dlg.Clock()->OnTimer(0);
        EXPECT_FALSE(dlg.IsEnded());
    });
    With<AtmPuzzle>([](AtmPuzzle& dlg) { dlg.OnKeyDown(27); });
    SpecialScreenRows()[11].launcher(0, 0);
    {
        auto dlg = Open();
        EXPECT_EQ(dlg->Clock()->secondsLeft, 179);
        dlg->Clock()->secondsLeft = 1;
        // Ticking away the last second ends the visit, and it is saved with the period used up.
        // The outcome stays open, and the next visit starts afresh at 180, as AtmSecondsLeft gives
        // for a used-up period.
        dlg->Clock()->OnTimer(0);
        EXPECT_TRUE(dlg->IsEnded());
        dlg->SaveState();
    }
    EXPECT_EQ(Outcome(), kPuzzleOpen);
    auto dlg = Open();
    EXPECT_EQ(dlg->Clock()->secondsLeft, 180);
}

}  // namespace
