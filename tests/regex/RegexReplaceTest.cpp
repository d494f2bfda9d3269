// Replacement templates: the special sequences, counting against writing, and texts read
// through sources that span lines.
#include "LinesSource.h"
#include "RegexTestUtil.h"

#include <gtest/gtest.h>

namespace {

// Expands templ for the first match of pattern in text; the count must be what is written.
std::u16string Expand(const char16_t* pattern, const char16_t* text, const char16_t* templ) {
    RegexProgram* p = RegexCompile(pattern, 0);
    if (!p)
        return u"<invalid>";
    RegexTextSource src;
    RegexInitStrSource(&src, text);
    if (RegexSearchSource(p, &src) != 1) {
        RegexFree(p);
        return u"<no match>";
    }
    TextPos s, e;
    RegexGetLastMatch(p, &s, &e);
    // The first call passes no buffer and returns just the size, terminator included, so the text
    // itself is count - 1 units long.
    int count = RegexExpandReplace(&src, &s, &e, templ, p, nullptr);
    // The eight spare units filled with '#' show a write past the count: for "[bb]" the count is
    // 5, out[4] must be 0 and out[5] must still be '#'.
    std::u16string out(count + 8, u'#');
    int written = RegexExpandReplace(&src, &s, &e, templ, p, out.data());
    // The program has to outlive both expansions, because group references in the template are
    // resolved through it.
    RegexFree(p);
    EXPECT_EQ(written, count);
    EXPECT_EQ(out[count - 1], 0) << "terminator at the counted place";
    EXPECT_EQ(out[count], u'#') << "nothing written past the count";
    out.resize(count - 1);
    return out;
}

// Rows worth tracing: "\\12" with one group gives group 1 and a literal '2', while "\\10" with ten
// groups gives the tenth, 'j'. "$0" stays as written but "\\0" loses its backslash. A group that
// is missing or took no part expands to nothing. "$'" stops before the line break, CR included,
// though "a$" takes the CR into its match.
TEST(RegexReplace, TemplateSequences) {
    struct Row {
        const char16_t* pattern;
        const char16_t* text;
        const char16_t* templ;
        const char16_t* expected;
    };
    // clang-format off
    const Row rows[] = {
        {u"(b+)", u"abbc", u"[\\1]", u"[bb]"},
        {u"(b+)", u"abbc", u"[$1]", u"[bb]"},
        {u"(b+)", u"abbc", u"$ $x $0 \\0", u"$ $x $0 0"},
        {u"(b+)", u"abbc", u"\\12", u"bb2"},
        {u"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)", u"abcdefghij", u"\\10-$10", u"j-j"},
        {u"(b+)", u"abbc", u"\\2$2", u""},
        {u"(b+)", u"abbc", u"x\\ny\\tz$n", u"x\ny\tz$n"},
        {u"b+", u"abbc", u"<\\&|$&>", u"<bb|bb>"},
        {u"(a)|(b)", u"xb", u"[$1][$2]", u"[][b]"},
        {u"(a)(b)?", u"xa", u"[\\+]", u"[a]"},
        {u"(?<w>b+)", u"abbc", u"$+{w}\\+{w}$+{none}", u"bbbb"},
        {u"(?<w>b+)", u"abbc", u"$+{w", u"bb"},
        {u"c", u"ab\ncd", u"[$`][\\`]", u"[ab\n][ab\n]"},
        {u"b", u"abc\nd", u"[$'][\\']", u"[c][c]"},
        {u"b", u"abc\r\nd", u"[$']", u"[c]"},
        {u"b", u"ab", u"\\\\\\$\\x", u"\\$x"},
        {u"b", u"ab", u"end\\", u"end\\"},
        {u"b", u"ab", u"\U0001F600\\\U0001F600", u"\U0001F600\U0001F600"},
        {u"b", u"ab", u"", u""},
        {u"(a\\nb)", u"xa\r\nb", u"[\\1]", u"[a\r\nb]"},
        {u"a$", u"xa\r\nb", u"[$&]", u"[a\r]"},
    };
    // clang-format on
    for (const Row& r : rows) {
        SCOPED_TRACE(Utf8(r.pattern) + " / " + Utf8(r.templ));
        EXPECT_EQ(Utf8(Expand(r.pattern, r.text, r.templ)), Utf8(r.expected));
    }
}

// A template without references needs no source, positions or program, so all may be null. The
// emoji is two UTF-16 units, which makes 2 + 2 + 1 = 5; a null template counts like an empty one.
TEST(RegexReplace, CountingPassGivesLengthPlusOne) {
    EXPECT_EQ(RegexExpandReplace(nullptr, nullptr, nullptr, u"", nullptr, nullptr), 1);
    EXPECT_EQ(RegexExpandReplace(nullptr, nullptr, nullptr, u"ab\U0001F600", nullptr, nullptr), 5);
    EXPECT_EQ(RegexExpandReplace(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
}

// The match runs from {0,1} to {2,0}, so "$&" and "\\1" must put a line break between the pieces
// they read from different lines. "$`" and "$'" stay on the line where the match starts and ends:
// "xa" and "e".
TEST(RegexReplace, MatchAndGroupsAreReadAcrossLines) {
    LinesSource lines({u"xab", u"cd", u"e"});
    RegexProgram* p = RegexCompile(u"(b\\nc)d\\n", 0);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(RegexSearchSource(p, lines.Source()), 1);
    TextPos s, e;
    RegexGetLastMatch(p, &s, &e);
    const char16_t* templ = u"<$&|\\1|$`|$'>";
    int count = RegexExpandReplace(lines.Source(), &s, &e, templ, p, nullptr);
    std::u16string out(count, u'#');
    EXPECT_EQ(RegexExpandReplace(lines.Source(), &s, &e, templ, p, out.data()), count);
    out.resize(count - 1);
    EXPECT_EQ(Utf8(out), Utf8(u"<b\ncd\n|b\nc|xa|e>"));
    RegexFree(p);
}

// A backslash is special even when alone, but '$' needs a known follower: "$1" to "$9" count while
// "$0" does not, in step with the expansion, which leaves "$0" unchanged.
TEST(RegexReplace, SpecialsAreRecognised) {
    struct Row {
        const char16_t* templ;
        int expected;
    };
    // clang-format off
    const Row rows[] = {
        {u"plain", 0}, {u"", 0}, {u"$", 0}, {u"$x", 0}, {u"$0", 0}, {u"a$", 0},
        {u"\\", 1}, {u"a\\n", 1}, {u"$&", 1}, {u"$+", 1}, {u"$1", 1}, {u"$9", 1},
        {u"$`", 1}, {u"$'", 1},
    };
    // clang-format on
    for (const Row& r : rows) {
        SCOPED_TRACE(Utf8(r.templ));
        EXPECT_EQ(RegexHasReplaceSpecials(r.templ), r.expected);
    }
    EXPECT_EQ(RegexHasReplaceSpecials(nullptr), 0);
}

} // namespace
