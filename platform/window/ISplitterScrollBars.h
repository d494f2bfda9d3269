// The shared scroll bars of a splitter, as a pane's scrolling window uses them.
//
// A window in parent-scroll-bar mode fills a pane of a splitter and has no bars of its own;
// its scroll positions live in the bars the splitter shares between the panes of one row or
// column. The splitter of the frame implements this; tests implement it with a fake.
#pragma once

#include "platform/base/wintypes.h"

class ISplitterScrollBars {
public:
    virtual ~ISplitterScrollBars() = default;
    // WS_HSCROLL / WS_VSCROLL bits: which shared bars the splitter shows.
    virtual DWORD GetScrollStyle() const = 0;
    virtual void SetScrollStyle(DWORD style) = 0;
    virtual void RecalcLayout() = 0;
    virtual int GetRowCount() const = 0;
    virtual int GetColumnCount() const = 0;
};
