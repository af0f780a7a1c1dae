// Multimedia timers: each runs its callback on a thread of its own. On the real clock the
// thread keeps its own time; on a virtual clock it waits for RunMultimediaTimers to hand it a
// tick, so the callbacks run when a test (or the headless program) says, and nowhere else.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/timers.h"

namespace plat {
namespace {

constexpr UINT kMaxPeriod = 1000000;

struct MmTimer {
    UINT id = 0;
    UINT delay = 0;
    LPTIMECALLBACK callback = nullptr;
    DWORD_PTR user = 0;
    bool periodic = false;
    bool manual = false;  // ticks handed over by RunMultimediaTimers
    uint32_t due = 0;     // virtual time of the next tick (manual only)
    bool spent = false;   // a one-shot that has fired

    std::thread thread;
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable ran;
    bool stop = false;
    bool exited = false;
    int requests = 0;
    int completed = 0;

    void Fire() { callback(id, 0, user, 0, 0); }
};

std::mutex gMutex;
// Never destroyed, like every table of this layer, so any order of shutdown is safe.
std::map<UINT, std::shared_ptr<MmTimer>>& gTimers = *new std::map<UINT, std::shared_ptr<MmTimer>>;
UINT gNextId = 1;
UINT gMinPeriod = 1;
// timeBeginPeriod calls not yet ended, by period
std::map<UINT, int>& gPeriods = *new std::map<UINT, int>;

void RunRealTime(MmTimer& t) {
    using Clock = std::chrono::steady_clock;
    const auto step = std::chrono::milliseconds(t.delay);
    auto next = Clock::now() + step;
    std::unique_lock<std::mutex> lock(t.mutex);
    while (!t.wake.wait_until(lock, next, [&] { return t.stop; })) {
        lock.unlock();
        t.Fire();
        lock.lock();
        if (!t.periodic) break;
        next += step;
        if (next < Clock::now()) next = Clock::now() + step;  // a late thread skips periods
    }
}

void RunManual(MmTimer& t) {
    std::unique_lock<std::mutex> lock(t.mutex);
    for (;;) {
        t.wake.wait(lock, [&] { return t.stop || t.requests > 0; });
        if (t.stop) break;
        --t.requests;
        lock.unlock();
        t.Fire();
        lock.lock();
        ++t.completed;
        t.ran.notify_all();
    }
}

void ThreadMain(std::shared_ptr<MmTimer> t) {
    if (t->manual) {
        RunManual(*t);
    } else {
        RunRealTime(*t);
    }
    std::lock_guard<std::mutex> lock(t->mutex);
    t->exited = true;
    t->ran.notify_all();
}

void Stop(const std::shared_ptr<MmTimer>& t) {
    {
        std::lock_guard<std::mutex> lock(t->mutex);
        t->stop = true;
    }
    t->wake.notify_all();
    if (!t->thread.joinable()) return;
    // From its own callback the thread cannot be waited for; it ends when the callback returns.
    if (t->thread.get_id() == std::this_thread::get_id()) {
        t->thread.detach();
    } else {
        t->thread.join();
    }
}

// Hands one tick to a manual timer's thread and waits until its callback has run.
void TickManual(MmTimer& t) {
    std::unique_lock<std::mutex> lock(t.mutex);
    if (t.stop) return;
    const int target = t.completed + 1;
    ++t.requests;
    t.wake.notify_all();
    t.ran.wait(lock, [&] { return t.completed >= target || t.exited; });
}

bool IsVirtualClock() {
    return dynamic_cast<VirtualClock*>(&GetBackend().GetClock()) != nullptr;
}

}  // namespace

MMRESULT timeGetDevCaps(TIMECAPS* caps, UINT size) {
    if (!caps || size != sizeof(TIMECAPS)) return TIMERR_NOCANDO;
    std::lock_guard<std::mutex> lock(gMutex);
    caps->wPeriodMin = gMinPeriod;
    caps->wPeriodMax = kMaxPeriod;
    return TIMERR_NOERROR;
}

void SetMultimediaTimerMinimum(UINT ms) {
    std::lock_guard<std::mutex> lock(gMutex);
    gMinPeriod = std::clamp<UINT>(ms, 1, kMaxPeriod);
}

MMRESULT timeBeginPeriod(UINT ms) {
    std::lock_guard<std::mutex> lock(gMutex);
    if (ms < gMinPeriod || ms > kMaxPeriod) return TIMERR_NOCANDO;
    ++gPeriods[ms];
    return TIMERR_NOERROR;
}

MMRESULT timeEndPeriod(UINT ms) {
    std::lock_guard<std::mutex> lock(gMutex);
    auto it = gPeriods.find(ms);
    if (it == gPeriods.end()) return TIMERR_NOCANDO;
    if (--it->second == 0) gPeriods.erase(it);
    return TIMERR_NOERROR;
}

MMRESULT timeSetEvent(UINT delay, UINT, LPTIMECALLBACK callback, DWORD_PTR user, UINT flags) {
    // Only callback functions: the event-setting kinds are not offered.
    if (!callback || (flags & ~TIME_PERIODIC) != 0) return 0;
    auto t = std::make_shared<MmTimer>();
    {
        std::lock_guard<std::mutex> lock(gMutex);
        if (delay < gMinPeriod || delay > kMaxPeriod) return 0;
        t->id = gNextId++;
        if (gNextId == 0) gNextId = 1;
    }
    t->delay = delay;
    t->callback = callback;
    t->user = user;
    t->periodic = (flags & TIME_PERIODIC) != 0;
    t->manual = IsVirtualClock();
    if (t->manual) t->due = GetBackend().GetClock().NowMs() + delay;
    t->thread = std::thread(ThreadMain, t);
    std::lock_guard<std::mutex> lock(gMutex);
    gTimers[t->id] = t;
    return t->id;
}

MMRESULT timeKillEvent(UINT id) {
    std::shared_ptr<MmTimer> t;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        auto it = gTimers.find(id);
        if (it == gTimers.end()) return MMSYSERR_INVALPARAM;
        t = it->second;
        gTimers.erase(it);
    }
    Stop(t);
    return TIMERR_NOERROR;
}

int RunMultimediaTimers() {
    std::vector<std::shared_ptr<MmTimer>> timers;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        for (auto& [id, t] : gTimers) {
            if (t->manual && !t->spent) timers.push_back(t);
        }
    }
    const uint32_t now = GetBackend().GetClock().NowMs();
    int fired = 0;
    for (auto& t : timers) {
        if (static_cast<int32_t>(now - t->due) < 0) continue;
        TickManual(*t);
        ++fired;
        if (!t->periodic) {
            t->spent = true;
            continue;
        }
        const uint32_t late = now - t->due;
        t->due += (late / t->delay + 1) * t->delay;  // the next period after now
    }
    return fired;
}

void KillAllMultimediaTimers() {
    std::map<UINT, std::shared_ptr<MmTimer>> timers;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        timers.swap(gTimers);
        gPeriods.clear();
        gMinPeriod = 1;
    }
    for (auto& [id, t] : timers)
        Stop(t);
}

}  // namespace plat
