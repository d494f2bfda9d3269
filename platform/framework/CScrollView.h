// CScrollView: a view with a scrollable logical area (MM_TEXT, pixels) and its scroll bars.
//
// In a splitter pane the bars are the splitter's shared ones. A pane whose content is a
// child window scrolling through those bars itself (a grid or an edit window in
// parent-scroll-bar mode) leaves the shared bars to that child: the view then only keeps its
// sizes.
#pragma once

#include "platform/framework/CView.h"

#ifndef MM_TEXT
#define MM_TEXT 1
#endif

class CScrollView : public CView {
    DECLARE_DYNAMIC(CScrollView)
public:
    static const SIZE sizeDefault; // {0, 0}: page a tenth of the total, line a tenth of the page

    void SetScrollSizes(int mapMode, SIZE sizeTotal, const SIZE& sizePage = sizeDefault,
                        const SIZE& sizeLine = sizeDefault);
    CSize GetTotalSize() const { return m_totalLog; }
    CPoint GetScrollPosition() const { return m_pos; }
    CPoint GetDeviceScrollPosition() const { return m_pos; }
    void ScrollToPosition(POINT pt);

    // One scroll request: the horizontal SB_ code in the low byte, the vertical in the high
    // byte (0xFF: none). TRUE when the position changed (or would, without doScroll).
    virtual BOOL OnScroll(UINT scrollCode, UINT pos, BOOL doScroll = TRUE);
    virtual BOOL OnScrollBy(CSize sizeScroll, BOOL doScroll = TRUE);

    void OnHScroll(UINT sbCode, UINT pos, CScrollBar* bar) override;
    void OnVScroll(UINT sbCode, UINT pos, CScrollBar* bar) override;
    void OnSize(UINT type, int cx, int cy) override;
    BOOL OnMouseWheel(UINT flags, short zDelta, CPoint point) override;

protected:
    void UpdateBars();
    bool BarsBelongToChild() const;

    int m_nMapMode = 0;
    CSize m_totalLog{0, 0};
    CSize m_pageDev{0, 0};
    CSize m_lineDev{0, 0};
    CPoint m_pos{0, 0};
};
