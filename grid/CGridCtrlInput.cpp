// CGridCtrl mouse, keyboard and focus: clicks on cells, headers and borders, column resizing
// with its guide, drag selection with its timer, the key table and the focus among the panes.
#include <algorithm>
#include <climits>
#include <cstdlib>

#include "editctrl/CEditCtrl.h"
#include "editctrl/CFontDCHolder.h"
#include "grid/CGridCtrl.h"
#include "grid/GridProgress.h"
#include "platform/window/cursor.h"
#include "platform/window/input.h"

// ---- mouse -------------------------------------------------------------------------------

void CGridCtrl::OnLButtonDown(UINT flags, CPoint point) {
    // A refused text keeps the editor open on its cell, so the whole press is dropped here; going
    // on would move the cursor or selection away from the text still waiting to be corrected.
    if (IsEditorShown() && !EndEditing())
        return;
    if (::GetFocus() != m_hWnd)
        SetFocus();
    int col = HitTestColBorder(point.x, point.y);
    if (col >= 0) {
        // The press only arms the resize: state 1 means pressed but not moved, state 2 means the
        // guide is on screen. The press position is kept because the new width is worked out from
        // the distance dragged, and the capture with the 100 ms timer keeps the drag followed
        // outside the window.
        m_resizeCol = col;
        m_pressX = point.x;
        m_pressY = point.y;
        m_resizeState = 1;
        SetCapture();
        SetTimer(GCT_COLRESIZE, 100);
        return;
    }
    int row = HitTestRowHeader(point.x, point.y);
    if (row >= 0) {
        SelectRow(row);
        BeginDragSelect(GRID_DRAG_ROWS);
        return;
    }
    col = HitTestColHeader(point.x, point.y);
    if (col >= 0) {
        SelectColumn(col);
        BeginDragSelect(GRID_DRAG_COLS);
        return;
    }
    if (HitTestCorner(point.x, point.y)) {
        SelectAll();
        return;
    }
    POINT cell;
    HitTestCell(&cell, FALSE, point.x, point.y);
    // The hit test can give a position that is no cell, so both ends are checked before the cursor
    // moves. x is the column and y the row, as in the other cell points here.
    if (cell.x >= 0 && cell.y >= 0 && cell.x < m_model->GetColCount() &&
        cell.y < m_model->GetRowCount()) {
        m_model->m_dragMode = GRID_DRAG_CELLS;
        MoveCursor(cell, TRUE, FALSE);
        BeginDragSelect(GRID_DRAG_CELLS);
    }
    CScrollWnd::OnLButtonDown(flags, point);
}

void CGridCtrl::OnMouseMove(UINT flags, CPoint point) {
    if (m_resizeState == 0) {
        HitTestColBorder(point.x, point.y);
    } else if (m_resizeState == 1) {
        // Only a move takes the resize to state 2, so a press and release on a border without
        // moving leaves the column width as it was.
        m_resizeState = 2;
        MoveResizeGuide(TRUE, point.x);
        SetCursor(LoadCursorW(nullptr, IDC_SIZEWE));
    } else {
        MoveResizeGuide(FALSE, point.x);
    }
    // The first move after a press only raises the state from 1 to 2, and the selection is
    // extended from the second move on. A slight jolt during a plain click therefore does not
    // start a range.
    if (m_model->m_dragging == 1)
        m_model->m_dragging = 2;
    else if (m_model->m_dragging == 2)
        DragSelectTo(point.x, point.y);
    CScrollWnd::OnMouseMove(flags, point);
}

void CGridCtrl::MoveResizeGuide(BOOL first, int x) {
    // The first call skips this test because no guide is on screen yet and m_resizeGuide says
    // nothing about where one is.
    if (!first && x == m_resizeGuide.left)
        return;
    int width = 0, height = 0;
    ClientSize(&width, &height);
    CRect guide(x, 2, x + 2, height - 2);
    CClientDC dc(this);
    CSize size(2, 2);
    // DrawDragRect inverts pixels, so passing the previous rectangle erases it while the new one
    // is drawn. m_resizeGuide must therefore match what is on screen exactly, or a stale line is
    // left behind.
    dc.DrawDragRect(&guide, size, first ? nullptr : &m_resizeGuide, size);
    m_resizeGuide = guide;
}

void CGridCtrl::OnLButtonUp(UINT flags, CPoint point) {
    // State 1 needs ending too: nothing was drawn, but the timer and the capture taken by the
    // press still have to be released.
    if (m_resizeState)
        EndColumnResize(point.x);
    if (m_model->m_dragging) {
        KillTimer(GCT_DRAGSELECT);
        ReleaseCapture();
        m_model->m_dragging = 0;
    }
    HitTestColBorder(point.x, point.y);
    CScrollWnd::OnLButtonUp(flags, point);
}

void CGridCtrl::EndColumnResize(int x) {
    if (m_resizeState == 2) {
        CClientDC dc(this); // the guide goes before the new picture is drawn
        CSize size(2, 2);
        // Inverting the same rectangle a second time, with no previous one given, restores the
        // pixels under the guide.
        dc.DrawDragRect(&m_resizeGuide, size, nullptr, size);
        // A column 80 wide, pressed at x 200 and released at 230, becomes 110. Released at 100 it
        // would be -20, which the clamp below raises to m_minColWidth. The sum is made in long
        // long so that it cannot overflow before it is clamped.
        long long width = (long long)m_model->GetColWidth(m_resizeCol) + x - m_pressX;
        // At least the minimum (0 would hide it), at most what the model's width word holds.
        width = std::clamp<long long>(width, m_minColWidth, kGridMaxColWidth);
        m_model->SetColWidth(m_resizeCol, int(width));
        RecalcLayoutAll();
        // The row passed is the current vertical scroll position, so the request is about bringing
        // the resized column into view and not about moving to another row.
        EnsureVisible(CPoint(m_resizeCol, GetScrollPosition(SB_VERT)));
    }
    KillTimer(GCT_COLRESIZE);
    ReleaseCapture();
    m_resizeState = 0;
    m_resizeGuide = CRect(0, 0, 0, 0);
    UpdateEditorPos();
}

void CGridCtrl::OnTimer(UINT_PTR id) {
    if (id == GCT_COLRESIZE)
        OnResizeTimer();
    else if (id == GCT_DRAGSELECT)
        OnDragTimer();
    CScrollWnd::OnTimer(id);
}

void CGridCtrl::OnResizeTimer() {
    CPoint p;
    GetCursorPos(&p);
    ScreenToClient(&p);
    CRect rc;
    GetClientRect(&rc);
    // Inside the client area OnMouseMove already follows the pointer; the timer takes over only
    // outside it.
    if (rc.PtInRect(p))
        return;
    if (m_resizeState == 1) {
        m_resizeState = 2;
        MoveResizeGuide(TRUE, p.x);
        SetCursor(LoadCursorW(nullptr, IDC_SIZEWE));
    } else if (m_resizeState == 2) {
        MoveResizeGuide(FALSE, p.x);
    }
}

void CGridCtrl::OnDragTimer() {
    CPoint p;
    GetCursorPos(&p);
    ScreenToClient(&p);
    int width = 0, height = 0;
    ClientSize(&width, &height);
    // The headers are left out of this rectangle, so a pointer resting over a header or beyond the
    // window still calls DragSelectTo on each tick, without any mouse movement.
    CRect data(m_rowHeaderWidth, m_colHeaderHeight, width, height);
    if (data.PtInRect(p))
        return;
    if (m_model->m_dragging == 1)
        m_model->m_dragging = 2;
    else if (m_model->m_dragging == 2)
        DragSelectTo(p.x, p.y);
}

void CGridCtrl::OnLButtonDblClk(UINT flags, CPoint point) {
    int col = HitTestColBorder(point.x, point.y);
    if (col >= 0) {
        BOOL names = !(m_style & GCS_NOCOLNAMEFIT);
        // A double click on the border of a selected column fits the whole selected span. The ends
        // may be in either order: with m_selCol1 at 5 and m_selCol2 at 2, columns 2 to 5 are
        // fitted.
        if (IsColumnSelected(col)) {
            int c1 = std::min(m_model->m_selCol1, m_model->m_selCol2);
            int c2 = std::max(m_model->m_selCol1, m_model->m_selCol2);
            for (int c = c1; c <= c2; c++)
                FitColumn(c, names, FALSE);
        } else {
            FitColumn(col, names, FALSE);
        }
        RecalcLayoutAll();
        return;
    }
    POINT cell;
    HitTestCell(&cell, FALSE, point.x, point.y);
    if (cell.x >= 0 && cell.y >= 0 && cell.x < m_model->GetColCount() &&
        cell.y < m_model->GetRowCount())
        if (StartEditing(TRUE, TRUE))
            ReplayClick();
    // With rows and columns swapped, the row header takes the part of the column header, so the
    // hit and the selection ends below are read from the rows.
    bool swapped = (m_style & GCS_SWAPROWCOL) != 0;
    int hit = swapped ? HitTestRowHeader(point.x, point.y) : HitTestColHeader(point.x, point.y);
    if (hit >= 0) {
        CGridData* m = m_model;
        if (m_model->HasRangeSelection()) {
            int a = swapped ? m->m_selRow1 : m->m_selCol1,
                b = swapped ? m->m_selRow2 : m->m_selCol2;
            // The parent gets the lower index first: a selection made from 4 back to 1 is sent as
            // 1 and 4. Without a range, the index that was hit is sent twice.
            Notify(GCN_DBLCLK, WPARAM(std::min(a, b)), LPARAM(std::max(a, b)));
        } else {
            Notify(GCN_DBLCLK, WPARAM(hit), LPARAM(hit));
        }
    }
    CScrollWnd::OnLButtonDblClk(flags, point);
}

void CGridCtrl::OnRButtonDown(UINT flags, CPoint point) {
    CGridData* m = m_model;
    int row = HitTestRowHeader(point.x, point.y), col = HitTestColHeader(point.x, point.y);
    // Filled only in the last branch, where the comma operator runs HitTestCell before the bounds
    // are tested.
    POINT cell;
    if (row >= 0) {
        if (!IsRowSelected(row))
            SelectRow(row);
    } else if (col >= 0) {
        if (!IsColumnSelected(col))
            SelectColumn(col);
    } else if (HitTestCorner(point.x, point.y)) {
        SelectAll();
    } else if (HitTestCell(&cell, FALSE, point.x, point.y), cell.x >= 0 && cell.y >= 0 &&
                                                                cell.x < m->GetColCount() &&
                                                                cell.y < m->GetRowCount()) {
        // A right click inside the selection keeps it, and one outside moves the cursor to the
        // clicked cell. The rows are compared as they stand, so m_selRow1 must be the upper one,
        // while the columns may be in either order.
        bool inside = m_model->HasRangeSelection() && cell.y >= m->m_selRow1 &&
                      cell.y <= m->m_selRow2 && cell.x >= std::min(m->m_selCol1, m->m_selCol2) &&
                      cell.x <= std::max(m->m_selCol1, m->m_selCol2);
        if (!inside) {
            m->m_dragMode = GRID_DRAG_CELLS;
            MoveCursor(cell, TRUE, FALSE);
        }
    }
    CScrollWnd::OnRButtonDown(flags, point);
}

// ---- keyboard ----------------------------------------------------------------------------

void CGridCtrl::ScrollByKey(UINT codes) {
    // The low byte is the horizontal scroll code and the high byte the vertical one, with 0xFF
    // meaning no scroll in that direction. 0x02FF is thus a page up, and 0xFF01 a line to the
    // right.
    int bar = (codes & 0xFF) == 0xFF ? SB_VERT : SB_HORZ;
    if (!IsBarUsable(bar))
        return;
    OnScrollCode(codes, 0);
}

// One key of the table; FALSE for a key the table does not have. Shift and Ctrl are those of
// the key event being handled.
BOOL CGridCtrl::MoveKey(UINT key, BOOL ctrl, BOOL shift) {
    CGridData* m = m_model;
    // Ctrl alone makes an arrow scroll; with Shift it still extends the selection.
    BOOL scrollKey = ctrl && !shift;
    switch (key) {
    case VK_TAB:
    case VK_RETURN: {
        int dx = key == VK_TAB ? 1 : 0, dy = key == VK_TAB ? 0 : 1;
        MoveBy(shift ? -dx : dx, shift ? -dy : dy);
        // Shift here means backwards, not extend, so a selection is not left behind by the move.
        if (shift)
            ClearSelection(TRUE);
        return TRUE;
    }
    case VK_ESCAPE:
        ClearSelection(TRUE);
        return TRUE;
    case VK_PRIOR:
        // Ctrl scrolls the view and leaves the cursor where it is; without it the cursor moves by
        // as many rows as are visible.
        ctrl ? ScrollByKey(0x02FF) : MoveBy(0, -m_visibleRows);
        return TRUE;
    case VK_NEXT:
        ctrl ? ScrollByKey(0x03FF) : MoveBy(0, m_visibleRows);
        return TRUE;
    case VK_END:
        // In the GCS_ENDKEYEXCEL style End moves nothing by itself: it arms m_endPending, and the
        // next arrow jumps to that edge of the table. End followed by Right reaches MoveToRowEnd,
        // and a second End disarms it.
        if (ctrl)
            MoveCursor(CPoint(m->GetColCount() - 1, m->GetRowCount() - 1), TRUE, FALSE);
        else if (m_style & GCS_ENDKEYEXCEL)
            m_endPending = !m_endPending;
        else
            MoveToRowEnd();
        return TRUE;
    case VK_HOME:
        ctrl ? MoveCursor(CPoint(0, 0), TRUE, FALSE) : MoveToRowStart();
        return TRUE;
    case VK_LEFT:
        scrollKey ? ScrollByKey(0xFF00) : m_endPending ? MoveToRowStart() : MoveBy(-1, 0);
        return TRUE;
    case VK_UP:
        scrollKey ? ScrollByKey(0x00FF) : m_endPending ? MoveToColTop() : MoveBy(0, -1);
        return TRUE;
    case VK_RIGHT:
        scrollKey ? ScrollByKey(0xFF01) : m_endPending ? MoveToRowEnd() : MoveBy(1, 0);
        return TRUE;
    case VK_DOWN:
        scrollKey ? ScrollByKey(0x01FF) : m_endPending ? MoveToColBottom() : MoveBy(0, 1);
        return TRUE;
    case VK_DELETE:
        ClearCells();
        return TRUE;
    default:
        return FALSE;
    }
}

void CGridCtrl::OnKeyDown(UINT ch, UINT repCnt, UINT flags) {
    BOOL ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    BOOL shift = ShiftDown();
    BOOL known = MoveKey(ch, ctrl, shift);
    // Cleared only after MoveKey has read it, so it lasts for one key. Shift and Ctrl do not use
    // it up, and End is left out because MoveKey has just toggled it.
    if (m_endPending && ch != VK_SHIFT && ch != VK_CONTROL && ch != VK_END)
        m_endPending = FALSE;
    if (!known)
        CScrollWnd::OnKeyDown(ch, repCnt, flags);
}

void CGridCtrl::OnSysKeyDown(UINT ch, UINT repCnt, UINT flags) {
    if (ch == VK_END)
        MoveCursor(CPoint(m_model->m_cursorCol, m_model->GetRowCount() - 1), TRUE, FALSE);
    else if (ch == VK_HOME)
        MoveCursor(CPoint(m_model->m_cursorCol, 0), TRUE, FALSE);
    // Passed on even after Home or End was handled, so the standard treatment of Alt keys still
    // takes place.
    CScrollWnd::OnSysKeyDown(ch, repCnt, flags);
}

// ---- focus -------------------------------------------------------------------------------

void CGridCtrl::OnSetFocus(CWnd* oldWnd) {
    CScrollWnd::OnSetFocus(oldWnd);
    if (m_style & (GCS_COLHEADER | GCS_ROWHEADER))
        InvalidateCorner();
    UpdateEditorPos();
    if (GetUseParentScrollBar()) {
        InvalidateCell(m_model->m_cursorCol, m_model->m_cursorRow);
        // A text refused and told about goes back to the editor rather than being refused
        // and told again each time the window is activated.
        if (RefusedTextUnchanged())
            m_refocusEditor = TRUE;
        else
            EndEditing();
    }
    Notify(GCN_CURSORMOVED, WPARAM(m_model->m_cursorCol), LPARAM(m_model->m_cursorRow));
    if (m_refocusEditor && IsEditorShown()) {
        // SetFocus delivers its messages before it returns, so OnKillFocus of this window runs in
        // the middle of this handler, ahead of the GCN_SETFOCUS notification below.
        m_editCtrl->SetFocus();
        m_refocusEditor = FALSE;
    }
    // OnKillFocus does not clear this flag. Among panes sharing the parent's scroll bar, the last
    // one focused stays the active one, and CanUndo and CanRedo answer for it alone.
    m_activePane = TRUE;
    SendToOthers(GCM_PANEDEACTIVATE);
    Notify(GCN_SETFOCUS, reinterpret_cast<WPARAM>(oldWnd), 0);
}

void CGridCtrl::OnKillFocus(CWnd* newWnd) {
    CScrollWnd::OnKillFocus(newWnd);
    if (GetUseParentScrollBar()) {
        InvalidateCell(m_model->m_cursorCol, m_model->m_cursorRow);
        SendToOthers(GCM_REDRAWFOCUS);
    }
    if (m_style & (GCS_COLHEADER | GCS_ROWHEADER))
        InvalidateCorner();
    Notify(GCN_KILLFOCUS, reinterpret_cast<WPARAM>(newWnd), 0);
}

// ---- operations the mouse and the keyboard use -------------------------------------------

int CGridCtrl::FitColumn(int col, BOOL useNames, BOOL noLimit) {
    if (col < 0 || col >= m_model->GetColCount())
        return 0;
    if (IsHidden(col)) {
        m_model->SetColWidth(col, 0); // a hidden column stays hidden
        return 0;
    }
    // With no progress object the measuring cannot be stopped, so the -1 that FittedColumnWidth
    // keeps for that case never arrives here as a width.
    m_model->SetColWidth(col, FittedColumnWidth(col, useNames, noLimit, nullptr, 0));
    return 0;
}

int CGridCtrl::FittedColumnWidth(int col, BOOL useNames, BOOL noLimit, CGridProgressScope* progress,
                                 long long done) {
    int width = 0, height = 0;
    ClientSize(&width, &height);
    int room = width - m_rowHeaderWidth;
    int limit = noLimit ? INT_MAX : room;
    CFontDCHolder holder(this, &m_font);
    // done is the number of rows already counted for earlier columns, so one progress display runs
    // across the whole fit: the third column of a 1000-row table starts at 2000.
    int w = m_model->GetColTextWidth(col, limit, &holder, nullptr, progress, done);
    if (progress && progress->Stopped())
        return -1;
    if (useNames)
        w = std::max(w, m_model->MeasureText(GetHeaderText(col), limit, nullptr, &holder, nullptr));
    // With margins of 3 and 3, a text 90 wide gives 96. In a room of 500, a text 600 wide is cut
    // to 490, and a room of 10 or less ends at 1 through the clamp below.
    long long fitted = (long long)m_marginLeft + m_marginRight + w;
    if (!noLimit && fitted > room - 10)
        fitted = room - 10;
    // Never wider than the width word holds; a wrapped width would be a tiny or hidden column.
    return int(std::clamp<long long>(fitted, 1, kGridMaxColWidth));
}

// A large range is emptied a band of rows at a time under the progress object, all in one undo
// step; stopped, it takes back the bands already emptied.
void CGridCtrl::EmptyRange(POINT a, POINT b) {
    constexpr long long kBandCells = 8192;
    CGridData* m = m_model;
    const int top = std::min(a.y, b.y), bottom = std::max(a.y, b.y);
    const int cols = std::abs(b.x - a.x) + 1;
    if (!m_progress || (long long)(bottom - top + 1) * cols <= kBandCells) {
        m->FillRange(a, b, u"", 0);
        return;
    }
    // Three columns give bands of 2730 rows. More than 8192 columns would give 0, which is raised
    // to 1 so that the loop still advances.
    const int band = int(std::max<long long>(1, kBandCells / cols));
    CGridProgressScope progress(m_progress, u"削除しています...", bottom - top + 1);
    m->BeginStoppableGroup();
    // For 6000 rows of three columns starting at row 0, the bands are 0 to 2729, 2730 to 5459 and
    // 5460 to 5999. The stop is tested before each band, so a band once begun is completed.
    for (int r = top; r <= bottom && progress.GoNow(r - top); r += band)
        m->FillRange(POINT{a.x, r}, POINT{b.x, std::min(bottom, r + band - 1)}, u"", 0);
    // The group opened above must be closed on both paths, by discarding it or by ending it.
    if (progress.Stopped())
        m->DiscardUndoGroup();
    else
        m->EndUndoGroup();
}

void CGridCtrl::ClearCells() {
    CGridData* m = m_model;
    if (!m->IsEditable() || !IsCursorValid())
        return;
    // An open edit is committed first: closing it later would write its text over the
    // emptied cell. A refused one stays open on its cell, and nothing is cleared.
    if (!EditingEnded())
        return;
    if (m_model->HasRangeSelection()) {
        POINT a = {m->m_selCol1, m->m_selRow1}, b = {m->m_selCol2, m->m_selRow2};
        EmptyRange(a, b);
        // The emptied rows change their state marks in the row headers as well as their cells.
        RedrawAll(TRUE);
    } else if (m->IsCellEditable(m->m_cursorRow, m->m_cursorCol)) {
        m->SetCellText(m->m_cursorRow, m->m_cursorCol, u"", 0);
        RedrawCell(m->m_cursorCol, m->m_cursorRow);
        RedrawRowHeader(m->m_cursorRow);
    }
    // Posted, not sent, so the parent handles it after this method has returned. The position is
    // the cursor's, even when a whole range was emptied.
    if (CWnd* parent = GetParent())
        parent->PostMessage(GCN_DATACHANGED, WPARAM(m->m_cursorCol), LPARAM(m->m_cursorRow));
}
