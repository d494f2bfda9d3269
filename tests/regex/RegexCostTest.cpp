// What searches answer where their cost used to grow without bound: the step budget of a
// search call, long greedy loops, patterns that used to be quadratic on lines without a match,
// long plain texts; and how a carriage return before a line feed is read by every strategy.
#include "LinesSource.h"
#include "RegexTestUtil.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using U16 = std::u16string;

U16 Repeat(const U16& piece, int times) {
    U16 t;
    for (int i = 0; i < times; ++i)
        t += piece;
    return t;
}

std::string Show(const SearchOutcome& o) {
    return std::to_string(o.result) + " at " + std::to_string(o.column) + ":" +
           std::to_string(o.length) + " [" + Utf8(o.captures) + "]";
}

TEST(RegexCost, OneStepBudgetServesTheWholeSearchCall) {
    // Each start inside a run of a's costs some ten thousand steps; over a thousand runs the
    // search needs more than the budget before it reaches the match at the end.
    const U16 text = Repeat(u"aaaaaaaaaaaaaab", 1000) + u"c";
    for (int options : {0, REGEX_NO_OPTIMIZE}) {
        SCOPED_TRACE(options);
        EXPECT_EQ(SearchOnce(u"(a|a)*c", options, text).result, REGEX_TOO_COMPLEX);
        // a search that starts near the match has a budget of its own
        SearchOutcome near = SearchOnce(u"(a|a)*c", options, text, (int)text.size() - 16);
        EXPECT_EQ(Show(near), Show(SearchOutcome{1, (int)text.size() - 1, 1, u"-"}));
    }
}

// Recursions that enter a group again where an unfinished call of it began, without having
// consumed anything, used to descend without end (and each failure walked back through every
// nested caller): such a call now fails at once, and a recursion that does consume is answered.
TEST(RegexCost, RecursionWithoutProgressFailsAtOnce) {
    const U16 as(100, u'a');
    struct Row {
        const char16_t* pattern;
        U16 text;
        SearchOutcome expect;
    };
    const Row rows[] = {
        {u"(a|(?1))a", u"a", {0, -1, 0, u""}},
        {u"(a|(?1))a", u"aa", {1, 0, 2, u"a"}},
        {u"(?R)", u"abc", {0, -1, 0, u""}},
        {u"x|(?R)", u"abc", {0, -1, 0, u""}},
        {u"x|(?R)", u"abx", {1, 2, 1, u""}},
        {u"(?R)?a|(?=(?R))", u"xyz", {0, -1, 0, u""}},
        {u"(?R)?a|(?=(?R))", u"xa", {1, 1, 1, u""}},
        {u"((?2)|b)(a|(?1))", u"ab", {1, 0, 2, u"a|b"}},
        {u"((?2)|b)(a|(?1))", u"ba", {1, 0, 2, u"b|a"}},
        {u"(a(?1)?)b", as, {0, -1, 0, u""}},
        {u"(a(?1)?)b", as + u"b", {1, 0, 101, as}},
        // every failure at the deepest level returns through all the callers above it: the
        // steps grow with the square of the depth and the budget ends the search
        {u"(a(?1)?)b", U16(100000, u'a'), {REGEX_TOO_COMPLEX, -1, 0, u""}},
    };
    for (const Row& r : rows) {
        for (int options : {0, REGEX_NO_OPTIMIZE}) {
            SCOPED_TRACE(Utf8(r.pattern) + " on " + Utf8(r.text.substr(0, 8)) + " options " +
                         std::to_string(options));
            EXPECT_EQ(Show(SearchOnce(r.pattern, options, r.text)), Show(r.expect));
        }
    }
}

TEST(RegexCost, GreedyLoopsOverLongLinesMatch) {
    const U16 run(100000, u'a');
    struct Row {
        const char16_t* pattern;
        U16 text;
        SearchOutcome expect;
    };
    const Row rows[] = {
        {u"a*", run, {1, 0, 100000, u""}},
        {u"(a)*$", run, {1, 0, 100000, u"a"}},
        {u".*x", run + u"x", {1, 0, 100001, u""}},
        {u"[ab]+?b", run + u"b", {1, 0, 100001, u""}},
        {u"(?:a|b)*b", run + u"b", {1, 0, 100001, u""}},
        {u"a*$", u"x" + run, {1, 1, 100000, u""}},
    };
    for (const Row& r : rows) {
        for (int options : {0, REGEX_NO_OPTIMIZE}) {
            SCOPED_TRACE(Utf8(r.pattern) + " options " + std::to_string(options));
            EXPECT_EQ(Show(SearchOnce(r.pattern, options, r.text)), Show(r.expect));
        }
    }
}

// Patterns that tried every start of a long line without a match, each start costing the rest
// of the line. The answer comes within the budget (without the optimiser such a search may run
// out of it; ShortcutsKeepEveryAnswer compares the two on short texts).
TEST(RegexCost, LinesThatCannotHoldAMatchAreAnsweredWithinTheBudget) {
    const U16 as(40000, u'a');
    struct Row {
        const char16_t* pattern;
        int options;
        U16 text;
        SearchOutcome expect;
    };
    const Row rows[] = {
        {u".*x", 0, as, {0, -1, 0, u""}},
        {u".*x", 0, as + u"\n" + as + u"x", {1, 40001, 40001, u""}},
        {u"(?s).*x", 0, as + u"\n" + as, {0, -1, 0, u""}},
        {u".*?x", 0, as, {0, -1, 0, u""}},
        {u".+x", 0, as, {0, -1, 0, u""}},
        {u"\\w+@", 0, Repeat(u"abc9_", 8000), {0, -1, 0, u""}},
        {u"\\w+@", 0, Repeat(u"abc9_", 8000) + u"@", {1, 0, 40001, u""}},
        {u"a++b", 0, as, {0, -1, 0, u""}},
        {u"(?:(a)|b)*c", 0, Repeat(u"ab", 20000), {0, -1, 0, u""}},
        {u"(a|a)*c", 0, Repeat(u"aaaaaaaaab", 4000), {0, -1, 0, u""}},
        {u"[a-z]+\\d", 0, as + u"7", {1, 0, 40001, u""}},
        {u"a*X", REGEX_IGNORE_CASE, as + u"x", {1, 0, 40001, u""}},
        {u"a*Ｘ", REGEX_IGNORE_WIDTH, as + u"X", {1, 0, 40001, u""}},
        {u"(a+)+b", 0, as, {0, -1, 0, u""}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(Utf8(r.pattern) + " options " + std::to_string(r.options));
        SearchOutcome got = SearchOnce(r.pattern, r.options, r.text);
        EXPECT_EQ(Show(got), Show(r.expect));
    }
}

// The optimiser's shortcuts (required unit, loops made possessive, a leading ".*") must not
// change an answer, captures included.
TEST(RegexCost, ShortcutsKeepEveryAnswer) {
    struct Row {
        const char16_t* pattern;
        const char16_t* text;
    };
    // clang-format off
    const Row rows[] = {
        {u"a*a", u"aaa"}, {u"\\d+\\d", u"x12345"}, {u"[ab]*b", u"aabab"}, {u".*\\n", u"ab\ncd"},
        {u"a*$", u"aab\naa"}, {u"\\w+\\b", u"ab cd"}, {u"x*[^x]", u"xxx"}, {u"a*\\z", u"aa\n"},
        {u"a*\\Z", u"aa\n"}, {u"(.*)x\\1", u"abxb"}, {u"(.*)(?<=b)x", u"abx"},
        {u".*(?=x)", u"ab\ncx"}, {u".*x|y", u"aay"}, {u"(?i)a*B", u"aaAb"},
        {u"a+a+b", u"aaab"}, {u"(a)*a", u"aa"}, {u"\\K.*x", u"ab\nx"}, {u".*$", u"ab\ncd"},
        {u"(?:ab)*c", u"ababab"}, {u"(?=.*c)a", u"bac"}, {u"a(?!.*c)", u"aca"},
        {u"[^\\n]*\\n", u"a\r\nb"}, {u"(?s).*b", u"a\nb\nc"}, {u".*\\r", u"ab\r\nc\rd"},
        {u"\\s*\\S", u"  \t x"}, {u"[a-c]+[c-e]", u"abcd"}, {u"[a-c]+[d-e]", u"abcabc"},
        {u"😀*😁", u"😀😀😁"}, {u".*😁", u"ab😀😁"}, {u"ａ*b", u"aab"},
    };
    // clang-format on
    for (const Row& r : rows) {
        for (int extra : {0, REGEX_IGNORE_CASE, REGEX_IGNORE_WIDTH}) {
            SCOPED_TRACE(Utf8(r.pattern) + " on " + Utf8(r.text) + " options " +
                         std::to_string(extra));
            const U16 text = r.text;
            for (int start = 0; start <= (int)text.size(); ++start) {
                SearchOutcome on = SearchOnce(r.pattern, extra, text, start);
                SearchOutcome off = SearchOnce(r.pattern, extra | REGEX_NO_OPTIMIZE, text, start);
                ASSERT_EQ(Show(on), Show(off)) << "from " << start;
            }
        }
    }
}

TEST(RegexCost, LongPlainTextsCompileWithWidthFolding) {
    const U16 needle = u"c" + Repeat(u"ab", 100000);
    const U16 text = u"xab" + needle.substr(0, 5000) + u"x" + needle + u"c";
    for (int options : {REGEX_IGNORE_WIDTH, REGEX_IGNORE_WIDTH | REGEX_NO_OPTIMIZE, 0}) {
        SCOPED_TRACE(options);
        RegexProgram* p = RegexCompilePlain(needle.c_str(), options);
        ASSERT_NE(p, nullptr);
        int column = -1, length = -1;
        EXPECT_EQ(RegexSearchStr(p, text.c_str(), 0, &column, &length), 1);
        EXPECT_EQ(column, 3 + 5000 + 1);
        EXPECT_EQ(length, (int)needle.size());
        RegexFree(p);
    }
}

// Over the lines of a source: a pattern whose matches lie on one line looks for its required
// unit no further than the limit's line, one that spans lines looks beyond it.
TEST(RegexCost, RequiredUnitsAcrossTheLinesOfASource) {
    struct Row {
        const char16_t* pattern;
        std::vector<U16> lines;
        TextPos limit;
        int result;
        TextPos start;
        TextPos end;
    };
    const std::vector<U16> abc = {u"aaa", u"bbb", u"cxc"};
    // clang-format off
    const Row rows[] = {
        {u".*x", abc, {-1, -1}, 1, {2, 0}, {2, 2}},
        {u".*x", abc, {1, 3}, 0, {0, 0}, {0, 0}},
        {u".*x", abc, {2, 0}, 1, {2, 0}, {2, 2}},
        {u"b\\nc", abc, {1, 2}, 1, {1, 2}, {2, 1}},
        {u"b\\nc", abc, {1, 1}, 0, {0, 0}, {0, 0}},
        {u"a.*z", {u"a", u"bz"}, {-1, -1}, 0, {0, 0}, {0, 0}},
        {u"a.*z", {u"a", u"az"}, {-1, -1}, 1, {1, 0}, {1, 2}},
        {u"(?i)bX", abc, {-1, -1}, 0, {0, 0}, {0, 0}},
        {u"(?i)cX", abc, {-1, -1}, 1, {2, 0}, {2, 2}},
        {u"^c.", abc, {-1, -1}, 1, {2, 0}, {2, 2}},
        {u"^c.", abc, {1, 0}, 0, {0, 0}, {0, 0}},
        {u"\\n", abc, {0, 3}, 1, {0, 3}, {1, 0}},
    };
    // clang-format on
    for (const Row& r : rows) {
        for (int options : {0, REGEX_NO_OPTIMIZE}) {
            SCOPED_TRACE(Utf8(r.pattern) + " options " + std::to_string(options));
            LinesSource lines(r.lines);
            RegexProgram* p = RegexCompile(r.pattern, options);
            ASSERT_NE(p, nullptr);
            TextPos s{0, 0}, e{0, 0};
            EXPECT_EQ(RegexSearchEntry(p, lines.Source(), &s, &e, &r.limit), r.result);
            if (r.result == 1) {
                EXPECT_EQ(std::to_string(s.line) + ":" + std::to_string(s.column),
                          std::to_string(r.start.line) + ":" + std::to_string(r.start.column));
                EXPECT_EQ(std::to_string(e.line) + ":" + std::to_string(e.column),
                          std::to_string(r.end.line) + ":" + std::to_string(r.end.column));
            }
            RegexFree(p);
        }
    }
}

// The literal search picks windows many at a time: every window of every length is found.
TEST(RegexCost, LiteralSearchFindsEveryWindow) {
    std::mt19937 rng(77);
    auto pick = [&](int n) { return (int)(rng() % (unsigned)n); };
    auto fold = [](char16_t c) { return (c >= u'A' && c <= u'Z') ? (char16_t)(c + 0x20) : c; };
    for (int i = 0; i < 3000; ++i) {
        U16 text, literal;
        for (int k = 0, n = pick(90); k < n; ++k)
            text += u"abAB"[pick(pick(2) ? 2 : 4)];
        int length = 1 + pick(40);
        int at = text.empty() ? 0 : pick((int)text.size());
        literal = text.substr(at, length);
        if (literal.empty() || pick(4) == 0)
            literal = U16(1 + pick(3), u'a');
        for (int options : {0, REGEX_IGNORE_CASE}) {
            RegexProgram* p = RegexCompilePlain(literal.c_str(), options);
            ASSERT_NE(p, nullptr);
            for (int start = 0; start <= (int)text.size(); start += 1 + pick(7)) {
                SCOPED_TRACE(Utf8(literal) + " in " + Utf8(text) + " from " +
                             std::to_string(start) + " options " + std::to_string(options));
                int expect = -1;
                for (size_t w = start; expect < 0 && w + literal.size() <= text.size(); ++w) {
                    bool same = true;
                    for (size_t j = 0; same && j < literal.size(); ++j)
                        same = options ? fold(text[w + j]) == fold(literal[j])
                                       : text[w + j] == literal[j];
                    if (same)
                        expect = (int)w;
                }
                int column = -1, got = -1;
                if (RegexSearchStr(p, text.c_str(), start, &column, &got) == 1)
                    got = column;
                else
                    got = -1;
                ASSERT_EQ(got, expect);
            }
            RegexFree(p);
        }
    }
}

// ---- a carriage return before a line feed ------------------------------------------------

// Every search strategy steps over a CR LF as the matcher does: a match never begins or ends
// between the two, and the CR belongs to what comes before it.
TEST(RegexCrLf, StrategiesStepOverAPairAsTheMatcherDoes) {
    struct Row {
        const char16_t* pattern;
        const char16_t* text;
        SearchOutcome expect;
    };
    // clang-format off
    const Row rows[] = {
        {u"\\n", u"aa\r\n", {1, 3, 1, u""}},
        {u"\\W", u"aa\r\n", {1, 3, 1, u""}},
        {u"[\\n]", u"aa\r\n", {1, 3, 1, u""}},
        {u"(?S)\\s", u"aa\r\n", {1, 3, 1, u""}},
        {u"\\n|x", u"aa\r\n", {1, 3, 1, u""}},
        {u"c*\\n", u"aa\r\n", {1, 3, 1, u""}},
        {u"\\n", u"\r\n", {1, 0, 2, u""}},
        {u"\\r", u"a\rb\r\n", {1, 1, 1, u""}},
        {u"abc", u"xabc\r\n", {1, 1, 4, u""}},
        {u"abc", u"xabc\r", {1, 1, 3, u""}},
        {u"ab\\r", u"ab\r\n", {0, -1, 0, u""}},
        {u"ab\\r", u"ab\r\nab\rc", {1, 4, 3, u""}},
        {u"ab\\r\\n", u"ab\r\nc", {1, 0, 4, u""}},
        {u"ab\\r\\nc", u"ab\r\nc", {1, 0, 5, u""}},
        {u"\\r\\nc", u"ab\r\nc", {1, 2, 3, u""}},
        {u"ab\\r\\n", u"ab\nc", {0, -1, 0, u""}},
        {u"a$", u"xa\r\nb", {1, 1, 2, u""}},
    };
    // clang-format on
    for (const Row& r : rows) {
        for (int options : {0, REGEX_NO_OPTIMIZE}) {
            SCOPED_TRACE(Utf8(r.pattern) + " on " + Utf8(r.text) + " options " +
                         std::to_string(options));
            EXPECT_EQ(Show(SearchOnce(r.pattern, options, r.text)), Show(r.expect));
        }
    }
}

// A plain text matches its own units, read as the matcher steps: its CR LF matches a CR LF,
// its lone line feed only a lone one, and it neither ends nor begins inside a pair.
TEST(RegexCrLf, PlainTextsReadAPairAsTheMatcherDoes) {
    struct Row {
        const char16_t* plain;
        const char16_t* text;
        int result;
        int column;
        int length;
    };
    // clang-format off
    const Row rows[] = {
        {u"abc", u"xabc\r\n", 1, 1, 4},
        {u"ab\r", u"ab\r\n", 0, -1, 0},
        {u"ab\r", u"ab\r\nab\rc", 1, 4, 3},
        {u"a\r\nb", u"xa\r\nb", 1, 1, 4},
        {u"\r\nb", u"xa\r\nb", 1, 2, 3},
        {u"a\r\n", u"a\r\nb", 1, 0, 3},
        {u"\n", u"a\r\n", 0, -1, 0},
        {u"\n", u"a\r\nb\n", 1, 4, 1},
    };
    // clang-format on
    for (const Row& r : rows) {
        for (int options :
             {0, REGEX_IGNORE_WIDTH, REGEX_IGNORE_WIDTH | REGEX_NO_OPTIMIZE, REGEX_IGNORE_CASE}) {
            SCOPED_TRACE(Utf8(r.plain) + " in " + Utf8(r.text) + " options " +
                         std::to_string(options));
            RegexProgram* p = RegexCompilePlain(r.plain, options);
            ASSERT_NE(p, nullptr);
            int column = -1, length = -1;
            int result = RegexSearchStr(p, r.text, 0, &column, &length);
            EXPECT_EQ(result, r.result);
            if (result == 1) {
                EXPECT_EQ(column, r.column);
                EXPECT_EQ(length, r.length);
            }
            RegexFree(p);
        }
    }
}

// The optimiser on and off over texts with CR LF pairs and lone carriage returns, from every
// start column; and a plain text as literal and as a width-folded tree.
TEST(RegexCrLf, OptimiserOnAndOffAgreeOnCarriageReturns) {
    const char16_t* atoms[] = {u"a",      u"b",       u"\\r",       u"\\n",     u".",
                               u"[ab]",   u"[^a]",    u"\\W",       u"\\s",     u"[\\n]",
                               u"\\r\\n", u"(a|\\n)", u"(?:b|\\r)", u"(?S)\\s", u"[\\r\\n]",
                               u"\\l",    u"(?s:.)"};
    const char16_t* anchors[] = {u"^", u"$", u"\\b", u"\\Z", u"\\z"};
    const char16_t* quantifiers[] = {u"", u"", u"*", u"+", u"?", u"*?", u"{2}"};
    const char16_t units[] = {u'a', u'b', u'\r', u'\n'};
    std::mt19937 rng(20261216);
    auto pick = [&](int n) { return (int)(rng() % (unsigned)n); };
    int compared = 0;
    for (int i = 0; i < 3000; ++i) {
        U16 pattern;
        int n = 1 + pick(4);
        for (int k = 0; k < n; ++k) {
            if (pick(6) == 0) {
                pattern += anchors[pick(5)];
                continue;
            }
            pattern += atoms[pick(sizeof atoms / sizeof atoms[0])];
            pattern += quantifiers[pick(sizeof quantifiers / sizeof quantifiers[0])];
        }
        if (pick(5) == 0)
            pattern += U16(u"|") + atoms[pick(sizeof atoms / sizeof atoms[0])];
        for (int j = 0; j < 4; ++j) {
            U16 text;
            int len = pick(8);
            for (int k = 0; k < len; ++k)
                text += pick(3) == 0 ? U16(u"\r\n") : U16(1, units[pick(4)]);
            for (int start = 0; start <= (int)text.size(); ++start) {
                SCOPED_TRACE(Utf8(pattern) + " on \"" + Utf8(text) + "\" from " +
                             std::to_string(start));
                SearchOutcome on = SearchOnce(pattern, 0, text, start);
                SearchOutcome off = SearchOnce(pattern, REGEX_NO_OPTIMIZE, text, start);
                ASSERT_EQ(Show(on), Show(off));
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 3000 * 4);
    // plain texts: the literal search against the width-folded tree
    for (int i = 0; i < 3000; ++i) {
        U16 plain, text;
        for (int k = 0, n = 1 + pick(4); k < n; ++k)
            plain += units[pick(4)];
        for (int k = 0, n = pick(10); k < n; ++k)
            text += pick(3) == 0 ? U16(u"\r\n") : U16(1, units[pick(4)]);
        for (int start = 0; start <= (int)text.size(); ++start) {
            SCOPED_TRACE(Utf8(plain) + " in \"" + Utf8(text) + "\" from " + std::to_string(start));
            int c1 = -1, l1 = -1, c2 = -1, l2 = -1;
            RegexProgram* literal = RegexCompilePlain(plain.c_str(), 0);
            RegexProgram* tree = RegexCompilePlain(plain.c_str(), REGEX_IGNORE_WIDTH);
            int r1 = RegexSearchStr(literal, text.c_str(), start, &c1, &l1);
            int r2 = RegexSearchStr(tree, text.c_str(), start, &c2, &l2);
            RegexFree(literal);
            RegexFree(tree);
            ASSERT_EQ(r1, r2);
            if (r1 == 1) {
                ASSERT_EQ(c1, c2);
                ASSERT_EQ(l1, l2);
            }
        }
    }
}

} // namespace
