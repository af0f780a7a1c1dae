// A fixed table of addresses of pointer fields, re-pointed together when the memory they
// point at moves.
#pragma once

#include <mutex>

template <typename T, int kCells>
class PointerRegistry {
public:
    // The first emptied cell is reused before a new one is taken; -1 when the table is full.
    int Register(T** cell) {
        std::lock_guard<std::mutex> hold(lock_);
        if (emptied_ > 0) {
            for (int i = 0; i < used_; ++i) {
                if (cells_[i] == nullptr) {
                    cells_[i] = cell;
                    --emptied_;
                    return i;
                }
            }
        }
        if (used_ >= kCells) return -1;
        cells_[used_] = cell;
        return used_++;
    }

    void Unregister(T** cell) {
        std::lock_guard<std::mutex> hold(lock_);
        for (int i = 0; i < used_; ++i) {
            if (cells_[i] == cell) {
                cells_[i] = nullptr;
                ++emptied_;
                return;
            }
        }
    }

    void Replace(T* now, T* old) {
        std::lock_guard<std::mutex> hold(lock_);
        for (int i = 0; i < used_; ++i) {
            if (cells_[i] != nullptr && *cells_[i] == old) *cells_[i] = now;
        }
    }

private:
    std::mutex lock_;
    T** cells_[kCells] = {};
    int used_ = 0;
    int emptied_ = 0;
};
