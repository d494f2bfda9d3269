// Tests of code-point access, width conversion, folding and the small string routines.
#include "textutil/CharWidth.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The output buffer has one unit per input unit plus the terminator, because widening never
// lengthens the text: a kana and its mark either join into one character or stay two.
std::u16string Full(const std::u16string& s, int ascii, int kana, int* converted = nullptr) {
    std::u16string out(s.size() + 1, u'#');
    int rc = StrToFullWidth(s.c_str(), out.data(), ascii, kana);
    if (converted)
        *converted = rc;
    // Cuts at the terminator the conversion wrote. If it wrote none, the scan would stop at the
    // string's own end and the '#' filler would show up in the comparison.
    out.resize(std::char_traits<char16_t>::length(out.c_str()));
    return out;
}

std::u16string Half(const std::u16string& s, int ascii, int kana, int* converted = nullptr) {
    // Narrowing can double the length, since one voiced kana becomes a base and a mark (ガ gives
    // ｶﾞ), so the buffer holds two units per input unit plus the terminator.
    std::u16string out(2 * s.size() + 1, u'#');
    int rc = StrToHalfWidth(s.c_str(), out.data(), ascii, kana);
    if (converted)
        *converted = rc;
    out.resize(std::char_traits<char16_t>::length(out.c_str()));
    return out;
}

// A code point beyond the BMP (U+20BB7) as its surrogate pair.
const std::u16string kPair = u"\U00020BB7";

TEST(CharWidthTest, CodePointsJoinPairsAndStopAtTerminator) {
    std::u16string s = u"a" + kPair + u"b";
    EXPECT_EQ(GetCodePoint(s.c_str()), U'a');
    EXPECT_EQ(GetCodePoint(s.c_str() + 1), char32_t(0x20BB7));
    // Steps count code points while pointers move in UTF-16 units: two steps pass 'a' (one unit)
    // and the pair (two units), landing on index 3. A count beyond the end stops on the terminator
    // at index 4.
    EXPECT_EQ(AdvanceCodePoints(s.c_str(), 2), s.c_str() + 3);
    EXPECT_EQ(AdvanceCodePoints(s.c_str(), 99), s.c_str() + s.size());
    EXPECT_EQ(FindCodePoint(s.c_str(), 0x20BB7), s.c_str() + 1);
    EXPECT_EQ(FindCodePoint(s.c_str(), U'b'), s.c_str() + 3);
    // The low half of a pair is not a character of its own.
    EXPECT_EQ(FindCodePoint(s.c_str(), 0xDFB7), nullptr);
    // A lone high surrogate before the terminator is not joined with it.
    const char16_t lone[] = {0xD842, 0};
    EXPECT_EQ(GetCodePoint(lone), char32_t(0xD842));
    EXPECT_EQ(AdvanceCodePoints(lone, 5), lone + 1);
}

TEST(CharWidthTest, FullWidthConversionTable) {
    struct Row {
        const char* name;
        std::u16string in;
        int ascii, kana;
        std::u16string out;
        // Expected return value, a flag rather than a count: 1 if anything changed, however many
        // characters did, and 0 if the text came out as it went in.
        int converted;
    };
    const Row rows[] = {
        {"voiced and semi-voiced marks", u"ｶﾞｷﾟ", 0, 1, u"ガキ゜", 1},
        {"semi-voiced pair", u"ﾊﾟ", 0, 1, u"パ", 1},
        {"lone voiced mark", u"ﾞ", 0, 1, u"゛", 1},
        {"mark after a base without voiced form", u"ｱﾞ", 0, 1, u"ア゛", 1},
        // Former bug: ｳﾞ, ﾜﾞ and ｦﾞ became a base and a lone mark (ウ゛ァイオリン).
        {"voiced u, wa and wo join", u"ｳﾞｧｲｵﾘﾝ ﾜﾞｦﾞ", 0, 1, u"ヴァイオリン ヷヺ", 1},
        {"semi-voiced mark after u stays apart", u"ｳﾟ", 0, 1, u"ウ゜", 1},
        {"whole half-width punctuation", u"｡｢｣､･ｰ", 0, 1, u"。「」、・ー", 1},
        {"ascii specials", u" \\~\"'`", 1, 0, u"\u3000\uFFE5\uFFE3\uFF02\uFF07\uFF40", 1},
        {"ascii letters and digits", u"Az09", 1, 0, u"Ａｚ０９", 1},
        {"ascii off leaves ascii", u"Aｶ", 0, 1, u"Aカ", 1},
        {"kana off leaves kana", u"Aｶﾞ", 1, 0, u"Ａｶﾞ", 1},
        {"nothing to convert", u"漢字" + kPair, 1, 1, u"漢字" + kPair, 0},
        {"control characters stay", u"\t\n", 1, 1, u"\t\n", 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        int converted = -1;
        EXPECT_EQ(Full(r.in, r.ascii, r.kana, &converted), r.out);
        EXPECT_EQ(converted, r.converted);
    }
}

TEST(CharWidthTest, FullWidthWorksInPlace) {
    char16_t buf[] = u"ｶﾞA ﾊﾟ";
    // Source and destination are the same buffer, which works only while writing stays at or
    // behind reading. Here six units shrink to four, so the terminator must also be written anew
    // after the shorter result, or old text would trail it.
    EXPECT_EQ(StrToFullWidth(buf, buf, 1, 1), 1);
    EXPECT_EQ(std::u16string(buf), u"ガＡ\u3000パ");
}

TEST(CharWidthTest, HalfWidthConversionTable) {
    struct Row {
        const char* name;
        std::u16string in;
        int ascii, kana;
        std::u16string out;
        int converted;
    };
    // Narrowing is not the exact inverse of widening: ヴ, ヷ and ヺ are left alone here although
    // widening produces them from a base and a mark.
    const Row rows[] = {
        {"voiced becomes two characters", u"ガ", 0, 1, u"ｶﾞ", 1},
        {"semi-voiced becomes two characters", u"ポ", 0, 1, u"ﾎﾟ", 1},
        {"vu, va and vo stay", u"ヴヷヺ", 1, 1, u"ヴヷヺ", 0},
        {"ascii only leaves katakana", u"Ａ１カ", 1, 0, u"A1カ", 1},
        {"specials", u"\u3000\uFFE5\uFFE3\u201D\u2019\u2018", 1, 0, u" \\~\"'`", 1},
        {"full-width tilde is outside the range", u"\uFF5E", 1, 1, u"\uFF5E", 0},
        {"marks and punctuation", u"゛゜。「」、・ー", 0, 1, u"ﾞﾟ｡｢｣､･ｰ", 1},
        {"hiragana stays", u"がぱ", 1, 1, u"がぱ", 0},
        {"pairs are copied whole", kPair + u"ガ", 0, 1, kPair + u"ｶﾞ", 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        int converted = -1;
        EXPECT_EQ(Half(r.in, r.ascii, r.kana, &converted), r.out);
        EXPECT_EQ(converted, r.converted);
    }
}

TEST(CharWidthTest, EveryKanaRoundTrips) {
    std::u16string all;
    // Covers the 61 half-width characters from U+FF61 to U+FF9D; the two marks that follow them in
    // the code chart come in only behind a base, in the string appended next.
    for (char16_t c = 0xFF61; c <= 0xFF9D; ++c)
        all += c;
    // Twenty voiced and five semi-voiced pairs, 50 units that join into 25 characters, so 111
    // units widen to 86. The voiced ｳ, ﾜ and ｦ are left out because their joined forms do not
    // narrow back.
    all += u"ｶﾞｷﾞｸﾞｹﾞｺﾞｻﾞｼﾞｽﾞｾﾞｿﾞﾀﾞﾁﾞﾂﾞﾃﾞﾄﾞﾊﾞﾋﾞﾌﾞﾍﾞﾎﾞﾊﾟﾋﾟﾌﾟﾍﾟﾎﾟ";
    std::u16string full = Full(all, 0, 1);
    EXPECT_EQ(full.size(), size_t(61 + 25));
    EXPECT_EQ(Half(full, 0, 1), all);
}

// Case and width are folded separately: FoldCase turns Ａ into ａ, still full-width, and FoldWidth
// then gives 'a'. Accented letters keep their case, and half-width kana are not touched by the
// width fold.
TEST(CharWidthTest, FoldingHelpers) {
    EXPECT_EQ(FoldCase(U'Q'), U'q');
    EXPECT_EQ(FoldCase(0xFF21), char32_t(0xFF41));
    EXPECT_EQ(FoldCase(0xFF3A), char32_t(0xFF5A));
    EXPECT_EQ(FoldCase(U'À'), U'À');
    EXPECT_EQ(FoldWidth(0xFF21), char32_t(U'A'));
    EXPECT_EQ(FoldWidth(0x201D), char32_t(U'"'));
    EXPECT_EQ(FoldWidth(0xFF76), char32_t(0xFF76));
    EXPECT_EQ(FoldWidth(FoldCase(0xFF21)), char32_t(U'a'));
}

TEST(CharWidthTest, FindNoCaseAndLowerCase) {
    std::u16string hay = u"xａｂ";
    EXPECT_EQ(FindNoCase(hay.c_str(), u"ＡＢ", 2), hay.c_str() + 1);
    // The last argument limits how much of the pattern is compared, so the Ｃ is ignored here; with
    // a length of 3 the same pattern fails because the text ends after ｂ.
    EXPECT_EQ(FindNoCase(hay.c_str(), u"ＡＢＣ", 2), hay.c_str() + 1);
    EXPECT_EQ(FindNoCase(hay.c_str(), u"ＡＢＣ", 3), nullptr);
    EXPECT_EQ(FindNoCase(u"", u"a", 1), nullptr);
    std::u16string sql = u"SELECT";
    EXPECT_EQ(FindNoCase(sql.c_str(), u"lec", 3), sql.c_str() + 2);
    // The search ignores case but not width, so full-width letters do not match their ASCII
    // counterparts.
    EXPECT_EQ(FindNoCase(sql.c_str(), u"ｌｅｃ", 3), nullptr);
    // A match cannot start at the low half of a pair.
    std::u16string p = kPair;
    char16_t low[] = {p[1], 0};
    EXPECT_EQ(FindNoCase(p.c_str(), low, 1), nullptr);
    // '[' directly follows 'Z' in ASCII, so it checks the upper bound of the range; the full-width
    // Ａ must stay as it is.
    char16_t text[] = u"AbZ[Ａ";
    MakeLowerAscii(text);
    EXPECT_EQ(std::u16string(text), u"abz[Ａ");
}

TEST(CharWidthTest, CountAndCutTrailingNewline) {
    EXPECT_EQ(CountChar(u"a\tb\t\tc", u'\t'), 3);
    EXPECT_EQ(CountChar(u"", u'\t'), 0);
    struct Row {
        // CR, LF and the given character are stripped from the end in any order and number, until
        // another character is met. The same characters further inside stay, as in the last row,
        // and a text made up only of them becomes empty.
        std::u16string in, out;
    } rows[] = {{u"a;\r\n", u"a"}, {u"a;b", u"a;b"}, {u"\r\n;\n", u""}, {u"a\n;b\r", u"a\n;b"}};
    for (auto& r : rows) {
        SCOPED_TRACE(std::string(r.in.begin(), r.in.end()));
        std::u16string s = r.in;
        CutTrailingNewline(s.data(), u';');
        EXPECT_EQ(std::u16string(s.c_str()), r.out);
    }
}

TEST(CharWidthTest, ReadTsvFieldTable) {
    struct Row {
        const char* name;
        std::u16string in;
        // Size of the output buffer in UTF-16 units, terminator included: a capacity of 4 keeps
        // three units of "abcdef".
        int capacity;
        std::u16string field;
        // The result points at the delimiter itself, not past it; for CR LF it is the LF, so
        // "ab\r\ncd" gives 3 while a lone CR gives 2. Truncation does not change it, as the rest
        // of the field is still read.
        size_t stop; // index of the result in the input
    };
    // Quotes count as quoting only if the closing one is followed directly by a tab, a line break
    // or the end; otherwise the field is read as plain text and keeps its quotes. A pair that does
    // not fit whole is dropped: with capacity 3, 'a', the pair and the terminator would need 4
    // units, so only 'a' is stored.
    const Row rows[] = {
        {"plain field to tab", u"ab\tcd", 10, u"ab", 2},
        {"plain field to terminator", u"ab", 10, u"ab", 2},
        {"plain field before CR LF points to LF", u"ab\r\ncd", 10, u"ab", 3},
        {"plain field before lone CR", u"ab\rcd", 10, u"ab", 2},
        {"plain field before LF", u"ab\ncd", 10, u"ab", 2},
        {"empty field", u"\tx", 10, u"", 0},
        {"doubled quote", u"\"a\"\"b\"\tx", 10, u"a\"b", 6},
        {"tab and CR LF inside quotes", u"\"a\tb\r\nc\"\r\nx", 20, u"a\tb\r\nc", 9},
        {"closing quote then CR LF", u"\"a\"\r\n", 10, u"a", 4},
        {"unterminated quote is plain", u"\"ab\tc", 10, u"\"ab", 3},
        {"text after the closing quote is plain", u"\"a\" b\tc", 10, u"\"a\" b", 5},
        {"closing quote at the end", u"\"a\"\"\"", 10, u"a\"", 5},
        {"capacity truncates, rest read", u"abcdef\tx", 4, u"abc", 6},
        {"capacity truncates quoted", u"\"abc\"\"def\"\tx", 3, u"ab", 10},
        {"capacity one gives empty", u"abc", 1, u"", 3},
        {"truncation never splits a pair", u"a" + kPair + u"b", 3, u"a", 4},
        {"pair that fits is kept", u"a" + kPair + u"b", 4, u"a" + kPair, 4},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Must be at least as large as the biggest capacity in the table, which is 20.
        char16_t buf[32];
        std::fill(std::begin(buf), std::end(buf), u'#');
        const char16_t* end = ReadTsvField(r.in.c_str(), buf, r.capacity);
        EXPECT_EQ(std::u16string(buf), r.field);
        EXPECT_EQ(size_t(end - r.in.c_str()), r.stop);
        // With a null buffer and zero capacity the field is skipped without being stored, and the
        // stop position must match that of the storing call.
        EXPECT_EQ(ReadTsvField(r.in.c_str(), nullptr, 0), end);
    }
}

TEST(CharWidthTest, IsNumericStrTable) {
    struct Row {
        std::u16string in;
        // The check is loose: digits, spaces, at most one '.' and at most one '-' in any position,
        // with no digit required. Thus "", "1-2" and ".-" all pass, and a result of 1 does not
        // mean the text can be parsed as a number. Tabs, exponents and full-width digits fail.
        int expected;
    } rows[] = {{u"-12.5", 1}, {u" 1 2 ", 1}, {u"1-2", 1}, {u"", 1},    {u"1.2.3", 0},
                {u"--1", 0},   {u"1e5", 0},   {u"１", 0},  {u"\t1", 0}, {u".-", 1}};
    for (auto& r : rows) {
        SCOPED_TRACE(std::string(r.in.begin(), r.in.end()));
        EXPECT_EQ(IsNumericStr(r.in.c_str()), r.expected);
    }
}

} // namespace
