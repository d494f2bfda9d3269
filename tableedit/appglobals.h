// The process-wide objects of the application that the table editor reads and writes.
//
// The application shell defines them; the table editor only declares them here.
#pragma once

#include "pgclient/pg_client.h"
#include "platform/base/CString.h"

extern PgSession* g_connection; // the logged-in session, null when none
extern int g_connected;         // 1 while a session is open
// The process-wide error text (the owner list of the table-selection dialog writes it).
extern WCHAR g_errorText[PG_MESSAGE_CAPACITY];
// The selection summary of status pane 59146; written only by CQuorvinDoc::CalcSelection.
extern CString g_selectionSummaryText;
