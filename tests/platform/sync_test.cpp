/*
 * Exercises the Windows-style synchronisation calls in plat: auto-reset and manual-reset events,
 * waits on one or many handles, thread handles that become signalled when the thread returns, a
 * scoped cap on how many events may be created, and a re-entrant critical section. Nearly every
 * wait uses a zero timeout, so a wrong answer shows up as a failed expectation instead of a hang.
 * Each test closes the handles it made, and the thread test counts open handles before and after
 * to check that.
 */
#include "platform/sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using namespace plat;

TEST(Sync, AutoResetEventsAreResetByTheWaitThatTakesThem) {
    HANDLE e = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    ASSERT_NE(e, nullptr);
    // A zero timeout only polls, so a fresh unsignalled event reports WAIT_TIMEOUT instead of
    // blocking.
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(SetEvent(e));
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0);
    // The second argument FALSE made this an auto-reset event, so the successful wait above
    // consumed the signal and this one times out.
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(CloseHandle(e));
    // Once closed, the handle is dead: setting it fails and a wait reports WAIT_FAILED rather than
    // WAIT_TIMEOUT.
    EXPECT_FALSE(SetEvent(e));
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_FAILED);
}

TEST(Sync, ManualResetEventsStaySignalledUntilReset) {
    // Manual reset and created signalled (TRUE, TRUE), so the next two waits both succeed without
    // consuming the signal.
    HANDLE e = CreateEvent(nullptr, TRUE, TRUE, nullptr);
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0);
    ResetEvent(e);
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT);
    CloseHandle(e);
}

TEST(Sync, WaitAnyGivesTheLowestSignalledIndexAndResetsOnlyIt) {
    HANDLE events[4];
    for (HANDLE& e : events)
        e = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    SetEvent(events[3]);
    SetEvent(events[1]);
    // With events 1 and 3 set, a wait-any returns WAIT_OBJECT_0 plus the lowest signalled index,
    // 1, and resets only that event; the next call finds 3, and the one after finds nothing.
    EXPECT_EQ(WaitForMultipleObjects(4, events, FALSE, 0), WAIT_OBJECT_0 + 1);
    EXPECT_EQ(WaitForMultipleObjects(4, events, FALSE, 0), WAIT_OBJECT_0 + 3);
    EXPECT_EQ(WaitForMultipleObjects(4, events, FALSE, 0), WAIT_TIMEOUT);
    SetEvent(events[0]);
    // A wait-all (TRUE) succeeds only when every handle is signalled, and here only event 0 is.
    EXPECT_EQ(WaitForMultipleObjects(4, events, TRUE, 0), WAIT_TIMEOUT);
    for (HANDLE e : events)
        SetEvent(e);
    EXPECT_EQ(WaitForMultipleObjects(4, events, TRUE, 0), WAIT_OBJECT_0);
    // The successful wait-all took every auto-reset event, so none of the four is left signalled.
    EXPECT_EQ(WaitForMultipleObjects(4, events, FALSE, 0), WAIT_TIMEOUT);
    for (HANDLE e : events)
        CloseHandle(e);
}

// The thread body blocks on the event passed through its parameter, then returns 42, which the
// test reads back as the exit code.
DWORD WaitThenReturn(void* parameter) {
    HANDLE go = static_cast<HANDLE>(parameter);
    WaitForSingleObject(go, INFINITE);
    return 42;
}

TEST(Sync, AThreadsHandleIsSignalledWhenItReturns) {
    // Taken before any handle is made, so the check at the end proves that closing the thread and
    // event handles leaves the count where it was.
    const int before = OpenSyncHandleCount();
    HANDLE go = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 8192, &WaitThenReturn, go, 0, &id);
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(id, 0u);
    DWORD code = 0;
    // While the thread is still blocked, GetExitCodeThread is expected to fail instead of giving a
    // code.
    EXPECT_FALSE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT);
    SetEvent(go);
    // Setting go releases the thread; the infinite wait then returns once the thread has returned.
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 42u);
    // A thread stays signalled.
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0);
    CloseHandle(thread);
    CloseHandle(go);
    EXPECT_EQ(OpenSyncHandleCount(), before);
}

TEST(Sync, EventCreationFailsPastTheLimit) {
    HANDLE made[3] = {};
    {
        // The cap of 2 holds only inside this block: the third creation gets null, and the
        // creation after the block ends succeeds again.
        ScopedEventCreationLimit limit(2);
        for (HANDLE& e : made)
            e = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    }
    EXPECT_NE(made[0], nullptr);
    EXPECT_NE(made[1], nullptr);
    EXPECT_EQ(made[2], nullptr);
    HANDLE after = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    EXPECT_NE(after, nullptr);
    for (HANDLE e : {made[0], made[1], after})
        CloseHandle(e);
}

// Whether another thread could take the section now (it never waits for it).
bool FreeForAnotherThread(CRITICAL_SECTION& section) {
    bool taken = false;
    // The probe must run on another thread, because the section lets its holder in again and a try
    // from the holder would always succeed.
    std::thread other([&] {
        taken = section.mutex.try_lock();
        // Unlocking at once leaves the section as the probe found it.
        if (taken) section.mutex.unlock();
    });
    other.join();
    return taken;
}

TEST(Sync, TheCriticalSectionIsReEntrant) {
    CRITICAL_SECTION section;
    InitializeCriticalSection(&section);
    EnterCriticalSection(&section);
    EnterCriticalSection(&section);  // the holder takes it again without waiting for itself
    EXPECT_FALSE(FreeForAnotherThread(section));
    LeaveCriticalSection(&section);
    EXPECT_FALSE(FreeForAnotherThread(section));  // each entry is left on its own
    LeaveCriticalSection(&section);
    // Only after both entries have been left can another thread take it.
    EXPECT_TRUE(FreeForAnotherThread(section));
    DeleteCriticalSection(&section);
}

TEST(Sync, BadWaitsFail) {
    HANDLE none = nullptr;
    // A zero count fails even with a valid array pointer, and a null handle fails both as a wait
    // target and for CloseHandle.
    EXPECT_EQ(WaitForMultipleObjects(0, &none, FALSE, 0), WAIT_FAILED);
    EXPECT_EQ(WaitForMultipleObjects(1, &none, FALSE, 0), WAIT_FAILED);
    EXPECT_FALSE(CloseHandle(none));
}

}  // namespace
