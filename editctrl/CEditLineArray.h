// CEditLineArray: the ordered line records of one edit text, kept in a gap array.
#pragma once

#include <cstdint>

struct CEditLine;

// Logical index i is stored at i below the gap and at i + (gap end - gap start) above it;
// entries inside the gap are null. Edits near one place move few pointers. The array never
// shrinks while lines are removed; Clear frees it.
class CEditLineArray {
public:
    CEditLineArray() = default;
    ~CEditLineArray() { Clear(); }
    CEditLineArray(const CEditLineArray&) = delete;
    CEditLineArray& operator=(const CEditLineArray&) = delete;

    int Count() const { return m_count; }
    int Capacity() const { return m_capacity; }
    int InitialCapacity() const { return m_initialCapacity; }
    // The record at logical index i, or null outside 0..count - 1.
    CEditLine* At(int i) const {
        if (i < 0 || i >= m_count)
            return nullptr;
        return m_items[i < m_gapStart ? i : i + (m_gapEnd - m_gapStart)];
    }

    void MoveGap(int i);
    // Grow to at least capacity entries (gap moved to the end first). 0, or 1 without memory.
    int Reserve(int capacity);
    // One growth step when count + extra + 5 reaches the capacity, repeated until it does not.
    int GrowFor(int extra);
    // Insert a record at logical index i (room must exist: GrowFor(1) first).
    void InsertAt(int i, CEditLine* line);
    // Release the record at i and close it out of the array.
    void RemoveAt(int i);
    // Insert n records behind line after; the tail of line after from column moves to the
    // end of the last new record. 0, or 1 when the array or that line cannot grow (then
    // nothing changed and the records still belong to the caller).
    int InsertLines(CEditLine* const* records, int n, int after, int column);
    // Release every record and free the array.
    void Clear();

private:
    static int NextCapacity(int capacity);

    CEditLine** m_items = nullptr;
    int32_t m_count = 0;
    int32_t m_capacity = 0;
    int32_t m_initialCapacity = 10;
    int32_t m_gapStart = 0;
    int32_t m_gapEnd = 0;
};
