// The chess-board's move tree: choice nodes (a mask of the moves offered and where each move's
// outcome lies) and outcome records (the player's result, the reply and its result, then the
// next choice). Every read is checked against the bytes held: a node that does not fit offers
// nothing, an offset outside the bytes drops its move, an undefined result counts as 0.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

inline constexpr int kChessTreeMax = 300;  // bytes read of the file
inline constexpr int kChessMoves = 8;
inline constexpr int kChessFirstNode = 1;           // byte 0 is not used
inline constexpr uint16_t kChessAltLabel = 0x0100;  // move 4 shows label 8
inline constexpr int kChessQuiet = 0;
inline constexpr int kChessCheck = 1;
inline constexpr int kChessMate = 2;

struct ChessChoice {
    uint16_t mask = 0;                  // the moves offered that the bytes can reach
    std::array<int, kChessMoves> at{};  // per move its outcome record's offset; -1 not offered
    bool Offered(int move) const { return move >= 0 && move < kChessMoves && at[move] >= 0; }
    int Label(int move) const { return move == 4 && (mask & kChessAltLabel) ? 8 : move; }
};

struct ChessOutcome {
    int result = kChessQuiet;       // of the player's move
    int reply = -1;                 // the reply's move index; -1: none (mate, or cut off)
    int replyResult = kChessQuiet;  // of the reply
    int next = -1;                  // the next choice node; -1: none
};

class ChessMoveTree {
public:
    // The first kChessTreeMax bytes.
    void Load(std::span<const uint8_t> bytes);
    int Size() const { return static_cast<int>(bytes_.size()); }
    // The choice node at 'at'; nothing offered when it does not fit the bytes.
    ChessChoice Choice(int at) const;
    // The outcome record at 'at'. A record cut off before its reply ends the line: no reply
    // and no next node.
    ChessOutcome Outcome(int at) const;

private:
    int Byte(int at) const;  // -1 outside the bytes

    std::vector<uint8_t> bytes_;
};
