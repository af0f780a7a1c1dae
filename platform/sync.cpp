/*
 * Events and threads behind numbered handles, all kept in one table under one mutex and one
 * condition variable. Each handle maps to a SyncObject whose flag is its signalled state. SetEvent
 * and a thread's return set the flag and wake every waiter, and each waiter re-checks its own
 * handles through TrySatisfy. A wait copies its objects' shared pointers out of the table before
 * sleeping, so a handle closed during the wait leaves them alive. Critical sections are plain
 * recursive mutexes.
 */
#include "platform/sync.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace plat {
namespace {

struct SyncObject {
    bool isThread = false;
    bool manualReset = false;
    bool signalled = false;
    DWORD exitCode = 0;
    std::thread thread;

    // Destroying a joinable std::thread terminates the program. That happens when a thread whose
    // handle was already closed drops the last reference to its own object, so the thread is
    // detached instead.
    ~SyncObject() {
        if (thread.joinable()) thread.detach();
    }
};

// One lock and one condition for every handle: a wait on any set of handles sleeps on the one
// condition and looks again whenever something is signalled.
struct SyncHub {
    std::mutex mutex;
    std::condition_variable changed;
    std::map<uintptr_t, std::shared_ptr<SyncObject>> objects;
    // Ids rise from 0x100 and are never reused, so a closed handle stays unknown instead of naming
    // a newer object.
    uintptr_t next = 0x100;
    // Counts down once per created event and blocks creation at 0; thread creation does not
    // consult it.
    int creationsAllowed = -1;  // -1: no limit
};

SyncHub& Hub() {
    static SyncHub* hub = new SyncHub();  // never destroyed: threads may outlive static teardown
    return *hub;
}

HANDLE ToHandle(uintptr_t id) {
    return reinterpret_cast<HANDLE>(id);
}

std::shared_ptr<SyncObject> Find(SyncHub& hub, HANDLE handle) {
    auto it = hub.objects.find(reinterpret_cast<uintptr_t>(handle));
    return it == hub.objects.end() ? nullptr : it->second;
}

// Under the hub's lock: the index of the first signalled handle for a wait-any, count when
// none; for a wait-all, 0 when all are signalled, else count. Consumes auto-reset events.
DWORD TrySatisfy(const std::vector<std::shared_ptr<SyncObject>>& objects, bool waitAll) {
    const DWORD count = static_cast<DWORD>(objects.size());
    // Every handle is checked before any is reset, so a wait-all that is not yet satisfied
    // consumes no auto-reset event.
    if (waitAll) {
        for (const auto& o : objects) {
            if (!o->signalled) return count;
        }
        for (const auto& o : objects) {
            // Threads and manual-reset events stay signalled for later waits.
            if (!o->isThread && !o->manualReset) o->signalled = false;
        }
        return 0;
    }
    for (DWORD i = 0; i < count; ++i) {
        if (objects[i]->signalled) {
            if (!objects[i]->isThread && !objects[i]->manualReset) objects[i]->signalled = false;
            return i;
        }
    }
    return count;
}

}  // namespace

HANDLE CreateEvent(const void*, BOOL manualReset, BOOL initialState, const char*) {
    SyncHub& hub = Hub();
    std::lock_guard lock(hub.mutex);
    // With a limit of 2, two events are made and every later creation gives null until the limit
    // object is destroyed.
    if (hub.creationsAllowed == 0) return nullptr;
    if (hub.creationsAllowed > 0) --hub.creationsAllowed;
    auto event = std::make_shared<SyncObject>();
    event->manualReset = manualReset != 0;
    event->signalled = initialState != 0;
    const uintptr_t id = hub.next++;
    hub.objects.emplace(id, std::move(event));
    return ToHandle(id);
}

BOOL SetEvent(HANDLE handle) {
    SyncHub& hub = Hub();
    {
        std::lock_guard lock(hub.mutex);
        auto event = Find(hub, handle);
        // A thread handle is signalled only by its own end, so SetEvent refuses it.
        if (!event || event->isThread) return FALSE;
        event->signalled = true;
    }
    // Woken waiters retake the lock and each re-checks its own handles.
    hub.changed.notify_all();
    return TRUE;
}

BOOL ResetEvent(HANDLE handle) {
    SyncHub& hub = Hub();
    std::lock_guard lock(hub.mutex);
    auto event = Find(hub, handle);
    if (!event || event->isThread) return FALSE;
    event->signalled = false;
    return TRUE;
}

HANDLE CreateThread(const void*, size_t, LPTHREAD_START_ROUTINE start, void* parameter, DWORD,
                    DWORD* threadId) {
    if (!start) return nullptr;
    SyncHub& hub = Hub();
    auto object = std::make_shared<SyncObject>();
    object->isThread = true;
    uintptr_t id = 0;
    {
        std::lock_guard lock(hub.mutex);
        id = hub.next++;
        hub.objects.emplace(id, object);
    }
    // The thread keeps its own reference, so closing the handle early leaves it intact.
    object->thread = std::thread([start, parameter, object]() mutable {
        const DWORD result = start(parameter);
        SyncHub& h = Hub();
        {
            // The exit code is stored together with the signal under one lock, so
            // GetExitCodeThread never sees one without the other.
            std::lock_guard lock(h.mutex);
            object->exitCode = result;
            object->signalled = true;
        }
        h.changed.notify_all();
        // If the handle is already closed, the object is destroyed here, on its own thread.
        object.reset();
    });
    if (threadId) *threadId = static_cast<DWORD>(id);
    return ToHandle(id);
}

BOOL GetExitCodeThread(HANDLE handle, DWORD* exitCode) {
    SyncHub& hub = Hub();
    std::lock_guard lock(hub.mutex);
    auto thread = Find(hub, handle);
    if (!thread || !thread->isThread || !thread->signalled) return FALSE;
    if (exitCode) *exitCode = thread->exitCode;
    return TRUE;
}

BOOL CloseHandle(HANDLE handle) {
    SyncHub& hub = Hub();
    std::shared_ptr<SyncObject> object;
    {
        std::lock_guard lock(hub.mutex);
        auto it = hub.objects.find(reinterpret_cast<uintptr_t>(handle));
        if (it == hub.objects.end()) return FALSE;
        object = std::move(it->second);
        hub.objects.erase(it);
    }
    if (object->isThread && object->thread.joinable()) {
        bool ended = false;
        {
            std::lock_guard lock(hub.mutex);
            ended = object->signalled;
        }
        // A thread that has reported its end is joined; one that runs on is let go.
        if (ended && object->thread.get_id() != std::this_thread::get_id()) {
            object->thread.join();
        } else {
            object->thread.detach();
        }
    }
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD ms) {
    return WaitForMultipleObjects(1, &handle, FALSE, ms);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD ms) {
    if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) return WAIT_FAILED;
    SyncHub& hub = Hub();
    std::unique_lock lock(hub.mutex);
    std::vector<std::shared_ptr<SyncObject>> objects;
    objects.reserve(count);
    for (DWORD i = 0; i < count; ++i) {
        auto object = Find(hub, handles[i]);
        // One unknown handle fails the whole wait before any event is consumed.
        if (!object) return WAIT_FAILED;
        objects.push_back(std::move(object));
    }
    // Wall time from steady_clock.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        const DWORD index = TrySatisfy(objects, waitAll != 0);
        if (index < count) return WAIT_OBJECT_0 + index;
        // A zero timeout checks once.
        if (ms == 0) return WAIT_TIMEOUT;
        if (ms == INFINITE) {
            // Any change to any handle, or a spurious wake, leads back to the check.
            hub.changed.wait(lock);
        } else if (hub.changed.wait_until(lock, deadline) == std::cv_status::timeout) {
            // One last check after the deadline, so a signal arriving with the timeout still
            // counts.
            const DWORD last = TrySatisfy(objects, waitAll != 0);
            return last < count ? WAIT_OBJECT_0 + last : WAIT_TIMEOUT;
        }
    }
}

int OpenSyncHandleCount() {
    SyncHub& hub = Hub();
    std::lock_guard lock(hub.mutex);
    return static_cast<int>(hub.objects.size());
}

ScopedEventCreationLimit::ScopedEventCreationLimit(int allowed) {
    SyncHub& hub = Hub();
    std::lock_guard lock(hub.mutex);
    // A negative allowance is held as 0, so every creation fails.
    hub.creationsAllowed = allowed < 0 ? 0 : allowed;
}

ScopedEventCreationLimit::~ScopedEventCreationLimit() {
    SyncHub& hub = Hub();
    std::lock_guard lock(hub.mutex);
    hub.creationsAllowed = -1;
}

// The recursive mutex is constructed with the struct, so initialising and deleting have nothing to
// do.
void InitializeCriticalSection(CRITICAL_SECTION*) {}

void EnterCriticalSection(CRITICAL_SECTION* section) {
    section->mutex.lock();
}

void LeaveCriticalSection(CRITICAL_SECTION* section) {
    section->mutex.unlock();
}

void DeleteCriticalSection(CRITICAL_SECTION*) {}

}  // namespace plat
