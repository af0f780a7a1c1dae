// Threads, events and critical sections as the game's sound code uses them: auto- or
// manual-reset events waited on one at a time or any of many, threads whose handle can be
// waited on until they end, and a re-entrant lock. Handles are numbers looked up in one table,
// so a stale or closed handle fails a call instead of touching freed memory.
#pragma once

#include <cstdint>
#include <mutex>

#include "platform/win_types.h"

namespace plat {

struct HANDLE__;
using HANDLE = HANDLE__*;

inline constexpr DWORD INFINITE = 0xFFFFFFFFu;
inline constexpr DWORD WAIT_OBJECT_0 = 0;
inline constexpr DWORD WAIT_TIMEOUT = 258;
inline constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;
// The most handles one wait takes.
inline constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;

// An event, not signalled unless 'initialState'; a manual-reset event stays signalled until
// ResetEvent, an auto-reset one is reset by the wait it releases. Null on failure. The
// attributes and name are not used.
HANDLE CreateEvent(const void* attributes, BOOL manualReset, BOOL initialState, const char* name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

using LPTHREAD_START_ROUTINE = DWORD (*)(void* parameter);

// Runs 'start(parameter)' on a thread of its own; its handle is signalled when it returns. The
// stack size and flags are not used. Null on failure.
HANDLE CreateThread(const void* attributes, size_t stackSize, LPTHREAD_START_ROUTINE start,
                    void* parameter, DWORD flags, DWORD* threadId);
// The value the thread returned; FALSE while it runs or for a handle that is no thread.
BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode);

// Closes an event or a thread handle. Closing a thread's handle does not end the thread.
BOOL CloseHandle(HANDLE handle);

// Waits until the event or thread is signalled or 'ms' milliseconds of wall time have passed
// (INFINITE: no limit). WAIT_OBJECT_0, WAIT_TIMEOUT, or WAIT_FAILED for a bad handle.
DWORD WaitForSingleObject(HANDLE handle, DWORD ms);
// With 'waitAll' FALSE: WAIT_OBJECT_0 + the lowest index among the signalled handles, whose
// auto-reset event is reset. With 'waitAll' TRUE: once every handle is signalled, all at once.
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD ms);

// Events and threads that exist now (for checking that everything made was closed).
int OpenSyncHandleCount();

// Makes event creation fail after 'allowed' more successes while it lives (for the set-up
// failure paths of the callers).
class ScopedEventCreationLimit {
public:
    explicit ScopedEventCreationLimit(int allowed);
    ~ScopedEventCreationLimit();
    ScopedEventCreationLimit(const ScopedEventCreationLimit&) = delete;
    ScopedEventCreationLimit& operator=(const ScopedEventCreationLimit&) = delete;
};

// A re-entrant lock: the thread that holds it may take it again.
struct CRITICAL_SECTION {
    std::recursive_mutex mutex;
};
void InitializeCriticalSection(CRITICAL_SECTION* section);
void EnterCriticalSection(CRITICAL_SECTION* section);
void LeaveCriticalSection(CRITICAL_SECTION* section);
void DeleteCriticalSection(CRITICAL_SECTION* section);

}  // namespace plat
