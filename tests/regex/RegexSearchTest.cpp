// Searching through text sources: lines, limits, the range tests, the strategies against the
// plain matcher, exhausted frames, and the string search functions.
#include "LinesSource.h"
#include "RegexTestUtil.h"
#include "textutil/regex/RegexProgram.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// A result of -100 with both positions at {-1,-1} means that the pattern did not compile, which
// keeps it apart from the engine's own results.
struct SourceMatch {
    int result;
    TextPos start;
    TextPos end;
};

// A limit of {-1,-1} lets a match start anywhere from the given position on.
SourceMatch SearchLines(const char16_t* pattern, int options, LinesSource& lines,
                        TextPos from = {0, 0}, TextPos limit = {-1, -1}) {
    SourceMatch m{-100, {-1, -1}, {-1, -1}};
    RegexProgram* p = RegexCompile(pattern, options);
    if (!p)
        return m;
    // The start position is passed both ways: it holds where to begin when the call is made and
    // where the match starts when it returns 1.
    m.start = from;
    m.result = RegexSearchEntry(p, lines.Source(), &m.start, &m.end, &limit);
    RegexFree(p);
    return m;
}

std::string Pos(const TextPos& p) {
    return "{" + std::to_string(p.line) + "," + std::to_string(p.column) + "}";
}

TEST(RegexSearch, PatternsRunAcrossTheLinesOfASource) {
    struct Row {
        const char16_t* pattern;
        TextPos from;
        int result;
        TextPos start;
        TextPos end;
    };
    // clang-format off
    const Row rows[] = {
        {u"b\\nc", {0, 0}, 1, {0, 1}, {1, 1}},
        {u"^c", {0, 0}, 1, {1, 0}, {1, 1}},
        {u"b$", {0, 0}, 1, {0, 1}, {0, 2}},
        {u"d\\z", {0, 0}, 0, {0, 0}, {0, 0}},
        {u"f\\z", {0, 0}, 1, {2, 2}, {2, 3}},
        {u"\\Z", {0, 0}, 1, {2, 3}, {2, 3}},
        {u"(?<=b\\n)c", {0, 0}, 1, {1, 0}, {1, 1}},
        {u"(b\\ncd\\nd)e", {0, 0}, 1, {0, 1}, {2, 2}},
        {u"(\\w)\\n\\1", {0, 0}, 1, {1, 1}, {2, 1}},
        {u"\\n", {1, 2}, 1, {1, 2}, {2, 0}},
        {u"abc|ef", {0, 1}, 1, {2, 1}, {2, 3}},
        {u"\\Aa", {0, 1}, 0, {0, 0}, {0, 0}},
        {u"\\bc", {0, 0}, 1, {1, 0}, {1, 1}},
        {u"[a-f]{3}", {0, 0}, 1, {2, 0}, {2, 3}},
        {u".+", {0, 2}, 1, {1, 0}, {1, 2}},
    };
    // clang-format on
    LinesSource lines({u"ab", u"cd", u"def"});
    for (const Row& r : rows) {
        // Running each row with and without optimization ties the search strategies to the same
        // expected values.
        for (int options : {0, REGEX_NO_OPTIMIZE}) {
            SCOPED_TRACE(Utf8(r.pattern) + " options=" + std::to_string(options));
            SourceMatch m = SearchLines(r.pattern, options, lines, r.from);
            EXPECT_EQ(m.result, r.result);
            // Positions are compared for a match alone; the ones in rows with result 0 are
            // fillers.
            if (r.result == 1) {
                EXPECT_EQ(Pos(m.start), Pos(r.start));
                EXPECT_EQ(Pos(m.end), Pos(r.end));
            }
        }
    }
}

TEST(RegexSearch, SkipTableCandidatesGoOnAcrossLines) {
    LinesSource lines({u"xabcq", u"abc", u"def"});
    for (int options : {0, REGEX_NO_OPTIMIZE, REGEX_IGNORE_CASE}) {
        SCOPED_TRACE(options);
        RegexProgram* p = RegexCompile(u"abc\\nde", options);
        ASSERT_NE(p, nullptr);
        // The mode is checked for the plain options alone, since the other two sets may select
        // another strategy; the match found must be the same for all three.
        if (options == 0) {
            EXPECT_EQ(p->mode, 3);
        }
        ASSERT_EQ(RegexSearchSource(p, lines.Source()), 1);
        TextPos s, e;
        RegexGetLastMatch(p, &s, &e);
        EXPECT_EQ(Pos(s), Pos(TextPos{1, 0}));
        EXPECT_EQ(Pos(e), Pos(TextPos{2, 2}));
        RegexFree(p);
    }
}

// The group takes "b", the break and "c" from {0,1} to {1,1}, and the reference repeats these from
// {1,1} to {2,1}. The comparison therefore crosses a line end on both sides.
TEST(RegexSearch, BackReferenceReadsAGroupThatSpansLines) {
    LinesSource lines({u"xb", u"cb", u"c"});
    RegexProgram* p = RegexCompile(u"(b\\nc)\\1", 0);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(RegexSearchSource(p, lines.Source()), 1);
    TextPos s, e;
    RegexGetLastMatch(p, &s, &e);
    EXPECT_EQ(Pos(s), Pos(TextPos{0, 1}));
    EXPECT_EQ(Pos(e), Pos(TextPos{2, 1}));
    // The length of a group that spans lines counts the break as one unit: 'b', break, 'c' make 3.
    EXPECT_EQ(RegexGetCapture(p, 1)->length, 3);
    RegexFree(p);
}

// The limit is inclusive and bounds the start, not the end: with limit 3, "bcd" in "aaabcd" starts
// at 3 and is found though it ends at 6, while one more 'a' moves the start to 4 and the result to
// 0. The patterns differ in how they begin, so that the bound is checked for literals, classes,
// alternatives, assertions and repeats.
TEST(RegexSearch, LimitIsTheLastPositionWhereAMatchMayStart) {
    struct Row {
        const char16_t* pattern;
        const char16_t* text;
        int limitColumn;
        int result;
    };
    // clang-format off
    const Row rows[] = {
        {u"b", u"aaab", 3, 1}, {u"b", u"aaaab", 3, 0},
        {u"bcd", u"aaabcd", 3, 1}, {u"bcd", u"aaaabcd", 3, 0},
        {u"[b]", u"aaab", 3, 1}, {u"[b]", u"aaaab", 3, 0},
        {u"b|c", u"aaac", 3, 1}, {u"b|c", u"aaaac", 3, 0},
        {u"\\bb", u"aaa b", 3, 0}, {u"\\bb", u"aa b", 3, 1},
        {u"x*b", u"aaab", 3, 1}, {u"x*b", u"aaaab", 3, 0},
        {u"^b", u"a\nb", 2, 1}, {u"^b", u"aa\nb", 2, 0},
    };
    // clang-format on
    for (const Row& r : rows) {
        for (int options : {0, REGEX_NO_OPTIMIZE}) {
            SCOPED_TRACE(Utf8(r.pattern) + " in " + Utf8(r.text) +
                         " options=" + std::to_string(options));
            RegexProgram* p = RegexCompile(r.pattern, options);
            ASSERT_NE(p, nullptr);
            RegexTextSource src;
            RegexInitStrSource(&src, r.text);
            TextPos s{0, 0}, e{0, 0}, limit{0, r.limitColumn};
            EXPECT_EQ(RegexSearchEntry(p, &src, &s, &e, &limit), r.result);
            RegexFree(p);
        }
    }
}

TEST(RegexSearch, RangeTestsAskTheSource) {
    LinesSource lines({u"abcd", u"efgh", u"ijkl"});
    lines.Select(TextPos{0, 1}, TextPos{2, 2});
    struct Row {
        const char16_t* pattern;
        int result;
        TextPos start;
    };
    // clang-format off
    const Row rows[] = {
        {u"\\=A.", 1, {0, 1}},
        {u".\\=z", 1, {2, 1}},
        {u"\\=^.", 1, {0, 1}},
        {u"\\=^e", 1, {1, 0}},
        {u".\\=$", 1, {0, 3}},
        {u"h\\=$", 1, {1, 3}},
        {u"\\=Ae", 0, {0, 0}},
    };
    // clang-format on
    for (const Row& r : rows) {
        SCOPED_TRACE(Utf8(r.pattern));
        SourceMatch m = SearchLines(r.pattern, 0, lines);
        EXPECT_EQ(m.result, r.result);
        if (r.result == 1) {
            EXPECT_EQ(Pos(m.start), Pos(r.start));
        }
    }
}

// With two equal alternatives for each of 40 letters there are 2^40 ways to reach the 'c', and all
// fail at \b because an 'x' follows. Callers must be able to tell this result from 0, so the
// source search, the string search and the yes-or-no test are all checked for it.
TEST(RegexSearch, TooComplexIsReportedNotTakenForNoMatch) {
    // alternatives that multiply before a 'c' that ends no word
    const std::u16string text = std::u16string(40, u'a') + u"cx";
    RegexProgram* p = RegexCompile(u"(a|a)*c\\b", 0);
    ASSERT_NE(p, nullptr);
    RegexTextSource src;
    RegexInitStrSource(&src, text.c_str());
    EXPECT_EQ(RegexSearchSource(p, &src), REGEX_TOO_COMPLEX);
    int column = -1, length = -1;
    EXPECT_EQ(RegexSearchStr(p, text.c_str(), 0, &column, &length), REGEX_TOO_COMPLEX);
    // Giving up still sets the length to 0, so the -1 from before the call does not remain.
    EXPECT_EQ(length, 0);
    EXPECT_EQ(RegexTestStr(p, text.c_str()), REGEX_TOO_COMPLEX);
    // the program stays usable
    EXPECT_EQ(RegexTestStr(p, u"aaac"), 1);
    RegexFree(p);
    // a possessive repeat leaves no choice points behind
    p = RegexCompile(u"(?:a)*+c", 0);
    ASSERT_NE(p, nullptr);
    // 40000 repeats would far exceed what the 40 letters above already exhaust if each one kept a
    // way back.
    EXPECT_EQ(RegexTestStr(p, (std::u16string(40000, u'a') + u"c").c_str()), 1);
    RegexFree(p);
}

// Without a program the string search returns -1 but the test returns 0, so the two are not
// interchangeable in a caller that checks for errors.
TEST(RegexSearch, StringSearchEdges) {
    int column = 7, length = 7;
    EXPECT_EQ(RegexSearchStr(nullptr, u"a", 0, &column, &length), -1);
    EXPECT_EQ(RegexTestStr(nullptr, u"a"), 0);
    RegexProgram* p = RegexCompile(u"a", 0);
    ASSERT_NE(p, nullptr);
    // Starting at 1 passes over the 'a' at column 0, and the reported column counts from the start
    // of the text, not from the start column.
    EXPECT_EQ(RegexSearchStr(p, u"abca", 1, &column, &length), 1);
    EXPECT_EQ(column, 3);
    EXPECT_EQ(length, 1);
    TextPos s, e;
    RegexGetLastMatch(p, &s, &e);
    EXPECT_EQ(Pos(s), Pos(TextPos{0, 3}));
    EXPECT_EQ(Pos(e), Pos(TextPos{0, 4}));
    // A negative start column is not taken as 0: the text begins with 'a', yet the result is 0 and
    // the length is cleared.
    EXPECT_EQ(RegexSearchStr(p, u"abc", -1, &column, &length), 0);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(RegexTestStr(p, u"bbb"), 0);
    RegexFree(p);
    p = RegexCompile(u"$", 0);
    // A start column equal to the text length is valid and lets an empty match be found at the
    // end.
    EXPECT_EQ(RegexSearchStr(p, u"abc", 3, &column, &length), 1);
    EXPECT_EQ(column, 3);
    RegexFree(p);
}

// The same 200 units get mode 3 as a plain text and mode 2 as a pattern, and both programs must
// find them at column 2, after the "zz".
TEST(RegexSearch, PlainTextsAreSearchedAsLiterals) {
    std::u16string longText;
    for (int i = 0; i < 200; ++i)
        longText += (char16_t)(u'a' + i % 7);
    RegexProgram* plain = RegexCompilePlain(longText.c_str(), 0);
    RegexProgram* pattern = RegexCompile(longText.c_str(), 0);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(pattern, nullptr);
    EXPECT_EQ(plain->mode, 3);
    EXPECT_EQ(pattern->mode, 2);
    std::u16string hay = u"zz" + longText + u"zz";
    int column, length;
    EXPECT_EQ(RegexSearchStr(plain, hay.c_str(), 0, &column, &length), 1);
    EXPECT_EQ(column, 2);
    EXPECT_EQ(length, 200);
    EXPECT_EQ(RegexSearchStr(pattern, hay.c_str(), 0, &column, &length), 1);
    EXPECT_EQ(column, 2);
    RegexFree(plain);
    RegexFree(pattern);

    // An empty text finds nothing with options 0 but gives an empty match at column 0 when width
    // is ignored. Pattern characters such as '.', '(' and "\\E" stand for themselves here. Columns
    // and lengths are UTF-16 units, so the 'x' after the emoji is at 2, and "a\r\nb" has length 4
    // with CR and LF counted apart.
    struct Row {
        const char16_t* text;
        int options;
        const char16_t* hay;
        int result;
        int column;
        int length;
    };
    // clang-format off
    const Row rows[] = {
        {u"", 0, u"abc", 0, -1, 0},
        {u"", REGEX_IGNORE_WIDTH, u"abc", 1, 0, 0},
        {u"a.b", 0, u"axb a.b", 1, 4, 3},
        {u"A.b", REGEX_IGNORE_CASE, u"axb a.B", 1, 4, 3},
        {u"\uff21b", REGEX_IGNORE_CASE, u"\uff41B", 1, 0, 2},
        {u"a\\Eb(", REGEX_IGNORE_WIDTH, u"\uff41\\Eb(", 1, 0, 5},
        {u"x", 0, u"\U0001F600x", 1, 2, 1},
        {u"a\r\nb", 0, u"xa\r\nb", 1, 1, 4},
    };
    // clang-format on
    for (const Row& r : rows) {
        SCOPED_TRACE(Utf8(r.text) + " options=" + std::to_string(r.options));
        RegexProgram* p = RegexCompilePlain(r.text, r.options);
        ASSERT_NE(p, nullptr);
        int c = -1, l = -1;
        EXPECT_EQ(RegexSearchStr(p, r.hay, 0, &c, &l), r.result);
        if (r.result == 1) {
            EXPECT_EQ(c, r.column);
            EXPECT_EQ(l, r.length);
        }
        RegexFree(p);
    }
}

// The unoptimized program serves as the reference, so no expected values are listed. A new
// strategy is covered by adding a pattern that selects it.
TEST(RegexSearch, StrategiesAgreeWithThePlainMatcherAtEveryStart) {
    const char16_t* patterns[] = {u"abc",   u"a",      u"[bc]",  u"b|c",  u"^b",
                                  u"\\bb",  u"(?=bc)", u"ab|ac", u"(ab)", u"\\Qbc",
                                  u"b\\nc", u"(?>ab)", u".c",    u"\\d+", u"c$"};
    const char16_t* texts[] = {u"abcabc", u"ab\nbc\r\nabc", u"\U0001F600bc\U0001F600abc", u"b1 c22",
                               u"aaaa"};
    for (const char16_t* pat : patterns) {
        for (int options : {0, REGEX_IGNORE_CASE, REGEX_IGNORE_WIDTH}) {
            RegexProgram* fast = RegexCompile(pat, options);
            RegexProgram* slow = RegexCompile(pat, options | REGEX_NO_OPTIMIZE);
            ASSERT_NE(fast, nullptr);
            ASSERT_NE(slow, nullptr);
            for (const char16_t* text : texts) {
                std::u16string t(text);
                // The start goes up to and including the text length, and it also falls between
                // the halves of a surrogate pair and between CR and LF, where a fast scan could
                // easily differ from the plain matcher.
                for (int start = 0; start <= (int)t.size(); ++start) {
                    // The limits mean none, this very position, and two units on, which near the
                    // end lies beyond the text.
                    for (int limit : {-1, start, start + 2}) {
                        SCOPED_TRACE(Utf8(pat) + " in " + Utf8(t) + " from " +
                                     std::to_string(start) + " limit " + std::to_string(limit));
                        RegexTextSource src;
                        RegexInitStrSource(&src, text);
                        TextPos lim{limit < 0 ? -1 : 0, limit};
                        // Both calls overwrite their start, so each program gets its own pair of
                        // positions.
                        TextPos s1{0, start}, e1{0, 0}, s2{0, start}, e2{0, 0};
                        int r1 = RegexSearchEntry(fast, &src, &s1, &e1, &lim);
                        int r2 = RegexSearchEntry(slow, &src, &s2, &e2, &lim);
                        ASSERT_EQ(r1, r2);
                        if (r1 == 1) {
                            EXPECT_EQ(Pos(s1), Pos(s2));
                            EXPECT_EQ(Pos(e1), Pos(e2));
                        }
                    }
                }
            }
            RegexFree(fast);
            RegexFree(slow);
        }
    }
}

// Each round compiles, searches and frees its own program, so the threads share no more than what
// the engine keeps for itself. The patterns use different features: classes, groups and case
// folding in one, lookbehind and counted repeats in the other.
TEST(RegexSearch, TwoThreadsCompileAndSearchAtOnce) {
    auto work = [](const char16_t* pattern, const char16_t* text, int* found) {
        for (int i = 0; i < 300; ++i) {
            RegexProgram* p = RegexCompile(pattern, REGEX_IGNORE_CASE);
            int c, l;
            if (p && RegexSearchStr(p, text, 0, &c, &l) == 1)
                ++*found;
            RegexFree(p);
        }
    };
    int a = 0, b = 0;
    std::thread t1(work, u"(\\w+)@(\\w+)\\.com", u"mail: Foo@Bar.com", &a);
    std::thread t2(work, u"(?<=x)y+|z{2,}", u"aaxyyzzz", &b);
    // The counters are plain ints, each written by one thread; joining first is what makes reading
    // them here well defined.
    t1.join();
    t2.join();
    EXPECT_EQ(a, 300);
    EXPECT_EQ(b, 300);
}

} // namespace

namespace {

// The scan passes over units by the start map alone, so the map must hold every unit at which
// the first node can match.
TEST(RegexSearch, StartMapHoldsEveryUnitThatMayBeginAMatch) {
    const char16_t* patterns[] = {u"a",
                                  u"\uff41x",
                                  u"\u6771\u4eac",
                                  u"[a-c]",
                                  u"[^a-c]",
                                  u"[\u3041-\u3093x]",
                                  u"\\d",
                                  u"\\D",
                                  u"[\uff21-\uff3a]",
                                  u"\\s",
                                  u"[^\\w]",
                                  u"~",
                                  u"\u6771|\u5927|a",
                                  u"[^\u3042]"};
    for (const char16_t* pat : patterns) {
        for (int options :
             {0, REGEX_IGNORE_CASE, REGEX_IGNORE_WIDTH, REGEX_IGNORE_CASE | REGEX_IGNORE_WIDTH}) {
            SCOPED_TRACE(Utf8(pat) + " options=" + std::to_string(options));
            RegexProgram* p = RegexCompile(pat, options);
            ASSERT_NE(p, nullptr);
            // Mode 2 compares the first unit with firstChar and mode 5 tests it against
            // firstClass. A pattern that got another mode would leave the check below without a
            // rule to compare with.
            ASSERT_TRUE(p->mode == 2 || p->mode == 5) << p->mode;
            ASSERT_NE(p->startMap, nullptr);
            int wrong = 0;
            for (uint32_t u = 1; u < 65536; ++u) {
                // CR and the surrogates are left out of the comparison, so the test makes no
                // promise about their bits in the map.
                if (u == '\r' || (u >= 0xD800 && u <= 0xDFFF))
                    continue;
                // In mode 2 the unit is folded with the program's own flags before it is compared,
                // so firstChar has to be stored in folded form.
                bool may = p->mode == 2 ? RegexFold(u, p->strategyFlags) == p->firstChar
                                        : RegexClassTest(p->firstClass, u);
                // The map has one bit per unit, eight to a byte: 'a' is 97, so it is bit 1 of byte
                // 12.
                bool mapped = (p->startMap[u >> 3] >> (u & 7)) & 1;
                // The check goes one way. A unit marked without need costs a failed attempt, but
                // one that is missing would make the scan pass over a match.
                if (may && !mapped)
                    ++wrong;
            }
            EXPECT_EQ(wrong, 0);
            RegexFree(p);
        }
    }
}

} // namespace

namespace {

// The second argument of the simple compile decides the case rule: 1 lets "AB" match "ab", 0 does
// not.
TEST(RegexSearch, ProgramHoldersAndLastMatch) {
    RegexProgram* p = RegexCompileSimple(u"AB", 1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(RegexTestStr(p, u"xab"), 1);
    RegexFree(p);
    p = RegexCompileSimple(u"AB", 0);
    EXPECT_EQ(RegexTestStr(p, u"xab"), 0);
    TextPos s{5, 5}, e{5, 5};
    RegexGetLastMatch(p, &s, &e);
    // A program that has not matched yet reports {-1,-1} and overwrites what the caller's
    // positions held.
    EXPECT_EQ(Pos(s), Pos(TextPos{-1, -1}));
    TextPos a{3, 1}, b{4, 2};
    // A last match set from outside is returned unchanged, even one on lines that were never
    // searched.
    RegexSetLastMatch(p, &a, &b);
    RegexGetLastMatch(p, &s, &e);
    EXPECT_EQ(Pos(s), Pos(a));
    EXPECT_EQ(Pos(e), Pos(b));
    ReleaseRegex(&p);
    EXPECT_EQ(p, nullptr);
    // The first release set the pointer to null, so a second one does nothing; a null address is
    // accepted too.
    ReleaseRegex(&p);
    ReleaseRegex(nullptr);
    RegexFree(nullptr);
    EXPECT_EQ(RegexGetGroupCount(nullptr), 0);
    EXPECT_EQ(RegexGetCapture(nullptr, 1), nullptr);
    EXPECT_EQ(RegexSearchSource(nullptr, nullptr), 0);
}

} // namespace
