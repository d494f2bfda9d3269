// CString: the program's UTF-16 string class over std::u16string, with the class library's interface.
//
// Indexes are UTF-16 units. Out-of-range arguments are clamped (Mid, Left, Right, Delete,
// Insert) and GetAt outside the text answers 0, so no call reads outside the string.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

#include "platform/base/wintypes.h"

// Wraps one std::u16string and puts the class library's calls on top of it, so text passes between
// raw UTF-16 pointers, standard strings and this type through implicit constructors and a
// conversion back to a pointer. A null pointer given to the inline constructors, assignments or
// appends counts as empty text. Lengths are ints and may include zero units, which the
// pointer-and-length calls copy like any other. Pointers handed out refer to the string's own
// storage, so a later change to the text can leave them stale.
class CString {
public:
    CString() = default;
    CString(const WCHAR* s) : m_s(s ? s : u"") {}
    // Copies exactly len units and does not stop at a zero, so the source must hold that many; a
    // null source or a negative len gives empty text.
    CString(const WCHAR* s, int len) : m_s(s ? std::u16string(s, len < 0 ? 0 : size_t(len)) : u"") {}
    // CString(u'x', 3) holds xxx. A repeat below 1 gives empty text; a negative int turned into
    // size_t would ask for a huge length.
    CString(WCHAR c, int repeat = 1) : m_s(repeat > 0 ? size_t(repeat) : 0, c) {}
    CString(const std::u16string& s) : m_s(s) {}
    CString(std::u16string&& s) : m_s(std::move(s)) {}
    CString(std::u16string_view s) : m_s(s) {}
    // Narrow texts are UTF-8.
    static CString FromUtf8(const char* s);
    static CString FromUtf8(const std::string& s);
    std::string ToUtf8() const;

    int GetLength() const { return int(m_s.size()); }
    bool IsEmpty() const { return m_s.empty(); }
    void Empty() { m_s.clear(); }
    WCHAR GetAt(int i) const { return (i >= 0 && i < GetLength()) ? m_s[size_t(i)] : WCHAR(0); }
    void SetAt(int i, WCHAR c) {
        if (i >= 0 && i < GetLength())
            m_s[size_t(i)] = c;
    }
    WCHAR operator[](int i) const { return GetAt(i); }
    // The pointer is good only while this object lives and its text is unchanged; one taken from a
    // temporary ends with the full expression.
    operator const WCHAR*() const { return m_s.c_str(); }
    const WCHAR* GetString() const { return m_s.c_str(); }
    const std::u16string& str() const { return m_s; }
    std::u16string& str() { return m_s; }

    CString& operator=(const WCHAR* s) {
        m_s = s ? s : u"";
        return *this;
    }
    CString& operator=(WCHAR c) {
        m_s.assign(1, c);
        return *this;
    }
    CString& operator+=(const CString& s) {
        m_s += s.m_s;
        return *this;
    }
    CString& operator+=(const WCHAR* s) {
        if (s)
            m_s += s;
        return *this;
    }
    CString& operator+=(WCHAR c) {
        m_s += c;
        return *this;
    }
    void Append(const WCHAR* s, int len) {
        if (s && len > 0)
            m_s.append(s, size_t(len));
    }
    void AppendChar(WCHAR c) { m_s += c; }

    friend CString operator+(const CString& a, const CString& b) { return CString(a.m_s + b.m_s); }
    friend CString operator+(const CString& a, const WCHAR* b) { return a + CString(b); }
    friend CString operator+(const WCHAR* a, const CString& b) { return CString(a) + b; }
    // Without this overload, text + character would be ambiguous with pointer arithmetic, because
    // a CString also converts to const WCHAR*.
    friend CString operator+(const CString& a, WCHAR b) { return CString(a.m_s + b); }
    friend CString operator+(WCHAR a, const CString& b) { return CString(a) + b; }
    friend bool operator==(const CString& a, const CString& b) { return a.m_s == b.m_s; }
    // Null compares equal to empty text.
    friend bool operator==(const CString& a, const WCHAR* b) { return a.m_s == (b ? b : u""); }
    friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }
    friend bool operator!=(const CString& a, const WCHAR* b) { return !(a == b); }
    // Orders by unit value, so case matters and U+1F600, stored as D83D DE00, sorts before U+FF21.
    friend bool operator<(const CString& a, const CString& b) { return a.m_s < b.m_s; }

    int Compare(const WCHAR* s) const;
    int CompareNoCase(const WCHAR* s) const; // folds A-Z only

    CString Left(int n) const;
    CString Right(int n) const;
    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    int Find(WCHAR c, int start = 0) const;
    int Find(const WCHAR* sub, int start = 0) const;
    int ReverseFind(WCHAR c) const;
    int FindOneOf(const WCHAR* set) const;
    int Replace(WCHAR from, WCHAR to);
    int Replace(const WCHAR* from, const WCHAR* to);
    int Remove(WCHAR c);
    int Insert(int index, WCHAR c);
    int Insert(int index, const WCHAR* s);
    int Delete(int index, int count = 1);
    CString& MakeUpper(); // A-Z only
    CString& MakeLower();
    CString& MakeReverse();
    CString& Trim();
    CString& Trim(WCHAR c);
    CString& Trim(const WCHAR* set);
    CString& TrimLeft();
    CString& TrimLeft(WCHAR c);
    CString& TrimLeft(const WCHAR* set);
    CString& TrimRight();
    CString& TrimRight(WCHAR c);
    CString& TrimRight(const WCHAR* set);
    CString SpanIncluding(const WCHAR* set) const;
    CString SpanExcluding(const WCHAR* set) const;
    CString Tokenize(const WCHAR* delims, int& start) const;

    void Format(const WCHAR* fmt, ...);
    void FormatV(const WCHAR* fmt, va_list ap);
    void AppendFormat(const WCHAR* fmt, ...);

    // A writable buffer of at least minLen units; ReleaseBuffer(-1) takes the length up to
    // the first terminator.
    WCHAR* GetBuffer(int minLen = 0);
    WCHAR* GetBufferSetLength(int len);
    void ReleaseBuffer(int newLen = -1);
    void Truncate(int len) {
        // Shortens only: Truncate(3) turns abcdef into abc, while Truncate(9) or a negative length
        // changes nothing.
        if (len >= 0 && len < GetLength())
            m_s.resize(size_t(len));
    }
    void Preallocate(int len) {
        // The length stays the same, but growing the storage can move the text and invalidate
        // earlier pointers.
        if (len > 0)
            m_s.reserve(size_t(len));
    }

private:
    std::u16string m_s;
};
