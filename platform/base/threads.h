// Worker threads, waits, the recursive critical section, tick count and Sleep.
//
// _beginthreadex returns a thread handle; with CREATE_SUSPENDED the start routine does not
// run until ResumeThread. A handle stays valid until CloseHandle, also after the thread ended;
// WaitForSingleObject waits for its end; GetExitCodeThread answers STILL_ACTIVE until then.
// Closing the handle of a running thread detaches it. A handle that was never resumed and is
// closed lets its thread end without running the start routine.
#pragma once

#include "platform/base/wintypes.h"

typedef unsigned (*ThreadStartProc)(void*);

uintptr_t _beginthreadex(void* security, unsigned stackSize, ThreadStartProc start, void* arg,
                         unsigned initFlag, unsigned* threadId);
DWORD ResumeThread(HANDLE thread); // previous suspend count, or (DWORD)-1 on a bad handle
DWORD WaitForSingleObject(HANDLE h, DWORD milliseconds);
BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode);
BOOL CloseHandle(HANDLE h);
DWORD GetCurrentThreadId();
// The processors this process may run on (its affinity, as `taskset` sets it), at least 1.
DWORD GetActiveProcessorCount();

// Recursive, as on Windows.
struct CRITICAL_SECTION {
    void* impl = nullptr;
};
typedef CRITICAL_SECTION* LPCRITICAL_SECTION;
void InitializeCriticalSection(CRITICAL_SECTION* cs);
void DeleteCriticalSection(CRITICAL_SECTION* cs);
void EnterCriticalSection(CRITICAL_SECTION* cs);
BOOL TryEnterCriticalSection(CRITICAL_SECTION* cs);
void LeaveCriticalSection(CRITICAL_SECTION* cs);

// Milliseconds of a monotonic clock. Tests may replace the clock (SetTickCountHook) to drive
// throttles; the program never does.
DWORD GetTickCount();
ULONGLONG GetTickCount64();
typedef ULONGLONG (*TickCountHook)();
void SetTickCountHook(TickCountHook hook); // nullptr restores the real clock
void Sleep(DWORD milliseconds);

DWORD GetLastError();
void SetLastError(DWORD err);
