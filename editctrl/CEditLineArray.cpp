// CEditLineArray: gap movement, growth and multi-line insertion of the line records.
#include "editctrl/CEditLineArray.h"

#include <cstdlib>
#include <cstring>

#include "editctrl/CEditLine.h"

// Keeps the line records in one pointer array with a movable gap of null entries. Insertions and
// removals first bring the gap to the place of the edit with MoveGap, then only shift its lower
// bound and the count. InsertAt and InsertLines consume gap entries, so GrowFor has to provide
// room first; InsertLines does this itself. The array owns its records and releases them in
// RemoveAt and Clear.
int CEditLineArray::NextCapacity(int capacity) {
    if (capacity <= 0)
        return 10;
    return capacity < 0x100000 ? capacity * 2 : capacity + 0x100000;
}

void CEditLineArray::MoveGap(int i) {
    if (i < 0)
        i = 0;
    if (i > m_count)
        i = m_count;
    int gap = m_gapEnd - m_gapStart;
    // Only the entries the moved pointers left behind are zeroed: the rest of the gap is zero.
    if (i < m_gapStart) {
        int n = m_gapStart - i;
        std::memmove(m_items + i + gap, m_items + i, size_t(n) * sizeof(CEditLine*));
        // With the gap at 8 to 9 and i = 3, entries 3 to 7 move to 5 to 9, and only 3 and 4 need
        // zeroing.
        std::memset(m_items + i, 0, size_t(n < gap ? n : gap) * sizeof(CEditLine*));
    } else if (i > m_gapStart) {
        int n = i - m_gapStart;
        std::memmove(m_items + m_gapStart, m_items + m_gapEnd, size_t(n) * sizeof(CEditLine*));
        int stale = n < gap ? n : gap;
        std::memset(m_items + i + gap - stale, 0, size_t(stale) * sizeof(CEditLine*));
    }
    m_gapStart = i;
    m_gapEnd = i + gap;
}

int CEditLineArray::Reserve(int capacity) {
    if (capacity <= m_capacity)
        return 0;
    // With the gap at the end the entries are contiguous, so the memory added by realloc simply
    // extends the gap.
    MoveGap(m_count);
    auto* items =
        static_cast<CEditLine**>(std::realloc(m_items, size_t(capacity) * sizeof(CEditLine*)));
    if (!items)
        return 1;
    std::memset(items + m_capacity, 0, size_t(capacity - m_capacity) * sizeof(CEditLine*));
    m_items = items;
    m_capacity = capacity;
    m_gapEnd = capacity;
    return 0;
}

int CEditLineArray::GrowFor(int extra) {
    int capacity = m_capacity;
    // The margin of 5 makes growth come early: 4 lines plus 1 reach 10, so a capacity of 10
    // becomes 20.
    while (m_count + extra + 5 >= capacity)
        capacity = NextCapacity(capacity);
    return Reserve(capacity);
}

void CEditLineArray::InsertAt(int i, CEditLine* line) {
    MoveGap(i);
    m_items[m_gapStart++] = line;
    m_count++;
}

void CEditLineArray::RemoveAt(int i) {
    CEditLine* line = At(i);
    if (!line)
        return;
    // This puts the entry directly below the gap, so lowering m_gapStart by one takes it out.
    MoveGap(i + 1);
    m_items[--m_gapStart] = nullptr;
    m_count--;
    line->Release();
}

int CEditLineArray::InsertLines(CEditLine* const* records, int n, int after, int column) {
    CEditLine* split = At(after);
    if (n <= 0 || !split)
        return n <= 0 ? 0 : 1;
    if (GrowFor(n) != 0)
        return 1;
    if (column < 0)
        column = 0;
    if (column > split->Length())
        column = split->Length();
    CEditLine* last = records[n - 1];
    int tail = split->Length() - column;
    // The steps that can fail come before the split line is touched. Splitting "abcdef" at 2 with
    // records "X" and "Y" gives "ab", "X", "Ycdef".
    if (last->InsertChars(last->Length(), split->m_text + column, tail) != 0)
        return 1;
    split->DeleteChars(column, tail);
    MoveGap(after + 1);
    std::memcpy(m_items + m_gapStart, records, size_t(n) * sizeof(CEditLine*));
    m_gapStart += n;
    m_count += n;
    return 0;
}

void CEditLineArray::Clear() {
    for (int i = 0; i < m_count; i++)
        At(i)->Release();
    std::free(m_items);
    m_items = nullptr;
    m_count = m_capacity = m_gapStart = m_gapEnd = 0;
}
