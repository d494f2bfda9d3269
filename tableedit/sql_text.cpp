// SQL text pieces of the table editor: quoted literals and names, and the caller's message buffer.
#include "tableedit/sql_text.h"

#include "pgclient/pg_client.h"
#include "platform/base/wstr.h"

int SqlBackslashIsEscape(const PgSession* session) {
    WCHAR value[16];
    if (!pg_parameter_status(session, u"standard_conforming_strings", value, 16))
        return 1;
    return _wcsicmp(value, u"on") != 0;
}

void AppendSqlLiteral(CString& out, const WCHAR* text, int backslashEscape) {
    out.AppendChar(u'\'');
    out += SqlLiteralBody(text, backslashEscape);
    out.AppendChar(u'\'');
}

CString SqlLiteral(const WCHAR* text, int backslashEscape) {
    CString out;
    AppendSqlLiteral(out, text, backslashEscape);
    return out;
}

CString SqlLiteralBody(const WCHAR* text, int backslashEscape) {
    CString out;
    if (!text)
        return out;
    std::u16string& s = out.str();
    for (const WCHAR* p = text; *p; ++p) {
        if (*p == u'\'' || (backslashEscape && *p == u'\\'))
            s += *p;
        s += *p;
    }
    return out;
}

void AppendSqlName(CString& out, const WCHAR* name) {
    std::u16string& s = out.str();
    s += u'"';
    for (const WCHAR* p = name ? name : u""; *p; ++p) {
        if (*p == u'"')
            s += u'"';
        s += *p;
    }
    s += u'"';
}

CString SqlName(const WCHAR* name) {
    CString out;
    AppendSqlName(out, name);
    return out;
}

namespace {

// The length of text's first n units, one less when that would end inside a surrogate pair.
size_t WholeUnits(const WCHAR* text, size_t n) {
    return n > 0 && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF ? n - 1 : n;
}

} // namespace

void WriteMessageText(WCHAR* message, const WCHAR* text) {
    if (!message)
        return;
    size_t n = text ? wcslen(text) : 0;
    const size_t limit = size_t(PG_MESSAGE_CAPACITY) - 1;
    if (n > limit)
        n = WholeUnits(text, limit);
    for (size_t i = 0; i < n; ++i)
        message[i] = text[i];
    message[n] = 0;
}

void AppendMessageTail(WCHAR* message, const WCHAR* tail) {
    if (!message || !tail)
        return;
    const size_t limit = size_t(PG_MESSAGE_CAPACITY) - 1;
    size_t tailLength = wcslen(tail);
    if (tailLength > limit / 2)
        tailLength = WholeUnits(tail, limit / 2);
    size_t have = 0;
    while (have < limit && message[have])
        ++have;
    if (have + tailLength > limit)
        have = WholeUnits(message, limit - tailLength);
    for (size_t i = 0; i < tailLength; ++i)
        message[have + i] = tail[i];
    message[have + tailLength] = 0;
}

CString MakeTableText(const WCHAR* schema, const WCHAR* name) {
    CString out;
    if (schema && *schema) {
        AppendSqlName(out, schema);
        out.AppendChar(u'.');
    }
    AppendSqlName(out, name);
    return out;
}

void SplitQualifiedName(const WCHAR* text, CString* schema, CString* table) {
    CString parts[2];
    int part = 0;
    bool quoted = false;
    for (const WCHAR* p = text ? text : u""; *p; ++p) {
        if (*p == u'"') {
            if (quoted && p[1] == u'"') {
                parts[part].AppendChar(u'"');
                ++p;
            } else {
                quoted = !quoted;
            }
        } else if (*p == u'.' && !quoted && part == 0) {
            part = 1;
        } else {
            parts[part].AppendChar(*p);
        }
    }
    if (part == 0) {
        parts[1] = parts[0];
        parts[0].Empty();
    }
    if (schema)
        *schema = parts[0];
    if (table)
        *table = parts[1];
}
