// CWheelSplitterWnd: wheel lines, scroll positions kept across splits, the removal hint.
#include "grid/CWheelSplitterWnd.h"

#include <vector>

#include "platform/framework/CDocument.h"
#include "platform/framework/CView.h"

// A split reads the scroll positions first, lets the base class change the panes, then gives every
// pane its position and redraws it. A removal goes to the base class first and then sends the hint
// through the document of the top left view. Wheel turns become line scroll messages to the active
// pane.
IMPLEMENT_DYNCREATE(CWheelSplitterWnd, CSplitterWnd)

namespace {

// A pane given its scroll positions is drawn again with its child windows: a grid made by the
// split has already drawn its picture from the top of the table.
void RedrawAtNewPosition(CWnd* pane) {
    pane->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

} // namespace

BOOL CWheelSplitterWnd::SplitRow(int cyBefore) {
    if (!GetActivePane())
        SetActivePane(0, 0);
    CWnd* first = GetPane(0, 0);
    // All rows take the vertical position of pane (0, 0), while each column keeps its own
    // horizontal one. Both must be read before the split changes the panes.
    int vPos = first ? first->GetScrollPos(SB_VERT) : 0;
    std::vector<int> hPos(size_t(GetColumnCount()), 0);
    for (int col = 0; col < GetColumnCount(); ++col)
        if (CWnd* pane = GetPane(0, col))
            hPos[size_t(col)] = pane->GetScrollPos(SB_HORZ);
    BOOL result = CSplitterWnd::SplitRow(cyBefore);
    // The counts are read again because the split may have changed them. With columns at 4 and 9
    // and a vertical position of 30, both rows end with 4 and 9 across and 30 down.
    for (int row = 0; row < GetRowCount(); ++row) {
        for (int col = 0; col < GetColumnCount(); ++col) {
            CWnd* pane = GetPane(row, col);
            if (!pane)
                continue;
            // A column that had no entry before the split starts at 0.
            pane->SetScrollPos(SB_HORZ, size_t(col) < hPos.size() ? hPos[size_t(col)] : 0);
            pane->SetScrollPos(SB_VERT, vPos);
            RedrawAtNewPosition(pane);
        }
    }
    return result;
}

BOOL CWheelSplitterWnd::SplitColumn(int cxBefore) {
    if (!GetActivePane())
        SetActivePane(0, 0);
    CWnd* first = GetPane(0, 0);
    int hPos = first ? first->GetScrollPos(SB_HORZ) : 0;
    // The mirror of SplitRow: here each row keeps its own vertical position and all columns share
    // one horizontal position.
    std::vector<int> vPos(size_t(GetRowCount()), 0);
    for (int row = 0; row < GetRowCount(); ++row)
        if (CWnd* pane = GetPane(row, 0))
            vPos[size_t(row)] = pane->GetScrollPos(SB_VERT);
    BOOL result = CSplitterWnd::SplitColumn(cxBefore);
    for (int row = 0; row < GetRowCount(); ++row) {
        for (int col = 0; col < GetColumnCount(); ++col) {
            CWnd* pane = GetPane(row, col);
            if (!pane)
                continue;
            pane->SetScrollPos(SB_VERT, size_t(row) < vPos.size() ? vPos[size_t(row)] : 0);
            pane->SetScrollPos(SB_HORZ, hPos);
            RedrawAtNewPosition(pane);
        }
    }
    return result;
}

void CWheelSplitterWnd::DeleteRow(int row) {
    // The removal comes first, so the hint reaches the views that remain and pane (0, 0) is looked
    // up in the new layout.
    CSplitterWnd::DeleteRow(row);
    NotifyPanesRemoved();
}

void CWheelSplitterWnd::DeleteColumn(int col) {
    CSplitterWnd::DeleteColumn(col);
    NotifyPanesRemoved();
}

void CWheelSplitterWnd::NotifyPanesRemoved() {
    if (m_nUpdateHint == 0)
        return;
    // A pane that is not a view, or a view without a document, ends the notification quietly. The
    // null sender means no view is left out of the update.
    auto* view = dynamic_cast<CView*>(GetPane(0, 0));
    if (view && view->GetDocument())
        view->GetDocument()->UpdateAllViews(nullptr, m_nUpdateHint, nullptr);
}

BOOL CWheelSplitterWnd::OnMouseWheel(UINT, short zDelta, CPoint) {
    // The last 0 says that no scroll bar control sent the request. SendMessage returns only after
    // the pane has handled it.
    if (CWnd* pane = GetActivePane())
        pane->SendMessage(WM_VSCROLL, zDelta > 0 ? SB_LINEUP : SB_LINEDOWN, 0);
    return TRUE;
}

void CWheelSplitterWnd::OnHScroll(UINT sbCode, UINT pos, CScrollBar* bar) {
    // A null bar marks a request from a window's own scroll bar rather than from a scroll bar
    // control.
    if (bar)
        CSplitterWnd::OnHScroll(sbCode, pos, bar);
}

void CWheelSplitterWnd::OnVScroll(UINT sbCode, UINT pos, CScrollBar* bar) {
    if (bar)
        CSplitterWnd::OnVScroll(sbCode, pos, bar);
}
