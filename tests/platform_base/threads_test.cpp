// Worker threads with a suspended start, waits and the recursive critical section.
#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <new>

#include "platform/base/threads.h"
#include "platform/base/winconst.h"

namespace {

// Allocations this thread may still make before one fails; -1: none fails.
thread_local int t_allocationsLeft = -1;

} // namespace

void* operator new(std::size_t size) {
    if (t_allocationsLeft == 0)
        throw std::bad_alloc();
    if (t_allocationsLeft > 0)
        --t_allocationsLeft;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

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

// A thread that cannot be had for want of memory is a 0 handle, as on Windows, never an
// exception: a caller that has started other workers on its own state must be able to stop
// them before it returns. Each allocation of the start fails in turn.
TEST(Threads, StartWithoutMemoryGivesNoHandleInsteadOfThrowing) {
    int refused = 0;
    for (int allowed = 0; allowed < 8; ++allowed) {
        g_runs = 0;
        unsigned code = 3;
        uintptr_t h = 1;
        t_allocationsLeft = allowed;
        try {
            h = _beginthreadex(nullptr, 0, CountRun, &code, 0, nullptr);
        } catch (...) {
            t_allocationsLeft = -1;
            ADD_FAILURE() << "an exception left _beginthreadex after " << allowed
                          << " allocations";
            continue;
        }
        t_allocationsLeft = -1;
        if (!h) {
            ++refused;
            continue;
        }
        HANDLE thread = reinterpret_cast<HANDLE>(h);
        EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
        EXPECT_EQ(g_runs.load(), 1);
        EXPECT_TRUE(CloseHandle(thread));
    }
    EXPECT_GT(refused, 0) << "no start was refused: the failing allocations did not reach it";
    unsigned code = 5;
    HANDLE h = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, CountRun, &code, 0, nullptr));
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(CloseHandle(h));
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
