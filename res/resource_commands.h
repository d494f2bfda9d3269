// Command ids of the table editor's menus, tool bar, keys and key assignment: the one place that
// names each number, for every layer that offers or handles a command.
#pragma once

// clang-format off
// The document's commands
#define ID_SAVE_COMMIT          32772
#define ID_SELECT_TABLE         32776
#define ID_SAVE_DATA_FILE       32789
#define ID_SWAP_ROW_COL         35265
#define ID_FILTER_RESULT        38003
#define ID_FILTER_OFF           38004

// The view's commands
#define ID_DATA_EDIT              34002
#define ID_COPY_TAB               32840
#define ID_COPY_TAB_COLNAME       32841
#define ID_COPY_CSV               32842
#define ID_COPY_CSV_COLNAME       32843
#define ID_COPY_FIXED             32844
#define ID_COPY_FIXED_COLNAME     32845
#define ID_PASTE_TO_CELL          34001
#define ID_SEARCH                 32783
#define ID_SEARCH_NEXT            32794
#define ID_SEARCH_PREV            32795
#define ID_REPLACE                32790
#define ID_CLEAR_SEARCH_TEXT      32940
#define ID_TO_LOWER               32900
#define ID_TO_UPPER               32901
#define ID_INPUT_SEQUENCE         34006
#define ID_TO_ZENKAKU             33499
#define ID_TO_ZENKAKU_KANA        33501
#define ID_TO_ZENKAKU_ALPHA       33502
#define ID_TO_HANKAKU             33500
#define ID_TO_HANKAKU_KANA        33503
#define ID_TO_HANKAKU_ALPHA       33504
#define ID_INSERT_ROW             32775
#define ID_INSERT_ROWS            32787
#define ID_DELETE_ROW             32773
#define ID_DELETE_NULL_ROWS       34000
#define ID_DELETE_ALL_NULL_ROWS   34004
#define ID_ADJUST_ALL_COL_WIDTH   35229
#define ID_ADJUST_ALL_COL_WIDTH_DATA 35228
#define ID_EQUAL_ALL_COL_WIDTH    32938
#define ID_GRID_SORT              35250
#define ID_SEARCH_COLUMN          35256
#define ID_CELL_EDIT              32780
#define ID_ENTER_NEWLINE          32781
#define ID_SET_BLANK_STR          38001
// clang-format on
