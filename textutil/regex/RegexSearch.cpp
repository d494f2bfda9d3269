// The search entries of the six strategies and the search functions over strings and sources.
#include "textutil/regex/RegexMatcher.h"
#include "textutil/regex/RegexOptimizer.h"
#include "textutil/regex/RegexStep.h"

#include <climits>

namespace {

bool PastLimit(const TextPos& pos, const TextPos* limit) {
    return limit && limit->line >= 0 && RegexPosLess(*limit, pos);
}

// Modes 1, 2, 5 and 6: every position from *start on where test() holds is attempted. Units
// for which quick() is false are passed over without the full stepping; quick() is true for
// every unit that may begin a match, for the terminator, surrogates and the carriage return.
// The last unit of the text the scan holds is always left to the full stepping.
template <class Test, class Quick>
int ScanSearch(RegexProgram* p, const RegexTextSource* src, TextPos* start, TextPos* end,
               const TextPos* limit, Test test, Quick quick) {
    RegexMatcher matcher(p, src);
    TextPos pos = *start;
    const WCHAR* cur = RegexTextAt(src, &pos);
    const WCHAR* prev = kRegexPrevUnknown;
    for (;;) {
        if (PastLimit(pos, limit))
            return 0;
        if (test(pos, cur, &prev)) {
            TextPos s, e;
            int r = matcher.Attempt(pos, cur, prev, &s, &e);
            if (r == 1) {
                *start = s;
                *end = e;
            }
            if (r != 0)
                return r;
        }
        if (!*cur)
            return 0;
        RegexAdvance(src, &pos, &cur, &prev);
        const WCHAR* q = cur;
        if (!*q)
            continue;
        if (limit && limit->line >= 0 && limit->line == pos.line) {
            for (long room = (long)limit->column - pos.column + 1; room > 0 && q[1] && !quick(*q);
                 --room)
                ++q;
        } else {
            while (!quick(*q)) // the terminator stops it
                ++q;
            if (!*q)
                --q;
        }
        if (q != cur) {
            pos.column += (int)(q - cur);
            prev = q - 1;
            cur = q;
        }
    }
}

// A quick test that rules nothing out.
bool AnyUnit(WCHAR) {
    return true;
}

// The quick test of modes 2 and 5: the program's start map.
struct MapQuick {
    const uint8_t* map;
    bool operator()(WCHAR u) const { return (map[u >> 3] >> (u & 7)) & 1; }
};

int SearchEvery(RegexProgram* p, const RegexTextSource* src, TextPos* start, TextPos* end,
                const TextPos* limit) {
    return ScanSearch(
        p, src, start, end, limit, [](const TextPos&, const WCHAR*, const WCHAR**) { return true; },
        AnyUnit);
}

int SearchFirstChar(RegexProgram* p, const RegexTextSource* src, TextPos* start, TextPos* end,
                    const TextPos* limit) {
    char32_t first = p->firstChar;
    int flags = p->strategyFlags;
    return ScanSearch(
        p, src, start, end, limit,
        [first, flags](const TextPos&, const WCHAR* cur, const WCHAR**) {
            return *cur && RegexFold(RegexReadChar(cur), flags) == first;
        },
        MapQuick{p->startMap});
}

int SearchClass(RegexProgram* p, const RegexTextSource* src, TextPos* start, TextPos* end,
                const TextPos* limit) {
    const RegexClass* cls = p->firstClass;
    return ScanSearch(
        p, src, start, end, limit,
        [cls](const TextPos&, const WCHAR* cur, const WCHAR**) {
            return *cur && RegexClassTest(cls, RegexReadChar(cur));
        },
        MapQuick{p->startMap});
}

int SearchWordBoundary(RegexProgram* p, const RegexTextSource* src, TextPos* start, TextPos* end,
                       const TextPos* limit) {
    return ScanSearch(
        p, src, start, end, limit,
        [src](const TextPos& pos, const WCHAR* cur, const WCHAR** prev) {
            bool before = RegexIsWordChar(RegexPrevCharAt(src, pos, prev));
            return before != (*cur && RegexIsWordChar(RegexReadChar(cur)));
        },
        AnyUnit);
}

int SearchLineStarts(RegexProgram* p, const RegexTextSource* src, TextPos* start, TextPos* end,
                     const TextPos* limit) {
    RegexMatcher matcher(p, src);
    TextPos pos = *start;
    if (!src->IsLineStart(src->user, &pos) && !src->NextLine(src->user, &pos))
        return 0;
    for (;;) {
        if (PastLimit(pos, limit))
            return 0;
        TextPos s, e;
        int r = matcher.Attempt(pos, RegexTextAt(src, &pos), kRegexPrevUnknown, &s, &e);
        if (r == 1) {
            *start = s;
            *end = e;
        }
        if (r != 0 || !src->NextLine(src->user, &pos))
            return r;
    }
}

// The first window at or after from where the literal lies, or -1. The window moves by the
// shift of the unit just after it.
int FindLiteral(const WCHAR* text, int length, int from, const RegexProgram* p) {
    const WCHAR* lit = p->literal;
    int n = p->literalLength;
    const uint16_t* shift = p->skipTable;
    bool fold = (p->strategyFlags & RNF_CASE) != 0;
    for (int i = from; i + n <= length;) {
        int j = n - 1;
        if (fold) {
            while (j >= 0 && (WCHAR)FoldCase(text[i + j]) == lit[j])
                --j;
        } else {
            while (j >= 0 && text[i + j] == lit[j])
                --j;
        }
        if (j < 0)
            return i;
        if (i + n >= length)
            return -1;
        i += shift[text[i + n]];
    }
    return -1;
}

int SearchSkipTable(RegexProgram* p, const RegexTextSource* src, TextPos* start, TextPos* end,
                    const TextPos* limit) {
    if (p->literalLength == 0)
        return 0;
    RegexMatcher matcher(p, src);
    for (int line = start->line;; ++line) {
        if (limit && limit->line >= 0 && line > limit->line)
            return 0;
        int length = 0;
        const WCHAR* text = src->GetLine(src->user, line, &length);
        if (!text)
            return 0;
        int col = (line == start->line && start->column > 0) ? start->column : 0;
        while (col + p->literalLength <= length) {
            int c = FindLiteral(text, length, col, p);
            if (c < 0)
                break;
            if (limit && limit->line == line && c > limit->column)
                return 0;
            bool pair = RegexIsHigh(text[c]) && c + 1 < length && RegexIsLow(text[c + 1]);
            col = c + (pair ? 2 : 1);
            if (c > 0 && RegexIsHigh(text[c - 1]) && RegexIsLow(text[c]))
                continue; // inside a surrogate pair
            TextPos s{line, c}, e;
            if (p->pureLiteral) {
                *start = s;
                *end = TextPos{line, c + p->literalLength};
                return 1;
            }
            const WCHAR* prev = kRegexPrevUnknown;
            if (c > 0)
                prev = text + c -
                       ((c > 1 && RegexIsLow(text[c - 1]) && RegexIsHigh(text[c - 2])) ? 2 : 1);
            int r = matcher.Attempt(s, RegexTextAt(src, &s), prev, &s, &e);
            if (r == 1) {
                *start = s;
                *end = e;
            }
            if (r != 0)
                return r;
        }
    }
}

} // namespace

RegexEntry RegexEntryForMode(int mode) {
    switch (mode) {
    case 2:
        return SearchFirstChar;
    case 3:
        return SearchSkipTable;
    case 4:
        return SearchLineStarts;
    case 5:
        return SearchClass;
    case 6:
        return SearchWordBoundary;
    default:
        return SearchEvery;
    }
}

int RegexSearchEntry(RegexProgram* program, const RegexTextSource* source, TextPos* start,
                     TextPos* end, const TextPos* limit) {
    if (!program || !source || !start || !end || !program->entry)
        return 0;
    return program->entry(program, source, start, end, limit);
}

int RegexSearchStr(RegexProgram* program, const WCHAR* text, int startColumn, int* matchColumn,
                   int* matchLength) {
    if (!program)
        return -1;
    if (matchLength)
        *matchLength = 0;
    if (!text || startColumn < 0)
        return 0;
    for (int i = 0; i < startColumn; ++i)
        if (!text[i])
            return 0; // the start lies beyond the text
    RegexTextSource source;
    RegexInitStrSource(&source, text);
    TextPos s{0, startColumn}, e{0, startColumn};
    TextPos noLimit{-1, -1};
    int r = RegexSearchEntry(program, &source, &s, &e, &noLimit);
    if (r != 1)
        return r;
    RegexSetLastMatch(program, &s, &e);
    if (matchColumn)
        *matchColumn = s.column;
    if (matchLength)
        *matchLength = e.column - s.column;
    return 1;
}

int RegexTestStr(RegexProgram* program, const WCHAR* text) {
    if (!program)
        return 0;
    int column, length;
    return RegexSearchStr(program, text, 0, &column, &length);
}

int RegexSearchSource(RegexProgram* program, const RegexTextSource* source) {
    if (!program || !source)
        return 0;
    TextPos s{0, 0}, e{0, 0};
    TextPos noLimit{-1, -1};
    int r = RegexSearchEntry(program, source, &s, &e, &noLimit);
    if (r == 1)
        RegexSetLastMatch(program, &s, &e);
    return r;
}
