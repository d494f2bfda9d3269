// CEditableGridData: the editable model: row records with states and edited values, and undo.
//
// Rows are kept in a gap array of GridEditRow records. An edited value lives in the text of the
// undo record that set it; the row's value entry points there, and undo puts the previous entry
// back, so no row points at the text of a step that was undone. A fill's rows may share one
// values array, kept in the fill's value record (kSharedValues below). Where the fetched values
// come from (GetOrgText, the column list) is the derived model's business.
#pragma once

#include "grid/CGridData.h"

class CUndoHistory;
class CFixedBlockPool;
struct CUndoRecord;
struct GridFilterCond;

// clang-format off
enum {
    GRID_ROW_UPDATED  = 1,
    GRID_ROW_DELETED  = 2,
    GRID_ROW_INSERTED = 4,
    GRID_ROW_MARKED   = 8,
};

// Operation codes of the model's undo records.
enum {
    GRID_UNDO_GROUP            = 0,
    GRID_UNDO_EDIT_ROW         = 1,
    GRID_UNDO_EDIT_NEWCELL     = 2,
    GRID_UNDO_EDIT_CELL        = 3,
    GRID_UNDO_VALUE            = 4,
    GRID_UNDO_FILL_CELLS       = 5, // cells set to the text of a value record of the same
                                    // step (m_valuePtr): a GridFillEntry per cell in its text
    GRID_UNDO_FILL_RUN         = 6, // as GRID_UNDO_FILL_CELLS for a run of cells none of which
                                    // was edited before: one GridFillRun in its text
    GRID_UNDO_EXTRA_BEFORE     = 8,
    GRID_UNDO_EXTRA_AFTER      = 9,
    GRID_UNDO_DELETE_ROW       = 10,
    GRID_UNDO_REMOVE_INSERTED  = 11,
    GRID_UNDO_INSERT_ROWS      = 20,
    GRID_UNDO_SWAP_ROWS        = 30,
    GRID_UNDO_SORT_BEGIN       = 31,
    GRID_UNDO_SORT_END         = 32,
    GRID_UNDO_SORT_ORDER       = 33, // the order before a sort, one int per row
    GRID_UNDO_CURSOR           = 40,
    GRID_UNDO_FILTER_SET       = 50,
    GRID_UNDO_FILTER_CLEAR     = 51,
};

// Column flags.
enum {
    GRID_COL_EDITABLE          = 1, // editable in every row
    GRID_COL_EDITABLE_INSERTED = 4, // editable in inserted rows
};
// clang-format on

struct GridEditRow {
    int dataRow;        // index in the data as loaded; -1 for an inserted row
    int flags;          // GRID_ROW_*
    BYTE* modifiedBits; // bit col % 8 of byte col / 8: the cell was edited; none: no bit set
    const WCHAR**
        values;  // one entry per column, nullptr = not edited; nullptr until the first edit
    BYTE* extra; // extra-size bytes per cell, or nullptr
};

// One cell of a GRID_UNDO_FILL_CELLS record: the cell and its value entry before the fill.
struct GridFillEntry {
    int row;
    int col;
    const WCHAR* previous;
};

// The cells of a GRID_UNDO_FILL_RUN record: count cells in reading order from (row, col) within
// the columns firstCol..lastCol, none of them edited before the fill (undo gives each back its
// fetched value). lastCol is -1 while the run is still in its first row (firstCol is then col).
struct GridFillRun {
    int row;
    int col;
    int firstCol;
    int lastCol;
    int count;
};

class CEditableGridData : public CGridData {
public:
    CEditableGridData();
    ~CEditableGridData() override;

    int GetRowCount() override;
    const WCHAR* GetCellText(int row, int col) override;
    int IsEditable() override;
    int InsertRows(int row, int count) override;
    int DeleteRows(int firstRow, int lastRow) override;
    int DeleteEmptyRows(int all) override;
    int FillRange(POINT first, POINT second, const WCHAR* text, int len) override;
    int SetCellText(int row, int col, const WCHAR* text, int len) override;
    int IsCellTextEmpty(int row, int col) override;
    int IsCellEditable(int row, int col) override;
    void BeginUndoGroup() override;
    void SetFillText(const WCHAR* text, int len) override;
    void EndUndoGroup() override;
    void BeginStoppableGroup() override;
    void DiscardUndoGroup() override;
    CUndoHistory* GetUndoHistory() override;
    int IsRowInserted(int row) override;
    int IsRowUpdated(int row) override;
    int IsRowDeleted(int row) override;
    int IsCellModified(int row, int col) override;
    // An inserted row's cell that no edit has set (setting it to the empty text fills it).
    int IsCellUnfilled(int row, int col) override;
    int IsRowEmpty(int row) override;
    int CanUndo() override;
    int CanRedo() override;
    int Undo() override;
    int Redo() override;
    int PasteText(const WCHAR* text, CGridProgress* progress = nullptr) override;
    int CanInsertRows() override;
    int CanDeleteRow(int row) override;
    int GetRowHeaderWidth() override;
    const WCHAR* GetRowHeaderText(int row) override;
    void SortData(const int* keyCols, const int* dirs, int keyCount) override;
    void SortInOrder(const std::vector<int>& order) override;
    int SetFilter(int col, const WCHAR* pattern, int matchCase, int matchWidth, int regex,
                  int* matchedRows, CString* errorText, int requireMatch,
                  CGridProgress* progress = nullptr) override;
    void ClearFilter() override;
    int HasRowStates() override;
    void ClearRowMark(int row) override;
    void SetRowMark(int row) override;
    int IsRowMarked(int row) override;
    void SwapRows(int rowA, int rowB) override;

    virtual int GetKeyColumnCount() = 0;
    // 1 when a step is done that undo could take back (a filter or a sort counts).
    virtual int IsModified();
    virtual int SetCellTextUndo(int row, int col, const WCHAR* text, int len);
    virtual int ToggleRowDelete(int row);

    // Builds the rows of new data (every row as loaded, no state); 0, or 1 when memory is short.
    int InitData(int rows, int cols);
    void FreeData();
    // The cell's extra bytes, or nullptr when the row has none.
    BYTE* GetCellExtraData(int row, int col);
    // Stores extra-size bytes into the cell, with undo records.
    void SetCellExtraData(int row, int col, const BYTE* bytes);

    // The row's index in the data as loaded; -1 for an inserted row or a row outside the table.
    int GetDataRow(int row) const;
    int GetRowFlags(int row) const { return RowAt(row).flags & ~kSharedValues; }
    int GetInsertedCount() const { return m_insertedCount; }
    int GetDeletedCount() const { return m_deletedCount; }
    int GetUpdatedCount() const { return m_updatedCount; }
    int GetDataColCount() const { return m_colCount; }

protected:
    int m_canInsertRows = 0;
    int m_canDeleteRows = 0;
    int* m_colFlags = nullptr;
    int m_extraSize = 0;

private:
    // A row flag of the model's own (GetRowFlags leaves it out): the row's values entry is the
    // shared array of a fill (every entry the fill's text, kept in the fill's value record), and
    // only the cells whose modified bit is set read it. A row whose edits are all cells of one
    // fill (the Delete key over a column) so needs no array of its own.
    static constexpr int kSharedValues = 0x100;

    bool InTable(int row) const { return row >= 0 && row < m_rowCount; }
    int ArrayIndex(int row) const { return row < m_gapStart ? row : row + (m_gapEnd - m_gapStart); }
    // Reads go through RowAt (rows outside the table read as no row); writes through RowRef.
    const GridEditRow& RowAt(int row) const {
        return InTable(row) ? m_rows[ArrayIndex(row)] : m_outRow;
    }
    GridEditRow& RowRef(int row) { return m_rows[ArrayIndex(row)]; } // row must be in the table

    // Row storage (CEditableGridDataRows.cpp).
    void MoveGap(int pos);
    bool EnsureCapacity();
    // A fetched row gets its modified-bits block on its first change and its extra block on the
    // first change of a cell's extra bytes (most rows of a large table are never edited, and an
    // edit seldom sets extra bytes; a row without the block reads zero bytes); an inserted row
    // gets both at once.
    bool NewRowRecord(GridEditRow& rec, int dataRow, int flags, bool withBlocks = true);
    bool EnsureModifiedBits(GridEditRow& rec); // false when memory ran out
    bool EnsureRowBlocks(GridEditRow& rec);    // both blocks; false when memory ran out
    BYTE* WritableCellExtra(int row, int col);
    void FreeRowBlocks(GridEditRow& rec);
    bool InsertRecord(int row, const GridEditRow& rec);
    GridEditRow RemoveRecord(int row);
    void SetRowFlags(int row, int flags);
    bool RowHasModifiedCell(int row) const;
    void SetModifiedBit(int row, int col, bool on);
    int InsertRowsAfter(int row, int count);
    void EndRowToggles(CUndoRecord* cursor, int toggled);

    // Undo records (CEditableGridDataUndo.cpp).
    CUndoRecord* AddRecord(int kind, int value1, int value2, bool chain);
    CUndoRecord* AddFilterRecord(int kind, const GridFilterCond* cond, int bytes);
    void AddCursorRecord();
    int SetFillCell(int row, int col);
    bool JoinFillRun(int row, int col);
    bool StartFillRun(int row, int col);
    CUndoRecord* FillValue();
    CUndoRecord* FillRecordToJoin();
    void ReplayFill(CUndoRecord* rec, bool redo);
    void ReplayFillRun(CUndoRecord* rec, bool redo);
    void SetCellEntry(int row, int col, const WCHAR* entry, const WCHAR** shared = nullptr);
    const WCHAR* CellEntry(const GridEditRow& rec, int col) const;
    bool OwnValues(GridEditRow& rec);
    static const WCHAR** SharedEntries(const CUndoRecord* value);
    void ReplayRecord(CUndoRecord* rec, bool redo);
    void ReplayEdit(CUndoRecord* rec, bool redo);
    void ReplayRemoveInserted(CUndoRecord* rec, bool redo);
    void ReplayInsertRows(CUndoRecord* rec, bool redo);
    void ReplayOrder(CUndoRecord* rec, bool inverse);
    bool ApplyOrder(const int* order, int count, bool inverse);
    void RebuildFilterMap();

    CUndoHistory* m_undo = nullptr;
    CFixedBlockPool* m_bitsPool = nullptr;
    CFixedBlockPool* m_valuesPool = nullptr;
    CFixedBlockPool* m_extraPool = nullptr;
    int m_colCount = 0;
    int m_insertedCount = 0;
    int m_deletedCount = 0;
    int m_updatedCount = 0;
    GridEditRow m_outRow = {-1, 0, nullptr, nullptr, nullptr};
    GridEditRow* m_rows = nullptr;
    int m_rowCount = 0;
    int m_capacity = 0;
    int m_gapStart = 0;
    int m_gapEnd = 0;
    int m_growthMargin = 2;
    int m_spareRows = 100;
    const WCHAR* m_fillText = nullptr; // while a range is filled (SetFillText)
    int m_fillLen = 0;
    CUndoRecord* m_fillValue = nullptr; // the value record of the fill on now, once made
};
