// CSplitterWnd: layout of panes and bars, painting, and the user's dragging of boxes and bars.
#include <QRubberBand>
#include <QWidget>
#include <algorithm>

#include "platform/framework/CSplitterWnd.h"
#include "platform/window/CDC.h"
#include "platform/window/cursor.h"
#include "platform/window/input.h"
#include "platform/window/sysmetrics.h"

// Works out where panes, shared bars, split boxes and the bars between panes lie, paints what the
// panes leave uncovered, and carries out the user's drags. RecalcLayout turns ideal sizes into
// current ones, and hit testing and dragging read those, so they match the screen only after a
// layout. A drag begins in OnLButtonDown, moves just a rubber band in OnMouseMove, and ends in
// StopTracking, which splits, removes or resizes when the drag is accepted.
int CSplitterWnd::ScrollBarSize() const {
    int size = GetSystemMetrics(SM_CXVSCROLL);
    return size > 0 ? size : 16;
}

CRect CSplitterWnd::PaneArea() const {
    CRect rc;
    GetClientRect(&rc);
    // Room is taken off according to the style, whether or not the bar exists yet. The max keeps
    // the area from turning negative in a window smaller than a bar.
    if (m_dwScrollStyle & WS_VSCROLL)
        rc.right = std::max(rc.left, rc.right - ScrollBarSize());
    if (m_dwScrollStyle & WS_HSCROLL)
        rc.bottom = std::max(rc.top, rc.bottom - ScrollBarSize());
    return rc;
}

void CSplitterWnd::LayoutAxis(RowColInfo* info, int count, int total) {
    if (count <= 1) {
        info[0].nCurSize = std::max(0, total);
        return;
    }
    // With a total of 300 and an ideal of 100 the panes get 100 and 300 - 100 - 6 = 194. If the
    // total shrinks to 80, they get 74 and 0. The ideal size itself is not changed, so the first
    // pane returns to 100 when the window grows again. Minimum sizes play no part here.
    int first = std::clamp(info[0].nIdealSize, 0, std::max(0, total - kSplitterSize));
    info[0].nCurSize = first;
    info[1].nCurSize = std::max(0, total - first - kSplitterSize);
}

// A pane that gains or loses its need of a shared bar while it is moved changes the scroll
// style, which lays the splitter out again: that request is taken up after the current pass.
void CSplitterWnd::RecalcLayout() {
    // During creation the counts are still 0, so early size messages end here.
    if (!m_hWnd || m_nRows == 0)
        return;
    if (m_inLayout) {
        m_layoutAgain = true;
        return;
    }
    m_inLayout = true;
    // Three passes at most, so a pane that keeps switching its bar on and off cannot hold the
    // layout in an endless loop.
    for (int pass = 0; pass < 3; ++pass) {
        // Cleared before the pass, so that afterwards it tells only of requests made during that
        // pass.
        m_layoutAgain = false;
        LayoutOnce();
        if (!m_layoutAgain)
            break;
    }
    m_inLayout = false;
    Invalidate(TRUE);
}

void CSplitterWnd::LayoutOnce() {
    // Taken once for the whole pass. If moving a pane changes the scroll style, this area is out
    // of date and the pass that was asked for puts things right.
    CRect area = PaneArea();
    LayoutAxis(m_rowInfo, m_nRows, area.Height());
    LayoutAxis(m_colInfo, m_nCols, area.Width());
    int sb = ScrollBarSize();
    int y = 0;
    for (int r = 0; r < m_nRows; ++r) {
        int x = 0;
        for (int c = 0; c < m_nCols; ++c) {
            if (CWnd* pane = GetPane(r, c))
                pane->MoveWindow(x, y, m_colInfo[c].nCurSize, m_rowInfo[r].nCurSize);
            x += m_colInfo[c].nCurSize + kSplitterSize;
        }
        // Fetched after the row's panes have moved, because a style change made by one of them can
        // create or delete bars.
        if (CScrollBar* bar = SharedBar(TRUE, r)) {
            int top = y, height = m_rowInfo[r].nCurSize;
            // The first bar gives up its top 6 pixels to the split box: a row of 100 leaves a bar
            // of 94 starting at 6. Once the box is gone, the bar takes the full height.
            if (r == 0 && !GetSplitBoxRect(TRUE).IsRectEmpty())
                top += kSplitterSize, height -= kSplitterSize;
            bar->MoveWindow(area.right, top, sb, std::max(0, height));
        }
        y += m_rowInfo[r].nCurSize + kSplitterSize;
    }
    int x = 0;
    for (int c = 0; c < m_nCols; ++c) {
        if (CScrollBar* bar = SharedBar(FALSE, c)) {
            int left = x, width = m_colInfo[c].nCurSize;
            // Likewise, the box for splitting columns takes the left end of the first horizontal
            // bar.
            if (c == 0 && !GetSplitBoxRect(FALSE).IsRectEmpty())
                left += kSplitterSize, width -= kSplitterSize;
            bar->MoveWindow(left, area.bottom, std::max(0, width), sb);
        }
        x += m_colInfo[c].nCurSize + kSplitterSize;
    }
}

CRect CSplitterWnd::GetSplitBoxRect(BOOL vertical) const {
    bool dynamic = (m_dwSplitStyle & SPLS_DYNAMIC_SPLIT) != 0;
    CRect area = PaneArea();
    if (vertical) {
        // The box exists only while another row is allowed and there is a vertical bar to sit
        // above. An empty rectangle stands for no box, which LayoutOnce, HitTest and OnPaint rely
        // on.
        if (!dynamic || m_nRows >= m_nMaxRows || !(m_dwScrollStyle & WS_VSCROLL))
            return CRect(0, 0, 0, 0);
        return CRect(area.right, 0, area.right + ScrollBarSize(), kSplitterSize);
    }
    if (!dynamic || m_nCols >= m_nMaxCols || !(m_dwScrollStyle & WS_HSCROLL))
        return CRect(0, 0, 0, 0);
    return CRect(0, area.bottom, kSplitterSize, area.bottom + ScrollBarSize());
}

CRect CSplitterWnd::GetSplitterBarRect(BOOL rowBar) const {
    CRect area = PaneArea();
    if (rowBar) {
        if (m_nRows < 2)
            return CRect(0, 0, 0, 0);
        // Uses the current size, not the ideal one, so the rectangle agrees with where LayoutOnce
        // put the panes.
        int y = m_rowInfo[0].nCurSize;
        return CRect(0, y, area.right, y + kSplitterSize);
    }
    if (m_nCols < 2)
        return CRect(0, 0, 0, 0);
    int x = m_colInfo[0].nCurSize;
    return CRect(x, 0, x + kSplitterSize, area.bottom);
}

CSplitterWnd::HitArea CSplitterWnd::HitTest(CPoint point) const {
    if (GetSplitBoxRect(TRUE).PtInRect(point))
        return HitArea::VSplitBox;
    if (GetSplitBoxRect(FALSE).PtInRect(point))
        return HitArea::HSplitBox;
    // Both are tested before answering, since a point where the bars cross lies on both and drags
    // both. An empty rectangle contains no point, so a missing bar is never hit.
    bool onRow = GetSplitterBarRect(TRUE).PtInRect(point) != FALSE;
    bool onCol = GetSplitterBarRect(FALSE).PtInRect(point) != FALSE;
    if (onRow && onCol)
        return HitArea::BothBars;
    if (onRow)
        return HitArea::RowBar;
    return onCol ? HitArea::ColumnBar : HitArea::None;
}

void CSplitterWnd::OnSize(UINT type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    RecalcLayout();
}

BOOL CSplitterWnd::OnEraseBkgnd(CDC*) {
    return TRUE;
} // OnPaint fills everything

void CSplitterWnd::OnPaint() {
    CPaintDC dc(this);
    // The panes cover nearly all of the splitter and paint themselves: only what shows around
    // them (the bars between them, the boxes, the corner by the scroll bars) is filled.
    for (int r = 0; r < m_nRows; ++r)
        for (int c = 0; c < m_nCols; ++c)
            if (CWnd* pane = GetPane(r, c); pane && pane->IsWindowVisible()) {
                // The pane's rectangle comes in screen coordinates and has to be converted before
                // it is cut out of the clip region. Hidden panes are not cut out, so their area
                // gets filled.
                CRect covered;
                pane->GetWindowRect(&covered);
                ScreenToClient(&covered);
                dc.ExcludeClipRect(&covered);
            }
    CRect rc;
    GetClientRect(&rc);
    dc.FillSolidRect(&rc, GetSysColor(COLOR_3DFACE));
    for (BOOL vertical : {TRUE, FALSE}) {
        CRect box = GetSplitBoxRect(vertical);
        if (!box.IsRectEmpty()) {
            dc.FillSolidRect(&box, GetSysColor(COLOR_3DSHADOW));
            // Shrinking by one pixel before the second fill leaves a one-pixel shadow border
            // around the box.
            box.DeflateRect(1, 1);
            dc.FillSolidRect(&box, GetSysColor(COLOR_3DFACE));
        }
    }
}

// ---- the user's dragging -----------------------------------------------------------------

void CSplitterWnd::OnLButtonDown(UINT flags, CPoint point) {
    HitArea area = HitTest(point);
    if (area == HitArea::None) {
        CWnd::OnLButtonDown(flags, point);
        return;
    }
    m_tracking = area;
    m_trackPoint = point;
    // Keeps mouse messages coming when the pointer leaves the splitter or passes over a pane.
    SetCapture();
    // Made at the first drag and then reused; the client widget is its parent and deletes it.
    if (!m_tracker)
        m_tracker = new QRubberBand(QRubberBand::Line, GetClientWidget());
    // Puts the line under the pointer at once, before the mouse has moved.
    OnMouseMove(flags, point);
}

void CSplitterWnd::OnMouseMove(UINT flags, CPoint point) {
    if (m_tracking == HitArea::None) {
        CWnd::OnMouseMove(flags, point);
        return;
    }
    m_trackPoint = point;
    CRect area = PaneArea();
    bool horizontalLine = m_tracking == HitArea::VSplitBox || m_tracking == HitArea::RowBar;
    // There is one line for two bars, so it follows the axis dragged further. With both current
    // sizes at 100, the point (105, 130) is 30 away in y and 5 in x, so the line is horizontal.
    // Releasing still applies both axes.
    if (m_tracking == HitArea::BothBars)
        horizontalLine =
            std::abs(point.y - m_rowInfo[0].nCurSize) >= std::abs(point.x - m_colInfo[0].nCurSize);
    // The line stays within the pane area even when the captured pointer goes far outside.
    if (horizontalLine)
        m_tracker->setGeometry(0, std::clamp(int(point.y), 0, int(area.bottom)), area.Width(),
                               kSplitterSize);
    else
        m_tracker->setGeometry(std::clamp(int(point.x), 0, int(area.right)), 0, kSplitterSize,
                               area.Height());
    m_tracker->show();
    m_tracker->raise();
}

void CSplitterWnd::OnLButtonUp(UINT flags, CPoint point) {
    if (m_tracking == HitArea::None) {
        CWnd::OnLButtonUp(flags, point);
        return;
    }
    StopTracking(TRUE, point); // before the capture goes, which would cancel the drag
    ReleaseCapture();
}

void CSplitterWnd::OnDestroy() {
    m_tracker = nullptr; // deleted with the window's widgets
    // Ends the drag without StopTracking, so a capture change arriving later finds nothing to
    // cancel.
    m_tracking = HitArea::None;
    CWnd::OnDestroy();
}

void CSplitterWnd::OnCaptureChanged(CWnd* wnd) {
    // Capture passing to another window cancels the drag; the splitter taking it again does not.
    if (m_tracking != HitArea::None && wnd != this)
        StopTracking(FALSE, m_trackPoint);
    CWnd::OnCaptureChanged(wnd);
}

void CSplitterWnd::StopTracking(BOOL accept, CPoint point) {
    HitArea area = m_tracking;
    // Cleared before any work, because the splitting or removing below creates and destroys
    // windows; a capture change during that finds no drag and cannot enter here again.
    m_tracking = HitArea::None;
    if (m_tracker)
        m_tracker->hide();
    if (!accept)
        return;
    CRect panes = PaneArea();
    switch (area) {
    case HitArea::VSplitBox:
        // Releasing close to either edge gives up the split. With a pane area 300 high and a
        // minimum of 10, y from 11 to 289 splits, while a click on the box released at y = 3 does
        // nothing.
        if (point.y > m_rowInfo[0].nMinSize && point.y < panes.bottom - m_rowInfo[0].nMinSize)
            SplitRow(point.y);
        break;
    case HitArea::HSplitBox:
        if (point.x > m_colInfo[0].nMinSize && point.x < panes.right - m_colInfo[0].nMinSize)
            SplitColumn(point.x);
        break;
    case HitArea::RowBar:
        TrackRowSize(point.y);
        break;
    case HitArea::ColumnBar:
        TrackColumnSize(point.x);
        break;
    case HitArea::BothBars:
        // Each axis is decided on its own: one drag of the crossing can remove a row and merely
        // resize the columns.
        TrackRowSize(point.y);
        TrackColumnSize(point.x);
        break;
    case HitArea::None:
        break;
    }
}

// The bar between the rows moved to y: a row squeezed below its minimum goes away.
void CSplitterWnd::TrackRowSize(int y) {
    if (m_nRows < 2)
        return;
    bool dynamic = (m_dwSplitStyle & SPLS_DYNAMIC_SPLIT) != 0;
    // For rows of 100 and 194 the total is 300. With minimums of 10, y below 10 removes row 0 and
    // y above 284 removes row 1; at 284 the second row still has 300 - 284 - 6 = 10. Without
    // SPLS_DYNAMIC_SPLIT such a drag changes nothing.
    int total = m_rowInfo[0].nCurSize + kSplitterSize + m_rowInfo[1].nCurSize;
    if (y < m_rowInfo[0].nMinSize) {
        if (dynamic)
            DeleteRow(0);
    } else if (y > total - kSplitterSize - m_rowInfo[1].nMinSize) {
        if (dynamic)
            DeleteRow(1);
    } else {
        m_rowInfo[0].nIdealSize = y;
        RecalcLayout();
    }
}

void CSplitterWnd::TrackColumnSize(int x) {
    if (m_nCols < 2)
        return;
    bool dynamic = (m_dwSplitStyle & SPLS_DYNAMIC_SPLIT) != 0;
    int total = m_colInfo[0].nCurSize + kSplitterSize + m_colInfo[1].nCurSize;
    if (x < m_colInfo[0].nMinSize) {
        if (dynamic)
            DeleteColumn(0);
    } else if (x > total - kSplitterSize - m_colInfo[1].nMinSize) {
        if (dynamic)
            DeleteColumn(1);
    } else {
        // Only the first column's ideal size is set, as LayoutAxis gives the second whatever
        // remains.
        m_colInfo[0].nIdealSize = x;
        RecalcLayout();
    }
}

BOOL CSplitterWnd::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) {
    if (wnd == this && hitTest == HTCLIENT) {
        CPoint pt;
        GetCursorPos(&pt);
        ScreenToClient(&pt);
        // During a drag the cursor keeps the shape of what is being dragged, even when the pointer
        // is over something else.
        HitArea area = m_tracking != HitArea::None ? m_tracking : HitTest(pt);
        LPCWSTR shape = nullptr;
        switch (area) {
        case HitArea::VSplitBox:
        case HitArea::RowBar:
            shape = IDC_SIZENS;
            break;
        case HitArea::HSplitBox:
        case HitArea::ColumnBar:
            shape = IDC_SIZEWE;
            break;
        case HitArea::BothBars:
            shape = IDC_SIZEALL;
            break;
        case HitArea::None:
            break;
        }
        // Without a shape of its own, the point is left to the base class, as are messages for
        // other windows and for areas outside the client.
        if (shape) {
            ::SetCursor(LoadCursorW(nullptr, shape));
            return TRUE;
        }
    }
    return CWnd::OnSetCursor(wnd, hitTest, message);
}
