// CScrollView: scroll sizes, bar upkeep and scrolling by the SB_ codes.
#include "platform/framework/CScrollView.h"

#include <algorithm>

#include "platform/framework/CSplitterWnd.h"

// Keeps a view's scroll position inside its total size and shows it in the two scroll bars. Bar
// messages become a signed distance in OnScroll; that distance, like those of ScrollToPosition and
// the wheel, ends in OnScrollBy, which clamps it, moves the window contents and refreshes the
// bars. SetScrollSizes and OnSize refresh the bars too, since a new total or client size changes
// the furthest position allowed.
IMPLEMENT_DYNAMIC(CScrollView, CView)

const SIZE CScrollView::sizeDefault = {0, 0};

void CScrollView::SetScrollSizes(int mapMode, SIZE sizeTotal, const SIZE& sizePage,
                                 const SIZE& sizeLine) {
    m_nMapMode = mapMode;
    m_totalLog = CSize(std::max<LONG>(0, sizeTotal.cx), std::max<LONG>(0, sizeTotal.cy));
    m_pageDev = sizePage;
    m_lineDev = sizeLine;
    // The page is settled before the line, which is derived from it: a total height of 2000 with
    // zero sizes gives a page of 200 and a line of 20.
    if (m_pageDev.cx == 0)
        m_pageDev.cx = m_totalLog.cx / 10;
    if (m_pageDev.cy == 0)
        m_pageDev.cy = m_totalLog.cy / 10;
    if (m_lineDev.cx == 0)
        m_lineDev.cx = m_pageDev.cx / 10;
    if (m_lineDev.cy == 0)
        m_lineDev.cy = m_pageDev.cy / 10;
    if (m_hWnd)
        UpdateBars();
}

bool CScrollView::BarsBelongToChild() const {
    if (!dynamic_cast<CSplitterWnd*>(GetParent()))
        return false;
    return GetWindow(GW_CHILD) != nullptr;
}

void CScrollView::UpdateBars() {
    // When a child drives the shared bars, m_pos is not clamped here either.
    if (!m_hWnd || BarsBelongToChild())
        return;
    CRect rc;
    GetClientRect(&rc);
    for (int bar : {SB_HORZ, SB_VERT}) {
        LONG total = bar == SB_HORZ ? m_totalLog.cx : m_totalLog.cy;
        LONG client = bar == SB_HORZ ? rc.Width() : rc.Height();
        SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 0, 0, 0, 0};
        // nMax is inclusive. A total of 1000 in a client of 300 gives range 0 to 999 and page 300,
        // so the bar ends at 999 - 300 + 1 = 700, which equals limit.
        si.nMax = total > client ? int(total - 1) : 0;
        si.nPage = total > client ? UINT(client) : 0;
        LONG limit = std::max<LONG>(0, total - client);
        LONG& pos = bar == SB_HORZ ? m_pos.x : m_pos.y;
        pos = std::clamp<LONG>(pos, 0, limit);
        si.nPos = int(pos);
        SetScrollInfo(bar, &si, TRUE);
    }
}

void CScrollView::ScrollToPosition(POINT pt) {
    CSize delta(pt.x - m_pos.x, pt.y - m_pos.y);
    OnScrollBy(delta, TRUE);
}

BOOL CScrollView::OnScroll(UINT scrollCode, UINT pos, BOOL doScroll) {
    auto step = [&](UINT code, LONG line, LONG page, LONG current) -> LONG {
        switch (code) {
        case SB_TOP:
            return -current;
        case SB_BOTTOM:
            // Far beyond a usual limit, so OnScrollBy clamps it to the end, yet small enough to
            // add a position up to 0x40000000 without overflowing a 32-bit LONG.
            return 0x3FFFFFFF;
        case SB_LINEUP:
            return -line;
        case SB_LINEDOWN:
            return line;
        case SB_PAGEUP:
            return -page;
        case SB_PAGEDOWN:
            return page;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            // The thumb reports an absolute position, while OnScrollBy wants a distance.
            return LONG(pos) - current;
        default:
            return 0;
        }
    };
    CSize delta(step(LOBYTE(scrollCode), m_lineDev.cx, m_pageDev.cx, m_pos.x),
                step(HIBYTE(scrollCode), m_lineDev.cy, m_pageDev.cy, m_pos.y));
    return OnScrollBy(delta, doScroll);
}

BOOL CScrollView::OnScrollBy(CSize sizeScroll, BOOL doScroll) {
    CRect rc;
    GetClientRect(&rc);
    CPoint next(
        std::clamp<LONG>(m_pos.x + sizeScroll.cx, 0, std::max<LONG>(0, m_totalLog.cx - rc.Width())),
        std::clamp<LONG>(m_pos.y + sizeScroll.cy, 0,
                         std::max<LONG>(0, m_totalLog.cy - rc.Height())));
    if (next == m_pos)
        return FALSE;
    if (doScroll) {
        CPoint old = m_pos;
        m_pos = next;
        // The contents move against the position: going from 100 to 120 shifts them by -20.
        ScrollWindow(int(old.x - next.x), int(old.y - next.y));
        UpdateBars();
    }
    return TRUE;
}

void CScrollView::OnHScroll(UINT sbCode, UINT pos, CScrollBar* bar) {
    if (bar && bar != GetScrollBarCtrl(SB_HORZ))
        return; // a scroll-bar control of the view's own, not its bar
    OnScroll(MAKEWORD(sbCode, 0xFF), pos);
}

void CScrollView::OnVScroll(UINT sbCode, UINT pos, CScrollBar* bar) {
    if (bar && bar != GetScrollBarCtrl(SB_VERT))
        return;
    OnScroll(MAKEWORD(0xFF, sbCode), pos);
}

void CScrollView::OnSize(UINT type, int cx, int cy) {
    CView::OnSize(type, cx, cy);
    UpdateBars();
}

BOOL CScrollView::OnMouseWheel(UINT, short zDelta, CPoint) {
    // One wheel notch is 120, and positive means away from the user: 120 gives -1 line, -240 gives
    // 2. A smaller turn truncates to 0 and is reported as not handled.
    int lines = -zDelta / 120;
    if (lines == 0)
        return FALSE;
    return OnScrollBy(CSize(0, lines * std::max<LONG>(1, m_lineDev.cy)), TRUE);
}
