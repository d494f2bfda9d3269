// CharStateCache: the lexical states of one line's units, kept across GetCharState calls.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "platform/base/wintypes.h"

struct CharStateCache {
    BYTE inlineStates[256];
    BYTE* states = inlineStates; // the inline buffer or a malloc block
    int32_t capacity = 256;
    int32_t line = -1;   // -1 = nothing cached
    int32_t scanned = 0; // units scanned so far
    const WCHAR* scan = nullptr;
    int32_t state = 0; // state at the scanned point

    CharStateCache() = default;
    ~CharStateCache() {
        if (states != inlineStates)
            std::free(states);
    }
    CharStateCache(const CharStateCache&) = delete;
    CharStateCache& operator=(const CharStateCache&) = delete;

    // Room for n states; false when the buffer cannot grow (it keeps the old one).
    bool Reserve(int n) {
        if (n <= capacity)
            return true;
        int grown = capacity > 0 ? (capacity < 256 ? 256 : capacity) : 1024;
        while (grown < n)
            grown *= 2;
        void* block = std::malloc(size_t(grown));
        if (!block)
            return false;
        for (int i = 0; i < scanned && i < capacity; i++)
            static_cast<BYTE*>(block)[i] = states[i];
        if (states != inlineStates)
            std::free(states);
        states = static_cast<BYTE*>(block);
        capacity = grown;
        return true;
    }
};
