// CGridData_Filter: the filtered view, and the filter operations of the model it belongs to.
#include "grid/CGridData_Filter.h"

#include <algorithm>
#include <new>
#include <vector>

#include "grid/GridProgress.h"
#include "grid/GridRegex.h"
#include "platform/base/wstr.h"

namespace {
// Presents the rows of an inner model whose text in one column matches a pattern, and sets, clears
// and restores that filter on the owning model. A row map held with the filter condition turns
// view rows into inner rows; cell calls go through it, while column facts and the undo history
// come straight from the inner model. FilterData tests the inner rows and hands a finished
// condition to SetCond, which swaps the map and marks the listed rows in a model with row states.
// After a sort, those marks rebuild the map; without row states the filter is run again.
void SetError(CString* errorText, const WCHAR* text) {
    if (errorText)
        *errorText = text;
}
} // namespace

// The view starts without a condition, so it has no rows and each view row maps to -1 until
// SetCond runs. A null inner model is accepted here, but the forwarding methods other than
// GetColCount need a real one.
CGridData_Filter::CGridData_Filter(CGridData* inner) : m_inner(inner) {
    if (inner) {
        m_dispData = inner->GetDispData();
        m_widthOwner = inner;
    }
}

// The row map points at the condition's rows, so it needs no free of its own. The inner model is
// not owned and stays alive.
CGridData_Filter::~CGridData_Filter() {
    GridFilterCond::Free(m_cond);
}

int CGridData_Filter::GetColCount() {
    return m_inner ? m_inner->GetColCount() : 0;
}
int CGridData_Filter::GetRowCount() {
    return m_rowCount;
}
// With a map of {2, 5, 9}, view row 1 reads inner row 5, and view row 3 lies past the list and is
// passed on as -1. The other cell and row getters translate the same way; the column stays as it
// is.
const WCHAR* CGridData_Filter::GetCellText(int row, int col) {
    return m_inner->GetCellText(ViewToInnerRow(row), col);
}
const WCHAR* CGridData_Filter::GetDispText(int row, int col) {
    return m_inner->GetDispText(ViewToInnerRow(row), col);
}
const WCHAR* CGridData_Filter::GetCopyText(int row, int col) {
    return m_inner->GetCopyText(ViewToInnerRow(row), col);
}
int CGridData_Filter::IsNull(int row, int col) {
    return m_inner->IsNull(ViewToInnerRow(row), col);
}
int CGridData_Filter::IsCellTextEmpty(int row, int col) {
    return m_inner->IsCellTextEmpty(ViewToInnerRow(row), col);
}
const WCHAR* CGridData_Filter::GetColName(int col) {
    return m_inner->GetColName(col);
}
int CGridData_Filter::GetColDataSize(int col) {
    return m_inner->GetColDataSize(col);
}
int CGridData_Filter::GetColDecimals(int col) {
    return m_inner->GetColDecimals(col);
}
int CGridData_Filter::IsTextCell(int row, int col) {
    return m_inner->IsTextCell(ViewToInnerRow(row), col);
}
int CGridData_Filter::IsEditable() {
    return m_inner->IsEditable();
}
int CGridData_Filter::GetMaxTextLen(int row, int col) {
    return m_inner->GetMaxTextLen(ViewToInnerRow(row), col);
}
CString CGridData_Filter::GetErrorMessage() {
    return m_inner->GetErrorMessage();
}
// Rows cannot be added or removed through the view. These three calls return 1, as SetCellText
// does for a row outside the list, and leave the inner model and the row map alone.
int CGridData_Filter::InsertRows(int, int) {
    return 1;
}
int CGridData_Filter::DeleteRows(int, int) {
    return 1;
}
int CGridData_Filter::DeleteEmptyRows(int) {
    return 1;
}
// The rectangle is not forwarded whole, because neighbouring view rows can lie apart in the inner
// model: with a map of {2, 5}, view rows 0 to 1 would otherwise cover the hidden rows 3 and 4 too.
int CGridData_Filter::FillRange(POINT first, POINT second, const WCHAR* text, int len) {
    return FillRangeCells(first, second, text, len);
}
// The new text is not tested against the pattern here, so an edited row keeps its place in the
// list even if it no longer matches.
int CGridData_Filter::SetCellText(int row, int col, const WCHAR* text, int len) {
    int inner = ViewToInnerRow(row);
    if (inner < 0)
        return 1;
    return m_inner->SetCellText(inner, col, text, len);
}
int CGridData_Filter::IsCellEditable(int row, int col) {
    int inner = ViewToInnerRow(row);
    return inner < 0 ? 0 : m_inner->IsCellEditable(inner, col);
}
void CGridData_Filter::BeginUndoGroup() {
    m_inner->BeginUndoGroup();
}
void CGridData_Filter::SetFillText(const WCHAR* text, int len) {
    m_inner->SetFillText(text, len);
}
void CGridData_Filter::EndUndoGroup() {
    m_inner->EndUndoGroup();
}
void CGridData_Filter::BeginStoppableGroup() {
    m_inner->BeginStoppableGroup();
}
void CGridData_Filter::DiscardUndoGroup() {
    m_inner->DiscardUndoGroup();
}
CUndoHistory* CGridData_Filter::GetUndoHistory() {
    return m_inner->GetUndoHistory();
}
int CGridData_Filter::IsRowInserted(int row) {
    return m_inner->IsRowInserted(ViewToInnerRow(row));
}
int CGridData_Filter::IsRowUpdated(int row) {
    return m_inner->IsRowUpdated(ViewToInnerRow(row));
}
int CGridData_Filter::IsRowDeleted(int row) {
    return m_inner->IsRowDeleted(ViewToInnerRow(row));
}
int CGridData_Filter::IsCellModified(int row, int col) {
    return m_inner->IsCellModified(ViewToInnerRow(row), col);
}
int CGridData_Filter::IsCellUnfilled(int row, int col) {
    return m_inner->IsCellUnfilled(ViewToInnerRow(row), col);
}
int CGridData_Filter::CanUndo() {
    return m_inner->CanUndo();
}
int CGridData_Filter::CanRedo() {
    return m_inner->CanRedo();
}
int CGridData_Filter::PasteText(const WCHAR* text, CGridProgress* progress) {
    return PasteTsv(text, true, progress);
}
const WCHAR* CGridData_Filter::GetOrgText(int row, int col) {
    return m_inner->GetOrgText(ViewToInnerRow(row), col);
}
int CGridData_Filter::GetRowHeaderWidth() {
    return 7;
}

const WCHAR* CGridData_Filter::GetRowHeaderText(int row) {
    return MarkedRowHeaderText(row);
}

void CGridData_Filter::SetColWidth(int col, int width) {
    m_inner->SetColWidth(col, width);
}
int CGridData_Filter::GetColWidth(int col) {
    return m_inner->GetColWidth(col);
}

int CGridData_Filter::Undo() {
    return RunInStep(false);
}
int CGridData_Filter::Redo() {
    return RunInStep(true);
}

// The inner model undoes in its own row numbers, so the view cursor is translated before the step
// and fetched back after it. With a map of {2, 5, 9}, view row 1 becomes inner row 5; if the step
// leaves the inner cursor on row 9, the view ends on row 2.
int CGridData_Filter::RunInStep(bool redo) {
    // A negative cursor row or column means there is no position to hand over, and the inner
    // cursor stays where it was.
    if (m_cursorRow >= 0 && m_cursorCol >= 0)
        m_inner->MoveCursorTo(ViewToInnerRow(m_cursorRow), m_cursorCol);
    int result = redo ? m_inner->Redo() : m_inner->Undo();
    SyncCursor();
    return result;
}

CGridData* CGridData_Filter::GetSortModel() {
    return m_inner->GetSortModel();
}

// The sort moves rows in the inner model, so the row map holds positions of the old order until
// AfterInnerSort has run.
void CGridData_Filter::SortInOrder(const std::vector<int>& order) {
    m_inner->SortInOrder(order);
    AfterInnerSort();
}

void CGridData_Filter::SortData(const int* keyCols, const int* dirs, int keyCount) {
    m_inner->SortData(keyCols, dirs, keyCount);
    AfterInnerSort();
}

// The rows of the view in the inner model's new order.
void CGridData_Filter::AfterInnerSort() {
    // Marks move along with their rows, so the list can be rebuilt without testing any text, and
    // edited rows stay in it. Without row states the pattern is tested again, and edited rows may
    // drop out or come in.
    if (m_inner->HasRowStates()) {
        RebuildRowMap();
        return;
    }
    if (!m_cond)
        return;
    GridFilterCond cond = *m_cond; // FilterData replaces the block
    // The re-run passes 0 for requireMatch, so a filter that now matches nothing leaves an empty
    // view instead of failing.
    int matched = 0;
    CString error;
    // Texts edited since the filter was set may be too much for its pattern; the view then
    // keeps its rows, and the user must hear that they were not filtered again.
    if (FilterData(cond.column, cond.pattern, cond.matchCase, cond.matchWidth, cond.regex, &matched,
                   &error, 0) != 0 &&
        error == REGEX_TOO_COMPLEX_TEXT)
        GridReportTooComplex();
}

// Only the overload with requireMatch filters, so callers inside must pass that argument even when
// it is 0, as AfterInnerSort does.
int CGridData_Filter::FilterData(int, const WCHAR*, int, int, int, int*, CString* errorText) {
    SetError(errorText, u"DO NOT USE CGridData_Filter::FilterData");
    return 1;
}

// Searches the list from the front, so the cost grows with the rows shown. With a map of {2, 5,
// 9}, inner row 5 gives 1 and inner row 4 gives -1.
int CGridData_Filter::InnerToViewRow(int innerRow) const {
    if (!m_cond)
        return -1;
    const int* begin = m_rowMap;
    const int* end = begin + m_rowCount;
    const int* it = std::find(begin, end, innerRow);
    return it == end ? -1 : int(it - begin);
}

// The old block is freed first, so cond must not be the block the view already holds. Null is
// allowed and leaves a view without rows.
void CGridData_Filter::SetCond(GridFilterCond* cond) {
    GridFilterCond::Free(m_cond);
    m_cond = cond;
    m_rowCount = cond ? cond->rowCount : 0;
    m_rowMap = cond ? cond->Rows() : nullptr;
    // The view's own cursor stays inside its new rows.
    if (m_cursorRow >= m_rowCount)
        m_cursorRow = m_rowCount - 1;
    // Must come after the map and count are replaced, because the marks are taken from them. The
    // cursor was clamped just before: row 7 in a list of 3 becomes 2, and in an empty list -1.
    MarkRows();
}

void CGridData_Filter::MarkRows() {
    if (!m_inner->HasRowStates())
        return;
    // Old marks are cleared on all inner rows before the listed ones are set; a mark left from an
    // earlier filter would be picked up by RebuildRowMap.
    const int rows = m_inner->GetRowCount();
    for (int r = 0; r < rows; r++)
        m_inner->ClearRowMark(r);
    for (int i = 0; i < m_rowCount; i++)
        m_inner->SetRowMark(m_rowMap[i]);
}

// Walks the inner rows in their present order and collects the marked ones. If the marked rows 2,
// 5 and 9 were sorted to 7, 0 and 4, the map becomes {0, 4, 7}.
void CGridData_Filter::RebuildRowMap() {
    if (!m_inner->HasRowStates() || !m_cond)
        return;
    const int rows = m_inner->GetRowCount();
    int n = 0;
    // The map is overwritten in place, and the bound on n keeps the writes within the entries the
    // list already had.
    for (int r = 0; r < rows && n < m_rowCount; r++)
        if (m_inner->IsRowMarked(r))
            m_rowMap[n++] = r;
    // Swapping rows keeps the number of marks; should they ever disagree, the list ends early.
    m_rowCount = n;
    // The block's own count and size must agree with the shortened list, since SetCond takes the
    // row count from the block.
    m_cond->rowCount = n;
    m_cond->size = int(GridFilterCond::BytesFor(n));
}

// An inner cursor on a filtered-out row has no view row, so the view falls back to row 0. Columns
// are the same in both models and need no translation.
void CGridData_Filter::SyncCursor() {
    int viewRow = InnerToViewRow(m_inner->m_cursorRow);
    m_cursorRow = viewRow < 0 ? 0 : viewRow;
    m_cursorCol = m_inner->m_cursorCol;
}

// The inner rows whose stored text in the column holds a match (a NULL cell is tested as an
// empty text). None when every row was tested, else the message why the list is not whole:
// memory ran short, or the pattern was too complex for a row's text (that row is neither in
// nor out, so no list is right). Stopped by the user, none either: the caller asks the progress.
const WCHAR* CGridData_Filter::MatchRows(RegexProgram* prog, int col, std::vector<int>& matches,
                                         CGridProgressScope& progress) {
    try {
        const int rows = m_inner->GetRowCount();
        for (int r = 0; r < rows; r++) {
            if (!progress.Go(r))
                return nullptr;
            const WCHAR* text = m_inner->GetCellText(r, col);
            int found = GridRegexTest(prog, text ? text : u"");
            if (found == REGEX_TOO_COMPLEX)
                return REGEX_TOO_COMPLEX_TEXT;
            // Rows are added in ascending order, so the view keeps the order of the inner model.
            if (found == 1)
                matches.push_back(r);
        }
    } catch (const std::bad_alloc&) {
        return u"malloc error (CGridData_Filter::FilterData)";
    }
    return nullptr;
}

// The new condition is built completely on the side, and the view is touched only by SetCond at
// the end. That is why each early return can leave the old rows and pattern in force.
int CGridData_Filter::FilterData(int col, const WCHAR* pattern, int matchCase, int matchWidth,
                                 int regex, int* matchedRows, CString* errorText, int requireMatch,
                                 CGridProgress* progress) {
    if (matchedRows)
        *matchedRows = 0;
    SetError(errorText, u"");
    const int rows = m_inner ? m_inner->GetRowCount() : 0;
    // A model without rows is an error even when requireMatch is 0.
    if (rows <= 0) {
        SetError(errorText, u"データがありません");
        return 1;
    }
    if (!pattern)
        pattern = u"";
    // Equal length is refused too, because the copy in the condition needs one more place for the
    // terminating zero.
    if (wcslen(pattern) >= size_t(GridFilterCond::kPatternCapacity)) {
        SetError(errorText, u"検索条件の文字列が長すぎます");
        return 1;
    }
    RegexProgram* prog = GridRegexCompile(pattern, matchCase, matchWidth, regex);
    if (!prog) {
        SetError(errorText, u"不正な正規表現です");
        return 1;
    }
    std::vector<int> matches;
    CGridProgressScope scope(progress, u"フィルタしています...", rows);
    const WCHAR* failure = MatchRows(prog, col, matches, scope);
    scope.Close();
    // Freed before the outcome is looked at, so the returns below need not release it.
    RegexFree(prog);
    // Must be asked before the list is used: MatchRows returns null both for a complete run and
    // for a stopped one, whose list is only partial.
    if (scope.Stopped())
        return 2;
    if (failure) {
        SetError(errorText, failure);
        return 1;
    }
    if (matches.empty() && requireMatch) {
        SetError(errorText, u"フィルタの条件に一致するレコードがありません");
        return 1;
    }
    GridFilterCond* cond = GridFilterCond::Alloc(int(matches.size()));
    if (!cond) {
        SetError(errorText, u"malloc error (CGridData_Filter::FilterData)");
        return 1;
    }
    cond->column = col;
    wcscpy_s(cond->pattern, GridFilterCond::kPatternCapacity, pattern);
    cond->matchCase = matchCase;
    cond->matchWidth = matchWidth;
    cond->regex = regex;
    std::copy(matches.begin(), matches.end(), cond->Rows());
    SetCond(cond);
    if (matchedRows)
        *matchedRows = int(matches.size());
    return 0;
}

// ---- The filter operations of the model that owns the view ----

CGridData_Filter* CGridData::EnsureFilterView(bool* made) {
    *made = false;
    // The made flag tells a caller that fails later whether the view is its own to delete; a view
    // that existed before must survive with its filter.
    if (!m_filterView) {
        m_filterView = new (std::nothrow) CGridData_Filter(this);
        *made = m_filterView != nullptr;
    }
    return m_filterView;
}

void CGridData::DeleteFilterView() {
    delete m_filterView;
    m_filterView = nullptr;
}

// Puts the model's own cursor on the first row, in the filtered column clamped to the existing
// ones: column 8 of 5 becomes 4. The test for no columns also keeps std::clamp from getting an
// upper bound below its lower one.
void CGridData::MoveCursorAfterFilter(int col) {
    const int cols = GetColCount();
    m_cursorRow = GetRowCount() > 0 ? 0 : -1;
    m_cursorCol = cols > 0 ? std::clamp(col, 0, cols - 1) : -1;
}

int CGridData::SetFilter(int col, const WCHAR* pattern, int matchCase, int matchWidth, int regex,
                         int* matchedRows, CString* errorText, int requireMatch,
                         CGridProgress* progress) {
    bool made = false;
    CGridData_Filter* view = EnsureFilterView(&made);
    if (!view) {
        SetError(errorText, u"malloc error (CGridData_Filter::FilterData)");
        return 1;
    }
    if (int failed = view->FilterData(col, pattern, matchCase, matchWidth, regex, matchedRows,
                                      errorText, requireMatch, progress)) {
        // Reached on an error and on a stop by the user alike. Only a view made by this call is
        // dropped; an older one keeps its previous filter.
        if (made)
            DeleteFilterView();
        return failed;
    }
    m_filtering = 1;
    MoveCursorAfterFilter(col);
    return 0;
}

// Switches the filter off but keeps the view object and its condition; FreeFilter is the call that
// deletes them. The cursor keeps the view's column and returns to the first row.
void CGridData::ClearFilter() {
    if (!m_filtering)
        return;
    if (m_filterView) {
        const int cols = GetColCount();
        m_cursorCol = cols > 0 ? std::clamp(m_filterView->m_cursorCol, 0, cols - 1) : -1;
        m_cursorRow = GetRowCount() > 0 ? 0 : -1;
    }
    m_filtering = 0;
}

void CGridData::FreeFilter() {
    DeleteFilterView();
    m_filtering = 0;
}

int RestoreGridDataFilterCond(CGridData* model, const GridFilterCond* cond, int condBytes,
                              CString* errorText) {
    bool made = false;
    CGridData_Filter* view = model->EnsureFilterView(&made);
    GridFilterCond* copy = nullptr;
    // SetCond takes ownership, so the view gets its own copy and the caller keeps cond. A length
    // below the fixed part of the block is refused before anything is copied.
    if (view && condBytes >= int(sizeof(GridFilterCond))) {
        copy = static_cast<GridFilterCond*>(std::malloc(size_t(condBytes)));
        if (copy)
            std::memcpy(copy, cond, size_t(condBytes));
    }
    // The copy is checked against its byte length before its rows are used. The same branch serves
    // a missing view or a failed allocation, where freeing null does nothing.
    if (!copy || !GridFilterCond::IsWhole(copy, size_t(condBytes))) {
        std::free(copy);
        if (made)
            model->DeleteFilterView();
        SetError(errorText, u"malloc error (CGridData_Filter::RestoreGridDataFilterCond)");
        return 1;
    }
    // Ends the pattern inside its array whatever the copied bytes hold, so later string reads stop
    // there.
    copy->pattern[GridFilterCond::kPatternCapacity - 1] = 0;
    view->SetCond(copy);
    model->m_filtering = 1;
    // The copy now belongs to the view but is still alive, so its column can be read here.
    model->MoveCursorAfterFilter(copy->column);
    return 0;
}
