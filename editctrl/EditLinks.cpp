// Addresses in a line of the edit text: the characters that continue a web or mail address.
#include "editctrl/EditLinks.h"

#include <algorithm>
#include <string>

namespace {

bool IsAsciiAlnum(WCHAR c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// Characters that continue a web address (the parentheses are decided apart).
bool ContinuesUrl(WCHAR c) {
    if (c > 0x7F || c == u'\t' || c == u' ' || c == u'"' || c == u'<' || c == u'>' || c == u'[' ||
        c == u']')
        return false;
    return c != u'(' && c != u')';
}

// Characters skipped when looking past a parenthesis for what follows it.
bool SkippedAfterParen(WCHAR c) {
    return (c <= 0x08) || (c >= 0x0A && c <= 0x1F) || c == 0x21 || (c >= 0x23 && c <= 0x2D) ||
           c == 0x3A || c == 0x3B || c == 0x3D || c == 0x3F || c == 0x40 || c == 0x5C ||
           (c >= 0x5E && c <= 0x60) || (c >= 0x7B && c <= 0x7F);
}

bool ParenContinues(const WCHAR* text, int i, int n) {
    for (int j = i + 1; j < n; j++) {
        WCHAR c = text[j];
        if (IsAsciiAlnum(c) || c == u'.' || c == u'/')
            return true;
        if (!SkippedAfterParen(c))
            return false;
    }
    return false;
}

bool MatchesAt(const WCHAR* text, int i, int n, const char16_t* prefix) {
    for (int k = 0; prefix[k]; k++) {
        if (i + k >= n || text[i + k] != prefix[k])
            return false;
    }
    return true;
}

void FindUrls(const WCHAR* text, int n, const char16_t* prefix, int prefixLength,
              std::vector<std::pair<int, int>>& out) {
    for (int i = 0; i < n; i++) {
        if (!MatchesAt(text, i, n, prefix))
            continue;
        int end = i + prefixLength;
        while (end < n) {
            WCHAR c = text[end];
            if (ContinuesUrl(c) || ((c == u'(' || c == u')') && ParenContinues(text, end, n)))
                end++;
            else
                break;
        }
        // A prefix with nothing after it is not reported.
        if (end > i + prefixLength)
            out.push_back({i, end});
        // The loop's i++ then resumes at end, so one pass never reports overlapping ranges.
        i = end - 1;
    }
}

// Differs from MailAfter by "+", which is accepted only before the "@".
bool MailBefore(WCHAR c) {
    return IsAsciiAlnum(c) || c == u'+' || c == u'-' || c == u'.' || c == u'_';
}
bool MailAfter(WCHAR c) {
    return IsAsciiAlnum(c) || c == u'-' || c == u'.' || c == u'_';
}

void FindMailAddresses(const WCHAR* text, int n, std::vector<std::pair<int, int>>& out) {
    for (int i = 0; i < n; i++) {
        if (text[i] != u'@')
            continue;
        int start = i, end = i + 1;
        while (start > 0 && MailBefore(text[start - 1]))
            start--;
        while (end < n && MailAfter(text[end]))
            end++;
        // Both sides need at least one character, so a lone "@" or "a@" is no address.
        if (start < i && end > i + 1) {
            out.push_back({start, end});
            i = end - 1;
        }
    }
}

} // namespace

void FindLinks(const WCHAR* text, int n, std::vector<std::pair<int, int>>& out) {
    out.clear();
    static const char16_t* const kPrefixes[] = {u"http://", u"https://", u"ftp://", u"www."};
    for (const char16_t* prefix : kPrefixes)
        FindUrls(text, n, prefix, int(std::char_traits<char16_t>::length(prefix)), out);
    FindMailAddresses(text, n, out);
    std::sort(out.begin(), out.end());
}
