// The program's command line: "--run", the "LOGON=" arguments and their passwords, and
// relative file arguments.
#include "app/QuorvinCommandLine.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

void CQuorvinCommandLineInfo::ParseParam(const WCHAR* param, BOOL flag, BOOL last) {
    if (m_bLogonSeen)
        return;
    CString p(param);
    if (flag && p == u"-run") { // "--run" with its first '-' taken off
        m_bRunQuery = TRUE;
        return;
    }
    if (!flag && p.Find(u"LOGON=") == 0)
        m_bLogonSeen = TRUE; // still offered below: a first argument "LOGON=" is the file rule's
    CCommandLineInfo::ParseParam(param, flag, last);
}

CString ResolveCommandLinePath(const CString& folder, const CString& path) {
    if (path.IsEmpty() || path.GetAt(0) == u'/' || folder.IsEmpty())
        return path;
    CString base = folder;
    if (base.Right(1) != u"/")
        base += u'/';
    return base + path;
}

namespace {

// The connection string as one text, the arguments joined by blanks, with where each of its
// bytes lives (nullptr for a joining blank).
struct JoinedArguments {
    std::string text;
    std::vector<char*> at;
};

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Spans [first, last) of text that hold passwords, in the key = value form or an address.
void FindPasswords(const std::string& text, size_t begin, size_t end,
                   std::vector<std::pair<size_t, size_t>>& spans);

void FindInAddress(const std::string& text, size_t begin, size_t end,
                   std::vector<std::pair<size_t, size_t>>& spans) {
    size_t authority = text.find("://", begin) + 3;
    size_t authorityEnd = authority;
    while (authorityEnd < end && text[authorityEnd] != '/' && text[authorityEnd] != '?')
        ++authorityEnd;
    size_t atSign = text.rfind('@', authorityEnd);
    if (atSign != std::string::npos && atSign >= authority) {
        size_t colon = text.find(':', authority);
        if (colon < atSign)
            spans.emplace_back(colon + 1, atSign);
    }
    size_t query = text.find('?', authority);
    if (query >= end)
        return;
    for (size_t p = query + 1; p < end;) {
        size_t amp = std::min(text.find('&', p), end);
        size_t eq = text.find('=', p);
        if (eq < amp && text.compare(p, eq - p, "password") == 0)
            spans.emplace_back(eq + 1, amp);
        p = amp + 1;
    }
}

bool IsAddress(const std::string& text, size_t begin) {
    return text.compare(begin, 13, "postgresql://") == 0 ||
           text.compare(begin, 11, "postgres://") == 0;
}

void FindPasswords(const std::string& text, size_t begin, size_t end,
                   std::vector<std::pair<size_t, size_t>>& spans) {
    size_t p = begin;
    while (p < end && IsSpace(text[p]))
        ++p;
    if (IsAddress(text, p)) {
        size_t stop = p;
        while (stop < end && !IsSpace(text[stop]))
            ++stop;
        FindInAddress(text, p, stop, spans);
        return;
    }
    while (p < end) {
        while (p < end && IsSpace(text[p]))
            ++p;
        size_t key = p;
        while (p < end && !IsSpace(text[p]) && text[p] != '=')
            ++p;
        std::string keyword = text.substr(key, p - key);
        while (p < end && IsSpace(text[p]))
            ++p;
        if (p >= end || text[p] != '=')
            return; // no longer a connection string libpq would read
        ++p;
        while (p < end && IsSpace(text[p]))
            ++p;
        bool quoted = p < end && text[p] == '\'';
        size_t value = quoted ? ++p : p;
        while (p < end && (quoted ? text[p] != '\'' : !IsSpace(text[p])))
            p += (text[p] == '\\' && p + 1 < end) ? 2 : 1;
        size_t valueEnd = std::min(p, end);
        if (quoted && p < end)
            ++p;
        if (keyword == "password")
            spans.emplace_back(value, valueEnd);
        else if (keyword == "dbname") // a dbname with '=' or an address is read as one
            FindPasswords(text, value, valueEnd, spans);
    }
}

} // namespace

void MaskLogonPasswords(int argc, char** argv) {
    int first = 1;
    while (first < argc && std::strncmp(argv[first], "LOGON=", 6) != 0)
        ++first;
    if (first >= argc)
        return;
    JoinedArguments joined;
    for (int i = first; i < argc; ++i) {
        if (i > first) {
            joined.text += ' ';
            joined.at.push_back(nullptr);
        }
        for (char* c = argv[i]; *c; ++c) {
            joined.text += *c;
            joined.at.push_back(c);
        }
    }
    std::vector<std::pair<size_t, size_t>> spans;
    FindPasswords(joined.text, 6, joined.text.size(), spans);
    for (const auto& [from, to] : spans)
        for (size_t i = from; i < to && i < joined.at.size(); ++i)
            if (joined.at[i])
                *joined.at[i] = '*';
}
