// Worker threads with a suspended start, waits and the recursive critical section.
#include <atomic>
#include <gtest/gtest.h>

#include "platform/base/threads.h"
#include "platform/base/winconst.h"

namespace {

std::atomic<int> g_runs{0};

unsigned CountRun(void* arg) {
    ++g_runs;
    return *static_cast<unsigned*>(arg);
}

TEST(Threads, SuspendedThreadRunsOnlyAfterResume) {
    g_runs = 0;
    unsigned code = 7;
    HANDLE h = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, CountRun, &code, CREATE_SUSPENDED, nullptr));
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(WaitForSingleObject(h, 100), WAIT_TIMEOUT);
    EXPECT_EQ(g_runs.load(), 0);
    DWORD exitCode = 0;
    EXPECT_TRUE(GetExitCodeThread(h, &exitCode));
    EXPECT_EQ(exitCode, DWORD(STILL_ACTIVE));
    EXPECT_EQ(ResumeThread(h), 1u);
    EXPECT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(g_runs.load(), 1);
    EXPECT_TRUE(GetExitCodeThread(h, &exitCode));
    EXPECT_EQ(exitCode, 7u);
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_FAILED);
    EXPECT_FALSE(CloseHandle(h));
}

TEST(Threads, ClosedBeforeResumeNeverRuns) {
    g_runs = 0;
    unsigned code = 0;
    HANDLE h = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, CountRun, &code, CREATE_SUSPENDED, nullptr));
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(CloseHandle(h));
    Sleep(50);
    EXPECT_EQ(g_runs.load(), 0);
}

TEST(Threads, CriticalSectionIsRecursive) {
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    EnterCriticalSection(&cs);
    EXPECT_TRUE(TryEnterCriticalSection(&cs));
    LeaveCriticalSection(&cs);
    LeaveCriticalSection(&cs);
    DeleteCriticalSection(&cs);
}

ULONGLONG FakeClock() { return 123456; }

TEST(Threads, TickCountHook) {
    ULONGLONG a = GetTickCount64();
    Sleep(20);
    EXPECT_GE(GetTickCount64() - a, 19u);
    SetTickCountHook(FakeClock);
    EXPECT_EQ(GetTickCount(), 123456u);
    SetTickCountHook(nullptr);
    EXPECT_NE(GetTickCount64(), 123456u);
}

} // namespace
