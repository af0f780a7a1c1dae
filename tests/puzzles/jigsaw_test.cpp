// The piece puzzle base: its rules from tables (nearest target, snapping, the solved test,
// turning, keeping inside and off the score panel, the pointer's confinement, sorting by the
// bottom edge, the stored state) and the screen of the plain jigsaw on the kit's library: the
// start file only on a first opening, save and restore, a scripted drag that solves it, the skip
// sequence, points once per game, the hit test through transparent pixels and F1 while holding.
#include "puzzles/jigsaw_dlg.h"

#include <gtest/gtest.h>

#include "core/byte_reader.h"
#include "core/file_manager.h"
#include "game/game_host.h"
#include "graphics/canvas.h"
#include "platform/virtual_keys.h"
#include "puzzle_fixture.h"
#include "puzzles/puzzle_dlg.h"
#include "puzzles/puzzle_sound.h"
#include "testkit/net_message_writer.h"
#include "testkit/puzzle_data.h"
#include "testkit/temp_drive.h"

namespace {

using puzzle_test::kEntertainment;
using puzzle_test::kGamer;

// ---- the rules ----

TEST(JigsawModel, TheNearestTargetIsTheFirstOfEqualDistances) {
    const std::vector<Point> targets = {{100, 100}, {0, 0}, {20, 0}, {0, 20}};
    EXPECT_EQ(JigsawNearestTarget(Point(10, 0), targets), 1);   // 1 and 2 tie at 10
    EXPECT_EQ(JigsawNearestTarget(Point(10, 10), targets), 1);  // 12.5 each: the first
    EXPECT_EQ(JigsawNearestTarget(Point(0, 19), targets), 3);
    // max + min / 4: (8, 8) is 10 away, (11, 0) is 11.
    EXPECT_EQ(JigsawNearestTarget(Point(0, 0), std::vector<Point>{{11, 0}, {8, 8}}), 1);
    EXPECT_EQ(JigsawNearestTarget(Point(0, 0), std::vector<Point>{}), -1);
}

// A target file gives whole x, y pairs (signed), at most a table's worth; a cut pair is left out.
TEST(JigsawModel, TargetFilesAreReadAsWholePairsUpToTheTable) {
    const std::vector<uint8_t> two = {0x10, 0x00, 0x20, 0x00, 0xFF, 0xFF, 0x00, 0x80, 0x05};
    const std::vector<Point> read = JigsawReadTargets(two);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0], Point(16, 32));
    EXPECT_EQ(read[1], Point(-1, -32768));
    EXPECT_TRUE(JigsawReadTargets({}).empty());
    EXPECT_TRUE(JigsawReadTargets(std::vector<uint8_t>(3, 1)).empty());
    EXPECT_EQ(JigsawReadTargets(std::vector<uint8_t>(4 * 300 + 2, 7)).size(),
              static_cast<size_t>(kJigsawMaxTargets));
}

TEST(JigsawModel, ReferencePointsAndSnapping) {
    const Rect r(100, 200, 147, 239, 0);  // 48 x 40
    EXPECT_EQ(JigsawReferencePoint(r, 0), Point(100, 200));
    EXPECT_EQ(JigsawReferencePoint(r, kPieceRefCentre), Point(124, 200));
    EXPECT_EQ(JigsawReferencePoint(r, kPieceRefCentre | kPieceRefBottom), Point(124, 239));
    EXPECT_EQ(JigsawReferencePoint(r, kPieceRefMiddle), Point(100, 220));
    struct Case {
        uint8_t flags;
        uint8_t orientation;
        Point target;
        bool snaps;
    };
    const Case cases[] = {
        {0, 0, {104, 196}, true},
        {0, 0, {105, 200}, false},
        {0, 0, {100, 195}, false},
        {0, 2, {101, 201}, false},
        {kPieceAnyTurn, 2, {101, 201}, true},
        {kPieceRefBottom, 0, {100, 243}, true},
    };
    for (const Case& c : cases) {
        int dx = 99, dy = 99;
        EXPECT_EQ(JigsawSnapStep(r, c.flags, c.orientation, c.target, 4, &dx, &dy), c.snaps)
            << c.target.x << "," << c.target.y;
        if (c.snaps) {
            EXPECT_EQ(dx, c.target.x - JigsawReferencePoint(r, c.flags).x);
            EXPECT_EQ(dy, c.target.y - JigsawReferencePoint(r, c.flags).y);
        }
    }
}

TEST(JigsawModel, TheSolvedTestComparesTheTopLeftAndAcceptsTheTurnedCardSet) {
    const std::vector<Point> targets = {{10, 10}, {60, 10}, {300, 300}, {250, 300}};
    std::vector<JigsawPlacement> p(2);
    p[0] = {Rect(12, 8, 59, 55, 0), 0, {10, 10}};
    p[1] = {Rect(64, 14, 111, 61, 0), 0, {60, 10}};
    EXPECT_TRUE(JigsawAllPlaced(p, 4, targets, 2, false));
    p[1].rect = MoveRect(p[1].rect, 1, 0);
    EXPECT_FALSE(JigsawAllPlaced(p, 4, targets, 2, false));
    p[1].rect = MoveRect(p[1].rect, -1, 0);
    p[1].orientation = 2;
    EXPECT_FALSE(JigsawAllPlaced(p, 4, targets, 2, false));
    // Turned half round onto the second set, with the tolerance + 2.
    p[0] = {Rect(306, 294, 353, 341, 0), 4, {10, 10}};
    p[1] = {Rect(250, 300, 297, 347, 0), 4, {60, 10}};
    EXPECT_TRUE(JigsawAllPlaced(p, 4, targets, 2, true));
    EXPECT_FALSE(JigsawAllPlaced(p, 4, targets, 2, false));
    p[0].rect = MoveRect(p[0].rect, 1, 0);
    EXPECT_FALSE(JigsawAllPlaced(p, 4, targets, 2, true));
}

TEST(JigsawModel, TurnsGoTheShorterWayWithTiesForward) {
    struct Case {
        int from, to, quarters, direction;
    };
    const Case cases[] = {{0, 0, 0, 1}, {0, 2, 1, 1},  {0, 6, 1, -1}, {0, 4, 2, 1}, {6, 0, 1, 1},
                          {1, 3, 1, 1}, {1, 7, 1, -1}, {2, 0, 1, -1}, {0, 1, 0, 1}, {1, 5, 2, 1}};
    for (const Case& c : cases) {
        const JigsawTurn t = JigsawTurnPlan(c.from, c.to);
        EXPECT_EQ(t.quarters, c.quarters) << c.from << "->" << c.to;
        if (t.quarters > 0) {
            EXPECT_EQ(t.direction, c.direction) << c.from << "->" << c.to;
        }
    }
}

TEST(JigsawModel, KeepInsideMovesBackIntoTheAreaAndOffThePanel) {
    const Rect area(0, 0, 639, 479, 0);
    const Rect panel(500, 0, 639, 99, 0);
    // Past the right and bottom edges.
    EXPECT_EQ(JigsawKeepInside(Rect(620, 470, 667, 517, 0), area, nullptr, Point(0, 0), 640, 480),
              Rect(592, 432, 639, 479, 0));
    // Under the panel near its bottom: pushed down (shorter than left).
    EXPECT_EQ(JigsawKeepInside(Rect(560, 80, 607, 127, 0), area, &panel, Point(0, 0), 640, 480),
              Rect(560, 100, 607, 147, 0));
    // Under the panel near its left: pushed left.
    EXPECT_EQ(JigsawKeepInside(Rect(480, 10, 527, 57, 0), area, &panel, Point(0, 0), 640, 480),
              Rect(452, 10, 499, 57, 0));
    // On a wide screen the dialog lies below the panel: nothing to push.
    EXPECT_EQ(JigsawKeepInside(Rect(560, 10, 607, 57, 0), area, &panel, Point(80, 100), 800, 600),
              Rect(560, 10, 607, 57, 0));
}

TEST(JigsawModel, KeepOffThePanelPushesLeftDownOrBacksOff) {
    const Rect panel(500, 0, 639, 99, 0);
    const Rect piece(400, 120, 447, 167, 0);  // pointer at (420, 140)
    // Horizontal approach: pushed left of the panel.
    const Rect high(400, 40, 447, 87, 0);
    EXPECT_EQ(JigsawKeepOffPanel(Point(420, 60), high, panel, Point(480, 60)), Point(472, 60));
    // Vertical approach from below: pushed down.
    const Rect right(560, 120, 607, 167, 0);
    EXPECT_EQ(JigsawKeepOffPanel(Point(580, 140), right, panel, Point(580, 110)), Point(580, 120));
    // Diagonal: backed off along the motion to the first free place.
    const Point to = JigsawKeepOffPanel(Point(420, 140), piece, panel, Point(480, 80));
    EXPECT_FALSE(RectsOverlap(MoveRect(piece, to.x - 420, to.y - 140), panel));
    EXPECT_EQ(to, Point(472, 88));  // 8 steps of (1, -1) back
    // Not touching: unchanged.
    EXPECT_EQ(JigsawKeepOffPanel(Point(420, 140), piece, panel, Point(430, 150)), Point(430, 150));
}

TEST(JigsawModel, TheGrabConfinementKeepsThePieceInTheArea) {
    const Rect c = JigsawGrabConfinement(Point(110, 220), Rect(100, 200, 147, 247, 0),
                                         Rect(0, 0, 639, 479, 0));
    EXPECT_EQ(c, Rect(10, 20, 602, 452, 0));
}

TEST(JigsawModel, SortByBottomOrdersAndSaysWhetherItChanged) {
    const std::vector<Rect> rects = {Rect(0, 0, 9, 50, 0), Rect(0, 0, 9, 10, 0),
                                     Rect(0, 0, 9, 30, 0), Rect(0, 0, 9, 20, 0)};
    std::vector<int> order = {0, 1, 2, 3};
    // One run of passes with gaps 2 and 1 need not sort everything; a second run finishes.
    EXPECT_TRUE(JigsawSortByBottom(order, rects, 1));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 0}));
    EXPECT_TRUE(JigsawSortByBottom(order, rects, 1));
    EXPECT_EQ(order, (std::vector<int>{1, 3, 2, 0}));
    EXPECT_FALSE(JigsawSortByBottom(order, rects, 1));
    EXPECT_TRUE(JigsawSortByBottom(order, rects, 0));
    EXPECT_EQ(order.front(), 0);
}

TEST(JigsawModel, AStoredCountThatDoesNotFitIsForeignAndMissingZValuesAreRepaired) {
    std::vector<uint8_t> buffer(157, 0);
    EXPECT_EQ(JigsawCheckState(buffer.data(), 157, 20), JigsawStateKind::Fresh);
    PutLe16(buffer.data() + kJigsawCountOffset, 20);
    EXPECT_EQ(JigsawCheckState(buffer.data(), 157, 20), JigsawStateKind::Stored);
    EXPECT_EQ(JigsawCheckState(buffer.data(), 142, 20), JigsawStateKind::Foreign);
    for (int16_t n : {19, 21, 5000, -3}) {
        PutLe16(buffer.data() + kJigsawCountOffset, static_cast<uint16_t>(n));
        EXPECT_EQ(JigsawCheckState(buffer.data(), 157, 20), JigsawStateKind::Foreign) << n;
    }
    std::vector<JigsawStored> pieces(4);
    pieces[0].z = 2;
    pieces[1].z = 2;
    pieces[2].z = 9;
    pieces[3].z = 0;
    EXPECT_EQ(JigsawStackFromZ(pieces), (std::vector<int>{3, 0, 1, 2}));
}

// ---- the screen ----

class Probe : public JigsawDlg {
public:
    using JigsawDlg::Init;
    using JigsawDlg::JigsawDlg;
    using JigsawDlg::PanelRect;
};

// Counts the help topics asked for.
struct HelpCountingHost : GameHost {
    int ShowHelpTopic(Window* /*caller*/, int /*topic*/) override {
        ++calls;
        return 1;
    }
    int calls = 0;
};

class JigsawTest : public puzzle_test::PuzzleFixture {
protected:
    void SetUp() override {
        PuzzleFixture::SetUp();
        ASSERT_TRUE(testkit::WritePuzzleLibraries(drive_.HostDir()));
        gGameState.SetByteVar(kPuzzleOutcomeVar, 7);
    }
    uint8_t Outcome() { return gGameState.GetByteVar(kPuzzleOutcomeVar); }
    int16_t Score() { return static_cast<int16_t>(gGameState.Word(kScoreOffset)); }
    std::unique_ptr<Probe> Open(int row) {
        auto dlg = ScreenFactory::Open<Probe>(row);
        EXPECT_NE(dlg, nullptr);
        if (dlg == nullptr) return dlg;
        EXPECT_TRUE(dlg->LoadTemplate());
        dlg->Init();
        return dlg;
    }
    // Presses on the piece's centre, moves so its top-left lands at (x, y), releases there.
    static void Drag(JigsawDlg& dlg, int i, int x, int y) {
        JigsawPiece& p = dlg.Piece(i);
        const int gx = dlg.Left() + p.rect.left + 20;
        const int gy = dlg.Top() + p.rect.top + 20;
        dlg.OnLBDown(gx, gy);
        ASSERT_EQ(dlg.Held(), &p) << i;
        dlg.OnMouseMove(gx + x - p.rect.left, gy + y - p.rect.top);
        dlg.OnLBUp(dlg.LastPointer().x, dlg.LastPointer().y);
    }

    testkit::TempDrive drive_{'C'};
    FileManager files_{16};
    testkit::ScopedInstall<FileManager> installFiles_{pgFileManager, &files_};
    PuzzleSoundPort quiet_;
    ScopedPuzzleSound installSound_{&quiet_};
};

TEST_F(JigsawTest, AFirstOpeningReadsTheStartFileAndShowsTheBanner) {
    auto dlg = Open(0);
    const auto start = testkit::SpreadPieces(20);
    ASSERT_EQ(dlg->PieceCount(), 20);
    EXPECT_EQ(dlg->TargetCount(), 20);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(dlg->Piece(i).rect.left, start[i].left) << i;
        EXPECT_EQ(dlg->Piece(i).rect.top, start[i].top) << i;
        EXPECT_EQ(RectWidth(dlg->Piece(i).rect), testkit::kPuzzlePieceSide);
    }
    EXPECT_EQ(dlg->Stack().back(), 19);  // z 19 on top
    EXPECT_TRUE(dlg->BannerShown());
    dlg->OnLBDown(630, 470);  // the first press removes it
    EXPECT_FALSE(dlg->BannerShown());
    // The domino row cannot turn pieces: no banner.
    auto dominos = Open(1);
    EXPECT_FALSE(dominos->BannerShown());
}

TEST_F(JigsawTest, SaveAndRestoreKeepPositionsTurnsAndStacking) {
    {
        auto dlg = Open(0);
        Drag(*dlg, 3, 300, 300);
        dlg->OnLBDown(dlg->Left() + 320, dlg->Top() + 320);
        ASSERT_NE(dlg->Held(), nullptr);
        dlg->OnKeyDown(plat::VK_RIGHT);
        dlg->OnLBUp(dlg->LastPointer().x, dlg->LastPointer().y);
        EXPECT_EQ(dlg->Piece(3).orientation, 2);
        Drag(*dlg, 5, 310, 310);  // 5 now lies over 3
        dlg->SaveState();
    }
    EXPECT_EQ(ReadLe16(gGameState.PuzzleState(1, 0, nullptr) + kJigsawCountOffset), 20);
    auto again = Open(0);
    EXPECT_FALSE(again->BannerShown());
    EXPECT_EQ(again->Piece(3).rect.left, 300);
    EXPECT_EQ(again->Piece(3).rect.top, 300);
    EXPECT_EQ(again->Piece(3).orientation, 2);
    EXPECT_EQ(again->Piece(5).rect.left, 310);
    ASSERT_GE(again->Stack().size(), 2u);
    EXPECT_EQ(again->Stack()[again->Stack().size() - 1], 5);
    EXPECT_EQ(again->Stack()[again->Stack().size() - 2], 3);
    // The turned picture comes back turned: its top-left pixel was its bottom-left.
    EXPECT_EQ(again->Piece(3).faceOrientation[0], 2);
}

TEST_F(JigsawTest, AForeignStoredCountStartsAfresh) {
    uint8_t* state = gGameState.PuzzleState(1, 0, nullptr);
    PutLe16(state + kJigsawCountOffset, 3000);
    auto dlg = Open(0);
    EXPECT_EQ(dlg->Piece(0).rect.left, testkit::SpreadPieces(20)[0].left);
    EXPECT_TRUE(dlg->BannerShown());
}

// The Gamer level's score panel lies over the top right corner; the sample lays every piece of
// every row that shows one clear of it, whatever the play level, so the panel covers no piece.
TEST_F(JigsawTest, NoPieceOfTheSampleStartsUnderTheScorePanel) {
    for (int row = 0; row < kJigsawRows; ++row) {
        if (kJigsawInfo[row].panel.id == 0) continue;
        SetLevel(kGamer);
        Rect panel;
        {
            auto dlg = Open(row);
            ASSERT_NE(dlg, nullptr) << row;
            ASSERT_NE(dlg->PanelRect(), nullptr) << row;
            panel = *dlg->PanelRect();
        }
        for (int level : {kEntertainment, kGamer}) {
            SetLevel(level);
            auto dlg = Open(row);
            ASSERT_NE(dlg, nullptr) << row;
            EXPECT_GT(dlg->PieceCount(), 0) << row;
            for (int i = 0; i < dlg->PieceCount(); ++i) {
                const Rect r = MoveRect(dlg->Piece(i).rect, dlg->Left(), dlg->Top());
                EXPECT_FALSE(RectsOverlap(r, panel))
                    << kJigsawInfo[row].startFile << " piece " << i << " at level " << level;
            }
        }
    }
}

TEST_F(JigsawTest, AScriptedDragSolvesTheJigsawAndPaysOnce) {
    gGameState.SetWord(kScoreOffset, 0);
    auto dlg = Open(0);
    for (int i = 0; i < 20; ++i) {
        const Point t = dlg->Targets()[i];
        // Dropped 3 pixels off: the snap puts it on its target.
        Drag(*dlg, i, t.x + 3, t.y - 2);
        EXPECT_EQ(dlg->Piece(i).rect.left, t.x) << i;
        EXPECT_EQ(dlg->Piece(i).rect.top, t.y) << i;
        EXPECT_EQ(dlg->IsEnded() != 0, i == 19) << i;
    }
    EXPECT_EQ(Outcome(), kPuzzleSolved);
    const int bonus = dlg->Panel()->counts.bonus;
    dlg->AwardPoints();
    EXPECT_EQ(Score(), bonus + 25);
    EXPECT_TRUE(gGameState.IsPuzzleSolved(kJigsawSolvedBase + 0));
    dlg->AwardPoints();
    EXPECT_EQ(Score(), bonus + 25);
}

TEST_F(JigsawTest, APieceBeyondTheToleranceOrTurnedDoesNotSnap) {
    auto dlg = Open(0);
    const Point t = dlg->Targets()[0];
    Drag(*dlg, 0, t.x + 5, t.y);
    EXPECT_EQ(dlg->Piece(0).rect.left, t.x + 5);
    dlg->OnLBDown(dlg->Left() + t.x + 25, dlg->Top() + t.y + 20);
    dlg->OnKeyDown(plat::VK_LEFT);
    EXPECT_EQ(dlg->Piece(0).orientation, 6);
    dlg->OnMouseMove(dlg->LastPointer().x - 4, dlg->LastPointer().y);
    dlg->OnLBUp(dlg->LastPointer().x, dlg->LastPointer().y);
    EXPECT_EQ(dlg->Piece(0).rect.left, t.x + 1);  // left where dropped
}

TEST_F(JigsawTest, TheSkipSequenceEndsWithThreeAtTheEntertainmentLevelOnly) {
    for (int level : {kEntertainment, kGamer}) {
        SetLevel(level);
        gGameState.SetWord(kScoreOffset, 0);
        auto dlg = Open(0);
        for (char c : {'8', '3', '9'})
            dlg->OnChar(c);
        EXPECT_EQ(Outcome(), level == kEntertainment ? kPuzzleSkipped : kPuzzleOpen) << level;
        EXPECT_EQ(dlg->IsEnded() != 0, level == kEntertainment);
        dlg->AwardPoints();
        EXPECT_EQ(Score(), 0);
    }
}

TEST_F(JigsawTest, APressOnATransparentPixelReachesThePieceBelowOrTheExitButton) {
    auto dlg = Open(0);
    JigsawPiece& low = dlg->Piece(0);
    JigsawPiece& high = dlg->Piece(1);
    high.rect =
        MoveRect(high.rect, low.rect.left - high.rect.left + 10, low.rect.top - high.rect.top);
    // The upper piece's left 20 columns are transparent.
    Canvas* pic = high.picture;
    pic->SetInk(0, -1);
    pic->SetColor(kPuzzleKeyRgb);
    pic->fillFlag = 1;
    pic->Rectangle(0, 0, 19, pic->height - 1);
    EXPECT_EQ(dlg->PieceAt(low.rect.left + 15, low.rect.top + 5), &low);
    EXPECT_EQ(dlg->PieceAt(low.rect.left + 35, low.rect.top + 5), &high);
    EXPECT_EQ(dlg->PieceAtNext(low.rect.left + 35, low.rect.top + 5), &low);
    // Over the Exit button with a transparent piece on it: the press goes to the button.
    Window* exit = dlg->GetDlgItem(kIdOK);
    ASSERT_NE(exit, nullptr);
    dlg->Show();
    high.rect = MoveRect(high.rect, exit->Left() - dlg->Left() - high.rect.left - 10,
                         exit->Top() - dlg->Top() - high.rect.top);
    dlg->OnLBDown(exit->Left() + 5, exit->Top() + 5);
    EXPECT_EQ(dlg->Held(), nullptr);
    dlg->OnLBUp(exit->Left() + 5, exit->Top() + 5);
    EXPECT_TRUE(dlg->IsEnded());
    EXPECT_EQ(Outcome(), kPuzzleOpen);
}

TEST_F(JigsawTest, F1WhileHoldingShowsHelpThenDropsThePiece) {
    HelpCountingHost host;
    ScopedGameHost scoped(host);
    auto dlg = Open(0);
    const Point t = dlg->Targets()[2];
    dlg->OnLBDown(dlg->Left() + dlg->Piece(2).rect.left + 1,
                  dlg->Top() + dlg->Piece(2).rect.top + 1);
    dlg->OnMouseMove(dlg->Left() + t.x + 3, dlg->Top() + t.y + 3);
    dlg->OnKeyDown(plat::VK_F1);
    EXPECT_EQ(host.calls, 1);
    EXPECT_EQ(dlg->Held(), nullptr);
    EXPECT_EQ(dlg->Piece(2).rect.left, t.x);  // dropped and snapped
}

// ---- the multiplayer mirror ----

// The other player's move as the mirror takes it: two header words, the piece, the pointer's
// screen position and the orientation, then the outcome byte.
std::vector<uint8_t> Mirror(int piece, int x, int y, int orientation, uint8_t outcome = 0) {
    std::vector<uint8_t> bytes = testkit::NetValues({0, 1015, piece, x, y, orientation});
    bytes.push_back(outcome);
    return bytes;
}

void Send(JigsawDlg& dlg, int type, const std::vector<uint8_t>& bytes) {
    dlg.HandleNetMessage(type, bytes.data(), bytes.size());
}

constexpr int kMirrorEnd = 36903, kMirrorOutcome = 36904, kMirrorGrab = 36905, kMirrorDrop = 36906,
              kMirrorMove = 36907;

// A grab takes the piece named from the stack and goes on as a move; a move carries the held
// piece by the pointer's change and turns it to the orientation given.
TEST_F(JigsawTest, TheMirrorGrabsMovesAndTurnsThePieceNamed) {
    auto dlg = Open(0);
    const auto start = testkit::SpreadPieces(20);
    // Nothing held: a move or a drop changes nothing, and an unknown piece is not taken.
    Send(*dlg, kMirrorMove, Mirror(3, 400, 400, 2));
    Send(*dlg, kMirrorDrop, Mirror(3, 400, 400, 0));
    Send(*dlg, kMirrorGrab, Mirror(99, 400, 400, 0));
    EXPECT_EQ(dlg->Held(), nullptr);
    EXPECT_EQ(dlg->Piece(3).rect.left, start[3].left);
    EXPECT_EQ(dlg->Piece(3).orientation, 0);

    const int gx = dlg->Left() + start[3].left + 20, gy = dlg->Top() + start[3].top + 20;
    Send(*dlg, kMirrorGrab, Mirror(3, gx, gy, 0));
    ASSERT_EQ(dlg->Held(), &dlg->Piece(3));
    EXPECT_EQ(dlg->Stack().back(), 3);  // brought to the top
    EXPECT_EQ(dlg->LastPointer(), Point(gx, gy));
    EXPECT_EQ(dlg->Piece(3).rect.left, start[3].left);

    Send(*dlg, kMirrorMove, Mirror(3, gx + 30, gy + 40, 2));
    EXPECT_EQ(dlg->Held(), &dlg->Piece(3));
    EXPECT_EQ(dlg->Piece(3).rect.left, start[3].left + 30);
    EXPECT_EQ(dlg->Piece(3).rect.top, start[3].top + 40);
    EXPECT_EQ(dlg->Piece(3).orientation, 2);
    EXPECT_EQ(dlg->LastPointer(), Point(gx + 30, gy + 40));

    // A grab with another orientation turns the piece as it takes it.
    Send(*dlg, kMirrorDrop, Mirror(3, gx + 30, gy + 40, 0));
    EXPECT_EQ(dlg->Held(), nullptr);
    EXPECT_EQ(dlg->Piece(3).orientation, 2);  // a drop does not turn
    const int hx = dlg->Left() + start[4].left + 20, hy = dlg->Top() + start[4].top + 20;
    Send(*dlg, kMirrorGrab, Mirror(4, hx, hy, 6));
    ASSERT_EQ(dlg->Held(), &dlg->Piece(4));
    EXPECT_EQ(dlg->Piece(4).orientation, 6);
    EXPECT_EQ(dlg->Piece(4).rect.left, start[4].left);
}

// A drop carries the held piece to the pointer and snaps it onto a target within the tolerance;
// the last piece placed solves the screen.
TEST_F(JigsawTest, MirroredDropsSolveTheJigsaw) {
    auto dlg = Open(0);
    const auto start = testkit::SpreadPieces(20);
    for (int i = 0; i < 20; ++i) {
        const Point t = dlg->Targets()[i];
        const int gx = dlg->Left() + start[i].left + 20, gy = dlg->Top() + start[i].top + 20;
        Send(*dlg, kMirrorGrab, Mirror(i, gx, gy, 0));
        ASSERT_EQ(dlg->Held(), &dlg->Piece(i)) << i;
        Send(*dlg, kMirrorDrop,
             Mirror(i, gx + t.x + 3 - start[i].left, gy + t.y - 2 - start[i].top, 0));
        EXPECT_EQ(dlg->Held(), nullptr) << i;
        EXPECT_EQ(dlg->Piece(i).rect.left, t.x) << i;
        EXPECT_EQ(dlg->Piece(i).rect.top, t.y) << i;
        EXPECT_EQ(dlg->IsEnded() != 0, i == 19) << i;
    }
    EXPECT_EQ(Outcome(), kPuzzleSolved);
}

// The outcome message sets the outcome byte; the end message ends the screen; a message too
// short for its fields is dropped.
TEST_F(JigsawTest, TheMirrorsOutcomeAndEnd) {
    auto dlg = Open(0);
    gGameState.SetByteVar(kPuzzleOutcomeVar, 7);
    std::vector<uint8_t> cut = Mirror(0, 0, 0, 0, kPuzzleSkipped);
    cut.pop_back();
    Send(*dlg, kMirrorOutcome, cut);
    EXPECT_EQ(Outcome(), 7);
    Send(*dlg, kMirrorOutcome, Mirror(0, 0, 0, 0, kPuzzleSkipped));
    EXPECT_EQ(Outcome(), kPuzzleSkipped);
    EXPECT_FALSE(dlg->IsEnded());
    Send(*dlg, kMirrorEnd, Mirror(0, 0, 0, 0));
    EXPECT_TRUE(dlg->IsEnded());
}

}  // namespace
