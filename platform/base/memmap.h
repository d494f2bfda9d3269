// Memory that is about to be written: its pages mapped ahead in one request; large blocks on
// huge pages.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <new>
#include <type_traits>

// Asks the system to map the whole pages inside [begin, begin + bytes) for writing now, in one
// request instead of one page fault at each page's first store (a large block that is filled
// from start to end, such as a fetched result's text, otherwise spends a good part of its time
// in those faults). The contents are unchanged (fresh pages read as zero, as they would). Only a
// hint: a system or a range that cannot be mapped ahead is left to fault as usual.
void PrefaultForWrite(void* begin, size_t bytes);

// A block of at least `bytes` for a large buffer that is written whole soon after (the pixels of
// a window-sized image): a mapping of its own, placed at a 2 MiB boundary and on huge pages where
// the system gives them, so that its first stores fault once per 2 MiB instead of once per page.
// Nothing is touched here: what is never written takes no memory. The block given back last is
// kept for the next request it fits (a window painted again through a buffer of its own size
// then draws into pages already mapped; the same size only); its contents are then what they
// were. Null when the system has no room. Any thread.
void* MapLargeBlock(size_t bytes);
// Gives back a block of MapLargeBlock with the size it was asked for.
void UnmapLargeBlock(void* block, size_t bytes);

// Maps pages ahead of a writer on a thread of its own, so that the writer's stores find them
// mapped instead of waiting for the faults (on a machine with a core to spare the two run side
// by side). Requests are taken in order; each is only a hint, as PrefaultForWrite is: a store
// that comes before its page was reached faults as usual, and the contents never change. The
// thread starts with the first request and ends with the object.
class PrefaultAhead {
public:
    PrefaultAhead() = default;
    PrefaultAhead(const PrefaultAhead&) = delete;
    PrefaultAhead& operator=(const PrefaultAhead&) = delete;
    ~PrefaultAhead(); // waits for the request in hand, drops the rest

    // Queues [begin, begin + bytes); returns at once. False when no thread could be started
    // (the caller then maps the range itself).
    bool Request(void* begin, size_t bytes);
    // Returns once no request is queued or in hand: call it before the block is moved or freed.
    void Drain();

private:
    struct State;
    State* m_state = nullptr;
};

// A block of `bytes` that reads as zeros and takes memory only for the pages written: mapped
// fresh, never cleared by a pass over it. Null when the system has no room. Any thread.
void* MapZeroBlock(size_t bytes);
void UnmapZeroBlock(void* block, size_t bytes);

// A table of N elements, all zero until written, of which only the pages written take memory:
// a table indexed by UTF-16 unit, of which a program writes a few pages, costs no pass over the
// rest when it is made or cleared. Writes go through Set, which notes the page written: Clear
// then zeroes those pages alone (dropping the pages instead would cost every processor running
// a thread of the program a flush of its address cache).
template <typename T, size_t N> class ZeroTable {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
    static_assert(4096 % sizeof(T) == 0, "an element would lie across two parts");

public:
    ZeroTable() : m_data(static_cast<T*>(MapZeroBlock(kBytes))) {
        if (!m_data)
            throw std::bad_alloc();
    }
    ~ZeroTable() { UnmapZeroBlock(m_data, kBytes); }
    ZeroTable(const ZeroTable&) = delete;
    ZeroTable& operator=(const ZeroTable&) = delete;

    const T& operator[](size_t i) const { return m_data[i]; }
    void Set(size_t i, T value) {
        m_data[i] = value;
        const size_t part = i * sizeof(T) / kPartBytes;
        m_written[part / 64] |= uint64_t(1) << (part % 64);
    }
    const T* data() const { return m_data; }
    void Clear() {
        for (size_t word = 0; word < kWords; ++word)
            for (uint64_t bits = m_written[word]; bits; bits &= bits - 1) {
                const size_t part = word * 64 + size_t(__builtin_ctzll(bits));
                const size_t from = part * kPartBytes;
                std::memset(reinterpret_cast<char*>(m_data) + from, 0,
                            std::min(kPartBytes, kBytes - from));
            }
        std::fill(std::begin(m_written), std::end(m_written), uint64_t(0));
    }
private:
    static constexpr size_t kBytes = sizeof(T) * N;
    static constexpr size_t kPartBytes = 4096;
    static constexpr size_t kWords = ((kBytes + kPartBytes - 1) / kPartBytes + 63) / 64;
    T* m_data;
    uint64_t m_written[kWords] = {};
};
