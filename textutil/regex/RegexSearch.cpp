// The search entries of the six strategies and the search functions over strings and sources.
#include "textutil/regex/RegexMatcher.h"
#include "textutil/regex/RegexOptimizer.h"
#include "textutil/regex/RegexStep.h"

#include <climits>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <string>

namespace {

bool PastLimit(const TextPos& pos, const TextPos* limit) {
    return limit && limit->line >= 0 && RegexPosLess(*limit, pos);
}

// The program's required unit, where the matcher would read it.
bool IsRequired(const RegexProgram* p, WCHAR u) {
    return (p->requiredFlags ? (WCHAR)RegexFold(u, p->requiredFlags) : u) == p->requiredUnit;
}

// The first position at or after from whose unit is the program's required unit (a line end
// counts as a line feed); false when the text up to the end of the search has none. A pattern
// whose matches lie on one line needs it on a line no later than the limit's.
bool FindRequired(const RegexProgram* p, const RegexTextSource* src, const TextPos& from,
                  const TextPos* limit, TextPos* at) {
    TextPos pos = from;
    const WCHAR* t = RegexTextAt(src, &pos);
    for (;;) {
        const WCHAR* q = t;
        for (; *q; ++q) {
            if (IsRequired(p, *q)) {
                *at = TextPos{pos.line, pos.column + (int)(q - t)};
                return true;
            }
        }
        TextPos lineEnd{pos.line, pos.column + (int)(q - t)};
        TextPos next = lineEnd;
        const WCHAR* n = src->NextLine(src->user, &next);
        if (!n || !RegexPosLess(lineEnd, next))
            return false;
        if (p->requiredUnit == u'\n') {
            *at = lineEnd;
            return true;
        }
        if (limit && limit->line >= 0 && next.line > limit->line)
            return false;
        pos = next;
        t = n;
    }
}

// Where the search may go on: a required unit that the rest of the text lacks ends the search
// (a pattern whose matches lie on one line goes on at the line that holds one); a pattern that
// begins with a loop over "." goes on at the next line after a failed attempt (or nowhere
// with option s).
class StartFilter {
public:
    StartFilter(const RegexProgram* p, const RegexTextSource* src, const TextPos* limit)
        : m_p(p), m_src(src), m_limit(limit && limit->line >= 0 ? limit : nullptr),
          m_on(p->hasRequired && (p->singleLine || !m_limit)) {}

    // Before an attempt at *pos: false when no start at or after it can match; *moved when
    // *pos went on to the line that holds the required unit (*cur and *prev set).
    bool Admit(TextPos* pos, const WCHAR** cur, const WCHAR** prev, bool* moved) {
        *moved = false;
        if (!m_on || (m_known && !RegexPosLess(m_at, *pos)))
            return true;
        m_known = true;
        if (!FindRequired(m_p, m_src, *pos, m_p->singleLine ? m_limit : nullptr, &m_at))
            return false;
        if (m_p->singleLine && m_at.line > pos->line) {
            *pos = TextPos{m_at.line, 0};
            *cur = RegexTextAt(m_src, pos);
            *prev = kRegexPrevUnknown;
            *moved = true;
        }
        return true;
    }
    // After a failed attempt at *pos: false when no later start can match, else whether the
    // search was moved to the next line (*pos, *cur and *prev set).
    bool AfterFailure(TextPos* pos, const WCHAR** cur, const WCHAR** prev, bool* moved) {
        *moved = false;
        if (m_p->leadingAnyLoop == 0)
            return true;
        if (m_p->leadingAnyLoop == 2)
            return false;
        TextPos next = *pos;
        const WCHAR* t = m_src->NextLine(m_src->user, &next);
        if (!t || !RegexPosLess(*pos, next))
            return false;
        *pos = next;
        *cur = t;
        *prev = kRegexPrevUnknown;
        *moved = true;
        return true;
    }

private:
    const RegexProgram* m_p;
    const RegexTextSource* m_src;
    const TextPos* m_limit;
    bool m_on;
    bool m_known = false;
    TextPos m_at{0, 0};
};

// Modes 1, 2, 5 and 6: every position from *start on where test() holds is attempted. Units
// for which quick() is false are passed over without the full stepping; quick() is true for
// every unit that may begin a match, for the terminator, surrogates and the carriage return.
// The last unit of the text the scan holds is always left to the full stepping, and a
// carriage return before a line feed is passed over as the full stepping does.
template <class Test, class Quick>
int ScanSearch(RegexProgram* p, const RegexTextSource* src, TextPos* start, TextPos* end,
               const TextPos* limit, Test test, Quick quick) {
    RegexMatcher matcher(p, src, *start);
    StartFilter filter(p, src, limit);
    TextPos pos = *start;
    const WCHAR* cur = RegexTextAt(src, &pos);
    const WCHAR* prev = kRegexPrevUnknown;
    for (;;) {
        if (PastLimit(pos, limit))
            return 0;
        bool moved;
        if (!filter.Admit(&pos, &cur, &prev, &moved))
            return 0;
        if (moved)
            continue;
        if (test(pos, cur, &prev)) {
            TextPos s, e;
            int r = matcher.Attempt(pos, cur, prev, &s, &e);
            if (r == 1) {
                *start = s;
                *end = e;
            }
            if (r != 0)
                return r;
            bool moved;
            if (!filter.AfterFailure(&pos, &cur, &prev, &moved))
                return 0;
            if (moved)
                continue;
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
            if (cur[0] == u'\r' && cur[1] == u'\n') {
                ++cur;
                ++pos.column;
            }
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
    RegexMatcher matcher(p, src, *start);
    StartFilter filter(p, src, limit);
    TextPos pos = *start;
    if (!src->IsLineStart(src->user, &pos) && !src->NextLine(src->user, &pos))
        return 0;
    for (;;) {
        if (PastLimit(pos, limit))
            return 0;
        const WCHAR* cur = nullptr;
        const WCHAR* prev = nullptr;
        bool moved;
        if (!filter.Admit(&pos, &cur, &prev, &moved))
            return 0;
        if (moved)
            continue;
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

// Whether the literal lies at text + i (folded as the program says).
bool LiteralAt(const WCHAR* text, const RegexProgram* p, bool fold) {
    const WCHAR* lit = p->literal;
    int j = p->literalLength - 1;
    if (fold) {
        while (j >= 0 && (WCHAR)FoldCase(text[j]) == lit[j])
            --j;
    } else {
        while (j >= 0 && text[j] == lit[j])
            --j;
    }
    return j < 0;
}

// The unit that case folding maps to the folded unit u, other than u itself (or u).
WCHAR Unfolded(WCHAR u) {
    return ((u >= 'a' && u <= 'z') || (u >= 0xFF41 && u <= 0xFF5A)) ? (WCHAR)(u - 0x20) : u;
}

// The first window at or after from where a short literal lies, or -1: windows whose first and
// last units are the literal's are picked eight at a time and then compared in full.
int FindShortLiteral(const WCHAR* text, int length, int from, const RegexProgram* p, bool fold) {
    const int n = p->literalLength;
    const WCHAR first = p->literal[0], last = p->literal[n - 1];
    const WCHAR first2 = fold ? Unfolded(first) : first, last2 = fold ? Unfolded(last) : last;
    const int end = length - n; // the last window
    int i = from;
#ifdef __SSE2__
    const __m128i f1 = _mm_set1_epi16((short)first), f2 = _mm_set1_epi16((short)first2);
    const __m128i l1 = _mm_set1_epi16((short)last), l2 = _mm_set1_epi16((short)last2);
    auto pick = [&](int at) {
        __m128i a = _mm_loadu_si128((const __m128i*)(text + at));
        __m128i b = _mm_loadu_si128((const __m128i*)(text + at + n - 1));
        __m128i ma = _mm_or_si128(_mm_cmpeq_epi16(a, f1), _mm_cmpeq_epi16(a, f2));
        __m128i mb = _mm_or_si128(_mm_cmpeq_epi16(b, l1), _mm_cmpeq_epi16(b, l2));
        return _mm_and_si128(ma, mb);
    };
    // mask: bit k for the window at + k
    auto found = [&](int at, unsigned mask) {
        while (mask) {
            int bit = __builtin_ctz(mask);
            if (LiteralAt(text + at + bit, p, fold))
                return at + bit;
            mask &= mask - 1;
        }
        return -1;
    };
    for (; i + 15 <= end; i += 16) {
        int at = found(i, (unsigned)_mm_movemask_epi8(_mm_packs_epi16(pick(i), pick(i + 8))));
        if (at >= 0)
            return at;
    }
    // the last windows as one more block that overlaps windows already seen
    if (i <= end && end - 15 >= from) {
        int b = end - 15;
        unsigned mask = (unsigned)_mm_movemask_epi8(_mm_packs_epi16(pick(b), pick(b + 8)));
        return found(b, mask & ~((1u << (i - b)) - 1));
    }
    if (i + 7 <= end) {
        unsigned mask =
            (unsigned)_mm_movemask_epi8(_mm_packs_epi16(pick(i), _mm_setzero_si128())) & 0xFF;
        int at = found(i, mask);
        if (at >= 0)
            return at;
        i += 8;
    }
#endif
    for (; i <= end; ++i) {
        WCHAR a = text[i], b = text[i + n - 1];
        if ((a == first || a == first2) && (b == last || b == last2) &&
            LiteralAt(text + i, p, fold))
            return i;
    }
    return -1;
}

// The first window at or after from where the literal lies, or -1. A long literal moves the
// window by the shift of the unit just after it.
int FindLiteral(const WCHAR* text, int length, int from, const RegexProgram* p) {
    int n = p->literalLength;
    bool fold = (p->strategyFlags & RNF_CASE) != 0;
    if (n <= REGEX_SHORT_LITERAL)
        return FindShortLiteral(text, length, from, p, fold);
    const uint16_t* shift = p->skipTable;
    for (int i = from; i + n <= length;) {
        if (LiteralAt(text + i, p, fold))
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
    RegexMatcher matcher(p, src, *start);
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
                // a line feed of the text is read with the carriage return before it, except
                // where the search began between the two
                bool atStart = line == start->line && c == start->column;
                if (p->literal[0] == u'\n' && c > 0 && text[c - 1] == u'\r' && !atStart)
                    continue;
                // as the matcher steps: a match never ends between the carriage return and
                // the line feed of a pair, and a pair after it belongs to it up to its LF
                int stop = c + p->literalLength;
                if (text[stop - 1] == u'\r' && stop < length && text[stop] == u'\n')
                    continue;
                if (stop + 1 < length && text[stop] == u'\r' && text[stop + 1] == u'\n')
                    ++stop;
                *start = s;
                *end = TextPos{line, stop};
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
    RegexStrSource source;
    RegexInitStrSource(&source, text);
    TextPos s{0, startColumn}, e{0, startColumn};
    TextPos noLimit{-1, -1};
    int r = RegexSearchEntry(program, &source.source, &s, &e, &noLimit);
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
