// The backtracking matcher. Frames are copied by value at every choice point; lookarounds,
// atomic groups, conditions and possessive repeats run their bodies as sub-matches on frames
// above the caller's.
#include "textutil/regex/RegexMatcher.h"

#include "textutil/regex/RegexStep.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace {

bool NameEquals(const WCHAR* a, const WCHAR* b) {
    if (!a || !b)
        return false;
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

} // namespace

RegexMatcher::RegexMatcher(RegexProgram* program, const RegexTextSource* source,
                           const TextPos& from)
    : m_program(program), m_src(source), m_groups(program->groupCount), m_from(from) {}

void RegexMatcher::CopyFrame(RegexFrame* dst, const RegexFrame* src) const {
    std::memcpy((void*)dst, (const void*)src, m_program->frameStride);
}

bool RegexMatcher::Push() {
    RegexProgram* p = m_program;
    if (p->frameTop + 1 >= p->frameCapacity) {
        size_t stride = (size_t)p->frameStride;
        int most = (int)(REGEX_MAX_FRAME_BYTES / stride);
        if (p->frameCapacity >= most)
            return false;
        int capacity = p->frameCapacity * 2;
        if (capacity > most)
            capacity = most;
        RegexFrame* frames = (RegexFrame*)std::malloc(capacity * stride);
        if (!frames)
            return false;
        std::memcpy((void*)frames, (const void*)p->frames, (p->frameTop + 1) * stride);
        std::free(p->frames);
        p->frames = frames;
        p->frameCapacity = capacity;
    }
    CopyFrame(RegexFrameAt(p, p->frameTop + 1), RegexFrameAt(p, p->frameTop));
    ++p->frameTop;
    return true;
}

bool RegexMatcher::Backtrack(int base) {
    for (int t = m_program->frameTop; t >= base; --t) {
        RegexFrame* f = RegexFrameAt(m_program, t);
        if (f->type == RFT_CHOICE) {
            f->type = RFT_RUN;
            m_program->frameTop = t;
            return true;
        }
    }
    m_program->frameTop = base - 1;
    return false;
}

int RegexMatcher::Attempt(const TextPos& pos, const WCHAR* cur, const WCHAR* prev, TextPos* start,
                          TextPos* end) {
    RegexProgram* p = m_program;
    p->frameTop = 0;
    RegexFrame& f = *RegexFrameAt(p, 0);
    f.node = p->root;
    f.pos = f.matchStart = pos;
    f.cur = cur;
    f.prev = prev;
    f.lastClosed = -1;
    f.recGroup = -1;
    f.recCaller = -1;
    f.guardTop = -1;
    f.guardPrev = -1;
    f.guardNode = nullptr;
    f.type = RFT_RUN;
    f.runCount = 0;
    for (int i = 0; i < m_groups; ++i) {
        f.groups[i].cap = RegexCapture{-1, -1, -1, -1, -1};
        f.groups[i].open = TextPos{-1, -1};
    }
    m_depth = 0;
    int r = Run(0);
    if (r != 1)
        return r;
    const RegexFrame& last = Top();
    for (int i = 0; i < m_groups; ++i)
        p->captures[i] = last.groups[i].cap;
    p->lastClosed = last.lastClosed;
    *start = last.matchStart;
    *end = last.pos;
    return 1;
}

int RegexMatcher::Run(int base) {
    for (;;) {
        if (++m_steps > REGEX_MAX_STEPS)
            return REGEX_TOO_COMPLEX;
        const RegexNode* n = Top().node;
        Result r;
        if (n && n->kind >= RNK_CHAR && n->kind <= RNK_CLASS)
            r = ExecText(n);
        else if (n)
            r = Exec(n);
        else if (Top().recGroup == -1)
            return 1; // the end of the pattern
        else
            r = Top().recGroup == 0 ? Return() : FAIL;
        if (r == NEXT)
            continue;
        if (r == MATCHED)
            return 1;
        if (r == EXHAUSTED)
            return REGEX_TOO_COMPLEX;
        if (!Backtrack(base))
            return 0;
    }
}

RegexMatcher::Result RegexMatcher::Exec(const RegexNode* n) {
    RegexFrame& f = Top();
    switch (n->kind) {
    case RNK_EMPTY:
        f.node = n->next;
        return NEXT;
    case RNK_BRANCH:
        return ExecBranch(n);
    case RNK_GROUP_OPEN:
        f.groups[n->value].open = f.pos;
        f.node = n->next;
        return NEXT;
    case RNK_GROUP_CLOSE:
        return ExecGroupClose(n);
    case RNK_BACKREF:
        return ExecBackref(n, n->value < m_groups ? n->value : -1);
    case RNK_BACKREF_NAME:
        return ExecBackref(n, GroupByName((const WCHAR*)n->extra, nullptr));
    case RNK_LOOP_GUARD:
        return ExecGuard(n);
    case RNK_LOOKAHEAD:
    case RNK_NEG_LOOKAHEAD:
    case RNK_ATOMIC:
        return ExecLookahead(n);
    case RNK_LOOKBEHIND:
    case RNK_NEG_LOOKBEHIND:
        return ExecLookbehind(n);
    case RNK_BODY_END:
        return MATCHED;
    case RNK_CONDITIONAL:
        return ExecConditional(n);
    case RNK_COND_GROUP:
    case RNK_COND_NAME:
    case RNK_COND_RECURSION:
        return FAIL; // only ever reached through their conditional
    case RNK_CALL:
        return ExecCall(n);
    case RNK_POSSESSIVE:
        return ExecPossessive(n);
    case RNK_RUN:
        return ExecRun(n);
    case RNK_KEEP:
        f.matchStart = f.pos;
        f.node = n->next;
        return NEXT;
    default:
        if (n->kind >= RNK_LINE_START && n->kind <= RNK_NOT_WORD_BOUNDARY)
            return ExecAnchor(n);
        if (n->kind >= RNK_RANGE_START && n->kind <= RNK_RANGE_LINE_END)
            return ExecAnchor(n);
        return ExecText(n);
    }
}

RegexMatcher::Result RegexMatcher::ExecText(const RegexNode* n) {
    RegexFrame& f = Top();
    if (!*f.cur)
        return FAIL;
    switch (n->kind) {
    case RNK_CHAR:
        if (n->flags & RNF_CRLF) {
            // a CR LF of the pattern: the pair at the position, or the line feed of a pair
            // whose carriage return the previous step passed over (a match that begins here
            // begins at that carriage return)
            if (f.cur[0] == u'\r' && f.cur[1] == u'\n')
                break;
            if (f.cur[0] != u'\n' || !RegexAtPairLf(m_src, f.pos))
                return FAIL;
            if (RegexPosEqual(f.matchStart, f.pos)) {
                TextPos cr{f.pos.line, f.pos.column - 1};
                if (RegexPosLess(cr, m_from))
                    return FAIL; // the search began between the two
                f.matchStart = cr;
            }
            break;
        }
        if (n->flags & RNF_LONE_LF) {
            // the line feed of a pair counts only where the search began between the two
            if (f.cur[0] != u'\n' || (RegexAtPairLf(m_src, f.pos) && !RegexPosEqual(f.pos, m_from)))
                return FAIL;
            break;
        }
        if (RegexFold(RegexReadChar(f.cur), n->flags) != (char32_t)n->value)
            return FAIL;
        break;
    case RNK_STRING: {
        const char32_t* chars = (const char32_t*)n->extra;
        for (int i = 0; i < n->value; ++i) {
            if (!*f.cur || RegexFold(RegexReadChar(f.cur), n->flags) != chars[i])
                return FAIL;
            if (i + 1 < n->value)
                RegexAdvance(m_src, &f.pos, &f.cur, &f.prev);
        }
        break;
    }
    case RNK_ANY_BUT_LF:
        if (RegexReadChar(f.cur) == u'\n')
            return FAIL;
        break;
    case RNK_ANY:
        break;
    case RNK_CLASS:
        if (!RegexClassTest((const RegexClass*)n->extra, RegexReadChar(f.cur)))
            return FAIL;
        break;
    default:
        return FAIL;
    }
    RegexAdvance(m_src, &f.pos, &f.cur, &f.prev);
    f.node = n->next;
    return NEXT;
}

RegexMatcher::Result RegexMatcher::ExecAnchor(const RegexNode* n) {
    RegexFrame& f = Top();
    const RegexTextSource* s = m_src;
    bool ok = false;
    switch (n->kind) {
    case RNK_LINE_START:
        if (f.pos.column == 0)
            ok = true;
        else if (f.prev == kRegexPrevUnknown)
            ok = s->IsLineStart(s->user, &f.pos) != 0;
        else
            ok = f.prev && RegexReadChar(f.prev) == u'\n';
        break;
    case RNK_TEXT_START:
        ok = f.pos.line == 0 && f.pos.column == 0;
        break;
    case RNK_LINE_END:
        ok = !*f.cur || RegexReadChar(f.cur) == u'\n';
        break;
    case RNK_END_OR_FINAL_LF:
        if (!*f.cur) {
            ok = RegexPrevCharAt(s, f.pos, &f.prev) != u'\n';
        } else if (RegexReadChar(f.cur) == u'\n') {
            TextPos p = f.pos;
            const WCHAR* c = f.cur;
            const WCHAR* pr;
            RegexAdvance(s, &p, &c, &pr);
            ok = !*c;
        }
        break;
    case RNK_TEXT_END:
        ok = !*f.cur;
        break;
    case RNK_WORD_BOUNDARY:
    case RNK_NOT_WORD_BOUNDARY: {
        bool before = RegexIsWordChar(RegexPrevCharAt(s, f.pos, &f.prev));
        bool at = *f.cur && RegexIsWordChar(RegexReadChar(f.cur));
        ok = (before != at) == (n->kind == RNK_WORD_BOUNDARY);
        break;
    }
    case RNK_RANGE_START:
        ok = s->IsRangeStart && s->IsRangeStart(s->user, &f.pos);
        break;
    case RNK_RANGE_END:
        ok = s->IsRangeEnd && s->IsRangeEnd(s->user, &f.pos);
        break;
    case RNK_RANGE_LINE_START:
        ok = s->IsRangeLineStart && s->IsRangeLineStart(s->user, &f.pos);
        break;
    case RNK_RANGE_LINE_END:
        ok = s->IsRangeLineEnd && s->IsRangeLineEnd(s->user, &f.pos);
        break;
    default:
        break;
    }
    if (!ok)
        return FAIL;
    f.node = n->next;
    return NEXT;
}

RegexMatcher::Result RegexMatcher::ExecBranch(const RegexNode* n) {
    const uint8_t* table = (const uint8_t*)n->extra;
    if (table) {
        char32_t c = RegexReadChar(Top().cur);
        if (c < 0x80) {
            uint8_t sides = table[c];
            if (sides == 0)
                return FAIL;
            if (sides != 3) {
                Top().node = sides == 1 ? n->next : n->alt;
                return NEXT;
            }
        }
    }
    int choice = m_program->frameTop;
    if (!Push())
        return EXHAUSTED;
    RegexFrame& c = *RegexFrameAt(m_program, choice);
    c.type = RFT_CHOICE;
    c.node = n->order ? n->next : n->alt;
    Top().node = n->order ? n->alt : n->next;
    return NEXT;
}

// A loop whose body can match the empty text: an iteration that ends where the previous one
// of this loop began matched nothing and fails.
// A guard with value 1 stands at the loop's entry: its marker hides the iterations of earlier
// runs of the same loop (an outer loop running it again).
RegexMatcher::Result RegexMatcher::ExecGuard(const RegexNode* n) {
    const RegexFrame& f = Top();
    for (int i = f.guardTop; i >= 0 && n->value == 0; i = RegexFrameAt(m_program, i)->guardPrev) {
        const RegexFrame* g = RegexFrameAt(m_program, i);
        if (g->guardNode == n) {
            if (RegexPosEqual(g->pos, f.pos))
                return FAIL;
            break;
        }
    }
    int marker = m_program->frameTop;
    if (!Push())
        return EXHAUSTED;
    RegexFrame& m = *RegexFrameAt(m_program, marker);
    m.type = RFT_GUARD;
    m.guardNode = n->value ? n->sub : n;
    m.guardPrev = m.guardTop;
    if (n->value)
        m.pos = TextPos{-2, -2};
    Top().guardTop = marker;
    Top().node = n->next;
    return NEXT;
}

RegexMatcher::Result RegexMatcher::ExecGroupClose(const RegexNode* n) {
    RegexFrame& f = Top();
    int g = n->value;
    if (f.recGroup == g + 1)
        return Return();
    RegexCapture& c = f.groups[g].cap;
    c.startLine = f.groups[g].open.line;
    c.startColumn = f.groups[g].open.column;
    c.endLine = f.pos.line;
    c.endColumn = f.pos.column;
    c.length = RegexDistance(m_src, f.groups[g].open, f.pos);
    f.lastClosed = g;
    f.node = n->next;
    return NEXT;
}

int RegexMatcher::GroupByName(const WCHAR* name, const RegexFrame* capturedIn) const {
    for (int i = 0; i < m_groups; ++i) {
        const WCHAR* g = m_program->groupNames[i];
        if (g && *g && NameEquals(g, name) &&
            (!capturedIn || capturedIn->groups[i].cap.length >= 0))
            return i;
    }
    return -1;
}

// The group's text is read from its start the way the matcher steps, and compared character
// by character; a group that has not captured in this attempt fails.
RegexMatcher::Result RegexMatcher::ExecBackref(const RegexNode* n, int group) {
    if (group < 0)
        return FAIL;
    RegexFrame& f = Top();
    const RegexCapture& cap = f.groups[group].cap;
    if (cap.length < 0)
        return FAIL;
    TextPos gp{cap.startLine, cap.startColumn};
    const WCHAR* g = RegexTextAt(m_src, &gp);
    const WCHAR* gprev;
    for (int used = 0; used < cap.length;) {
        if (!*g || !*f.cur)
            return FAIL;
        if (RegexFold(RegexReadChar(g), n->flags) != RegexFold(RegexReadChar(f.cur), n->flags))
            return FAIL;
        used += RegexAdvance(m_src, &gp, &g, &gprev);
        RegexAdvance(m_src, &f.pos, &f.cur, &f.prev);
        ++m_steps;
    }
    f.node = n->next;
    return NEXT;
}

// Steps from the position after a character of a run to the position before it, the way the
// matcher stepped forward: a surrogate pair and the carriage return of a CR LF pair that the
// forward step passed over are passed back over. Never called for the run's first character.
void RegexMatcher::StepBack(TextPos* pos, const WCHAR** cur) const {
    if (pos->column == 0) {
        const WCHAR* t = m_src->PrevChar(m_src->user, pos);
        *cur = t ? t : RegexTextAt(m_src, pos);
        return;
    }
    TextPos lineStart{pos->line, 0};
    const WCHAR* line = RegexTextAt(m_src, &lineStart);
    int c = pos->column - 1;
    if (c > 0 && line[c] == u'\r' && line[c + 1] == u'\n')
        --c;
    if (c > 0 && RegexIsLow(line[c]) && RegexIsHigh(line[c - 1]))
        --c;
    pos->column = c;
    *cur = RegexTextAt(m_src, pos);
}

// A run takes as many characters as its atom accepts (up to its maximum) without a frame per
// character; one choice point gives them back one at a time, unless the run is possessive.
RegexMatcher::Result RegexMatcher::ExecRun(const RegexNode* n) {
    RegexFrame& f = Top();
    int count;
    if (f.runCount > 0) { // resumed: one character fewer
        count = f.runCount - 1;
        if (count == 0) {
            f.pos = f.runStart;
            f.cur = f.runStartCur;
        } else {
            StepBack(&f.pos, &f.cur);
        }
        f.prev = kRegexPrevUnknown;
        f.runCount = 0;
    } else {
        const RegexNode* atom = n->sub;
        int max = n->value2;
        f.runStart = f.pos;
        f.runStartCur = f.cur;
        count = 0;
        while ((max < 0 || count < max) && *f.cur && RegexAtomTest(atom, RegexReadChar(f.cur))) {
            RegexAdvance(m_src, &f.pos, &f.cur, &f.prev);
            ++count;
        }
        if (count < n->value)
            return FAIL;
    }
    if (count > n->value && !n->order) {
        int choice = m_program->frameTop;
        if (!Push())
            return EXHAUSTED;
        RegexFrame& c = *RegexFrameAt(m_program, choice);
        c.type = RFT_CHOICE;
        c.node = n;
        c.runCount = count;
    }
    Top().node = n->next;
    return NEXT;
}
