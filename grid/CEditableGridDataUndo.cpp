// CEditableGridData: writing undo records and replaying them for undo and redo.
//
// After replaying a cell record the cell's modified bit is whether the cell holds an edited
// value, and the row's updated flag whether any of its cells does, so a row counted as updated
// always has a modified cell, also when the edit was made in a deleted or inserted row.
#include "grid/CEditableGridData.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "grid/CGridData_Filter.h"
#include "textutil/CFixedBlockPool.h"
#include "textutil/CUndoHistory.h"

CUndoRecord* CEditableGridData::AddRecord(int kind, int value1, int value2, bool chain) {
    if (!m_undo || m_undo->NewRecord(kind, chain ? 1 : 0) != 0)
        return nullptr;
    CUndoRecord* rec = m_undo->CurrentRecord();
    rec->m_value1 = value1;
    rec->m_value2 = value2;
    return rec;
}

CUndoRecord* CEditableGridData::AddFilterRecord(int kind, const GridFilterCond* cond, int bytes) {
    CUndoRecord* rec = AddRecord(kind, 0, 0, false);
    if (!rec)
        return nullptr;
    const int units = bytes / int(sizeof(WCHAR));
    if (rec->ReserveText(unsigned(units + 1) * sizeof(WCHAR)) != 0 ||
        rec->AppendText(reinterpret_cast<const WCHAR*>(cond), units) != 0) {
        rec->m_kind = GRID_UNDO_GROUP;
        return nullptr;
    }
    return rec;
}

void CEditableGridData::AddCursorRecord() {
    AddRecord(GRID_UNDO_CURSOR, m_cursorRow, m_cursorCol, false);
}

int CEditableGridData::Undo() {
    if (!m_undo)
        return 1;
    m_undo->SetCurrentKind(0);
    if (!m_undo->CanUndo())
        return 1;
    std::vector<CUndoRecord*> step;
    for (CUndoRecord* r = m_undo->SlotRecord(m_undo->CurrentSlot()); r; r = r->m_next)
        step.push_back(r);
    for (auto it = step.rbegin(); it != step.rend(); ++it)
        ReplayRecord(*it, false);
    m_undo->SetCurrentSlot(m_undo->SlotBefore(m_undo->CurrentSlot()));
    m_undo->SetCurrentRecord(m_undo->SlotRecord(m_undo->CurrentSlot()));
    return 0;
}

int CEditableGridData::Redo() {
    if (!m_undo)
        return 1;
    m_undo->SetCurrentKind(0);
    const int next = m_undo->SlotAfter(m_undo->CurrentSlot());
    if (!m_undo->SlotRecord(next))
        return 1;
    m_undo->SetCurrentSlot(next);
    m_undo->SetCurrentRecord(m_undo->SlotRecord(next));
    for (CUndoRecord* r = m_undo->SlotRecord(next); r; r = r->m_next)
        ReplayRecord(r, true);
    return 0;
}

void CEditableGridData::ReplayEdit(CUndoRecord* rec, bool redo) {
    const WCHAR* entry = static_cast<const WCHAR*>(rec->m_valuePtr);
    if (redo) {
        CUndoRecord* value = rec->m_next;
        if (!value || value->m_kind != GRID_UNDO_VALUE)
            return;
        entry = value->m_text;
    }
    SetCellEntry(rec->m_value1, rec->m_value2, entry);
}

// The cells of a fill record: undo puts each one's previous entry back, last cell first; redo
// sets them to the text of the fill's value record (earlier in the same step), first cell first.
void CEditableGridData::ReplayFill(CUndoRecord* rec, bool redo) {
    auto* value = static_cast<const CUndoRecord*>(rec->m_valuePtr);
    const int count = rec->m_value2;
    if (!value || value->m_kind != GRID_UNDO_VALUE || count < 0 ||
        size_t(rec->m_textLen) * sizeof(WCHAR) < size_t(count) * sizeof(GridFillEntry))
        return;
    const char* entries = reinterpret_cast<const char*>(rec->m_text);
    for (int k = 0; k < count; k++) {
        const int i = redo ? k : count - 1 - k;
        GridFillEntry e;
        std::memcpy(&e, entries + size_t(i) * sizeof e, sizeof e);
        SetCellEntry(e.row, e.col, redo ? value->m_text : e.previous, SharedEntries(value));
    }
}

// The cells of a run record: undo gives each its fetched value back, last cell first; redo sets
// them to the fill's text, first cell first.
void CEditableGridData::ReplayFillRun(CUndoRecord* rec, bool redo) {
    auto* value = static_cast<const CUndoRecord*>(rec->m_valuePtr);
    if (!value || value->m_kind != GRID_UNDO_VALUE ||
        size_t(rec->m_textLen) * sizeof(WCHAR) < sizeof(GridFillRun))
        return;
    GridFillRun run;
    std::memcpy(&run, rec->m_text, sizeof run);
    const int width = run.lastCol < 0 ? INT_MAX : run.lastCol - run.firstCol + 1;
    const int firstCol = run.lastCol < 0 ? run.col : run.firstCol;
    const WCHAR** shared = SharedEntries(value);
    for (int k = 0; k < run.count; k++) {
        const long long i = redo ? k : run.count - 1 - k;
        const long long offset = (long long)(run.col - firstCol) + i;
        SetCellEntry(int(run.row + offset / width), int(firstCol + offset % width),
                     redo ? value->m_text : nullptr, shared);
    }
}

// Makes entry (nullptr: not edited) the cell's value, with its modified bit and row flag. The
// entry of a fill's cell comes with the fill's shared array: a row without edits of other texts
// takes that array instead of one of its own.
void CEditableGridData::SetCellEntry(int row, int col, const WCHAR* entry, const WCHAR** shared) {
    if (!InTable(row) || col < 0 || col >= m_colCount)
        return;
    GridEditRow& r = RowRef(row);
    if (!r.values && !entry)
        return;
    const bool sharedNow = (r.flags & kSharedValues) != 0;
    if (entry && shared && entry == shared[0] && (!r.values || r.values == shared)) {
        r.values = shared;
        r.flags |= kSharedValues;
    } else if (!(sharedNow && (!entry || entry == r.values[0]))) {
        if (!OwnValues(r))
            return;
        r.values[col] = entry;
    }
    MoveCursorTo(row, col);
    SetModifiedBit(row, col, entry != nullptr);
    int flags = r.flags & ~GRID_ROW_UPDATED;
    if (RowHasModifiedCell(row))
        flags |= GRID_ROW_UPDATED;
    else if (flags & kSharedValues) {
        r.values = nullptr; // no cell reads the shared array any more
        flags &= ~kSharedValues;
    }
    SetRowFlags(row, flags);
}

void CEditableGridData::ReplayRemoveInserted(CUndoRecord* rec, bool redo) {
    const int row = rec->m_value1;
    if (rec->m_textLen * sizeof(WCHAR) < sizeof(GridEditRow))
        return;
    if (!redo) {
        GridEditRow kept;
        std::memcpy(&kept, rec->m_text, sizeof kept);
        if (row < 0 || row > m_rowCount || !InsertRecord(row, kept))
            return;
        MoveCursorTo(row, rec->m_value2);
        return;
    }
    if (!InTable(row))
        return;
    std::memcpy(rec->m_text, &RowRef(row), sizeof(GridEditRow)); // the blocks the row has now
    RemoveRecord(row);
    m_cursorRow = m_rowCount > 0 ? std::max(row - 1, 0) : -1;
    m_cursorCol = rec->m_value2;
}

void CEditableGridData::ReplayInsertRows(CUndoRecord* rec, bool redo) {
    const int row = rec->m_value1;
    const int count = int(reinterpret_cast<intptr_t>(rec->m_valuePtr));
    if (redo) {
        InsertRowsAfter(row, count);
        m_cursorCol = rec->m_value2;
        return;
    }
    for (int i = 0; i < count && InTable(row + 1); i++) {
        GridEditRow removed = RemoveRecord(row + 1);
        FreeRowBlocks(removed);
    }
    MoveCursorTo(row, rec->m_value2);
}

void CEditableGridData::ReplayOrder(CUndoRecord* rec, bool inverse) {
    const size_t rows = size_t(std::max(rec->m_value1, 0));
    if (size_t(rec->m_textLen) * sizeof(WCHAR) != rows * sizeof(int))
        return;
    try {
        std::vector<int> order(rows);
        std::memcpy(order.data(), rec->m_text, rows * sizeof(int));
        ApplyOrder(order.data(), int(rows), inverse);
    } catch (const std::bad_alloc&) {
        // no memory to move the rows: they stay
    }
}

// Plays one record back: undo (redo false) or redo. Most kinds do the same both ways; the
// one-sided kinds (extra data before/after, sort begin/end) act only in their own direction,
// and the filter records set on one side what they clear on the other.
void CEditableGridData::ReplayRecord(CUndoRecord* rec, bool redo) {
    switch (rec->m_kind) {
    case GRID_UNDO_EDIT_ROW:
    case GRID_UNDO_EDIT_NEWCELL:
    case GRID_UNDO_EDIT_CELL:
        ReplayEdit(rec, redo);
        break;
    case GRID_UNDO_FILL_CELLS:
        ReplayFill(rec, redo);
        break;
    case GRID_UNDO_FILL_RUN:
        ReplayFillRun(rec, redo);
        break;
    case GRID_UNDO_EXTRA_BEFORE:
    case GRID_UNDO_EXTRA_AFTER:
        if ((rec->m_kind == GRID_UNDO_EXTRA_AFTER) != redo)
            break;
        if (BYTE* extra = WritableCellExtra(rec->m_value1, rec->m_value2)) {
            MoveCursorTo(rec->m_value1, rec->m_value2);
            std::memcpy(extra, rec->m_text, size_t(m_extraSize));
        }
        break;
    case GRID_UNDO_DELETE_ROW:
        if (InTable(rec->m_value1)) {
            MoveCursorTo(rec->m_value1, rec->m_value2);
            SetRowFlags(rec->m_value1, RowRef(rec->m_value1).flags ^ GRID_ROW_DELETED);
        }
        break;
    case GRID_UNDO_REMOVE_INSERTED:
        ReplayRemoveInserted(rec, redo);
        break;
    case GRID_UNDO_INSERT_ROWS:
        ReplayInsertRows(rec, redo);
        break;
    case GRID_UNDO_SWAP_ROWS:
        if (InTable(rec->m_value1) && InTable(rec->m_value2))
            std::swap(RowRef(rec->m_value1), RowRef(rec->m_value2));
        break;
    case GRID_UNDO_SORT_BEGIN:
    case GRID_UNDO_SORT_END:
        if ((rec->m_kind == GRID_UNDO_SORT_END) == redo)
            RebuildFilterMap();
        break;
    case GRID_UNDO_SORT_ORDER:
        ReplayOrder(rec, !redo);
        break;
    case GRID_UNDO_CURSOR:
        m_cursorRow = rec->m_value1;
        m_cursorCol = rec->m_value2;
        break;
    case GRID_UNDO_FILTER_SET:
    case GRID_UNDO_FILTER_CLEAR:
        if ((rec->m_kind == GRID_UNDO_FILTER_SET) == redo)
            RestoreGridDataFilterCond(this, reinterpret_cast<const GridFilterCond*>(rec->m_text),
                                      rec->m_textLen * int(sizeof(WCHAR)), nullptr);
        else
            CGridData::ClearFilter();
        break;
    default: // markers and values
        break;
    }
}
