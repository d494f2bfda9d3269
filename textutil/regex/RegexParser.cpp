// The pattern reader: alternations, sequences, atoms, repeats, groups and escapes.
#include "textutil/regex/RegexParser.h"

#include <cstring>

namespace {

// Turns the null-terminated units into code points, so that m_pos, runs and fragment lengths count
// characters rather than units. A high surrogate is joined only when a low one follows; a lone
// surrogate is kept as an element of its own. Reading p[1] stays within the text, because at the
// last unit it is the terminator.
std::u32string ToCodePoints(const WCHAR* text) {
    std::u32string out;
    for (const WCHAR* p = text; *p;) {
        out.push_back(RegexIsHigh(p[0]) && RegexIsLow(p[1]) ? GetCodePoint(p) : (char32_t)*p);
        p += CodePointUnits(p);
    }
    return out;
}

bool IsQuantifier(char32_t c) {
    return c == '*' || c == '+' || c == '?' || c == '{';
}
bool IsDigit(char32_t c) {
    return c >= '0' && c <= '9';
}

// Length of count copies of a fragment, where -1 means that the length is not fixed. The product
// is made in long long so that it can't overflow before the test: 3 copies of length 2 give 6,
// while 1001 copies of length 1000 exceed the limit and give -1.
int MulLength(int count, int length) {
    if (length < 0)
        return -1;
    long long total = (long long)count * length;
    return total > 1000000 ? -1 : (int)total;
}

} // namespace

RegexParser::RegexParser(RegexProgram* program, const WCHAR* pattern, bool plain)
    : m_program(program), m_pat(ToCodePoints(pattern)), m_plain(plain),
      m_options(program->options) {}

// Builds the tree either from plain text or from a pattern. In plain text, "ab\ncd" becomes a
// string node, a single line feed node and another string node; a run of only one character
// becomes a character node. False means a bad pattern or a node that could not be made.
bool RegexParser::Parse() {
    Frag all;
    if (m_plain) {
        // runs of characters become string nodes, so that a text of any length makes few
        // nodes; line feeds and carriage returns stay single (a string never holds them)
        bool have = false;
        for (size_t i = 0; i < m_pat.size();) {
            size_t run = i;
            while (run < m_pat.size() && run - i < kPlainRun && m_pat[run] != u'\n' &&
                   m_pat[run] != u'\r')
                ++run;
            Frag piece;
            if (run - i >= 2) {
                if (!MakeString(i, run, &piece))
                    return false;
                i = run;
            } else if (!MakeChar(m_pat[i++], &piece)) {
                return false;
            } else if (m_pat[i - 1] == u'\n') {
                // The index has already moved past the character, hence i - 1. The flag is added
                // after MakeChar because MakeChar assigns the node's flags anew.
                piece.first->flags |= RNF_LONE_LF;
            }
            Append(&all, &have, piece);
        }
        if (!have && !MakeEmpty(&all))
            return false;
    } else {
        if (!ParseAlternation(&all) || !AtEnd())
            return false;
    }
    // Ends the chain before anything walks it. The root must be set before JoinCrLf runs, since
    // that compares nodes with it.
    all.tail->next = nullptr;
    m_program->root = all.first;
    JoinCrLf();
    // m_groupTotal also counts the groups beyond the capture limit, so it is cut down to the
    // number of groups that have a slot.
    m_program->groupCount = m_groupTotal < REGEX_MAX_GROUPS ? m_groupTotal : REGEX_MAX_GROUPS;
    m_program->nodeCount = (int)m_nodes.size();
    return true;
}

// A literal carriage return followed by a literal line feed, neither repeated, becomes one
// node that matches a CR LF pair of the text (which the matcher reads as one line feed).
void RegexParser::JoinCrLf() {
    // Counts how many links lead to each node, indexed by its number. A line feed node may be
    // absorbed only when the carriage return is its sole predecessor: in \r\n+ the loop also
    // points back at the line feed, which makes the count 2 and keeps the two nodes apart.
    std::vector<int> into(m_nodes.size());
    for (const RegexNode* n : m_nodes)
        for (const RegexNode* to : {n->next, n->alt, n->sub})
            if (to)
                ++into[to->number];
    for (RegexNode* n : m_nodes) {
        RegexNode* lf = n->next;
        if (n->kind != RNK_CHAR || n->value != u'\r' || (n->flags & RNF_CRLF) || !lf ||
            lf->kind != RNK_CHAR || lf->value != u'\n' || (lf->flags & RNF_CRLF) ||
            into[lf->number] != 1 || lf == m_program->root)
            continue;
        n->value = u'\n';
        n->flags |= RNF_CRLF;
        // The carriage return node takes over the outgoing link of the line feed, so the counts of
        // later nodes stay right without an update. The bypassed node keeps its place in m_nodes,
        // and the numbers of the others do not shift.
        n->next = lf->next;
        lf->next = nullptr;
    }
}

// Makes one node for the characters from..to-1, with the count in value and the characters in
// extra. They are folded once here, under the options now in force, and the same flags are stored
// on the node. REGEX_NO_CHAR is stored unfolded.
bool RegexParser::MakeString(size_t from, size_t to, Frag* out) {
    int count = (int)(to - from);
    char32_t* chars = (char32_t*)RegexAlloc(m_program, count * sizeof(char32_t));
    if (!chars || !MakeSimple(RNK_STRING, count, false, out))
        return false;
    int flags = NodeFlags();
    for (int k = 0; k < count; ++k) {
        char32_t c = m_pat[from + k];
        chars[k] = c == REGEX_NO_CHAR ? c : RegexFold(c, flags);
    }
    out->first->flags = (uint8_t)flags;
    out->first->value = count;
    out->first->extra = chars;
    return true;
}

// Numbers each node by its index in m_nodes, which JoinCrLf relies on. The limit holds for
// patterns only, where repeats read their atom again and multiply nodes: (a{9}){9} makes 81 nodes
// for its one letter. At the limit the result is null, which callers treat as a failed parse.
RegexNode* RegexParser::NewNode(int kind) {
    if (!m_plain && (int)m_nodes.size() >= REGEX_MAX_NODES)
        return nullptr;
    RegexNode* n = RegexNewNode(m_program, kind);
    if (n) {
        n->number = (int)m_nodes.size();
        m_nodes.push_back(n);
    }
    return n;
}

int RegexParser::NodeFlags() const {
    return ((m_options & ROPT_CASE) ? RNF_CASE : 0) | ((m_options & ROPT_WIDTH) ? RNF_WIDTH : 0);
}

bool RegexParser::Eat(char32_t c) {
    if (!AtEnd() && m_pat[m_pos] == c) {
        ++m_pos;
        return true;
    }
    return false;
}

bool RegexParser::MakeSimple(int kind, int length, bool canBeEmpty, Frag* out) {
    RegexNode* n = NewNode(kind);
    if (!n)
        return false;
    *out = Frag{n, n, length, canBeEmpty};
    return true;
}

bool RegexParser::MakeEmpty(Frag* out) {
    return MakeSimple(RNK_EMPTY, 0, true, out);
}

bool RegexParser::MakeChar(char32_t c, Frag* out) {
    if (!MakeSimple(RNK_CHAR, 1, false, out))
        return false;
    int flags = NodeFlags();
    out->first->flags = (uint8_t)flags;
    out->first->value = (int)(c == REGEX_NO_CHAR ? c : RegexFold(c, flags));
    return true;
}

// Links a piece behind the sequence, or starts the sequence with it. One piece without a fixed
// length (-1) makes the whole sequence unfixed, and the sequence can be empty only if every piece
// can. The tail's next link is overwritten, so a fragment can be placed only once.
void RegexParser::Append(Frag* seq, bool* have, const Frag& piece) {
    if (!*have) {
        *seq = piece;
        *have = true;
        return;
    }
    seq->tail->next = piece.first;
    seq->tail = piece.tail;
    seq->length = (seq->length < 0 || piece.length < 0) ? -1 : seq->length + piece.length;
    seq->canBeEmpty = seq->canBeEmpty && piece.canBeEmpty;
}

// Copies the name, with a terminator, into memory obtained for the program, because the caller's
// string is a local that ends with the parsing of the group. Null means that the allocation
// failed.
const WCHAR* RegexParser::StoreName(const std::u16string& name) {
    WCHAR* copy = (WCHAR*)RegexAlloc(m_program, (name.size() + 1) * sizeof(WCHAR));
    if (copy) {
        std::memcpy(copy, name.data(), name.size() * sizeof(WCHAR));
        copy[name.size()] = 0;
    }
    return copy;
}

// Finds the index of the first capturing group with this name, or -1. Unnamed groups have an empty
// name and are passed over. A group's name is entered before its body is read, so a call inside
// the group can name the group itself.
int RegexParser::GroupByName(const std::u16string& name) const {
    int defined = m_groupTotal < REGEX_MAX_GROUPS ? m_groupTotal : REGEX_MAX_GROUPS;
    for (int i = 0; i < defined; ++i) {
        const WCHAR* g = m_program->groupNames[i];
        if (g && *g && name == g)
            return i;
    }
    return -1;
}

// Skips any number of adjacent comments. Parentheses inside a comment are counted, so (?#a(b)c)
// goes from level 1 to 2, back to 1 and ends at the last one. A comment left open fails the parse.
bool RegexParser::SkipComments() {
    while (Peek() == '(' && Peek(1) == '?' && Peek(2) == '#') {
        m_pos += 3;
        for (int level = 1; level > 0;) {
            if (AtEnd())
                return false;
            char32_t c = m_pat[m_pos++];
            level += (c == '(') - (c == ')');
        }
    }
    return true;
}

// Reads alternatives into a chain of branches that all meet at one empty join node. For a|b|c the
// first branch has a as next and the second branch as alt; the second has b as next and c itself
// as alt. The length stays fixed only while all alternatives have the same one.
bool RegexParser::ParseAlternation(Frag* out) {
    Frag first;
    if (!ParseSequence(&first))
        return false;
    if (Peek() != '|') {
        *out = first;
        return true;
    }
    RegexNode* join = NewNode(RNK_EMPTY);
    RegexNode* branch = NewNode(RNK_BRANCH);
    if (!join || !branch)
        return false;
    branch->value = '|';
    branch->next = first.first;
    first.tail->next = join;
    Frag result{branch, join, first.length, first.canBeEmpty};
    while (Eat('|')) {
        Frag alt;
        if (!ParseSequence(&alt))
            return false;
        alt.tail->next = join;
        if (alt.length != result.length)
            result.length = -1;
        result.canBeEmpty = result.canBeEmpty || alt.canBeEmpty;
        if (Peek() == '|') {
            RegexNode* nextBranch = NewNode(RNK_BRANCH);
            if (!nextBranch)
                return false;
            nextBranch->value = '|';
            nextBranch->next = alt.first;
            branch->alt = nextBranch;
            branch = nextBranch;
        } else {
            branch->alt = alt.first;
        }
    }
    *out = result;
    return true;
}

// Reads atoms with their repeats up to the end, a '|' or the ')' of an open group. Outside any
// group a ')' is an ordinary character. An option setting such as (?i) yields no atom, so a
// quantifier right after it finds nothing to repeat.
bool RegexParser::ParseSequence(Frag* out) {
    Frag seq{};
    bool have = false;
    for (;;) {
        if (!SkipComments())
            return false;
        if (AtEnd() || Peek() == '|' || (Peek() == ')' && m_depth > 0))
            break;
        if (IsQuantifier(Peek()))
            return false; // nothing to repeat
        Frag atom;
        CopyFn copy;
        if (Peek() == '\\' && Peek(1) == 'Q') {
            if (!ParseQuoted(&atom, &copy, &seq, &have))
                return false;
        } else {
            size_t start = m_pos;
            int options = m_options;
            int groups = m_groupTotal;
            bool isAtom = true;
            if (!ParseAtom(&atom, &isAtom))
                return false;
            if (!isAtom)
                continue;
            // Makes another copy of the atom by reading its text again under the options and group
            // count it began with. Without that reset, a copied group would take new numbers and a
            // call by name could find groups defined later. Position and count are then put back,
            // so the main reading goes on undisturbed.
            copy = [this, start, options, groups](Frag* f) {
                size_t resume = m_pos;
                int groupsAfter = m_groupTotal;
                m_pos = start;
                m_options = options;
                m_groupTotal = groups;
                bool dummy = true;
                bool ok = ParseAtom(f, &dummy);
                m_pos = resume;
                m_options = options;
                m_groupTotal = groupsAfter;
                return ok;
            };
        }
        if (!SkipComments() || !ParseRepeat(&atom, copy))
            return false;
        Append(&seq, &have, atom);
    }
    // An empty sequence still gets a node, so that callers can link the first and tail of what
    // they receive, as with the right side of "a|".
    if (!have && !MakeEmpty(&seq))
        return false;
    *out = seq;
    return true;
}

// \Q...\E: every character but the last joins the sequence at once; the last one is the atom
// that a quantifier repeats. An empty quotation is an empty atom.
bool RegexParser::ParseQuoted(Frag* atom, CopyFn* copy, Frag* seq, bool* haveSeq) {
    m_pos += 2;
    size_t start = m_pos;
    while (!AtEnd() && !(Peek() == '\\' && Peek(1) == 'E'))
        ++m_pos;
    size_t end = m_pos;
    if (!AtEnd())
        m_pos += 2;
    if (start == end) {
        *copy = [this](Frag* f) { return MakeEmpty(f); };
        return MakeEmpty(atom);
    }
    for (size_t i = start; i + 1 < end; ++i) {
        Frag ch;
        if (!MakeChar(m_pat[i], &ch))
            return false;
        Append(seq, haveSeq, ch);
    }
    char32_t last = m_pat[end - 1];
    *copy = [this, last](Frag* f) { return MakeChar(last, f); };
    return MakeChar(last, atom);
}

bool RegexParser::ParseAtom(Frag* out, bool* isAtom) {
    char32_t c = m_pat[m_pos++];
    switch (c) {
    case '.':
        return MakeSimple((m_options & ROPT_DOTALL) ? RNK_ANY : RNK_ANY_BUT_LF, 1, false, out);
    case '^':
        return MakeSimple(RNK_LINE_START, 0, true, out);
    case '$':
        return MakeSimple(RNK_LINE_END, 0, true, out);
    case '[':
        return ParseClass(out);
    case '(':
        return ParseGroup(out, isAtom);
    case '\\':
        return ParseEscape(out);
    default:
        return MakeChar(c, out);
    }
}

// Reads {3} as 3 to 3, {2,} as 2 to -1 (no upper limit) and {,4} as 0 to 4; spaces are ignored.
// The limit is tested after each digit, so a long number can't overflow. A malformed brace fails
// the parse instead of standing for itself, and so does {5,2}.
bool RegexParser::ParseBraces(int* min, int* max) {
    // at the character after '{'
    long long values[2] = {-1, -1};
    int commas = 0;
    for (;;) {
        if (AtEnd())
            return false;
        char32_t c = m_pat[m_pos++];
        if (c == '}')
            break;
        if (c == ' ')
            continue;
        if (c == ',') {
            if (++commas > 1)
                return false;
            continue;
        }
        if (!IsDigit(c))
            return false;
        long long& v = values[commas];
        v = (v < 0 ? 0 : v) * 10 + (c - '0');
        if (v > REGEX_MAX_REPEAT)
            return false;
    }
    *min = values[0] < 0 ? 0 : (int)values[0];
    if (commas == 0)
        *max = *min;
    else
        *max = values[1] < 0 ? -1 : (int)values[1];
    return *max < 0 || *min <= *max;
}

// Applies at most one quantifier to the atom. A '+' behind it makes it possessive and a '?' makes
// it lazy; a further quantifier, even after a comment, is refused, so a** fails.
bool RegexParser::ParseRepeat(Frag* atom, const CopyFn& copy) {
    if (AtEnd() || !IsQuantifier(Peek()))
        return true;
    char32_t q = m_pat[m_pos++];
    int min = 0, max = -1;
    if (q == '?')
        max = 1;
    else if (q == '+')
        min = 1;
    else if (q == '{' && !ParseBraces(&min, &max))
        return false;
    bool ok;
    if (Eat('+'))
        ok = BuildPossessive(atom, min, max);
    else
        ok = BuildRepeat(atom, copy, min, max, Eat('?'));
    if (!ok || !SkipComments())
        return false;
    return AtEnd() || !IsQuantifier(Peek());
}

// {n,m} reads the atom again for each copy beyond the first (so every copy of a group keeps
// its number): the required copies, then the optional ones nested in one another, or a loop.
bool RegexParser::BuildRepeat(Frag* atom, const CopyFn& copy, int min, int max, bool lazy) {
    // The group of a {0} atom keeps its number and its entry in groupNodes, although the atom is
    // left out of the sequence.
    if (max == 0)
        return MakeEmpty(atom); // the atom was read once and is never matched
    bool usedFirst = false;
    Frag first = *atom;
    // Hands out the nodes already read on the first request and fresh copies afterwards. The same
    // nodes can't serve twice, because linking their tail again would break the first use.
    CopyFn take = [&](Frag* f) {
        if (!usedFirst) {
            *f = first;
            usedFirst = true;
            return true;
        }
        return copy(f);
    };
    Frag seq{};
    bool have = false;
    // With no upper limit, the last required copy becomes the body of the loop: a{3,} is two plain
    // copies and an a+ loop, while a{0,} is just an a* loop. With a limit, a{2,4} is two plain
    // copies and two optional ones.
    int plain = (max < 0) ? (min > 0 ? min - 1 : 0) : min;
    for (int i = 0; i < plain; ++i) {
        Frag c;
        if (!take(&c))
            return false;
        Append(&seq, &have, c);
    }
    Frag rest;
    if (max < 0) {
        if (!take(&rest) || !BuildLoop(&rest, min > 0, lazy))
            return false;
        Append(&seq, &have, rest);
    } else if (max > min) {
        if (!BuildOptionals(take, max - min, lazy, &rest))
            return false;
        Append(&seq, &have, rest);
    }
    if (have && min == max)
        seq.length = MulLength(min, first.length);
    *atom = seq;
    return true;
}

// body* or body+ as a branch loop; a body that can match the empty text gets a loop guard.
bool RegexParser::BuildLoop(Frag* body, bool plus, bool lazy) {
    RegexNode* loop = NewNode(RNK_BRANCH);
    if (!loop)
        return false;
    loop->value = plus ? '+' : '*';
    // The body hangs on alt here but on next in BuildOptionals, which is why lazy and greedy give
    // opposite order values in the two places.
    loop->order = lazy ? 0 : 1;
    RegexNode* entry = body->first;
    if (body->canBeEmpty) {
        entry = NewNode(RNK_LOOP_GUARD);
        if (!entry)
            return false;
        entry->next = body->first;
    }
    loop->alt = entry;
    body->tail->next = loop;
    RegexNode* first = plus ? entry : loop;
    // This reset node lies before the loop and outside its cycle, so it is passed on entry but not
    // on each iteration. Its sub names the guard it belongs to.
    if (body->canBeEmpty) {
        // entering the loop anew forgets the iterations of its earlier runs
        RegexNode* reset = NewNode(RNK_LOOP_GUARD);
        if (!reset)
            return false;
        reset->value = 1;
        reset->sub = entry;
        reset->next = first;
        first = reset;
    }
    *body = Frag{first, loop, -1, !plus || body->canBeEmpty};
    return true;
}

// For two optional copies the chain is branch, copy, branch, copy, join, and each branch's alt
// goes to the join. Declining one copy thus declines all later ones. The count must be at least 1,
// or there would be no tail to link at the end.
bool RegexParser::BuildOptionals(const CopyFn& take, int count, bool lazy, Frag* out) {
    RegexNode* join = NewNode(RNK_EMPTY);
    if (!join)
        return false;
    RegexNode* optFirst = nullptr;
    RegexNode* prevTail = nullptr;
    for (int i = 0; i < count; ++i) {
        Frag c;
        RegexNode* opt = NewNode(RNK_BRANCH);
        if (!opt || !take(&c))
            return false;
        opt->value = '?';
        opt->order = lazy ? 1 : 0;
        opt->next = c.first;
        opt->alt = join;
        if (prevTail)
            prevTail->next = opt;
        else
            optFirst = opt;
        prevTail = c.tail;
    }
    prevTail->next = join;
    *out = Frag{optFirst, join, -1, true};
    return true;
}

// Keeps one body and stores the bounds on the node, with -1 for no upper limit, so a large count
// adds no copies. The body ends in its own end node and hangs on sub, leaving next free for what
// follows the repeat.
bool RegexParser::BuildPossessive(Frag* atom, int min, int max) {
    if (max == 0)
        return MakeEmpty(atom);
    RegexNode* rep = NewNode(RNK_POSSESSIVE);
    RegexNode* end = NewNode(RNK_BODY_END);
    if (!rep || !end)
        return false;
    rep->value = min;
    rep->value2 = max;
    rep->sub = atom->first;
    atom->tail->next = end;
    int length = (min == max) ? MulLength(min, atom->length) : -1;
    *atom = Frag{rep, rep, length, min == 0 || atom->canBeEmpty};
    return true;
}

bool RegexParser::ParseGroup(Frag* out, bool* isAtom) {
    if (Peek() == '?') {
        ++m_pos;
        return ParseSpecialGroup(out, isAtom);
    }
    return ParseCapture(out, nullptr);
}

// The body of a group up to and including its ')'; options set inside end with it.
bool RegexParser::ParseGroupBody(Frag* out) {
    if (m_depth >= REGEX_MAX_NESTING)
        return false;
    int options = m_options;
    ++m_depth;
    bool ok = ParseAlternation(out) && Eat(')');
    --m_depth;
    m_options = options;
    return ok;
}

bool RegexParser::ParseCapture(Frag* out, const std::u16string* name) {
    // The number is taken at the opening parenthesis, before the body is read, so in (a(b)) the
    // outer group has index 0 and the inner one 1.
    int index = m_groupTotal++;
    if (index >= REGEX_MAX_GROUPS)
        return ParseGroupBody(out); // from the eleventh on, groups do not capture
    // An unnamed group gets an empty string rather than null, so that null below can only mean
    // that storing a name failed.
    m_program->groupNames[index] = name ? StoreName(*name) : u"";
    RegexNode* open = NewNode(RNK_GROUP_OPEN);
    if (!open || !m_program->groupNames[index])
        return false;
    open->value = index;
    // A repeat that reads the group again overwrites this entry, so it ends up at the opening node
    // of the copy read last.
    m_program->groupNodes[index] = open;
    Frag body;
    if (!ParseGroupBody(&body))
        return false;
    RegexNode* close = NewNode(RNK_GROUP_CLOSE);
    if (!close)
        return false;
    close->value = index;
    open->next = body.first;
    body.tail->next = close;
    *out = Frag{open, close, body.length, body.canBeEmpty};
    return true;
}

bool RegexParser::ParseName(char32_t closer, std::u16string* name) {
    name->clear();
    for (;;) {
        if (AtEnd())
            return false;
        char32_t c = m_pat[m_pos++];
        if (c == closer)
            return true;
        if (c >= 0x10000) {
            // Names are kept in UTF-16, so a code point above the basic plane is split again:
            // 0x1F600 less 0x10000 is 0xF600, which gives the units 0xD83D and 0xDE00.
            name->push_back((char16_t)(0xD800 + ((c - 0x10000) >> 10)));
            name->push_back((char16_t)(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            name->push_back((char16_t)c);
        }
    }
}

bool RegexParser::ParseSpecialGroup(Frag* out, bool* isAtom) {
    if (AtEnd())
        return false;
    char32_t c = m_pat[m_pos];
    std::u16string name;
    switch (c) {
    case ':':
        ++m_pos;
        return ParseGroupBody(out);
    case '=':
        ++m_pos;
        return ParseLookaround(out, RNK_LOOKAHEAD);
    case '!':
        ++m_pos;
        return ParseLookaround(out, RNK_NEG_LOOKAHEAD);
    case '>':
        ++m_pos;
        return ParseLookaround(out, RNK_ATOMIC);
    case '<':
        ++m_pos;
        // The two lookbehind forms are tried first, because a '<' followed by anything else begins
        // a group name.
        if (Eat('='))
            return ParseLookaround(out, RNK_LOOKBEHIND);
        if (Eat('!'))
            return ParseLookaround(out, RNK_NEG_LOOKBEHIND);
        return ParseName('>', &name) && ParseCapture(out, &name);
    case '\'':
        ++m_pos;
        return ParseName('\'', &name) && ParseCapture(out, &name);
    case 'P':
        ++m_pos;
        return Eat('<') && ParseName('>', &name) && ParseCapture(out, &name);
    case '(':
        ++m_pos;
        return ParseConditional(out);
    case 'R':
    case '&':
        // The position is left on the character, since ParseCall reads it itself to tell the forms
        // apart.
        return ParseCall(out);
    case '#': // a comment where no atom may start (after a quantifier's group): matches empty
        --m_pos;
        return SkipComments() && MakeEmpty(out);
    default:
        if (IsDigit(c))
            return ParseCall(out);
        return ParseOptions(out, isAtom);
    }
}

// Unlike a possessive repeat, the body follows on next and sub points at its end node, which is
// also the fragment's tail. The assertions count as length 0 and possibly empty; an atomic group
// keeps the measures of its body. A lookbehind stores its body's length in value.
bool RegexParser::ParseLookaround(Frag* out, int kind) {
    Frag body;
    if (!ParseGroupBody(&body))
        return false;
    bool behind = kind == RNK_LOOKBEHIND || kind == RNK_NEG_LOOKBEHIND;
    if (behind && body.length < 0)
        return false; // a lookbehind needs a fixed length
    RegexNode* node = NewNode(kind);
    RegexNode* end = NewNode(RNK_BODY_END);
    if (!node || !end)
        return false;
    node->value = behind ? body.length : 0;
    node->next = body.first;
    node->sub = end;
    body.tail->next = end;
    if (kind == RNK_ATOMIC)
        *out = Frag{node, end, body.length, body.canBeEmpty};
    else
        *out = Frag{node, end, 0, true};
    return true;
}

// Stores 0 for (?R) and otherwise the group's index plus one, so (?1) and a call by name to the
// first group both store 1. A call counts as unfixed in length and possibly empty, so it can't
// stand in a lookbehind, and a loop around it gets a guard.
bool RegexParser::ParseCall(Frag* out) {
    int group = 0;
    char32_t c = m_pat[m_pos++];
    if (c == '&') {
        std::u16string name;
        if (!ParseName(')', &name))
            return false;
        int index = GroupByName(name);
        if (index < 0)
            return false; // names a group not defined before the call
        group = index + 1;
    } else {
        if (c != 'R')
            group = (int)(c - '0');
        if (!Eat(')'))
            return false;
    }
    if (!MakeSimple(RNK_CALL, -1, true, out))
        return false;
    out->first->value = group;
    m_program->hasCalls = true;
    return true;
}

// Letters before '-' are switched on and those after it off; a letter on both sides ends up off.
// With ':' the change covers only the group's body. With ')' it stays in m_options until the
// enclosing group restores its own options.
bool RegexParser::ParseOptions(Frag* out, bool* isAtom) {
    int set = 0, clear = 0;
    bool negative = false;
    for (;;) {
        if (AtEnd())
            return false;
        char32_t c = m_pat[m_pos++];
        int bit = 0;
        if (c == 'i')
            bit = ROPT_CASE;
        else if (c == 's')
            bit = ROPT_DOTALL;
        else if (c == 'S')
            bit = ROPT_SPACE_LF;
        else if (c == 'w')
            bit = ROPT_WIDTH;
        else if (c == '-' && !negative) {
            negative = true;
            continue;
        } else if (c == ')' || c == ':') {
            if (c == ')' && set == 0 && clear == 0 && !negative)
                return false; // "(?)"
            int options = m_options;
            m_options = (m_options | set) & ~clear;
            if (c == ')') {
                *isAtom = false; // holds to the end of the enclosing group
                return true;
            }
            bool ok = ParseGroupBody(out);
            m_options = options;
            return ok;
        } else {
            return false;
        }
        (negative ? clear : set) |= bit;
    }
}

bool RegexParser::ParseConditional(Frag* out) {
    RegexNode* cond = nullptr;
    if (m_depth >= REGEX_MAX_NESTING || !ParseCondition(&cond))
        return false;
    int options = m_options;
    ++m_depth;
    Frag yes, no;
    bool haveNo = false;
    // The first part is read as a plain sequence so that it stops at the first '|'. The rest is a
    // full alternation: in (?(1)a|b|c) the second part is b|c. Depth is raised by hand because
    // ParseGroupBody is not used here.
    bool ok = ParseSequence(&yes);
    if (ok && Eat('|')) {
        ok = ParseAlternation(&no);
        haveNo = true;
    }
    --m_depth;
    m_options = options;
    if (!ok || !Eat(')'))
        return false;
    RegexNode* node = NewNode(RNK_CONDITIONAL);
    RegexNode* join = NewNode(RNK_EMPTY);
    if (!node || !join)
        return false;
    node->sub = cond;
    node->next = yes.first;
    yes.tail->next = join;
    if (haveNo) {
        node->alt = no.first;
        no.tail->next = join;
    } else {
        // Without a second part, a failed condition goes straight to the join and matches the
        // empty text.
        node->alt = join;
    }
    *out = Frag{node, join, -1, yes.canBeEmpty || !haveNo || no.canBeEmpty};
    return true;
}

// At the character after "(?(": reads the condition and its ')'.
bool RegexParser::ParseCondition(RegexNode** cond) {
    char32_t c = Peek();
    if (IsDigit(c)) {
        ++m_pos;
        if (c == '0' || !Eat(')'))
            return false; // one digit 1-9
        *cond = NewNode(RNK_COND_GROUP);
        // Zero-based, like the value of a group's opening node: (?(1)...) stores 0. The recursion
        // condition below instead keeps the digit as written, with 0 for a bare R.
        if (*cond)
            (*cond)->value = (int)(c - '1');
        return *cond != nullptr;
    }
    if (c == '<') {
        ++m_pos;
        std::u16string name;
        if (!ParseName('>', &name) || !Eat(')'))
            return false;
        *cond = NewNode(RNK_COND_NAME);
        if (*cond)
            (*cond)->extra = StoreName(name);
        return *cond && (*cond)->extra;
    }
    if (c == 'R') {
        ++m_pos;
        int group = 0;
        if (Peek() >= '1' && Peek() <= '9')
            group = (int)(m_pat[m_pos++] - '0');
        if (!Eat(')'))
            return false;
        *cond = NewNode(RNK_COND_RECURSION);
        if (*cond)
            (*cond)->value = group;
        return *cond != nullptr;
    }
    // Any other condition is an assertion run from the current position.
    Frag body;
    if (c == '?') {
        // "(?(?=...)": the assertion group opens at the '(' just read
        bool isAtom = true;
        // An option setting such as (?i) is no condition and is refused, because it leaves the
        // body without any nodes.
        if (m_depth >= REGEX_MAX_NESTING || !ParseGroup(&body, &isAtom) || !isAtom)
            return false;
    } else if (!ParseGroupBody(&body)) {
        return false;
    }
    RegexNode* end = NewNode(RNK_BODY_END);
    if (!end)
        return false;
    body.tail->next = end;
    *cond = body.first;
    return true;
}
