// Memory that is about to be written: its pages mapped ahead in one request.
#pragma once

#include <cstddef>

// Asks the system to map the whole pages inside [begin, begin + bytes) for writing now, in one
// request instead of one page fault at each page's first store (a large block that is filled
// from start to end, such as a fetched result's text, otherwise spends a good part of its time
// in those faults). The contents are unchanged (fresh pages read as zero, as they would). Only a
// hint: a system or a range that cannot be mapped ahead is left to fault as usual.
void PrefaultForWrite(void* begin, size_t bytes);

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
