// The search condition a table view shares with its search, replace and filter dialogs, and the
// request messages those dialogs send to the view.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/winconst.h"

// clang-format off
// Sent (never posted) to the view after the dialog has written the view's SearchCondition.
#define WM_VIEW_FIND_COLUMN   (WM_USER + 201)  // 0x4C9: the column-name search
#define WM_VIEW_SEARCH        0xA329u          // search and replace dialogs: find
#define WM_VIEW_REPLACE_TEXT  0xA32Au          // replace dialog: replace one or all
#define WM_VIEW_APPLY_FILTER  0xA38Du          // filter dialog: wParam the column; answers 0 set, 1 failed
#define WM_VIEW_CLEAR_FILTER  0xA38Eu          // filter dialog: remove the filter

// Option bits of a search-history entry (its "status_%d" value)
#define SEARCH_OPT_REGEX      1
#define SEARCH_OPT_MATCHCASE  2
#define SEARCH_OPT_MATCHWIDTH 4
// clang-format on

// One per table view; the dialogs write it before each request and the view reads it.
struct SearchCondition {
    CString searchText;  // text or regular expression to find
    CString replaceText; // a replacement template when regex is set
    int direction = 1;   // 1 forward, -1 backward
    int matchCase = 0;   // upper and lower case differ
    int matchWidth = 1;  // full-width and half-width alphanumerics differ
    int regex = 0;       // searchText is a regular expression
    int replaceAll = 0;  // a replace request replaces every match
    int inSelection = 0; // replacement is limited to the grid's selection
};
