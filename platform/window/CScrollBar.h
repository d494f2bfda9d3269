// CScrollBar: a scroll-bar control window (SBS_HORZ / SBS_VERT) with Win32 scroll semantics.
//
// User actions send WM_HSCROLL / WM_VSCROLL to the parent with the SB_ code and the bar's
// handle in lParam. The position does not move by itself: the parent sets it.
#pragma once

#include "platform/window/CWnd.h"

class CScrollBar : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    BOOL SetScrollInfo(LPSCROLLINFO info, BOOL redraw = TRUE);
    BOOL GetScrollInfo(LPSCROLLINFO info, UINT mask = SIF_ALL) const;
    int GetScrollPos() const;
    int SetScrollPos(int pos, BOOL redraw = TRUE);
    void SetScrollRange(int minPos, int maxPos, BOOL redraw = TRUE);
    void GetScrollRange(LPINT minPos, LPINT maxPos) const;
    int GetScrollLimit() const;
    void ShowScrollBar(BOOL show = TRUE);
    BOOL EnableScrollBar(UINT arrowFlags = ESB_ENABLE_BOTH);
    BOOL IsVertical() const;
};
