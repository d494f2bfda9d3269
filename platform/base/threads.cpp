// Worker threads over std::thread with suspended start, waits, critical sections and the clock.
#include "platform/base/threads.h"

#include <sched.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "platform/base/winconst.h"

namespace {

// Gives Windows-style threads, handles, locks, error values and clocks on top of the C++ library.
// A handle is a key in the registry, and the state behind it is shared by the registry, the thread
// itself and callers in the middle of a wait, so closing a handle does not free state in use.
// Resume, close, finish and wait meet in that state under its mutex and signal through its
// condition variable. The registry's lock and a state's lock are never held together, so there is
// no lock order to keep.
struct ThreadState {
    std::mutex mu;
    std::condition_variable cv;
    int suspendCount = 0;
    bool abandoned = false; // handle closed before the first resume: never run
    bool finished = false;
    unsigned exitCode = STILL_ACTIVE;
    DWORD id = 0;
};

struct Registry {
    std::mutex mu;
    std::unordered_map<HANDLE, std::shared_ptr<ThreadState>> threads;
    uintptr_t next = 0x1000;
};

Registry& Threads() {
    static Registry* r = new Registry; // outlives every thread, also at exit
    return *r;
}

std::shared_ptr<ThreadState> Find(HANDLE h) {
    Registry& r = Threads();
    std::lock_guard<std::mutex> lock(r.mu);
    auto it = r.threads.find(h);
    return it == r.threads.end() ? nullptr : it->second;
}

// Starts at 1 because 0 in t_threadId means that no id has been given yet.
std::atomic<DWORD> g_nextThreadId{1};
thread_local DWORD t_threadId = 0;
// One value per thread, so a failure on one thread does not overwrite the error another is about
// to read.
thread_local DWORD t_lastError = 0;
std::atomic<TickCountHook> g_tickHook{nullptr};

void RunThread(std::shared_ptr<ThreadState> st, ThreadStartProc start, void* arg) {
    t_threadId = st->id;
    {
        std::unique_lock<std::mutex> lock(st->mu);
        st->cv.wait(lock, [&] { return st->suspendCount == 0 || st->abandoned; });
        // A handle closed after the resume but before this thread wakes leaves suspendCount at 0,
        // so start still runs. A thread never resumed ends here, marked finished for callers
        // already waiting on it.
        if (st->abandoned && st->suspendCount > 0) {
            st->finished = true;
            st->exitCode = 0;
            st->cv.notify_all();
            return;
        }
    }
    // Runs without the lock; otherwise waits with a time limit and exit-code queries would block
    // until start returned.
    unsigned rc = start(arg);
    std::lock_guard<std::mutex> lock(st->mu);
    st->exitCode = rc;
    st->finished = true;
    st->cv.notify_all();
}

} // namespace

uintptr_t _beginthreadex(void*, unsigned, ThreadStartProc start, void* arg, unsigned initFlag,
                         unsigned* threadId) {
    if (!start)
        return 0;
    // A thread that cannot be had (no memory for its state or its entry, no thread left) gives
    // 0 as on Windows: a caller that started others before must not be left by an exception.
    HANDLE h = nullptr;
    std::shared_ptr<ThreadState> st;
    try {
        st = std::make_shared<ThreadState>();
        st->suspendCount = (initFlag & CREATE_SUSPENDED) ? 1 : 0;
        st->id = g_nextThreadId++;
        {
            Registry& r = Threads();
            std::lock_guard<std::mutex> lock(r.mu);
            h = reinterpret_cast<HANDLE>(r.next += 4);
            // Entered before the thread exists, so a failed start has to take the entry out again.
            r.threads[h] = st;
        }
        std::thread(RunThread, st, start, arg).detach();
    } catch (...) {
        if (h) {
            Registry& r = Threads();
            // Unwinding has already released the lock taken in the try block, so taking it again
            // cannot block on itself. Erasing an entry that was never made does nothing.
            std::lock_guard<std::mutex> lock(r.mu);
            r.threads.erase(h);
        }
        return 0;
    }
    if (threadId)
        *threadId = st->id;
    return reinterpret_cast<uintptr_t>(h);
}

DWORD ResumeThread(HANDLE thread) {
    auto st = Find(thread);
    if (!st)
        return DWORD(-1);
    std::lock_guard<std::mutex> lock(st->mu);
    // Answers the count before this call: 1 when the call lets the thread go, 0 when it was not
    // suspended.
    DWORD prev = DWORD(st->suspendCount);
    if (st->suspendCount > 0 && --st->suspendCount == 0)
        st->cv.notify_all();
    return prev;
}

DWORD WaitForSingleObject(HANDLE h, DWORD ms) {
    auto st = Find(h);
    if (!st) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    std::unique_lock<std::mutex> lock(st->mu);
    if (ms == INFINITE) {
        st->cv.wait(lock, [&] { return st->finished; });
        return WAIT_OBJECT_0;
    }
    // The predicate decides, so a finished thread answers at once and ms 0 only polls.
    return st->cv.wait_for(lock, std::chrono::milliseconds(ms), [&] { return st->finished; })
               ? WAIT_OBJECT_0
               : WAIT_TIMEOUT;
}

BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode) {
    auto st = Find(thread);
    if (!st || !exitCode)
        return FALSE;
    std::lock_guard<std::mutex> lock(st->mu);
    *exitCode = st->finished ? st->exitCode : STILL_ACTIVE;
    return TRUE;
}

BOOL CloseHandle(HANDLE h) {
    std::shared_ptr<ThreadState> st;
    {
        Registry& r = Threads();
        std::lock_guard<std::mutex> lock(r.mu);
        auto it = r.threads.find(h);
        if (it == r.threads.end())
            return FALSE;
        // This copy keeps the state alive past the erase. Closing does not stop a thread that was
        // already let go.
        st = it->second;
        r.threads.erase(it);
    }
    std::lock_guard<std::mutex> lock(st->mu);
    st->abandoned = true;
    st->cv.notify_all();
    return TRUE;
}

DWORD GetCurrentThreadId() {
    // A thread not started by _beginthreadex, such as the main one, gets its id when it first
    // asks.
    if (!t_threadId)
        t_threadId = g_nextThreadId++;
    return t_threadId;
}

// Recursive, so a thread may enter again what it already holds; each enter needs its own leave.
void InitializeCriticalSection(CRITICAL_SECTION* cs) { cs->impl = new std::recursive_mutex; }
void DeleteCriticalSection(CRITICAL_SECTION* cs) {
    delete static_cast<std::recursive_mutex*>(cs->impl);
    cs->impl = nullptr;
}
void EnterCriticalSection(CRITICAL_SECTION* cs) { static_cast<std::recursive_mutex*>(cs->impl)->lock(); }
BOOL TryEnterCriticalSection(CRITICAL_SECTION* cs) {
    return static_cast<std::recursive_mutex*>(cs->impl)->try_lock() ? TRUE : FALSE;
}
void LeaveCriticalSection(CRITICAL_SECTION* cs) { static_cast<std::recursive_mutex*>(cs->impl)->unlock(); }

ULONGLONG GetTickCount64() {
    if (TickCountHook hook = g_tickHook.load())
        return hook();
    using namespace std::chrono;
    // steady_clock does not jump when the system time is changed.
    return ULONGLONG(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
// Keeps the low 32 bits, so the count wraps after about 49.7 days.
DWORD GetTickCount() { return DWORD(GetTickCount64()); }
void SetTickCountHook(TickCountHook hook) { g_tickHook.store(hook); }
void Sleep(DWORD ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

DWORD GetLastError() { return t_lastError; }
void SetLastError(DWORD err) { t_lastError = err; }

DWORD GetActiveProcessorCount() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // Counts the processors the calling thread may run on, which can be fewer than the machine
    // has. The fallback may answer 0 for unknown, which becomes 1.
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return DWORD(CPU_COUNT(&set));
    unsigned n = std::thread::hardware_concurrency();
    return n ? n : 1;
}
