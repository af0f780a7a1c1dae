/*
 * Stores ids as bits of 32-bit words, and every per-id call ignores ids outside 0 .. bits_ - 1.
 */
#include "engine/bit_set.h"

void BitSet::Resize(int32_t bits) {
    if (bits < 0) {
        // A negative count returns the set to its unsized state, with BitCount -1.
        bits_ = -1;
        words_.clear();
        return;
    }
    bits_ = bits;
    // Rounds up to whole words: 33 bits take 2 words.
    words_.assign((static_cast<size_t>(bits) + 31) / 32, 0);
}

bool BitSet::Test(int32_t id) const {
    if (id < 0 || id >= bits_) return false;
    return (words_[id >> 5] >> (id & 31)) & 1;
}

void BitSet::Set(int32_t id) {
    if (id >= 0 && id < bits_) words_[id >> 5] |= 1u << (id & 31);
}

void BitSet::Clear(int32_t id) {
    if (id >= 0 && id < bits_) words_[id >> 5] &= ~(1u << (id & 31));
}

void BitSet::ClearAll() {
    for (uint32_t& w : words_)
        w = 0;
}

void BitSet::SetAll() {
    // Every bit of every word is set, including the unused high bits of the last word.
    for (uint32_t& w : words_)
        w = ~0u;
}
