// The pattern reader's escapes and character classes.
#include "textutil/regex/RegexParser.h"

#include <cstring>

namespace {

// Turns the escapes and bracketed classes of a pattern into nodes. ParseEscape picks the node by
// the character after the backslash, ParseClass reads members up to the closing bracket, and both
// consume m_pat through m_pos. A set is gathered in a ClassBuilder, then Store copies it into the
// program's blocks and the RNK_CLASS node points to it through extra. The parsing methods return
// false for an invalid pattern as well as for memory that ran out.
bool IsDigit(char32_t c) {
    return c >= '0' && c <= '9';
}

int HexValue(char32_t c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// '-', '.' and '/' pass as digits although HexValue gives -1 for them. A \x code that holds one
// stays valid but ends as REGEX_NO_CHAR, while a letter such as 'g' makes the pattern invalid.
bool IsHexLexeme(char32_t c) {
    return HexValue(c) >= 0 || c == '-' || c == '.' || c == '/';
}

// Collects the members of a class before it is stored in the program's blocks.
class ClassBuilder {
public:
    ClassBuilder(bool caseFold, bool widthFold) : m_case(caseFold), m_width(widthFold) {}

    // A range of the pattern: with case folding both cases of its letters, with width folding
    // both ends folded.
    void AddRange(char32_t lo, char32_t hi) {
        AddFolded(lo, hi);
        if (!m_case)
            return;
        // Each row is a letter block and the distance to its other case; the negative distances
        // rely on unsigned wraparound. For X-c the first row clips to X-Z and adds x-z, the second
        // clips to a-c and adds A-C.
        static const char32_t blocks[4][3] = {{U'A', U'Z', 0x20},
                                              {U'a', U'z', (char32_t)-0x20},
                                              {0xFF21, 0xFF3A, 0x20},
                                              {0xFF41, 0xFF5A, (char32_t)-0x20}};
        for (const auto& b : blocks) {
            char32_t from = lo > b[0] ? lo : b[0];
            char32_t to = hi < b[1] ? hi : b[1];
            if (from <= to)
                AddFolded(from + b[2], to + b[2]);
        }
    }
    // Members that need no folding (the sets behind \d, \w, \s and the POSIX names).
    void AddRaw(char32_t lo, char32_t hi) {
        // Characters below 256 become bits: 'A' (65) is bit 1 of word 2. The rest goes to the
        // lists, so U+00F0-U+0110 sets sixteen bits and stores the pair U+0100, U+0110.
        for (char32_t c = lo; c <= hi && c < 256; ++c)
            m_bits[c >> 5] |= 1u << (c & 31);
        if (hi < 256)
            return;
        if (lo < 256)
            lo = 256;
        if (lo == hi) {
            m_singles.push_back(lo);
        } else {
            m_ranges.push_back(lo);
            m_ranges.push_back(hi);
        }
    }
    // Every character of U+0000-U+00FF that is not in [lo, hi] nor a line feed, and every
    // character above U+00FF (the negated sets).
    void AddComplement(const ClassBuilder& set) {
        // Inverting the bits suffices because the sets passed in, those of \d, \w and \s, hold
        // nothing above U+007F. RCF_ABOVE_FF then makes RegexClassTest accept characters from
        // U+0100 on without looking at the lists.
        for (int i = 0; i < 8; ++i)
            m_bits[i] |= ~set.m_bits[i];
        m_bits[0] &= ~(1u << '\n');
        m_flags |= RCF_ABOVE_FF;
    }
    void Negate() { m_flags |= RCF_NEGATED; }

    const RegexClass* Store(RegexProgram* program) const {
        RegexClass* cls = (RegexClass*)RegexAlloc(program, sizeof(RegexClass));
        char32_t* ranges = StoreArray(program, m_ranges);
        char32_t* singles = StoreArray(program, m_singles);
        // An empty list has a null array by design, so null counts as a failure only when the list
        // has members.
        if (!cls || (!m_ranges.empty() && !ranges) || (!m_singles.empty() && !singles))
            return nullptr;
        cls->flags = m_flags | (m_width ? (uint32_t)RCF_WIDTH : 0u);
        cls->rangeCount = (int)m_ranges.size() / 2;
        cls->ranges = ranges;
        cls->singleCount = (int)m_singles.size();
        cls->singles = singles;
        std::memcpy(cls->bits, m_bits, sizeof m_bits);
        return cls;
    }

private:
    void AddFolded(char32_t lo, char32_t hi) {
        if (m_width) {
            lo = FoldWidth(lo);
            hi = FoldWidth(hi);
            // AddRaw needs lo <= hi, so ends whose order was reversed by folding are swapped.
            if (lo > hi) {
                char32_t t = lo;
                lo = hi;
                hi = t;
            }
        }
        AddRaw(lo, hi);
    }
    static char32_t* StoreArray(RegexProgram* program, const std::vector<char32_t>& v) {
        if (v.empty())
            return nullptr;
        char32_t* a = (char32_t*)RegexAlloc(program, v.size() * sizeof(char32_t));
        if (a)
            std::memcpy(a, v.data(), v.size() * sizeof(char32_t));
        return a;
    }

    bool m_case;
    bool m_width;
    uint32_t m_flags = 0;
    uint32_t m_bits[8] = {};
    std::vector<char32_t> m_ranges;
    std::vector<char32_t> m_singles;
};

// The set of a class escape letter (d, w, s, l), or false for another letter.
bool AddEscapeSet(ClassBuilder* b, char32_t letter, bool spaceLf) {
    switch (letter) {
    case 'd':
        b->AddRaw('0', '9');
        return true;
    case 'w':
        b->AddRaw('0', '9');
        b->AddRaw('A', 'Z');
        b->AddRaw('a', 'z');
        b->AddRaw('_', '_');
        return true;
    case 's':
        b->AddRaw('\t', '\t');
        b->AddRaw('\f', '\f');
        b->AddRaw(' ', ' ');
        if (spaceLf)
            b->AddRaw('\n', '\n');
        return true;
    case 'l':
        // Two ranges instead of one, so that the vertical tab (11) between line feed and form feed
        // stays out.
        b->AddRaw('\t', '\n');
        b->AddRaw('\f', '\r');
        b->AddRaw(' ', ' ');
        return true;
    default:
        return false;
    }
}

// \d \D \w \W \s \S \l into b; false for another letter.
bool AddClassEscape(ClassBuilder* b, char32_t letter, bool spaceLf) {
    if (letter == 'D' || letter == 'W' || letter == 'S') {
        // The lower-case set is built apart from b, since complementing b itself would invert
        // members already added.
        ClassBuilder set(false, false);
        AddEscapeSet(&set, letter + ('a' - 'A'), spaceLf);
        b->AddComplement(set);
        return true;
    }
    return AddEscapeSet(b, letter, spaceLf);
}

// \n \r \t \f inside a class; any other escaped character stands for itself.
char32_t ControlEscape(char32_t c) {
    return c == 'n' ? '\n' : c == 'r' ? '\r' : c == 't' ? '\t' : c == 'f' ? '\f' : c;
}

bool IsSetLetter(char32_t c) {
    return c == 'd' || c == 'D' || c == 'w' || c == 'W' || c == 's' || c == 'S' || c == 'l';
}

// Letters go through AddRange, so with case folding [:upper:] also takes a-z. An unknown name adds
// nothing, and ParseClass then reads the '[' as a plain member.
bool AddPosixName(ClassBuilder* b, const std::u32string& name) {
    if (name == U"ascii") {
        b->AddRaw(0, 127);
    } else if (name == U"alpha") {
        b->AddRange('A', 'Z');
        b->AddRange('a', 'z');
    } else if (name == U"alnum") {
        b->AddRange('0', '9');
        b->AddRange('A', 'Z');
        b->AddRange('a', 'z');
    } else if (name == U"digit") {
        b->AddRange('0', '9');
    } else if (name == U"upper") {
        b->AddRange('A', 'Z');
    } else if (name == U"lower") {
        b->AddRange('a', 'z');
    } else {
        return false;
    }
    return true;
}

} // namespace

bool RegexParser::MakeSetClass(char32_t escape, Frag* out) {
    ClassBuilder b(false, (m_options & ROPT_WIDTH) != 0);
    AddClassEscape(&b, escape, (m_options & ROPT_SPACE_LF) != 0);
    // Must follow AddClassEscape: AddComplement clears the line feed's bit, so a bit set earlier
    // would be lost.
    if (escape == 'D' || escape == 'W' || escape == 'S')
        b.AddRaw('\n', '\n'); // only inside a class do the negated sets leave out the line feed
    const RegexClass* cls = b.Store(m_program);
    if (!cls || !MakeSimple(RNK_CLASS, 1, false, out))
        return false;
    out->first->extra = cls;
    return true;
}

bool RegexParser::ParseClass(Frag* out) {
    // at the character after '['
    ClassBuilder b((m_options & ROPT_CASE) != 0, (m_options & ROPT_WIDTH) != 0);
    bool spaceLf = (m_options & ROPT_SPACE_LF) != 0;
    if (Eat('^'))
        b.Negate();
    for (bool first = true;; first = false) {
        if (AtEnd())
            return false;
        char32_t c = m_pat[m_pos++];
        // A ']' in first place is a member, so []a] holds ']' and 'a'. An escaped one does not
        // close the class either, as the backslash is read below this test.
        if (c == ']' && !first)
            break;
        if (c == '[' && Peek() == ':') {
            // For the pattern [[:digit:]] m_pos is 2 at the ':', close is 8, the name is the 5
            // characters from 3, and reading goes on at 10, the final ']'. With an unknown name
            // m_pos stays where it is.
            size_t close = m_pat.find(U":]", m_pos + 1);
            if (close != std::u32string::npos &&
                AddPosixName(&b, m_pat.substr(m_pos + 1, close - m_pos - 1))) {
                m_pos = close + 2;
                continue;
            }
        }
        if (c == '\\') {
            if (AtEnd())
                return false;
            c = m_pat[m_pos++];
            // A set cannot start a range: in [\d-z] the '-' is read next as an ordinary character.
            if (AddClassEscape(&b, c, spaceLf))
                continue;
            c = ControlEscape(c);
        }
        // a range a-z; a '-' before the closing ']' is literal
        if (Peek() == '-' && Peek(1) != ']' && m_pos + 1 < m_pat.size()) {
            // m_pos is at the '-'. The length test above guarantees a character behind it, which
            // Peek alone cannot show because it returns 0 past the end.
            size_t save = m_pos;
            ++m_pos;
            char32_t hi = m_pat[m_pos++];
            bool isSet = false;
            if (hi == '\\') {
                if (AtEnd())
                    return false;
                hi = m_pat[m_pos++];
                isSet = IsSetLetter(hi);
                hi = ControlEscape(hi);
            }
            if (isSet) {
                m_pos = save; // "a-\d": the '-' and the set stand for themselves
                b.AddRange(c, c);
                continue;
            }
            // Compared after escapes are resolved: [z-a] is invalid, [a-a] is just 'a'.
            if (hi < c)
                return false;
            b.AddRange(c, hi);
            continue;
        }
        b.AddRange(c, c);
    }
    const RegexClass* cls = b.Store(m_program);
    if (!cls || !MakeSimple(RNK_CLASS, 1, false, out))
        return false;
    out->first->extra = cls;
    return true;
}

// Takes one or more digits in braces, or exactly two without them: \x{41} gives 4 * 16 + 1 = 65,
// 'A'.
bool RegexParser::ParseHex(char32_t* code) {
    // at the character after 'x'
    bool hexOnly = true;
    char32_t value = 0;
    // Once value exceeds 0x10FFFF it stops growing, so a long run of digits cannot overflow it,
    // and the final test still sees that it is too large.
    auto digit = [&](char32_t c) {
        int h = HexValue(c);
        if (h < 0)
            hexOnly = false;
        else if (value <= 0x10FFFF)
            value = value * 16 + h;
    };
    if (Eat('{')) {
        int count = 0;
        for (;;) {
            if (AtEnd())
                return false;
            char32_t c = m_pat[m_pos++];
            if (c == '}')
                break;
            if (!IsHexLexeme(c))
                return false;
            digit(c);
            ++count;
        }
        if (count == 0)
            return false;
    } else {
        for (int i = 0; i < 2; ++i) {
            if (AtEnd() || !IsHexLexeme(Peek()))
                return false;
            digit(m_pat[m_pos++]);
        }
    }
    *code = (hexOnly && value <= 0x10FFFF) ? value : REGEX_NO_CHAR;
    return true;
}

// Takes another digit only while the number stays within the groups opened so far: with 12 groups
// \12 means group 12, with 11 it means group 1 and leaves the '2' in the pattern. The first digit
// is taken without that test.
bool RegexParser::ParseBackref(int firstDigit, Frag* out) {
    int number = firstDigit;
    while (IsDigit(Peek()) && number * 10 + (int)(Peek() - '0') <= m_groupTotal)
        number = number * 10 + (int)(m_pat[m_pos++] - '0');
    if (number > REGEX_MAX_GROUPS)
        return false;
    // The captured text is unknown until matching, hence length -1 and canBeEmpty.
    if (!MakeSimple(RNK_BACKREF, -1, true, out))
        return false;
    out->first->value = number - 1;
    out->first->flags = (uint8_t)NodeFlags();
    return true;
}

// After "\g": {n}, {-n}, n or -n.
bool RegexParser::ParseGNumber(Frag* out) {
    bool braces = Eat('{');
    bool relative = Eat('-');
    int number = 0, digits = 0;
    while (IsDigit(Peek())) {
        // Every digit is consumed, but the value stays below 1000000, so a long run cannot
        // overflow the int.
        if (number < 100000)
            number = number * 10 + (int)(Peek() - '0');
        ++m_pos;
        ++digits;
    }
    if (digits == 0 || (braces && !Eat('}')))
        return false;
    // Counts back from the group opened last: with 3 opened, -1 gives 3 and -3 gives 1, while -4
    // gives 0 and is refused below.
    if (relative)
        number = m_groupTotal - number + 1;
    else if (!braces && number > m_groupTotal)
        return false; // must name a group already defined
    if (number < 1 || number > REGEX_MAX_GROUPS)
        return false;
    if (!MakeSimple(RNK_BACKREF, -1, true, out))
        return false;
    out->first->value = number - 1;
    out->first->flags = (uint8_t)NodeFlags();
    return true;
}

// Expects m_pos just after the backslash. A character without a case of its own stands for itself
// through MakeChar, and so does '0', since back references begin at '1'.
bool RegexParser::ParseEscape(Frag* out) {
    if (AtEnd())
        return false; // a single '\' at the end
    char32_t c = m_pat[m_pos++];
    switch (c) {
    case 'd':
    case 'D':
    case 'w':
    case 'W':
    case 's':
    case 'S':
    case 'l':
        return MakeSetClass(c, out);
    case 'n':
        return MakeChar('\n', out);
    case 'r':
        return MakeChar('\r', out);
    case 't':
        return MakeChar('\t', out);
    case 'f':
        return MakeChar('\f', out);
    case 'x': {
        char32_t code;
        return ParseHex(&code) && MakeChar(code, out);
    }
    case 'g':
        return ParseGNumber(out);
    case 'k':
        if (Peek() == '<' || Peek() == '\'') {
            std::u16string name;
            // The argument steps over the opening character while it picks the closer.
            if (!ParseName(m_pat[m_pos++] == '<' ? '>' : '\'', &name) ||
                !MakeSimple(RNK_BACKREF_NAME, -1, true, out))
                return false;
            out->first->extra = StoreName(name);
            out->first->flags = (uint8_t)NodeFlags();
            return out->first->extra != nullptr;
        }
        return MakeChar(c, out);
    case 'A':
        return MakeSimple(RNK_TEXT_START, 0, true, out);
    case 'Z':
        return MakeSimple(RNK_END_OR_FINAL_LF, 0, true, out);
    case 'z':
        return MakeSimple(RNK_TEXT_END, 0, true, out);
    case 'b':
        return MakeSimple(RNK_WORD_BOUNDARY, 0, true, out);
    case 'B':
        return MakeSimple(RNK_NOT_WORD_BOUNDARY, 0, true, out);
    case 'K':
        return MakeSimple(RNK_KEEP, 0, true, out);
    case '=': {
        char32_t t = Peek();
        // Node kinds are not negative, so -1 marks a character that forms no range escape; then \=
        // is a plain '=' and that character stays unread.
        int kind = t == 'A'   ? RNK_RANGE_START
                   : t == 'z' ? RNK_RANGE_END
                   : t == '^' ? RNK_RANGE_LINE_START
                   : t == '$' ? RNK_RANGE_LINE_END
                              : -1;
        if (kind < 0)
            return MakeChar('=', out);
        ++m_pos;
        return MakeSimple(kind, 0, true, out);
    }
    default:
        if (c >= '1' && c <= '9')
            return ParseBackref((int)(c - '0'), out);
        return MakeChar(c, out);
    }
}
