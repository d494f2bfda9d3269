// Scroll bars with Win32 semantics: the window's own bars, CScrollBar controls, user actions.
#include <QScrollBar>
#include <algorithm>

#include "platform/window/CScrollBar.h"
#include "platform/window/qt/QvHost.h"

namespace {

// A CScrollBar control keeps its state in slot 0, the slot that SB_HORZ names in other windows, so
// SB_CTL gives a state only when w really is a CScrollBar. SB_HORZ and SB_VERT index the array
// directly. Other values, SB_BOTH among them, give null, and callers have to test for it.
QvScrollState* StateOf(const CWnd* w, int bar) {
    if (bar == SB_CTL) {
        auto* sb = dynamic_cast<const CScrollBar*>(w);
        return sb ? &w->GetData()->scroll[0] : nullptr;
    }
    if (bar != SB_HORZ && bar != SB_VERT)
        return nullptr;
    return &w->GetData()->scroll[bar];
}

// The largest position: nMax - max(nPage - 1, 0), never below nMin.
int MaxPos(const QvScrollState& s) {
    // Worked in 64 bits because nMax - nPage + 1 can leave the range of int. With 0..99 and a page
    // of 10 the result is 90; with a page of 0 or 1 it is 99.
    long long m = (long long)s.nMax - (s.nPage > 0 ? (long long)s.nPage - 1 : 0);
    return int(std::max<long long>(m, s.nMin));
}

// Copies the state to the Qt bar and does nothing while there is no bar. The state is the master:
// code that changes it calls this afterwards.
void Show(QvScrollState& s) {
    QScrollBar* bar = s.bar;
    if (!bar)
        return;
    // Without the blocker, setRange and setValue would emit valueChanged and rangeChanged for
    // changes the user did not make.
    QSignalBlocker block(bar);
    bar->setRange(s.nMin, MaxPos(s));
    bar->setPageStep(int(std::max<UINT>(1, std::min<UINT>(s.nPage, 0x7FFFFFFF))));
    bar->setSingleStep(1);
    // During a drag the thumb stays under the mouse; OnRelease calls Show again to bring it to
    // nPos.
    if (!bar->isSliderDown())
        bar->setValue(s.nPos);
    bar->setEnabled(s.enabled);
}

UINT CodeOf(int action) {
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        return SB_LINEUP;
    case QAbstractSlider::SliderSingleStepAdd:
        return SB_LINEDOWN;
    case QAbstractSlider::SliderPageStepSub:
        return SB_PAGEUP;
    case QAbstractSlider::SliderPageStepAdd:
        return SB_PAGEDOWN;
    case QAbstractSlider::SliderToMinimum:
        return SB_TOP;
    case QAbstractSlider::SliderToMaximum:
        return SB_BOTTOM;
    case QAbstractSlider::SliderMove:
        return SB_THUMBTRACK;
    default:
        // 0xFFFF marks an action that has no scroll code; OnAction drops it.
        return 0xFFFF;
    }
}

// A user action on a bar becomes WM_HSCROLL / WM_VSCROLL; the bar itself does not move
// (the window sets the position, as on Windows).
void OnAction(HWND owner, int bar, QScrollBar* sb, int action) {
    CWnd* w = qvwnd::Lookup(owner);
    UINT code = CodeOf(action);
    if (!w || code == 0xFFFF)
        return;
    QvScrollState* s = StateOf(w, bar);
    if (!s)
        return;
    // GetInfo reports nTrackPos for SIF_TRACKPOS as long as tracking is set, so both are stored
    // before the message goes out.
    if (code == SB_THUMBTRACK) {
        s->tracking = true;
        s->nTrackPos = sb->sliderPosition();
    } else {
        // Qt emits actionTriggered after moving sliderPosition but before taking it over as the
        // value. Putting nPos back here cancels the step, and a position set later by the message
        // handler stands.
        sb->setSliderPosition(s->nPos);
    }
    UINT msg = (bar == SB_VERT || (bar == SB_CTL && sb->orientation() == Qt::Vertical))
                   ? WM_VSCROLL
                   : WM_HSCROLL;
    // A control reports to its parent and passes its own handle in lParam; a window's own bar
    // reports to the window itself with lParam 0.
    CWnd* target = bar == SB_CTL ? w->GetParent() : w;
    LPARAM lp = bar == SB_CTL ? reinterpret_cast<LPARAM>(owner) : 0;
    // The message has only 16 bits for the position: 70000 is sent as 65535 and -5 as 0. A handler
    // with a larger range reads the position through GetScrollInfo.
    WPARAM pos = WPARAM(std::clamp(code == SB_THUMBTRACK ? s->nTrackPos : s->nPos, 0, 0xFFFF));
    if (!target)
        return;
    target->SendMessage(msg, MAKEWPARAM(code, pos), lp);
    // A thumb drag gets no SB_ENDSCROLL here, since OnRelease sends it once the drag is over.
    if (code != SB_THUMBTRACK && qvwnd::Lookup(owner) == w &&
        qvwnd::Lookup(target->m_hWnd) == target)
        target->SendMessage(msg, MAKEWPARAM(SB_ENDSCROLL, 0), lp);
}

void OnRelease(HWND owner, int bar, QScrollBar* sb) {
    CWnd* w = qvwnd::Lookup(owner);
    QvScrollState* s = w ? StateOf(w, bar) : nullptr;
    // A release without a preceding SB_THUMBTRACK sends nothing.
    if (!s || !s->tracking)
        return;
    UINT msg = (bar == SB_VERT || (bar == SB_CTL && sb->orientation() == Qt::Vertical))
                   ? WM_VSCROLL
                   : WM_HSCROLL;
    CWnd* target = bar == SB_CTL ? w->GetParent() : w;
    LPARAM lp = bar == SB_CTL ? reinterpret_cast<LPARAM>(owner) : 0;
    int track = s->nTrackPos;
    if (target)
        target->SendMessage(msg, MAKEWPARAM(SB_THUMBPOSITION, std::clamp(track, 0, 0xFFFF)), lp);
    // The handler may have destroyed the window, so it is looked up again by handle before its
    // state is touched, and once more after SB_ENDSCROLL.
    if ((w = qvwnd::Lookup(owner)) != nullptr) {
        // Cleared only after SB_THUMBPOSITION, so that its handler can still read the dragged
        // position with SIF_TRACKPOS.
        StateOf(w, bar)->tracking = false;
        if (target && qvwnd::Lookup(target->m_hWnd) == target)
            target->SendMessage(msg, MAKEWPARAM(SB_ENDSCROLL, 0), lp);
        if ((w = qvwnd::Lookup(owner)) != nullptr)
            Show(*StateOf(w, bar));
    }
}

} // namespace

// Call it once for each bar, after the state's bar pointer is set: without a bar it does nothing,
// and a second call would send every message twice. The connections end with the bar, but they
// hold wnd as a plain pointer, so wnd must outlive the bar.
void qvwnd::ConnectScrollBar(CWnd* wnd, int bar) {
    QvScrollState* s = StateOf(wnd, bar);
    QScrollBar* sb = s ? s->bar : nullptr;
    if (!sb)
        return;
    QObject::connect(sb, &QAbstractSlider::actionTriggered, sb, [wnd, bar, sb](int action) {
        if (wnd->m_hWnd)
            OnAction(wnd->m_hWnd, bar, sb, action);
    });
    QObject::connect(sb, &QAbstractSlider::sliderReleased, sb, [wnd, bar, sb] {
        if (wnd->m_hWnd)
            OnRelease(wnd->m_hWnd, bar, sb);
    });
}

// ---- the scroll state --------------------------------------------------------------------

namespace {

// Range, page and position are applied in that order, because each is limited by the ones before
// it. With 0..99, a page of 10 and a requested position of 95, nPos becomes 90. Fields outside
// fMask keep their values but are still fitted to a new range.
BOOL SetInfo(QvScrollState* s, LPCSCROLLINFO info) {
    if (!s || !info)
        return FALSE;
    if (info->fMask & SIF_RANGE) {
        s->nMin = info->nMin;
        // A reversed range collapses to its minimum: 10..5 becomes 10..10. This also keeps the
        // bounds of the clamp below in order.
        s->nMax = std::max(info->nMin, info->nMax);
    }
    if (info->fMask & SIF_PAGE)
        s->nPage = info->nPage;
    // The page is at most the length of the range: a page of 500 on 0..99 becomes 100, which
    // leaves 0 as the only position. The sum is 64-bit because a full int range has 2^32 values.
    long long range = (long long)s->nMax - s->nMin + 1;
    if ((long long)s->nPage > range)
        s->nPage = UINT(range);
    if (info->fMask & SIF_POS)
        s->nPos = info->nPos;
    s->nPos = std::clamp(s->nPos, s->nMin, MaxPos(*s)); // the position stays inside the range
    Show(*s);
    return TRUE;
}

// Writes only the fields named in mask, and replaces the caller's fMask with it.
BOOL GetInfo(const QvScrollState* s, LPSCROLLINFO info, UINT mask) {
    if (!s || !info)
        return FALSE;
    info->fMask = mask;
    if (mask & SIF_RANGE) {
        info->nMin = s->nMin;
        info->nMax = s->nMax;
    }
    if (mask & SIF_PAGE)
        info->nPage = s->nPage;
    if (mask & SIF_POS)
        info->nPos = s->nPos;
    // Outside a drag the track position is simply the current position.
    if (mask & SIF_TRACKPOS)
        info->nTrackPos = s->tracking ? s->nTrackPos : s->nPos;
    return TRUE;
}

} // namespace

// A control supplied by GetScrollBarCtrl takes precedence over the window's own bar. The redraw
// argument is ignored, as SetInfo updates the bar on each successful call.
BOOL CWnd::SetScrollInfo(int bar, LPSCROLLINFO info, BOOL) {
    if (CScrollBar* ctl = GetScrollBarCtrl(bar))
        return ctl->SetScrollInfo(info);
    return SetInfo(StateOf(this, bar), info);
}

BOOL CWnd::GetScrollInfo(int bar, LPSCROLLINFO info, UINT mask) const {
    if (CScrollBar* ctl = GetScrollBarCtrl(bar))
        return ctl->GetScrollInfo(info, mask);
    return GetInfo(StateOf(this, bar), info, mask);
}

int CWnd::GetScrollPos(int bar) const {
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 0, 0};
    return GetScrollInfo(bar, &si, SIF_POS) ? si.nPos : 0;
}

int CWnd::SetScrollPos(int bar, int pos, BOOL redraw) {
    // Read before the change, since the old position is the return value; it is 0 when the window
    // has no such bar.
    int old = GetScrollPos(bar);
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, pos, 0};
    SetScrollInfo(bar, &si, redraw);
    return old;
}

void CWnd::SetScrollRange(int bar, int minPos, int maxPos, BOOL redraw) {
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE, minPos, maxPos, 0, 0, 0};
    SetScrollInfo(bar, &si, redraw);
}

void CWnd::GetScrollRange(int bar, LPINT minPos, LPINT maxPos) const {
    // The zeros are what the caller gets when GetScrollInfo fails.
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE, 0, 0, 0, 0, 0};
    GetScrollInfo(bar, &si, SIF_RANGE);
    if (minPos)
        *minPos = si.nMin;
    if (maxPos)
        *maxPos = si.nMax;
}

// As the class library computes it: nMax - nPage + 1 when nPage > 1, else nMax.
int CWnd::GetScrollLimit(int bar) const {
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
    if (!GetScrollInfo(bar, &si, SIF_RANGE | SIF_PAGE))
        return 0;
    int limit = si.nMax;
    if (si.nPage > 1)
        limit -= int(si.nPage) - 1;
    return limit;
}

// SB_CTL shows or hides the window's widget itself. The other values only change style bits, and a
// call that changes none causes no WM_SIZE.
void CWnd::ShowScrollBar(UINT bar, BOOL show) {
    if (bar == SB_CTL) {
        if (QWidget* w = m_d->outer)
            w->setVisible(show != FALSE);
        return;
    }
    DWORD bits = bar == SB_BOTH   ? (WS_HSCROLL | WS_VSCROLL)
                 : bar == SB_VERT ? WS_VSCROLL
                                  : WS_HSCROLL;
    DWORD old = m_d->style;
    m_d->style = show ? (old | bits) : (old & ~bits);
    if (old != m_d->style && m_d->custom)
        qvwnd::SyncSize(this); // the client area changes: WM_SIZE
}

BOOL CWnd::EnableScrollBar(int sbFlags, UINT arrowFlags) {
    // Only ESB_DISABLE_BOTH disables the bar; a request to disable a single arrow leaves it
    // enabled.
    bool enable = arrowFlags != ESB_DISABLE_BOTH;
    auto apply = [&](int bar) {
        if (CScrollBar* ctl = GetScrollBarCtrl(bar)) {
            ctl->EnableScrollBar(arrowFlags);
            return;
        }
        if (QvScrollState* s = StateOf(this, bar)) {
            s->enabled = enable;
            Show(*s);
        }
    };
    if (sbFlags == SB_BOTH) {
        apply(SB_HORZ);
        apply(SB_VERT);
    } else {
        apply(sbFlags);
    }
    return TRUE;
}

// With null here, the scroll methods above work on the window's own state.
CScrollBar* CWnd::GetScrollBarCtrl(int) const {
    return nullptr;
}

BOOL SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL redraw) {
    CWnd* w = CWnd::FromHandle(hwnd);
    if (!w || !info)
        return FALSE;
    // The member function takes a non-const pointer, so it is given a copy.
    SCROLLINFO copy = *info;
    return w->SetScrollInfo(bar, &copy, redraw);
}

BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info) {
    CWnd* w = CWnd::FromHandle(hwnd);
    // The fMask set by the caller chooses the fields to fill.
    return w && info ? w->GetScrollInfo(bar, info, info->fMask) : FALSE;
}

// ---- CScrollBar --------------------------------------------------------------------------

BOOL CScrollBar::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    auto* sb = new QScrollBar((style & SBS_VERT) ? Qt::Vertical : Qt::Horizontal);
    // A new QScrollBar has the range 0..99; this one starts with nothing to scroll.
    sb->setRange(0, 0);
    m_d->scroll[0].bar = sb;
    if (!CreateFromWidget(sb, 0, u"", style | WS_CHILD, rect, parent, id))
        return FALSE;
    // Has to follow the assignment of bar above, or ConnectScrollBar would return without
    // connecting.
    qvwnd::ConnectScrollBar(this, SB_CTL);
    return TRUE;
}

BOOL CScrollBar::SetScrollInfo(LPSCROLLINFO info, BOOL) {
    return SetInfo(&m_d->scroll[0], info);
}
BOOL CScrollBar::GetScrollInfo(LPSCROLLINFO info, UINT mask) const {
    return GetInfo(&m_d->scroll[0], info, mask);
}
int CScrollBar::GetScrollPos() const {
    // Read from the state, not from the Qt bar, so during a drag it is the last position set and
    // not the thumb's.
    return m_d->scroll[0].nPos;
}

int CScrollBar::SetScrollPos(int pos, BOOL redraw) {
    int old = m_d->scroll[0].nPos;
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, pos, 0};
    SetScrollInfo(&si, redraw);
    return old;
}

void CScrollBar::SetScrollRange(int minPos, int maxPos, BOOL redraw) {
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE, minPos, maxPos, 0, 0, 0};
    // SetInfo also fits the stored page and position to the new range.
    SetScrollInfo(&si, redraw);
}

void CScrollBar::GetScrollRange(LPINT minPos, LPINT maxPos) const {
    if (minPos)
        *minPos = m_d->scroll[0].nMin;
    if (maxPos)
        *maxPos = m_d->scroll[0].nMax;
}

int CScrollBar::GetScrollLimit() const {
    const QvScrollState& s = m_d->scroll[0];
    // With nMax 99 and a page of 10 the limit is 90.
    return s.nPage > 1 ? s.nMax - int(s.nPage) + 1 : s.nMax;
}

void CScrollBar::ShowScrollBar(BOOL show) {
    CWnd::ShowScrollBar(SB_CTL, show);
}

BOOL CScrollBar::EnableScrollBar(UINT arrowFlags) {
    m_d->scroll[0].enabled = arrowFlags != ESB_DISABLE_BOTH;
    Show(m_d->scroll[0]);
    if (QWidget* w = m_d->outer)
        w->setEnabled(m_d->scroll[0].enabled);
    return TRUE;
}

BOOL CScrollBar::IsVertical() const {
    // The orientation is known only to the Qt bar, so the answer is FALSE until Create has made
    // one.
    QScrollBar* sb = m_d->scroll[0].bar;
    return sb && sb->orientation() == Qt::Vertical ? TRUE : FALSE;
}
