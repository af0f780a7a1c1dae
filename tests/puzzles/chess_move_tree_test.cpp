// The chess-board's move tree: a hand-built tree walked (the alternative label, a quiet move with
// its reply and the next node, mate by the player, mate by the reply), and damaged trees read only
// as far as their bytes hold.
#include "puzzles/chess_move_tree.h"

#include <gtest/gtest.h>

#include "testkit/byte_writer.h"
#include "testkit/puzzle_data.h"

namespace {

std::vector<uint8_t> Bytes(const std::string& s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

// Node at 1: moves 0 and 4 offered, move 4 with the ninth label. Move 0 mates; move 4 is quiet
// and is answered by reply 3 with check, then node 2 follows: move 1, whose reply mates.
std::vector<uint8_t> HandTree() {
    testkit::ByteWriter w;
    w.U8(0);            // 0: not used
    w.U16(0x0111);      // 1: moves 0 and 4, label 8
    w.U16(7);           // 3: move 0 at 7
    w.U16(8);           // 5: move 4 at 8
    w.U8(kChessMate);   // 7
    w.U8(kChessQuiet);  // 8: quiet
    w.U8(3);            // 9: reply 3
    w.U8(kChessCheck);  // 10: check
    w.U16(0x0002);      // 11: node 2: move 1
    w.U16(15);          // 13
    w.U8(kChessCheck);  // 15: check
    w.U8(6);            // 16: reply 6
    w.U8(kChessMate);   // 17: mate
    return w.Take();
}

TEST(ChessMoveTreeTest, AHandBuiltTreeIsWalkedToBothEnds) {
    ChessMoveTree tree;
    tree.Load(HandTree());
    const ChessChoice first = tree.Choice(kChessFirstNode);
    EXPECT_TRUE(first.Offered(0));
    EXPECT_TRUE(first.Offered(4));
    for (int m : {1, 2, 3, 5, 6, 7, -1, 8})
        EXPECT_FALSE(first.Offered(m)) << m;
    EXPECT_EQ(first.Label(4), 8);
    EXPECT_EQ(first.Label(0), 0);
    // The player mates.
    const ChessOutcome mate = tree.Outcome(first.at[0]);
    EXPECT_EQ(mate.result, kChessMate);
    EXPECT_EQ(mate.reply, -1);
    EXPECT_EQ(mate.next, -1);
    // A quiet move, the reply checks, the next node; there the reply mates.
    const ChessOutcome quiet = tree.Outcome(first.at[4]);
    EXPECT_EQ(quiet.result, kChessQuiet);
    EXPECT_EQ(quiet.reply, 3);
    EXPECT_EQ(quiet.replyResult, kChessCheck);
    ASSERT_EQ(quiet.next, 11);
    const ChessChoice second = tree.Choice(quiet.next);
    EXPECT_TRUE(second.Offered(1));
    EXPECT_FALSE(second.Offered(0));
    EXPECT_EQ(second.Label(4), 4);
    const ChessOutcome lost = tree.Outcome(second.at[1]);
    EXPECT_EQ(lost.result, kChessCheck);
    EXPECT_EQ(lost.reply, 6);
    EXPECT_EQ(lost.replyResult, kChessMate);
    EXPECT_EQ(lost.next, -1);
}

TEST(ChessMoveTreeTest, TheKitsTreeOffersAMatingFirstMove) {
    ChessMoveTree tree;
    tree.Load(Bytes(testkit::WriteChessMoveTree()));
    const ChessChoice c = tree.Choice(kChessFirstNode);
    ASSERT_TRUE(c.Offered(0));
    EXPECT_EQ(tree.Outcome(c.at[0]).result, kChessMate);
}

TEST(ChessMoveTreeTest, DamagedTreesAreReadOnlyAsFarAsTheyHold) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        uint16_t offered;                      // moves offered by the first node
        int result, reply, replyResult, next;  // of the first offered move's outcome
    };
    const Case cases[] = {
        {"missing", {}, 0, 0, 0, 0, 0},
        {"a node cut off in its mask", {0, 1}, 0, 0, 0, 0, 0},
        {"an offset cut off", {0, 1, 0, 5}, 0, 0, 0, 0, 0},
        {"an offset beyond the bytes", {0, 1, 0, 0x2C, 0x01, 2}, 0, 0, 0, 0, 0},
        {"one good offset, one outside", {0, 3, 0, 7, 0, 0xFF, 0xFF, 2}, 0x01, 2, -1, 0, -1},
        {"an undefined result counts as quiet", {0, 1, 0, 5, 0, 7, 2, 9}, 0x01, 0, 2, 0, -1},
        {"a reply cut off ends the line", {0, 1, 0, 5, 0, 1, 2}, 0x01, 1, -1, 0, -1},
        {"a reply index beyond the table", {0, 1, 0, 5, 0, 0, 9, 0, 0}, 0x01, 0, -1, 0, -1},
        {"no next node after the record", {0, 1, 0, 5, 0, 0, 2, 1}, 0x01, 0, 2, 1, -1},
    };
    for (const Case& c : cases) {
        ChessMoveTree tree;
        tree.Load(c.bytes);
        const ChessChoice choice = tree.Choice(kChessFirstNode);
        uint16_t offered = 0;
        int first = -1;
        for (int m = 0; m < kChessMoves; ++m) {
            if (!choice.Offered(m)) continue;
            offered |= static_cast<uint16_t>(1u << m);
            if (first < 0) first = m;
            EXPECT_LT(choice.at[m], tree.Size()) << c.what;
        }
        EXPECT_EQ(offered, c.offered) << c.what;
        if (first < 0) continue;
        const ChessOutcome o = tree.Outcome(choice.at[first]);
        EXPECT_EQ(o.result, c.result) << c.what;
        EXPECT_EQ(o.reply, c.reply) << c.what;
        if (o.reply >= 0) {
            EXPECT_EQ(o.replyResult, c.replyResult) << c.what;
        }
        EXPECT_EQ(o.next, c.next) << c.what;
    }
    // Only the first 300 bytes are read: a move whose record lies beyond them is not offered.
    std::vector<uint8_t> big(400, 0);
    big[1] = 0x03;
    big[3] = 7;
    big[5] = 0x40;
    big[6] = 0x01;  // 320
    big[7] = kChessMate;
    ChessMoveTree tree;
    tree.Load(big);
    EXPECT_EQ(tree.Size(), kChessTreeMax);
    const ChessChoice c = tree.Choice(kChessFirstNode);
    EXPECT_TRUE(c.Offered(0));
    EXPECT_FALSE(c.Offered(1));
}

}  // namespace
