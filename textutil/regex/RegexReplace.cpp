// Replacement templates: \1, $&, $+{name}, $` and the like, expanded for one match.
#include "textutil/regex/RegexProgram.h"

#include <climits>

namespace {

// Counts the expansion and, with an output, writes it: both passes go through Put, so the
// count is always what the writing pass writes.
class Expansion {
public:
    explicit Expansion(WCHAR* out) : m_out(out) {}
    void Put(WCHAR u) {
        if (m_out)
            m_out[m_count] = u;
        ++m_count;
    }
    int Count() const { return m_count; }

    // units units of the source's text from pos, as they stand (a CR LF stays two units),
    // stopping at the end of the text and, with stopAtLineEnd, before a line end.
    void PutSourceText(const RegexTextSource* src, TextPos pos, int units, bool stopAtLineEnd) {
        if (!src || units <= 0)
            return;
        const WCHAR* p = src->GetPtr(src->user, &pos);
        for (int done = 0; p && *p && done < units;) {
            if (stopAtLineEnd && (p[0] == u'\n' || (p[0] == u'\r' && p[1] == u'\n')))
                break;
            int w = (RegexIsHigh(p[0]) && RegexIsLow(p[1]) && done + 2 <= units) ? 2 : 1;
            for (int i = 0; i < w; ++i)
                Put(p[i]);
            done += w;
            if (p[w] != 0) {
                p += w;
                pos.column += w;
            } else {
                p = src->NextChar(src->user, &pos);
            }
        }
    }

private:
    WCHAR* m_out;
    int m_count = 0;
};

struct MatchInfo {
    const RegexTextSource* src;
    TextPos start;
    TextPos end;
    const RegexProgram* program;
};

void PutGroup(Expansion* x, const MatchInfo& m, int index) {
    if (!m.program || index < 0 || index >= m.program->groupCount)
        return;
    const RegexCapture& c = m.program->captures[index];
    if (c.length >= 0)
        x->PutSourceText(m.src, TextPos{c.startLine, c.startColumn}, c.length, false);
}

int GroupByName(const RegexProgram* program, const WCHAR* name, int length) {
    if (!program)
        return -1;
    for (int i = 0; i < program->groupCount; ++i) {
        const WCHAR* g = program->groupNames[i];
        if (!g || !*g)
            continue;
        int k = 0;
        while (k < length && g[k] && g[k] == name[k])
            ++k;
        if (k == length && !g[k])
            return i;
    }
    return -1;
}

bool IsDollarSpecial(WCHAR c) {
    return c == '&' || c == '+' || (c >= '1' && c <= '9') || c == '`' || c == '\'';
}

// At the character after '\' or '$' (one that stands for a part of the match): expands it
// and returns where the template goes on; none when it is not such a character.
const WCHAR* ExpandMatchPart(Expansion* x, const MatchInfo& m, const WCHAR* p) {
    WCHAR c = *p;
    if (c == '&') {
        int units = m.start.line == m.end.line ? m.end.column - m.start.column
                                               : m.src->Distance(m.src->user, &m.start, &m.end);
        x->PutSourceText(m.src, m.start, units, false);
        return p + 1;
    }
    if (c >= '1' && c <= '9') {
        int number = c - '0';
        int groups = m.program ? m.program->groupCount : 0;
        ++p;
        while (*p >= '0' && *p <= '9' && number * 10 + (*p - '0') <= groups)
            number = number * 10 + (*p++ - '0');
        PutGroup(x, m, number - 1);
        return p;
    }
    if (c == '+') {
        ++p;
        if (*p != '{') {
            PutGroup(x, m, m.program ? m.program->lastClosed : -1);
            return p;
        }
        const WCHAR* name = ++p;
        while (*p && *p != '}')
            ++p;
        PutGroup(x, m, GroupByName(m.program, name, (int)(p - name)));
        return *p ? p + 1 : p;
    }
    if (c == '`') {
        x->PutSourceText(m.src, TextPos{m.start.line, 0}, m.start.column, false);
        return p + 1;
    }
    if (c == '\'') {
        x->PutSourceText(m.src, m.end, INT_MAX, true);
        return p + 1;
    }
    return nullptr;
}

} // namespace

int RegexHasReplaceSpecials(const WCHAR* templ) {
    for (const WCHAR* p = templ; p && *p; ++p) {
        if (*p == '\\' || (*p == '$' && IsDollarSpecial(p[1])))
            return 1;
    }
    return 0;
}

int RegexExpandReplace(const RegexTextSource* source, const TextPos* matchStart,
                       const TextPos* matchEnd, const WCHAR* templ, const RegexProgram* program,
                       WCHAR* out) {
    Expansion x(out);
    TextPos none{0, 0};
    MatchInfo m{source, matchStart ? *matchStart : none, matchEnd ? *matchEnd : none, program};
    for (const WCHAR* p = templ; p && *p;) {
        if (*p == '$' && IsDollarSpecial(p[1]) && source) {
            p = ExpandMatchPart(&x, m, p + 1);
            continue;
        }
        if (*p == '\\') {
            ++p;
            if (!*p) {
                x.Put('\\'); // a backslash at the very end stands for itself
                break;
            }
            const WCHAR* after = source ? ExpandMatchPart(&x, m, p) : nullptr;
            if (after) {
                p = after;
                continue;
            }
            if (*p == 'n' || *p == 't') {
                x.Put(*p == 'n' ? u'\n' : u'\t');
                ++p;
                continue;
            }
        } else if (*p == '$') {
            x.Put(*p++);
            continue;
        }
        int w = (RegexIsHigh(p[0]) && RegexIsLow(p[1])) ? 2 : 1;
        for (int i = 0; i < w; ++i)
            x.Put(*p++);
    }
    if (out)
        out[x.Count()] = 0;
    return x.Count() + 1;
}
