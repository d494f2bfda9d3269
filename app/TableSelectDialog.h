// The table-selection dialog as the table document runs it.
#pragma once

#include "tableedit/CQuorvinDoc.h"

// Runs CTableListDlg over parent with the request's inputs, the program's SQL tokenizer, the
// "EDIT_OTHER_OWNER" setting and g_errorText for the owner list; on IDOK the request takes the
// outputs (and owns the records). IDOK or IDCANCEL.
INT_PTR RunTableListDialog(CWnd* parent, TableSelectRequest& request);
