// GridFilterCond: one filter's condition and its matching rows, as one block of memory.
//
// The block is the record below followed by rowCount ints (the matching inner rows, in inner
// order). It holds no pointer, so a byte copy (an undo record keeps one) is a complete block.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "platform/base/wintypes.h"

struct GridFilterCond {
    static const int kPatternCapacity = 1024; // units, terminator included

    int size;   // bytes of the whole block
    int column; // the filtered column
    WCHAR pattern[kPatternCapacity];
    int matchCase;
    int matchWidth;
    int regex;
    int rowCount;

    int* Rows() { return reinterpret_cast<int*>(this + 1); }
    const int* Rows() const { return reinterpret_cast<const int*>(this + 1); }

    static size_t BytesFor(int rows) { return sizeof(GridFilterCond) + sizeof(int) * size_t(rows); }

    // A block for rows matching rows, size and rowCount set; nullptr when memory is short.
    static GridFilterCond* Alloc(int rows) {
        if (rows < 0)
            return nullptr;
        auto* cond = static_cast<GridFilterCond*>(std::calloc(1, BytesFor(rows)));
        if (cond) {
            cond->size = int(BytesFor(rows));
            cond->rowCount = rows;
        }
        return cond;
    }
    static void Free(GridFilterCond* cond) { std::free(cond); }

    // True when bytes bytes at cond form a whole block (its size and row count agree).
    static bool IsWhole(const GridFilterCond* cond, size_t bytes) {
        return cond && bytes >= sizeof(GridFilterCond) && cond->rowCount >= 0 &&
               size_t(cond->size) == bytes && BytesFor(cond->rowCount) == bytes;
    }
};
static_assert(sizeof(GridFilterCond) % sizeof(int) == 0, "rows follow the record aligned");
static_assert(sizeof(GridFilterCond) % 2 == 0, "the block is kept as UTF-16 units");
