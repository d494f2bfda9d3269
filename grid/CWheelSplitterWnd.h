// CWheelSplitterWnd: the main frame's splitter: wheel turns scroll the active pane one line,
// new panes keep the scroll positions, removing a pane row or column tells the document.
#pragma once

#include "platform/framework/CSplitterWnd.h"

class CWheelSplitterWnd : public CSplitterWnd {
    DECLARE_DYNCREATE(CWheelSplitterWnd)
public:
    CWheelSplitterWnd() = default;

    BOOL SplitRow(int cyBefore) override;
    BOOL SplitColumn(int cxBefore) override;
    void DeleteRow(int row) override;
    void DeleteColumn(int col) override;

    // One WM_VSCROLL line (up for a delta above 0, else down) to the active pane, whatever
    // the size of the delta; nothing without an active pane. Always handled.
    BOOL OnMouseWheel(UINT flags, short zDelta, CPoint point) override;
    // Only requests of the shared scroll bars are passed on; others are dropped.
    void OnHScroll(UINT sbCode, UINT pos, CScrollBar* bar) override;
    void OnVScroll(UINT sbCode, UINT pos, CScrollBar* bar) override;

    int m_nUpdateHint = 0; // sent to the views when a pane row or column goes; 0: none
    int m_nWheelMode = 5;

private:
    void NotifyPanesRemoved();
};
