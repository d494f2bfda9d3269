// Mapping the pages of a block ahead of its first stores.
#include "platform/base/memmap.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#include <utility>

#ifndef MADV_POPULATE_WRITE
// Gets memory pages from the kernel directly with mmap and madvise, so that large buffers take
// fewer page faults. Large blocks are aligned for huge pages, and the one returned last waits in a
// process-wide slot for a request of equal rounded size. Zero blocks are always mapped fresh and
// bypass that slot. PrefaultAhead hands ranges to a worker thread through a locked queue, and the
// worker runs PrefaultForWrite on them in order.
#define MADV_POPULATE_WRITE 23 // Linux 5.14; older kernels answer EINVAL and nothing happens
#endif

namespace {

uintptr_t PageSize() {
    static const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    return page;
}

} // namespace

void PrefaultForWrite(void* begin, size_t bytes) {
    const uintptr_t page = PageSize();
    // Start rounds up and end rounds down, so partly covered pages are left out: with 4 KiB pages,
    // 0x2000 bytes at 0x1100 give 0x2000..0x3000, one page.
    uintptr_t from = (uintptr_t(begin) + page - 1) & ~(page - 1);
    uintptr_t to = (uintptr_t(begin) + bytes) & ~(page - 1);
    // A range inside one page can put the end before the start, and the unsigned difference would
    // then wrap.
    if (to > from)
        (void)madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
}

namespace {

constexpr uintptr_t kHugePage = uintptr_t(2) << 20;

size_t MappedSize(size_t bytes) {
    const size_t page = PageSize();
    // Mapping and unmapping both derive the size here, so the caller must give back the same byte
    // count. With 4 KiB pages, 5000 becomes 8192.
    return (bytes + page - 1) & ~(page - 1);
}

// The one block kept for reuse.
struct KeptBlock {
    std::mutex lock;
    void* block = nullptr;
    size_t mapped = 0;
};

KeptBlock& Kept() {
    static auto* kept = new KeptBlock; // never destroyed: blocks may come back at exit
    return *kept;
}

void* MapAligned(size_t mapped) {
    // Map a huge page more and cut the ends off, so that the block starts at a boundary.
    void* raw = mmap(nullptr, mapped + kHugePage, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    // If raw lies at 3 MiB and mapped is 1 MiB, the mapping spans 3..6 MiB; the block becomes 4..5
    // MiB and both ends are unmapped.
    uintptr_t start = (uintptr_t(raw) + kHugePage - 1) & ~(kHugePage - 1);
    if (start > uintptr_t(raw))
        munmap(raw, start - uintptr_t(raw));
    uintptr_t end = uintptr_t(raw) + mapped + kHugePage;
    if (end > start + mapped)
        munmap(reinterpret_cast<void*>(start + mapped), end - (start + mapped));
    void* block = reinterpret_cast<void*>(start);
    (void)madvise(block, mapped, MADV_HUGEPAGE); // a hint: without it, ordinary pages
    return block;
}

} // namespace

void* MapLargeBlock(size_t bytes) {
    if (bytes == 0)
        return nullptr;
    const size_t mapped = MappedSize(bytes);
    KeptBlock& kept = Kept();
    {
        std::lock_guard<std::mutex> hold(kept.lock);
        // The size must match exactly, since the block is later unmapped by the size of the new
        // request and a larger one would leave pages behind.
        if (kept.block && kept.mapped == mapped) {
            void* block = kept.block;
            kept.block = nullptr;
            kept.mapped = 0;
            return block;
        }
    }
    return MapAligned(mapped);
}

void UnmapLargeBlock(void* block, size_t bytes) {
    if (!block)
        return;
    const size_t mapped = MappedSize(bytes);
    void* drop = block;
    size_t dropSize = mapped;
    {
        KeptBlock& kept = Kept();
        std::lock_guard<std::mutex> hold(kept.lock);
        // The returned block takes the slot and the one kept before comes out in drop, null if
        // there was none. It is unmapped after the lock is released.
        std::swap(drop, kept.block);
        std::swap(dropSize, kept.mapped);
    }
    if (drop)
        munmap(drop, dropSize);
}

void* MapZeroBlock(size_t bytes) {
    if (bytes == 0)
        return nullptr;
    void* block = mmap(nullptr, MappedSize(bytes), PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        return nullptr;
    // Tables are read sparsely: with transparent huge pages always on, one write would take a
    // whole 2 MiB page where a 4 KiB one does.
    (void)madvise(block, MappedSize(bytes), MADV_NOHUGEPAGE);
    return block;
}

void UnmapZeroBlock(void* block, size_t bytes) {
    if (block)
        munmap(block, MappedSize(bytes));
}

struct PrefaultAhead::State {
    std::mutex lock;
    std::condition_variable wake, idle;
    std::deque<std::pair<void*, size_t>> queue;
    // busy marks a request already popped but still being mapped, when an empty queue alone would
    // wrongly look finished to Drain.
    bool busy = false, stop = false;
    std::thread thread;

    void Run() {
        std::unique_lock<std::mutex> hold(lock);
        for (;;) {
            wake.wait(hold, [this] { return stop || !queue.empty(); });
            // Tested before the queue, so shutdown does not work through leftover requests.
            if (stop)
                return;
            auto [begin, bytes] = queue.front();
            queue.pop_front();
            busy = true;
            // Mapping runs unlocked so that Request can queue more meanwhile.
            hold.unlock();
            PrefaultForWrite(begin, bytes);
            hold.lock();
            busy = false;
            if (queue.empty())
                idle.notify_all();
        }
    }
};

PrefaultAhead::~PrefaultAhead() {
    if (!m_state)
        return;
    {
        std::lock_guard<std::mutex> hold(m_state->lock);
        m_state->queue.clear();
        m_state->stop = true;
    }
    m_state->wake.notify_one();
    // The thread uses State until it returns, so the join must come before the delete.
    m_state->thread.join();
    delete m_state;
}

bool PrefaultAhead::Request(void* begin, size_t bytes) {
    try {
        if (!m_state) {
            // The unique_ptr frees the state if the thread cannot start; m_state then stays null
            // and the next Request tries again. m_state itself is tested and set outside the lock,
            // so callers must not race on the first request.
            auto state = std::make_unique<State>();
            state->thread = std::thread([s = state.get()] { s->Run(); });
            m_state = state.release();
        }
        {
            std::lock_guard<std::mutex> hold(m_state->lock);
            m_state->queue.emplace_back(begin, bytes);
        }
        m_state->wake.notify_one();
        return true;
    } catch (const std::exception&) { // no thread or no memory for the queue
        return false;
    }
}

void PrefaultAhead::Drain() {
    if (!m_state)
        return;
    std::unique_lock<std::mutex> hold(m_state->lock);
    m_state->idle.wait(hold, [this] { return m_state->queue.empty() && !m_state->busy; });
}
