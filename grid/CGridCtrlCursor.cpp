// CGridCtrl cursor and selection: hit tests, moving the cursor, scrolling it into view, and
// building and clearing the selection.
#include <algorithm>
#include <cstdlib>

#include "editctrl/CEditCtrl.h"
#include "grid/CGridCtrl.h"
#include "platform/window/cursor.h"
#include "platform/window/imm.h"

// ---- hit tests ---------------------------------------------------------------------------

int CGridCtrl::HitTestColBorder(int x, int y) {
    // Each path through this test sets the pointer shape, so a miss also puts the arrow back after
    // a sizing pointer.
    if (y < 0 || y >= m_colHeaderHeight) {
        SetCursor(LoadCursorW(nullptr, IDC_ARROW));
        return -1;
    }
    int count = m_model->GetColCount();
    int c = GetScrollPosition(SB_HORZ);
    while (c > 0 && IsHidden(c - 1))
        c--; // hidden columns just left of hpos share the header's left border
    // The walk to the left is added to the loop's limit, so the right end stays put. With hpos 5
    // and columns 3 and 4 hidden, c starts at 3 and the limit grows by 2.
    int e = m_rowHeaderWidth, visible = GetVisibleCols() + (GetScrollPosition(SB_HORZ) - c);
    for (int n = 0; c < count && n <= visible; c++, n++) {
        e += m_model->GetColWidth(c);
        // The border catches two pixels on each side: with e = 100, x from 98 to 102 hits. If two
        // columns of width 0 follow, x = 101 returns the second of them, while x = 100 returns the
        // column itself.
        if (e - 3 < x && x < e + 3) {
            // Hidden columns after it share the border; right of it the last of them is hit,
            // so that a hidden column can be widened again.
            while (x > e && c + 1 < count && std::abs(e + m_model->GetColWidth(c + 1) - x) < 3)
                e += m_model->GetColWidth(++c);
            SetCursor(LoadCursorW(nullptr, IDC_SIZEWE));
            return c;
        }
    }
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    return -1;
}

void CGridCtrl::HitTestCell(POINT* cell, BOOL outside, int x, int y) {
    // The two axes are resolved separately, and one that is not resolved stays -1. Neither is
    // limited to the grid's size: x can equal the column count and y can be negative or past the
    // last row, so a caller has to clamp them, as MoveCursor does.
    cell->x = cell->y = -1;
    int hpos = GetScrollPosition(SB_HORZ), vpos = GetScrollPosition(SB_VERT);
    int count = m_model->GetColCount();
    if (y >= m_colHeaderHeight || outside) {
        if (x >= m_rowHeaderWidth) {
            int left = m_rowHeaderWidth, c = hpos;
            for (int end = std::min(count, hpos + GetVisibleCols()); c < end; c++) {
                int right = left + m_model->GetColWidth(c);
                if (x >= left && x < right)
                    break;
                left = right;
            }
            cell->x = c; // past the visible columns: the one just after them
        } else {
            // Walks back through the columns scrolled out on the left, measuring from the row
            // header's right edge. A point further left than the first column leaves -1.
            int right = m_rowHeaderWidth;
            for (int c = hpos - 1; c >= 0; c--) {
                int left = right - m_model->GetColWidth(c);
                if (x >= left && x < right) {
                    cell->x = c;
                    break;
                }
                right = left;
            }
        }
    }
    if (x >= m_rowHeaderWidth || outside) {
        int dy = y - m_colHeaderHeight;
        int step = std::max(1, m_rowHeight);
        // Rows above the header's lower edge round away from zero, because plain division would
        // put them in row vpos. With a step of 20, dy = -1 and dy = -20 both give vpos - 1, and dy
        // = -21 gives vpos - 2.
        cell->y = vpos + (dy >= 0 ? dy / step : -((-dy + step - 1) / step));
    }
}

BOOL CGridCtrl::HitTestCorner(int x, int y) {
    // The far edges count as corner too, so a point exactly on both of them is a hit here as well
    // as a cell in HitTestCell.
    return x >= 0 && x <= m_rowHeaderWidth && y >= 0 && y <= m_colHeaderHeight;
}

int CGridCtrl::HitTestRowHeader(int x, int y) {
    if (x >= m_rowHeaderWidth || y < m_colHeaderHeight)
        return -1;
    // With vpos 10 and rows 20 high, a point 45 below the column header is in row 12. Space below
    // the last row gives -1.
    int row = GetScrollPosition(SB_VERT) + (y - m_colHeaderHeight) / std::max(1, m_rowHeight);
    return row < m_model->GetRowCount() ? row : -1;
}

int CGridCtrl::HitTestColHeader(int x, int y) {
    if (x < m_rowHeaderWidth || y >= m_colHeaderHeight || y < 0)
        return -1;
    int hpos = GetScrollPosition(SB_HORZ), left = m_rowHeaderWidth, cols = GetPaintedCols();
    for (int c = hpos; c <= hpos + cols && c < m_model->GetColCount(); c++) {
        int right = left + m_model->GetColWidth(c);
        // Both comparisons are strict, so a pixel exactly on a border belongs to no column and a
        // column of width 0 cannot be hit.
        if (left < x && x < right)
            return c;
        left = right;
    }
    return -1;
}

// ---- cursor ------------------------------------------------------------------------------

// A hidden column gives way to the nearest visible one in the direction of the move; the
// cursor's own column when there is none.
int CGridCtrl::NearestVisibleColumn(int col) {
    int cols = m_model->GetColCount();
    // A column past the end is returned as it is; MoveCursor clamps it afterwards.
    if (col >= cols || !IsHidden(col))
        return col;
    int c = col;
    // The direction is judged against the cursor, which must not have moved yet. From column 2
    // with 3 and 4 hidden, a move to 3 lands on 5; if the grid ends at 4, the cursor stays on 2.
    if (col < m_model->m_cursorCol) {
        while (c > 0 && IsHidden(c))
            c--;
    } else {
        while (c < cols && IsHidden(c))
            c++;
    }
    return (c >= 0 && c < cols && !IsHidden(c)) ? c : m_model->m_cursorCol;
}

// Runs while the model still holds the old cursor, so both positions are passed in.
void CGridCtrl::RepaintCursorMove(int oldCol, int oldRow, int col, int row) {
    if (m_style & GCS_CURSORHEADERS) {
        if (row != oldRow) {
            RedrawRowHeader(oldRow);
            RedrawRowHeader(row);
        }
        if (col != oldCol) {
            RedrawColHeader(oldCol);
            RedrawColHeader(col);
        }
    }
    if (m_curRowColor) {
        // With rows and columns swapped, a row of the model is shown as a column (see ModelRowOf).
        // Two grid rows would not cover the coloured area, so everything is repainted.
        if (m_style & GCS_SWAPROWCOL) {
            SendToOthers(GCM_REDRAWALL);
            if (m_hWnd)
                Invalidate(TRUE);
        } else {
            RedrawRow(oldRow);
            RedrawRow(row);
        }
    }
    int hpos = GetScrollPosition(SB_HORZ), vpos = GetScrollPosition(SB_VERT);
    int visCols = GetVisibleCols();
    // This range reaches one column and one row further than the test for scrolling below, which
    // takes in cells cut off at the edge. With hpos 0 and 5 visible columns, an old cursor in
    // column 5 is repainted, while a new one there makes the grid scroll.
    bool oldShown = oldCol >= hpos && oldCol <= hpos + visCols && oldRow >= vpos &&
                    oldRow <= vpos + m_visibleRows;
    if (oldShown || GetUseParentScrollBar())
        RedrawCell(oldCol, oldRow);
    if (m_hWnd &&
        (col < hpos || col > hpos + visCols - 1 || row < vpos || row > vpos + m_visibleRows - 1))
        EnsureVisible(CPoint(col, row));
    // Comes after EnsureVisible, so that the cell is repainted where it stands once the grid has
    // scrolled.
    RedrawCell(col, row);
}

// The cursor moves of this file all pass through here. Open editing is ended first, while the
// cursor still names the edited cell; then the target is clamped, the selection grown or cleared,
// and the cursor moved.
void CGridCtrl::MoveCursor(POINT cell, BOOL extend, BOOL keep) {
    if (!EditingEnded())
        return; // the editor keeps a refused text on its cell
    CGridData* m = m_model;
    int col = NearestVisibleColumn(std::max(0, int(cell.x)));
    // In a grid without columns or rows the clamp gives -1 for that axis, the position
    // IsCursorValid rejects.
    col = std::min(col, m->GetColCount() - 1);
    int row = std::min(std::max(0, int(cell.y)), m->GetRowCount() - 1);
    // Shift from the tracked state of the input event being handled.
    bool growing = extend && (ShiftDown() || m->m_dragging == 2);
    if (growing) {
        // The anchor is the cursor's cell before the move and is set just when a selection starts,
        // so further steps with Shift grow from the same cell.
        if (!m_model->HasRangeSelection()) {
            m->m_dragMode = GRID_DRAG_CELLS;
            m->m_dragCol = m->m_cursorCol;
            m->m_dragRow = m->m_cursorRow;
        }
    } else if (!keep) {
        ClearSelection(TRUE);
    }
    // Tested after the selection has been dealt with: a move to the cursor's own cell still clears
    // it.
    if (col == m->m_cursorCol && row == m->m_cursorRow)
        return;
    ResetIme();
    RepaintCursorMove(m->m_cursorCol, m->m_cursorRow, col, row);
    // The model takes row before column, the reverse of the points used here. ExtendSelection and
    // UpdateEditorPos below read the new position from the model, so they have to follow.
    m->MoveCursorTo(row, col);
    if (growing)
        ExtendSelection(m->m_cursorCol, m->m_cursorRow);
    UpdateEditorPos();
    Notify(GCN_CURSORMOVED, WPARAM(m->m_cursorCol), LPARAM(m->m_cursorRow));
}

void CGridCtrl::MoveBy(int dx, int dy) {
    // The target may lie outside the grid, since MoveCursor clamps it. Passing TRUE for extend
    // grows the selection just while Shift is down or a drag is under way; otherwise the move
    // clears it.
    MoveCursor(CPoint(m_model->m_cursorCol + dx, m_model->m_cursorRow + dy), TRUE, FALSE);
}

void CGridCtrl::MoveToRowStart() {
    MoveCursor(CPoint(0, m_model->m_cursorRow), TRUE, FALSE);
}

void CGridCtrl::MoveToRowEnd() {
    MoveCursor(CPoint(m_model->GetColCount() - 1, m_model->m_cursorRow), TRUE, FALSE);
}

void CGridCtrl::MoveToColTop() {
    MoveCursor(CPoint(m_model->m_cursorCol, 0), TRUE, FALSE);
}

void CGridCtrl::MoveToColBottom() {
    MoveCursor(CPoint(m_model->m_cursorCol, m_model->GetRowCount() - 1), TRUE, FALSE);
}

int CGridCtrl::SetCursorCell(int col, int row) {
    // The result tells whether the grid has a window, not where the cursor went: MoveCursor may
    // clamp the cell, or stay put when the editor keeps a refused text.
    if (!m_hWnd)
        return 0;
    MoveCursor(CPoint(col, row), TRUE, FALSE);
    return 1;
}

BOOL CGridCtrl::IsCursorValid() {
    return m_model->m_cursorCol >= 0 && m_model->m_cursorCol < m_model->GetColCount() &&
           m_model->m_cursorRow >= 0 && m_model->m_cursorRow < m_model->GetRowCount();
}

void CGridCtrl::EnsureVisible(POINT cell) {
    int hpos = GetScrollPosition(SB_HORZ), vpos = GetScrollPosition(SB_VERT);
    int visCols = GetVisibleCols(), visRows = m_visibleRows;
    bool colShown = cell.x >= hpos && cell.x <= hpos + visCols - 1;
    bool rowShown = cell.y >= vpos && cell.y <= vpos + visRows - 1;
    if (colShown && rowShown)
        return;
    int dx = 0;
    if (cell.x < hpos) {
        // Offsets are counted in columns and rows, not pixels. A cell to the left becomes the
        // first column shown.
        dx = cell.x - hpos;
    } else if (!colShown && cell.x != hpos) {
        int width = 0, height = 0;
        ClientSize(&width, &height);
        // Adds up widths leftwards from the target to find the first column that still lets it fit
        // whole. With a client width of 300, a header of 40 and columns of 100, target 6 gives
        // 140, then 240, and 340 is too much, so first is 5. A column wider than the window is
        // itself put first.
        int sum = m_rowHeaderWidth + m_model->GetColWidth(cell.x);
        int first = cell.x;
        if (sum <= width) {
            int c = cell.x - 1;
            while (c >= 0 && sum + m_model->GetColWidth(c) <= width)
                sum += m_model->GetColWidth(c--);
            first = c + 1;
        }
        dx = first - hpos;
    }
    // The row is brought just inside the nearer edge. With vpos 10 and 8 visible rows, cell 20
    // gives dy = 3, and rows 13 to 20 are shown.
    int dy = 0;
    if (cell.y < vpos)
        dy = cell.y - vpos;
    else if (!rowShown)
        dy = cell.y - vpos - visRows + 1;
    ScrollBy(dx, dy, FALSE);
}

void CGridCtrl::UpdateEditorPos() {
    if (!m_hWnd)
        return;
    CRect r;
    GetCellRect(m_model->m_cursorCol, m_model->m_cursorRow, &r);
    int x = r.left + m_marginLeft, y = r.top + m_marginTop;
    if (IsEditorShown()) {
        int w = r.right - m_marginRight - x + (m_marginRight > 0 ? 1 : 0);
        int h = r.bottom - m_marginBottom - y + (m_marginBottom > 0 ? 1 : 0);
        m_editCtrl->MoveWindow(x, y, w, h, TRUE);
    }
    // The composition window is placed at the cell just while the grid itself has the focus. With
    // the editor open, UpdateImePosition goes by the editor's caret instead.
    if (::GetFocus() != m_hWnd)
        return;
    if (HIMC imc = ImmGetContext(m_hWnd)) {
        COMPOSITIONFORM form{};
        form.dwStyle = x + 1 < 0 ? CFS_DEFAULT : CFS_POINT;
        form.ptCurrentPos = CPoint(x + 1, y + 1);
        ImmSetCompositionWindow(imc, &form);
        ImmReleaseContext(m_hWnd, imc);
    }
}

void CGridCtrl::UpdateImePosition() {
    if (IsEditorShown())
        m_editCtrl->UpdateCaret(FALSE, FALSE, FALSE);
    else
        UpdateEditorPos();
}

// ---- selection ---------------------------------------------------------------------------

BOOL CGridCtrl::HasSelection() {
    if (IsEditorShown())
        return m_editCtrl->HasSelection();
    return m_model->HasRangeSelection();
}

void CGridCtrl::ClearSelection(BOOL notify) {
    if (!m_model->HasRangeSelection()) // the cells' selection, also while the editor is open
        return;
    CGridData* m = m_model;
    if (GetUseParentScrollBar()) {
        RedrawRange(CPoint(m->m_selCol1, m->m_selRow1), CPoint(m->m_selCol2, m->m_selRow2));
    } else {
        int vpos = GetScrollPosition(SB_VERT);
        int c1 = std::min(m->m_selCol1, m->m_selCol2), c2 = std::max(m->m_selCol1, m->m_selCol2);
        // The rows need no sorting, because ExtendSelection stores them in ascending order; the
        // columns may be reversed. The visible part must be repainted before the rows are reset
        // below, as its bounds come from them.
        int r1 = std::max(m->m_selRow1, vpos), r2 = std::min(m->m_selRow2, vpos + m_visibleRows);
        for (int r = r1; r <= r2; r++)
            for (int c = c1; c <= c2; c++)
                RedrawCell(c, r);
    }
    m->m_selRow1 = m->m_selRow2 = -1;
    m->m_dragMode = GRID_DRAG_CELLS;
    if (notify)
        Notify(GCN_SELCHANGED, 0, 0);
}

// Repaints what changed between the old selection (none: nullptr) and the new one; the
// rectangles hold inclusive (column, row) corners.
void CGridCtrl::RepaintSelectionChange(const CRect* old, const CRect& now) {
    if (!old) {
        // Up to 51 rows are repainted one by one; from 52 on the whole grid is.
        if (now.bottom - now.top > 50) {
            RedrawAll(TRUE);
        } else {
            for (int r = now.top; r <= now.bottom; r++)
                RedrawRow(r);
        }
        return;
    }
    CRect all(std::min(old->left, now.left), std::min(old->top, now.top),
              std::max(old->right, now.right), std::max(old->bottom, now.bottom));
    if (GetUseParentScrollBar()) {
        RedrawRange(CPoint(all.left, all.top), CPoint(all.right, all.bottom));
        return;
    }
    // Cells in both selections look the same and are skipped. When rows 2 to 4 grow to 2 to 6 over
    // the same columns, just rows 5 and 6 are repainted. The corners are inclusive, so an overlap
    // of one cell has equal edges and still counts.
    CRect both(std::max(old->left, now.left), std::max(old->top, now.top),
               std::min(old->right, now.right), std::min(old->bottom, now.bottom));
    bool meet = both.left <= both.right && both.top <= both.bottom;
    int vpos = GetScrollPosition(SB_VERT), hpos = GetScrollPosition(SB_HORZ);
    int r1 = std::max(int(all.top), vpos), r2 = std::min(int(all.bottom), vpos + m_visibleRows);
    int c1 = std::max(int(all.left), hpos);
    int c2 = std::min(int(all.right), hpos + GetVisibleCols());
    for (int r = r1; r <= r2; r++)
        for (int c = c1; c <= c2; c++)
            if (!meet || r < both.top || r > both.bottom || c < both.left || c > both.right)
                RedrawCell(c, r);
}

void CGridCtrl::ExtendSelection(int col, int row) {
    CGridData* m = m_model;
    if (!(m_style & GCS_ROWHEADERSELECT) || col < 0 || row < 0 || col >= m->GetColCount() ||
        row >= m->GetRowCount())
        return;
    bool hadOld = m_model->HasRangeSelection() != 0;
    // Taken before the fields are overwritten, since the repaint compares the old range with the
    // new one.
    CRect old(std::min(m->m_selCol1, m->m_selCol2), m->m_selRow1,
              std::max(m->m_selCol1, m->m_selCol2), m->m_selRow2);
    // The corners in reading order: the one that comes first row by row is the first.
    POINT cell = {col, row}, anchor = {m->m_dragCol, m->m_dragRow};
    // Ordering by row first keeps m_selRow1 <= m_selRow2 but not the columns: anchor (5, 2) and
    // cell (3, 4) store columns 5 and 3. Readers of the columns therefore take their minimum and
    // maximum.
    bool before = row < anchor.y || (row == anchor.y && col < anchor.x);
    POINT first = before ? cell : anchor, second = before ? anchor : cell;
    m->m_selCol1 = first.x;
    m->m_selRow1 = first.y;
    m->m_selCol2 = second.x;
    m->m_selRow2 = second.y;
    if (m->m_dragMode == GRID_DRAG_ROWS) {
        m->m_selCol1 = 0;
        m->m_selCol2 = m->GetColCount() - 1;
    } else if (m->m_dragMode == GRID_DRAG_COLS) {
        m->m_selRow1 = 0;
        m->m_selRow2 = m->GetRowCount() - 1;
    }
    CRect now(std::min(m->m_selCol1, m->m_selCol2), m->m_selRow1,
              std::max(m->m_selCol1, m->m_selCol2), m->m_selRow2);
    RepaintSelectionChange(hadOld ? &old : nullptr, now);
    Notify(GCN_SELCHANGED, 0, 0);
}

void CGridCtrl::SelectRow(int row) {
    CGridData* m = m_model;
    // The anchor is read before MoveCursor, which changes the cursor and perhaps the selection.
    // With the cursor in row 3 and nothing selected, Shift and row 7 select rows 3 to 7.
    int anchorRow = row;
    if (ShiftDown())
        anchorRow = m_model->HasRangeSelection() ? m->m_dragRow : m->m_cursorRow;
    if (!(m_style & GCS_ROWHEADERSELECT))
        return;
    // The first scrolled column is the target, so that selecting a row does not scroll the grid
    // sideways.
    MoveCursor(CPoint(GetScrollPosition(SB_HORZ), row), TRUE, FALSE);
    // Drops the range MoveCursor may have grown with Shift, without a notification, as
    // ExtendSelection sends one. It also resets the drag mode, so the mode is set after it.
    ClearSelection(FALSE);
    m->m_dragMode = GRID_DRAG_ROWS;
    m->m_dragCol = 0;
    m->m_dragRow = anchorRow;
    ExtendSelection(m->GetColCount() - 1, row);
}

void CGridCtrl::SelectColumn(int col) {
    CGridData* m = m_model;
    int anchorCol = col;
    if (ShiftDown())
        anchorCol = m_model->HasRangeSelection() ? m->m_dragCol : m->m_cursorCol;
    if (!(m_style & GCS_ROWHEADERSELECT))
        return;
    // Mirrors SelectRow: the cursor goes to the first scrolled row, which avoids vertical
    // scrolling, and the anchor column was read beforehand.
    MoveCursor(CPoint(col, GetScrollPosition(SB_VERT)), TRUE, FALSE);
    ClearSelection(FALSE);
    m->m_dragMode = GRID_DRAG_COLS;
    m->m_dragCol = anchorCol;
    m->m_dragRow = 0;
    ExtendSelection(col, m->GetRowCount() - 1);
}

void CGridCtrl::SelectAll() {
    if (IsEditorShown()) {
        m_editCtrl->SelectAll();
        return;
    }
    if (!(m_style & GCS_ROWHEADERSELECT))
        return;
    CGridData* m = m_model;
    MoveCursor(CPoint(m->m_cursorCol, m->m_cursorRow), TRUE, FALSE);
    ClearSelection(FALSE);
    // From the first cell to the last, each drag mode yields the same full range, so the mode need
    // not be set here.
    m->m_dragCol = 0;
    m->m_dragRow = 0;
    ExtendSelection(m->GetColCount() - 1, m->GetRowCount() - 1);
}

BOOL CGridCtrl::IsColumnSelected(int col) {
    CGridData* m = m_model;
    if (!m_model->HasRangeSelection())
        return FALSE;
    int c1 = std::min(m->m_selCol1, m->m_selCol2), c2 = std::max(m->m_selCol1, m->m_selCol2);
    // Judged by the extent of the selection, not by the drag mode: cells dragged from the first
    // row to the last count as selected columns too.
    return col >= c1 && col <= c2 && m->m_selRow1 == 0 && m->m_selRow2 == m->GetRowCount() - 1;
}

BOOL CGridCtrl::IsRowSelected(int row) {
    CGridData* m = m_model;
    if (!m_model->HasRangeSelection())
        return FALSE;
    int c1 = std::min(m->m_selCol1, m->m_selCol2), c2 = std::max(m->m_selCol1, m->m_selCol2);
    return row >= m->m_selRow1 && row <= m->m_selRow2 && c1 == 0 && c2 == m->GetColCount() - 1;
}

void CGridCtrl::BeginDragSelect(int mode) {
    if (!(m_style & GCS_ROWHEADERSELECT))
        return;
    CGridData* m = m_model;
    // MoveCursor grows a selection at state 2, so a press alone does not select yet. An existing
    // selection keeps its anchor.
    m->m_dragging = 1;
    m->m_dragMode = mode;
    if (!m_model->HasRangeSelection()) {
        m->m_dragCol = m->m_cursorCol;
        m->m_dragRow = m->m_cursorRow;
    }
    // With the mouse captured, the drag goes on receiving moves outside the window.
    SetCapture();
    SetTimer(GCT_DRAGSELECT, 100);
}

void CGridCtrl::DragSelectTo(int x, int y) {
    POINT cell;
    // Positions outside the cells are accepted: a pointer above the grid gives a row before vpos,
    // and MoveCursor clamps it and scrolls there. In row or column mode the other axis stays at
    // the cursor, so the drag does not scroll across it.
    HitTestCell(&cell, TRUE, x, y);
    if (m_model->m_dragMode == GRID_DRAG_ROWS)
        cell.x = m_model->m_cursorCol;
    else if (m_model->m_dragMode == GRID_DRAG_COLS)
        cell.y = m_model->m_cursorRow;
    MoveCursor(cell, TRUE, FALSE);
}
