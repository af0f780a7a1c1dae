// The zones of a world (.GZA): sets of object ids that scripts switch on and off, combined each
// frame into the zone result set.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/bit_set.h"

inline constexpr int kZoneHeaderSize = 56;

class ZoneSet {
public:
    // Parses the file. False (no zones) when it is damaged, or when its sets do not have
    // 'idCount' bits in (idCount + 31) / 32 words: the result is combined word by word with
    // the world's id sets.
    [[nodiscard]] bool Parse(std::span<const uint8_t> bytes, int32_t idCount);

    int32_t ZoneCount() const { return static_cast<int32_t>(zones_.size()); }
    void SetFlag(int32_t zone, int32_t value);
    int32_t Flag(int32_t zone) const { return flags_[zone]; }
    // 1 union mode, 0 mask mode.
    void SetMode(int mode) { mode_ = mode; }
    int Mode() const { return mode_; }
    // Recomputes the result: union mode ORs the flagged zones into the always-visible set; mask
    // mode clears the ids of every unflagged zone from all ones, then ORs the always-visible set.
    void Update();
    const BitSet& Result() const { return result_; }

private:
    std::vector<std::array<float, 4>> boxes_;
    BitSet always_;
    BitSet second_;
    BitSet result_;
    std::vector<BitSet> zones_;
    std::vector<int32_t> flags_;
    int mode_ = 0;
};
