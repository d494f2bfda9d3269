// Times searches over 10 MB of mixed Japanese and ASCII text with this engine, PCRE2 (16-bit,
// interpreter) and std::regex, and prints the times and their ratios; then searches that are
// costly by their pattern or by the way they loop over one long string, each against PCRE2.
// Every time is the best of several runs.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include "textutil/regex/Regex.h"

#include <chrono>
#include <cstdio>
#include <random>
#include <regex>
#include <string>
#include <vector>

using U16 = std::u16string;

namespace {

// The text as lines, searched through a source like the edit text's.
class Lines {
public:
    // The loop runs to i == text.size(), so the piece after the last newline is stored too: "a\n"
    // gives "a" and "", and an empty text gives one empty line. The list therefore holds at least
    // one line.
    explicit Lines(const std::u16string& text) {
        size_t start = 0;
        for (size_t i = 0; i <= text.size(); ++i) {
            if (i == text.size() || text[i] == u'\n') {
                m_lines.push_back(text.substr(start, i - start));
                start = i + 1;
            }
        }
        // The source carries this as its user pointer, which the callbacks get back as u, so the
        // object must stay where it was built for as long as a search uses the source.
        m_source = RegexTextSource{this,     GetPtr,      GetLine, NextChar, PrevChar, NextLine,
                                   Distance, IsLineStart, nullptr, nullptr,  nullptr,  nullptr};
    }
    const RegexTextSource* Source() const { return &m_source; }

private:
    static Lines* Self(void* u) { return static_cast<Lines*>(u); }
    // The newlines are not stored, so a position at a line's end gets a separate "\n" string, or
    // an empty string on the last line, which reads as the end of the text. Within a line the
    // pointer runs on only to that line's terminating zero.
    static const WCHAR* GetPtr(void* u, const TextPos* p) {
        Lines* s = Self(u);
        if (p->line < 0 || p->line >= (int)s->m_lines.size())
            return u"";
        const std::u16string& l = s->m_lines[p->line];
        if (p->column < (int)l.size())
            return l.c_str() + p->column;
        return p->line + 1 == (int)s->m_lines.size() ? u"" : u"\n";
    }
    // The length leaves out the newline. For a line out of range the result is null and *length is
    // untouched.
    static const WCHAR* GetLine(void* u, int line, int* length) {
        Lines* s = Self(u);
        if (line < 0 || line >= (int)s->m_lines.size())
            return nullptr;
        *length = (int)s->m_lines[line].size();
        return s->m_lines[line].c_str();
    }
    // Moving on from a line's end counts as passing its newline and lands on column 0 of the next
    // line. From the end of the last line p moves to a line that does not exist, for which GetPtr
    // gives the empty string. The line's size is read unchecked, so p must be on an existing line
    // at the call.
    static const WCHAR* NextChar(void* u, TextPos* p) {
        Lines* s = Self(u);
        const WCHAR* c = GetPtr(u, p);
        if (p->column >= (int)s->m_lines[p->line].size()) {
            ++p->line;
            p->column = 0;
        } else {
            // A high surrogate starts a pair, so the step covers both units and does not stop in
            // the middle of a character.
            p->column += (c[0] >= 0xD800 && c[0] <= 0xDBFF) ? 2 : 1;
        }
        return GetPtr(u, p);
    }
    // From column 0 the step goes to the column just past the previous line's text, where GetPtr
    // gives its newline. At the start of the text p stays put and the result is empty.
    static const WCHAR* PrevChar(void* u, TextPos* p) {
        Lines* s = Self(u);
        if (p->column > 0)
            --p->column;
        else if (p->line > 0)
            p->column = (int)s->m_lines[--p->line].size();
        else
            return u"";
        return GetPtr(u, p);
    }
    static const WCHAR* NextLine(void* u, TextPos* p) {
        // On the last line p is left as it was and null tells the caller that there is no further
        // line.
        if (p->line + 1 >= (int)Self(u)->m_lines.size())
            return nullptr;
        ++p->line;
        p->column = 0;
        return GetPtr(u, p);
    }
    static int Distance(void* u, const TextPos* a, const TextPos* b) {
        Lines* s = Self(u);
        if (a->line == b->line)
            return b->column - a->column;
        int d = (int)s->m_lines[a->line].size() - a->column + 1;
        for (int l = a->line + 1; l < b->line; ++l)
            d += (int)s->m_lines[l].size() + 1;
        return d + b->column;
    }
    static int IsLineStart(void*, const TextPos* p) { return p->column == 0; }

    // Unchanged after the constructor, because the callbacks hand out pointers into these strings.
    std::vector<std::u16string> m_lines;
    RegexTextSource m_source;
};

std::u16string MakeText(size_t bytes) {
    static const char16_t* words[] = {
        u"the",  u"table",  u"row",  u"column", u"value", u"edit",     u"grid",
        u"東京", u"大阪",   u"京都", u"データ", u"検索",  u"置換",     u"行",
        u"列",   u"です",   u"ます", u"、",     u"。",    u"テーブル", u"ＡＢＣ",
        u"ｶﾀｶﾅ", u"select", u"from", u"where",  u"漢字",  u"ひらがな", u"update"};
    // The fixed seed makes the same text on each run, so times and match counts can be compared
    // between runs.
    std::mt19937 rng(12345);
    std::u16string t;
    // A UTF-16 unit takes two bytes. The loop stops after the piece that reaches this size, so the
    // text can be a few units longer.
    size_t units = bytes / 2;
    int lineLength = 0;
    while (t.size() < units) {
        unsigned r = rng() % 1000;
        if (r < 30) {
            // The start is 0 to 4 and the length 1 to 5, so the piece stays within the ten digits,
            // such as "45678" for 4 and 5.
            t += std::u16string(u"0123456789").substr(rng() % 5, 1 + rng() % 5);
        } else if (r == 30) {
            // Two spellings let the case-folded search find matches that the exact one must pass
            // over.
            t += (rng() % 2) ? u"Quorvin" : u"QUORVIN";
        } else {
            t += words[rng() % (sizeof words / sizeof words[0])];
        }
        // Each piece counts as 4 whatever its real length, so a line ends after 18 pieces (17 * 4
        // = 68, 18 * 4 = 72).
        lineLength += 4;
        if (lineLength > 70) {
            t += u'\n';
            lineLength = 0;
        } else {
            t += u' ';
        }
    }
    return t;
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

constexpr int kRuns = 5;

// The best time of kRuns calls of fn, which returns a count and sets its seconds.
template <class Fn> long Best(Fn fn, double* seconds) {
    long count = 0;
    *seconds = 1e9;
    for (int i = 0; i < kRuns; ++i) {
        // Starts at zero for each call, so a call that returns before setting its time is taken as
        // 0 seconds.
        double s = 0;
        count = fn(&s);
        if (s < *seconds)
            *seconds = s;
    }
    // This is the count of the last run; the runs repeat the same work, so they should agree.
    return count;
}

// Counts the matches through the line source; -1 for an invalid pattern.
long Ours(const std::u16string& pattern, int options, const Lines& lines, double* seconds) {
    // Compiling and freeing the pattern are inside the timed span, here and in the PCRE2 loop, so
    // the two are compared on equal terms.
    auto t0 = std::chrono::steady_clock::now();
    RegexProgram* p = RegexCompile(pattern.c_str(), options);
    if (!p)
        return -1;
    long count = 0;
    TextPos from{0, 0}, noLimit{-1, -1};
    for (;;) {
        // s goes in as the place to search from and comes back as the start of the match, with e
        // as its end.
        TextPos s = from, e;
        if (RegexSearchEntry(p, lines.Source(), &s, &e, &noLimit) != 1)
            break;
        ++count;
        from = e;
        // After an empty match the next search must start one column further on, or it would find
        // the same match again without end.
        if (e.line == s.line && e.column == s.column)
            ++from.column;
    }
    RegexFree(p);
    *seconds = Seconds(t0);
    return count;
}

long StdRegex(const std::u16string& pattern, bool caseless, const std::wstring& text,
              double* seconds) {
    auto t0 = std::chrono::steady_clock::now();
    std::wstring wp(pattern.begin(), pattern.end());
    // An invalid pattern throws std::regex_error here, where the other engines' functions return
    // -1.
    std::wregex re(wp,
                   caseless ? std::regex::ECMAScript | std::regex::icase : std::regex::ECMAScript);
    long count =
        std::distance(std::wsregex_iterator(text.begin(), text.end(), re), std::wsregex_iterator());
    *seconds = Seconds(t0);
    return count;
}

// ---- costly searches ------------------------------------------------------------------------

U16 Repeat(const U16& piece, size_t units) {
    // Appends whole pieces, so the length is rounded up to a multiple of the piece. The piece must
    // not be empty, or the loop would not end.
    U16 t;
    while (t.size() < units)
        t += piece;
    return t;
}

// Every match of the pattern in one string, through one string source (as the grid's highlight
// painter does); REGEX_TOO_COMPLEX as -2.
long OursString(const U16& pattern, int options, bool plain, const U16& text, double* seconds) {
    auto t0 = std::chrono::steady_clock::now();
    RegexProgram* p = plain ? RegexCompilePlain(pattern.c_str(), options)
                            : RegexCompile(pattern.c_str(), options);
    if (!p)
        return -1;
    RegexStrSource src;
    // Set up once, outside the loop, so that all searches of the string share one source.
    RegexInitStrSource(&src, text.c_str());
    long count = 0;
    TextPos from{0, 0}, noLimit{-1, -1};
    for (;;) {
        TextPos s = from, e;
        int r = RegexSearchEntry(p, &src.source, &s, &e, &noLimit);
        // Giving up replaces the matches counted so far, so a partial count is not taken for a
        // full one.
        if (r == REGEX_TOO_COMPLEX) {
            count = -2;
            break;
        }
        if (r != 1)
            break;
        ++count;
        from = e;
        if (e.column == s.column)
            ++from.column;
        // An empty match at the very end moves the start past the text, and the loop must stop
        // there.
        if (from.column > (int)text.size())
            break;
    }
    RegexFree(p);
    *seconds = Seconds(t0);
    return count;
}

// Every match through RegexSearchStr, each call from the end of the last match.
long OursSearchStr(const U16& pattern, const U16& text, double* seconds) {
    auto t0 = std::chrono::steady_clock::now();
    RegexProgram* p = RegexCompile(pattern.c_str(), 0);
    if (!p)
        return -1;
    long count = 0;
    int column = 0;
    // The position just past the last unit is searched too, since a pattern may match empty there.
    while (column <= (int)text.size()) {
        int at = 0, length = 0;
        int r = RegexSearchStr(p, text.c_str(), column, &at, &length);
        if (r != 1) {
            if (r == REGEX_TOO_COMPLEX)
                count = -2;
            break;
        }
        ++count;
        // The reported position counts from the start of the string, not from the column passed
        // in: digits found at 10 with length 10 make the next call start at 20.
        column = at + (length > 0 ? length : 1);
    }
    RegexFree(p);
    *seconds = Seconds(t0);
    return count;
}

// PCRE2 over the same string, without its JIT; -2 when it gives up (match or heap limit).
long PcreAll(const U16& pattern, uint32_t flags, const U16& text, double* seconds) {
    auto t0 = std::chrono::steady_clock::now();
    int error;
    PCRE2_SIZE offset;
    // Makes a surrogate pair count as one character for PCRE2.
    flags |= PCRE2_UTF;
    pcre2_code* re =
        pcre2_compile((PCRE2_SPTR)pattern.c_str(), pattern.size(), flags, &error, &offset, nullptr);
    if (!re)
        return -1;
    pcre2_match_data* md = pcre2_match_data_create_from_pattern(re, nullptr);
    long count = 0;
    PCRE2_SIZE start = 0;
    while (start <= text.size()) {
        // Without PCRE2_NO_UTF_CHECK each call would validate the text again, and that cost would
        // grow with the number of matches. The flag requires well-formed UTF-16, which the
        // benchmark's texts are.
        int rc = pcre2_match(re, (PCRE2_SPTR)text.c_str(), text.size(), start, PCRE2_NO_UTF_CHECK,
                             md, nullptr);
        if (rc < 0) {
            // No match is the normal end of the loop; other negative codes mean that the search
            // was abandoned.
            if (rc != PCRE2_ERROR_NOMATCH)
                count = -2;
            break;
        }
        PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md);
        ++count;
        // An empty match moves on by one unit. With a* over 100,000 a's the first match ends at
        // 100,000, the second is empty there, and start becomes 100,001, which ends the loop with
        // a count of 2.
        start = ov[1] > ov[0] ? ov[1] : ov[0] + 1;
    }
    pcre2_match_data_free(md);
    pcre2_code_free(re);
    *seconds = Seconds(t0);
    return count;
}

void CostlySearches() {
    struct Case {
        const char* name;
        U16 pattern;
        U16 text;
        // Passed to this engine only; PCRE2 gets PCRE2_LITERAL for a plain case and no option
        // otherwise.
        int options;
        bool plain;           // RegexCompilePlain (PCRE2: a literal pattern)
        bool throughSearch;   // looped through RegexSearchStr instead of one source
        size_t pcreUnits = 0; // PCRE2 searches for this start of the pattern (0: all of it)
    };
    const U16 as(40000, u'a');
    const U16 longAs(100000, u'a');
    // longer than PCRE2 compiles (its patterns stay below 64K code units): PCRE2 searches for
    // the needle's first 30,000 units, which lie at the same two places
    const U16 plainNeedle = u"c" + Repeat(u"ab", 60000);
    // Many of these cannot match, so a search that simply tries each start does quadratic work:
    // a++b over 40,000 a's would read about 40,000 * 40,000 / 2 = 800 million units.
    const Case cases[] = {
        {"(a|a)*c, runs of a", u"(a|a)*c", Repeat(u"aaaaaaab", 40000), 0, false, false},
        {".*x, no x", u".*x", as, 0, false, false},
        {"\\w+@, no @", u"\\w+@", Repeat(u"abc9_", 40000), 0, false, false},
        {"a++b, no b", u"a++b", as, 0, false, false},
        {"(?:(a)|b)*c, no c", u"(?:(a)|b)*c", Repeat(u"ab", 40000), 0, false, false},
        {"a*, long line", u"a*", longAs, 0, false, false},
        {"(a)*$, long line", u"(a)*$", longAs, 0, false, false},
        {".*x, long line", u".*x", longAs + u"x", 0, false, false},
        {"(a|a)*c\\b, multiplies", u"(a|a)*c\\b", as + u"cx", 0, false, false},
        {"(a|(?1))a, left recursion", u"(a|(?1))a", u"a", 0, false, false},
        {"(?R), three characters", u"(?R)", u"abc", 0, false, false},
        {"x|(?R), three characters", u"x|(?R)", u"abc", 0, false, false},
        {"(a(?1)?)b, deep returns", u"(a(?1)?)b", longAs, 0, false, false},
        {"literal, 10 MB string", u"Quorvin", MakeText(10 * 1024 * 1024), 0, true, false},
        {"[0-9]+ via SearchStr", u"[0-9]+", Repeat(u"abcdefghij0123456789", 400000), 0, false,
         true},
        {"plain+width 120k", plainNeedle, u"x" + plainNeedle + u"x" + plainNeedle,
         REGEX_IGNORE_WIDTH, true, false, 30000},
    };
    std::printf("\n%-26s %9s %9s %10s %10s %8s  %s\n", "costly search", "units", "matches",
                "ours ms", "pcre2 ms", "ratio", "verdict");
    for (const Case& c : cases) {
        double ours = 0, pcre = 0;
        long n1 = Best(
            [&](double* s) {
                return c.throughSearch ? OursSearchStr(c.pattern, c.text, s)
                                       : OursString(c.pattern, c.options, c.plain, c.text, s);
            },
            &ours);
        // The shortened needle still gives the same count, because its first letter c occurs in
        // that text only where the two full needles begin.
        const U16 pcrePattern = c.pcreUnits ? c.pattern.substr(0, c.pcreUnits) : c.pattern;
        long n2 = Best(
            [&](double* s) { return PcreAll(pcrePattern, c.plain ? PCRE2_LITERAL : 0, c.text, s); },
            &pcre);
        const char* verdict;
        // A search that gave up is judged by the clock alone, any other by PCRE2's time: 2 ms
        // there allows 20 ms here.
        if (n1 == -2)
            verdict = ours <= 1.0 ? "too complex within 1 s" : "too complex, over 1 s";
        else
            verdict = ours <= 10 * pcre ? "at most 10 x" : "over 10 x";
        char matches[32];
        if (n1 == -2)
            std::snprintf(matches, sizeof matches, "%s", "too cplx");
        else
            std::snprintf(matches, sizeof matches, "%ld", n1);
        // The counts are not compared when this engine gave up. When only PCRE2 did, its -2 shows
        // up as a difference.
        std::printf("%-26s %9zu %9s %10.2f %10.2f %8.2f  %s%s\n", c.name, c.text.size(), matches,
                    ours * 1e3, pcre * 1e3, ours / pcre, verdict,
                    n1 == n2 || n1 == -2 ? "" : "  (counts differ)");
    }
}

} // namespace

int main() {
    // The text and its lines are built once, before any timing starts.
    const std::u16string text = MakeText(10 * 1024 * 1024);
    const Lines lines(text);
    // std::regex runs on the first tenth of the text; its time is scaled up.
    std::wstring tenth(text.begin(), text.begin() + text.size() / 10);
    struct Search {
        const char* name;
        std::u16string pattern;
        bool caseless;
    };
    const Search searches[] = {
        {"literal", u"Quorvin", false},
        {"case-folded literal", u"quorvin", true},
        {"class run", u"[0-9]+", false},
        {"alternation", u"東京|大阪|京都", false},
    };
    // The product is taken before the shift, so this prints bytes divided by 1,048,576.
    std::printf("text: %zu UTF-16 units (%zu MB)\n", text.size(), text.size() * 2 >> 20);
    std::printf("%-20s %10s %10s %10s %8s %12s\n", "search", "matches", "ours ms", "pcre2 ms",
                "ratio", "std::regex ms");
    for (const Search& s : searches) {
        double ours = 0, pcre = 0, stdr = 0;
        long n1 = Best(
            [&](double* t) {
                return Ours(s.pattern, s.caseless ? REGEX_IGNORE_CASE : 0, lines, t);
            },
            &ours);
        long n2 = Best(
            [&](double* t) { return PcreAll(s.pattern, s.caseless ? PCRE2_CASELESS : 0, text, t); },
            &pcre);
        // Run once, not as a best of kRuns. Its count is dropped because it covers a tenth of the
        // text and cannot be compared.
        StdRegex(s.pattern, s.caseless, tenth, &stdr);
        // The factor 1e4 is 1e3 for milliseconds times 10 for the tenth of the text: 0.2 s is
        // printed as 2000 ms.
        std::printf("%-20s %10ld %10.1f %10.1f %8.2f %12.1f%s\n", s.name, n1, ours * 1e3,
                    pcre * 1e3, ours / pcre, stdr * 1e4, n1 == n2 ? "" : "  (counts differ)");
    }
    std::printf("ratio = ours / pcre2 (below 1: faster); std::regex scaled from a tenth\n");
    CostlySearches();
    // Differing counts and slow verdicts are only printed; they do not change the exit status.
    return 0;
}
