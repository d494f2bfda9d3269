// CEditableGridData: the gap array of row records, row states and the row operations.
#include "grid/CEditableGridData.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/base/memmap.h"
#include "platform/base/sysservices.h"
#include "textutil/CFixedBlockPool.h"
#include "textutil/CUndoHistory.h"

namespace {
// Keeps the table's rows as GridEditRow records in one array with a gap, so that inserts and
// removals near one place move few records. Positions below m_gapStart lie before the gap and the
// others after it, and m_rowCount plus the gap length equals m_capacity. A record points to blocks
// from three pools: modified bits, edited values and extra bytes. The row operations write an undo
// record beside each change, so that the step can be replayed. The inserted, deleted and updated
// counters follow the flags, so flags that affect them must change through InsertRecord,
// RemoveRecord or SetRowFlags.
const int kBlocksPerChunk = 100;
const int kLargeCapacity = 1048576;

// The three tests put a row in at most one counter: deleted wins over inserted, and inserted over
// updated. A row with both the inserted and the deleted flag counts as deleted only.
bool CountsInserted(int flags) {
    return (flags & GRID_ROW_INSERTED) && !(flags & GRID_ROW_DELETED);
}
bool CountsDeleted(int flags) {
    return (flags & GRID_ROW_DELETED) != 0;
}
bool CountsUpdated(int flags) {
    return (flags & GRID_ROW_UPDATED) && !(flags & (GRID_ROW_DELETED | GRID_ROW_INSERTED));
}
} // namespace

// Drops the old table first, then builds the new one; returns 0, or 1 with everything freed when
// memory runs short. Negative sizes count as 0.
int CEditableGridData::InitData(int rows, int cols) {
    FreeData();
    rows = std::max(rows, 0);
    cols = std::max(cols, 0);
    m_undo = new (std::nothrow) CUndoHistory(2147483647);
    // The spare rows become the first gap: 1000 rows with 50 spare give capacity 1050 and a gap
    // from 1000 to 1050.
    int capacity = rows + m_spareRows;
    if (capacity <= 0)
        capacity = 256;
    m_rows = static_cast<GridEditRow*>(std::malloc(sizeof(GridEditRow) * size_t(capacity)));
    // Every record is written right below: its pages are mapped in one request, not one fault
    // a page (a million rows are 32 MB of fresh memory).
    if (m_rows)
        PrefaultForWrite(m_rows, sizeof(GridEditRow) * size_t(rows));
    if (!m_undo || !m_rows) {
        FreeData();
        return 1;
    }
    m_capacity = capacity;
    m_gapStart = 0;
    m_gapEnd = capacity;
    m_colCount = cols;
    if (cols > 0) {
        // One bit a column, rounded up to bytes and at least 4: 10 columns need 2 bytes and get 4,
        // 100 columns get 13.
        m_bitsPool =
            new (std::nothrow) CFixedBlockPool(std::max((cols + 7) / 8, 4), kBlocksPerChunk);
        m_valuesPool = new (std::nothrow)
            CFixedBlockPool(std::max(sizeof(WCHAR*) * size_t(cols), size_t(4)), kBlocksPerChunk);
        if (m_extraSize > 0)
            m_extraPool = new (std::nothrow) CFixedBlockPool(
                std::max(size_t(cols) * size_t(m_extraSize), size_t(4)), kBlocksPerChunk);
        m_colFlags = static_cast<int*>(std::malloc(sizeof(int) * size_t(cols)));
        if (!m_bitsPool || !m_valuesPool || (m_extraSize > 0 && !m_extraPool) || !m_colFlags) {
            FreeData();
            return 1;
        }
        for (int c = 0; c < cols; c++)
            m_colFlags[c] = 7;
    }
    for (int r = 0; r < rows; r++) {
        // Loaded rows start without blocks. A row that is never edited therefore costs only its
        // record.
        if (!NewRowRecord(m_rows[r], r, 0, false)) {
            FreeData();
            return 1;
        }
    }
    m_rowCount = rows;
    m_gapStart = rows;
    EnsureColWidths();
    return 0;
}

void CEditableGridData::FreeData() {
    // Taken before the pointers are cleared; an object that held nothing skips the call at the
    // end.
    const bool released = m_rows || m_undo;
    std::free(m_rows);
    m_rows = nullptr;
    m_rowCount = m_capacity = m_gapStart = m_gapEnd = 0;
    std::free(m_colFlags);
    m_colFlags = nullptr;
    if (m_undo) {
        m_undo->FreeAll();
        delete m_undo;
        m_undo = nullptr;
    }
    delete m_bitsPool;
    delete m_valuesPool;
    delete m_extraPool;
    m_bitsPool = m_valuesPool = m_extraPool = nullptr;
    m_colCount = 0;
    m_insertedCount = m_deletedCount = m_updatedCount = 0;
    if (released)
        ReturnFreedMemory(); // the chunks of a long session's history, back to the system
}

bool CEditableGridData::NewRowRecord(GridEditRow& rec, int dataRow, int flags, bool withBlocks) {
    rec = GridEditRow{dataRow, flags, nullptr, nullptr, nullptr};
    // A failure leaves rec filled in, with null for the blocks it did not get, so FreeRowBlocks
    // can take it.
    return !withBlocks || EnsureRowBlocks(rec);
}

bool CEditableGridData::EnsureModifiedBits(GridEditRow& rec) {
    // Without columns there is no pool, and the call succeeds with modifiedBits still null.
    // Callers that write bits must test the pointer too.
    if (m_bitsPool && !rec.modifiedBits) {
        rec.modifiedBits = static_cast<BYTE*>(m_bitsPool->Alloc());
        if (!rec.modifiedBits)
            return false;
        std::memset(rec.modifiedBits, 0, m_bitsPool->BlockStride());
    }
    return true;
}

bool CEditableGridData::EnsureRowBlocks(GridEditRow& rec) {
    if (!EnsureModifiedBits(rec))
        return false;
    if (m_extraPool && !rec.extra) {
        rec.extra = static_cast<BYTE*>(m_extraPool->Alloc());
        if (!rec.extra)
            return false; // the bits block stays, zeroed, and is freed with the row
        std::memset(rec.extra, 0, m_extraPool->BlockStride());
    }
    return true;
}

void CEditableGridData::FreeRowBlocks(GridEditRow& rec) {
    if (m_bitsPool)
        m_bitsPool->Free(rec.modifiedBits);
    if (m_valuesPool && !(rec.flags & kSharedValues)) // a shared array is its fill's
        m_valuesPool->Free(const_cast<WCHAR**>(rec.values));
    // The flag describes the values pointer and goes with it; left set, it would keep a later
    // array of the row's own from being given back to the pool.
    rec.flags &= ~kSharedValues;
    if (m_extraPool)
        m_extraPool->Free(rec.extra);
    rec.modifiedBits = nullptr;
    rec.values = nullptr;
    rec.extra = nullptr;
}

// Makes pos, from 0 to m_rowCount, the number of records before the gap. With capacity 8 and a gap
// from 3 to 6, MoveGap(1) shifts records 1 and 2 to slots 4 and 5, and the gap becomes 1 to 4.
void CEditableGridData::MoveGap(int pos) {
    const int gap = m_gapEnd - m_gapStart;
    // Nothing has to be copied here: an empty gap can be placed anywhere by its indexes alone.
    if (gap == 0 || pos == m_gapStart) {
        m_gapEnd = pos + gap;
        m_gapStart = pos;
        return;
    }
    if (pos < m_gapStart)
        std::memmove(m_rows + pos + gap, m_rows + pos,
                     sizeof(GridEditRow) * size_t(m_gapStart - pos));
    else
        std::memmove(m_rows + m_gapStart, m_rows + m_gapEnd,
                     sizeof(GridEditRow) * size_t(pos - m_gapStart));
    m_gapStart = pos;
    m_gapEnd = pos + gap;
}

bool CEditableGridData::EnsureCapacity() {
    if (m_rowCount + m_growthMargin < m_capacity)
        return true;
    // Starts at 256 and doubles up to 1048576 records; from there it grows by that fixed amount,
    // so 2097152 becomes 3145728, not 4194304.
    int grown = m_capacity == 0                ? 256
                : m_capacity >= kLargeCapacity ? m_capacity + kLargeCapacity
                                               : m_capacity * 2;
    // With the gap at the end, the memory realloc adds simply lengthens it. If realloc fails, the
    // old array and its indexes are still valid.
    MoveGap(m_rowCount);
    auto* rows =
        static_cast<GridEditRow*>(std::realloc(m_rows, sizeof(GridEditRow) * size_t(grown)));
    if (!rows)
        return false;
    m_rows = rows;
    m_capacity = grown;
    m_gapEnd = grown;
    return true;
}

// Puts rec before the present row number row; m_rowCount appends. On false the caller still owns
// the record's blocks.
bool CEditableGridData::InsertRecord(int row, const GridEditRow& rec) {
    if (!m_rows || !EnsureCapacity())
        return false;
    MoveGap(row);
    m_rows[m_gapStart++] = rec;
    m_rowCount++;
    m_insertedCount += CountsInserted(rec.flags);
    m_deletedCount += CountsDeleted(rec.flags);
    m_updatedCount += CountsUpdated(rec.flags);
    return true;
}

// The slot joins the gap and the blocks pass to the caller, which must free them or keep the
// record.
GridEditRow CEditableGridData::RemoveRecord(int row) {
    MoveGap(row);
    GridEditRow rec = m_rows[m_gapEnd++];
    m_rowCount--;
    m_insertedCount -= CountsInserted(rec.flags);
    m_deletedCount -= CountsDeleted(rec.flags);
    m_updatedCount -= CountsUpdated(rec.flags);
    return rec;
}

void CEditableGridData::SetRowFlags(int row, int flags) {
    GridEditRow& rec = RowRef(row);
    // Each counter moves by new state minus old, so rec.flags must be overwritten last. Deleting
    // an updated row gives deleted +1 and updated -1.
    m_insertedCount += int(CountsInserted(flags)) - int(CountsInserted(rec.flags));
    m_deletedCount += int(CountsDeleted(flags)) - int(CountsDeleted(rec.flags));
    m_updatedCount += int(CountsUpdated(flags)) - int(CountsUpdated(rec.flags));
    rec.flags = flags;
}

bool CEditableGridData::RowHasModifiedCell(int row) const {
    const GridEditRow& rec = RowAt(row);
    if (!rec.modifiedBits)
        return false;
    for (int i = 0; i < (m_colCount + 7) / 8; i++)
        if (rec.modifiedBits[i])
            return true;
    return false;
}

void CEditableGridData::SetModifiedBit(int row, int col, bool on) {
    GridEditRow& rec = RowRef(row);
    // Clearing a bit in a row without a block has nothing to do, so no block is allocated for it.
    if (!rec.modifiedBits && (!on || !EnsureModifiedBits(rec) || !rec.modifiedBits))
        return;
    // Column 10 is bit 2 of byte 1, mask 4.
    BYTE bit = BYTE(1u << (col % 8));
    if (on)
        rec.modifiedBits[col / 8] |= bit;
    else
        rec.modifiedBits[col / 8] &= BYTE(~bit);
}

int CEditableGridData::GetDataRow(int row) const {
    return RowAt(row).dataRow;
}
int CEditableGridData::GetRowCount() {
    return m_rowCount;
}
int CEditableGridData::IsRowInserted(int row) {
    return CountsInserted(RowAt(row).flags);
}
int CEditableGridData::IsRowUpdated(int row) {
    return CountsUpdated(RowAt(row).flags);
}
int CEditableGridData::IsRowDeleted(int row) {
    return CountsDeleted(RowAt(row).flags);
}
int CEditableGridData::HasRowStates() {
    return 1;
}
int CEditableGridData::IsRowMarked(int row) {
    return (RowAt(row).flags & GRID_ROW_MARKED) != 0;
}

void CEditableGridData::ClearRowMark(int row) {
    if (InTable(row))
        RowRef(row).flags &= ~GRID_ROW_MARKED;
}

void CEditableGridData::SetRowMark(int row) {
    if (InTable(row))
        RowRef(row).flags |= GRID_ROW_MARKED;
}

int CEditableGridData::IsCellModified(int row, int col) {
    const GridEditRow& rec = RowAt(row);
    if (col < 0 || col >= m_colCount || !rec.modifiedBits)
        return 0;
    return (rec.modifiedBits[col / 8] >> (col % 8)) & 1;
}

int CEditableGridData::IsCellUnfilled(int row, int col) {
    return InTable(row) && col >= 0 && col < m_colCount && IsRowInserted(row) &&
           !IsCellModified(row, col);
}

int CEditableGridData::IsRowEmpty(int row) {
    const int cols = GetColCount();
    for (int c = 0; c < cols; c++)
        if (!IsNull(row, c))
            return 0;
    return 1;
}

int CEditableGridData::CanInsertRows() {
    return m_canInsertRows;
}

int CEditableGridData::CanDeleteRow(int row) {
    if (!InTable(row))
        return 0;
    // A row that was inserted here can be taken out again even where the table's own rows may not
    // be deleted.
    return IsRowInserted(row) ? 1 : m_canDeleteRows;
}

// Inserts up to count empty inserted rows after row; the cursor goes to the last one. Returns
// how many were inserted (fewer when memory ran short).
int CEditableGridData::InsertRowsAfter(int row, int count) {
    int done = 0;
    for (; done < count; done++) {
        GridEditRow rec;
        // A new row has no data row behind it, hence -1.
        if (!NewRowRecord(rec, -1, GRID_ROW_INSERTED))
            break;
        if (!InsertRecord(row + 1 + done, rec)) {
            // No row took the record, so its blocks would be lost if they were not returned here.
            FreeRowBlocks(rec);
            break;
        }
        m_cursorRow = row + 1 + done;
    }
    return done;
}

int CEditableGridData::InsertRows(int row, int count) {
    if (!m_rows || count <= 0)
        return 0;
    // -1 inserts before the first row; a row past the end appends.
    row = std::clamp(row, -1, m_rowCount - 1);
    BeginUndoGroup();
    int inserted = InsertRowsAfter(row, count);
    if (inserted > 0) {
        CUndoRecord* rec = AddRecord(GRID_UNDO_INSERT_ROWS, row, m_cursorCol, false);
        // The pointer field carries the number really inserted, not an address; ReplayInsertRows
        // turns it back into a count.
        if (rec)
            rec->m_valuePtr = reinterpret_cast<const void*>(intptr_t(inserted));
    }
    EndUndoGroup();
    return 0;
}

// Returns 0 when done or when there is no such row, 1 when no undo record could be written; the
// row is then unchanged.
int CEditableGridData::ToggleRowDelete(int row) {
    if (m_rowCount == 0 || !InTable(row))
        return 0;
    if (IsRowInserted(row)) {
        // The removed record (with its blocks) is kept in the undo record, so that undo puts
        // back the very row, its values and extra bytes included; its blocks are not reused
        // while data lasts. Its cells are left as they are: emptying them first would take two
        // undo records and a text a cell (4 GB for 100,000 new rows of 200 columns).
        CUndoRecord* rec = AddRecord(GRID_UNDO_REMOVE_INSERTED, row, m_cursorCol, false);
        GridEditRow removed = RowRef(row);
        // The record's bytes are stored as text: 32 bytes are 16 WCHAR units. ReplayRemoveInserted
        // copies them back.
        if (!rec || rec->AppendText(reinterpret_cast<const WCHAR*>(&removed),
                                    int(sizeof(GridEditRow) / sizeof(WCHAR))) != 0) {
            if (rec)
                rec->m_kind = GRID_UNDO_GROUP;
            return 1;
        }
        RemoveRecord(row);
        m_cursorRow = m_rowCount > 0 ? std::max(row - 1, 0) : -1;
        return 0;
    }
    // The flag is flipped, so a second call restores the row, and undo and redo can both do the
    // same flip.
    int flags = RowRef(row).flags ^ GRID_ROW_DELETED;
    if (!AddRecord(GRID_UNDO_DELETE_ROW, row, m_cursorCol, false))
        return 1;
    SetRowFlags(row, flags);
    return 0;
}

int CEditableGridData::DeleteRows(int firstRow, int lastRow) {
    if (m_rowCount == 0)
        return 0;
    if (firstRow > lastRow)
        std::swap(firstRow, lastRow);
    firstRow = std::max(firstRow, 0);
    lastRow = std::min(lastRow, m_rowCount - 1);
    BeginUndoGroup();
    // Undo plays a step from its last record to its first, so this one comes last and returns the
    // cursor to where it stood.
    CUndoRecord* cursor = AddRecord(GRID_UNDO_CURSOR, m_cursorRow, m_cursorCol, false);
    int toggled = 0;
    // Goes from the bottom up because an inserted row is really removed, which renumbers the rows
    // below it but not those still to come.
    for (int r = lastRow; r >= firstRow; r--)
        toggled += ToggleRowDelete(r) == 0;
    EndRowToggles(cursor, toggled);
    return 0;
}

// Closes the group of a row deletion: with no row toggled (every one refused, or none empty)
// its opening cursor record becomes a marker, so the group records nothing and leaves no step
// that would count as an edit.
void CEditableGridData::EndRowToggles(CUndoRecord* cursor, int toggled) {
    // The closing cursor record serves redo, which plays it last.
    if (toggled > 0)
        AddCursorRecord();
    else if (cursor)
        cursor->m_kind = GRID_UNDO_GROUP;
    EndUndoGroup();
}

int CEditableGridData::DeleteEmptyRows(int all) {
    if (m_rowCount == 0)
        return 0;
    int toggled = 0;
    BeginUndoGroup();
    CUndoRecord* cursor = AddRecord(GRID_UNDO_CURSOR, m_cursorRow, m_cursorCol, false);
    for (int r = m_rowCount - 1; r >= 0; r--) {
        // Deleted rows are skipped because a toggle would restore them. Unless all is set, only
        // inserted rows qualify.
        if (IsRowDeleted(r) || !IsRowEmpty(r) || (!all && !IsRowInserted(r)))
            continue;
        if (ToggleRowDelete(r) == 0)
            toggled++;
    }
    EndRowToggles(cursor, toggled);
    return toggled;
}

void CEditableGridData::SwapRows(int rowA, int rowB) {
    if (!InTable(rowA) || !InTable(rowB) || rowA == rowB)
        return;
    if (!AddRecord(GRID_UNDO_SWAP_ROWS, rowA, rowB, false))
        return;
    // The whole records change places, blocks and flags included, so the counters stay right and
    // the same swap undoes it.
    std::swap(RowRef(rowA), RowRef(rowB));
}
