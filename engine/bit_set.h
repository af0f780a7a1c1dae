// A set of object ids: id i is bit (i & 31) of word (i >> 5).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class BitSet {
public:
    BitSet() = default;
    // 'bits' clear bits in (bits + 31) / 32 words; a negative count makes an empty set.
    explicit BitSet(int32_t bits) { Resize(bits); }

    void Resize(int32_t bits);
    // -1 before the set is sized, as the game's empty set reports.
    int32_t BitCount() const { return bits_; }
    int32_t WordCount() const { return bits_ < 0 ? -1 : static_cast<int32_t>(words_.size()); }

    // Ids outside 0 .. BitCount() - 1 are never members and are not stored.
    bool Test(int32_t id) const;
    void Set(int32_t id);
    void Clear(int32_t id);
    void ClearAll();
    void SetAll();

    std::vector<uint32_t>& Words() { return words_; }
    const std::vector<uint32_t>& Words() const { return words_; }

private:
    int32_t bits_ = -1;
    std::vector<uint32_t> words_;
};
