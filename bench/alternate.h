// Times a routine against its anchor (memcpy, memset, another decoder) in alternated slices: a
// slice runs one of them a few times over, after one untimed run that puts its own data in the
// caches, so each is timed in its steady state rather than just after the other. The counters:
// "ratio", the median over slice pairs of the anchor's time over the routine's (higher is
// better; 1 = as fast as the anchor); "noise", half the spread between the pairs' first and
// third quartiles relative to that median; and "ours_us" / "anchor_us", median times of one run.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

namespace benchalt {

struct Slices {
    std::vector<double> ours, anchor;  // microseconds per run, one entry per slice
};

inline double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

inline double Quartile(std::vector<double> v, int which) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, v.size() * static_cast<size_t>(which) / 4)];
}

// The thread's processor time: on a shared machine the time the thread waits for a processor
// is not the routine's, and would otherwise land on whichever of the two was running.
inline double ThreadMicroseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

template <typename F>
double TimeSlice(F& f, int runs) {
    f();  // untimed: the slice's own data into the caches
    benchmark::ClobberMemory();
    const double start = ThreadMicroseconds();
    for (int i = 0; i < runs; ++i) {
        f();
        benchmark::ClobberMemory();
    }
    return (ThreadMicroseconds() - start) / runs;
}

// Each benchmark iteration is one slice of 'ours' and one of 'anchor', in turn first.
// The names label the time counters; a bench whose figure is its own time over the
// reference's passes the reference as 'ours' and names them so.
template <typename Ours, typename Anchor>
void Alternate(benchmark::State& state, Ours ours, Anchor anchor, int runsPerSlice = 4,
               const char* oursName = "ours", const char* anchorName = "anchor") {
    Slices s;
    bool oursFirst = true;
    for (auto _ : state) {
        if (oursFirst) {
            s.ours.push_back(TimeSlice(ours, runsPerSlice));
            s.anchor.push_back(TimeSlice(anchor, runsPerSlice));
        } else {
            s.anchor.push_back(TimeSlice(anchor, runsPerSlice));
            s.ours.push_back(TimeSlice(ours, runsPerSlice));
        }
        oursFirst = !oursFirst;
    }
    std::vector<double> ratios;
    for (size_t i = 0; i < s.ours.size(); ++i)
        if (s.ours[i] > 0) ratios.push_back(s.anchor[i] / s.ours[i]);
    const double ratio = Median(ratios);
    state.counters["ratio"] = ratio;
    state.counters["noise"] =
        ratio > 0 ? (Quartile(ratios, 3) - Quartile(ratios, 1)) / (2 * ratio) : 0;
    state.counters[std::string(oursName) + "_us"] = Median(s.ours);
    state.counters[std::string(anchorName) + "_us"] = Median(s.anchor);
}

}  // namespace benchalt
