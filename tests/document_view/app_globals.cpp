// The application's process-wide objects, as the shell defines them, for the tests alone.
#include "app/AppGlobals.h"

PgSession* g_connection = nullptr;
int g_connected = 0;
CString g_selectionSummaryText;
WCHAR g_errorText[PG_MESSAGE_CAPACITY] = {};
