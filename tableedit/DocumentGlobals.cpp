// The process-wide objects that the table document shares with the application shell.
#include "tableedit/DocumentGlobals.h"

CString g_selectionSummaryText;
PgSession* g_connection = nullptr;
