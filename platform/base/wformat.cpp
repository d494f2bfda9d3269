// printf-style formatting into UTF-16 with the Windows wide-printf conventions.
#include "platform/base/wformat.h"

#include <cstdio>
#include <cstring>

#include "platform/base/textconv.h"
#include "platform/base/wstr.h"

namespace {

// Expands wide printf templates into UTF-16. Literal runs are copied as they are, while each %
// sequence is read into a Spec and passed on together with the argument list, which both steps
// advance. Text conversions are cut and padded here, counting UTF-16 units; numeric ones are
// rebuilt as a narrow format for the C library. The buffer functions first build the complete
// string, then copy what fits. Since arguments are consumed strictly in format order, a conversion
// that reads the wrong type spoils those after it.
enum class Length { None, Char, Short, Long, LongLong, Size, IntMax, PtrDiff, LongDouble };

// One parsed conversion. A width or precision of -1 means that none was given, which differs from
// an explicit 0: "%.0s" prints no text, "%s" prints all of it.
struct Spec {
    std::string flags;
    int width = -1;
    int precision = -1;
    Length length = Length::None;
    WCHAR conv = 0;
    bool leftAlign() const { return flags.find('-') != std::string::npos; }
};

// Reads flags, width, precision and length at fmt; returns the position after the conversion.
const WCHAR* ParseSpec(const WCHAR* p, Spec& spec, va_list& ap) {
    while (*p == u'-' || *p == u'+' || *p == u' ' || *p == u'#' || *p == u'0')
        spec.flags += char(*p++);
    // A '*' takes its value from the arguments, ahead of the one to be printed. A negative width
    // means left alignment, so -8 acts like the flag '-' with width 8.
    if (*p == u'*') {
        spec.width = va_arg(ap, int);
        if (spec.width < 0) {
            spec.flags += '-';
            spec.width = -spec.width;
        }
        ++p;
    } else if (IsAsciiDigit(*p)) {
        spec.width = 0;
        while (IsAsciiDigit(*p))
            spec.width = spec.width * 10 + (*p++ - u'0');
    }
    if (*p == u'.') {
        ++p;
        // A dot without digits means precision 0, as in C.
        spec.precision = 0;
        if (*p == u'*') {
            spec.precision = va_arg(ap, int);
            // A negative '*' precision counts as not given, so nothing is cut.
            if (spec.precision < 0)
                spec.precision = -1;
            ++p;
        } else {
            while (IsAsciiDigit(*p))
                spec.precision = spec.precision * 10 + (*p++ - u'0');
        }
    }
    if (p[0] == u'I' && p[1] == u'6' && p[2] == u'4') {
        spec.length = Length::LongLong, p += 3;
    } else if (p[0] == u'I' && p[1] == u'3' && p[2] == u'2') {
        // I32 leaves the length at None, because a plain int argument already has 32 bits.
        p += 3;
    } else if (p[0] == u'I') {
        spec.length = Length::Size, ++p;
    } else if (p[0] == u'h' && p[1] == u'h') {
        spec.length = Length::Char, p += 2;
    } else if (p[0] == u'h') {
        spec.length = Length::Short, ++p;
    } else if (p[0] == u'l' && p[1] == u'l') {
        spec.length = Length::LongLong, p += 2;
    } else if (p[0] == u'l') {
        spec.length = Length::Long, ++p;
    } else if (p[0] == u'z') {
        spec.length = Length::Size, ++p;
    } else if (p[0] == u'j') {
        spec.length = Length::IntMax, ++p;
    } else if (p[0] == u't') {
        spec.length = Length::PtrDiff, ++p;
    } else if (p[0] == u'L') {
        spec.length = Length::LongDouble, ++p;
    }
    spec.conv = *p;
    // Does not step over the terminator when the format ends inside a conversion, so the caller's
    // loop still sees the end.
    return *p ? p + 1 : p;
}

// Called once before and once after the text, and at most one of the calls adds blanks. For "ab",
// "%5s" puts three in front and "%-5s" three behind. The '0' flag has no effect here.
void Pad(std::u16string& out, size_t have, const Spec& spec, bool before) {
    if (spec.width > 0 && size_t(spec.width) > have && spec.leftAlign() != before)
        out.append(size_t(spec.width) - have, u' ');
}

void AppendText(std::u16string& out, const WCHAR* s, size_t len, const Spec& spec) {
    if (spec.precision >= 0 && size_t(spec.precision) < len) {
        len = size_t(spec.precision);
        // A cut must not keep the first half of a surrogate pair. "%.1s" on a text that starts
        // with a pair therefore prints nothing of it.
        if (len > 0 && IsHighSurrogate(s[len - 1]))
            --len;
    }
    Pad(out, len, spec, true);
    out.append(s, len);
    Pad(out, len, spec, false);
}

// Formats one numeric conversion through the C library and widens its ASCII result.
template <typename T> void AppendNumber(std::u16string& out, const Spec& spec, const char* lenMod, T v) {
    // Appended piece by piece: "." + std::to_string(...) makes GCC 12 at -O3 warn about an
    // overlapping copy inside the string's insert (-Wrestrict) that cannot happen.
    std::string f = "%" + spec.flags;
    // Flags, width and precision go back into the narrow format, so the C library does the padding
    // of numbers. T must be the type that lenMod and the conversion letter together announce to
    // snprintf.
    if (spec.width >= 0)
        f += std::to_string(spec.width);
    if (spec.precision >= 0) {
        f += '.';
        f += std::to_string(spec.precision);
    }
    f += lenMod;
    f += char(spec.conv);
    char small[128];
    int n = std::snprintf(small, sizeof small, f.c_str(), v);
    if (n < 0)
        return;
    // snprintf returns the length without the terminator, so 127 characters still fit here and 128
    // do not. A longer result, such as that of "%200d", is formatted again into a string of the
    // exact size.
    if (size_t(n) < sizeof small) {
        for (int i = 0; i < n; ++i)
            out += WCHAR(static_cast<unsigned char>(small[i]));
        return;
    }
    std::string big(size_t(n) + 1, '\0');
    std::snprintf(big.data(), big.size(), f.c_str(), v);
    for (int i = 0; i < n; ++i)
        out += WCHAR(static_cast<unsigned char>(big[size_t(i)]));
}

void AppendInteger(std::u16string& out, const Spec& spec, va_list& ap) {
    bool isSigned = spec.conv == u'd' || spec.conv == u'i';
    switch (spec.length) {
    case Length::LongLong:
    case Length::IntMax:
        if (isSigned)
            AppendNumber(out, spec, "ll", va_arg(ap, long long));
        else
            AppendNumber(out, spec, "ll", va_arg(ap, unsigned long long));
        return;
    // Reads the platform's own long, so the argument must have that type. LONG and DWORD are fixed
    // 32-bit types here and go with the plain form where long is wider.
    case Length::Long:
        if (isSigned)
            AppendNumber(out, spec, "l", va_arg(ap, long));
        else
            AppendNumber(out, spec, "l", va_arg(ap, unsigned long));
        return;
    case Length::Size:
    case Length::PtrDiff:
        // Read with pointer-sized types, then widened to long long so that the "ll" modifier
        // matches.
        if (isSigned)
            AppendNumber(out, spec, "ll", (long long)va_arg(ap, ptrdiff_t));
        else
            AppendNumber(out, spec, "ll", (unsigned long long)va_arg(ap, size_t));
        return;
    // Variadic calls promote short to int, so the value is read as int and narrowed afterwards:
    // 65535 prints as -1 with "%hd".
    case Length::Short:
        if (isSigned)
            AppendNumber(out, spec, "", int(short(va_arg(ap, int))));
        else
            AppendNumber(out, spec, "", unsigned(static_cast<unsigned short>(va_arg(ap, unsigned))));
        return;
    // Same promotion as for short: 0x1FF prints as ff with "%hhx".
    case Length::Char:
        if (isSigned)
            AppendNumber(out, spec, "", int(static_cast<signed char>(va_arg(ap, int))));
        else
            AppendNumber(out, spec, "", unsigned(static_cast<unsigned char>(va_arg(ap, unsigned))));
        return;
    case Length::None:
    case Length::LongDouble:
        if (isSigned)
            AppendNumber(out, spec, "", va_arg(ap, int));
        else
            AppendNumber(out, spec, "", va_arg(ap, unsigned));
        return;
    }
}

void AppendConversion(std::u16string& out, const Spec& spec, va_list& ap) {
    switch (spec.conv) {
    case u'd':
    case u'i':
    case u'u':
    case u'x':
    case u'X':
    case u'o':
        AppendInteger(out, spec, ap);
        return;
    case u'f':
    case u'F':
    case u'e':
    case u'E':
    case u'g':
    case u'G':
    case u'a':
    case u'A':
        if (spec.length == Length::LongDouble)
            AppendNumber(out, spec, "L", va_arg(ap, long double));
        else
            AppendNumber(out, spec, "", va_arg(ap, double));
        return;
    case u'p':
        AppendNumber(out, spec, "", va_arg(ap, void*));
        return;
    case u'c': {
        WCHAR c = WCHAR(va_arg(ap, int));
        Spec s = spec;
        // Precision is dropped so that "%.0c" still prints its character.
        s.precision = -1;
        AppendText(out, &c, 1, s);
        return;
    }
    case u's': {
        const WCHAR* s = va_arg(ap, const WCHAR*);
        if (!s)
            s = u"(null)";
        // Looks one unit past the precision so that AppendText can tell a text that is cut from
        // one that just fits, without measuring a long string to its end.
        size_t len = spec.precision >= 0 ? wcsnlen(s, size_t(spec.precision) + 1) : wcslen(s);
        AppendText(out, s, len, spec);
        return;
    }
    case u'S': {
        const char* s = va_arg(ap, const char*);
        std::u16string w = Utf8ToUtf16(std::string_view(s ? s : "(null)"));
        AppendText(out, w.data(), w.size(), spec);
        return;
    }
    case u'%':
        out += u'%';
        return;
    default:
        // Unknown conversion: written as it stands, as the run time does.
        out += u'%';
        // The conversion is 0 when the format ended after the '%'; only the percent sign is
        // written then.
        if (spec.conv)
            out += spec.conv;
        return;
    }
}

} // namespace

void FormatAppendV(std::u16string& out, const WCHAR* fmt, va_list apIn) {
    va_list ap;
    // The helpers take the list by reference, which needs a real va_list object; as a parameter it
    // may have decayed to a pointer. The copy also leaves the caller's list where it was.
    va_copy(ap, apIn);
    for (const WCHAR* p = fmt; *p;) {
        if (*p != u'%') {
            const WCHAR* q = p;
            while (*q && *q != u'%')
                ++q;
            out.append(p, size_t(q - p));
            p = q;
            continue;
        }
        Spec spec;
        p = ParseSpec(p + 1, spec, ap);
        AppendConversion(out, spec, ap);
    }
    va_end(ap);
}

std::u16string FormatStringV(const WCHAR* fmt, va_list ap) {
    std::u16string out;
    FormatAppendV(out, fmt, ap);
    return out;
}

std::u16string FormatString(const WCHAR* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::u16string s = FormatStringV(fmt, ap);
    va_end(ap);
    return s;
}

int vswprintf_s(WCHAR* buf, size_t cap, const WCHAR* fmt, va_list ap) {
    if (!buf || cap == 0)
        return -1;
    // The text is complete before buf is written, so an argument may point into buf itself.
    std::u16string s = FormatStringV(fmt, ap);
    // Strictly less, to leave room for the terminator: "hello" fits a cap of 6, while a cap of 5
    // stores "hell" and returns -1.
    if (s.size() < cap) {
        std::memcpy(buf, s.data(), s.size() * sizeof(WCHAR));
        buf[s.size()] = 0;
        return int(s.size());
    }
    size_t n = cap - 1;
    if (n > 0 && IsHighSurrogate(s[n - 1]))
        --n;
    std::memcpy(buf, s.data(), n * sizeof(WCHAR));
    buf[n] = 0;
    return -1;
}

int swprintf_s(WCHAR* buf, size_t cap, const WCHAR* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int n = vswprintf_s(buf, cap, fmt, ap);
    va_end(ap);
    return n;
}

int _snwprintf_s(WCHAR* buf, size_t cap, size_t maxCount, const WCHAR* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    // The limit includes the terminator. With maxCount 3 and cap 10 it is 4, so "abcdef" is stored
    // as "abc" and the result is -1.
    size_t limit = maxCount + 1 < cap ? maxCount + 1 : cap;
    int n = vswprintf_s(buf, limit, fmt, ap);
    va_end(ap);
    return n;
}
