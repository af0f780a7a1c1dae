/*
 * Reads a world's zone file into one box per zone, an always-visible id set, a second set and one
 * id set per zone, and checks every count against the world's id count before keeping any of it.
 * SetFlag and SetMode change the inputs, and Update combines them word by word into the result
 * set.
 */
#include "engine/zone_set.h"

#include "core/debug_log.h"
#include "engine/le_span.h"

namespace {

bool Bad(const char* what) {
    DebugPrint(1, "World: zone file not used: %s\n", what);
    return false;
}

}  // namespace

bool ZoneSet::Parse(std::span<const uint8_t> bytes, int32_t idCount) {
    *this = ZoneSet{};
    LeSpan r(bytes);
    if (bytes.size() < kZoneHeaderSize) return Bad("short header");
    const int32_t zoneCount = r.I32(0), idBits = r.I32(16), words = r.I32(20);
    // The word count must round the id count up to whole 32-bit words: 100 ids need (100 + 31) /
    // 32 = 4 words.
    if (zoneCount < 0 || idBits != idCount || words != (int64_t{idBits} + 31) / 32)
        return Bad("counts differ from the geometry's ids");
    // The file lays out the header, then 16 bytes of box per zone, then 12 bytes per zone that are
    // skipped here, then the id sets: the always-visible set, the second set, then one set per
    // zone.
    const int64_t boxes = kZoneHeaderSize, headers = boxes + 16 * int64_t{zoneCount};
    const int64_t sets = headers + 12 * int64_t{zoneCount};
    // Checks up front that all 2 + zoneCount sets of 'words' 4-byte words fit in the file.
    if (!r.Covers(sets, (2 + int64_t{zoneCount}) * words, 4)) return Bad("short file");
    // Every stored set has 'words' words, whatever its own bit count says.
    auto readSet = [&](BitSet& set, int64_t at) {
        set.Resize(words * 32);
        for (int32_t w = 0; w < words; ++w)
            set.Words()[w] = r.U32(at + 4 * int64_t{w});
    };
    ZoneSet z;
    for (int32_t i = 0; i < zoneCount; ++i) {
        const int64_t at = boxes + 16 * int64_t{i};
        z.boxes_.push_back({r.F32(at), r.F32(at + 4), r.F32(at + 8), r.F32(at + 12)});
    }
    readSet(z.always_, sets);
    readSet(z.second_, sets + 4 * int64_t{words});
    z.zones_.resize(zoneCount);
    for (int32_t i = 0; i < zoneCount; ++i)
        readSet(z.zones_[i], sets + 4 * int64_t{words} * (2 + i));
    // Ok() catches any read that fell outside the bytes. The parse builds into a local object, so
    // a failure here leaves this one empty.
    if (!r.Ok()) return Bad("read outside the file");
    // Every zone starts switched on, in mask mode.
    z.flags_.assign(zoneCount, 1);
    z.result_.Resize(idBits);
    z.mode_ = 0;
    *this = std::move(z);
    return true;
}

void ZoneSet::SetFlag(int32_t zone, int32_t value) {
    if (zone >= 0 && zone < ZoneCount()) flags_[zone] = value;
}

void ZoneSet::Update() {
    std::vector<uint32_t>& out = result_.Words();
    for (size_t w = 0; w < out.size(); ++w) {
        uint32_t v;
        if (mode_ == 1) {
            v = always_.Words()[w];
            for (size_t z = 0; z < zones_.size(); ++z)
                if (flags_[z]) v |= zones_[z].Words()[w];
        } else {
            v = ~0u;
            for (size_t z = 0; z < zones_.size(); ++z)
                if (!flags_[z]) v &= ~zones_[z].Words()[w];
            v |= always_.Words()[w];
        }
        out[w] = v;
    }
}
