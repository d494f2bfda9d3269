// The text source over one terminated string: the whole string is line 0.
#include "textutil/regex/RegexProgram.h"

#include "textutil/regex/RegexStep.h"

namespace {

int Measure(const WCHAR* t) {
    int n = 0;
    while (t[n])
        ++n;
    return n;
}

// The callbacks over the string: Str is the text itself (user = the string), Cached the
// RegexStrSource that keeps the string's length once measured.
struct Plain {
    static const WCHAR* Text(void* user) { return (const WCHAR*)user; }
    static int Length(void* user) { return Measure(Text(user)); }
};
struct Cached {
    static RegexStrSource* Self(void* user) { return (RegexStrSource*)user; }
    static const WCHAR* Text(void* user) { return Self(user)->text; }
    static int Length(void* user) {
        RegexStrSource* s = Self(user);
        // A negative length means not measured yet. The first call stores the count and later
        // calls reuse it, so the string must keep its length while the source is in use.
        if (s->length < 0)
            s->length = Measure(s->text);
        return s->length;
    }
};

template <class S> struct StrOps {
    static const WCHAR* GetPtr(void* user, const TextPos* pos) {
        if (pos->line != 0 || pos->column < 0)
            return kRegexEmptyText;
        return S::Text(user) + pos->column;
    }

    static const WCHAR* GetLine(void* user, int line, int* length) {
        if (line != 0)
            return nullptr;
        if (length)
            *length = S::Length(user);
        return S::Text(user);
    }

    static const WCHAR* NextChar(void* user, TextPos* pos) {
        const WCHAR* p = GetPtr(user, pos);
        // At the end the position stays put and the result points at the terminator, not null.
        if (!*p)
            return p;
        bool two = (RegexIsHigh(p[0]) && RegexIsLow(p[1])) || (p[0] == u'\r' && p[1] == u'\n');
        pos->column += two ? 2 : 1;
        return S::Text(user) + pos->column;
    }

    // Steps back one character; the carriage return of a CR LF pair is passed back over, so
    // that the pair is one character, as when stepping forward.
    static const WCHAR* PrevChar(void* user, TextPos* pos) {
        if (pos->line != 0 || pos->column <= 0)
            return nullptr;
        const WCHAR* t = S::Text(user);
        // In "a\r\nb", column 3 steps back to the line feed at 2, and column 2 passes over the
        // carriage return to 'a' at 0. A pair that opens the text stops at column 0.
        int c = pos->column - 1;
        if (c > 0 && RegexIsLow(t[c]) && RegexIsHigh(t[c - 1]))
            --c;
        else if (c > 0 && t[c] == u'\r' && t[c + 1] == u'\n')
            c -= (c > 1 && RegexIsLow(t[c - 1]) && RegexIsHigh(t[c - 2])) ? 2 : 1;
        pos->column = c;
        return t + c;
    }

    static const WCHAR* NextLine(void* user, TextPos* pos) {
        const WCHAR* t = S::Text(user);
        const WCHAR* p = GetPtr(user, pos);
        while (*p && *p != u'\n')
            ++p;
        // Without a further line feed pos is left unchanged. This also catches the empty text
        // GetPtr gives for a bad position, so p - t below stays within one string.
        if (!*p)
            return nullptr;
        pos->line = 0;
        // Lines are only columns here: from column 0 of "ab\ncd" the next line starts at column 3.
        pos->column = (int)(p - t) + 1;
        return p + 1;
    }

    static int Distance(void*, const TextPos* a, const TextPos* b) { return b->column - a->column; }

    static int IsLineStart(void* user, const TextPos* pos) {
        if (pos->column <= 0)
            return 1;
        return pos->line == 0 && S::Text(user)[pos->column - 1] == u'\n';
    }

    static void Fill(RegexTextSource* source, void* user) {
        source->user = user;
        source->GetPtr = GetPtr;
        source->GetLine = GetLine;
        source->NextChar = NextChar;
        source->PrevChar = PrevChar;
        source->NextLine = NextLine;
        source->Distance = Distance;
        source->IsLineStart = IsLineStart;
        source->IsRangeStart = nullptr;
        source->IsRangeEnd = nullptr;
        source->IsRangeLineStart = nullptr;
        source->IsRangeLineEnd = nullptr;
    }
};

} // namespace

void RegexInitStrSource(RegexTextSource* source, const WCHAR* text) {
    if (!source)
        return;
    StrOps<Plain>::Fill(source, (void*)(text ? text : kRegexEmptyText));
}

// The callbacks get the address of this struct as user, so it must stay in place, and the text
// alive, while the source is used.
void RegexInitStrSource(RegexStrSource* source, const WCHAR* text) {
    if (!source)
        return;
    source->text = text ? text : kRegexEmptyText;
    source->length = -1;
    StrOps<Cached>::Fill(&source->source, source);
}
