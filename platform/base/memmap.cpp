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
#define MADV_POPULATE_WRITE 23 // Linux 5.14; older kernels answer EINVAL and nothing happens
#endif

void PrefaultForWrite(void* begin, size_t bytes) {
    static const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    uintptr_t from = (uintptr_t(begin) + page - 1) & ~(page - 1);
    uintptr_t to = (uintptr_t(begin) + bytes) & ~(page - 1);
    if (to > from)
        (void)madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
}

struct PrefaultAhead::State {
    std::mutex lock;
    std::condition_variable wake, idle;
    std::deque<std::pair<void*, size_t>> queue;
    bool busy = false, stop = false;
    std::thread thread;

    void Run() {
        std::unique_lock<std::mutex> hold(lock);
        for (;;) {
            wake.wait(hold, [this] { return stop || !queue.empty(); });
            if (stop)
                return;
            auto [begin, bytes] = queue.front();
            queue.pop_front();
            busy = true;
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
    m_state->thread.join();
    delete m_state;
}

bool PrefaultAhead::Request(void* begin, size_t bytes) {
    try {
        if (!m_state) {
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
