/*
 * Tests a ring of 32 message records that the queue links by slot index, with -1 meaning no
 * neighbour. Add writes into the slot NextIndex reports or merges into a pending record. Take
 * removes the head in arrival order. ClearTimer and ClearWindow blank matching records in place
 * without unlinking them. The tests read the ring directly through At, Head, Tail and Count.
 */
#include "windows/message_queue.h"

#include <gtest/gtest.h>

#include <vector>

#include "windows/window.h"

namespace {

Window* const kA = reinterpret_cast<Window*>(0x1000);
Window* const kB = reinterpret_cast<Window*>(0x2000);

// Sets only the fields the queue compares or hands back; Add assigns the previous and next links
// itself.
tagMessage Record(uint32_t message, uint32_t wParam = 0, Window* window = kA, int32_t l = 0) {
    tagMessage r;
    r.message = message;
    r.wParam = wParam;
    r.lParam = l;
    r.window = window;
    return r;
}

// Takes until Take answers 0 and returns the message numbers in the order removed, leaving the
// queue empty.
std::vector<uint32_t> Drain(MessageQueue& q) {
    std::vector<uint32_t> numbers;
    tagMessage out;
    while (q.Take(&out))
        numbers.push_back(out.message);
    return numbers;
}

TEST(MessageQueueTest, TakesInOrderAndLinksTheRecords) {
    MessageQueue q;
    tagMessage out;
    EXPECT_EQ(q.Take(&out), 0);
    EXPECT_EQ(q.NextIndex(), 0);
    for (uint32_t m : {0x113u, 0x201u, 0x202u}) {
        tagMessage r = Record(m);
        q.Add(&r);
    }
    EXPECT_EQ(q.Count(), 3);
    EXPECT_EQ(q.Head(), 0);
    EXPECT_EQ(q.Tail(), 2);
    EXPECT_EQ(q.At(1).previous, 0);
    EXPECT_EQ(q.At(1).next, 2);
    EXPECT_EQ(q.NextIndex(), 3);
    // Take answers 1 and copies the head; the record that becomes head loses its previous link.
    ASSERT_EQ(q.Take(&out), 1);
    EXPECT_EQ(out.message, 0x113u);
    EXPECT_EQ(q.At(q.Head()).previous, -1);
    EXPECT_EQ(Drain(q), (std::vector<uint32_t>{0x201, 0x202}));
    // Emptying the queue resets head and tail to -1 and starts filling again at slot 0.
    EXPECT_EQ(q.Head(), -1);
    EXPECT_EQ(q.Tail(), -1);
    EXPECT_EQ(q.NextIndex(), 0);
}

TEST(MessageQueueTest, MouseMessagesMergeIntoAPendingMove) {
    MessageQueue q;
    tagMessage move1 = Record(0x200, 0, kA, 1);
    q.Add(&move1);
    tagMessage move2 = Record(0x200, 0, kB, 2);
    q.Add(&move2);  // onto the tail move: overwritten
    EXPECT_EQ(q.Count(), 1);
    EXPECT_EQ(q.At(0).window, kB);
    EXPECT_EQ(q.At(0).lParam, 2);
    tagMessage click = Record(0x201, 0, kA, 3);
    q.Add(&click);  // a click replaces the pending move too
    EXPECT_EQ(q.Count(), 1);
    EXPECT_EQ(q.At(0).message, 0x201u);
    tagMessage timer = Record(0x113);
    q.Add(&timer);
    tagMessage move3 = Record(0x200, 0, kA, 4);
    q.Add(&move3);  // neither the tail nor the one before it is a move: appended
    EXPECT_EQ(q.Count(), 3);
    tagMessage timer2 = Record(0x113, 9);
    q.Add(&timer2);  // the record before the tail is a timer: merged there
    EXPECT_EQ(q.Count(), 3);
    EXPECT_EQ(q.At(1).wParam, 9u);
    EXPECT_EQ(q.At(1).next, 2);  // links kept
    tagMessage up = Record(0x202, 0, kA, 5);
    q.Add(&up);  // replaces the tail move
    EXPECT_EQ(Drain(q), (std::vector<uint32_t>{0x201, 0x113, 0x202}));
}

TEST(MessageQueueTest, FullQueueDropsWhatCannotMerge) {
    MessageQueue q;
    // Clicks are appended rather than merged, so 32 adds fill slots 0 to 31.
    for (int i = 0; i < MessageQueue::kCapacity; ++i) {
        tagMessage r = Record(0x201, static_cast<uint32_t>(i));
        q.Add(&r);
    }
    EXPECT_EQ(q.Count(), 32);
    tagMessage extra = Record(0x100);
    // With every slot taken and nothing to merge into, the extra record is dropped.
    q.Add(&extra);
    EXPECT_EQ(q.Count(), 32);
    EXPECT_EQ(q.At(31).wParam, 31u);
    EXPECT_EQ(q.NextIndex(), 0);  // after 31 comes 0
}

TEST(MessageQueueTest, BlankingWorksAcrossTheWrap) {
    MessageQueue q;
    for (int i = 0; i < 30; ++i) {
        // Thirty records owned by kB fill slots 0 to 29, and taking 28 of them leaves slots 28 and
        // 29.
        tagMessage r = Record(0x100 + i, 0, kB);
        q.Add(&r);
    }
    tagMessage out;
    for (int i = 0; i < 28; ++i)
        q.Take(&out);
    // Head at 28; records at 28, 29, then 30, 31, 0, 1 after the wrap.
    Window* const owners[] = {kA, kB, kA, kB, kA, kB};
    for (int i = 0; i < 4; ++i) {
        // Slots 30, 31, 0 and 1 get owners kA, kB, kA, kB and wParam 0 to 3.
        tagMessage r = Record(0x300 + i, static_cast<uint32_t>(i), owners[2 + i]);
        q.Add(&r);
    }
    ASSERT_EQ(q.Head(), 28);
    ASSERT_EQ(q.Tail(), 1);
    q.ClearTimer(kA, 0);  // position 30: kA with wParam 0
    EXPECT_EQ(q.At(30).window, nullptr);
    EXPECT_EQ(q.At(0).window, kA);  // wParam 2
    // Blanking walks from head to tail across the wrap, so kB's slots 28, 29, 31 and 1 get message
    // 0 and a null window.
    q.ClearWindow(kB);
    EXPECT_EQ(q.At(28).window, nullptr);  // the head
    EXPECT_EQ(q.At(28).message, 0u);
    EXPECT_EQ(q.At(29).window, nullptr);
    EXPECT_EQ(q.At(31).window, nullptr);
    EXPECT_EQ(q.At(1).window, nullptr);
    EXPECT_EQ(q.At(0).window, kA);  // ring position 0, not kB's
    // A wParam of -1 matches kA's record whatever its wParam, here the one in slot 0.
    q.ClearTimer(kA, -1);
    EXPECT_EQ(q.At(0).window, nullptr);
    EXPECT_EQ(q.Count(), 6);  // blanked records keep their places
    for (int i = 0; i < 6; ++i)
        ASSERT_EQ(q.Take(&out), 1);
    EXPECT_EQ(q.Take(&out), 0);
}

TEST(MessageQueueTest, ClearTimerWithoutWindowBlanksEverything) {
    MessageQueue q;
    tagMessage a = Record(0x113, 1, kA);
    tagMessage b = Record(0x201, 2, kB);
    q.Add(&a);
    q.Add(&b);
    // A null window matches both records, even though neither holds wParam 7.
    q.ClearTimer(nullptr, 7);
    EXPECT_EQ(q.At(0).window, nullptr);
    EXPECT_EQ(q.At(1).window, nullptr);
    tagMessage links = Record(0x200);
    links.next = 4;
    links.previous = 5;
    MessageQueue::ClearLinks(&links);
    EXPECT_EQ(links.next, -1);
    EXPECT_EQ(links.previous, -1);
}

}  // namespace
