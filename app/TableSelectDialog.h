// The table-selection dialog as the table document runs it.
#pragma once

#include "tableedit/CQuorvinDoc.h"

// Runs CTableListDlg over parent with the request's inputs, the program's SQL tokenizer, the
// "EDIT_OTHER_OWNER" setting and g_errorText for the owner list; on IDOK the request takes the
// outputs (and owns the records). IDOK or IDCANCEL.
// A dialog made ahead over no parent (PrepareTableListDialog) is the one a run over no parent
// takes.
INT_PTR RunTableListDialog(CWnd* parent, TableSelectRequest& request);
// Makes the dialog's window and controls, hidden, for the next run over no parent (the start-up's
// file, whose frame is not yet the main window), while the start-up waits for its login.
void PrepareTableListDialog();
// Drops a dialog made ahead that no run took.
void DropPreparedTableListDialog();
