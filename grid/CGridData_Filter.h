// CGridData_Filter: the rows of an inner model whose text in one column matches a pattern.
//
// Two row spaces meet here: a view row indexes the filtered list, an inner row the model
// beneath. A view row outside the list maps to no row (-1), which every model reads as an
// empty row without state and ignores on writes. The view belongs to the model it filters.
#pragma once

#include <vector>

#include "grid/CGridData.h"
#include "grid/GridFilterCond.h"

class CGridData_Filter : public CGridData {
public:
    explicit CGridData_Filter(CGridData* inner);
    ~CGridData_Filter() override;

    int GetColCount() override;
    int GetRowCount() override;
    const WCHAR* GetCellText(int row, int col) override;
    const WCHAR* GetDispText(int row, int col) override;
    const WCHAR* GetCopyText(int row, int col) override;
    int IsNull(int row, int col) override;
    int IsCellTextEmpty(int row, int col) override;
    const WCHAR* GetColName(int col) override;
    int GetColDataSize(int col) override;
    int GetColDecimals(int col) override;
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
    void SetFillText(const WCHAR* text, int len) override;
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
    const WCHAR* GetOrgText(int row, int col) override;
    int GetRowHeaderWidth() override;
    const WCHAR* GetRowHeaderText(int row) override;
    void SetColWidth(int col, int width) override;
    int GetColWidth(int col) override;
    void SortData(const int* keyCols, const int* dirs, int keyCount) override;
    CGridData* GetSortModel() override;
    void SortInOrder(const std::vector<int>& order) override;
    CString GetErrorMessage() override;

    // Kept for the interface's sake; always fails with a message.
    virtual int FilterData(int col, const WCHAR* pattern, int matchCase, int matchWidth, int regex,
                           int* matchedRows, CString* errorText);

    // Tests every inner row; on failure the view keeps its rows and condition. 0 done / 1.
    // A pattern too complex for a row's text fails with REGEX_TOO_COMPLEX_TEXT. Under progress
    // each row tested is a step; stopped by the user, 2 with the view as it was.
    int FilterData(int col, const WCHAR* pattern, int matchCase, int matchWidth, int regex,
                   int* matchedRows, CString* errorText, int requireMatch,
                   CGridProgress* progress = nullptr);
    void MarkRows();
    void RebuildRowMap();
    void SyncCursor();

    // The inner row a view row stands for, or -1 outside the list.
    int ViewToInnerRow(int viewRow) const {
        return (m_cond && viewRow >= 0 && viewRow < m_rowCount) ? m_rowMap[viewRow] : -1;
    }
    // The view row showing an inner row, or -1 when the row is filtered out.
    int InnerToViewRow(int innerRow) const;
    CGridData* GetInner() { return m_inner; }
    const GridFilterCond* GetCond() const { return m_cond; }
    // Takes over cond (the view's rows follow it) and marks its rows in the inner model.
    void SetCond(GridFilterCond* cond);

private:
    void AfterInnerSort();
    int RunInStep(bool redo);
    const WCHAR* MatchRows(RegexProgram* prog, int col, std::vector<int>& matches,
                           CGridProgressScope& progress);

    CGridData* m_inner;
    int m_rowCount = 0;
    int* m_rowMap = nullptr;
    GridFilterCond* m_cond = nullptr;
};

// Puts back a filter from a condition block of condBytes bytes (a copy kept for undo).
int RestoreGridDataFilterCond(CGridData* model, const GridFilterCond* cond, int condBytes,
                              CString* errorText);
