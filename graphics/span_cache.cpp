/*
 * Finds and records span routines: a key without the depth-test bit sits in its format's SpanCache
 * slot, chosen by the key's low byte, and a depth-tested key sits in one shared append-only list.
 * Look-ups take no lock and read through acquire loads. Making and recording happen under the
 * span-code lock, which looks up again first so that a routine recorded meanwhile is reused.
 */
#include "graphics/span_cache.h"

#include <mutex>

#include "core/debug_log.h"

DepthSpanList gDepthSpanList;
std::atomic<int> gSpanRoutinesMade{0};

namespace {

// Folding the destination kind into bits 13-15 lets one list hold every format, with the same ink
// key at two formats getting two entries.
uint16_t ListKey(uint16_t key, int destKind) {
    return static_cast<uint16_t>((key & kInkStoredMask) | (destKind << 13));
}

// Entries below count are complete: the count is published after the entry (release).
const SpanRoutine* FindDepthRoutine(uint16_t listKey) {
    const int count = gDepthSpanList.count.load(std::memory_order_acquire);
    for (int i = 0; i < count; ++i) {
        if (gDepthSpanList.entries[i].listKey == listKey) return gDepthSpanList.entries[i].routine;
    }
    return nullptr;
}

const SpanRoutine* Lookup(SpanCache* cache, uint16_t key, int bitsPerPixel) {
    if (key & kInkDepthTest) return FindDepthRoutine(ListKey(key, DestKindOf(bitsPerPixel)));
    // A low byte outside the cache, or a null cache, counts as a miss.
    if ((key & 0xFF) >= kSpanCacheSize || cache == nullptr) return nullptr;
    return cache->entries[key & 0xFF].load(std::memory_order_acquire);
}

void Record(SpanCache* cache, uint16_t key, int bitsPerPixel, const SpanRoutine* routine) {
    if (!(key & kInkDepthTest)) {
        if (cache != nullptr) cache->entries[key & 0xFF].store(routine, std::memory_order_release);
        return;
    }
    // A relaxed load is enough because only the lock holder appends, and the release store below
    // publishes the filled entry before the larger count.
    const int count = gDepthSpanList.count.load(std::memory_order_relaxed);
    if (count >= kDepthSpanListSize) {
        DebugPrint(1, "DepthSpanList full: key %04X not recorded\n", key);
        return;
    }
    gDepthSpanList.entries[count] = {ListKey(key, DestKindOf(bitsPerPixel)), routine};
    gDepthSpanList.count.store(count + 1, std::memory_order_release);
}

}  // namespace

std::mutex& SpanCodeLock() {
    static std::mutex lock;
    return lock;
}

const SpanRoutine* SelectSpanRoutine(SpanCache* cache, uint16_t key, int bitsPerPixel) {
    if (const SpanRoutine* found = Lookup(cache, key, bitsPerPixel)) return found;
    std::lock_guard<std::mutex> hold(SpanCodeLock());
    // Another thread may have recorded it while this one waited.
    if (const SpanRoutine* found = Lookup(cache, key, bitsPerPixel)) return found;
    // This is checked before compiling so that a full list never leaves a newly made depth routine
    // unrecorded.
    if ((key & kInkDepthTest) &&
        gDepthSpanList.count.load(std::memory_order_relaxed) >= kDepthSpanListSize) {
        DebugPrint(1, "DepthSpanList full: no routine for key %04X\n", key);
        return nullptr;
    }
    const SpanRoutine* made = SpanCompiler(key, bitsPerPixel);
    if (made == nullptr) return nullptr;
    gSpanRoutinesMade.fetch_add(1, std::memory_order_relaxed);
    Record(cache, key, bitsPerPixel, made);
    return made;
}
