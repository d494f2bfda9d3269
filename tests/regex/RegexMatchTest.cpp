// The pattern language case by case: pattern x options x text -> result, span and captures,
// each row also without the optimiser; and the patterns that must not compile.
#include "RegexTestUtil.h"

#include <gtest/gtest.h>

namespace {

constexpr int I = REGEX_IGNORE_CASE;
constexpr int W = REGEX_IGNORE_WIDTH;

// One search and its expected outcome. Rows are initialised by position, so a change in the order
// of these fields would shift the meaning of the values in the table.
struct MatchCase {
    // The compiler resolves its own escapes first: "\\n" in a row reaches the engine as a
    // backslash and an n, while "\n" would put a newline character into the pattern itself.
    const char16_t* pattern;
    // The row's own options only. The test adds REGEX_NO_OPTIMIZE in a second run, so a row has no
    // need to name it.
    int options;
    const char16_t* text;
    int result; // 1 match, 0 none
    // Counted in UTF-16 units from the start of the whole text, not of the line: ^b on "a\nb"
    // gives 2. A row without a match must hold -1, because the column is compared in that case
    // too. After \K the column is that of the remaining part, so ab\Kcd on "xabcd" gives 3.
    int column;
    // Also in UTF-16 units, so a character outside the basic plane counts as two: \U0001F600b has
    // length 3. A line break written as \r\n counts as two as well, which makes a\nb on "a\r\nb" 4
    // long. Lookaround adds nothing: a(?=b) has length 1.
    int length;
    // One field per recorded group, with "-" for a group that took no part and an empty field for
    // one that matched nothing: (a|ab)(c|bcd)(d*) on "abcd" gives "a|bcd|". An empty string also
    // serves patterns without groups. The row with eleven groups lists ten fields, since the
    // eleventh is not recorded.
    const char16_t* captures; // "a|b|-"; nullptr: not checked
};

// clang-format off
const MatchCase kCases[] = {
    // literals, strings and the skip-table search
    {u"abc", 0, u"xxabcx", 1, 2, 3, u""},
    {u"abc", 0, u"ababx", 0, -1, 0, nullptr},
    {u"ab", 0, u"aab", 1, 1, 2, u""},
    {u"a)", 0, u"a)", 1, 0, 2, u""},
    {u"a]}", 0, u"xa]}", 1, 1, 3, u""},
    {u"", 0, u"abc", 1, 0, 0, u""},
    {u"", 0, u"", 1, 0, 0, u""},
    {u"\U0001F600b", 0, u"a\U0001F600b", 1, 1, 3, u""},
    {u"c\U0001F600", 0, u"abc\U0001F600", 1, 2, 3, u""},
    // any character, line starts and ends
    {u"a.c", 0, u"a\nc abc", 1, 4, 3, u""},
    {u"(?s)a.c", 0, u"a\nc", 1, 0, 3, u""},
    {u"a.c", 0, u"a\U0001F600c", 1, 0, 4, u""},
    {u"^b", 0, u"a\nb", 1, 2, 1, u""},
    {u"^b", 0, u"ab", 0, -1, 0, nullptr},
    {u"a$", 0, u"xa\r\nb", 1, 1, 2, u""},
    {u"a$", 0, u"ab", 0, -1, 0, nullptr},
    {u"b$", 0, u"ab", 1, 1, 1, u""},
    {u"a\\nb", 0, u"a\r\nb", 1, 0, 4, u""},
    {u"^$", 0, u"a\n\nb", 1, 2, 0, u""},
    {u"\\Aa", 0, u"aa", 1, 0, 1, u""},
    {u"\\Ab", 0, u"ab", 0, -1, 0, nullptr},
    {u"\\Z", 0, u"a\n", 1, 1, 0, u""},
    {u"a\\n\\Z", 0, u"a\n", 0, -1, 0, nullptr},
    {u"a\\z", 0, u"a\n", 0, -1, 0, nullptr},
    {u"a\\z", 0, u"ba", 1, 1, 1, u""},
    {u"\\bfoo\\b", 0, u"afoo foo", 1, 5, 3, u""},
    {u"\\Boo", 0, u"oo foo", 1, 4, 2, u""},
    {u"\\b", 0, u"  x", 1, 2, 0, u""},
    // classes
    {u"[abc]+", 0, u"xxbcaz", 1, 2, 3, u""},
    {u"[^abc]", 0, u"ab\nd", 1, 3, 1, u""},
    {u"[]a]+", 0, u"x]a]", 1, 1, 3, u""},
    {u"[^]]", 0, u"]]x", 1, 2, 1, u""},
    {u"[a-c-e]+", 0, u"x-eb", 1, 1, 3, u""},
    {u"[-a]+", 0, u"b-a", 1, 1, 2, u""},
    {u"[a-]+", 0, u"b-a", 1, 1, 2, u""},
    {u"[\\d]+", 0, u"ab12", 1, 2, 2, u""},
    {u"[\\D]+", 0, u"12ab\n", 1, 2, 2, u""},
    {u"[^\\D]+", 0, u"ab\n12", 1, 3, 2, u""},
    {u"[\\w.]+", 0, u"  a_1.b ", 1, 2, 5, u""},
    {u"[\\s]", 0, u"a\nb c", 1, 3, 1, u""},
    {u"(?S)[\\s]", 0, u"a\nb c", 1, 1, 1, u""},
    {u"[\\l]", 0, u"ab\rc", 1, 2, 1, u""},
    {u"[\\n]", 0, u"ab\nc", 1, 2, 1, u""},
    {u"[[:digit:]]+", 0, u"ab123", 1, 2, 3, u""},
    {u"[[:alpha:]]+", 0, u"12abZ3", 1, 2, 3, u""},
    {u"[[:upper:]]+", I, u"12abZ3", 1, 2, 3, u""},
    {u"[[:upper:]]+", 0, u"12abZ3", 1, 4, 1, u""},
    {u"[[:ascii:]]+", 0, u"\u3042a\u3044", 1, 1, 1, u""},
    {u"[\u3041-\u3093]+", 0, u"ab\u3042\u3044c", 1, 2, 2, u""},
    {u"[\U0001F600-\U0001F64F]", 0, u"a\U0001F601", 1, 1, 2, u""},
    {u"[^a]", 0, u"a\U0001F601", 1, 1, 2, u""},
    {u"[a-z]+", I, u"12ABc", 1, 2, 3, u""},
    {u"\\d+", 0, u"ab\u0661123", 1, 3, 3, u""},
    {u"\\D", 0, u"12\n3a", 1, 2, 1, u""},
    {u"\\w+", 0, u"--a_9--", 1, 2, 3, u""},
    {u"\\W", 0, u"a_\u3042", 1, 2, 1, u""},
    {u"\\s\\S", 0, u"a \nb c", 1, 1, 2, u""},
    {u"\\l+", 0, u"a\t\r\n b", 1, 1, 4, u""},
    {u"\\t\\f\\r", 0, u"x\t\f\ry", 1, 1, 3, u""},
    // hexadecimal codes
    {u"\\x41", 0, u"zA", 1, 1, 1, u""},
    {u"\\x{263a}", 0, u"\u263a", 1, 0, 1, u""},
    {u"\\x{1F600}", 0, u"a\U0001F600", 1, 1, 2, u""},
    {u"\\x-1", 0, u"-1\u0001", 0, -1, 0, nullptr},
    {u"\\x{4.}", 0, u"4.", 0, -1, 0, nullptr},
    {u"\\x{110000}", 0, u"a", 0, -1, 0, nullptr},
    // escapes that stand for themselves
    {u"\\0\\e\\.", 0, u"x0e.", 1, 1, 3, u""},
    {u"\\=x", 0, u"a=x", 1, 1, 2, u""},
    {u"\\Qa.b\\E", 0, u"axb a.b", 1, 4, 3, u""},
    {u"\\Qa.b", 0, u"axb a.b", 1, 4, 3, u""},
    {u"\\Q\\E", 0, u"abc", 1, 0, 0, u""},
    {u"\\Qab\\E+", 0, u"abbb", 1, 0, 4, u""},
    {u"\\Q(?*\\E", 0, u"x(?*", 1, 1, 3, u""},
    // repeats
    {u"a{3}", 0, u"aaaa", 1, 0, 3, u""},
    {u"a{3}", 0, u"aa", 0, -1, 0, nullptr},
    {u"a{2,4}", 0, u"aaaaa", 1, 0, 4, u""},
    {u"a{2,4}?", 0, u"aaaa", 1, 0, 2, u""},
    {u"a{3,}", 0, u"aaaaaaa", 1, 0, 7, u""},
    {u"a{,2}", 0, u"aaa", 1, 0, 2, u""},
    {u"a{ 1 , 2 }", 0, u"aaa", 1, 0, 2, u""},
    {u"a{0}", 0, u"aaa", 1, 0, 0, u""},
    {u"ba{0,0}", 0, u"ba", 1, 0, 1, u""},
    {u"ba{}", 0, u"ba", 1, 0, 1, u""},
    {u"(a){0}b", 0, u"ab", 1, 1, 1, u"-"},
    {u"(a){2}", 0, u"aa", 1, 0, 2, u"a"},
    {u"(a|b){3}", 0, u"abba", 1, 0, 3, u"b"},
    {u"a*", 0, u"baaa", 1, 0, 0, u""},
    {u"a+", 0, u"baaa", 1, 1, 3, u""},
    {u"a+?", 0, u"baaa", 1, 1, 1, u""},
    {u"a*?b", 0, u"aab", 1, 0, 3, u""},
    {u"a??b", 0, u"ab", 1, 0, 2, u""},
    {u"ba?", 0, u"ba", 1, 0, 2, u""},
    {u"ba??", 0, u"ba", 1, 0, 1, u""},
    {u"(ab)+", 0, u"xababa", 1, 1, 4, u"ab"},
    {u"(a?)*b", 0, u"aab", 1, 0, 3, u""},
    {u"(|a)*b", 0, u"aab", 1, 0, 3, u""},
    {u"(?:a*)*b", 0, u"aab", 1, 0, 3, u""},
    {u"(?:a*)+b", 0, u"b", 1, 0, 1, u""},
    {u"(?:a|b)*c", 0, u"ababc", 1, 0, 5, u""},
    {u"a(?#note)*", 0, u"aaa", 1, 0, 3, u""},
    {u"(?#(nested))ab", 0, u"xab", 1, 1, 2, u""},
    // possessive repeats
    {u"a++b", 0, u"aaab", 1, 0, 4, u""},
    {u"a++a", 0, u"aaaa", 0, -1, 0, nullptr},
    {u"a*+a", 0, u"aaaa", 0, -1, 0, nullptr},
    {u"a?+a", 0, u"a", 0, -1, 0, nullptr},
    {u"a{2,3}+", 0, u"aaaa", 1, 0, 3, u""},
    {u"a{2}+", 0, u"a", 0, -1, 0, nullptr},
    {u"(a|ab)++c", 0, u"abc", 0, -1, 0, nullptr},
    {u"(?:a?)*+b", 0, u"aab", 1, 0, 3, u""},
    // alternation
    {u"a|b|c", 0, u"xxc", 1, 2, 1, u""},
    {u"abc|abd", 0, u"xabd", 1, 1, 3, u""},
    {u"ab|ac|ad", 0, u"xad", 1, 1, 2, u""},
    {u"(a|ab)(c|bcd)(d*)", 0, u"abcd", 1, 0, 4, u"a|bcd|"},
    {u"a|", 0, u"b", 1, 0, 0, u""},
    {u"|a", 0, u"a", 1, 0, 0, u""},
    {u"x(?:a|b|)y", 0, u"xy", 1, 0, 2, u""},
    {u"(?:cat|dog)s", 0, u"dogcats", 1, 3, 4, u""},
    // groups, names and back references
    {u"(a)(b)?", 0, u"a", 1, 0, 1, u"a|-"},
    {u"(?:a)(b)", 0, u"ab", 1, 0, 2, u"b"},
    {u"(?<y>\\d+)-(?'m'\\d+)-(?P<d>\\d+)", 0, u"on 2024-05-06", 1, 3, 10, u"2024|05|06"},
    {u"(\\w+)\\s\\1", 0, u"hello hello", 1, 0, 11, u"hello"},
    {u"(a)\\1", I, u"aA", 1, 0, 2, u"a"},
    {u"(a)\\1", 0, u"aA", 0, -1, 0, nullptr},
    {u"(a)\\g1\\g{1}\\g-1\\g{-1}", 0, u"aaaaa", 1, 0, 5, u"a"},
    {u"(?<n>a)\\k<n>\\k'n'", 0, u"baaa", 1, 1, 3, u"a"},
    {u"\\k<none>a|b", 0, u"ab", 1, 1, 1, u""},
    {u"(a)|b\\1", 0, u"b", 0, -1, 0, nullptr},
    {u"\\2(a)", 0, u"a", 0, -1, 0, nullptr},
    {u"(a)\\12", 0, u"aa2", 1, 0, 3, u"a"},
    {u"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)\\10", 0, u"abcdefghijj", 1, 0, 11,
     u"a|b|c|d|e|f|g|h|i|j"},
    {u"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)\\1", 0, u"abcdefghijka", 1, 0, 12,
     u"a|b|c|d|e|f|g|h|i|j"},
    {u"(a|b\\1)+", 0, u"abab", 1, 0, 3, u"ba"},
    {u"()\\1a", 0, u"a", 1, 0, 1, u""},
    // lookaround and atomic groups
    {u"(?=(a))", 0, u"ba", 1, 1, 0, u"a"},
    {u"(?!abc)abd", 0, u"abd", 1, 0, 3, u""},
    {u"(?!abc)ab.", 0, u"abcabd", 1, 3, 3, u""},
    {u"a(?=b)", 0, u"acab", 1, 2, 1, u""},
    {u"(?<=ab)c", 0, u"abc", 1, 2, 1, u""},
    {u"(?<=ab)c", 0, u"bc", 0, -1, 0, nullptr},
    {u"(?<!a)b", 0, u"abcb", 1, 3, 1, u""},
    {u"(?<!a)b", 0, u"b", 1, 0, 1, u""},
    {u"(?<=a|b)c", 0, u"xbc", 1, 2, 1, u""},
    {u"(?<=\\d{3})x", 0, u"12x123x", 1, 6, 1, u""},
    {u"(?<=\\n)b", 0, u"a\r\nb", 1, 3, 1, u""},
    {u"(?<=a\\n)b", 0, u"a\r\nb", 1, 3, 1, u""},
    {u"(?<=\U0001F600)b", 0, u"\U0001F600b", 1, 2, 1, u""},
    {u"(?>a+)b", 0, u"aab", 1, 0, 3, u""},
    {u"(?>a+)a", 0, u"aaa", 0, -1, 0, nullptr},
    {u"(?>(a))b", 0, u"ab", 1, 0, 2, u"a"},
    {u"\\d+(?=\u5186)", 0, u"5\u500b 300\u5186", 1, 3, 3, u""},
    // \K and the options
    {u"ab\\Kcd", 0, u"xabcd", 1, 3, 2, u""},
    {u"(?i)HELLO", 0, u"say hello", 1, 4, 5, u""},
    {u"a(?i)b", 0, u"aB AB", 1, 0, 2, u""},
    {u"(?i:a)b", 0, u"AB Ab", 1, 3, 2, u""},
    {u"(?i)a(?-i)b", 0, u"AB Ab", 1, 3, 2, u""},
    {u"((?i)a)b", 0, u"AB Ab", 1, 3, 2, u"A"},
    {u"a(?i)b|c", 0, u"C", 1, 0, 1, u""},
    {u"(?w)\uff21", 0, u"xA", 1, 1, 1, u""},
    {u"(?s-s).", 0, u"\na", 1, 1, 1, u""},
    // conditionals
    {u"(a)(?(1)b|c)", 0, u"ab", 1, 0, 2, u"a"},
    {u"(a)?(?(1)b|c)", 0, u"c", 1, 0, 1, u"-"},
    {u"(a)?x(?(1)b|c)", 0, u"xc axb", 1, 0, 2, u"-"},
    {u"(\\()?\\d+(?(1)\\))", 0, u"(12) 34", 1, 0, 4, u"("},
    {u"(?<q>')?x(?(<q>)')", 0, u"'x'", 1, 0, 3, u"'"},
    {u"(?(?=a)ab|cd)", 0, u"xcd ab", 1, 1, 2, u""},
    {u"(?(?!a)cd|ab)", 0, u"xab", 1, 1, 2, u""},
    {u"(?(?<=x)a|b)", 0, u"ya xa", 1, 4, 1, u""},
    {u"(?(1)a|b|c)", 0, u"c", 1, 0, 1, nullptr},
    {u"(a)(?(1)b)", 0, u"ab", 1, 0, 2, u"a"},
    {u"(?(R)a|b)", 0, u"ab", 1, 1, 1, u""},
    // recursion and calls
    {u"\\((?:[^()]|(?R))*\\)", 0, u"x(a(b)c)", 1, 1, 7, u""},
    {u"(a(?1)?b)", 0, u"xaaabbb", 1, 1, 6, u"aaabbb"},
    {u"(?<p>x)(?&p)", 0, u"xx", 1, 0, 2, u"x"},
    {u"(a|b)(?1)", 0, u"ab", 1, 0, 2, u"a"},
    {u"(?2)a", 0, u"a", 0, -1, 0, nullptr},
    {u"(?1)(a)", 0, u"aa", 1, 0, 2, u"a"},
    {u"^(a(?1)?)$", 0, u"aaa", 1, 0, 3, u"aaa"},
    {u"(a(?(R1)b|c))(?1)", 0, u"acab", 1, 0, 4, u"ac"},
    // case and width folding
    {u"\uff21\uff22\uff23", W, u"xABC", 1, 1, 3, u""},
    {u"ABC", W, u"x\uff21\uff22\uff23", 1, 1, 3, u""},
    {u"abc", W, u"xABC", 0, -1, 0, nullptr},
    {u"abc", I | W, u"x\uff21\uff22\uff23", 1, 1, 3, u""},
    {u"\uff41", I, u"\uff21", 1, 0, 1, u""},
    {u"\uff41", 0, u"\uff21", 0, -1, 0, nullptr},
    {u"\u00e9", I, u"\u00c9", 0, -1, 0, nullptr},
    {u"[\uff21-\uff3a]", W, u"q", 0, -1, 0, nullptr},
    {u"[\uff21-\uff3a]", I | W, u"q", 1, 0, 1, u""},
    {u"[\uff21-\uff3a]", W, u"Q", 1, 0, 1, u""},
    {u"[\uff41]", I, u"\uff21", 1, 0, 1, u""},
    {u"\uff76", W, u"\u30ab", 0, -1, 0, nullptr},
    {u"\u30ab", I | W, u"\uff76", 0, -1, 0, nullptr},
    {u"\u3042", I | W, u"\u30a2", 0, -1, 0, nullptr},
    {u"a b", W, u"a\u3000b", 1, 0, 3, u""},
    {u"\\\\~\"'`", W, u"\uffe5\uffe3\u201d\u2019\u2018", 1, 0, 5, u""},
    {u"\\d", W, u"a\uff11", 1, 1, 1, u""},
    {u"\\w+", W, u"-\uff41\uff42-", 1, 1, 2, u""},
    {u"[^a]", W, u"\uff41b", 1, 1, 1, u""},
    {u"hello", I, u"HeLLo", 1, 0, 5, u""},
    {u"hello", I, u"\uff28\uff45llo", 0, -1, 0, nullptr},
    {u"HELLO", I | W, u"\uff48\uff25llo", 1, 0, 5, u""},
    {u"(?i)\uff21b", 0, u"\uff41B", 1, 0, 2, u""},
    {u"(a)\\1", W, u"a\uff41", 1, 0, 2, u"a"},
    {u"ab|ac", I, u"xAC", 1, 1, 2, u""},
    {u"[ab]c|d", W, u"\uff41c", 1, 0, 2, u""},
    {u"(?:ab|cd)e", W, u"\uff43de", 1, 0, 3, u""},
    // the range tests fail without a source that supplies them
    {u"\\=A", 0, u"abc", 0, -1, 0, nullptr},
    {u"a\\=$", 0, u"abc", 0, -1, 0, nullptr},
    // former bugs
    {u"(?:ab|ab)c", 0, u"abc", 1, 0, 3, u""},
    {u"a|a", 0, u"xa", 1, 1, 1, u""},
    {u"(?:a|ab)+c", 0, u"aabc", 1, 0, 4, u""},
    {u"a+|ab", 0, u"ab", 1, 0, 1, u""},
    {u"\\r", 0, u"a\r\nb\r", 1, 4, 1, u""},
    {u"(?:(a*)(?:x?)+)*$", 0, u"aaaa", 1, 0, 4, u""},
    {u"(?:(a*)(?:x?)*)*$", 0, u"aaaa", 1, 0, 4, u""},
};
// clang-format on

std::string Name(const MatchCase& c, int options) {
    // Takes the options as a parameter instead of reading c.options, so that a failure message
    // tells the plain run from the one with the optimiser off.
    return Utf8(c.pattern) + " options=" + std::to_string(options) + " text=" + Utf8(c.text);
}

TEST(RegexMatch, TableOfCasesWithAndWithoutOptimiser) {
    for (const MatchCase& c : kCases) {
        // Both runs are held to the same expected values, so a row that fails in only one of them
        // points to a difference made by the optimiser.
        for (int extra : {0, REGEX_NO_OPTIMIZE}) {
            SCOPED_TRACE(Name(c, c.options | extra));
            SearchOutcome o = SearchOnce(c.pattern, c.options | extra, c.text);
            // A row that does not compile ends the whole test here, and the rows after it are not
            // run. The EXPECT checks below only record a failure and go on, so one run can report
            // several wrong rows.
            ASSERT_NE(o.result, -100) << "did not compile";
            EXPECT_EQ(o.result, c.result);
            EXPECT_EQ(o.column, c.column);
            // Without a match the length has to be 0 whatever the row says, unlike the column,
            // which is taken from the row in both cases.
            EXPECT_EQ(o.length, c.result == 1 ? c.length : 0);
            // Captures are compared only after a match. A nullptr also lets a matching row leave
            // them open, as the row for (?(1)a|b|c) does.
            if (c.captures && c.result == 1) {
                EXPECT_EQ(Utf8(o.captures), Utf8(c.captures));
            }
        }
    }
}

// clang-format off
const char16_t* const kInvalid[] = {
    u"(", u"(a", u"a)(", u"[a", u"[]", u"[^]", u"a{2", u"a{x}", u"a{1,2,3}", u"a{3,2}",
    u"*a", u"+", u"?", u"{1}", u"(*)", u"a|*", u"a**", u"a*?*", u"a++*", u"a{2}{3}", u"(?)",
    u"(?Q)", u"(?Pa)", u"(?<name", u"(?'name", u"(?&none)", u"(?&p)(?<p>a)", u"(?1x)",
    u"(?R", u"(?Rx)", u"(?12)", u"(?(12)a)", u"(?(0)a)", u"(?(Rx)a)", u"(?(R10)a)",
    u"(?(<n)a)", u"(?ix)", u"(?i", u"\\g{11}", u"\\g{12}", u"\\g0", u"\\g", u"\\gx",
    u"\\g{}", u"\\g{1", u"\\g2(a)", u"\\g-1", u"(a)\\g-2", u"\\g{-2}(a)", u"\\x", u"\\x4",
    u"\\x{}", u"\\x{12", u"\\xg1", u"\\x{1g}", u"[z-a]", u"a\\", u"[a\\", u"(?<=a+)b",
    u"(?<=a*)b", u"(?<=a|bc)d", u"(?<=a{1,2})b", u"(?<=\\1)b", u"(?<=(?R))b", u"(?#open",
    u"\\k<name", u"((a{1000}){1000}){1000}", u"a{65536}", u"((?:){65535}){65535}",
};
// clang-format on

TEST(RegexMatch, InvalidPatternsDoNotCompile) {
    // Some entries are close to patterns that do compile in the table above: (?<=a|b)c is accepted
    // but (?<=a|bc)d is refused, as its alternatives differ in length, and \2(a) compiles and
    // finds nothing while \g2(a) is refused. Nested counts multiply, so ((a{1000}){1000}){1000}
    // asks for a billion copies although each count alone is modest.
    for (const char16_t* pattern : kInvalid) {
        SCOPED_TRACE(Utf8(pattern));
        // The refusal must not depend on folding or on the optimiser, so each pattern is compiled
        // under all three settings.
        for (int options : {0, REGEX_IGNORE_CASE | REGEX_IGNORE_WIDTH, REGEX_NO_OPTIMIZE}) {
            RegexProgram* p = RegexCompile(pattern, options);
            EXPECT_EQ(p, nullptr);
            // EXPECT_EQ does not leave the loop, so a pattern that compiled against expectation is
            // reported and its program still released.
            RegexFree(p);
        }
    }
    // A null pattern is refused like a malformed one, whereas the empty pattern is valid and has
    // rows of its own in the table.
    EXPECT_EQ(RegexCompile(nullptr, 0), nullptr);
}

TEST(RegexMatch, DeeplyNestedGroupsAreRefusedNotOverflowed) {
    // The parentheses are balanced, so the depth is what must cause the refusal. A parser that
    // recursed once per parenthesis without a limit could exhaust the stack here instead of
    // returning nullptr.
    std::u16string deep(100000, u'(');
    deep += std::u16string(100000, u')');
    EXPECT_EQ(RegexCompile(deep.c_str(), 0), nullptr);
    // The counterpart at a depth of 100 guards against a limit set too low. It also has far more
    // than ten groups, which must not prevent compilation.
    std::u16string fine(100, u'(');
    fine += u"a" + std::u16string(100, u')');
    RegexProgram* p = RegexCompile(fine.c_str(), 0);
    ASSERT_NE(p, nullptr);
    // The match begins at column 1, so this also shows that the call searches the text and does
    // not only try its start.
    EXPECT_EQ(RegexTestStr(p, u"xa"), 1);
    RegexFree(p);
}

TEST(RegexMatch, EleventhGroupCompilesWithoutCapturing) {
    // Ten one-letter groups use up the recorded captures, and the named group after them is the
    // one under test. Its name is used again at the end to see whether the reference can find it.
    RegexProgram* p = RegexCompile(u"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(?<late>k)\\k<late>", 0);
    ASSERT_NE(p, nullptr);
    // Ten, not eleven: the count covers recorded groups, not the parentheses in the pattern.
    EXPECT_EQ(RegexGetGroupCount(p), 10);
    // the eleventh group's name is not recorded, so the reference fails
    EXPECT_EQ(RegexTestStr(p, u"abcdefghijkk"), 0);
    // Asking for the group beyond the last recorded one gives nullptr, so callers have to test the
    // result before they read from it.
    EXPECT_EQ(RegexGetCapture(p, 11), nullptr);
    RegexFree(p);
}

} // namespace

namespace {

// Covers two rules for the captures of one program: a repeated group reports its last iteration,
// and a new search does not keep what an earlier one captured.
TEST(RegexMatch, RepeatedGroupKeepsItsLastCopy) {
    RegexProgram* p = RegexCompile(u"(a){2}", 0);
    ASSERT_NE(p, nullptr);
    // The repeat count does not add groups: (a){2} still has a single capture, shared by both
    // iterations.
    EXPECT_EQ(RegexGetGroupCount(p), 1);
    ASSERT_EQ(RegexTestStr(p, u"xaa"), 1);
    // On "xaa" the iterations cover columns 1 to 2 and 2 to 3, and the second is kept. The end
    // column is exclusive, so the length is 3 - 2 = 1. The capture is read before the program is
    // freed and is not freed separately.
    const RegexCapture* c = RegexGetCapture(p, 1);
    EXPECT_EQ(c->startColumn, 2);
    EXPECT_EQ(c->endColumn, 3);
    EXPECT_EQ(c->length, 1);
    // a later search that leaves the group out resets it
    RegexFree(p);
    // The variable is reused, so the first program has to be freed before this assignment or its
    // pointer would be lost.
    p = RegexCompile(u"(a)?b", 0);
    ASSERT_EQ(RegexTestStr(p, u"ab"), 1);
    EXPECT_EQ(RegexGetCapture(p, 1)->length, 1);
    // The same program searches again, now with a text in which the optional group is skipped.
    // Compiling anew would hide a capture left over from "ab".
    ASSERT_EQ(RegexTestStr(p, u"b"), 1);
    // The value -1 marks a group that took no part, which 0 could not tell apart from a group that
    // matched the empty string.
    EXPECT_EQ(RegexGetCapture(p, 1)->length, -1);
    RegexFree(p);
}

} // namespace
