// CEditableGridData: cell values, edits with their undo records, sort and filter with undo.
#include "grid/CEditableGridData.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "grid/CGridData_Filter.h"
#include "platform/base/wstr.h"
#include "textutil/CFixedBlockPool.h"
#include "textutil/CUndoHistory.h"

CEditableGridData::CEditableGridData() = default;

CEditableGridData::~CEditableGridData() {
    FreeData();
}

const WCHAR* CEditableGridData::GetCellText(int row, int col) {
    if (!InTable(row) || col < 0 || col >= m_colCount)
        return u"";
    const GridEditRow& rec = RowAt(row);
    if (const WCHAR* entry = CellEntry(rec, col))
        return entry;
    if (rec.flags & GRID_ROW_INSERTED)
        return u"";
    return GetOrgText(row, col);
}

int CEditableGridData::IsCellTextEmpty(int row, int col) {
    if (!InTable(row) || col < 0 || col >= m_colCount)
        return 1;
    const GridEditRow& rec = RowAt(row);
    if (const WCHAR* entry = CellEntry(rec, col))
        return *entry == 0;
    if (rec.flags & GRID_ROW_INSERTED)
        return 1;
    return IsOrgTextEmpty(row, col);
}

int CEditableGridData::IsEditable() {
    return 1;
}

int CEditableGridData::IsCellEditable(int row, int col) {
    if (!InTable(row) || col < 0 || col >= m_colCount || !m_colFlags)
        return 0;
    // A row marked for deletion is read-only until it is brought back: an edit there would
    // never be saved.
    if (IsRowDeleted(row))
        return 0;
    int flags = m_colFlags[col];
    return (flags & GRID_COL_EDITABLE) ||
           ((flags & GRID_COL_EDITABLE_INSERTED) && IsRowInserted(row));
}

int CEditableGridData::SetCellText(int row, int col, const WCHAR* text, int len) {
    if (!IsCellEditable(row, col))
        return 1;
    return SetCellTextUndo(row, col, text, len);
}

int CEditableGridData::SetCellTextUndo(int row, int col, const WCHAR* text, int len) {
    if (!InTable(row) || col < 0 || col >= m_colCount || !m_valuesPool)
        return 1;
    if (!text)
        text = u"";
    if (len < 0)
        len = int(wcslen(text));
    // A cell of a new row that was never set holds no value: any text, the empty one too,
    // fills it (and is saved as it is then drawn).
    if (!IsCellUnfilled(row, col)) {
        if (len == 0) {
            if (IsCellTextEmpty(row, col))
                return 0; // told without reading the text (a fill that empties cells)
        } else {
            const WCHAR* current = GetCellText(row, col);
            if (int(wcsnlen(current, size_t(len) + 1)) == len &&
                wcsncmp(current, text, size_t(len)) == 0)
                return 0;
        }
    }
    if (len > GetMaxTextLen(row, col))
        return 1;
    GridEditRow& rec = RowRef(row);
    if (!EnsureModifiedBits(rec))
        return 1; // no room to mark the cell edited: the edit is refused, nothing recorded
    if (m_fillText && len == m_fillLen && std::equal(text, text + len, m_fillText) &&
        SetFillCell(row, col) == 0)
        return 0;
    if (!OwnValues(rec))
        return 1;
    int code = GRID_UNDO_EDIT_ROW;
    if (IsRowUpdated(row))
        code = IsCellModified(row, col) ? GRID_UNDO_EDIT_CELL : GRID_UNDO_EDIT_NEWCELL;
    CUndoRecord* edit = AddRecord(code, row, col, false);
    if (!edit)
        return 1;
    // The previous entry (none for a cell not edited yet): undo puts exactly it back.
    edit->m_valuePtr = rec.values[col];
    CUndoRecord* value = AddRecord(GRID_UNDO_VALUE, row, col, true);
    static const WCHAR kTerminator[1] = {0};
    if (!value || value->AppendText(text, len) != 0 || value->AppendText(kTerminator, 1) != 0) {
        // Without its value the change cannot be kept: both records become inert markers.
        edit->m_kind = GRID_UNDO_GROUP;
        if (value)
            value->m_kind = GRID_UNDO_GROUP;
        return 1;
    }
    RowRef(row).values[col] = value->m_text;
    SetRowFlags(row, RowRef(row).flags | GRID_ROW_UPDATED);
    SetModifiedBit(row, col, true);
    return 0;
}

namespace {
const int kFillEntryUnits = int(sizeof(GridFillEntry) / sizeof(WCHAR));
// Cells one GRID_UNDO_FILL_CELLS record holds at most: its text is one class block of the
// undo text pool that never grows (a grown one would be a block of its own, and those the pool
// gives back only after a search of its chunk list), so a fill takes a record per 15 cells.
const unsigned kFillRecordBytes = 256;
const int kFillEntriesPerRecord = int(kFillRecordBytes / sizeof(GridFillEntry)) - 1;
} // namespace

void CEditableGridData::SetFillText(const WCHAR* text, int len) {
    m_fillText = text;
    m_fillLen = text ? (len < 0 ? int(wcslen(text)) : len) : 0;
    m_fillValue = nullptr;
}

// The value record that holds the fill's text once for all its cells, made with the fill's
// first record. None when memory is short or no undo group is open.
CUndoRecord* CEditableGridData::FillValue() {
    if (!m_undo || m_undo->GroupDepth() <= 0)
        return nullptr;
    if (m_fillValue)
        return m_fillValue;
    // The text and its terminator, then, at a pointer's alignment, the fill's shared array: an
    // entry per column, each the text. The record's second value is the array's offset.
    constexpr int kPointerUnits = int(sizeof(const WCHAR*) / sizeof(WCHAR));
    const int arrayAt = (m_fillLen + 1 + kPointerUnits - 1) / kPointerUnits * kPointerUnits;
    std::vector<WCHAR> units(size_t(arrayAt) + size_t(m_colCount) * kPointerUnits, 0);
    std::copy(m_fillText, m_fillText + m_fillLen, units.begin());
    CUndoRecord* value = AddRecord(GRID_UNDO_VALUE, -1, -1, false);
    if (!value)
        return nullptr;
    if (value->AppendText(units.data(), int(units.size())) != 0) {
        value->m_kind = GRID_UNDO_GROUP;
        return nullptr;
    }
    // The text moves no more: the entries may point at it.
    WCHAR* array = value->m_text + arrayAt;
    if (reinterpret_cast<uintptr_t>(array) % alignof(const WCHAR*) == 0) {
        for (int c = 0; c < m_colCount; c++)
            reinterpret_cast<const WCHAR**>(array)[c] = value->m_text;
        value->m_value2 = arrayAt;
    }
    m_fillValue = value;
    return m_fillValue;
}

// The shared array of a fill's value record; none for any other record. Rows read it only (a
// row writes into an array of its own, OwnValues).
const WCHAR** CEditableGridData::SharedEntries(const CUndoRecord* value) {
    if (!value || value->m_kind != GRID_UNDO_VALUE || value->m_value1 != -1 || value->m_value2 < 0)
        return nullptr;
    return reinterpret_cast<const WCHAR**>(value->m_text + value->m_value2);
}

// The cell's entry: its edited value, or none for a cell not edited.
const WCHAR* CEditableGridData::CellEntry(const GridEditRow& rec, int col) const {
    if (!rec.values)
        return nullptr;
    if ((rec.flags & kSharedValues) &&
        !(rec.modifiedBits && (rec.modifiedBits[col / 8] >> (col % 8)) & 1))
        return nullptr;
    return rec.values[col];
}

// Gives the row a values array of its own (a copy of the shared one's edited cells); false when
// memory is short (the row is unchanged).
bool CEditableGridData::OwnValues(GridEditRow& rec) {
    if (rec.values && !(rec.flags & kSharedValues))
        return true;
    auto** values = static_cast<const WCHAR**>(m_valuesPool->Alloc());
    if (!values)
        return false;
    std::memset(values, 0, m_valuesPool->BlockStride());
    for (int c = 0; rec.values && c < m_colCount; c++)
        values[c] = CellEntry(rec, c);
    rec.values = values;
    rec.flags &= ~kSharedValues;
    return true;
}

// The fill record the next cell set to the fill text joins: the step's newest record when it
// is one of this fill with room (so each cell's records still replay in the order they were
// made), else a new one. None when memory is short.
CUndoRecord* CEditableGridData::FillRecordToJoin() {
    CUndoRecord* value = FillValue();
    if (!value)
        return nullptr;
    CUndoRecord* current = m_undo->CurrentRecord();
    if (current && current->m_kind == GRID_UNDO_FILL_CELLS && current->m_valuePtr == value &&
        current->m_value2 < kFillEntriesPerRecord)
        return current;
    CUndoRecord* cells = AddRecord(GRID_UNDO_FILL_CELLS, 0, 0, false);
    if (!cells)
        return nullptr;
    cells->m_valuePtr = value;
    if (cells->ReserveText(kFillRecordBytes) != 0) {
        cells->m_kind = GRID_UNDO_GROUP;
        return nullptr;
    }
    return cells;
}

namespace {
// The run a record holds, when it is a run record of the fill whose value record is value.
bool ReadRun(const CUndoRecord* rec, const CUndoRecord* value, GridFillRun* run) {
    if (!rec || !value || rec->m_kind != GRID_UNDO_FILL_RUN || rec->m_valuePtr != value ||
        size_t(rec->m_textLen) * sizeof(WCHAR) < sizeof *run)
        return false;
    std::memcpy(run, rec->m_text, sizeof *run);
    return true;
}
} // namespace

// Adds the cell to the step's newest record when that is a run of this fill and the cell comes
// next in its reading order. A run still in its first row learns its columns from the first
// cell of the next row, which must not lie right of the run's start.
bool CEditableGridData::JoinFillRun(int row, int col) {
    CUndoRecord* current = m_undo && m_undo->GroupDepth() > 0 ? m_undo->CurrentRecord() : nullptr;
    GridFillRun run;
    if (!ReadRun(current, m_fillValue, &run) || run.count == INT_MAX)
        return false;
    if (run.lastCol < 0) {
        const int end = run.col + run.count; // the column after the first row's cells
        if (row == run.row + 1 && col <= run.col) {
            run.firstCol = col;
            run.lastCol = end - 1;
        } else if (row != run.row || col != end) {
            return false;
        }
    } else {
        const long long width = run.lastCol - run.firstCol + 1;
        const long long next = (long long)(run.col - run.firstCol) + run.count;
        if (row != run.row + next / width || col != run.firstCol + next % width)
            return false;
    }
    run.count++;
    std::memcpy(current->m_text, &run, sizeof run);
    return true;
}

// A new run record of this fill holding the cell; false when memory is short.
bool CEditableGridData::StartFillRun(int row, int col) {
    CUndoRecord* value = FillValue();
    CUndoRecord* rec = value ? AddRecord(GRID_UNDO_FILL_RUN, 0, 0, false) : nullptr;
    if (!rec)
        return false;
    rec->m_valuePtr = value;
    const GridFillRun run{row, col, col, -1, 1};
    if (rec->AppendText(reinterpret_cast<const WCHAR*>(&run), int(sizeof run / sizeof(WCHAR))) !=
        0) {
        rec->m_kind = GRID_UNDO_GROUP;
        return false;
    }
    return true;
}

// SetCellTextUndo of a cell set to the fill text (the checks done, the row's blocks there): a
// cell not edited before joins a run record (it gives its fetched value back on undo), any other
// one takes an entry in a fill record; either instead of two records and a copy of the text per
// cell. A row without edits of other texts takes the fill's shared array as its values. 1 when
// it could not be recorded so (nothing changed): the cell then takes the records of its own.
int CEditableGridData::SetFillCell(int row, int col) {
    CUndoRecord* value = FillValue();
    if (!value)
        return 1;
    GridEditRow& rec = RowRef(row);
    const WCHAR** shared = SharedEntries(value);
    const bool share = shared && (!rec.values || rec.values == shared);
    if (!share && !OwnValues(rec))
        return 1;
    const WCHAR* previous = CellEntry(rec, col);
    if (previous || !(JoinFillRun(row, col) || StartFillRun(row, col))) {
        CUndoRecord* cells = FillRecordToJoin();
        if (!cells)
            return 1;
        GridFillEntry entry{row, col, previous};
        if (cells->AppendText(reinterpret_cast<const WCHAR*>(&entry), kFillEntryUnits) != 0)
            return 1;
        cells->m_value2++;
    }
    if (share) {
        rec.values = shared;
        rec.flags |= kSharedValues;
    } else {
        rec.values[col] = value->m_text;
    }
    SetRowFlags(row, rec.flags | GRID_ROW_UPDATED);
    SetModifiedBit(row, col, true);
    return 0;
}

BYTE* CEditableGridData::GetCellExtraData(int row, int col) {
    if (!InTable(row) || col < 0 || col >= m_colCount || m_extraSize <= 0)
        return nullptr;
    BYTE* extra = RowRef(row).extra;
    return extra ? extra + size_t(col) * size_t(m_extraSize) : nullptr;
}

// GetCellExtraData, with the row's extra block made when the row has none yet.
BYTE* CEditableGridData::WritableCellExtra(int row, int col) {
    if (!GetCellExtraData(row, col) && InTable(row) && col >= 0 && col < m_colCount &&
        m_extraSize > 0)
        EnsureRowBlocks(RowRef(row));
    return GetCellExtraData(row, col);
}

void CEditableGridData::SetCellExtraData(int row, int col, const BYTE* bytes) {
    BYTE* extra = WritableCellExtra(row, col);
    if (!extra || !bytes)
        return;
    const int units = (m_extraSize + 1) / 2;
    std::vector<WCHAR> before(size_t(units), 0), after(size_t(units), 0);
    std::memcpy(before.data(), extra, size_t(m_extraSize));
    std::memcpy(after.data(), bytes, size_t(m_extraSize));
    BeginUndoGroup();
    CUndoRecord* b = AddRecord(GRID_UNDO_EXTRA_BEFORE, row, col, false);
    CUndoRecord* a = b ? AddRecord(GRID_UNDO_EXTRA_AFTER, row, col, true) : nullptr;
    if (b && a && b->AppendText(before.data(), units) == 0 &&
        a->AppendText(after.data(), units) == 0) {
        std::memcpy(extra, bytes, size_t(m_extraSize));
    } else {
        // Without both records the change could not be undone: it is not made.
        if (b)
            b->m_kind = GRID_UNDO_GROUP;
        if (a)
            a->m_kind = GRID_UNDO_GROUP;
    }
    EndUndoGroup();
}

int CEditableGridData::FillRange(POINT first, POINT second, const WCHAR* text, int len) {
    return FillRangeCells(first, second, text, len);
}

int CEditableGridData::PasteText(const WCHAR* text, CGridProgress* progress) {
    return PasteTsv(text, true, progress);
}

void CEditableGridData::BeginUndoGroup() {
    if (m_undo)
        m_undo->BeginGroup(0);
}

void CEditableGridData::EndUndoGroup() {
    if (m_undo)
        m_undo->EndGroup();
}

// A deferred group: its records stay outside the ring until it ends, so a discarded one leaves
// every step, redo steps included, where it was.
void CEditableGridData::BeginStoppableGroup() {
    if (m_undo)
        m_undo->BeginGroup(1);
}

void CEditableGridData::DiscardUndoGroup() {
    if (!m_undo)
        return;
    std::vector<CUndoRecord*> chain; // newest first
    for (CUndoRecord* r = m_undo->CurrentRecord(); r; r = r->m_prev)
        chain.push_back(r);
    // Only the outermost deferred group is taken back (its head carries the deferred mark);
    // anything else ends as EndUndoGroup would.
    if (m_undo->GroupDepth() == 1 && !chain.empty() && chain.back()->m_textLen != 0) {
        for (CUndoRecord* r : chain)
            ReplayRecord(r, false);
        for (CUndoRecord* r : chain)
            r->m_kind = GRID_UNDO_GROUP; // a group of markers only is dropped at its end
    }
    m_undo->EndGroup();
}

CUndoHistory* CEditableGridData::GetUndoHistory() {
    return m_undo;
}
int CEditableGridData::CanUndo() {
    return m_undo && m_undo->CanUndo();
}
int CEditableGridData::CanRedo() {
    return m_undo && m_undo->CanRedo();
}

int CEditableGridData::IsModified() {
    CUndoRecord* rec = m_undo ? m_undo->CurrentRecord() : nullptr;
    return rec && rec->m_step != 0;
}

int CEditableGridData::GetRowHeaderWidth() {
    return 7;
}

const WCHAR* CEditableGridData::GetRowHeaderText(int row) {
    return MarkedRowHeaderText(row);
}

void CEditableGridData::SortData(const int* keyCols, const int* dirs, int keyCount) {
    if (!m_undo || m_rowCount == 0)
        return;
    std::vector<int> order;
    try {
        ComputeSortOrder(keyCols, dirs, keyCount, m_rowCount, order);
    } catch (const std::bad_alloc&) {
        return; // nothing moved
    }
    SortInOrder(order);
}

void CEditableGridData::SortInOrder(const std::vector<int>& order) {
    if (!m_undo || m_rowCount == 0 || order.size() != size_t(m_rowCount))
        return;
    BeginUndoGroup();
    AddRecord(GRID_UNDO_SORT_BEGIN, 0, 0, false);
    CUndoRecord* rec = AddRecord(GRID_UNDO_SORT_ORDER, m_rowCount, 0, false);
    const int units = int(order.size() * sizeof(int) / sizeof(WCHAR));
    if (rec && rec->ReserveText(unsigned(units + 1) * sizeof(WCHAR)) == 0 &&
        rec->AppendText(reinterpret_cast<const WCHAR*>(order.data()), units) == 0 &&
        ApplyOrder(order.data(), int(order.size()), false)) {
        RebuildFilterMap();
    } else if (rec) {
        rec->m_kind = GRID_UNDO_GROUP; // the order could not be kept: the rows stay
    }
    AddRecord(GRID_UNDO_SORT_END, 0, 0, false);
    EndUndoGroup();
}

// Moves the rows into order (place i receives row order[i]), or back with inverse.
bool CEditableGridData::ApplyOrder(const int* order, int count, bool inverse) {
    if (count != m_rowCount)
        return false;
    std::vector<GridEditRow> moved;
    try {
        moved.resize(static_cast<size_t>(count));
    } catch (const std::bad_alloc&) {
        return false; // the rows stay where they are
    }
    MoveGap(m_rowCount);
    for (int i = 0; i < count; i++) {
        if (inverse)
            moved[size_t(order[i])] = m_rows[i];
        else
            moved[size_t(i)] = m_rows[order[i]];
    }
    std::copy(moved.begin(), moved.end(), m_rows);
    return true;
}

void CEditableGridData::RebuildFilterMap() {
    if (m_filtering && m_filterView)
        m_filterView->RebuildRowMap();
}

int CEditableGridData::SetFilter(int col, const WCHAR* pattern, int matchCase, int matchWidth,
                                 int regex, int* matchedRows, CString* errorText, int requireMatch,
                                 CGridProgress* progress) {
    // The filter on now, kept for undo before the new one replaces it.
    std::vector<char> previous;
    if (m_filtering && m_filterView && m_filterView->GetCond()) {
        const GridFilterCond* cond = m_filterView->GetCond();
        previous.assign(reinterpret_cast<const char*>(cond),
                        reinterpret_cast<const char*>(cond) + cond->size);
    }
    bool made = false;
    CGridData_Filter* view = EnsureFilterView(&made);
    if (!view) {
        if (errorText)
            *errorText = u"malloc error (CGridData_Filter::FilterData)";
        return 1;
    }
    // A failed or stopped filter changes nothing and records nothing: the previous filter
    // stays on.
    if (int failed = view->FilterData(col, pattern, matchCase, matchWidth, regex, matchedRows,
                                      errorText, requireMatch, progress)) {
        if (made)
            DeleteFilterView();
        return failed;
    }
    BeginUndoGroup();
    if (!previous.empty())
        AddFilterRecord(GRID_UNDO_FILTER_CLEAR,
                        reinterpret_cast<const GridFilterCond*>(previous.data()),
                        int(previous.size()));
    m_filtering = 1;
    MoveCursorAfterFilter(col);
    AddFilterRecord(GRID_UNDO_FILTER_SET, view->GetCond(), view->GetCond()->size);
    EndUndoGroup();
    return 0;
}

void CEditableGridData::ClearFilter() {
    if (!m_filtering)
        return;
    if (m_filterView && m_filterView->GetCond())
        AddFilterRecord(GRID_UNDO_FILTER_CLEAR, m_filterView->GetCond(),
                        m_filterView->GetCond()->size);
    CGridData::ClearFilter();
}
