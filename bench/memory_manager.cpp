// The game's memory manager (what operator new and delete call) against the C library's malloc
// and free, on the same churn: a set of live blocks of random sizes from 16 to 2,000 bytes, one
// freed at random and replaced by a new one at each step, every block written to. The two run
// the same steps in alternated slices (bench/alternate.h), each over its own set of blocks;
// "ratio" is our time over malloc's. From about 16,000 live blocks the heaps are full and the
// rest are the manager's direct blocks from the system.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "alternate.h"
#include "core/memory_manager.h"

namespace {

constexpr int kSteps = 20000;

struct Step {
    std::uint32_t slot;
    std::uint32_t size;
};

std::vector<Step> MakeSteps(int live, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<Step> steps(kSteps);
    for (Step& step : steps) {
        step.slot = static_cast<std::uint32_t>(random() % static_cast<std::uint32_t>(live));
        step.size = 16 + static_cast<std::uint32_t>(random() % 1985);
    }
    return steps;
}

template <typename Alloc>
void Fill(std::vector<void*>& blocks, std::uint32_t seed, Alloc alloc) {
    std::mt19937 random(seed);
    for (void*& p : blocks) {
        const std::size_t n = 16 + random() % 1985;
        p = alloc(n);
        std::memset(p, 1, n);
    }
}

template <typename Alloc, typename Free>
void Churn(std::vector<void*>& blocks, const std::vector<Step>& steps, Alloc alloc, Free release) {
    for (const Step& step : steps) {
        release(blocks[step.slot]);
        auto* p = static_cast<unsigned char*>(alloc(step.size));
        p[0] = 1;
        p[step.size - 1] = 2;
        blocks[step.slot] = p;
    }
    benchmark::DoNotOptimize(blocks.data());
}

void BM_MemoryManagerOverMalloc(benchmark::State& state) {
    const int live = static_cast<int>(state.range(0));
    auto manager = std::make_unique<MemoryManager>();
    MemoryManager& mm = *manager;
    auto ourAlloc = [&mm](std::size_t n) { return mm.MemAlloc(n); };
    auto ourFree = [&mm](void* p) { mm.MemFree(p); };
    auto cAlloc = [](std::size_t n) { return std::malloc(n); };
    auto cFree = [](void* p) { std::free(p); };
    std::vector<void*> ours(static_cast<std::size_t>(live)), theirs(ours.size());
    Fill(ours, 1, ourAlloc);
    Fill(theirs, 1, cAlloc);
    const std::vector<Step> steps = MakeSteps(live, 2);
    benchalt::Alternate(
        state, [&] { Churn(theirs, steps, cAlloc, cFree); },
        [&] { Churn(ours, steps, ourAlloc, ourFree); }, 4, "malloc", "ours");
    state.counters["direct"] = mm.DirectBlockCount();
    state.counters["heaps"] = mm.HeapCount();
    for (void* p : ours)
        mm.MemFree(p);
    for (void* p : theirs)
        std::free(p);
}
BENCHMARK(BM_MemoryManagerOverMalloc)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(20000)
    ->Arg(100000)
    ->ArgName("live")
    ->MinTime(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
