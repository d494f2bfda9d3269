// The optimiser: empty nodes, common first literals, first-character tables, strings; and the
// choice of the search strategy.
#include "textutil/regex/RegexOptimizer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int kMaxTables = 30;
constexpr int kMaxTableNodes = 2039;
constexpr int kMaxFirstNodes = 20;
constexpr int kMaxWalkDepth = 200;

RegexNode* SkipEmpty(RegexNode* n) {
    for (int guard = 0; n && n->kind == RNK_EMPTY && guard < 1000000; ++guard)
        n = n->next;
    return n;
}

void RemoveEmpties(RegexProgram* program, const std::vector<RegexNode*>& nodes) {
    for (RegexNode* n : nodes) {
        n->next = SkipEmpty(n->next);
        n->alt = SkipEmpty(n->alt);
        if (n->kind == RNK_POSSESSIVE || n->kind == RNK_CONDITIONAL)
            n->sub = SkipEmpty(n->sub);
    }
    program->root = SkipEmpty(program->root);
}

// "ab|ac" becomes "a(?:b|c)": the branch node turns into the literal, and a new branch
// follows it. The two literal nodes stay as they are for any other path that reaches them.
bool FactorBranches(RegexProgram* program, std::vector<RegexNode*>* nodes) {
    for (bool changed = true; changed;) {
        changed = false;
        for (size_t i = 0; i < nodes->size(); ++i) {
            RegexNode* n = (*nodes)[i];
            RegexNode* a = n->next;
            RegexNode* b = n->alt;
            if (n->kind != RNK_BRANCH || n->value != '|' || !a || !b || a == b ||
                a->kind != RNK_CHAR || b->kind != RNK_CHAR || a->value != b->value ||
                a->flags != b->flags)
                continue;
            RegexNode* rest = RegexNewNode(program, RNK_BRANCH);
            if (!rest)
                return false;
            rest->value = '|';
            rest->order = n->order;
            rest->next = a->next;
            rest->alt = b->next;
            rest->number = program->nodeCount++;
            nodes->push_back(rest);
            n->kind = RNK_CHAR;
            n->value = a->value;
            n->flags = a->flags;
            n->order = 0;
            n->next = rest;
            n->alt = nullptr;
            changed = true;
        }
    }
    return true;
}

struct FirstSet {
    bool chars[256];
    std::vector<char32_t> wide; // characters above U+00FF (when allowed)
    bool allowWide;
    int count;
    bool width;
};

bool AddFirst(FirstSet* s, char32_t c, bool caseFold) {
    if (c >= 0x80 && !s->allowWide)
        return false;
    if (c > 0x10FFFF)
        return true; // a code no text character equals begins nothing
    char32_t other =
        caseFold ? (c >= 'a' && c <= 'z') || (c >= 0xFF41 && c <= 0xFF5A) ? c - 0x20 : c : c;
    for (char32_t x : {c, other}) {
        if (x < 256)
            s->chars[x] = true;
        else
            s->wide.push_back(x);
    }
    return true;
}

// Collects what a path can begin with; false when it can begin with anything else, or match
// the empty text.
bool WalkFirst(const RegexNode* n, FirstSet* s, std::vector<char>* seen, bool hasCalls, int depth) {
    if (!n || depth > kMaxWalkDepth)
        return false;
    if ((*seen)[n->number])
        return true;
    (*seen)[n->number] = 1;
    switch (n->kind) {
    case RNK_EMPTY:
    case RNK_GROUP_OPEN:
    case RNK_ATOMIC:
        return WalkFirst(n->next, s, seen, hasCalls, depth + 1);
    case RNK_GROUP_CLOSE: // a recursion returns from here to its caller
        return !hasCalls && WalkFirst(n->next, s, seen, hasCalls, depth + 1);
    case RNK_BRANCH:
        return WalkFirst(n->next, s, seen, hasCalls, depth + 1) &&
               WalkFirst(n->alt, s, seen, hasCalls, depth + 1);
    case RNK_RUN:
        if (n->sub->kind != RNK_CHAR && n->sub->kind != RNK_CLASS)
            return false;
        return WalkFirst(n->sub, s, seen, hasCalls, depth + 1) &&
               (n->value > 0 || WalkFirst(n->next, s, seen, hasCalls, depth + 1));
    case RNK_CHAR:
    case RNK_STRING: {
        char32_t c = n->kind == RNK_CHAR ? (char32_t)n->value : ((const char32_t*)n->extra)[0];
        if (++s->count > kMaxFirstNodes || !AddFirst(s, c, (n->flags & RNF_CASE) != 0))
            return false;
        if (n->flags & RNF_WIDTH)
            s->width = true;
        return true;
    }
    case RNK_CLASS: {
        const RegexClass* cls = (const RegexClass*)n->extra;
        if (cls->flags || cls->rangeCount || cls->singleCount || ++s->count > kMaxFirstNodes)
            return false;
        for (int c = 0; c < 256; ++c)
            if ((cls->bits[c >> 5] >> (c & 31)) & 1)
                s->chars[c] = true;
        return true;
    }
    default:
        return false;
    }
}

bool BuildTables(RegexProgram* program, const std::vector<RegexNode*>& nodes) {
    if (program->nodeCount > kMaxTableNodes)
        return true;
    int tables = 0;
    std::vector<char> seen(program->nodeCount + 1);
    for (RegexNode* n : nodes) {
        if (n->kind != RNK_BRANCH || tables >= kMaxTables)
            continue;
        FirstSet left{}, right{};
        std::fill(seen.begin(), seen.end(), 0);
        bool ok = WalkFirst(n->next, &left, &seen, program->hasCalls, 0);
        std::fill(seen.begin(), seen.end(), 0);
        ok = ok && WalkFirst(n->alt, &right, &seen, program->hasCalls, 0);
        if (!ok || left.count + right.count > kMaxFirstNodes)
            continue;
        // 256 entries (bit 0: next can begin with it, bit 1: alt can), then a width flag
        uint8_t* table = (uint8_t*)RegexAlloc(program, 257);
        if (!table)
            return false;
        for (int c = 0; c < 256; ++c)
            table[c] = (uint8_t)((left.chars[c] ? 1 : 0) | (right.chars[c] ? 2 : 0));
        table[256] = (left.width || right.width) ? 1 : 0;
        n->extra = table;
        ++tables;
    }
    return true;
}

bool MakeStrings(RegexProgram* program, const std::vector<RegexNode*>& nodes) {
    std::vector<char32_t> run;
    for (RegexNode* n : nodes) {
        if (n->kind != RNK_CHAR || n->value == '\n')
            continue;
        run.assign(1, (char32_t)n->value);
        RegexNode* m = n->next;
        while (m && m->kind == RNK_CHAR && m->flags == n->flags && m->value != '\n' &&
               run.size() < 4096) {
            run.push_back((char32_t)m->value);
            m = m->next;
        }
        if (run.size() < 2)
            continue;
        char32_t* chars = (char32_t*)RegexAlloc(program, run.size() * sizeof(char32_t));
        if (!chars)
            return false;
        std::memcpy(chars, run.data(), run.size() * sizeof(char32_t));
        n->kind = RNK_STRING;
        n->value = (int)run.size();
        n->extra = chars;
        n->next = m;
    }
    return true;
}

bool IsSingleAtom(const RegexNode* n) {
    return n && !n->alt &&
           ((n->kind == RNK_CHAR && !(n->flags & (RNF_CRLF | RNF_LONE_LF)) &&
             n->value != (int)REGEX_NO_CHAR) ||
            n->kind == RNK_ANY || n->kind == RNK_ANY_BUT_LF || n->kind == RNK_CLASS);
}

// The loop node of a greedy "x*" or "x+" over one single-character atom becomes a run (the
// atom taken as often as it matches, then what follows), which needs no frame per character.
// "x+" keeps its first, required x in front of the run.
void MakeRuns(const std::vector<RegexNode*>& nodes) {
    for (RegexNode* loop : nodes) {
        RegexNode* atom = loop->alt;
        if (loop->kind != RNK_BRANCH || (loop->value != '*' && loop->value != '+') ||
            loop->order != 1 || loop->extra || !IsSingleAtom(atom) || atom->next != loop)
            continue;
        loop->kind = RNK_RUN;
        loop->value = 0;
        loop->value2 = -1;
        loop->sub = atom;
        loop->alt = nullptr;
        loop->order = 0;
    }
}

// Characters to try when asking whether two single-character nodes can accept the same
// character: every character that folding changes, and c itself. A literal accepts nothing
// outside them but its own value; a class without characters above U+00FF neither.
template <class Fn> bool AnyCandidate(char32_t c, Fn fn) {
    for (char32_t u = 0; u < 256; ++u)
        if (fn(u))
            return true;
    for (char32_t u = 0xFF01; u <= 0xFF5D; ++u)
        if (fn(u))
            return true;
    for (char32_t u : {0x3000u, 0xFFE5u, 0xFFE3u, 0x201Du, 0x2019u, 0x2018u})
        if (fn(u))
            return true;
    return fn(c);
}

bool SmallClass(const RegexNode* n) {
    if (n->kind != RNK_CLASS)
        return false;
    const RegexClass* cls = (const RegexClass*)n->extra;
    return !(cls->flags & (RCF_NEGATED | RCF_ABOVE_FF)) && !cls->singleCount && !cls->rangeCount;
}

// Whether no character is accepted both by the run's atom and by the single-character node b.
bool Disjoint(const RegexNode* a, const RegexNode* b) {
    if (!IsSingleAtom(b) || b->kind == RNK_ANY)
        return false;
    auto both = [&](char32_t u) { return RegexAtomTest(a, u) && RegexAtomTest(b, u); };
    if (a->kind == RNK_CHAR)
        return !AnyCandidate((char32_t)a->value, both);
    if (b->kind == RNK_CHAR)
        return !AnyCandidate((char32_t)b->value, both);
    if (SmallClass(a) || SmallClass(b))
        return !AnyCandidate(0, both);
    return false;
}

// A run is possessive when what follows it can never take a character the run gave back: the
// next node is a single character (or a run that needs one) its atom never accepts, or the end
// of a line or of the text where the atom does not accept a line feed.
void MakePossessive(const RegexProgram* program, const std::vector<RegexNode*>& nodes) {
    for (RegexNode* run : nodes) {
        if (run->kind != RNK_RUN)
            continue;
        const RegexNode* n = run->next;
        while (n && !program->hasCalls && (n->kind == RNK_GROUP_OPEN || n->kind == RNK_GROUP_CLOSE))
            n = n->next;
        if (!n)
            continue;
        const RegexNode* atom = run->sub;
        bool possessive = false;
        switch (n->kind) {
        case RNK_CHAR:
        case RNK_CLASS:
        case RNK_ANY_BUT_LF:
            possessive = !(n->flags & RNF_CRLF) && Disjoint(atom, n);
            if (n->kind == RNK_CHAR && (n->flags & RNF_CRLF))
                possessive = !RegexAtomTest(atom, u'\n');
            break;
        case RNK_STRING: {
            RegexNode first = *n;
            first.kind = RNK_CHAR;
            first.value = (int)((const char32_t*)n->extra)[0];
            first.extra = nullptr;
            possessive = Disjoint(atom, &first);
            break;
        }
        case RNK_RUN:
            possessive = n->value > 0 && Disjoint(atom, n->sub);
            break;
        case RNK_LINE_END:
        case RNK_END_OR_FINAL_LF:
            possessive = !RegexAtomTest(atom, u'\n');
            break;
        case RNK_TEXT_END:
            possessive = true;
            break;
        default:
            break;
        }
        if (possessive)
            run->order = 1;
    }
}

// Successors of a node on the way through the pattern; none stands for the end of the
// pattern. The bodies of lookarounds, atomic groups and possessive repeats are not entered.
int Successors(const RegexNode* n, const RegexNode* out[2]) {
    switch (n->kind) {
    case RNK_BRANCH:
    case RNK_CONDITIONAL:
        out[0] = n->next;
        out[1] = n->alt;
        return 2;
    case RNK_LOOKAHEAD:
    case RNK_NEG_LOOKAHEAD:
    case RNK_ATOMIC:
    case RNK_LOOKBEHIND:
    case RNK_NEG_LOOKBEHIND:
        out[0] = n->sub ? n->sub->next : nullptr;
        return 1;
    case RNK_BODY_END:
        return 0;
    default:
        out[0] = n->next;
        return 1;
    }
}

// The unit that a literal node on every way from the root to the end of the pattern consumes,
// taking the last such node (the nodes that dominate the end).
void FindRequiredUnit(RegexProgram* program) {
    if (program->hasCalls || !program->root)
        return;
    const int exitId = program->nodeCount;
    const int count = exitId + 1;
    std::vector<const RegexNode*> byId(count, nullptr);
    std::vector<int> order(count, -1); // postorder number
    std::vector<std::vector<int>> preds(count);
    std::vector<int> post;
    // iterative depth-first walk for the postorder
    struct Item {
        const RegexNode* n;
        int next;
    };
    std::vector<Item> stack;
    std::vector<char> seen(count, 0);
    auto idOf = [&](const RegexNode* n) { return n ? n->number : exitId; };
    stack.push_back({program->root, 0});
    seen[program->root->number] = 1;
    byId[program->root->number] = program->root;
    while (!stack.empty()) {
        Item& it = stack.back();
        const RegexNode* succ[2];
        int k = it.n ? Successors(it.n, succ) : 0;
        if (it.next < k) {
            const RegexNode* s = succ[it.next++];
            int sid = idOf(s);
            if (sid < 0 || sid >= count)
                return;
            preds[sid].push_back(it.n->number);
            if (!seen[sid]) {
                seen[sid] = 1;
                byId[sid] = s;
                stack.push_back({s, 0});
            }
            continue;
        }
        int id = idOf(it.n);
        order[id] = (int)post.size();
        post.push_back(id);
        stack.pop_back();
    }
    if (!seen[exitId])
        return;
    // dominators (Cooper, Harvey and Kennedy), in reverse postorder
    std::vector<int> idom(count, -1);
    int rootId = program->root->number;
    idom[rootId] = rootId;
    auto intersect = [&](int a, int b) {
        while (a != b) {
            while (order[a] < order[b])
                a = idom[a];
            while (order[b] < order[a])
                b = idom[b];
        }
        return a;
    };
    for (bool changed = true; changed;) {
        changed = false;
        for (int i = (int)post.size() - 1; i >= 0; --i) {
            int b = post[i];
            if (b == rootId)
                continue;
            int d = -1;
            for (int p : preds[b])
                if (idom[p] >= 0)
                    d = d < 0 ? p : intersect(p, d);
            if (d >= 0 && idom[b] != d) {
                idom[b] = d;
                changed = true;
            }
        }
    }
    for (int d = idom[exitId]; d >= 0; d = idom[d]) {
        const RegexNode* n = byId[d];
        if (n->kind == RNK_RUN && n->value > 0)
            n = n->sub;
        char32_t c = REGEX_NO_CHAR;
        if (n->kind == RNK_CHAR)
            c = (char32_t)n->value;
        else if (n->kind == RNK_STRING)
            c = ((const char32_t*)n->extra)[n->value - 1];
        if (c <= 0x10FFFF) {
            program->hasRequired = true;
            program->requiredUnit = (WCHAR)(c >= 0x10000 ? 0xD800 + ((c - 0x10000) >> 10) : c);
            program->requiredFlags = c >= 0x10000 ? 0 : (n->flags & (RNF_CASE | RNF_WIDTH));
            return;
        }
        if (d == rootId)
            break;
    }
}

// Whether no node of the pattern (lookaround bodies included) can take a line feed.
bool TakesNoLineFeed(const std::vector<RegexNode*>& nodes) {
    for (const RegexNode* n : nodes) {
        switch (n->kind) {
        case RNK_CHAR:
            if (n->value == u'\n')
                return false;
            break;
        case RNK_STRING:
            for (int i = 0; i < n->value; ++i)
                if (((const char32_t*)n->extra)[i] == u'\n')
                    return false;
            break;
        case RNK_ANY:
            return false;
        case RNK_CLASS:
            if (RegexClassTest((const RegexClass*)n->extra, u'\n'))
                return false;
            break;
        default:
            break;
        }
    }
    return true;
}

// A pattern that begins with a loop over ".": after a failed attempt, a later start on the
// same line (on the whole text for option s) sees only a part of what that attempt saw.
void FindLeadingAnyLoop(RegexProgram* program) {
    const RegexNode* n = program->root;
    const RegexNode* atom = nullptr;
    if (n && IsSingleAtom(n) && n->next && n->next->kind == RNK_RUN && n->next->sub == n)
        n = n->next; // ".+"
    if (n && n->kind == RNK_RUN && n->value2 < 0)
        atom = n->sub;
    else if (n && n->kind == RNK_BRANCH && (n->value == '*' || n->value == '+') && n->alt &&
             n->alt->next == n && IsSingleAtom(n->alt))
        atom = n->alt;
    if (atom && atom->kind == RNK_ANY_BUT_LF)
        program->leadingAnyLoop = 1;
    else if (atom && atom->kind == RNK_ANY)
        program->leadingAnyLoop = 2;
}

// The units of a string node; -1 when it holds a code that no text character equals.
int StringUnits(const RegexNode* n, std::u16string* units) {
    const char32_t* c = (const char32_t*)n->extra;
    for (int i = 0; i < n->value; ++i) {
        if (c[i] > 0x10FFFF)
            return -1;
        if (c[i] >= 0x10000) {
            units->push_back((char16_t)(0xD800 + ((c[i] - 0x10000) >> 10)));
            units->push_back((char16_t)(0xDC00 + ((c[i] - 0x10000) & 0x3FF)));
        } else {
            units->push_back((char16_t)c[i]);
        }
    }
    return (int)units->size();
}

// The first characters of a branch whose sides begin with literals beyond ASCII (no table for
// the matcher then), as the class of the search strategy; false when there is none.
bool WideFirstClass(RegexProgram* program, const RegexNode* n, bool* made) {
    *made = false;
    FirstSet set{};
    set.allowWide = true;
    std::vector<char> seen(program->nodeCount + 1);
    if (program->nodeCount > kMaxTableNodes || !WalkFirst(n, &set, &seen, program->hasCalls, 0))
        return true;
    RegexClass* cls = (RegexClass*)RegexAlloc(program, sizeof(RegexClass));
    char32_t* singles = (char32_t*)RegexAlloc(program, (set.wide.size() + 1) * sizeof(char32_t));
    if (!cls || !singles)
        return false;
    for (int c = 0; c < 256; ++c)
        if (set.chars[c])
            cls->bits[c >> 5] |= 1u << (c & 31);
    for (size_t i = 0; i < set.wide.size(); ++i)
        singles[i] = set.wide[i];
    cls->singles = singles;
    cls->singleCount = (int)set.wide.size();
    cls->flags = set.width ? (uint32_t)RCF_ABOVE_FF : 0u;
    program->firstClass = cls;
    *made = true;
    return true;
}

bool ClassFromTable(RegexProgram* program, const uint8_t* table) {
    RegexClass* cls = (RegexClass*)RegexAlloc(program, sizeof(RegexClass));
    if (!cls)
        return false;
    for (int c = 0; c < 256; ++c)
        if (table[c])
            cls->bits[c >> 5] |= 1u << (c & 31);
    // a width-folded first literal also begins at full-width forms
    cls->flags = table[256] ? (uint32_t)RCF_ABOVE_FF : 0u;
    program->firstClass = cls;
    return true;
}

void SetUnit(uint8_t* map, uint32_t u, bool on) {
    if (on)
        map[u >> 3] |= (uint8_t)(1u << (u & 7));
    else
        map[u >> 3] &= (uint8_t) ~(1u << (u & 7));
}

// Units that width folding changes; every other unit above U+00FF folds to itself.
template <class Fn> void ForEachWidthFolded(Fn fn) {
    for (uint32_t u = 0xFF01; u <= 0xFF5D; ++u)
        fn(u);
    for (uint32_t u : {0x3000u, 0xFFE5u, 0xFFE3u, 0x201Du, 0x2019u, 0x2018u})
        fn(u);
}

// Units above U+00FF of a class, decided without testing all of them one by one.
void MapClassAboveFF(uint8_t* map, const RegexClass* cls) {
    bool negated = (cls->flags & RCF_NEGATED) != 0;
    bool rest = ((cls->flags & RCF_ABOVE_FF) != 0) != negated;
    std::memset(map + 32, rest ? 0xFF : 0, 65536 / 8 - 32);
    if (!(cls->flags & RCF_ABOVE_FF)) {
        for (int i = 0; i < cls->singleCount; ++i)
            if (cls->singles[i] <= 0xFFFF)
                SetUnit(map, cls->singles[i], !negated);
        for (int i = 0; i < cls->rangeCount; ++i)
            for (uint32_t u = cls->ranges[2 * i]; u <= cls->ranges[2 * i + 1] && u <= 0xFFFF; ++u)
                SetUnit(map, u, !negated);
    }
    if (cls->flags & RCF_WIDTH)
        ForEachWidthFolded([&](uint32_t u) { SetUnit(map, u, RegexClassTest(cls, u)); });
}

// The units at which the scan of modes 2 and 5 stops: those a match may begin with, and the
// terminator, the carriage return and the surrogates, which need the full stepping.
bool BuildStartMap(RegexProgram* program) {
    uint8_t* map = (uint8_t*)std::calloc(65536 / 8, 1);
    if (!map)
        return false;
    if (program->mode == 2) {
        char32_t first = program->firstChar;
        int flags = program->strategyFlags;
        auto test = [&](uint32_t u) { SetUnit(map, u, RegexFold(u, flags) == first); };
        for (uint32_t u = 0; u < 256; ++u)
            test(u);
        ForEachWidthFolded(test);
        for (uint32_t u = 0xFF21; u <= 0xFF5A; ++u)
            test(u);
        if (first >= 256 && first <= 0xFFFF && RegexFold(first, flags) == first)
            SetUnit(map, first, true);
    } else {
        for (uint32_t u = 0; u < 256; ++u)
            SetUnit(map, u, RegexClassTest(program->firstClass, u));
        MapClassAboveFF(map, program->firstClass);
    }
    SetUnit(map, 0, true);
    SetUnit(map, '\r', true);
    std::memset(map + 0xD800 / 8, 0xFF, 0x800 / 8);
    program->startMap = map;
    return true;
}

} // namespace

bool RegexOptimize(RegexProgram* program, const std::vector<RegexNode*>& nodes) {
    std::vector<RegexNode*> all(nodes);
    RemoveEmpties(program, all);
    if (!FactorBranches(program, &all))
        return false;
    MakeRuns(all);
    MakePossessive(program, all);
    if (!BuildTables(program, all) || !MakeStrings(program, all))
        return false;
    FindRequiredUnit(program);
    program->singleLine = TakesNoLineFeed(all);
    FindLeadingAnyLoop(program);
    return true;
}

bool RegexSetLiteral(RegexProgram* program, const WCHAR* units, int length, bool caseFold) {
    program->literal = (WCHAR*)std::malloc((length + 1) * sizeof(WCHAR));
    if (!program->literal)
        return false;
    for (int i = 0; i < length; ++i)
        program->literal[i] = caseFold ? (WCHAR)FoldCase(units[i]) : units[i];
    program->literal[length] = 0;
    program->literalLength = length;
    program->strategyFlags = caseFold ? RNF_CASE : 0;
    program->mode = 3;
    program->entry = RegexEntryForMode(3);
    if (length <= REGEX_SHORT_LITERAL)
        return true; // found by its first and last units, without a skip table
    program->skipTable = (uint16_t*)std::malloc(65536 * sizeof(uint16_t));
    if (!program->skipTable)
        return false;
    uint16_t* shift = program->skipTable;
    uint16_t whole = (uint16_t)(length + 1 > 65535 ? 65535 : length + 1);
    for (int u = 0; u < 65536; ++u)
        shift[u] = whole;
    for (int i = 0; i < length; ++i)
        shift[program->literal[i]] = (uint16_t)(length - i > 65535 ? 65535 : length - i);
    if (caseFold) {
        for (int u = 'A'; u <= 'Z'; ++u)
            shift[u] = shift[u + 0x20];
        for (int u = 0xFF21; u <= 0xFF3A; ++u)
            shift[u] = shift[u + 0x20];
    }
    return true;
}

bool RegexChooseStrategy(RegexProgram* program) {
    const RegexNode* n = program->root;
    while (n &&
           (n->kind == RNK_EMPTY || n->kind == RNK_GROUP_OPEN || n->kind == RNK_LOOKAHEAD ||
            n->kind == RNK_ATOMIC) &&
           n->next && !n->alt)
        n = n->next;
    int mode = 1;
    if (n && n->kind == RNK_STRING && !(n->flags & RNF_WIDTH) &&
        ((const char32_t*)n->extra)[0] < 0x80) {
        std::u16string units;
        int count = StringUnits(n, &units);
        if (count >= 3 && count <= 128) {
            if (!RegexSetLiteral(program, (const WCHAR*)units.c_str(), count,
                                 (n->flags & RNF_CASE) != 0))
                return false;
            if (program->root == n && !n->next) {
                program->root = nullptr;
                program->pureLiteral = true;
            }
            return true;
        }
    }
    if (n && (n->kind == RNK_CHAR || n->kind == RNK_STRING)) {
        mode = 2;
        program->firstChar =
            n->kind == RNK_CHAR ? (char32_t)n->value : ((const char32_t*)n->extra)[0];
        program->strategyFlags = n->flags;
    } else if (n && n->kind == RNK_CLASS) {
        mode = 5;
        program->firstClass = (const RegexClass*)n->extra;
    } else if (n && n->kind == RNK_BRANCH && n->extra) {
        mode = 5;
        if (!ClassFromTable(program, (const uint8_t*)n->extra))
            return false;
    } else if (n && n->kind == RNK_BRANCH && program->optimized) {
        bool made;
        if (!WideFirstClass(program, n, &made))
            return false;
        if (made)
            mode = 5;
    } else if (n && n->kind == RNK_LINE_START) {
        mode = 4;
    } else if (n && n->kind == RNK_WORD_BOUNDARY) {
        mode = 6;
    }
    program->mode = mode;
    program->entry = RegexEntryForMode(mode);
    return (mode != 2 && mode != 5) || BuildStartMap(program);
}
