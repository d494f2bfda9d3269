// printf-style formatting into UTF-16, with the Windows wide-printf conventions.
//
// Specifiers: %d %i %u %x %X %o %c %s %S %f %e %E %g %G %p %%, flags '-' '0' '+' ' ' '#',
// width and precision as digits or '*', length prefixes h, l, ll, I64, I32, I, z.
// As in the Windows wide functions, %s takes a UTF-16 string (const WCHAR*) and %c a WCHAR
// (passed as int); %S takes a narrow UTF-8 string. A null %s prints "(null)".
#pragma once

#include <cstdarg>
#include <string>

#include "platform/base/wintypes.h"

// Appends the formatted text to out.
void FormatAppendV(std::u16string& out, const WCHAR* fmt, va_list ap);
std::u16string FormatStringV(const WCHAR* fmt, va_list ap);
std::u16string FormatString(const WCHAR* fmt, ...);

// Formats into buf of cap WCHARs (terminator included). Returns the length written, or -1
// when the text did not fit; the buffer then holds as much as fits, cut on a character boundary.
int vswprintf_s(WCHAR* buf, size_t cap, const WCHAR* fmt, va_list ap);
int swprintf_s(WCHAR* buf, size_t cap, const WCHAR* fmt, ...);
template <size_t N> int swprintf_s(WCHAR (&buf)[N], const WCHAR* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int n = vswprintf_s(buf, N, fmt, ap);
    va_end(ap);
    return n;
}
// As swprintf_s; the Windows _snwprintf family has the same contract here.
int _snwprintf_s(WCHAR* buf, size_t cap, size_t maxCount, const WCHAR* fmt, ...);
