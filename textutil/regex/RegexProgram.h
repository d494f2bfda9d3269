// Inside of a compiled pattern: node kinds, nodes, class records, frames and the program.
//
// Shared by the compiler, the optimiser, the matcher and the search entries; not part of the
// engine's interface (Regex.h).
#pragma once

#include "textutil/CharWidth.h"
#include "textutil/regex/Regex.h"

#include <cstddef>
#include <cstdint>

// clang-format off
enum RegexNodeKind : int {
    RNK_EMPTY = 0,             // joins, ends of alternatives
    RNK_BRANCH = 1,            // try next, then alt (order 1 swaps them)
    RNK_CHAR = 2,              // one literal code point, stored folded
    RNK_STRING = 3,            // value code points in extra, stored folded
    RNK_ANY_BUT_LF = 4,
    RNK_ANY = 5,
    RNK_CLASS = 6,             // extra: RegexClass
    RNK_BACKREF = 7,           // value: group index
    RNK_BACKREF_NAME = 8,      // extra: name
    RNK_LINE_START = 9,
    RNK_TEXT_START = 10,
    RNK_LINE_END = 11,
    RNK_END_OR_FINAL_LF = 12,
    RNK_TEXT_END = 13,
    RNK_WORD_BOUNDARY = 14,
    RNK_NOT_WORD_BOUNDARY = 15,
    RNK_GROUP_OPEN = 16,       // value: group index
    RNK_GROUP_CLOSE = 17,      // value: group index
    RNK_LOOP_GUARD = 18,
    RNK_LOOKAHEAD = 19,        // next: body; sub: its body end
    RNK_NEG_LOOKAHEAD = 20,
    RNK_ATOMIC = 21,
    RNK_LOOKBEHIND = 22,       // value: length in characters
    RNK_NEG_LOOKBEHIND = 23,
    RNK_BODY_END = 24,
    RNK_CONDITIONAL = 25,      // sub: condition; next: yes branch; alt: no branch
    RNK_COND_GROUP = 26,       // value: group index
    RNK_COND_NAME = 27,        // extra: name
    RNK_COND_RECURSION = 28,   // value: 0 any recursion, n recursion into group n
    RNK_RANGE_START = 29,
    RNK_RANGE_END = 30,
    RNK_RANGE_LINE_START = 31,
    RNK_RANGE_LINE_END = 32,
    RNK_KEEP = 33,
    RNK_CALL = 34,             // value: 0 whole pattern, n group n
    RNK_POSSESSIVE = 35,       // value: minimum; value2: maximum (-1 none); sub: body
    RNK_RUN = 36,              // greedy repeat of one single-character atom (sub), made by
                               // the optimiser: value minimum, value2 maximum (-1 none);
                               // order 1: possessive (nothing after it can take its characters)
};
// clang-format on

// Node flags: the folding of a literal, class or back reference.
// RNF_CRLF: a literal line feed that stands for a carriage return and line feed written in the
// pattern; it matches a CR LF pair of the text and nothing else. RNF_LONE_LF: a line feed of a
// plain text, which matches a line feed of the text that is no part of a CR LF pair (as the
// literal search reads it).
enum : uint8_t { RNF_CASE = 1, RNF_WIDTH = 2, RNF_CRLF = 4, RNF_LONE_LF = 8 };

// Option word bits while compiling.
enum : int { ROPT_DOTALL = 1, ROPT_SPACE_LF = 2, ROPT_CASE = 4, ROPT_WIDTH = 8 };

// A code point that no text character equals (a \x code with digits that are not hexadecimal).
constexpr char32_t REGEX_NO_CHAR = 0xFFFFFFFFu;

struct RegexNode {
    int kind;
    int value;
    int value2;
    uint8_t flags;
    uint8_t order; // 1: try alt first
    uint8_t mark;
    int number;
    RegexNode* next;
    RegexNode* alt;
    RegexNode* sub;
    const void* extra; // class record, code points, branch first-character table, name
};

// Class record flags.
enum : uint32_t { RCF_NEGATED = 1, RCF_ABOVE_FF = 2, RCF_WIDTH = 4 };

struct RegexClass {
    uint32_t flags;
    int rangeCount;
    const char32_t* ranges; // pairs, characters above U+00FF
    int singleCount;
    const char32_t* singles; // characters above U+00FF
    uint32_t bits[8];        // U+0000-U+00FF
};

// Node blocks: nodes, class records, names and tables are carved from them.
struct RegexBlock {
    RegexBlock* next;
    size_t size;
    size_t used;
};

struct RegexFrame;

typedef int (*RegexEntry)(RegexProgram* program, const RegexTextSource* source, TextPos* start,
                          TextPos* end, const TextPos* limit);

// The frame stack grows by doubling up to this many bytes (about 350,000 frames of a pattern
// without capture groups, 90,000 with ten); the step budget of a search call (RegexMatcher.h)
// ends most searches sooner.
constexpr size_t REGEX_MAX_FRAME_BYTES = 32u << 20;
constexpr int REGEX_FIRST_FRAMES = 32;

struct RegexProgram {
    RegexBlock* blocks;
    RegexNode* root;
    int mode; // 1 every position, 2 first character, 3 skip table, 4 line starts,
              // 5 first-character class, 6 word boundaries
    RegexEntry entry;
    char32_t firstChar;
    const RegexClass* firstClass;
    uint16_t* skipTable; // 65536 shifts, indexed by the text unit
    WCHAR* literal;      // the literal of mode 3, case-folded when strategyFlags says so
    int literalLength;   // in units
    int strategyFlags;   // RNF_CASE, RNF_WIDTH
    bool pureLiteral;    // mode 3 without a tree: the literal is the match
    uint8_t* startMap;   // modes 2 and 5: 65536 bits, the units a scan must not pass over
    RegexCapture captures[REGEX_MAX_GROUPS];
    int lastClosed;
    int groupCount;
    const WCHAR* groupNames[REGEX_MAX_GROUPS];
    RegexNode* groupNodes[REGEX_MAX_GROUPS];
    TextPos lastStart;
    TextPos lastEnd;
    RegexFrame* frames; // frameCapacity frames of frameStride bytes each
    int frameTop;
    int frameCapacity;
    int frameStride;
    int options;
    int nodeCount;
    bool hasCalls;
    bool optimized; // the optimiser ran (REGEX_NO_OPTIMIZE not given)
    // A unit that lies inside every match, as the matcher reads it folded by requiredFlags
    // (found by the optimiser); a search stops where the rest of the text lacks it.
    bool hasRequired;
    WCHAR requiredUnit;
    int requiredFlags;
    // No node can take a line feed: a match lies on the line where it begins.
    bool singleLine;
    // The pattern begins with a loop over "." (1: without option s, so after a failed attempt
    // no later start on the same line can match; 2: with it, no later start at all).
    int leadingAnyLoop;
};

// Memory of a program's blocks; none when memory runs out.
void* RegexAlloc(RegexProgram* program, size_t bytes);
RegexNode* RegexNewNode(RegexProgram* program, int kind);
// A new, empty program; none when memory runs out.
RegexProgram* RegexNewProgram(int options);

// Folding of one code point by node flags: case first, then width.
inline char32_t RegexFold(char32_t c, int flags) {
    if (flags & RNF_CASE)
        c = FoldCase(c);
    if (flags & RNF_WIDTH)
        c = FoldWidth(c);
    return c;
}

inline bool RegexIsHigh(WCHAR u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
inline bool RegexIsLow(WCHAR u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

// The character at p (the terminator reads as 0): a surrogate pair is joined, and a carriage
// return followed by a line feed reads as the line feed.
inline char32_t RegexReadChar(const WCHAR* p) {
    WCHAR u = p[0];
    if (RegexIsHigh(u) && RegexIsLow(p[1]))
        return 0x10000 + ((char32_t)(u - 0xD800) << 10) + (p[1] - 0xDC00);
    if (u == u'\r' && p[1] == u'\n')
        return u'\n';
    return u;
}

inline bool RegexIsWordChar(char32_t c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

inline bool RegexClassTest(const RegexClass* cls, char32_t c) {
    if (c == u'\n' && (cls->flags & RCF_NEGATED))
        return false;
    if (cls->flags & RCF_WIDTH)
        c = FoldWidth(c);
    bool in;
    if (c < 256) {
        in = (cls->bits[c >> 5] >> (c & 31)) & 1;
    } else if (cls->flags & RCF_ABOVE_FF) {
        in = true;
    } else {
        in = false;
        for (int i = 0; i < cls->singleCount && !in; ++i)
            in = cls->singles[i] == c;
        for (int i = 0; i < cls->rangeCount && !in; ++i)
            in = c >= cls->ranges[2 * i] && c <= cls->ranges[2 * i + 1];
    }
    return (cls->flags & RCF_NEGATED) ? !in : in;
}

// Whether a single-character node (literal character, ".", class) accepts the character c
// that the matcher read at a position (not the end of the text).
inline bool RegexAtomTest(const RegexNode* n, char32_t c) {
    switch (n->kind) {
    case RNK_CHAR:
        return RegexFold(c, n->flags) == (char32_t)n->value;
    case RNK_ANY_BUT_LF:
        return c != u'\n';
    case RNK_ANY:
        return true;
    case RNK_CLASS:
        return RegexClassTest((const RegexClass*)n->extra, c);
    default:
        return false;
    }
}

inline bool RegexPosLess(const TextPos& a, const TextPos& b) {
    return a.line < b.line || (a.line == b.line && a.column < b.column);
}
inline bool RegexPosEqual(const TextPos& a, const TextPos& b) {
    return a.line == b.line && a.column == b.column;
}

// Backtracking frames. A choice point waits to take the other way of its branch; marker frames
// (loop guards, callers of a recursion) hold a state that later frames refer to.
enum : uint8_t { RFT_RUN = 0, RFT_CHOICE = 1, RFT_GUARD = 2, RFT_CALLER = 3 };

// What a frame knows of one capture group: its capture, and where it was opened.
struct RegexFrameGroup {
    RegexCapture cap;
    TextPos open;
};

struct RegexFrame {
    const RegexNode* node; // node to run; for a choice point the way still to take
    TextPos pos;
    TextPos matchStart;
    const WCHAR* cur;  // the text at pos
    const WCHAR* prev; // the previous character, none at the text start, or unknown
    int lastClosed;
    int recGroup;  // -1 outside a recursion, 0 whole pattern, n group n
    int recCaller; // frame index of the caller of the recursion
    int guardTop;  // newest loop-guard marker below, -1 none
    int guardPrev; // on a guard marker: the marker before it
    const RegexNode* guardNode;
    uint8_t type;
    // A choice point of a run (RNK_RUN): the characters it took (it gives one back when
    // resumed), and where it began.
    int runCount;
    TextPos runStart;
    const WCHAR* runStartCur;
    // One entry per group the pattern defines: a frame in the stack is only as long as its
    // program's groups need (RegexProgram::frameStride).
    RegexFrameGroup groups[REGEX_MAX_GROUPS];
};

// Frame i of the program's stack.
inline RegexFrame* RegexFrameAt(const RegexProgram* p, int i) {
    return (RegexFrame*)((char*)p->frames + (size_t)i * p->frameStride);
}
