// The game's memory manager (what operator new and delete call) against the C library's malloc
// and free, on the same churn: a set of live blocks of random sizes from 16 to 2,000 bytes, one
// freed at random and replaced by a new one at each step, every block written to. Both run the
// same steps in each iteration; the counter "ratio" is our time over malloc's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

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
    std::uint32_t seed = 2;
    std::chrono::duration<double> ourTime{}, theirTime{};
    for (auto _ : state) {
        state.PauseTiming();
        const std::vector<Step> steps = MakeSteps(live, seed++);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        Churn(ours, steps, ourAlloc, ourFree);
        const auto middle = std::chrono::steady_clock::now();
        Churn(theirs, steps, cAlloc, cFree);
        theirTime += std::chrono::steady_clock::now() - middle;
        ourTime += middle - start;
    }
    state.counters["direct"] = mm.DirectBlockCount();
    state.counters["heaps"] = mm.HeapCount();
    for (void* p : ours)
        mm.MemFree(p);
    for (void* p : theirs)
        std::free(p);
    const double steps = static_cast<double>(state.iterations()) * kSteps;
    state.counters["ratio"] = theirTime.count() > 0 ? ourTime.count() / theirTime.count() : 0;
    state.counters["ours_ns"] = ourTime.count() * 1e9 / steps;
    state.counters["malloc_ns"] = theirTime.count() * 1e9 / steps;
}
BENCHMARK(BM_MemoryManagerOverMalloc)
    ->Arg(5000)
    ->Arg(20000)
    ->ArgName("live")
    ->Unit(benchmark::kMillisecond);

}  // namespace
