// The process-wide objects of the application: the connection texts and the shared error text,
// with the session and the selection summary that it shares with the table document. All are
// used on the user-interface thread.
#pragma once

#include <vector>

#include "pgclient/pg_client.h"
#include "platform/base/CString.h"
#include "tableedit/DocumentGlobals.h"

// The connection string of the current session (set by every login); declared with the
// completion-list thread that logs in with it, in CSQLStrToken.h.
extern CString g_connectString;
// "未接続", or "user@host:port.database" with "(SSL)" for an encrypted session: status pane
// ID_INDICATOR_CONNECT and the frame title.
extern CString g_connectText;
// The error text of the library load, the command-line login and the step after a login.
extern WCHAR g_errorText[PG_MESSAGE_CAPACITY];

// "未接続": the connection text while no session is open.
extern const WCHAR kNotConnectedText[];
// The connection text of a session ("未接続" for none).
CString BuildConnectText(const PgSession* session);
// The connection string of a command line: the first argument that begins with "LOGON=", after
// that prefix, and every argument after it, joined by blanks; nothing (FALSE) when no argument
// begins with "LOGON=" (one that holds it elsewhere, such as a file in a folder of that name,
// does not count).
BOOL FindLogonString(const std::vector<CString>& args, CString& connectString);
