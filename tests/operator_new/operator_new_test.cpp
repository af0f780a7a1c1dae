// This program links the wardhall executable's operator new and delete, so every allocation in
// it, GoogleTest's included, comes from the process's memory manager.
#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "core/file_manager.h"
#include "core/memory_manager.h"

namespace {

int BlocksInUse() {
    MemoryManager& mm = ProcessMemoryManager();
    int total = 0;
    for (int i = 0; i < mm.HeapCount(); ++i)
        total += mm.Heap(i).blocksInUse;
    return total;
}

std::uint32_t BytesInUse() {
    MemoryManager& mm = ProcessMemoryManager();
    std::uint32_t total = 0;
    for (int i = 0; i < mm.HeapCount(); ++i)
        total += mm.Heap(i).bytesInUse;
    return total;
}

class OperatorNewTest : public ::testing::Test {
protected:
    void SetUp() override {
#ifndef WARDHALL_OPERATOR_NEW
        GTEST_SKIP() << "the sanitizer build keeps the sanitizer's own operator new";
#endif
    }
    MemoryManager& mm = ProcessMemoryManager();
};

struct alignas(64) Wide {
    char bytes[100];
};

TEST_F(OperatorNewTest, EveryFormAllocatesFromTheGameHeaps) {
    const int before = BlocksInUse();
    int* one = new int(7);
    EXPECT_TRUE(mm.Owns(one));
    EXPECT_EQ(BlocksInUse(), before + 1);
    delete one;
    EXPECT_EQ(BlocksInUse(), before);

    const std::uint32_t bytes = BytesInUse();
    char* array = new char[300];
    EXPECT_TRUE(mm.Owns(array));
    EXPECT_EQ(BytesInUse(), bytes + MemoryManager::RoundRequest(300) + MemoryManager::kHeadSize);
    delete[] array;
    EXPECT_EQ(BytesInUse(), bytes);

    Wide* wide = new Wide;
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(wide) % 64, 0u);
    EXPECT_EQ(BlocksInUse(), before + 1);
    delete wide;

    Wide* wides = new (std::nothrow) Wide[3];
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(wides) % 64, 0u);
    delete[] wides;

    void* sized = ::operator new(1000);
    EXPECT_TRUE(mm.Owns(sized));
    ::operator delete(sized, 1000);
    EXPECT_EQ(BlocksInUse(), before);

    const int direct = mm.DirectBlockCount();
    std::vector<char> big(200000);
    EXPECT_EQ(mm.DirectBlockCount(), direct + 1);
    EXPECT_TRUE(mm.Owns(big.data()));
    std::string text(5000, 'x');
    EXPECT_TRUE(mm.Owns(text.data()));
}

TEST_F(OperatorNewTest, FailureFollowsTheStandardContract) {
    // Sizes the manager refuses outright, hidden from the compiler's size checks.
    volatile std::size_t tooLarge = MemoryManager::kLargestRequest + 1;
    EXPECT_EQ(::operator new(tooLarge, std::nothrow), nullptr);
    EXPECT_EQ(::operator new[](tooLarge, std::align_val_t{64}, std::nothrow), nullptr);
    EXPECT_THROW(static_cast<void>(::operator new(tooLarge)), std::bad_alloc);
}

// The LZW decoder keeps its work areas in the call, so a file manager reserves none and a member
// read cannot fail for want of them.
TEST_F(OperatorNewTest, AFileManagerReservesNoDecoderBuffers) {
    const std::uint32_t before = BytesInUse();
    auto* files = new FileManager(16);
    EXPECT_LT(BytesInUse() - before, 1024u);
    delete files;
}

TEST_F(OperatorNewTest, OtherThreadsAllocateAndFreeThroughItToo) {
    const int before = BlocksInUse();
    auto* moved = new std::vector<int>(1000, 1);
    std::thread worker([moved] {
        std::vector<std::string> strings(100, std::string(100, 'y'));
        delete moved;
    });
    worker.join();
    EXPECT_EQ(BlocksInUse(), before);
}

}  // namespace
