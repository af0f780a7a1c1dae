// The platform clock: the game's millisecond tick counts and sleeps.
#pragma once

#include <atomic>
#include <cstdint>

namespace plat {

// A source of milliseconds that wraps at 2^32, like the system tick count.
class Clock {
public:
    virtual ~Clock() = default;
    virtual uint32_t NowMs() = 0;
    virtual void SleepMs(uint32_t ms) = 0;
};

// Wall time, for play.
class RealClock final : public Clock {
public:
    uint32_t NowMs() override;
    void SleepMs(uint32_t ms) override;
};

// Time that moves only when told to, so runs are repeatable. Sleeping advances it, and so,
// when a step is set, does every read: a busy wait on the tick count then always ends.
class VirtualClock final : public Clock {
public:
    explicit VirtualClock(uint32_t startMs = 0, uint32_t stepPerReadMs = 0)
        : now_(startMs), stepPerRead_(stepPerReadMs) {}

    uint32_t NowMs() override { return now_.fetch_add(stepPerRead_.load()); }
    // Sleep(0) gives up the time slice; here it still moves time by one tick so that
    // a loop of Sleep(0) and tick reads cannot spin forever.
    void SleepMs(uint32_t ms) override { Advance(ms == 0 ? 1 : ms); }

    void Advance(uint32_t ms) { now_.fetch_add(ms); }
    void Set(uint32_t ms) { now_.store(ms); }
    uint32_t Peek() const { return now_.load(); }
    void SetStepPerRead(uint32_t ms) { stepPerRead_.store(ms); }
    uint32_t StepPerRead() const { return stepPerRead_.load(); }

private:
    std::atomic<uint32_t> now_;
    std::atomic<uint32_t> stepPerRead_;
};

// Milliseconds since an arbitrary start, from the current back end's clock.
uint32_t GetTickCount();
// The multimedia timer's time; the same clock as GetTickCount.
uint32_t timeGetTime();
// Waits ms milliseconds; 0 only yields.
void Sleep(uint32_t ms);

// True once 'ms' milliseconds have passed since 'start'; safe across the tick count's wrap.
inline bool TicksElapsed(uint32_t start, uint32_t now, uint32_t ms) {
    return static_cast<uint32_t>(now - start) >= ms;
}

}  // namespace plat
