// CEditLine: line buffers in g_lineTextPool, sized by the rules that keep reallocation rare.
#include "editctrl/CEditLine.h"

#include <cstring>

#include "editctrl/CLineWidthBlocks.h"
#include "textutil/GlobalPools.h"

// Manages the storage of a line: its text block, its row starts and the record itself, which come
// from shared pools. InsertChars and DeleteChars edit the text in place and call Resize when the
// block is too small or much too large. Each text change is passed through NoteReplaced, so that
// measured width blocks follow it. Lengths count units with the terminating NUL, while capacities
// of the text are in bytes.
static_assert(sizeof(CEditLine) <= kLineRecordBlockSize, "a line record must fit its pool block");

namespace {

WCHAR s_emptyText[1] = {0};

// clang-format off
CEditLine s_emptyLine = {
    s_emptyText, 0, 1, 0, 0, 0, -1, 0, 1, nullptr, 0, nullptr,
};
// clang-format on

// The size of the block that g_lineTextPool gives for a request, so that a resize within one
// size class keeps its block.
size_t PoolBlockSizeFor(unsigned bytes) {
    if (bytes <= g_lineTextPool.LargestClassRequest())
        return CSizeClassPool::ClassSize(CSizeClassPool::SizeClass(bytes));
    // Larger requests are rounded up to 8 bytes and then to 1024: 10001 becomes 10008, then 10240.
    size_t n = (size_t(bytes) + 7) & ~size_t(7);
    return (n + 1023) & ~size_t(1023);
}

} // namespace

CEditLine* CEditLine::SharedEmpty() {
    return &s_emptyLine;
}

WCHAR* CEditLine::SharedEmptyText() {
    return s_emptyText;
}

void CEditLine::Init() {
    *this = CEditLine{s_emptyText, 0, 1, 0, 0, 0, -1, 0, 1, nullptr, 0, nullptr};
}

CEditLine* CEditLine::New() {
    auto* line = static_cast<CEditLine*>(g_lineRecordPool.Alloc());
    // The pool hands out raw memory and no constructor runs, so Init has to set the fields before
    // the record is used.
    if (line)
        line->Init();
    return line;
}

int CEditLine::Resize(int bytes) {
    if (bytes < 2)
        bytes = 2;
    // The shared empty text is excluded, so a line that still points to it gets a block of its own
    // whatever the size asked for.
    if (m_text != s_emptyText && PoolBlockSizeFor(unsigned(bytes)) == size_t(m_capacity))
        return 0;
    auto* block = static_cast<WCHAR*>(g_lineTextPool.Alloc(unsigned(bytes)));
    if (!block)
        return 1;
    int keep = m_length * 2 < bytes ? m_length * 2 : bytes;
    std::memcpy(block, m_text, size_t(keep));
    // With 5 characters (m_length 6) and 8 bytes, 4 units are kept: characters 3 and 4 are
    // reported as removed, m_length becomes 4 and unit 3 becomes the NUL.
    if (keep < m_length * 2) {
        // The caller shrinks the line only after removing its units; keep it terminated.
        NoteReplaced(keep / 2 - 1, m_length - keep / 2, 0);
        m_length = keep / 2;
        block[m_length - 1] = 0;
    }
    if (m_text != s_emptyText)
        CSizeClassPool::Free(m_text);
    m_text = block;
    // The block's real size is stored, not the request, because the check at the top compares it
    // with PoolBlockSizeFor.
    m_capacity = int32_t(CSizeClassPool::BlockSize(block));
    m_flags |= LINE_FLAG_CHANGED;
    return 0;
}

int CEditLine::InsertChars(int column, const WCHAR* text, int n) {
    if (n <= 0)
        return 0;
    if (column < 0)
        column = 0;
    if (column > Length())
        column = Length();
    // Capacity 0 of the shared empty text makes this true for any insertion, so that text is never
    // written to. With m_length 6 and n 10, 32 bytes are needed and 34 are requested.
    if (2 * (m_length + n) >= m_capacity && Resize(2 * (m_length + n) + 2) != 0)
        return 1;
    // m_length counts the NUL, so the terminator moves along with the tail.
    std::memmove(m_text + column + n, m_text + column, size_t(m_length - column) * 2);
    std::memcpy(m_text + column, text, size_t(n) * 2);
    m_length += n;
    NoteReplaced(column, 0, n);
    m_flags |= LINE_FLAG_CHANGED;
    return 0;
}

void CEditLine::DeleteChars(int column, int n) {
    if (column < 0 || column >= Length() || n <= 0)
        return;
    if (n > Length() - column)
        n = Length() - column;
    std::memmove(m_text + column, m_text + column + n, size_t(m_length - column - n) * 2);
    m_length -= n;
    NoteReplaced(column, n, 0);
    m_flags |= LINE_FLAG_CHANGED;
    if (m_capacity - 2 * m_length > 128)
        Resize(2 * m_length + 2); // a failed shrink keeps the larger, still valid buffer
}

// The array itself is kept, so wrapping the line again can reuse it.
void CEditLine::ClearRowStarts() {
    m_rowCount = 1;
}

int CEditLine::AppendRowStart(int offset) {
    // Row 0 begins at offset 0 and is not stored, so a line of m_rowCount rows has one entry
    // fewer. The array grows 4, 8, 16 and so on.
    int used = m_rowCount - 1;
    if (used >= m_rowStartsCapacity) {
        int cap = m_rowStartsCapacity ? m_rowStartsCapacity * 2 : 4;
        auto* rows = static_cast<int32_t*>(g_lineTextPool.Alloc(unsigned(cap) * 4));
        if (!rows)
            return 1;
        if (m_rowStarts) {
            std::memcpy(rows, m_rowStarts, size_t(used) * 4);
            CSizeClassPool::Free(m_rowStarts);
        }
        m_rowStarts = rows;
        m_rowStartsCapacity = cap;
    }
    m_rowStarts[used] = offset;
    m_rowCount++;
    return 0;
}

void CEditLine::NoteReplaced(int column, int removed, int inserted) {
    if (!m_widthBlocks)
        return;
    // Removal is told first, as the insertion column refers to the text without the removed units.
    m_widthBlocks->TextRemoved(column, removed);
    m_widthBlocks->TextInserted(column, inserted);
}

// Only for records that came from New, as the memory goes back to g_lineRecordPool. The pointer
// must not be used afterwards.
void CEditLine::Release() {
    delete m_widthBlocks;
    m_widthBlocks = nullptr;
    if (m_text != s_emptyText)
        CSizeClassPool::Free(m_text);
    if (m_rowStarts)
        CSizeClassPool::Free(m_rowStarts);
    m_text = s_emptyText;
    m_rowStarts = nullptr;
    g_lineRecordPool.Free(this);
}
