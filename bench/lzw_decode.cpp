// LzwDecode throughput in bytes of output per second, against memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/lzw_decoder.h"
#include "testkit/lzw_encoder.h"

namespace {

// A few megabytes of mixed data: text-like runs, repeats and noise.
const std::string& Mixed() {
    static const std::string data = [] {
        std::mt19937 random(1);
        std::string text;
        const char* words[] = {"wall ", "floor ", "ceiling ", "door ", "AAAAAAAAAAAAAAAA"};
        while (text.size() < (4u << 20)) {
            if (random() % 4 == 0) {
                text += static_cast<char>(random());
            } else {
                text += words[random() % 5];
            }
        }
        return text;
    }();
    return data;
}

void BM_LzwDecode(benchmark::State& state) {
    const std::string& data = Mixed();
    std::vector<uint8_t> packed = testkit::LzwEncode(data);
    std::vector<uint8_t> window(kLzwWindowSize), table(kLzwTableSize), out(data.size());
    for (auto _ : state) {
        int32_t got = LzwDecode(plat::INVALID_HANDLE_VALUE, static_cast<int32_t>(packed.size()),
                                out.data(), static_cast<int32_t>(out.size()), window.data(),
                                table.data(), packed.data(), true, false);
        benchmark::DoNotOptimize(got);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_LzwDecode)->Unit(benchmark::kMillisecond);

void BM_MemcpyBaseline(benchmark::State& state) {
    const std::string& data = Mixed();
    std::vector<uint8_t> out(data.size());
    for (auto _ : state) {
        std::memcpy(out.data(), data.data(), data.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_MemcpyBaseline)->Unit(benchmark::kMillisecond);

}  // namespace
