// UTF-16 C-string functions over char16_t.
#include "platform/base/wstr.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

// Implements the C wide-string functions for 16-bit units. The plain copies trust the caller for
// room, while the _s forms share one bounded copy that cuts, terminates and reports. Number
// parsing copies the leading ASCII run into a narrow string, lets the C library parse it and maps
// the end position back. Letter case is handled for A-Z only, and surrogate pairs matter only
// where bounded copies cut.
size_t wcslen(const WCHAR* s) {
    const WCHAR* p = s;
    while (*p)
        ++p;
    return size_t(p - s);
}

size_t wcsnlen(const WCHAR* s, size_t max) {
    size_t n = 0;
    // The bound is tested first, so s[max] is not read and s need not be terminated within max
    // units.
    while (n < max && s[n])
        ++n;
    return n;
}

WCHAR* wcscpy(WCHAR* dst, const WCHAR* src) {
    WCHAR* d = dst;
    while ((*d++ = *src++) != 0) {
    }
    return dst;
}

// Fills the rest of the n units with zeros, but writes no terminator when src has n units or more.
WCHAR* wcsncpy(WCHAR* dst, const WCHAR* src, size_t n) {
    size_t i = 0;
    for (; i < n && src[i]; ++i)
        dst[i] = src[i];
    for (; i < n; ++i)
        dst[i] = 0;
    return dst;
}

WCHAR* wcscat(WCHAR* dst, const WCHAR* src) {
    wcscpy(dst + wcslen(dst), src);
    return dst;
}

// Unlike wcsncpy this one terminates, so dst needs room for its own text, up to n more units and
// the terminator.
WCHAR* wcsncat(WCHAR* dst, const WCHAR* src, size_t n) {
    WCHAR* d = dst + wcslen(dst);
    size_t i = 0;
    for (; i < n && src[i]; ++i)
        d[i] = src[i];
    d[i] = 0;
    return dst;
}

int wcscmp(const WCHAR* a, const WCHAR* b) {
    // Testing a alone is enough: if b ends first, the units differ and the loop stops.
    while (*a && *a == *b)
        ++a, ++b;
    return *a < *b ? -1 : (*a > *b ? 1 : 0);
}

int wcsncmp(const WCHAR* a, const WCHAR* b, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
        if (!a[i])
            return 0;
    }
    return 0;
}

int _wcsnicmp(const WCHAR* a, const WCHAR* b, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        WCHAR ca = AsciiToLower(a[i]), cb = AsciiToLower(b[i]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (!ca)
            return 0;
    }
    return 0;
}

// SIZE_MAX acts as no limit; the comparison ends at a difference or at the terminator.
int _wcsicmp(const WCHAR* a, const WCHAR* b) { return _wcsnicmp(a, b, SIZE_MAX); }

const WCHAR* wcschr(const WCHAR* s, WCHAR c) {
    for (;; ++s) {
        // Compared before the end test, so searching for 0 returns the terminator's position and
        // not null.
        if (*s == c)
            return s;
        if (!*s)
            return nullptr;
    }
}
// The inner cast selects the const overload; without it this function would call itself.
WCHAR* wcschr(WCHAR* s, WCHAR c) { return const_cast<WCHAR*>(wcschr(const_cast<const WCHAR*>(s), c)); }

const WCHAR* wcsrchr(const WCHAR* s, WCHAR c) {
    const WCHAR* last = nullptr;
    for (;; ++s) {
        if (*s == c)
            last = s;
        if (!*s)
            return last;
    }
}
WCHAR* wcsrchr(WCHAR* s, WCHAR c) { return const_cast<WCHAR*>(wcsrchr(const_cast<const WCHAR*>(s), c)); }

const WCHAR* wcsstr(const WCHAR* s, const WCHAR* sub) {
    // An empty sub matches at the start, even in an empty s.
    if (!*sub)
        return s;
    size_t n = wcslen(sub);
    for (; *s; ++s)
        if (*s == *sub && wcsncmp(s, sub, n) == 0)
            return s;
    return nullptr;
}
WCHAR* wcsstr(WCHAR* s, const WCHAR* sub) {
    return const_cast<WCHAR*>(wcsstr(const_cast<const WCHAR*>(s), sub));
}

size_t wcsspn(const WCHAR* s, const WCHAR* accept) {
    size_t n = 0;
    // The test of s[n] must stay: wcschr finds the terminator of accept, so without it the loop
    // would run past the end of s.
    while (s[n] && wcschr(accept, s[n]))
        ++n;
    return n;
}

size_t wcscspn(const WCHAR* s, const WCHAR* reject) {
    size_t n = 0;
    while (s[n] && !wcschr(reject, s[n]))
        ++n;
    return n;
}

WCHAR* _wcsdup(const WCHAR* s) {
    size_t n = wcslen(s) + 1;
    WCHAR* d = static_cast<WCHAR*>(std::malloc(n * sizeof(WCHAR)));
    // On a failed allocation the result is null, which callers have to check.
    if (d)
        std::memcpy(d, s, n * sizeof(WCHAR));
    return d;
}

WCHAR* _wcsupr(WCHAR* s) {
    for (WCHAR* p = s; *p; ++p)
        *p = AsciiToUpper(*p);
    return s;
}

WCHAR* _wcslwr(WCHAR* s) {
    for (WCHAR* p = s; *p; ++p)
        *p = AsciiToLower(*p);
    return s;
}

namespace {

// Length of the longest prefix of src (at most limit units) that does not end inside a pair.
size_t FitUnits(const WCHAR* src, size_t limit) {
    // Looks only at the last unit kept: a high surrogate there has its partner beyond the limit,
    // so it goes as well.
    if (limit > 0 && IsHighSurrogate(src[limit - 1]))
        return limit - 1;
    return limit;
}

// Shared by the _s functions; len is the length of src without its terminator. A null or
// zero-sized dst is refused with nothing written.
int CopyBounded(WCHAR* dst, size_t cap, const WCHAR* src, size_t len) {
    if (!dst || cap == 0)
        return 22; // EINVAL
    if (len < cap) {
        std::memcpy(dst, src, len * sizeof(WCHAR));
        dst[len] = 0;
        return 0;
    }
    // One unit is kept for the terminator: with cap 4, "abcd" is stored as "abc" and ERANGE comes
    // back.
    size_t n = FitUnits(src, cap - 1);
    std::memcpy(dst, src, n * sizeof(WCHAR));
    dst[n] = 0;
    return ERANGE;
}

// Parses with the narrow C functions over an ASCII copy of the numeric prefix.
template <typename T, typename F> T ParseNumber(const WCHAR* s, WCHAR** end, F parse) {
    const WCHAR* p = s;
    while (IsAsciiSpace(*p))
        ++p;
    std::string ascii;
    const WCHAR* q = p;
    // Stops at the first blank or non-ASCII unit. Each unit copied becomes one char, so an offset
    // in the narrow copy is also valid in the wide text.
    while (*q > 0 && *q < 0x80 && !IsAsciiSpace(*q))
        ascii += char(*q++);
    char* e = nullptr;
    T v = parse(ascii.c_str(), &e);
    size_t used = size_t(e - ascii.c_str());
    // When nothing was parsed, end is the original start, before any skipped blanks, as with
    // strtol.
    if (end)
        *end = const_cast<WCHAR*>(used ? p + used : s);
    return v;
}

} // namespace

int wcscpy_s(WCHAR* dst, size_t cap, const WCHAR* src) {
    return CopyBounded(dst, cap, src ? src : u"", src ? wcslen(src) : 0);
}

int wcsncpy_s(WCHAR* dst, size_t cap, const WCHAR* src, size_t n) {
    return CopyBounded(dst, cap, src ? src : u"", src ? wcsnlen(src, n) : 0);
}

int wcscat_s(WCHAR* dst, size_t cap, const WCHAR* src) {
    if (!dst || cap == 0)
        return 22;
    size_t have = wcsnlen(dst, cap);
    // No terminator within cap means there is no known end to append to, so dst is left as it is.
    if (have >= cap)
        return 22;
    return CopyBounded(dst + have, cap - have, src ? src : u"", src ? wcslen(src) : 0);
}

long wcstol(const WCHAR* s, WCHAR** end, int base) {
    return ParseNumber<long>(s, end, [base](const char* a, char** e) { return std::strtol(a, e, base); });
}
unsigned long wcstoul(const WCHAR* s, WCHAR** end, int base) {
    return ParseNumber<unsigned long>(s, end,
                                      [base](const char* a, char** e) { return std::strtoul(a, e, base); });
}
long long wcstoll(const WCHAR* s, WCHAR** end, int base) {
    return ParseNumber<long long>(s, end,
                                  [base](const char* a, char** e) { return std::strtoll(a, e, base); });
}
double wcstod(const WCHAR* s, WCHAR** end) {
    return ParseNumber<double>(s, end, [](const char* a, char** e) { return std::strtod(a, e); });
}

// The run time's _wtoi is a 32-bit int: out-of-range values saturate.
int _wtoi(const WCHAR* s) {
    // Parsed with 64 bits and then clamped, so "3000000000" gives INT_MAX and does not wrap.
    long long v = wcstoll(s, nullptr, 10);
    return v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : int(v));
}
long _wtol(const WCHAR* s) { return wcstol(s, nullptr, 10); }
long long _wtoi64(const WCHAR* s) { return wcstoll(s, nullptr, 10); }
double _wtof(const WCHAR* s) { return wcstod(s, nullptr); }

WCHAR* _itow(int value, WCHAR* buf, int radix) {
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    // An unsupported radix gives an empty string. Otherwise buf must be large enough for the
    // result: radix 2 can take 32 digits and a terminator.
    if (radix < 2 || radix > 36) {
        buf[0] = 0;
        return buf;
    }
    char tmp[40];
    int n = 0;
    // Only radix 10 shows a sign; in others the 32-bit pattern is printed, so -1 in radix 16 is
    // ffffffff.
    bool neg = radix == 10 && value < 0;
    // Negating in unsigned 64-bit arithmetic also handles INT_MIN, whose positive value does not
    // fit an int.
    unsigned long long v = neg ? 0ULL - (unsigned long long)(long long)value
                               : (unsigned long long)(unsigned)value;
    if (radix == 10 && !neg)
        v = (unsigned long long)(long long)value;
    // Runs at least once, so 0 gives "0". Digits come out lowest first, and the loop below
    // reverses them: 26 in radix 16 is collected as a, 1 and written as "1a".
    do {
        tmp[n++] = digits[v % unsigned(radix)];
        v /= unsigned(radix);
    } while (v);
    int k = 0;
    if (neg)
        buf[k++] = u'-';
    while (n)
        buf[k++] = WCHAR(tmp[--n]);
    buf[k] = 0;
    return buf;
}
