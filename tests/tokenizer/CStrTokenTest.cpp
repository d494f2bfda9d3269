// Tests of CStrToken: character classes, the keyword file, lookup and completion.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/base/textconv.h"
#include "platform/base/winconst.h"
#include "platform/base/wstr.h"
#include "tests/support/temp_dir.h"
#include "textutil/CStrToken.h"

namespace {

std::string U8(const std::u16string& s) {
    return Utf16ToUtf8(s);
}
// Accepts null and turns it into an empty string, so a missing text can be compared like any
// other.
std::string U8(const WCHAR* s) {
    return Utf16ToUtf8(s ? s : u"");
}

// A folder of its own for the keyword files of one test.
class TempDir {
public:
    // An existing file of the same name is replaced. Tests that load twice through LoadLines
    // depend on this, as it uses one fixed name.
    std::u16string Write(const std::string& name, const std::string& bytes) const {
        std::string path = m_dir.File(name);
        FILE* f = fopen(path.c_str(), "wb");
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
        return Utf8ToUtf16(path);
    }

private:
    TestTempDir m_dir{"qv-tok"};
};

// The table as "written:type" rows in table order.
std::vector<std::string> TableRows(const CStrToken& t) {
    std::vector<std::string> rows;
    for (int i = 0; i < t.GetKeywordCount(); ++i)
        rows.push_back(U8(t.GetKeyword(i)->written) + ":" + std::to_string(t.GetKeyword(i)->type));
    return rows;
}

// A token whose keywords come from the given lines (UTF-8 file).
void LoadLines(CStrToken& t, const TempDir& dir, const std::string& text) {
    WCHAR err[CStrToken::MESSAGE_CAPACITY] = {};
    // The signature settles the encoding, so even pure ASCII lines are read as UTF-8 and do not
    // depend on detection.
    std::u16string path = dir.Write("kw.txt", "\xEF\xBB\xBF" + text);
    // ASSERT returns from this helper alone; the calling test goes on with whatever table it has.
    ASSERT_EQ(t.LoadKeywordFile(path.c_str(), err), 0) << U8(err);
}

// The SQL-like setup that most tests use (as the SQL tokenizer sets itself up).
void SetUpSql(CStrToken& t) {
    t.SetOpenComment(u"/*");
    t.SetCloseComment(u"*/");
    t.AddLineComment(u"--");
    t.SetQuoteChars(u"'");
    t.SetBreakChars(u" ,;'\").%(=><");
    // Only the closing bracket is given; the opening one is derived from it.
    t.SetBracketChars(u")");
    // Some of these characters also begin comments, such as '/' and '-'. The classes are kept in
    // separate tables, so one character can belong to several.
    t.SetOperatorChars(u"=!*/+-%;.,(){}:");
}

} // namespace

// ---- Character classes ----------------------------------------------------------------------

TEST(CStrTokenChars, WordLengths) {
    CStrToken plain;
    CStrToken sql;
    SetUpSql(sql);
    struct Row {
        const char* name;
        CStrToken* token;
        const WCHAR* text;
        // Lengths are in UTF-16 units, so a quoted surrogate pair counts 1 + 2 + 1 = 4. A break at
        // the start is a word of length 1, and 0 comes only at the end of the text. Otherwise a
        // caller that advances by the result would stand still.
        int expected;
    } rows[] = {
        {"word before blank", &plain, u"abc def", 3},
        {"leading blank is one break", &plain, u" def", 1},
        {"end of text", &plain, u"", 0},
        {"no quotes set: apostrophe is a letter", &plain, u"'ab'c", 5},
        {"quoted run with closing quote", &sql, u"'ab'c", 4},
        {"unclosed quote stops before LF", &sql, u"'ab\ncd", 3},
        {"unclosed quote runs to the end", &sql, u"'abc", 4},
        {"quote holding a surrogate pair", &sql, u"'\U0002000B''", 4},
        {"surrogate pair inside a word", &plain, u"\U0002000Bx y", 3},
        {"ideographic comma breaks", &plain, u"\u3042\u3001\u3044", 1},
        {"ideographic comma alone", &plain, u"\u3001\u3044", 1},
        {"full-width comma breaks", &plain, u"ab\uFF0Ccd", 2},
        {"operator breaks in SQL", &sql, u"a=b", 1},
        {"opening bracket breaks in SQL", &sql, u"f(x)", 1},
        {"point is a break in SQL", &sql, u"s.t", 1},
        {"operator alone", &sql, u"=b", 1},
        {"plain token has no operators", &plain, u"a=b", 3},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.token->GetWordLen(r.text), r.expected);
    }
}

TEST(CStrTokenChars, TablesFollowTheSetters) {
    CStrToken t;
    SetUpSql(t);
    EXPECT_EQ(t.GetCharClass(CStrToken::TABLE_BRACKET, u')'), 1);
    EXPECT_EQ(t.GetCharClass(CStrToken::TABLE_BRACKET, u'('), 2);
    EXPECT_EQ(t.GetCharClass(CStrToken::TABLE_BRACKET, u'['), 0);
    EXPECT_NE(t.GetCharClass(CStrToken::TABLE_OPERATOR, u'%'), 0);
    EXPECT_NE(t.GetCharClass(CStrToken::TABLE_QUOTE, u'\''), 0);
    EXPECT_EQ(t.GetCharClass(CStrToken::TABLE_QUOTE, u'"'), 0);
    // This one table covers the first characters of the comment marks as well as the quotes, so a
    // single lookup can rule out both.
    for (WCHAR c : std::u16string(u"/*-'"))
        EXPECT_NE(t.GetCharClass(CStrToken::TABLE_COMMENT_QUOTE, c), 0) << char(c);
    EXPECT_EQ(t.GetCharClass(CStrToken::TABLE_COMMENT_QUOTE, u'a'), 0);
    EXPECT_EQ(t.GetCharClass(CStrToken::TABLE_BREAK, u'\x3042'), 0); // outside the tables
    // A table number that does not exist gives 0 instead of reading outside the tables.
    EXPECT_EQ(t.GetCharClass(7, u'a'), 0);
    for (char32_t c : {U'\0', U'\t', U'\n', U'\r', U' ', U'\x3000', U'\x3002', U'\xFF0E'})
        EXPECT_EQ(t.IsBreakChar(c), 1) << unsigned(c);
    // Near misses: U+3003 and U+FF0D stand right beside the break characters U+3002 and U+FF0E,
    // and U+2000B would turn into the control character 0x0B if it were cut to 16 bits.
    for (char32_t c : {U'a', U'_', U'\x3003', U'\xFF0D', U'\x2000B'})
        EXPECT_EQ(t.IsBreakChar(c), 0) << unsigned(c);

    // Returns to the built-in classes: '(' came from the setters and is gone, while the blank
    // stays a break.
    t.InitCharTables();
    EXPECT_EQ(t.IsBreakChar(U'('), 0);
    EXPECT_EQ(t.IsBreakChar(U' '), 1);
    EXPECT_EQ(t.GetCharClass(CStrToken::TABLE_OPERATOR, u'%'), 0);

    CStrToken b;
    b.SetBracketChars(u")]}>");
    EXPECT_EQ(U8(b.GetBracketString()), ")]}>");
    for (WCHAR c : std::u16string(u"([{<"))
        EXPECT_EQ(b.GetCharClass(CStrToken::TABLE_BRACKET, c), 2) << char(c);
    // No break characters were set on this token, so '<' became a break through the bracket
    // setting alone.
    EXPECT_EQ(b.IsBreakChar(U'<'), 1);
}

TEST(CStrTokenChars, CommentsAndQuoteEnds) {
    CStrToken t;
    // Four marks fit. The empty one takes no place, so ";" is still the fourth and "rem" is turned
    // away.
    for (const WCHAR* c : {u"--", u"//", u"#", u"", u";", u"rem"})
        t.AddLineComment(c);
    EXPECT_EQ(t.GetLineCommentCount(), 4); // the empty one is ignored, the fifth too
    EXPECT_EQ(t.IsLineCommentStart(u"-- x"), 1);
    EXPECT_EQ(t.IsLineCommentStart(u"; x"), 1);
    EXPECT_EQ(t.IsLineCommentStart(u"-x"), 0);
    EXPECT_EQ(t.IsLineCommentStart(u"rem x"), 0);
    EXPECT_EQ(t.GetLineCommentLen(1), 2);

    t.SetOpenComment(u"/*");
    t.SetCloseComment(u"*/");
    EXPECT_EQ(U8(t.GetOpenComment()), "/*");
    EXPECT_EQ(t.GetCloseCommentLen(), 2);
    // An empty string and null both clear a comment mark.
    t.SetOpenComment(u"");
    EXPECT_EQ(t.GetOpenCommentLen(), 0);
    t.SetCloseComment(nullptr);
    EXPECT_EQ(U8(t.GetCloseComment()), "");

    int len = 0;
    // On a match the length of the closing quote is written through the pointer, so a caller can
    // step over it.
    EXPECT_EQ(t.IsQuoteEnd(u"'x", u'\'', &len), 1);
    EXPECT_EQ(len, 1);
    EXPECT_EQ(t.IsQuoteEnd(u"\"x", u'\'', &len), 0);
    const WCHAR* commented = u"  -- x";
    EXPECT_EQ(t.SkipComments(commented), commented); // only the SQL flavour skips comments
    EXPECT_EQ(U8(SkipWhiteSpace(u" \t\r\nx y")), "x y");
    EXPECT_EQ(SkipWhiteSpace(nullptr), nullptr);
    EXPECT_EQ(GetOpenBracket(u'}'), u'{');
    EXPECT_EQ(GetOpenBracket(u'('), 0);
}

// ---- Keyword file -------------------------------------------------------------------------

TEST(CStrTokenKeywordFile, LinesTypesAndComments) {
    TempDir dir;
    CStrToken t;
    // Blanks before a keyword belong to it, those before the comma do not. A type other than 2,
    // like x or 3, falls back to 1. Blank lines, lines starting with // and lines with no word
    // before the comma give no entry, while a single / is an ordinary character. The last line
    // needs no line end.
    LoadLines(t, dir,
              "select ,2\n"
              "from,x\n"
              "  where\n"
              "//comment\n"
              "/x\n"
              "\n"
              "   \r\n"
              "group by , 2 \r\n"
              ",2\n"
              "update,3\n"
              "last");
    EXPECT_EQ(TableRows(t), (std::vector<std::string>{"  where:1", "/x:1", "from:1", "group by:2",
                                                      "last:1", "select:2", "update:1"}));
    // Eight units, from "group by": the blank inside a keyword counts.
    EXPECT_EQ(t.GetLongestKeyword(), 8);
    const KeywordEntry* sel = t.GetKeyword(5);
    EXPECT_EQ(U8(sel->typeName), "KEYWORD2");
    EXPECT_EQ(U8(t.GetKeyword(0)->typeName), "KEYWORD");
    EXPECT_EQ(sel->length, 6);
    EXPECT_EQ(U8(sel->value), "");
    // Smallest first unit is the blank, largest 'u'.
    EXPECT_EQ(t.GetSmallestFirstChar(), u' ');
    EXPECT_EQ(t.GetLargestFirstChar(), u'u');
}

TEST(CStrTokenKeywordFile, SameTableInEveryEncoding) {
    const std::u16string text = u"// キーワード\r\nSelect\r\nテーブル,2\r\n\r\nｶﾅ\r\nfrom,1\r\n"
                                u"order by\r\n𠀋字\r\nwhere";
    std::string sjis;
    ASSERT_TRUE(EncodeCodePage(CP_SJIS, text.substr(0, text.find(u"𠀋")), sjis));
    sjis += "where"; // Shift_JIS has no U+2000B: that line is left out of this file
    std::string utf8 = U8(text);
    std::string utf16 = "\xFF\xFE";
    for (WCHAR c : text)
        utf16 += char(c & 0xFF), utf16 += char(c >> 8);

    TempDir dir;
    WCHAR err[CStrToken::MESSAGE_CAPACITY] = {};
    CStrToken ref;
    ASSERT_EQ(ref.LoadKeywordFile(dir.Write("u8.txt", utf8).c_str(), err), 0) << U8(err);
    // Sorting goes by UTF-16 units of the lower-case form. The character U+2000B starts with the
    // unit D840, so its line stands before the half-width katakana at FF76, although its code
    // point is larger.
    EXPECT_EQ(TableRows(ref),
              (std::vector<std::string>{"from:1", "order by:1", "Select:1", "where:1", "テーブル:2",
                                        "𠀋字:1", "ｶﾅ:1"}));
    // Each entry keeps two spellings: the one from the file for display and a lower-case one for
    // comparison.
    EXPECT_EQ(U8(ref.GetKeyword(2)->lookup), "select");

    struct Row {
        const char* name;
        std::string bytes;
    } rows[] = {{"UTF-8 with signature", "\xEF\xBB\xBF" + utf8},
                {"UTF-16 LE with signature", utf16},
                {"Shift_JIS", sjis}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CStrToken t;
        ASSERT_EQ(t.LoadKeywordFile(dir.Write("kw.txt", r.bytes).c_str(), err), 0) << U8(err);
        std::vector<std::string> expected = TableRows(ref);
        // Index 5 is the U+2000B line, the one the Shift_JIS file lacks.
        if (std::string(r.name) == "Shift_JIS")
            expected.erase(expected.begin() + 5);
        EXPECT_EQ(TableRows(t), expected);
    }
}

TEST(CStrTokenKeywordFile, MissingFileReportsTheOpenError) {
    TempDir dir;
    CStrToken t;
    LoadLines(t, dir, "select\nfrom\n");
    WCHAR err[CStrToken::MESSAGE_CAPACITY] = {};
    EXPECT_EQ(t.LoadKeywordFile(u"/nonexistent/kw.txt", err), 1);
    EXPECT_EQ(U8(err), "CStrToken::initDefaultKeyword(): fopen error(/nonexistent/kw.txt)");
    // LoadKeywordFile empties the table first; the failed open then leaves it empty.
    EXPECT_EQ(t.GetKeywordCount(), 0);
    EXPECT_EQ(t.GetKeywordType(u"select", nullptr, 6), 0);

    err[0] = 0;
    // An empty path counts as "no keyword file": success, no message and an empty table.
    EXPECT_EQ(t.LoadKeywordFile(u"", err), 0);
    EXPECT_EQ(U8(err), "");
    EXPECT_EQ(t.LoadKeywordFile(dir.Write("c.txt", "// only\n\n").c_str(), err), 0);
    EXPECT_EQ(t.GetKeywordCount(), 0);
    // With no entries there are no first and last characters to search between, and the answer has
    // to be -1.
    EXPECT_EQ(t.FindCompletionKeyword(u"s", -1, err, 200, 0), -1);
}

// A file of megabytes is no keyword list: above the limit it is refused unread, with a message
// that names it, and the table stays empty; a file of exactly the limit is read.
TEST(CStrTokenKeywordFile, AFileAboveTheSizeLimitIsRefusedUnread) {
    TempDir dir;
    const size_t limit = size_t(CStrToken::kMaxKeywordFileBytes);
    std::string atLimit = "select\nfrom\n// ";
    // The 1 taken off leaves room for the final line feed, which brings the size to exactly the
    // limit. The filler is a comment line, so just two keywords remain.
    atLimit += std::string(limit - atLimit.size() - 1, 'x') + "\n";
    ASSERT_EQ(atLimit.size(), limit);
    CStrToken t;
    WCHAR err[CStrToken::MESSAGE_CAPACITY] = {};
    EXPECT_EQ(t.LoadKeywordFile(dir.Write("limit.txt", atLimit).c_str(), err), 0) << U8(err);
    EXPECT_EQ(t.GetKeywordCount(), 2);

    std::u16string over = dir.Write("over.txt", atLimit + "x");
    // The same file with one more byte is over, so the limit itself still counts as allowed.
    EXPECT_TRUE(CStrToken::IsKeywordFileTooLarge(over.c_str()));
    EXPECT_EQ(t.LoadKeywordFile(over.c_str(), err), 1);
    EXPECT_EQ(U8(err),
              "キーワードファイルが 4 MB を超えるため読み込みません (" + U8(over.c_str()) + ")");
    EXPECT_EQ(t.GetKeywordCount(), 0);
    // A file that cannot be found is not too large, which leaves the report to the open error.
    EXPECT_FALSE(CStrToken::IsKeywordFileTooLarge(u"/nonexistent/kw.txt"));
}

TEST(CStrTokenKeywordFile, ReloadReplacesTheTable) {
    TempDir dir;
    CStrToken t;
    LoadLines(t, dir, "alpha\nbeta\n");
    // Writes to the same path again, so what differs is the content and not the name.
    LoadLines(t, dir, "gamma\n");
    EXPECT_EQ(TableRows(t), (std::vector<std::string>{"gamma:1"}));
    EXPECT_EQ(t.GetKeywordType(u"alpha", nullptr, 5), 0);
    EXPECT_EQ(t.GetKeywordType(u"gamma", nullptr, 5), 1);
}

// ---- Lookup ---------------------------------------------------------------------------------

TEST(CStrTokenLookup, KeywordTypesAndLengths) {
    TempDir dir;
    CStrToken t;
    SetUpSql(t);
    LoadLines(t, dir,
              "select\nfrom\nfrom x\norder\norder by\nnull\nnulls first\nvarchar,2\n(+)\n"
              "a\n\xE3\x81\x82\n\xE3\x81\x84\n\xE3\x81\x84\xE3\x81\x86\n_x\n");
    struct Row {
        const char* name;
        const WCHAR* text;
        // The length of the first word alone, as a tokenizer knows it. For "ORDER BY x" that is 5,
        // and the lookup itself reads on in the text to find the longer keyword of 8 units.
        int wordLength;
        int type;
        // The length of the matched keyword, or -1 where nothing is found.
        int length;
    } rows[] = {
        {"upper-case word finds lower-case keyword", u"SELECT *", 6, 1, 6},
        {"mixed case", u"SeLeCt", 6, 1, 6},
        {"type 2", u"VARCHAR(10)", 7, 2, 7},
        {"not a keyword", u"selects", 7, 0, -1},
        {"prefix of a keyword is none", u"sel x", 3, 0, -1},
        {"two-word keyword from its first word", u"ORDER BY x", 5, 1, 8},
        {"two-word keyword at the end of the text", u"order by", 5, 1, 8},
        {"first word alone", u"order x", 5, 1, 5},
        {"two blanks are not the keyword", u"order  by", 5, 1, 5},
        {"second word must end at a break", u"order byx", 5, 1, 5},
        {"longest match wins", u"from x y", 4, 1, 6},
        {"null but not nulls first", u"null x", 4, 1, 4},
        {"nulls first", u"NULLS FIRST", 5, 1, 11},
        {"nulls alone is none", u"nulls last", 5, 0, -1},
        {"keyword beginning with a break", u"(+) x", 1, 1, 3},
        {"bracket alone is none", u"(x", 1, 0, -1},
        {"one-unit keyword", u"a b", 1, 1, 1},
        {"one-unit word that is no keyword", u"b", 1, 0, -1},
        // Units from 128 up share one bucket: its first entry is not the word itself.
        {"one-unit keyword from 128 up is compared, not taken", u"\u3044 x", 1, 1, 1},
        {"one-unit keyword from 128 up, first of its bucket", u"\u3042", 1, 1, 1},
        {"one-unit non-keyword from 128 up", u"\u3046", 1, 0, -1},
        {"two units from 128 up", u"\u3044\u3046", 2, 1, 2},
        {"word longer than every keyword", u"selectselectselect", 18, 0, -1},
        {"below the smallest first unit", u"!x", 1, 0, -1},
        {"underscore keyword", u"_X", 2, 1, 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Set afresh for each row: a failed lookup has to leave the caller's variable alone, and
        // this value shows it.
        int length = -1;
        EXPECT_EQ(t.GetKeywordType(r.text, &length, r.wordLength), r.type);
        EXPECT_EQ(length, r.length);
    }
    EXPECT_EQ(U8(t.GetKeyword(t.LookupKeyword(u"\u3044", 1))->written), "\u3044");
    EXPECT_EQ(t.LookupKeyword(u"\u3046", 1), -1);
    // The index lookup follows the longest-match rule too: from a word length of 5 it finds the
    // two-word entry and not "order".
    EXPECT_EQ(U8(t.GetKeyword(t.LookupKeyword(u"Order By", 5))->written), "order by");
}

TEST(CStrTokenLookup, WordPrefixTableIsEmpty) {
    // No setter fills the word-prefix table, so a prefix never marks a word.
    TempDir dir;
    CStrToken t;
    LoadLines(t, dir, "select\n");
    int length = -1;
    EXPECT_EQ(t.GetKeywordType(u"@abc", &length, 4), 0);
    EXPECT_EQ(length, -1);
}

TEST(CStrTokenLookup, IndexBeyond32767Entries) {
    // Bucket bounds are ints: a table of more than 32767 entries must not wrap.
    std::string text;
    // These entries share one first letter and so one bucket, whose upper bound lies at 40000. The
    // five digits keep them in numeric order after sorting.
    for (int i = 0; i < 40000; ++i) {
        char line[32];
        snprintf(line, sizeof line, "kw%05d\n", i);
        text += line;
    }
    // Its bucket starts at index 40000, which checks a lower bound beyond 32767 as well.
    text += "zeta\n";
    TempDir dir;
    CStrToken t;
    LoadLines(t, dir, text);
    ASSERT_EQ(t.GetKeywordCount(), 40001);
    for (const WCHAR* w : {u"kw00000", u"kw32767", u"kw32768", u"kw39999", u"zeta"}) {
        SCOPED_TRACE(U8(w));
        int length = 0;
        int wl = int(wcslen(w));
        EXPECT_EQ(t.GetKeywordType(w, &length, wl), 1);
        EXPECT_EQ(length, wl);
        EXPECT_GE(t.LookupKeyword(w, wl), 0);
    }
    EXPECT_EQ(U8(t.GetKeyword(t.LookupKeyword(u"kw39999", 7))->written), "kw39999");
    WCHAR out[100];
    // "kw3999" matches kw39990 to kw39999, numbered 0 to 9. After 9 there is no next; after 8
    // comes 9, and before 8 comes 7.
    EXPECT_EQ(t.FindCompletionKeyword(u"kw3999", 9, out, sizeof out, 0), -1);
    EXPECT_EQ(t.FindCompletionKeyword(u"kw3999", 8, out, sizeof out, 0), 9);
    EXPECT_EQ(U8(out), "kw39999");
    EXPECT_EQ(t.FindCompletionKeyword(u"kw3999", 8, out, sizeof out, 1), 7);
    EXPECT_EQ(U8(out), "kw39997");
}

// ---- Completion -----------------------------------------------------------------------------

namespace {

class CompletionTest : public testing::Test {
protected:
    void SetUp() override {
        SetUpSql(m_token);
        // Sorted, the table reads for update, from, select, session_user, set, sum. The match
        // numbers in the tests count within the entries that match a prefix, not from the start of
        // this table.
        LoadLines(m_token, m_dir, "select\nset\nsession_user,2\nsum,2\nfrom\nfor update\n");
    }
    // The result number and the text of one completion step.
    std::pair<int, std::string> Step(const WCHAR* prefix, int n, int mode, int capacity = 200) {
        // The '#' shows up in the result if a call reports success without writing a text.
        WCHAR out[100] = {u'#', 0};
        int r = m_token.FindCompletionKeyword(prefix, n, out, capacity, mode);
        return {r, r < 0 ? "" : U8(out)};
    }
    TempDir m_dir;
    CStrToken m_token;
};

} // namespace

TEST_F(CompletionTest, NextAndPreviousWalkTheMatches) {
    using P = std::pair<int, std::string>;
    struct Row {
        const char* name;
        const WCHAR* prefix;
        // The number of the match shown last, with -1 for none yet. Mode 0 goes forward from it
        // and mode 1 back. There is no wrapping: a step beyond either end gives -1.
        int n;
        int mode;
        // The first letter typed decides the case of the whole result: "Fo" gives "FOR UPDATE",
        // while "sUM" gives "sum".
        P expected;
    } rows[] = {
        {"first match", u"se", -1, 0, {0, "select"}},
        {"next after the first", u"se", 0, 0, {1, "session_user"}},
        // n is the match shown last, so 0 asks for the second match: a lone match gives -1.
        {"next after the only match", u"SEL", 0, 0, {-1, ""}},
        {"next after the second", u"se", 1, 0, {2, "set"}},
        {"past the last match", u"se", 2, 0, {-1, ""}},
        {"previous from none takes the last", u"se", -1, 1, {2, "set"}},
        {"previous of the last", u"se", 2, 1, {1, "session_user"}},
        {"previous of the first", u"se", 0, 1, {-1, ""}},
        {"previous beyond the matches", u"se", 9, 1, {-1, ""}},
        {"upper-case prefix gives upper case", u"SEL", -1, 0, {0, "SELECT"}},
        {"capital first letter gives upper case", u"Fo", -1, 0, {0, "FOR UPDATE"}},
        {"lower-case prefix gives lower case", u"fo", -1, 0, {0, "for update"}},
        {"lower first letter keeps lower case", u"sUM", -1, 0, {0, "sum"}},
        {"no match", u"x", -1, 0, {-1, ""}},
        {"prefix longer than every keyword", u"session_users", -1, 0, {-1, ""}},
        {"empty prefix matches everything", u"", -1, 1, {5, "sum"}},
        {"the whole keyword", u"from", -1, 0, {0, "from"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(Step(r.prefix, r.n, r.mode), r.expected);
    }
}

TEST_F(CompletionTest, OutputCapacityInBytes) {
    // "select" needs 12 bytes and its terminator: 12 is refused, 14 fits.
    EXPECT_EQ(Step(u"sel", -1, 0, 12).first, -1);
    EXPECT_EQ(Step(u"sel", -1, 0, 14), (std::pair<int, std::string>{0, "select"}));
}

namespace {

// A list model that records what the fill did.
class RecordingList : public CCompletionListModel {
public:
    void SetListSize(int columns, int rowCapacity) override {
        m_columns = columns;
        m_capacity = rowCapacity;
        m_rows.clear();
        // Rows are cleared but existing widths survive, since resize only adds or removes at the
        // end. The fill can therefore start from widths that were set before.
        m_widths.resize(size_t(columns), 0);
    }
    int AppendListRow() override {
        m_rows.emplace_back(size_t(m_columns));
        return int(m_rows.size()) - 1;
    }
    int GetListRowCount() const override { return int(m_rows.size()); }
    WORD* GetListColWidth(int column) override {
        // The pointer leads into the vector, so the fill changes widths in place; it is valid
        // until the list is sized again. A column out of range gives null.
        return column >= 0 && column < m_columns ? &m_widths[size_t(column)] : nullptr;
    }
    void SetListCellText(int row, int column, const WCHAR* text) override {
        m_rows[size_t(row)][size_t(column)] = U8(text);
    }
    std::vector<std::string> Column(int c) const {
        std::vector<std::string> out;
        for (const auto& r : m_rows)
            out.push_back(r[size_t(c)]);
        return out;
    }
    int m_columns = 0;
    int m_capacity = 0;
    std::vector<WORD> m_widths;
    std::vector<std::vector<std::string>> m_rows;
};

} // namespace

TEST_F(CompletionTest, FillCompletionListByPrefix) {
    RecordingList list;
    // The top bit marks a visible column and the lower bits hold its width. Hiding clears the bit
    // and keeps the width, so 0x8000 | 70 becomes 70; showing an empty column sets the bit and the
    // width 100.
    list.m_widths = {0x8000 | 50, 0, 0x8000 | 70, 0x8000, 0, 0x8000 | 30};
    EXPECT_EQ(m_token.FillCompletionList(1, &list, u"SE"), 1);
    EXPECT_EQ(list.m_columns, 6);
    EXPECT_EQ(list.m_capacity, 64);
    EXPECT_EQ(list.Column(0), (std::vector<std::string>{"select", "session_user", "set"}));
    EXPECT_EQ(list.Column(1), (std::vector<std::string>{"KEYWORD", "KEYWORD2", "KEYWORD"}));
    EXPECT_EQ(list.Column(5), (std::vector<std::string>{"", "", ""})); // flag 0 in this token
    // Columns 1-2 visible (an empty width becomes 100), 3-5 hidden, 6 hidden without flag.
    EXPECT_EQ(list.m_widths, (std::vector<WORD>{0x8000 | 50, 0x8000 | 100, 70, 0, 0, 30}));

    EXPECT_EQ(m_token.FillCompletionList(0, &list, u""), 1);
    EXPECT_EQ(list.GetListRowCount(), 6);
    // A fill without matches returns 0 and still clears the six rows of the fill before, so no
    // stale list stays on show.
    EXPECT_EQ(m_token.FillCompletionList(0, &list, u"q"), 0);
    EXPECT_EQ(list.GetListRowCount(), 0);
    EXPECT_EQ(m_token.FillCompletionList(0, &list, u"session_users"), 0);
}

TEST_F(CompletionTest, FillCompletionListByLetterMask) {
    m_token.SetCompletionMode(CStrToken::COMPLETION_LETTER_MASK);
    RecordingList list;
    // In this mode the text may stand anywhere in the keyword, not just at its start, so "U" also
    // finds "sum" and "for update". Case does not matter.
    EXPECT_EQ(m_token.FillCompletionList(0, &list, u"U"), 1);
    EXPECT_EQ(list.Column(0), (std::vector<std::string>{"for update", "session_user", "sum"}));
    // The underscore takes part in the match: "n_u" occurs in "session_user" alone.
    EXPECT_EQ(m_token.FillCompletionList(0, &list, u"N_U"), 1);
    EXPECT_EQ(list.Column(0), (std::vector<std::string>{"session_user"}));
    EXPECT_EQ(m_token.FillCompletionList(0, &list, u"tes"), 0); // letters there, not the text
}

TEST(CStrTokenSort, LetterMasksAndOrder) {
    // Letters take bits 0 to 25 whatever their case, and '$' and '9' account for bits 26 and 27. A
    // character outside these groups, such as the kana below, adds no bit.
    EXPECT_EQ(KeywordLetterMask(u"Ab$9z"), (1 << 0) | (1 << 1) | (1 << 25) | (1 << 26) | (1 << 27));
    EXPECT_EQ(KeywordLetterMask(u"\u3042"), 0);
    // The lookup text is used as given, so 'B' (0x42) sorts before 'a' (0x61) here. Equal texts
    // are ordered by type, which puts a1 before a2, and a prefix comes before the longer text.
    const WCHAR* texts[] = {u"b", u"a", u"\uFF41", u"ab", u"a", u"B"};
    int types[] = {1, 2, 1, 1, 1, 1};
    KeywordEntry e[6];
    for (int i = 0; i < 6; ++i)
        e[i] = KeywordEntry{texts[i], texts[i], texts[i], int(wcslen(texts[i])),
                            types[i], u"",      u"",      0};
    SortKeywordTable(e, 6);
    std::vector<std::string> order;
    for (const KeywordEntry& x : e)
        order.push_back(U8(x.lookup) + std::to_string(x.type));
    EXPECT_EQ(order, (std::vector<std::string>{"B1", "a1", "a2", "ab1", "b1",
                                               "\xEF\xBD\x81"
                                               "1"}));
    // Sorting also fills in the letter masks: "ab" has bits 0 and 1, which is 3.
    EXPECT_EQ(e[3].letterMask, 3);
}
