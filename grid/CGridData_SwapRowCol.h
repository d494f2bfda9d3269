// CGridData_SwapRowCol: another model shown with rows and columns exchanged.
//
// A view row is an inner column and a view column an inner row. Cell operations go to the
// inner model exchanged; whole-row operations take inner rows already (the grid window passes
// them so) and go unchanged. Operations that move the inner cursor keep both cursors in step.
#pragma once

#include "grid/CGridData.h"

class CGridData_SwapRowCol : public CGridData {
public:
    CGridData_SwapRowCol() = default;

    // Shows inner (not owned) and shares its display settings; nullptr detaches.
    void SetInner(CGridData* inner) {
        m_inner = inner;
        m_dispData = inner ? inner->GetDispData() : &m_ownDispData;
    }
    CGridData* GetInner() { return m_inner; }

    int GetColCount() override;
    int GetRowCount() override;
    const WCHAR* GetCellText(int row, int col) override;
    const WCHAR* GetDispText(int row, int col) override;
    const WCHAR* GetCopyText(int row, int col) override;
    int IsNull(int row, int col) override;
    int IsCellTextEmpty(int row, int col) override;
    const WCHAR* GetColName(int col) override;
    int GetColDataSize(int col) override;
    int IsTextCell(int row, int col) override;
    int IsEditable() override;
    int GetMaxTextLen(int row, int col) override;
    int InsertRows(int row, int count) override;
    int DeleteRows(int firstRow, int lastRow) override;
    int DeleteEmptyRows(int all) override;
    int FillRange(POINT first, POINT second, const WCHAR* text, int len) override;
    int SetCellText(int row, int col, const WCHAR* text, int len) override;
    int IsCellEditable(int row, int col) override;
    void BeginUndoGroup() override;
    void EndUndoGroup() override;
    void BeginStoppableGroup() override;
    void DiscardUndoGroup() override;
    CUndoHistory* GetUndoHistory() override;
    int IsRowInserted(int row) override;
    int IsRowUpdated(int row) override;
    int IsRowDeleted(int row) override;
    int IsCellModified(int row, int col) override;
    int IsCellUnfilled(int row, int col) override;
    int CanUndo() override;
    int CanRedo() override;
    int Undo() override;
    int Redo() override;
    int PasteText(const WCHAR* text, CGridProgress* progress = nullptr) override;
    int CanInsertRows() override;
    int CanDeleteRow(int row) override;
    const WCHAR* GetOrgText(int row, int col) override;
    int GetRowHeaderWidth() override;
    const WCHAR* GetRowHeaderText(int row) override;
    void GetCellPlace(int row, int col, int& shownRow, CString& colName) override;
    int FindColumn(int startCol, int* foundCol, int dir, DWORD options, const WCHAR* pattern,
                   int includeStart, RegexProgram* prog) override;
    int HasCursor() override;
    void SortData(const int* keyCols, const int* dirs, int keyCount) override;
    void SortInOrder(const std::vector<int>& order) override;
    CString GetErrorMessage() override;

    // Rebuilds the column widths (dropping them first when asked) and the row-header width;
    // returns whether the inner model is editable.
    int RecalcRowHeaderWidth(int dropWidths);

private:
    void InnerCursorFromView();
    void ViewCursorFromInner();

    int m_rowHeaderWidth = 6;
    CGridData* m_inner = nullptr;
};
