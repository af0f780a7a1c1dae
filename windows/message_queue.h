// The window manager's own queue: a ring of 32 records in which mouse moves and timer messages
// merge. Killing a timer and closing a window blank their records in place.
#pragma once

#include <cstdint>

class Window;

// One queued record. 'next' and 'previous' are ring positions (-1 for none), kept by the queue.
struct tagMessage {
    uint32_t message = 0;  // 0x113 timer, 0x200-0x209 mouse; 0 once blanked
    uint32_t wParam = 0;   // the timer id for a timer record
    int32_t lParam = 0;
    Window* window = nullptr;  // null once blanked
    int32_t next = -1;
    int32_t previous = -1;
};

class MessageQueue {
public:
    static constexpr int kCapacity = 32;

    MessageQueue();
    ~MessageQueue();

    // Merges the record into a pending one of its kind or appends it; dropped when full.
    void Add(const tagMessage* record);
    // Not called by the game: 1 with the oldest record copied out and removed; 0 when empty.
    int Take(tagMessage* out);
    // The ring position after the tail (0 when empty).
    int NextIndex() const;
    // Blanks every queued record of the window.
    void ClearWindow(Window* window);
    // Blanks the window's records whose wParam is 'id' (all of them for -1); a null window
    // blanks every record.
    void ClearTimer(Window* window, int id);
    // Not called by the game: unlinks a record, both of its indices becoming -1.
    static void ClearLinks(tagMessage* record);

    int Count() const { return count_; }
    int Head() const { return head_; }
    int Tail() const { return tail_; }
    const tagMessage& At(int position) const { return ring_[position & (kCapacity - 1)]; }

private:
    // Overwrites the tail or the record before it when it is of 'kind'; false when neither is.
    bool MergeInto(uint32_t kind, const tagMessage& record);
    template <typename Match>
    void Blank(Match match);

    int head_ = -1;
    int tail_ = -1;
    tagMessage ring_[kCapacity];
    int count_ = 0;
};
