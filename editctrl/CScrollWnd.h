// CScrollWnd: the scrolling base of the edit and grid windows; all scroll-bar and wheel work.
//
// It knows nothing of what it shows: the subclass answers sizes, margins, ranges, pages,
// line steps and pixel deltas in its own position units (rows and columns). In
// parent-scroll-bar mode the window fills a splitter pane without bars of its own: positions
// live in the parent's (the splitter's shared) bars and sizes are the parent's client area.
#pragma once

#include "platform/window/CScrollBar.h"
#include "platform/window/CWnd.h"
#include "platform/window/ISplitterScrollBars.h"

// SCROLLWND_FLAGS bits
#define SCROLLWND_HSCROLL_NOBAR 0x01u // horizontal scrolling works without a usable bar; none shown
#define SCROLLWND_AUTO_VBAR 0x02u     // created without WS_VSCROLL: the bar shows only when needed
#define SCROLLWND_AUTO_HBAR 0x04u     // created without WS_HSCROLL: likewise

// OnScrollCode: the low byte is the horizontal SB_ code, the second byte the vertical one.
#define SCROLLWND_NOSCROLL 0xFFu

class CScrollWnd : public CWnd {
public:
    CScrollWnd() = default;
    ~CScrollWnd() override = default;

    // Scroll answers of the subclass, in its own position units
    virtual int GetVisibleCols() = 0;
    virtual int GetVisibleRows() = 0;
    virtual int GetLeftMargin() = 0;
    virtual int GetTopMargin() = 0;
    virtual int GetRightMargin() { return 0; }
    virtual int GetBottomMargin() { return 0; }
    virtual int GetContentWidth() = 0;
    virtual int GetContentHeight() = 0;
    // Pixels the content moves when the position goes from oldPos to newPos (positive: right/down).
    virtual int GetScrollDeltaX(int oldPos, int newPos) = 0;
    virtual int GetScrollDeltaY(int oldPos, int newPos) = 0;
    virtual int GetVScrollMin() { return 0; }
    virtual int GetVScrollMax() { return 0; }
    virtual int GetVScrollPage() { return 0; }
    virtual int GetHScrollMin() { return 0; }
    virtual int GetHScrollMax() { return 0; }
    virtual int GetHScrollPage() { return 0; }
    virtual int GetVScrollLine() { return 1; }
    virtual int GetHScrollLine() { return 1; }
    virtual void OnScrolled(int dx, int dy, BOOL tracking);
    virtual void OnEndScroll();

    // Handlers
    void OnHScroll(UINT sbCode, UINT pos, CScrollBar* bar) override;
    void OnVScroll(UINT sbCode, UINT pos, CScrollBar* bar) override;
    BOOL OnMouseWheel(UINT flags, short zDelta, CPoint point) override;
    void OnMouseHWheel(UINT flags, short zDelta, CPoint point) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    int OnCreate(LPCREATESTRUCT cs) override;
    CScrollBar* GetScrollBarCtrl(int bar) const override;

    // One scroll request: horizontal code in the low byte, vertical in the second, 0xFF = none.
    void OnScrollCode(UINT codes, int pos);
    // Scrolls by deltas of positions; TRUE when a position changed.
    BOOL ScrollBy(int dx, int dy, BOOL tracking);
    void UpdateScrollBars();
    void OnParentHScroll(UINT code);
    void OnParentVScroll(UINT code);
    void SetUseParentScrollBar(BOOL use) { m_useParentScrollBar = use; }
    BOOL GetUseParentScrollBar() const { return m_useParentScrollBar; }
    int GetScrollPosition(int bar);
    void GetDispRect(LPRECT rect);
    void SetBarInfo(int bar, SCROLLINFO* info, BOOL redraw);
    void SetBarPos(int bar, int pos);
    // The parent's parent when it is a splitter, else nullptr.
    ISplitterScrollBars* GetSplitterWnd() const;

    DWORD GetScrollWndFlags() const { return m_scrollWndFlags; }
    void SetScrollWndFlags(DWORD flags) { m_scrollWndFlags = flags; }
    BOOL IsVScrollable() const { return m_vScrollable; }
    BOOL IsHScrollable() const { return m_hScrollable; }

    BOOL m_hWheelEnabled = FALSE; // WM_MOUSEHWHEEL scrolls only while set

protected:
    BOOL NeedVScrollBar(int height, DWORD style);
    BOOL NeedHScrollBar(int width, DWORD style);
    BOOL IsBarUsable(int bar);
    int ClampPosition(int bar, int pos);
    CWnd* ScrollSource() const; // the window whose bars hold the positions
    void UpdateAxis(int bar, BOOL needed);

    DWORD m_scrollWndFlags = 0;
    BOOL m_vScrollable = FALSE;
    BOOL m_hScrollable = FALSE;
    double m_vWheelDivisor = 40.0;
    double m_hWheelDivisor = 30.0;
    // Wheel deltas not yet turned into steps (a touchpad sends many small ones).
    int m_vWheelRest = 0;
    int m_hWheelRest = 0;
    BOOL m_useParentScrollBar = FALSE;
};
