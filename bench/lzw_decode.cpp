// LzwDecode throughput in bytes of output per second, against memcpy of the same bytes, and
// against ncompress's `compress -d` (`uncompress`) on the same data packed with `compress -b13`:
// both in each iteration, the counter "ratio" being our output rate over its own. The tool runs
// as a process writing to /dev/null; the time of the same run on an empty file (its start and
// exit) is measured in the same iteration and taken off. Skipped when `compress` is missing.
// Each decoder is first checked to give the data back, byte for byte.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "core/lzw_decoder.h"
#include "testkit/lzw_encoder.h"

extern char** environ;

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

// Something like a packed picture: rows of shaded runs with a little grain, 4 MB.
const std::string& PictureLike() {
    static const std::string data = [] {
        std::mt19937 random(2);
        std::string bytes;
        for (int y = 0; bytes.size() < (4u << 20); ++y) {
            for (int x = 0; x < 640; ++x) {
                int v = (x / 7 + y / 5) & 0x3F;
                if (random() % 16 == 0) v += static_cast<int>(random() % 3);
                bytes += static_cast<char>(v);
            }
        }
        return bytes;
    }();
    return data;
}

const std::string& Data(int which) {
    return which == 0 ? Mixed() : PictureLike();
}

// Decodes 'packed' into 'out' and checks it gives 'data' back, every byte.
bool DecodesTo(const std::vector<uint8_t>& packed, const std::string& data,
               std::vector<uint8_t>& out) {
    std::fill(out.begin(), out.end(), uint8_t{0});
    const int32_t got = LzwDecode(LzwSource::FromMemory(packed), out);
    return got == static_cast<int32_t>(data.size()) &&
           std::memcmp(out.data(), data.data(), data.size()) == 0;
}

void BM_LzwDecode(benchmark::State& state) {
    const std::string& data = Data(static_cast<int>(state.range(0)));
    std::vector<uint8_t> packed = testkit::LzwEncode(data, {.clearWhenFull = state.range(1) != 0});
    std::vector<uint8_t> out(data.size());
    if (!DecodesTo(packed, data, out)) {
        state.SkipWithError("the decoder did not give the data back");
        return;
    }
    for (auto _ : state) {
        int32_t got = LzwDecode(LzwSource::FromMemory(packed), out);
        benchmark::DoNotOptimize(got);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_LzwDecode)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"picture", "clears"})
    ->Unit(benchmark::kMillisecond);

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

// The data and an empty file packed by `compress -b13` in a directory of their own, removed
// when the program ends.
struct CompressFiles {
    std::string dir;
    std::string packed;
    std::string empty;
    bool ok = false;
    ~CompressFiles() {
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }
};

const CompressFiles& Packed(int which) {
    static CompressFiles files[2];
    static bool made[2] = {};
    CompressFiles& f = files[which];
    if (made[which]) return f;
    made[which] = true;
    char dir[] = "/tmp/wardhall_lzw_bench_XXXXXX";
    if (!mkdtemp(dir)) return f;
    f.dir = dir;
    const std::string base = std::string(dir) + "/data" + std::to_string(which);
    std::ofstream(base, std::ios::binary) << Data(which);
    std::ofstream(base + ".empty", std::ios::binary).flush();
    const std::string command = "compress -b13 -c " + base + " > " + base + ".Z 2>/dev/null && " +
                                "compress -b13 -c " + base + ".empty > " + base +
                                ".empty.Z 2>/dev/null";
    f.ok = std::system(command.c_str()) == 0;
    f.packed = base + ".Z";
    f.empty = base + ".empty.Z";
    // The tool must give the data back, or its rate means nothing.
    const std::string back = base + ".back";
    if (f.ok) {
        const std::string unpack = "compress -d -c " + f.packed + " > " + back + " 2>/dev/null";
        static_cast<void>(std::system(unpack.c_str()));
        std::ifstream in(back, std::ios::binary);
        const std::string unpacked((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
        f.ok = unpacked == Data(which);
    }
    return f;
}

// Runs `compress -d -c file` with its output thrown away; false when it fails.
bool Uncompress(const std::string& file) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const char* argv[] = {"compress", "-d", "-c", file.c_str(), nullptr};
    pid_t pid = 0;
    const int spawned =
        posix_spawnp(&pid, "compress", &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    // compress exits with 2 when the output is not smaller; only a crash or 1 is a failure.
    return WIFEXITED(status) && WEXITSTATUS(status) != 1;
}

void BM_LzwDecodeOverUncompress(benchmark::State& state) {
    const int which = static_cast<int>(state.range(0));
    const std::string& data = Data(which);
    const CompressFiles& files = Packed(which);
    if (!files.ok) {
        state.SkipWithError("compress (ncompress) is not installed or did not unpack its own file");
        return;
    }
    std::vector<uint8_t> packed = testkit::LzwEncode(data, {.clearWhenFull = state.range(1) != 0});
    std::vector<uint8_t> out(data.size());
    if (!DecodesTo(packed, data, out)) {
        state.SkipWithError("the decoder did not give the data back");
        return;
    }
    std::chrono::duration<double> ours{}, theirs{}, startup{};
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        int32_t got = LzwDecode(LzwSource::FromMemory(packed), out);
        benchmark::DoNotOptimize(got);
        const auto t1 = std::chrono::steady_clock::now();
        const bool ran = Uncompress(files.packed);
        const auto t2 = std::chrono::steady_clock::now();
        const bool started = Uncompress(files.empty);
        const auto t3 = std::chrono::steady_clock::now();
        if (!ran || !started || got != static_cast<int32_t>(data.size())) {
            state.SkipWithError("a decoder failed");
            return;
        }
        ours += t1 - t0;
        theirs += t2 - t1;
        startup += t3 - t2;
    }
    const double work = theirs.count() - startup.count();
    state.counters["ratio"] = ours.count() > 0 ? work / ours.count() : 0;
    state.counters["ours_MB/s"] = static_cast<double>(data.size()) *
                                  static_cast<double>(state.iterations()) / 1e6 / ours.count();
    state.counters["theirs_MB/s"] = work > 0
                                        ? static_cast<double>(data.size()) *
                                              static_cast<double>(state.iterations()) / 1e6 / work
                                        : 0;
}
BENCHMARK(BM_LzwDecodeOverUncompress)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"picture", "clears"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
