// The login dialog's connection string with quoted values.
#include "app/LoginConnectString.h"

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

CString BuildConnectString(LPCWSTR host, LPCWSTR port, LPCWSTR dbname, LPCWSTR user,
                           LPCWSTR password, LPCWSTR options) {
    CString s;
    s += u"host = " + QuoteConnectValue(host);
    s += u" port = " + QuoteConnectValue(port);
    s += u" dbname = " + QuoteConnectValue(dbname);
    s += u" user = " + QuoteConnectValue(user);
    s += u" password = " + QuoteConnectValue(password);
    s += u' ';
    s += options ? options : u"";
    return s;
}
