// The process-wide objects of the application and the texts made from the session.
#include "app/AppGlobals.h"

// Made before the program's entry (the session and the selection summary live with the
// document, the grid font and the settings with the settings, the SQL tokenizer with the
// completion lists).
CString g_connectString;
CString g_connectText;
WCHAR g_errorText[PG_MESSAGE_CAPACITY] = {};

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

BOOL FindLogonString(const std::vector<CString>& args, CString& connectString) {
    connectString.Empty();
    size_t at = 0;
    while (at < args.size() && args[at].Find(u"LOGON=") != 0)
        ++at;
    if (at == args.size())
        return FALSE;
    connectString = args[at].Mid(6);
    for (size_t i = at + 1; i < args.size(); ++i) {
        connectString += u' ';
        connectString += args[i];
    }
    return TRUE;
}
