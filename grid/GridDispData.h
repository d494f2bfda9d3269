// Display settings shared by every grid window that shows one model: colours and text widths.
#pragma once

#include "editctrl/CCharWidthCache.h"
#include "platform/base/wintypes.h"

// clang-format off
enum {
    GRID_COLOR_BG            = 0,
    GRID_COLOR_HEADER_BG     = 1,
    GRID_COLOR_LINE          = 2,
    GRID_COLOR_SELECT        = 3,
    GRID_COLOR_DELETE        = 4,
    GRID_COLOR_INSERT        = 5,
    GRID_COLOR_UPDATE        = 6,
    GRID_COLOR_UNEDITABLE    = 7,
    GRID_COLOR_TEXT          = 8,
    GRID_COLOR_NULL_CELL     = 9,
    GRID_COLOR_MARK          = 10,
    GRID_COLOR_HEADER_LINE   = 11,
    GRID_COLOR_CURSOR_FRAME  = 12,
    GRID_COLOR_HIDDEN_MARK   = 13,
    GRID_COLOR_SEARCH        = 14,
    GRID_COLOR_CURROW_TEXT   = 15,
    GRID_COLOR_FOCUS_CORNER  = 16,
    GRID_COLOR_CNT           = 17,
};
// clang-format on

struct GridDispData {
    GridDispData();

    COLORREF color[GRID_COLOR_CNT];
    // Widths of the grid font; the grid window initialises it whenever its font changes.
    CCharWidthCache widthCache;
    // A TAB in a cell takes the width of one blank.
    int tabAsSpace;

    static COLORREF DefaultColor(int index);
};
