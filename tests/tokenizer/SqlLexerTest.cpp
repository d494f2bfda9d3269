// The WHERE editor's text read by the SQL tokenizer: character states, line start states and
// colours of escape strings next to plain strings and comments.
#include <gtest/gtest.h>

#include <string>

#include "app/CSQLStrToken.h"
#include "editctrl/CEditData.h"
#include "editctrl/CharStateCache.h"
#include "editctrl/EditColorLine.h"
#include "editctrl/editconst.h"

namespace {

class SqlLexerTest : public ::testing::Test {
protected:
    void SetUp() override { d.SetStrToken(&token); }
    void Load(const WCHAR* text) {
        d.SetAllText(text);
        int changed = 0;
        d.UpdateLineStates(0, -1, 0, 0, &changed);
    }
    int ColourAt(int line, int column) {
        CLineAttrCache::Entry* e = d.GetDispData().GetAttrCache().Prepare(line);
        ColorLine(&d, e, line, d.GetLineText(line), 0, 0);
        COLORREF c = e->attrs[column].colour;
        for (int i = 0; i < EDIT_COLOR_COUNT; i++)
            if (c != 0 && c == d.GetDispData().GetColor(i))
                return i;
        return -1;
    }
    CSQLStrToken token;
    CEditData d;
};

// Former bug: E'it\'s' was read as 'it\' and a string running to the line's end, which hid the
// comment after it.
TEST_F(SqlLexerTest, AnEscapeStringEndsAtItsOwnQuote) {
    const std::u16string escaped = u"where note = E'it\\'s' and id > 1 /* c */";
    const std::u16string plain = u"where note = 'it\\'s' and id > 1 /* c */";
    struct Row {
        const char* name;
        const std::u16string& text;
        const char16_t* at; // the unit looked at: the first unit of this text in the line
        int state;
        int colour;
    } rows[] = {
        {"inside the escape string", escaped, u"s'", CHAR_STATE_STRING, EDIT_COLOR_STRING},
        {"code after it", escaped, u"and", CHAR_STATE_CODE, -1},
        {"the comment after it", escaped, u"c */", CHAR_STATE_BLOCK_COMMENT, EDIT_COLOR_COMMENT},
        {"a plain string ends at the quote after the backslash", plain, u"s'", CHAR_STATE_CODE,
         -1},
        {"and the quote after it opens a string", plain, u"c */", CHAR_STATE_STRING,
         EDIT_COLOR_STRING},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Load(r.text.c_str());
        int column = int(r.text.find(r.at));
        CharStateCache cache;
        EXPECT_EQ(d.GetCharState(0, column, &cache), r.state);
        EXPECT_EQ(d.GetCharState(0, column, nullptr), r.state);
        EXPECT_EQ(ColourAt(0, column), r.colour);
    }
}

TEST_F(SqlLexerTest, ACommentOpenedAfterAnEscapeStringRunsIntoTheNextLine) {
    Load(u"where note = E'a\\'b' /* open\nid > 1 */ and x");
    EXPECT_NE(d.GetLineFlags(1, LINE_FLAG_IN_COMMENT), 0u);
    EXPECT_EQ(d.GetCharState(1, 0, nullptr), CHAR_STATE_BLOCK_COMMENT);
    EXPECT_EQ(d.GetCharState(1, 10, nullptr), CHAR_STATE_CODE) << "after the closer";
}

} // namespace
