// UTF-16 C-string functions over char16_t, named as the C run time's wide functions.
//
// WCHAR is char16_t here (wchar_t is 32-bit on Linux), so these are overloads beside the C
// library's wchar_t functions. Case-insensitive comparisons fold A-Z only, as the program
// expects of its own texts; the bounded copies (_s) always terminate and report truncation.
#pragma once

// The standard headers come first: their using-declarations (std::wcslen, std::wcstol...)
// must see only the C library's wchar_t functions, not these overloads.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

#include "platform/base/wintypes.h"

size_t wcslen(const WCHAR* s);
size_t wcsnlen(const WCHAR* s, size_t max);
WCHAR* wcscpy(WCHAR* dst, const WCHAR* src);
WCHAR* wcsncpy(WCHAR* dst, const WCHAR* src, size_t n);
WCHAR* wcscat(WCHAR* dst, const WCHAR* src);
WCHAR* wcsncat(WCHAR* dst, const WCHAR* src, size_t n);
int wcscmp(const WCHAR* a, const WCHAR* b);
int wcsncmp(const WCHAR* a, const WCHAR* b, size_t n);
int _wcsicmp(const WCHAR* a, const WCHAR* b);
int _wcsnicmp(const WCHAR* a, const WCHAR* b, size_t n);
const WCHAR* wcschr(const WCHAR* s, WCHAR c);
WCHAR* wcschr(WCHAR* s, WCHAR c);
const WCHAR* wcsrchr(const WCHAR* s, WCHAR c);
WCHAR* wcsrchr(WCHAR* s, WCHAR c);
const WCHAR* wcsstr(const WCHAR* s, const WCHAR* sub);
WCHAR* wcsstr(WCHAR* s, const WCHAR* sub);
size_t wcsspn(const WCHAR* s, const WCHAR* accept);
size_t wcscspn(const WCHAR* s, const WCHAR* reject);
WCHAR* _wcsdup(const WCHAR* s); // malloc'd; free() it
WCHAR* _wcsupr(WCHAR* s);
WCHAR* _wcslwr(WCHAR* s);

// Bounded copies: return 0 when the whole text fitted, else ERANGE (34) with the text cut
// (never inside a surrogate pair) and terminated. cap counts WCHARs including the terminator.
int wcscpy_s(WCHAR* dst, size_t cap, const WCHAR* src);
int wcsncpy_s(WCHAR* dst, size_t cap, const WCHAR* src, size_t n);
int wcscat_s(WCHAR* dst, size_t cap, const WCHAR* src);
template <size_t N> int wcscpy_s(WCHAR (&dst)[N], const WCHAR* src) { return wcscpy_s(dst, N, src); }
template <size_t N> int wcscat_s(WCHAR (&dst)[N], const WCHAR* src) { return wcscat_s(dst, N, src); }

// Numbers. Leading blanks are skipped; parsing stops at the first character that does not fit.
long wcstol(const WCHAR* s, WCHAR** end, int base);
unsigned long wcstoul(const WCHAR* s, WCHAR** end, int base);
long long wcstoll(const WCHAR* s, WCHAR** end, int base);
double wcstod(const WCHAR* s, WCHAR** end);
int _wtoi(const WCHAR* s);
long _wtol(const WCHAR* s);
long long _wtoi64(const WCHAR* s);
double _wtof(const WCHAR* s);
WCHAR* _itow(int value, WCHAR* buf, int radix);

inline bool IsAsciiDigit(WCHAR c) { return c >= u'0' && c <= u'9'; }
inline bool IsAsciiSpace(WCHAR c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f';
}
inline WCHAR AsciiToUpper(WCHAR c) { return (c >= u'a' && c <= u'z') ? WCHAR(c - 32) : c; }
inline WCHAR AsciiToLower(WCHAR c) { return (c >= u'A' && c <= u'Z') ? WCHAR(c + 32) : c; }
inline bool IsHighSurrogate(WCHAR c) { return c >= 0xD800 && c <= 0xDBFF; }
inline bool IsLowSurrogate(WCHAR c) { return c >= 0xDC00 && c <= 0xDFFF; }
