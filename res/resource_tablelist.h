// Resource ids of the table-selection dialog and its controls.
#pragma once

// clang-format off
#define IDD_TABLE_LIST_DLG        131

#define IDC_TL_OWNER_LABEL        1019
#define IDC_TL_OWNER              5001
#define IDC_TL_FILTER_LABEL       1018
#define IDC_TL_FILTER             1029
#define IDC_TL_FILTER_CLEAR       1033
#define IDC_TL_TABLE_LABEL        1012
#define IDC_TL_TABLES             1008
#define IDC_TL_COLUMN_LABEL       1014
#define IDC_TL_COLUMNS            1007
#define IDC_TL_ADD                1035
#define IDC_TL_DEL                1037
#define IDC_TL_CLEAR              1038
#define IDC_TL_MOVE               1039
#define IDC_TL_CHOSEN             1021
#define IDC_TL_ALL                1010
#define IDC_TL_WHERE_LABEL        1015
#define IDC_TL_WHERE              1016  // the WHERE editor, created at run time
#define IDC_TL_SAVE               1024
#define IDC_TL_LOAD               1026
#define IDC_TL_LOCK               1023
// clang-format on
