// CString over std::u16string.
#include "platform/base/CString.h"

#include <algorithm>

#include "platform/base/textconv.h"
#include "platform/base/wformat.h"
#include "platform/base/wstr.h"

namespace {

// Implements a UTF-16 string whose text is held in one std::u16string, m_s. Slicing methods return
// new strings, while editing ones change m_s in place. Out-of-range positions are clamped when
// slicing or editing, and the Find methods answer them with -1. Trimming, spanning and tokenizing
// share InSet, where a null set matches nothing and NUL is refused first, because wcschr would
// find the set's own terminator. GetBuffer lends the storage for direct writing, and ReleaseBuffer
// then settles the length.
bool InSet(const WCHAR* set, WCHAR c) { return c && set && wcschr(set, c) != nullptr; }
const WCHAR kBlanks[] = u" \t\r\n\v\f";

} // namespace

CString CString::FromUtf8(const char* s) { return CString(Utf8ToUtf16(std::string_view(s ? s : ""))); }
CString CString::FromUtf8(const std::string& s) { return CString(Utf8ToUtf16(std::string_view(s))); }
std::string CString::ToUtf8() const { return Utf16ToUtf8(std::u16string_view(m_s)); }

int CString::Compare(const WCHAR* s) const { return wcscmp(m_s.c_str(), s ? s : u""); }
int CString::CompareNoCase(const WCHAR* s) const { return _wcsicmp(m_s.c_str(), s ? s : u""); }

CString CString::Left(int n) const { return CString(m_s.substr(0, size_t(std::clamp(n, 0, GetLength())))); }

CString CString::Right(int n) const {
    n = std::clamp(n, 0, GetLength());
    return CString(m_s.substr(size_t(GetLength() - n)));
}

CString CString::Mid(int first) const { return Mid(first, GetLength()); }

CString CString::Mid(int first, int count) const {
    // first is clamped before count, so the upper limit for count cannot be negative: on "abcde",
    // Mid(3, 9) becomes 3 and 2 and gives "de".
    first = std::clamp(first, 0, GetLength());
    count = std::clamp(count, 0, GetLength() - first);
    return CString(m_s.substr(size_t(first), size_t(count)));
}

int CString::Find(WCHAR c, int start) const {
    if (start < 0 || start > GetLength())
        return -1;
    size_t p = m_s.find(c, size_t(start));
    return p == std::u16string::npos ? -1 : int(p);
}

int CString::Find(const WCHAR* sub, int start) const {
    // start may equal the length: an empty sub is found there, any other is not.
    if (!sub || start < 0 || start > GetLength())
        return -1;
    size_t p = m_s.find(sub, size_t(start));
    return p == std::u16string::npos ? -1 : int(p);
}

int CString::ReverseFind(WCHAR c) const {
    size_t p = m_s.rfind(c);
    return p == std::u16string::npos ? -1 : int(p);
}

int CString::FindOneOf(const WCHAR* set) const {
    for (int i = 0; i < GetLength(); ++i)
        if (InSet(set, m_s[size_t(i)]))
            return i;
    return -1;
}

int CString::Replace(WCHAR from, WCHAR to) {
    int n = 0;
    for (auto& c : m_s)
        if (c == from)
            c = to, ++n;
    return n;
}

int CString::Replace(const WCHAR* from, const WCHAR* to) {
    // An empty from would match without advancing pos, so the loop below would never end.
    if (!from || !*from)
        return 0;
    std::u16string f(from), t(to ? to : u"");
    std::u16string out;
    int n = 0;
    size_t pos = 0;
    // The search goes on behind each hit in the still unchanged m_s, so inserted text is not
    // searched again: replacing "aa" by "a" in "aaa" gives "aa" and returns 1.
    for (size_t hit; (hit = m_s.find(f, pos)) != std::u16string::npos; pos = hit + f.size(), ++n)
        out.append(m_s, pos, hit - pos).append(t);
    if (n) {
        out.append(m_s, pos, std::u16string::npos);
        m_s.swap(out);
    }
    return n;
}

int CString::Remove(WCHAR c) {
    size_t before = m_s.size();
    m_s.erase(std::remove(m_s.begin(), m_s.end(), c), m_s.end());
    return int(before - m_s.size());
}

int CString::Insert(int index, WCHAR c) {
    index = std::clamp(index, 0, GetLength());
    m_s.insert(size_t(index), 1, c);
    return GetLength();
}

int CString::Insert(int index, const WCHAR* s) {
    index = std::clamp(index, 0, GetLength());
    if (s)
        m_s.insert(size_t(index), s);
    return GetLength();
}

int CString::Delete(int index, int count) {
    // A negative index moves to 0 without shortening count: Delete(-2, 3) removes the first three
    // units.
    if (index < 0)
        index = 0;
    if (count > 0 && index < GetLength())
        m_s.erase(size_t(index), size_t(std::min(count, GetLength() - index)));
    return GetLength();
}

CString& CString::MakeUpper() {
    for (auto& c : m_s)
        c = AsciiToUpper(c);
    return *this;
}

CString& CString::MakeLower() {
    for (auto& c : m_s)
        c = AsciiToLower(c);
    return *this;
}

CString& CString::MakeReverse() {
    std::reverse(m_s.begin(), m_s.end());
    return *this;
}

CString& CString::TrimLeft(const WCHAR* set) {
    size_t i = 0;
    while (i < m_s.size() && InSet(set, m_s[i]))
        ++i;
    m_s.erase(0, i);
    return *this;
}

CString& CString::TrimRight(const WCHAR* set) {
    size_t n = m_s.size();
    while (n > 0 && InSet(set, m_s[n - 1]))
        --n;
    m_s.resize(n);
    return *this;
}

CString& CString::Trim(const WCHAR* set) { return TrimLeft(set).TrimRight(set); }
CString& CString::Trim() { return Trim(kBlanks); }
CString& CString::TrimLeft() { return TrimLeft(kBlanks); }
CString& CString::TrimRight() { return TrimRight(kBlanks); }
CString& CString::Trim(WCHAR c) {
    WCHAR set[2] = {c, 0};
    return Trim(set);
}
CString& CString::TrimLeft(WCHAR c) {
    WCHAR set[2] = {c, 0};
    return TrimLeft(set);
}
CString& CString::TrimRight(WCHAR c) {
    WCHAR set[2] = {c, 0};
    return TrimRight(set);
}

CString CString::SpanIncluding(const WCHAR* set) const {
    int i = 0;
    while (i < GetLength() && InSet(set, m_s[size_t(i)]))
        ++i;
    return Left(i);
}

CString CString::SpanExcluding(const WCHAR* set) const {
    // A null or empty set stops nothing here, so the whole string is returned, while SpanIncluding
    // gives an empty one.
    int i = 0;
    while (i < GetLength() && !InSet(set, m_s[size_t(i)]))
        ++i;
    return Left(i);
}

CString CString::Tokenize(const WCHAR* delims, int& start) const {
    // start is the caller's cursor: begin with 0 and pass it back until it is -1. Runs of
    // delimiters are skipped, so they yield no empty tokens. "a,,b" split at "," gives "a" and
    // start 2, then "b" and start 5, then an empty string and -1.
    if (start < 0)
        return CString();
    int i = start;
    while (i < GetLength() && InSet(delims, m_s[size_t(i)]))
        ++i;
    if (i >= GetLength()) {
        start = -1;
        return CString();
    }
    int j = i;
    while (j < GetLength() && !InSet(delims, m_s[size_t(j)]))
        ++j;
    start = j + 1;
    return Mid(i, j - i);
}

// The result is complete before m_s is assigned, so an argument may point into this string's own
// text.
void CString::FormatV(const WCHAR* fmt, va_list ap) { m_s = FormatStringV(fmt, ap); }

void CString::Format(const WCHAR* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    m_s = FormatStringV(fmt, ap);
    va_end(ap);
}

void CString::AppendFormat(const WCHAR* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    FormatAppendV(m_s, fmt, ap);
    va_end(ap);
}

WCHAR* CString::GetBuffer(int minLen) {
    // Growing raises the length itself to minLen, padded with NULs, so GetLength counts the
    // padding until ReleaseBuffer is called.
    if (minLen > GetLength()) {
        size_t old = m_s.size();
        m_s.resize(size_t(minLen));
        std::fill(m_s.begin() + long(old), m_s.end(), WCHAR(0));
    }
    return m_s.data();
}

WCHAR* CString::GetBufferSetLength(int len) {
    m_s.resize(size_t(std::max(len, 0)));
    return m_s.data();
}

void CString::ReleaseBuffer(int newLen) {
    // A negative newLen keeps the text up to its first NUL: on an empty string, GetBuffer(10),
    // writing "hello" and releasing leaves length 5.
    if (newLen < 0) {
        size_t n = 0;
        while (n < m_s.size() && m_s[n])
            ++n;
        m_s.resize(n);
    } else if (size_t(newLen) <= m_s.size()) {
        // This can only shorten; a newLen beyond the present length leaves the string as it is.
        m_s.resize(size_t(newLen));
    }
}
