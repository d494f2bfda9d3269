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
    return FactorBranches(program, &all) && BuildTables(program, all) && MakeStrings(program, all);
}

bool RegexSetLiteral(RegexProgram* program, const WCHAR* units, int length, bool caseFold) {
    program->literal = (WCHAR*)std::malloc((length + 1) * sizeof(WCHAR));
    program->skipTable = (uint16_t*)std::malloc(65536 * sizeof(uint16_t));
    if (!program->literal || !program->skipTable)
        return false;
    for (int i = 0; i < length; ++i)
        program->literal[i] = caseFold ? (WCHAR)FoldCase(units[i]) : units[i];
    program->literal[length] = 0;
    program->literalLength = length;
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
    program->strategyFlags = caseFold ? RNF_CASE : 0;
    program->mode = 3;
    program->entry = RegexEntryForMode(3);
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
