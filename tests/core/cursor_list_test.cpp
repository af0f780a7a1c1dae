/*
 * Tests a circular list of pointers with one cursor: an append moves the cursor to the new item,
 * Next and Previous wrap, GoTo takes its index modulo the count, and a removal leaves the cursor
 * at its old index modulo the new count. DeleteItem deletes the pointee, while PopFirst and
 * PopLast hand it back to the caller.
 */
#include "core/cursor_list.h"

#include <gtest/gtest.h>

namespace {

// Counts its destructions through a shared int, to tell which calls delete the item.
struct Counted {
    explicit Counted(int* deletions) : deletions(deletions) {}
    ~Counted() { ++*deletions; }
    int* deletions;
};

class CursorListTest : public testing::Test {
protected:
    void SetUp() override {
        for (int& v : values) {
            // Each element holds its own index, 0 to 4, so an item's value shows its place.
            v = static_cast<int>(&v - values);
            ASSERT_TRUE(list.Append(&v));
        }
    }
    int values[5];
    // Declared after values, so it is destroyed first, while the ints it points to still exist.
    CursorList<int> list;
};

TEST_F(CursorListTest, AppendMovesTheCursorAndMovesWrap) {
    EXPECT_EQ(list.Count(), 5);
    EXPECT_EQ(list.LastIndex(), 4);
    EXPECT_EQ(list.CursorIndex(), 4);
    EXPECT_EQ(*list.Item(), 4);
    EXPECT_EQ(*list.Next(), 0);  // wraps to the first
    EXPECT_EQ(list.CursorIndex(), 0);
    EXPECT_EQ(*list.Previous(), 4);
    EXPECT_EQ(list.CursorIndex(), 4);
    EXPECT_EQ(*list.First(), 0);
    EXPECT_EQ(*list.Last(), 4);
}

TEST_F(CursorListTest, GoToTakesTheIndexModuloTheCount) {
    struct Case {
        int n, item;
    } cases[] = {{2, 2}, {3, 3}, {0, 0}, {4, 4}, {7, 2}, {-1, 4}, {1, 1}, {1, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(*list.GoTo(c.n), c.item) << c.n;
        EXPECT_EQ(list.CursorIndex(), c.item);
    }
}

TEST_F(CursorListTest, RemoveFirstMiddleAndLast) {
    list.First();
    list.Remove();  // the first pointer follows
    EXPECT_EQ(*list.Item(), 1);
    EXPECT_EQ(list.CursorIndex(), 0);
    EXPECT_EQ(*list.First(), 1);
    list.GoTo(3);  // item 4, the last
    list.Remove();
    EXPECT_EQ(list.CursorIndex(), 0);  // old index 3 modulo 3
    EXPECT_EQ(*list.Item(), 1);
    list.GoTo(1);
    // The items are now 1, 2, 3; removing item 2 at index 1 leaves item 3 at that index.
    list.Remove();
    EXPECT_EQ(*list.Item(), 3);
    EXPECT_EQ(list.CursorIndex(), 1);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(*list.PopFirst(), 1);
    EXPECT_EQ(*list.PopLast(), 3);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Item(), nullptr);
    EXPECT_EQ(list.First(), nullptr);
    EXPECT_EQ(list.Next(), nullptr);
    EXPECT_EQ(list.GoTo(3), nullptr);
    list.Remove();  // nothing to remove
}

TEST_F(CursorListTest, InsertBeforeTheFirstBecomesTheFirst) {
    int extra = 9, more = 8;
    list.First();
    ASSERT_TRUE(list.InsertBefore(&extra));
    EXPECT_EQ(*list.First(), 9);
    EXPECT_EQ(list.Count(), 6);
    list.GoTo(3);
    ASSERT_TRUE(list.InsertBefore(&more));
    EXPECT_EQ(list.CursorIndex(), 3);
    EXPECT_EQ(*list.Next(), 2);
    // The same pointer may stand twice: appended at index 7, the cursor moves there, and Next
    // wraps to the first, 9.
    ASSERT_TRUE(list.AppendAtEnd(&extra));
    EXPECT_EQ(list.CursorIndex(), 7);
    EXPECT_EQ(*list.Next(), 9);
}

TEST(CursorListSingleTest, TheOnlyNodeLinksToItself) {
    int only = 1;
    CursorList<int> list;
    list.Append(&only);
    EXPECT_EQ(list.Next(), &only);
    EXPECT_EQ(list.Previous(), &only);
    list.Remove();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Item(), nullptr);
    int deletions = 0;
    CursorList<Counted> owned;
    owned.Append(new Counted(&deletions));
    owned.Append(new Counted(&deletions));
    // The cursor is on the last appended item, so the second object is deleted and its node
    // dropped.
    owned.DeleteItem();
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(owned.Count(), 1);
    delete owned.PopFirst();
    EXPECT_EQ(deletions, 2);
}

}  // namespace
