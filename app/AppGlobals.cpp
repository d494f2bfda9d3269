// The process-wide objects of the application and the texts made from the session.
#include "app/AppGlobals.h"

// Made before the program's entry, in this order (the grid font and the settings live with
// the settings, the SQL tokenizer with the completion lists).
CString g_connectString;
CString g_selectionSummaryText;
CString g_connectText;
WCHAR g_errorText[PG_MESSAGE_CAPACITY] = {};
PgSession* g_connection = nullptr;
int g_connected = 0;

const WCHAR kNotConnectedText[] = u"未接続";

CString BuildConnectText(const PgSession* session) {
    if (!session)
        return CString(kNotConnectedText);
    CString text;
    text.Format(u"%s@%s:%s.%s", pg_session_user(session), pg_session_host(session),
                pg_session_port(session), pg_session_dbname(session));
    if (pg_is_ssl(session))
        text += u"(SSL)";
    return text;
}

BOOL FindLogonString(const WCHAR* commandLine, CString& connectString) {
    CString line(commandLine);
    int at = line.Find(u"LOGON=");
    if (at < 0) {
        connectString.Empty();
        return FALSE;
    }
    connectString = line.Mid(at + 6);
    return TRUE;
}
