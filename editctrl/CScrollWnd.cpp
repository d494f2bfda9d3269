// CScrollWnd: scroll codes, wheel steps, clamping, pixel moves and bar upkeep for its subclasses.
#include "editctrl/CScrollWnd.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/window/sysmetrics.h"

namespace {

// Differences and sums of positions are worked out in long long and narrowed here, so a huge
// request stops at the int limits instead of wrapping to the other sign.
int ClampToInt(long long v) {
    return int(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

} // namespace

void CScrollWnd::OnScrolled(int, int, BOOL) {}
void CScrollWnd::OnEndScroll() {}

// With the parent's bars in use, positions, ranges and the client area are read from the parent.
// Without a parent the window falls back to itself, so the result is never null.
CWnd* CScrollWnd::ScrollSource() const {
    CWnd* parent = m_useParentScrollBar ? GetParent() : nullptr;
    return parent ? parent : const_cast<CScrollWnd*>(this);
}

int CScrollWnd::GetScrollPosition(int bar) {
    return ScrollSource()->GetScrollPos(bar);
}

void CScrollWnd::GetDispRect(LPRECT rect) {
    ScrollSource()->GetClientRect(rect);
}

// dynamic_cast of a null pointer gives null, so a window with no parent or grandparent gets the
// same answer as one outside a splitter.
ISplitterScrollBars* CScrollWnd::GetSplitterWnd() const {
    CWnd* parent = GetParent();
    return dynamic_cast<ISplitterScrollBars*>(parent ? parent->GetParent() : nullptr);
}

// Null stands for a standard bar of the window itself. A window with its own style bit answers
// null even in parent mode, which is what OnHScroll and OnVScroll compare the sender with.
CScrollBar* CScrollWnd::GetScrollBarCtrl(int bar) const {
    CWnd* parent = GetParent();
    if (m_useParentScrollBar && parent) {
        DWORD own = bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL;
        if (!(GetStyle() & own))
            return parent->GetScrollBarCtrl(bar);
    }
    return nullptr;
}

// In parent mode the parent's bar is set first, since GetScrollPosition reads it. The window's own
// bar, if it has one, gets a copy only when the range exceeds a page: nMax 100 with nPage 20 is
// copied, nMax 20 with nPage 20 is not.
void CScrollWnd::SetBarInfo(int bar, SCROLLINFO* info, BOOL redraw) {
    CWnd* parent = GetParent();
    if (m_useParentScrollBar && parent) {
        parent->SetScrollInfo(bar, info, redraw);
        DWORD own = bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL;
        if ((GetStyle() & own) && info->nMax > 0 && info->nMax > int(info->nPage))
            SetScrollInfo(bar, info, redraw);
        return;
    }
    SetScrollInfo(bar, info, redraw);
}

void CScrollWnd::SetBarPos(int bar, int pos) {
    CWnd* parent = GetParent();
    if (m_useParentScrollBar && parent) {
        parent->SetScrollPos(bar, pos, TRUE);
        DWORD own = bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL;
        if (GetStyle() & own)
            SetScrollPos(bar, pos, TRUE);
        return;
    }
    SetScrollPos(bar, pos, TRUE);
}

// ---- scroll requests ---------------------------------------------------------------------

namespace {

// The new position of one axis for one SB_ code (the table of codes).
long long NewPosition(UINT code, int p, int pos, int line, int page, bool& tracking) {
    switch (code) {
    case SB_LINEUP:
        return (long long)p - line;
    case SB_LINEDOWN:
        return (long long)p + line;
    // A page step keeps one unit of the old page in view: from 10 with page 5 it goes up to 6 or
    // down to 14. With a page of 1 or less that would not move, so the step becomes one unit.
    case SB_PAGEUP: {
        long long np = (long long)p - page + 1;
        return np >= p ? (long long)p - 1 : np;
    }
    case SB_PAGEDOWN: {
        long long np = (long long)p + page - 1;
        return np <= p ? (long long)p + 1 : np;
    }
    case SB_THUMBTRACK:
        tracking = true;
        return pos;
    case SB_TOP:
        return 0;
    case SB_BOTTOM:
        return INT_MAX;
    default:
        return p; // SB_THUMBPOSITION, SB_ENDSCROLL, 0xFF
    }
}

} // namespace

// Both axes go through one ScrollBy call. Targets are turned into deltas, so an axis with code
// 0xFF yields 0 and stays where it is.
void CScrollWnd::OnScrollCode(UINT codes, int pos) {
    UINT hcode = codes & 0xFF, vcode = (codes >> 8) & 0xFF;
    bool tracking = false;
    int oldH = GetScrollPosition(SB_HORZ);
    if (hcode == SB_ENDSCROLL)
        OnEndScroll();
    long long newH = NewPosition(hcode, oldH, pos, GetHScrollLine(), GetVisibleCols(), tracking);
    int oldV = GetScrollPosition(SB_VERT);
    if (vcode == SB_ENDSCROLL)
        OnEndScroll();
    long long newV = NewPosition(vcode, oldV, pos, GetVScrollLine(), GetVisibleRows(), tracking);
    ScrollBy(ClampToInt(newH - oldH), ClampToInt(newV - oldV), tracking ? TRUE : FALSE);
}

// A bar control counts as usable while it is enabled; without a control, the window's own style
// bit decides.
BOOL CScrollWnd::IsBarUsable(int bar) {
    if (CScrollBar* ctl = GetScrollBarCtrl(bar))
        return ctl->IsWindowEnabled();
    return (GetStyle() & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL)) ? TRUE : FALSE;
}

int CScrollWnd::ClampPosition(int bar, int pos) {
    int minPos = bar == SB_HORZ ? GetHScrollMin() : GetVScrollMin();
    if (pos < minPos)
        return minPos;
    // The limit comes from the window that holds the positions, so in parent mode it follows the
    // shared bar's range. A negative limit counts as 0.
    int limit = std::max(0, ScrollSource()->GetScrollLimit(bar));
    return std::min(pos, limit);
}

BOOL CScrollWnd::ScrollBy(int dx, int dy, BOOL tracking) {
    // A blocked axis has its delta cleared, and the other axis may still scroll.
    // SCROLLWND_HSCROLL_NOBAR skips both horizontal checks, so such a window scrolls sideways with
    // no bar at all.
    if (dy && (!IsBarUsable(SB_VERT) || !m_vScrollable))
        dy = 0;
    if (dx && !(m_scrollWndFlags & SCROLLWND_HSCROLL_NOBAR) &&
        (!IsBarUsable(SB_HORZ) || !m_hScrollable))
        dx = 0;
    int oldH = GetScrollPosition(SB_HORZ), oldV = GetScrollPosition(SB_VERT);
    int newH = dx ? ClampPosition(SB_HORZ, ClampToInt((long long)oldH + dx)) : oldH;
    int newV = dy ? ClampPosition(SB_VERT, ClampToInt((long long)oldV + dy)) : oldV;
    // At the end of the range nothing is moved and OnScrolled is not called.
    if (newH == oldH && newV == oldV)
        return FALSE;
    CRect rc;
    GetDispRect(&rc);
    int left = GetLeftMargin(), top = GetTopMargin();
    int right = rc.Width() - GetRightMargin(), bottom = rc.Height() - GetBottomMargin();
    int pixelsX = newH != oldH ? GetScrollDeltaX(oldH, newH) : 0;
    int pixelsY = newV != oldV ? GetScrollDeltaY(oldV, newV) : 0;
    // Margins are left out of this rectangle because they do not move with the text on both axes.
    CRect text(left, top, right, bottom);
    ScrollWindow(pixelsX, pixelsY, &text, &text);
    if (newH != oldH)
        SetBarPos(SB_HORZ, newH);
    if (newV != oldV)
        SetBarPos(SB_VERT, newV);
    // The strip above the text follows horizontal moves only and the strip left of it vertical
    // moves only, so both stay aligned with the text. The corner where they meet never moves.
    if (newH != oldH && top != 0) {
        CRect strip(left, 0, right, top);
        ScrollWindow(pixelsX, 0, &strip, &strip);
    }
    if (newV != oldV && left != 0) {
        CRect strip(0, top, left, bottom);
        ScrollWindow(0, pixelsY, &strip, &strip);
    }
    // The subclass gets the requested deltas, not the clamped distance: a request for 10 that was
    // cut to 3 still reports 10. The bars already hold the new positions here.
    OnScrolled(dx, dy, tracking);
    return TRUE;
}

// ---- scroll-bar messages -----------------------------------------------------------------

void CScrollWnd::OnHScroll(UINT sbCode, UINT, CScrollBar* bar) {
    if (bar != GetScrollBarCtrl(SB_HORZ))
        return; // not the bar this window scrolls with
    OnParentHScroll(sbCode);
}

void CScrollWnd::OnVScroll(UINT sbCode, UINT, CScrollBar* bar) {
    if (bar != GetScrollBarCtrl(SB_VERT))
        return;
    OnParentVScroll(sbCode);
}

// The position is read back from the bar because the scroll message carries only 16 bits of it.
// The vertical byte is set to 0xFF, so only the horizontal axis moves.
void CScrollWnd::OnParentHScroll(UINT code) {
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_POS | SIF_TRACKPOS, 0, 0, 0, 0, 0};
    ScrollSource()->GetScrollInfo(SB_HORZ, &si, SIF_POS | SIF_TRACKPOS);
    OnScrollCode(0xFF00u | (code & 0xFF), code == SB_THUMBTRACK ? si.nTrackPos : si.nPos);
}

void CScrollWnd::OnParentVScroll(UINT code) {
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_POS | SIF_TRACKPOS, 0, 0, 0, 0, 0};
    ScrollSource()->GetScrollInfo(SB_VERT, &si, SIF_POS | SIF_TRACKPOS);
    // The vertical code goes in the second byte: SB_LINEDOWN, which is 1, gives 0x01FF.
    OnScrollCode(((code & 0xFF) << 8) | 0xFFu, code == SB_THUMBTRACK ? si.nTrackPos : si.nPos);
}

// ---- wheel -------------------------------------------------------------------------------

// Deltas add up until they make whole steps (a touchpad sends many small ones); a notch of
// 120 is 3 vertical or 4 horizontal steps, the same in both directions.
namespace {

int TakeSteps(int& rest, short zDelta, double divisor) {
    if ((rest > 0 && zDelta < 0) || (rest < 0 && zDelta > 0))
        rest = 0; // a turn the other way starts afresh
    rest += zDelta;
    // Truncation toward zero treats both directions alike. With divisor 40, a delta of 50 gives 1
    // step and leaves 10; another 50 makes 60, again 1 step, and leaves 20.
    int steps = int(std::trunc(rest / divisor));
    rest -= int(std::lround(steps * divisor));
    return steps;
}

} // namespace

BOOL CScrollWnd::OnMouseWheel(UINT, short zDelta, CPoint) {
    int steps = TakeSteps(m_vWheelRest, zDelta, m_vWheelDivisor);
    // A positive delta means the wheel turned away from the user, which moves toward lower
    // positions, hence the minus sign.
    if (steps)
        ScrollBy(0, -steps * GetVScrollLine(), FALSE);
    return TRUE; // handled: no default processing
}

void CScrollWnd::OnMouseHWheel(UINT, short zDelta, CPoint) {
    if (m_hWheelEnabled) {
        int steps = TakeSteps(m_hWheelRest, zDelta, m_hWheelDivisor);
        if (steps)
            ScrollBy(steps * GetHScrollLine(), 0, FALSE);
    }
    // Default processing runs whether or not the window scrolled.
    Default();
}

// ---- creation and the right button -------------------------------------------------------

int CScrollWnd::OnCreate(LPCREATESTRUCT cs) {
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    // A bar asked for at creation stays for good, as NeedVScrollBar and NeedHScrollBar show; one
    // left out becomes automatic.
    if (!(DWORD(cs->style) & WS_VSCROLL))
        m_scrollWndFlags |= SCROLLWND_AUTO_VBAR;
    if (!(DWORD(cs->style) & WS_HSCROLL))
        m_scrollWndFlags |= SCROLLWND_AUTO_HBAR;
    return 0;
}

void CScrollWnd::OnRButtonDown(UINT flags, CPoint point) {
    CWnd* parent = GetParent();
    if (!parent)
        return;
    // The point goes through screen coordinates so that the parent receives it relative to its own
    // client area.
    CPoint p = point;
    ClientToScreen(&p);
    parent->ScreenToClient(&p);
    parent->SendMessage(WM_RBUTTONDOWN, flags, MAKELPARAM(p.x, p.y));
}

// ---- bars --------------------------------------------------------------------------------

BOOL CScrollWnd::NeedVScrollBar(int height, DWORD) {
    if (m_useParentScrollBar) {
        ISplitterScrollBars* sp = GetSplitterWnd();
        if (sp && sp->GetRowCount() > 1)
            return TRUE;
        return GetContentHeight() > height;
    }
    if (!(m_scrollWndFlags & SCROLLWND_AUTO_VBAR))
        return TRUE;
    return GetContentHeight() > height;
}

BOOL CScrollWnd::NeedHScrollBar(int width, DWORD) {
    if (m_useParentScrollBar) {
        ISplitterScrollBars* sp = GetSplitterWnd();
        if (sp && sp->GetColumnCount() > 1)
            return TRUE;
    } else if (!(m_scrollWndFlags & SCROLLWND_AUTO_HBAR)) {
        return TRUE;
    }
    // This test comes after the splitter and creation-style cases, so those still force a bar when
    // the flag is set.
    if (m_scrollWndFlags & SCROLLWND_HSCROLL_NOBAR)
        return FALSE;
    return GetContentWidth() > width;
}

void CScrollWnd::UpdateAxis(int bar, BOOL needed) {
    CRect rc;
    GetDispRect(&rc);
    bool vert = bar == SB_VERT;
    int content = vert ? GetContentHeight() : GetContentWidth();
    int client = vert ? rc.Height() : rc.Width();
    bool scrollable = content >= client; // content exactly as big as the client area scrolls
    EnableScrollBar(bar, scrollable ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH);
    (vert ? m_vScrollable : m_hScrollable) = scrollable ? TRUE : FALSE;
    // SIF_POS is left out, so the current position is not set here.
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
    si.nMin = vert ? GetVScrollMin() : GetHScrollMin();
    si.nMax = vert ? GetVScrollMax() : GetHScrollMax();
    si.nPage = UINT(std::max(0, vert ? GetVScrollPage() : GetHScrollPage()));
    if (needed) {
        SetBarInfo(bar, &si, TRUE);
    } else {
        // Range and page are stored even for a hidden bar, because ClampPosition takes its limit
        // from them.
        SetBarInfo(bar, &si, FALSE);
        ShowScrollBar(bar, FALSE);
    }
}

void CScrollWnd::UpdateScrollBars() {
    DWORD style = GetStyle();
    ISplitterScrollBars* sp = m_useParentScrollBar ? GetSplitterWnd() : nullptr;
    if (sp)
        style = sp->GetScrollStyle();
    CRect rc;
    GetDispRect(&rc);
    int cx = GetSystemMetrics(SM_CXVSCROLL), cy = GetSystemMetrics(SM_CYHSCROLL);
    // Room taken by bars now showing is added back, so both needs are judged for an area without
    // bars.
    int w = rc.Width() + ((style & WS_VSCROLL) ? cx : 0);
    int h = rc.Height() + ((style & WS_HSCROLL) ? cy : 0);
    BOOL needV = NeedVScrollBar(h, style);
    BOOL needH = NeedHScrollBar(w, style);
    // One bar takes room from the other axis. With width 300, content 290 and a 17-pixel bar, the
    // text fits at first, but a vertical bar leaves 283 and a horizontal one is needed too.
    if (needV && !needH)
        needH = NeedHScrollBar(w - cx, style);
    if (needH && !needV)
        needV = NeedVScrollBar(h - cy, style);
    bool hasV = (style & WS_VSCROLL) != 0, hasH = (style & WS_HSCROLL) != 0;
    if (bool(needV) != hasV || bool(needH) != hasH) {
        // In a splitter the bars are its own, so its style bits are replaced and its panes laid
        // out again.
        if (sp) {
            DWORD bars = (needV ? WS_VSCROLL : 0) | (needH ? WS_HSCROLL : 0);
            sp->SetScrollStyle((style & ~(WS_VSCROLL | WS_HSCROLL)) | bars);
            sp->RecalcLayout();
        } else {
            if (bool(needV) != hasV)
                ShowScrollBar(SB_VERT, needV);
            if (bool(needH) != hasH)
                ShowScrollBar(SB_HORZ, needH);
        }
    }
    // This comes after bars are shown or hidden, since UpdateAxis measures the client area afresh.
    UpdateAxis(SB_VERT, needV);
    UpdateAxis(SB_HORZ, needH);
}
