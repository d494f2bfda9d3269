// Code-point access, full-width/half-width conversion and small routines over UTF-16 texts.
#include "textutil/CharWidth.h"

#include <array>

namespace {

// clang-format off
// The half-width katakana block U+FF61-U+FF9F and, in the same order, what each stands for.
constexpr WCHAR kFullOfHalfKana[] =
    u"。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホ"
    u"マミムメモヤユヨラリルレロワン゛゜";
// Bases that take the voiced mark U+FF9E, and the voiced full-width characters.
constexpr WCHAR kVoicedBase[] = u"ｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾊﾋﾌﾍﾎ";
constexpr WCHAR kVoicedFull[] = u"ガギグゲゴザジズゼゾダヂヅデドバビブベボ";
// Bases that take the voiced mark only towards full width: ヴ, ヷ and ヺ have no half-width
// form of their own, so the half-width direction leaves them as they are.
constexpr WCHAR kVoicedOnlyFullBase[] = u"ｳﾜｦ";
constexpr WCHAR kVoicedOnlyFull[] = u"ヴヷヺ";
// Bases that take the semi-voiced mark U+FF9F, and the semi-voiced full-width characters.
constexpr WCHAR kSemiBase[] = u"ﾊﾋﾌﾍﾎ";
constexpr WCHAR kSemiFull[] = u"パピプペポ";
// clang-format on

static_assert(sizeof(kFullOfHalfKana) / sizeof(WCHAR) == 63 + 1);
static_assert(sizeof(kVoicedBase) == sizeof(kVoicedFull) && sizeof(kVoicedBase) / 2 == 20 + 1);
static_assert(sizeof(kSemiBase) == sizeof(kSemiFull) && sizeof(kSemiBase) / 2 == 5 + 1);
static_assert(sizeof(kVoicedOnlyFullBase) == sizeof(kVoicedOnlyFull));

constexpr WCHAR kHalfKanaFirst = 0xFF61;
constexpr WCHAR kHalfKanaLast = 0xFF9F;
constexpr WCHAR kVoicedMark = 0xFF9E;
constexpr WCHAR kSemiVoicedMark = 0xFF9F;

bool IsHigh(WCHAR c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLow(WCHAR c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

WCHAR Lookup(const WCHAR* bases, const WCHAR* full, WCHAR base) {
    for (int i = 0; bases[i]; ++i)
        if (bases[i] == base)
            return full[i];
    return 0;
}

// Full width of base + mark, or 0 when the base has no such form.
WCHAR JoinMark(WCHAR base, WCHAR mark) {
    if (mark != kVoicedMark)
        return Lookup(kSemiBase, kSemiFull, base);
    WCHAR joined = Lookup(kVoicedBase, kVoicedFull, base);
    return joined ? joined : Lookup(kVoicedOnlyFullBase, kVoicedOnlyFull, base);
}

// The half-width form of a full-width character in U+3000-U+30FF: base unit and optional mark.
struct HalfForm {
    WCHAR base = 0;
    WCHAR mark = 0;
};

const std::array<HalfForm, 256>& HalfFormTable() {
    static const std::array<HalfForm, 256> table = [] {
        std::array<HalfForm, 256> t{};
        for (int i = 0; kFullOfHalfKana[i]; ++i)
            t[kFullOfHalfKana[i] - 0x3000] = {WCHAR(kHalfKanaFirst + i), 0};
        for (int i = 0; kVoicedFull[i]; ++i)
            t[kVoicedFull[i] - 0x3000] = {kVoicedBase[i], kVoicedMark};
        for (int i = 0; kSemiFull[i]; ++i)
            t[kSemiFull[i] - 0x3000] = {kSemiBase[i], kSemiVoicedMark};
        return t;
    }();
    return table;
}

WCHAR AsciiToFull(WCHAR c) {
    switch (c) {
    case u' ':
        return 0x3000;
    case u'\\':
        return 0xFFE5;
    case u'~':
        return 0xFFE3;
    default:
        return WCHAR(c + 0xFEE0);
    }
}

// Full-width ASCII and the six specials to ASCII, or 0 when c is none of them.
WCHAR FullToAscii(WCHAR c) {
    if (c >= 0xFF01 && c <= 0xFF5D)
        return WCHAR(c - 0xFEE0);
    switch (c) {
    case 0x3000:
        return u' ';
    case 0xFFE5:
        return u'\\';
    case 0xFFE3:
        return u'~';
    case 0x201D:
        return u'"';
    case 0x2019:
        return u'\'';
    case 0x2018:
        return u'`';
    default:
        return 0;
    }
}

WCHAR FoldCaseUnit(WCHAR c) {
    return WCHAR(FoldCase(c));
}

} // namespace

char32_t GetCodePoint(const WCHAR* text) {
    WCHAR c = text[0];
    if (IsHigh(c) && IsLow(text[1]))
        return 0x10000 + (char32_t(c - 0xD800) << 10) + (text[1] - 0xDC00);
    return c;
}

const WCHAR* AdvanceCodePoints(const WCHAR* text, int n) {
    for (; n > 0 && *text; --n)
        text += CodePointUnits(text);
    return text;
}

WCHAR* AdvanceCodePoints(WCHAR* text, int n) {
    return const_cast<WCHAR*>(AdvanceCodePoints(static_cast<const WCHAR*>(text), n));
}

const WCHAR* FindCodePoint(const WCHAR* text, char32_t codePoint) {
    for (;; text += CodePointUnits(text)) {
        if (GetCodePoint(text) == codePoint)
            return text;
        if (!*text)
            return nullptr;
    }
}

WCHAR* FindCodePoint(WCHAR* text, char32_t codePoint) {
    return const_cast<WCHAR*>(FindCodePoint(static_cast<const WCHAR*>(text), codePoint));
}

int StrToFullWidth(const WCHAR* src, WCHAR* dst, int ascii, int kana) {
    int converted = 0;
    while (WCHAR c = *src) {
        if (ascii && c >= 0x20 && c <= 0x7E) {
            *dst++ = AsciiToFull(c);
            ++src;
            converted = 1;
        } else if (kana && c >= kHalfKanaFirst && c <= kHalfKanaLast) {
            WCHAR mark = src[1];
            WCHAR joined = (mark == kVoicedMark || mark == kSemiVoicedMark) ? JoinMark(c, mark) : 0;
            *dst++ = joined ? joined : kFullOfHalfKana[c - kHalfKanaFirst];
            src += joined ? 2 : 1;
            converted = 1;
        } else {
            int units = CodePointUnits(src);
            for (int i = 0; i < units; ++i)
                *dst++ = *src++;
        }
    }
    *dst = 0;
    return converted;
}

int StrToHalfWidth(const WCHAR* src, WCHAR* dst, int ascii, int kana) {
    int converted = 0;
    const auto& halfForms = HalfFormTable();
    while (WCHAR c = *src) {
        WCHAR plain = ascii ? FullToAscii(c) : WCHAR(0);
        if (plain) {
            *dst++ = plain;
            ++src;
            converted = 1;
            continue;
        }
        if (kana && c >= 0x3000 && c <= 0x30FF && halfForms[c - 0x3000].base) {
            const HalfForm& form = halfForms[c - 0x3000];
            *dst++ = form.base;
            if (form.mark)
                *dst++ = form.mark;
            ++src;
            converted = 1;
            continue;
        }
        int units = CodePointUnits(src);
        for (int i = 0; i < units; ++i)
            *dst++ = *src++;
    }
    *dst = 0;
    return converted;
}

void MakeLowerAscii(WCHAR* text) {
    for (; *text; ++text)
        if (*text >= u'A' && *text <= u'Z')
            *text = WCHAR(*text + 0x20);
}

const WCHAR* FindNoCase(const WCHAR* haystack, const WCHAR* needle, int count) {
    if (!*haystack)
        return nullptr;
    int len = 0;
    while (len < count && needle[len])
        ++len;
    for (const WCHAR* p = haystack; *p; p += CodePointUnits(p)) {
        int i = 0;
        while (i < len && p[i] && FoldCaseUnit(p[i]) == FoldCaseUnit(needle[i]))
            ++i;
        if (i == len)
            return p;
    }
    return nullptr;
}

int CountChar(const WCHAR* text, WCHAR unit) {
    int n = 0;
    for (; *text; ++text)
        if (*text == unit)
            ++n;
    return n;
}

void CutTrailingNewline(WCHAR* text, WCHAR unit) {
    WCHAR* end = text;
    while (*end)
        ++end;
    while (end > text && (end[-1] == u'\r' || end[-1] == u'\n' || end[-1] == unit))
        --end;
    *end = 0;
}

namespace {

// Collects a field into a caller's buffer of capacity units, dropping what does not fit and
// never keeping half a surrogate pair.
class FieldSink {
public:
    FieldSink(WCHAR* dst, int capacity)
        : m_dst(capacity > 0 ? dst : nullptr), m_room(capacity - 1) {}
    void Put(WCHAR c) {
        if (m_dst && !m_full && m_len < m_room)
            m_dst[m_len++] = c;
        else
            m_full = true;
    }
    void Finish() {
        if (!m_dst)
            return;
        if (m_full && m_len > 0 && IsHigh(m_dst[m_len - 1]))
            --m_len; // its low surrogate was dropped
        m_dst[m_len] = 0;
    }

private:
    WCHAR* m_dst;
    int m_room;
    int m_len = 0;
    bool m_full = false;
};

const WCHAR* SkipCrBeforeLf(const WCHAR* p) {
    return (p[0] == u'\r' && p[1] == u'\n') ? p + 1 : p;
}

} // namespace

namespace {
// Where a quoted field at src ends: after its closing quote when a separator, a line end or
// the terminator follows it; none when the quote is never closed or text follows it, for then
// the field was not written in quotes (a plain copy of a text that begins with a quote).
const WCHAR* QuotedFieldEnd(const WCHAR* src) {
    for (const WCHAR* p = src + 1; *p; ++p) {
        if (*p != u'"')
            continue;
        if (p[1] == u'"') {
            ++p;
            continue;
        }
        WCHAR next = p[1];
        return next == 0 || next == u'\t' || next == u'\r' || next == u'\n' ? p + 1 : nullptr;
    }
    return nullptr;
}
} // namespace

const WCHAR* ReadTsvField(const WCHAR* src, WCHAR* dst, int capacity) {
    FieldSink sink(dst, capacity);
    const WCHAR* p = src;
    const WCHAR* quotedEnd = *p == u'"' ? QuotedFieldEnd(src) : nullptr;
    if (quotedEnd) {
        for (++p; p + 1 < quotedEnd; ++p) {
            if (*p == u'"')
                ++p; // the first of a doubled quote
            sink.Put(*p);
        }
        p = quotedEnd;
    } else {
        while (*p && *p != u'\t' && *p != u'\n' && *p != u'\r')
            sink.Put(*p++);
    }
    sink.Finish();
    return SkipCrBeforeLf(p);
}

int IsNumericStr(const WCHAR* text) {
    int minus = 0;
    int points = 0;
    for (; *text; ++text) {
        WCHAR c = *text;
        if (c == u'-')
            ++minus;
        else if (c == u'.')
            ++points;
        else if (!(c >= u'0' && c <= u'9') && c != u' ')
            return 0;
        if (minus > 1 || points > 1)
            return 0;
    }
    return 1;
}
