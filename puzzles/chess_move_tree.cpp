/*
 * Reads the chess move tree from a held copy of its bytes. Choice nodes are a little-endian 16-bit
 * mask followed by one little-endian 16-bit offset for each move bit set. Outcome records are a
 * result byte, a reply move byte and the reply's result byte. Load keeps the bytes, and Choice and
 * Outcome read them through Byte, which turns any index outside the copy into -1.
 */
#include "puzzles/chess_move_tree.h"

#include <algorithm>

#include "core/debug_log.h"

namespace {

// Any value other than check or mate reads as quiet.
int Result(int byte) {
    return byte == kChessCheck || byte == kChessMate ? byte : kChessQuiet;
}

}  // namespace

void ChessMoveTree::Load(std::span<const uint8_t> bytes) {
    const size_t n = std::min<size_t>(bytes.size(), kChessTreeMax);
    bytes_.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
    if (bytes.size() > n)
        DebugPrint(1, "ChessMoveTree: %zu bytes; only the first %d are read\n", bytes.size(),
                   kChessTreeMax);
}

int ChessMoveTree::Byte(int at) const {
    return at >= 0 && at < Size() ? bytes_[static_cast<size_t>(at)] : -1;
}

ChessChoice ChessMoveTree::Choice(int at) const {
    ChessChoice c;
    c.at.fill(-1);
    const int lo = Byte(at), hi = Byte(at + 1);
    if (lo < 0 || hi < 0) {
        DebugPrint(1, "ChessMoveTree: no choice node at %d of %d bytes\n", at, Size());
        return c;
    }
    // Example: bytes 0x05, 0x00 offer moves 0 and 2, whose offsets follow at at+2 and at+4; bit 8
    // only picks the label and offers nothing.
    const uint16_t mask = static_cast<uint16_t>(lo | (hi << 8));
    c.mask = mask & kChessAltLabel;
    int p = at + 2;
    for (int m = 0; m < kChessMoves; ++m) {
        if (!(mask & (1u << m))) continue;
        const int a = Byte(p), b = Byte(p + 1);
        // The cursor advances even when the move is dropped below, so the later moves still read
        // their own offsets.
        p += 2;
        const int offset = a >= 0 && b >= 0 ? (a | (b << 8)) : -1;
        if (offset < 0 || offset >= Size()) {
            DebugPrint(1, "ChessMoveTree: move %d of the node at %d leads outside the tree\n", m,
                       at);
            continue;
        }
        c.at[static_cast<size_t>(m)] = offset;
        c.mask |= static_cast<uint16_t>(1u << m);
    }
    return c;
}

ChessOutcome ChessMoveTree::Outcome(int at) const {
    ChessOutcome o;
    const int result = Byte(at);
    o.result = Result(std::max(result, 0));
    if (result < 0 || o.result == kChessMate) return o;
    const int reply = Byte(at + 1), replyResult = Byte(at + 2);
    if (reply < 0 || reply >= kChessMoves || replyResult < 0) {
        DebugPrint(1, "ChessMoveTree: the outcome at %d has no reply\n", at);
        return o;
    }
    o.reply = reply;
    o.replyResult = Result(replyResult);
    if (o.replyResult != kChessMate && at + 3 < Size()) o.next = at + 3;
    return o;
}
