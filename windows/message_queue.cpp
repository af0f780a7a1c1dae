/*
 * Holds up to 32 pending window messages in a fixed ring, linked oldest to newest through each
 * record's next and previous positions, with head_ the oldest and tail_ the newest. Add appends at
 * the slot after the tail, but a mouse record overwrites a pending mouse move and a timer record
 * overwrites a pending timer, when either is the tail or the record just before it. Take removes
 * from the head. ClearWindow and ClearTimer blank matching records in place without unlinking
 * them, so the count is unchanged.
 */
#include "windows/message_queue.h"

namespace {

constexpr uint32_t kTimer = 0x113;
constexpr uint32_t kMouseMove = 0x200;
constexpr uint32_t kMouseLast = 0x209;

bool IsMouse(uint32_t message) {
    return message >= kMouseMove && message <= kMouseLast;
}

}  // namespace

MessageQueue::MessageQueue() = default;

MessageQueue::~MessageQueue() = default;

bool MessageQueue::MergeInto(uint32_t kind, const tagMessage& record) {
    int target = -1;
    if (ring_[tail_].message == kind) {
        target = tail_;
    } else {
        const int before = ring_[tail_].previous;
        if (before >= 0 && before < kCapacity && ring_[before].message == kind) target = before;
    }
    if (target < 0) return false;
    // The links stay: the new record takes the old one's place in the order.
    tagMessage& slot = ring_[target];
    slot.message = record.message;
    slot.wParam = record.wParam;
    slot.lParam = record.lParam;
    slot.window = record.window;
    return true;
}

void MessageQueue::Add(const tagMessage* record) {
    if (!record) return;
    if (count_ > 0) {
        // Any mouse message from 0x200 to 0x209 replaces a pending move, so a burst of moves costs
        // one slot; once a click has replaced it, that slot is no longer a move and later moves
        // append.
        if (IsMouse(record->message) && MergeInto(kMouseMove, *record)) return;
        if (record->message == kTimer && MergeInto(kTimer, *record)) return;
    }
    // A full ring drops the record without telling the caller.
    if (count_ >= kCapacity) return;
    const int position = NextIndex();
    tagMessage& slot = ring_[position];
    slot = *record;
    slot.previous = tail_;
    slot.next = -1;
    if (tail_ >= 0) ring_[tail_].next = position;
    tail_ = position;
    if (head_ < 0) head_ = position;
    ++count_;
}

int MessageQueue::Take(tagMessage* out) {
    if (head_ < 0 || count_ == 0) return 0;
    if (out) *out = ring_[head_];
    const int next = ring_[head_].next;
    // When the head had no successor the queue is now empty, so both ends reset and the next Add
    // starts again at position 0.
    if (next >= 0 && next < kCapacity) {
        head_ = next;
        ring_[head_].previous = -1;
    } else {
        head_ = -1;
        tail_ = -1;
    }
    --count_;
    return 1;
}

int MessageQueue::NextIndex() const {
    // Positions follow the tail in order and wrap, so tail 31 gives 0.
    return tail_ < 0 ? 0 : (tail_ + 1) % kCapacity;
}

template <typename Match>
void MessageQueue::Blank(Match match) {
    int position = head_;
    // Bounded by the count, so damaged links cannot loop for ever.
    for (int seen = 0; position >= 0 && position < kCapacity && seen < count_; ++seen) {
        tagMessage& record = ring_[position];
        if (match(record)) {
            record.window = nullptr;
            record.message = 0;
        }
        position = record.next;
    }
}

void MessageQueue::ClearWindow(Window* window) {
    Blank([window](const tagMessage& r) { return r.window == window; });
}

void MessageQueue::ClearTimer(Window* window, int id) {
    Blank([window, id](const tagMessage& r) {
        if (!window) return true;
        return r.window == window && (id == -1 || static_cast<int>(r.wParam) == id);
    });
}

void MessageQueue::ClearLinks(tagMessage* record) {
    if (!record) return;
    record->next = -1;
    record->previous = -1;
}
