// The matcher's sub-matches: lookarounds, atomic groups, conditionals, possessive repeats and
// recursion calls.
#include "textutil/regex/RegexMatcher.h"

#include "textutil/regex/RegexStep.h"

namespace {
// Sub-matches nested inside each other (through recursion calls) beyond this count end the
// search as too complex, before the machine stack is at risk.
constexpr int kMaxSubDepth = 200;
} // namespace

// Runs body on a new frame above the current one, from the current position or from *at.
// 1: the frame of the success is on top; 0: the caller's frame is on top again;
// REGEX_TOO_COMPLEX.
int RegexMatcher::Sub(const RegexNode* body, const TextPos* at, const WCHAR* atText) {
    int caller = m_program->frameTop;
    if (m_depth >= kMaxSubDepth || !Push()) {
        m_program->frameTop = caller;
        return REGEX_TOO_COMPLEX;
    }
    RegexFrame& s = Top();
    s.node = body;
    s.type = RFT_RUN;
    if (at) {
        s.pos = *at;
        s.cur = atText;
        s.prev = kRegexPrevUnknown;
    }
    ++m_depth;
    int r = Run(m_program->frameTop);
    --m_depth;
    if (r != 1)
        m_program->frameTop = caller;
    return r;
}

// The caller takes the captures of the successful sub-match on top (and its position when
// asked); the sub-match's frames and choice points are gone.
void RegexMatcher::Adopt(int caller, bool keepPosition) {
    RegexFrame& s = Top();
    RegexFrame& c = *RegexFrameAt(m_program, caller);
    for (int i = 0; i < m_groups; ++i) {
        c.groups[i].cap = s.groups[i].cap;
        c.groups[i].open = s.groups[i].open;
    }
    c.lastClosed = s.lastClosed;
    if (keepPosition) {
        c.pos = s.pos;
        c.cur = s.cur;
        c.prev = s.prev;
    }
    m_program->frameTop = caller;
}

RegexMatcher::Result RegexMatcher::ExecLookahead(const RegexNode* n) {
    int caller = m_program->frameTop;
    int r = Sub(n->next, nullptr, nullptr);
    if (r == REGEX_TOO_COMPLEX)
        return EXHAUSTED;
    bool matched = r == 1;
    if (matched && n->kind != RNK_NEG_LOOKAHEAD)
        Adopt(caller, n->kind == RNK_ATOMIC);
    m_program->frameTop = caller;
    if (matched == (n->kind == RNK_NEG_LOOKAHEAD))
        return FAIL;
    Top().node = n->sub->next;
    return NEXT;
}

RegexMatcher::Result RegexMatcher::ExecLookbehind(const RegexNode* n) {
    RegexFrame& f = Top();
    TextPos p = f.pos;
    const WCHAR* text = f.cur;
    bool atStart = false;
    for (int k = 0; k < n->value; ++k) {
        if (p.line == 0 && p.column == 0) {
            atStart = true;
            break;
        }
        text = m_src->PrevChar(m_src->user, &p);
        if (!text) {
            atStart = true;
            break;
        }
    }
    bool negative = n->kind == RNK_NEG_LOOKBEHIND;
    bool matched = false;
    int caller = m_program->frameTop;
    if (!atStart) {
        int r = Sub(n->next, &p, text);
        if (r == REGEX_TOO_COMPLEX)
            return EXHAUSTED;
        matched = r == 1;
        if (matched && !negative)
            Adopt(caller, false);
        m_program->frameTop = caller;
    }
    if (matched == negative)
        return FAIL;
    Top().node = n->sub->next;
    return NEXT;
}

RegexMatcher::Result RegexMatcher::ExecConditional(const RegexNode* n) {
    const RegexNode* c = n->sub;
    RegexFrame& f = Top();
    bool yes = false;
    if (!c) {
        yes = true;
    } else if (c->kind == RNK_COND_GROUP) {
        yes = c->value < m_groups && f.groups[c->value].cap.length >= 0;
    } else if (c->kind == RNK_COND_NAME) {
        yes = GroupByName((const WCHAR*)c->extra, &f) >= 0;
    } else if (c->kind == RNK_COND_RECURSION) {
        yes = c->value == 0 ? f.recGroup >= 0 : f.recGroup == c->value;
    } else {
        int caller = m_program->frameTop;
        int r = Sub(c, nullptr, nullptr);
        if (r == REGEX_TOO_COMPLEX)
            return EXHAUSTED;
        yes = r == 1;
        if (yes)
            Adopt(caller, false);
    }
    Top().node = yes ? n->next : n->alt;
    return NEXT;
}

// A call pushes a frame that runs the group's body (the whole pattern for 0); the caller's
// frame stays below as a marker until the call returns.
// A call of a group that is already being called at this same position has consumed nothing
// since that call began: it would only repeat itself, deeper each time, so it fails at once.
// The unfinished calls are walked from the newest while they began here; along that chain each
// group appears once, so the walk is short.
RegexMatcher::Result RegexMatcher::ExecCall(const RegexNode* n) {
    int group = n->value;
    const TextPos here = Top().pos;
    for (const RegexFrame* f = &Top(); f->recGroup >= 0;) {
        const RegexFrame* caller = RegexFrameAt(m_program, f->recCaller);
        if (!RegexPosEqual(caller->pos, here))
            break;
        if (f->recGroup == group)
            return FAIL;
        f = caller;
    }
    const RegexNode* target = m_program->root;
    if (group > 0) {
        const RegexNode* open = group <= m_groups ? m_program->groupNodes[group - 1] : nullptr;
        if (!open)
            return FAIL; // a group the pattern does not define
        target = open->next;
    }
    int caller = m_program->frameTop;
    if (!Push())
        return EXHAUSTED;
    RegexFrameAt(m_program, caller)->type = RFT_CALLER;
    RegexFrame& t = Top();
    t.node = target;
    t.recGroup = group;
    t.recCaller = caller;
    return NEXT;
}

// The end of a called group (or of the pattern): the caller's captures come back and the
// caller goes on after its call node, from the position reached. So do its loop guards: the
// markers of loops inside the call are done with, and the caller's own loop must compare with
// where its own iteration began.
RegexMatcher::Result RegexMatcher::Return() {
    RegexFrame& f = Top();
    const RegexFrame& c = *RegexFrameAt(m_program, f.recCaller);
    for (int i = 0; i < m_groups; ++i) {
        f.groups[i].cap = c.groups[i].cap;
        f.groups[i].open = c.groups[i].open;
    }
    f.lastClosed = c.lastClosed;
    f.guardTop = c.guardTop;
    f.recGroup = c.recGroup;
    f.node = c.node->next;
    f.recCaller = c.recCaller;
    return NEXT;
}

RegexMatcher::Result RegexMatcher::ExecPossessive(const RegexNode* n) {
    int caller = m_program->frameTop;
    int min = n->value;
    int max = n->value2;
    int count = 0;
    while (max < 0 || count < max) {
        TextPos before = RegexFrameAt(m_program, caller)->pos;
        int r = Sub(n->sub, nullptr, nullptr);
        if (r == REGEX_TOO_COMPLEX)
            return EXHAUSTED;
        if (r == 0)
            break;
        Adopt(caller, true);
        ++count;
        if (RegexPosEqual(before, RegexFrameAt(m_program, caller)->pos)) {
            if (count < min)
                count = min; // an empty iteration would repeat the same way
            break;
        }
    }
    if (count < min)
        return FAIL;
    Top().node = n->next;
    return NEXT;
}
