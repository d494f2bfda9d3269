// Resource ids of the program's dialogs and their controls (the ids the code refers to by name).
#pragma once

// clang-format off
// Progress dialog of the table query
#define IDD_CANCEL_DLG        132
#define IDC_CANCEL_DLG_LINE1  1003
#define IDC_CANCEL_DLG_LINE2  1006
// clang-format on
