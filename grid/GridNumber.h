// Reading cell texts as numbers quickly, with the C library's result.
#pragma once

#include <cstdint>

#include "platform/base/wstr.h"

// The text read as the C library's text-to-double conversion reads it. Plain decimals of up to
// 15 digits (the cells of numeric columns, nearly always) are read directly: their digits and
// the power of ten are exact doubles, so one division rounds exactly as the library does.
// Anything else (blanks, exponents, hexadecimal, more digits) goes to the library.
inline double ReadCellNumber(const WCHAR* s) {
    static const double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                    1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                    1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const WCHAR* p = s;
    bool negative = *p == u'-';
    if (*p == u'-' || *p == u'+')
        p++;
    uint64_t mantissa = 0;
    int digits = 0, fraction = 0;
    bool point = false;
    for (;; p++) {
        if (IsAsciiDigit(*p)) {
            if (++digits > 15)
                return wcstod(s, nullptr);
            mantissa = mantissa * 10 + uint64_t(*p - u'0');
            fraction += point;
        } else if (*p == u'.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (digits == 0 || *p == u'e' || *p == u'E' || *p == u'x' || *p == u'X' || *p == u'p' ||
        *p == u'P')
        return wcstod(s, nullptr);
    double v = double(mantissa) / kPow10[fraction];
    return negative ? -v : v;
}

// Whether the text is the word (ASCII letters in any case) and nothing more.
inline bool IsNumberWord(const WCHAR* s, const char* word) {
    for (; *word; s++, word++) {
        WCHAR c = *s >= u'A' && *s <= u'Z' ? WCHAR(*s - u'A' + u'a') : *s;
        if (c != WCHAR(*word))
            return false;
    }
    return *s == 0;
}

// -1 for a text of negative infinity ("-Infinity", "-inf"), 1 for a positive one, else 0.
inline int InfinitySign(const WCHAR* text) {
    const WCHAR* p = text;
    const int sign = *p == u'-' ? -1 : 1;
    if (*p == u'-' || *p == u'+')
        p++;
    return IsNumberWord(p, "infinity") || IsNumberWord(p, "inf") ? sign : 0;
}
