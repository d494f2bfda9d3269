// Lexical start states, character states, bracket matching and line colouring with an
// SQL-like tokenizer.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "EditTestSupport.h"
#include "editctrl/CharStateCache.h"
#include "editctrl/EditColorLine.h"
#include "platform/base/textconv.h"
#include "tests/support/temp_dir.h"
#include "textutil/CStrToken.h"

namespace {

// Runs the model's lexical analysis with a small SQL-like tokenizer. UpdateLineStates stores in
// each line what carries over from the lines above, such as an open comment, an open tag or the
// parenthesis depth, and ColorLine starts from that when it colours a single line. After an edit
// the states therefore have to be updated before a later line is coloured. The fixture hands its
// tokenizer to the model, and the tests compare line flags, character states, bracket positions
// and colour entries.
class SqlToken : public CStrToken {
public:
    SqlToken() {
        SetOpenComment(u"/*");
        SetCloseComment(u"*/");
        AddLineComment(u"--");
        SetQuoteChars(u"'\"");
        SetOperatorChars(u"()+-*/=<>,;");
        SetBracketChars(u")");
    }
};

class EditLexer : public ::testing::Test {
protected:
    void SetUp() override { d.SetStrToken(&token); }
    void Pass(UINT style = 0, UINT style2 = 0) {
        int changed = 0;
        d.UpdateLineStates(0, -1, style, style2, &changed);
    }
    // The colour-table entries ColorLine gives each unit of a line (-1: not written).
    std::vector<int> Colours(int line, UINT style = 0, UINT style2 = 0) {
        // Prepares the entry but never marks it built, so each call colours the line afresh with
        // the styles given.
        CLineAttrCache::Entry* e = d.GetDispData().GetAttrCache().Prepare(line);
        ColorLine(&d, e, line, d.GetLineText(line), style, style2);
        std::vector<int> out;
        for (int i = 0; i < d.GetLineLength(line); i++) {
            int found = -1;
            for (int c = 0; c < EDIT_COLOR_COUNT; c++) {
                // A colour of 0 counts as not written. If several table entries share a colour the
                // last one wins, so tests that tell entries apart need distinct colours.
                if (e->attrs[i].colour != 0 && e->attrs[i].colour == d.GetDispData().GetColor(c))
                    found = c;
            }
            out.push_back(found);
        }
        // The attributes hold one more entry than the line has units, and it marks the line end.
        EXPECT_EQ(e->attrs[d.GetLineLength(line)].kind, LINE_ATTR_LINE_END);
        return out;
    }
    // Declared before the model, which holds a pointer to it, so it is destroyed after the model.
    SqlToken token;
    CEditData d;
};

} // namespace

TEST_F(EditLexer, TypingAndRemovingACommentOpenerUpdatesTheFollowingLines) {
    Load(d, u"select 1\nfrom t\nwhere x\norder by y");
    Pass();
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(d.GetLineFlags(i, LINE_FLAG_IN_COMMENT), 0u) << i;
    d.MoveCursorTo(0, 0);
    d.TypeChar(u'/');
    d.TypeChar(u'*');
    int changed = 0;
    d.UpdateLineStates(0, 0, 0, 0, &changed);
    EXPECT_EQ(changed, 1);
    for (int i = 1; i < 4; i++)
        EXPECT_NE(d.GetLineFlags(i, LINE_FLAG_IN_COMMENT), 0u) << i;
    std::vector<int> c = Colours(2);
    EXPECT_EQ(c, std::vector<int>(7, EDIT_COLOR_COMMENT));
    d.MoveCursorTo(1, 6);
    d.InsertText(u"*/", 1);
    d.UpdateLineStates(1, 1, 0, 0, &changed);
    EXPECT_EQ(changed, 1);
    EXPECT_NE(d.GetLineFlags(1, LINE_FLAG_IN_COMMENT), 0u);
    EXPECT_EQ(d.GetLineFlags(2, LINE_FLAG_IN_COMMENT), 0u);
    EXPECT_EQ(d.GetLineFlags(3, LINE_FLAG_IN_COMMENT), 0u);
    // Removing the opener again clears the flag everywhere in one pass.
    d.MoveCursorTo(0, 0);
    // Deleting just the slash is enough, as the remaining star opens nothing.
    d.DeleteChar();
    d.UpdateLineStates(0, 0, 0, 0, &changed);
    EXPECT_EQ(d.GetLineFlags(1, LINE_FLAG_IN_COMMENT), 0u);
    // A pass that finds nothing new reports no change.
    d.UpdateLineStates(0, 0, 0, 0, &changed);
    EXPECT_EQ(changed, 0);
    d.UpdateLineStates(0, -1, ECS_NOCOLOR, 0, &changed);
    EXPECT_EQ(changed, 0);
}

struct StateCase {
    const char* name;
    const char16_t* text;
    int column;
    int state;
};

TEST_F(EditLexer, CharStatesOfCodeStringsAndComments) {
    // clang-format off
    const StateCase cases[] = {
        {"code", u"a = 'x' -- c", 0, CHAR_STATE_CODE},
        {"inside a string", u"a = 'x' -- c", 5, CHAR_STATE_STRING},
        {"line comment", u"a = 'x' -- c", 11, CHAR_STATE_LINE_COMMENT},
        {"dashes inside a string", u"'a--b' c", 3, CHAR_STATE_STRING},
        {"code after that string", u"'a--b' c", 7, CHAR_STATE_CODE},
        {"quote inside a block comment", u"/* it's */ x", 5, CHAR_STATE_BLOCK_COMMENT},
        {"closer ends the comment", u"/* it's */ x", 11, CHAR_STATE_CODE},
        {"opener units", u"x /* y", 2, CHAR_STATE_BLOCK_COMMENT},
    };
    // clang-format on
    for (const StateCase& c : cases) {
        SCOPED_TRACE(c.name);
        Load(d, c.text);
        CharStateCache cache;
        EXPECT_EQ(d.GetCharState(0, c.column, &cache), c.state);
        // The state must be the same without a cache, which may only save work.
        EXPECT_EQ(d.GetCharState(0, c.column, nullptr), c.state);
    }
}

TEST_F(EditLexer, BracketSearchCountsOnlyBracketsInCode) {
    Load(d, u"f(a(b)c)");
    d.MoveCursorTo(0, 7);
    EditPos pos = {-1, -1};
    // Searching back from column 7, the nested pair at 5 and 3 cancels out, so the match is the
    // opener at column 1.
    ASSERT_TRUE(d.FindBracket(u'(', u')', 1, nullptr, -1, &pos));
    EXPECT_EQ(pos, (EditPos{1, 0}));
    Load(d, u"f(a ')' /* ) */\nb)");
    d.MoveCursorTo(0, 1);
    ASSERT_TRUE(d.FindBracket(u')', u'(', 1, nullptr, 1, &pos));
    EXPECT_EQ(pos, (EditPos{1, 1}));
    d.MoveCursorTo(1, 1);
    ASSERT_TRUE(d.FindBracket(u'(', u')', 1, nullptr, -1, &pos));
    EXPECT_EQ(pos, (EditPos{1, 0}));
    EditPos limit = {0, 1};
    d.MoveCursorTo(0, 1);
    EXPECT_FALSE(d.FindBracket(u')', u'(', 1, &limit, 1, &pos));
    Load(d, u"(x");
    d.MoveCursorTo(0, 0);
    EXPECT_FALSE(d.FindBracket(u')', u'(', 1, nullptr, 1, &pos));
}

TEST_F(EditLexer, DepthColoursCycleThroughTheThreeParenthesisEntries) {
    CEditDispData& disp = d.GetDispData();
    // Distinct colours other than 0, so that Colours can tell the three entries apart.
    disp.SetColor(EDIT_COLOR_PAREN1, 0x000011);
    disp.SetColor(EDIT_COLOR_PAREN2, 0x000022);
    disp.SetColor(EDIT_COLOR_PAREN3, 0x000033);
    Load(d, u"((()))) 'x' -- c");
    std::vector<int> c = Colours(0, 0, ECS2_DEPTHCOLORS);
    // The openers take entries 13, 14 and 15, and each closer repeats the entry of its own opener.
    // The fourth closer has no opener and falls back to the operator colour. The quoted text gets
    // entry 5 and the line comment entry 2.
    std::vector<int> expect = {13, 14, 15, 15, 14, 13, EDIT_COLOR_OPERATOR, -1, 5, 5,
                               5,  -1, 2,  2,  2,  2};
    EXPECT_EQ(c, expect);
    std::vector<int> flat = Colours(0);
    EXPECT_EQ(flat[0], EDIT_COLOR_OPERATOR);
}

TEST_F(EditLexer, KeywordsAreColouredAndMarkupTextOutsideTagsIsPlain) {
    TestTempDir dir("qv-edm");
    ASSERT_TRUE(dir.Ok());
    std::string path = dir.File("keywords.txt");
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // One keyword per line; "from,2" puts the word into the second keyword group, while "select"
    // without a number goes into the first.
    std::fputs("select\nfrom,2\n", f);
    std::fclose(f);
    std::u16string wpath = Utf8ToUtf16(path);
    WCHAR error[2000] = {};
    ASSERT_EQ(token.LoadKeywordFile(wpath.c_str(), error), 0);
    Load(d, u"select a from b");
    std::vector<int> c = Colours(0);
    EXPECT_EQ(c[0], EDIT_COLOR_KEYWORD);
    EXPECT_EQ(c[5], EDIT_COLOR_KEYWORD);
    EXPECT_EQ(c[7], -1);
    EXPECT_EQ(c[9], EDIT_COLOR_KEYWORD2);
    Load(d, u"select 'q' <a x='v'> from");
    std::vector<int> m = Colours(0, ECS_MARKUP);
    // Units 0 to 10 lie before the tag, so neither the keyword nor the quoted q is coloured. Unit
    // 17 is the v inside the attribute value, and unit 21 begins "from" after the tag has closed.
    for (int i = 0; i < 11; i++)
        EXPECT_EQ(m[size_t(i)], -1) << i;
    EXPECT_EQ(m[17], EDIT_COLOR_STRING);
    EXPECT_EQ(m[21], -1);
    std::remove(path.c_str());
}

TEST_F(EditLexer, TagStatesCarryOverLinesInMarkupMode) {
    Load(d, u"<a\nhref='x'>\ntext");
    Pass(ECS_MARKUP);
    EXPECT_NE(d.GetLineFlags(1, LINE_FLAG_IN_TAG), 0u);
    EXPECT_EQ(d.GetLineFlags(2, LINE_FLAG_IN_TAG), 0u);
    std::vector<int> c = Colours(1, ECS_MARKUP);
    EXPECT_EQ(c[5], EDIT_COLOR_STRING);
}

TEST_F(EditLexer, DepthAtLineStartsIsTracked) {
    Load(d, u"f((\nx)\ny");
    Pass(0, ECS2_DEPTHCOLORS);
    EXPECT_EQ(d.GetLine(1)->m_parenDepth, 2);
    EXPECT_EQ(d.GetLine(2)->m_parenDepth, 1);
}

TEST_F(EditLexer, BreakCharactersOfTheTokenizerFormWordsOfTheirOwnClass) {
    Load(d, u"a,(bc)=d");
    d.MoveCursorTo(0, 0);
    // Neighbouring break characters count as one word for cursor movement even when they differ:
    // the stops fall after "a", ",(", "bc", ")=" and "d".
    for (int stop : {1, 3, 5, 7, 8}) {
        d.MoveWord(1);
        EXPECT_EQ(d.GetCursor().column, stop);
    }
    // Typing: every different break character is a step of its own.
    Load(d, u"");
    for (char16_t c : std::u16string(u"ab,,(c"))
        d.TypeChar(c);
    // The steps are "ab", ",,", "(" and "c", so the first Undo takes only the c.
    d.Undo();
    EXPECT_EQ(Lines(d), u"ab,,(");
    d.Undo();
    EXPECT_EQ(Lines(d), u"ab,,");
    d.Undo();
    EXPECT_EQ(Lines(d), u"ab");
}
