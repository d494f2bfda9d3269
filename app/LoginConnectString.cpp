// The login dialog's connection string with quoted values.
#include "app/LoginConnectString.h"

#include <vector>

#include "pgclient/pg_client.h"

// Builds a connection string of "keyword = value" pairs in which each value is quoted here, so a
// space or quote in it can't end it or start another setting. Quoting puts a backslash before a
// backslash or apostrophe: it's becomes 'it\'s', and null becomes ''. BuildConnectString parses
// the option text, refuses keywords that have their own field, and only then assembles the result.
CString QuoteConnectValue(LPCWSTR value) {
    CString out(u'\'');
    for (const WCHAR* p = value ? value : u""; *p; ++p) {
        if (*p == u'\\' || *p == u'\'')
            out += u'\\';
        out += *p;
    }
    out += u'\'';
    return out;
}

namespace {

// Keywords the dialog has a field for: an option must not override what the fields show.
const WCHAR* const kFieldKeywords[] = {u"host",   u"hostaddr", u"port",
                                       u"dbname", u"user",     u"password"};

} // namespace

BOOL BuildConnectString(LPCWSTR host, LPCWSTR port, LPCWSTR dbname, LPCWSTR user, LPCWSTR password,
                        LPCWSTR options, CString& connectString, CString& message) {
    std::vector<PgConnSetting> settings;
    WCHAR error[PG_MESSAGE_CAPACITY] = {};
    // Null or empty options skip the parser and leave settings empty.
    if (options && options[0] && pg_parse_conninfo(options, settings, error) != RC_OK) {
        message.Format(u"OPTIONを読めません: %s", error);
        message.TrimRight(u"\r\n");
        return FALSE;
    }
    for (const PgConnSetting& setting : settings) {
        for (const WCHAR* keyword : kFieldKeywords) {
            // "hostaddr" is refused as well, because libpq connects to that address whatever the
            // host field shows.
            if (setting.keyword == keyword) {
                message.Format(u"OPTIONに %s は指定できません。専用の欄に入力してください。",
                               keyword);
                return FALSE;
            }
        }
    }
    CString s;
    s += u"host = " + QuoteConnectValue(host);
    s += u" port = " + QuoteConnectValue(port);
    s += u" dbname = " + QuoteConnectValue(dbname);
    s += u" user = " + QuoteConnectValue(user);
    s += u" password = " + QuoteConnectValue(password);
    s += u' ';
    for (size_t i = 0; i < settings.size(); ++i) {
        if (i > 0)
            s += u' ';
        // An option connect_timeout=5 is added as connect_timeout = '5'.
        s += CString(settings[i].keyword) + u" = " + QuoteConnectValue(settings[i].value.c_str());
    }
    // Assigned only on success; a failed call leaves the caller's string as it was.
    connectString = s;
    message.Empty();
    return TRUE;
}
