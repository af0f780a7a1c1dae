// A circular doubly linked list with a cursor. The list holds pointers to items it does not
// own (DeleteItem excepted); every move wraps around and keeps the cursor index modulo the count.
#pragma once

#include <cstdint>
#include <new>

// Not called by the game: InsertBefore, GoTo, Previous, CursorIndex, DeleteItem and PopLast; the
// file manager's list of open files uses the rest.
template <typename T>
class CursorList {
public:
    CursorList() = default;
    CursorList(const CursorList&) = delete;
    CursorList& operator=(const CursorList&) = delete;
    ~CursorList() {
        while (count_ > 0)
            Remove();
    }

    // A new node after the cursor, which moves to it; false when no memory.
    bool Append(T* item) {
        Node* node = new (std::nothrow) Node{nullptr, nullptr, item};
        if (node == nullptr) return false;
        if (count_ == 0) {
            node->previous = node->next = node;
            first_ = cursor_ = node;
            count_ = 1;
            cursorIndex_ = 0;
            return true;
        }
        Link(node, cursor_, cursor_->next);
        cursor_ = node;
        ++count_;
        ++cursorIndex_;
        return true;
    }

    bool AppendAtEnd(T* item) {
        Last();
        return Append(item);
    }

    // A new node before the cursor, which moves to it; it becomes the first at index 0.
    bool InsertBefore(T* item) {
        if (count_ == 0) return Append(item);
        Node* node = new (std::nothrow) Node{nullptr, nullptr, item};
        if (node == nullptr) return false;
        Link(node, cursor_->previous, cursor_);
        if (cursorIndex_ == 0) first_ = node;
        cursor_ = node;
        ++count_;
        return true;
    }

    // The item at n modulo the count, walked to from the cursor when n is its neighbour, else
    // from the first node in the shorter direction.
    T* GoTo(int32_t n) {
        if (count_ == 0) return nullptr;
        int32_t target = ((n % count_) + count_) % count_;
        if (target == (cursorIndex_ + 1) % count_) return Next();
        if (target == (cursorIndex_ + count_ - 1) % count_) return Previous();
        if (target == cursorIndex_) return Item();
        cursor_ = first_;
        if (target <= count_ / 2) {
            for (int32_t i = 0; i < target; ++i)
                cursor_ = cursor_->next;
        } else {
            for (int32_t i = count_; i > target; --i)
                cursor_ = cursor_->previous;
        }
        cursorIndex_ = target;
        return Item();
    }

    T* First() {
        if (count_ == 0) return nullptr;
        cursor_ = first_;
        cursorIndex_ = 0;
        return Item();
    }
    T* Last() {
        if (count_ == 0) return nullptr;
        cursor_ = first_->previous;
        cursorIndex_ = count_ - 1;
        return Item();
    }
    T* Next() {
        if (count_ == 0) return nullptr;
        cursor_ = cursor_->next;
        cursorIndex_ = (cursorIndex_ + 1) % count_;
        return Item();
    }
    T* Previous() {
        if (count_ == 0) return nullptr;
        cursor_ = cursor_->previous;
        cursorIndex_ = (cursorIndex_ + count_ - 1) % count_;
        return Item();
    }

    T* Item() const { return count_ == 0 ? nullptr : cursor_->item; }
    int32_t Count() const { return count_; }
    int32_t LastIndex() const { return count_ - 1; }
    int32_t CursorIndex() const { return cursorIndex_; }

    // Unlinks and frees the cursor node, not its item; the cursor moves to the next node.
    void Remove() {
        if (count_ == 0) return;
        Node* node = cursor_;
        if (count_ == 1) {
            first_ = cursor_ = nullptr;
            count_ = 0;
            cursorIndex_ = 0;
        } else {
            node->previous->next = node->next;
            node->next->previous = node->previous;
            if (node == first_) first_ = node->next;
            cursor_ = node->next;
            --count_;
            cursorIndex_ %= count_;
        }
        delete node;
    }

    void DeleteItem() {
        delete Item();
        Remove();
    }

    T* PopFirst() {
        T* item = First();
        Remove();
        return item;
    }
    T* PopLast() {
        T* item = Last();
        Remove();
        return item;
    }

private:
    struct Node {
        Node* previous;
        Node* next;
        T* item;
    };

    static void Link(Node* node, Node* before, Node* after) {
        node->previous = before;
        node->next = after;
        before->next = node;
        after->previous = node;
    }

    Node* first_ = nullptr;
    Node* cursor_ = nullptr;
    int32_t count_ = 0;
    int32_t cursorIndex_ = 0;
};
