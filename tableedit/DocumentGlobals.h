// The process-wide objects that the table document shares with the application shell: the
// logged-in session and the selection summary. The shell sets the session at every login and
// logout; all are used on the user-interface thread.
#pragma once

#include "pgclient/pg_client.h"
#include "platform/base/CString.h"

extern PgSession* g_connection; // the logged-in session, null when none
// The selection summary of status pane ID_INDICATOR_GRID_CALC; written only by the document.
extern CString g_selectionSummaryText;
