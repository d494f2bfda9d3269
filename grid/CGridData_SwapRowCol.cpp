// CGridData_SwapRowCol: the transposed view's delegations and its cursor in step.
#include "grid/CGridData_SwapRowCol.h"

#include <algorithm>
#include <cstdlib>

#include "platform/base/wformat.h"
#include "platform/base/wstr.h"

namespace {
// Stands in while no model is attached: a table without rows and columns.
class EmptyGridData : public CGridData {
public:
    int GetColCount() override { return 0; }
    int GetRowCount() override { return 0; }
    const WCHAR* GetCellText(int, int) override { return u""; }
    const WCHAR* GetColName(int) override { return u""; }
};

// Lets the delegations below run without a null test of their own: with no model attached they
// reach the empty table. It is static so that the returned reference outlives the call.
CGridData& Inner(CGridData* inner) {
    static EmptyGridData empty;
    return inner ? *inner : empty;
}
} // namespace

// View columns are inner rows and view rows are inner columns, so a view cursor at row 2, column 7
// becomes inner row 7, column 2. Editing calls run this first, since the inner model works with
// its own cursor, and ViewCursorFromInner afterwards. If either coordinate is negative, the inner
// cursor is left alone.
void CGridData_SwapRowCol::InnerCursorFromView() {
    if (m_cursorCol >= 0 && m_cursorRow >= 0)
        Inner(m_inner).MoveCursorTo(m_cursorCol, m_cursorRow);
}

// Copies the position unchecked, so a -1 in the inner cursor reaches the view as well.
void CGridData_SwapRowCol::ViewCursorFromInner() {
    m_cursorCol = Inner(m_inner).m_cursorRow;
    m_cursorRow = Inner(m_inner).m_cursorCol;
}

int CGridData_SwapRowCol::GetColCount() {
    return Inner(m_inner).GetRowCount();
}
int CGridData_SwapRowCol::GetRowCount() {
    return Inner(m_inner).GetColCount();
}
// The arguments change places: view cell (2, 7) is inner cell (7, 2). The other calls that take a
// cell turn it the same way.
const WCHAR* CGridData_SwapRowCol::GetCellText(int row, int col) {
    return Inner(m_inner).GetCellText(col, row);
}
int CGridData_SwapRowCol::IsCellTextEmpty(int row, int col) {
    return Inner(m_inner).IsCellTextEmpty(col, row);
}
const WCHAR* CGridData_SwapRowCol::GetDispText(int row, int col) {
    return Inner(m_inner).GetDispText(col, row);
}
const WCHAR* CGridData_SwapRowCol::GetCopyText(int row, int col) {
    return Inner(m_inner).GetCopyText(col, row);
}
int CGridData_SwapRowCol::IsNull(int row, int col) {
    return Inner(m_inner).IsNull(col, row);
}

// Columns are numbered from 1, so column 0 is "1". The text lives in one member buffer that the
// next call overwrites, so a caller needing two names must copy the first.
const WCHAR* CGridData_SwapRowCol::GetColName(int col) {
    swprintf_s(m_rowHeaderText, u"%d", col + 1);
    return m_rowHeaderText;
}

int CGridData_SwapRowCol::GetColDataSize(int) {
    return 100;
}
int CGridData_SwapRowCol::IsTextCell(int row, int col) {
    return Inner(m_inner).IsTextCell(col, row);
}
int CGridData_SwapRowCol::IsEditable() {
    return Inner(m_inner).IsEditable();
}
int CGridData_SwapRowCol::GetMaxTextLen(int row, int col) {
    return Inner(m_inner).GetMaxTextLen(col, row);
}

CString CGridData_SwapRowCol::GetErrorMessage() {
    return Inner(m_inner).GetErrorMessage();
}

// Here row counts inner rows, which the view shows as columns, so nothing is turned.
int CGridData_SwapRowCol::InsertRows(int row, int count) {
    InnerCursorFromView();
    int result = Inner(m_inner).InsertRows(row, count);
    ViewCursorFromInner();
    // Inserted inner rows are new columns of the view, so the widths are brought up to date only
    // after the insertion.
    EnsureColWidths();
    return result;
}

// As in InsertRows, both bounds are inner rows and pass through unturned.
int CGridData_SwapRowCol::DeleteRows(int firstRow, int lastRow) {
    InnerCursorFromView();
    int result = Inner(m_inner).DeleteRows(firstRow, lastRow);
    ViewCursorFromInner();
    return result;
}

int CGridData_SwapRowCol::DeleteEmptyRows(int all) {
    return Inner(m_inner).DeleteEmptyRows(all);
}

int CGridData_SwapRowCol::FillRange(POINT first, POINT second, const WCHAR* text, int len) {
    InnerCursorFromView();
    // The corners come in reading order of the view, whose columns (the inner rows) may run
    // right to left; the inner model fills rows only downwards from its first corner.
    const LONG innerRow1 = std::min(first.x, second.x), innerRow2 = std::max(first.x, second.x);
    // In a POINT, x is the column and y the row. View corners (x 6, y 1) and (x 3, y 4) become
    // inner corners (x 1, y 3) and (x 4, y 6): inner columns 1 to 4, inner rows 3 to 6.
    int result =
        Inner(m_inner).FillRange(POINT{first.y, innerRow1}, POINT{second.y, innerRow2}, text, len);
    ViewCursorFromInner();
    return result;
}

int CGridData_SwapRowCol::SetCellText(int row, int col, const WCHAR* text, int len) {
    InnerCursorFromView();
    int result = Inner(m_inner).SetCellText(col, row, text, len);
    ViewCursorFromInner();
    return result;
}

int CGridData_SwapRowCol::IsCellEditable(int row, int col) {
    return Inner(m_inner).IsCellEditable(col, row);
}
void CGridData_SwapRowCol::BeginUndoGroup() {
    Inner(m_inner).BeginUndoGroup();
}
void CGridData_SwapRowCol::EndUndoGroup() {
    Inner(m_inner).EndUndoGroup();
}
void CGridData_SwapRowCol::BeginStoppableGroup() {
    Inner(m_inner).BeginStoppableGroup();
}
void CGridData_SwapRowCol::DiscardUndoGroup() {
    Inner(m_inner).DiscardUndoGroup();
}
CUndoHistory* CGridData_SwapRowCol::GetUndoHistory() {
    return Inner(m_inner).GetUndoHistory();
}
// The three row state queries take an inner row, that is, a column of the view; unlike the cell
// queries they have no second index to swap with.
int CGridData_SwapRowCol::IsRowInserted(int row) {
    return Inner(m_inner).IsRowInserted(row);
}
int CGridData_SwapRowCol::IsRowUpdated(int row) {
    return Inner(m_inner).IsRowUpdated(row);
}
int CGridData_SwapRowCol::IsRowDeleted(int row) {
    return Inner(m_inner).IsRowDeleted(row);
}
int CGridData_SwapRowCol::IsCellModified(int row, int col) {
    return Inner(m_inner).IsCellModified(col, row);
}
int CGridData_SwapRowCol::IsCellUnfilled(int row, int col) {
    return Inner(m_inner).IsCellUnfilled(col, row);
}
int CGridData_SwapRowCol::CanUndo() {
    return Inner(m_inner).CanUndo();
}
int CGridData_SwapRowCol::CanRedo() {
    return Inner(m_inner).CanRedo();
}

// The step may leave the inner cursor elsewhere, so the view takes its position from there
// afterwards.
int CGridData_SwapRowCol::Undo() {
    InnerCursorFromView();
    int result = Inner(m_inner).Undo();
    ViewCursorFromInner();
    return result;
}

int CGridData_SwapRowCol::Redo() {
    InnerCursorFromView();
    int result = Inner(m_inner).Redo();
    ViewCursorFromInner();
    return result;
}

int CGridData_SwapRowCol::PasteText(const WCHAR* text, CGridProgress* progress) {
    return PasteTsv(text, false, progress);
}
int CGridData_SwapRowCol::CanInsertRows() {
    return Inner(m_inner).CanInsertRows();
}
int CGridData_SwapRowCol::CanDeleteRow(int row) {
    return Inner(m_inner).CanDeleteRow(row);
}
const WCHAR* CGridData_SwapRowCol::GetOrgText(int row, int col) {
    return Inner(m_inner).GetOrgText(col, row);
}
int CGridData_SwapRowCol::GetRowHeaderWidth() {
    return m_rowHeaderWidth;
}
const WCHAR* CGridData_SwapRowCol::GetRowHeaderText(int row) {
    return Inner(m_inner).GetColName(row);
}

// Only the cell is turned; the row and column name reported back are the inner model's.
void CGridData_SwapRowCol::GetCellPlace(int row, int col, int& shownRow, CString& colName) {
    Inner(m_inner).GetCellPlace(col, row, shownRow, colName);
}

// The start and found columns are inner columns, so to the view they are row numbers.
int CGridData_SwapRowCol::FindColumn(int startCol, int* foundCol, int dir, DWORD options,
                                     const WCHAR* pattern, int includeStart, RegexProgram* prog) {
    return Inner(m_inner).FindColumn(startCol, foundCol, dir, options, pattern, includeStart, prog);
}

// The view's column comes from the inner cursor's row, so this asks whether the inner row was set
// when the cursors were last matched.
int CGridData_SwapRowCol::HasCursor() {
    return m_cursorCol != -1;
}
// Reordering the rows of this view would mean reordering the inner columns, so both sort calls
// leave everything as it is.
void CGridData_SwapRowCol::SortData(const int*, const int*, int) {}
void CGridData_SwapRowCol::SortInOrder(const std::vector<int>&) {}

// Measures the header column from the inner column names, with 6 as the minimum, and returns
// whether the inner model is editable, not the width. A longest name of 10 gives 12 in an editable
// model and 10 otherwise.
int CGridData_SwapRowCol::RecalcRowHeaderWidth(int dropWidths) {
    // Pointer and count are reset together, so that EnsureColWidths does not meet a freed array
    // with an old count.
    if (dropWidths) {
        std::free(m_colWidths);
        m_colWidths = nullptr;
        m_colWidthCount = 0;
    }
    EnsureColWidths();
    int width = 6;
    const int rows = GetRowCount();
    for (int r = 0; r < rows; r++) {
        const WCHAR* name = GetRowHeaderText(r);
        // The length is in WCHAR units, not in drawn width, and a null name counts as 0.
        width = std::max(width, name ? int(wcslen(name)) : 0);
    }
    int editable = Inner(m_inner).IsEditable();
    m_rowHeaderWidth = width + (editable ? 2 : 0);
    return editable;
}
