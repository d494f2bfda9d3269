// Resource ids of the table editor's grid dialogs and their controls: search, replace, filter,
// data edit, sort, insert rows and number sequence.
#pragma once

// clang-format off
#define IDD_SEARCH_DLG           133
#define IDD_REPLACE_DLG          135
#define IDD_INSERT_ROWS_DLG      136
#define IDD_DATA_EDIT_DLG        139
#define IDD_INPUT_SEQUENCE_DLG   142
#define IDD_GRID_SORT_DLG        175
#define IDD_GRID_FILTER_DLG      217

// The hidden control whose bottom edge sets the height of the search, replace and filter dialogs
#define IDC_DLG_HEIGHT_MARK      3

// Search, replace and filter dialogs
#define IDC_SEARCH_TEXT          1900
#define IDC_SEARCH_NEXT          1901
#define IDC_SEARCH_PREV          1902
#define IDC_SEARCH_MATCHCASE     1903
#define IDC_SEARCH_REGEX         1904
#define IDC_SEARCH_MATCHWIDTH    1905  // search and filter dialogs
#define IDC_REPLACE_TEXT         1905  // replace dialog: the replacement combo box
#define IDC_REPLACE_ONE          1906
#define IDC_REPLACE_ALL          1907
#define IDC_REPLACE_IN_SELECTION 1908
#define IDC_REPLACE_WHOLE        1909
#define IDC_REPLACE_MATCHWIDTH   1910
#define IDC_FILTER_COLUMN        2407
#define IDC_FILTER_RUN           2408
#define IDC_FILTER_CLEAR         35298

// Data edit dialog
#define IDC_DATAEDIT_LINEEND_LABEL 3000
#define IDC_DATAEDIT_LINEEND     1052
#define IDC_DATAEDIT_WRAP        2345
#define IDC_DATAEDIT_OK          1051

// Sort dialog: three keys, each a column list and an ascending / descending pair
#define IDC_SORT_KEY1            2212
#define IDC_SORT_KEY1_ASC        2213
#define IDC_SORT_KEY1_DESC       2214
#define IDC_SORT_KEY2            2216
#define IDC_SORT_KEY2_ASC        2217
#define IDC_SORT_KEY2_DESC       2218
#define IDC_SORT_KEY3            2219
#define IDC_SORT_KEY3_ASC        2220
#define IDC_SORT_KEY3_DESC       2221

// Insert-rows and number-sequence dialogs
#define IDC_INSERT_ROWS_COUNT    1016
#define IDC_SEQUENCE_START       1042
#define IDC_SEQUENCE_STEP        1043
// clang-format on
