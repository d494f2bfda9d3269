// Edit window: find, replace, replace all, indent, undo, select all and deleting ranges.
#include "EditWindowFixture.h"

// Drives the search, replace, indent, undo and delete commands and checks the text, selection and
// cursor they leave. A typical test lays out a document with Make, places the cursor or a
// selection, calls edit and reads the result through Text, Selected, Cursor or data. The commands
// build on each other: a match found stays selected, and the next find or Replace goes on from it,
// so the order of calls matters. EditPos holds the column first and the line second, while
// MoveCursorTo takes the line first.
TEST_F(EditWindowTest, FindNextWalksTheMatchesBothWays) {
    Make(u"xa-a\nb");
    // 0 means found, 1 not found. In "xa-a" the finds forwards stop at columns 1 and 3 with the
    // cursor behind the match; the find backwards must step over the selected a at 3 to reach 1.
    EXPECT_EQ(edit.FindNext(u"a", 1, FALSE, FALSE, FALSE), 0);
    EXPECT_EQ(data.GetDispData().m_selStart, (EditPos{1, 0}));
    EXPECT_EQ(edit.FindNext(u"a", 1, FALSE, FALSE, FALSE), 0);
    EXPECT_EQ(data.GetDispData().m_selStart, (EditPos{3, 0}));
    EXPECT_EQ(Cursor(), (EditPos{4, 0}));
    EXPECT_EQ(edit.FindNext(u"a", -1, FALSE, FALSE, FALSE), 0);
    EXPECT_EQ(data.GetDispData().m_selStart, (EditPos{1, 0}));
    EXPECT_TRUE(edit.GetSearchPattern().m_highlight);
    EXPECT_EQ(edit.FindNext(u"a", 0, FALSE, FALSE, FALSE), 1) << "no direction: nothing";
}

TEST_F(EditWindowTest, FindNextWithAnEmptyPatternRemovesTheHighlight) {
    Make(u"abc");
    ASSERT_EQ(edit.FindNext(u"b", 1, FALSE, FALSE, FALSE), 0);
    edit.ClearSelection(TRUE);
    EXPECT_EQ(edit.FindNext(u"", 1, FALSE, FALSE, FALSE), 1);
    EXPECT_FALSE(edit.GetSearchPattern().m_highlight);
    EXPECT_FALSE(edit.HasSelection());
}

TEST_F(EditWindowTest, EmptyRegexMatchesMoveOnAndWrapToTheStart) {
    Make(u"ab");
    // x* matches the empty string at every column of "ab". Each find has to go one column on, or
    // it would stay at 0 for ever; after column 2, the end of the text, it wraps to 0.
    const EditPos want[] = {{0, 0}, {1, 0}, {2, 0}, {0, 0}};
    for (int i = 0; i < 4; i++) {
        SCOPED_TRACE("find " + std::to_string(i + 1));
        ASSERT_EQ(edit.FindNext(u"x*", 1, FALSE, FALSE, TRUE), 0);
        EXPECT_EQ(Cursor(), want[i]);
        EXPECT_FALSE(edit.HasSelection()) << "an empty match selects nothing";
    }
}

TEST_F(EditWindowTest, FindMessagesOnlyWithTheStyle) {
    Make(u"abc");
    EXPECT_EQ(edit.FindNext(u"zz", 1, FALSE, FALSE, FALSE), 1);
    EXPECT_TRUE(boxes.empty());
    edit.SetEditStyle(ECS_FINDMESSAGE, 0);
    EXPECT_EQ(edit.FindNext(u"zz", 1, FALSE, FALSE, FALSE), 1);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), u"見つかりません|検索");
    boxes.clear();
    // An invalid expression returns 1 like a failed search, so only the box tells them apart. A
    // count of 1 proves that no not-found box follows.
    EXPECT_EQ(edit.FindNext(u"(", 1, FALSE, FALSE, TRUE), 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], u"不正な正規表現です|メッセージ");
}

TEST_F(EditWindowTest, NothingFoundReturnsTheCursorToTheSelectionEnd) {
    Make(u"abc def");
    // Select takes the anchor, then the cursor. The cursor is at 3 before the search too, so a
    // failed search must not leave it elsewhere.
    Select({0, 0}, {3, 0});
    EXPECT_EQ(edit.FindNext(u"zz", 1, FALSE, FALSE, FALSE), 1);
    EXPECT_EQ(Cursor(), (EditPos{3, 0}));
}

TEST_F(EditWindowTest, ReplaceSelectsFirstAndReplacesTheSelectedMatch) {
    Make(u"x cat cat");
    data.MoveCursorTo(0, 2);
    EXPECT_EQ(edit.Replace(u"cat", u"dog", 1, FALSE, FALSE, FALSE, FALSE, FALSE), 0);
    EXPECT_EQ(Text(), u"x cat cat") << "the first Replace only selects";
    EXPECT_EQ(Selected(), u"cat");
    // The selection now is a match, so it is replaced and the search goes on to the next cat, at
    // column 6.
    EXPECT_EQ(edit.Replace(u"cat", u"dog", 1, FALSE, FALSE, FALSE, FALSE, FALSE), 0);
    EXPECT_EQ(Text(), u"x dog cat");
    EXPECT_EQ(data.GetDispData().m_selStart, (EditPos{6, 0}));
    EXPECT_EQ(edit.Replace(u"cat", u"dog", 1, FALSE, FALSE, FALSE, FALSE, FALSE), 0)
        << "the last match replaced";
    EXPECT_EQ(Text(), u"x dog dog");
}

// "見つかりません" comes exactly when a Replace replaced nothing because there is no match.
TEST_F(EditWindowTest, ReplaceSaysNotFoundOnlyWhenNothingWasReplaced) {
    const std::u16string notFound = u"見つかりません|検索";
    Make(u"a cat", ECS_FINDMESSAGE);
    data.MoveCursorTo(0, 2);
    EXPECT_EQ(edit.Replace(u"cat", u"dog", 1, FALSE, FALSE, FALSE, FALSE, FALSE), 0);
    EXPECT_EQ(Selected(), u"cat");
    EXPECT_EQ(edit.Replace(u"cat", u"dog", 1, FALSE, FALSE, FALSE, FALSE, FALSE), 0);
    EXPECT_EQ(Text(), u"a dog");
    for (const std::u16string& box : boxes)
        EXPECT_NE(box, notFound) << "replacing the last match is no failure";
    boxes.clear();
    EXPECT_EQ(edit.Replace(u"cat", u"dog", 1, FALSE, FALSE, FALSE, FALSE, FALSE), 1);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), notFound);
    EXPECT_EQ(Text(), u"a dog");
}

TEST_F(EditWindowTest, ReplaceWithATemplate) {
    Make(u"a1 b2");
    ASSERT_EQ(edit.Replace(u"([a-z])([0-9])", u"\\2\\1", 1, TRUE, TRUE, TRUE, FALSE, FALSE), 0);
    edit.Replace(u"([a-z])([0-9])", u"\\2\\1", 1, TRUE, TRUE, TRUE, FALSE, FALSE);
    EXPECT_EQ(Text(), u"1a b2");
}

TEST_F(EditWindowTest, ReplaceAllInsideAndOutsideTheSelection) {
    Make(u"aaa\naaa\naaa");
    Select({0, 1}, {3, 1});
    EXPECT_FALSE(edit.ReplaceAll(u"a", u"bb", FALSE, FALSE, FALSE, TRUE));
    EXPECT_EQ(Text(), u"aaa\nbbbbbb\naaa");
    EXPECT_TRUE(edit.HasSelection()) << "the selection stays";
    EXPECT_EQ(Selected(), u"bbbbbb");
    EXPECT_FALSE(edit.ReplaceAll(u"a", u"c", FALSE, FALSE, FALSE, FALSE));
    EXPECT_EQ(Text(), u"ccc\nbbbbbb\nccc");
    EXPECT_FALSE(edit.HasSelection());
}

TEST_F(EditWindowTest, ReplaceAllWithAnInvalidPatternChangesNothing) {
    Make(u"abc");
    ASSERT_EQ(edit.FindNext(u"b", 1, FALSE, FALSE, FALSE), 0);
    // TRUE reports the pattern that does not compile. The earlier search for b keeps its text,
    // highlight and program.
    EXPECT_TRUE(edit.ReplaceAll(u"(", u"x", FALSE, FALSE, TRUE, FALSE));
    EXPECT_EQ(Text(), u"abc");
    EXPECT_EQ(edit.GetSearchPattern().GetText(), CString(u"b"));
    EXPECT_TRUE(edit.GetSearchPattern().m_highlight);
    EXPECT_TRUE(edit.GetSearchPattern().GetProgram() != nullptr);
}

TEST_F(EditWindowTest, SearchPatternCompilesOnceForTheSameTextAndOptions) {
    CSearchPattern p;
    RegexProgram* first = p.Compile(u"ab", FALSE, FALSE, TRUE);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(p.Compile(u"ab", FALSE, FALSE, TRUE), first);
    RegexProgram* other = p.Compile(u"ab", TRUE, FALSE, TRUE);
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(p.m_matchCase);
    // After this failure the text is still ab but there is no program, so GetText alone does not
    // tell whether the pattern can be used.
    EXPECT_EQ(p.Compile(u"[", TRUE, FALSE, TRUE), nullptr);
    EXPECT_EQ(p.GetText(), CString(u"ab")) << "a failure keeps the last good text";
    EXPECT_EQ(p.GetProgram(), nullptr);
}

TEST_F(EditWindowTest, UnindentRemovesOneTabOrUpToTabSizeBlanks) {
    struct Row {
        const char* name;
        std::u16string text;
        std::u16string want;
    };
    // With a tab size of 4, two blanks go completely, six lose four, and a leading tab goes alone,
    // leaving the blanks behind it.
    const Row rows[] = {
        {"two spaces", u"  a\n  b", u"a\nb"},
        {"six spaces", u"      a\n      b", u"  a\n  b"},
        {"a tab then spaces", u"\t  a\n\tb", u"  a\nb"},
    };
    Make(u"");
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // SetAllText gets carriage returns as line breaks here, while Text gives line feeds, so
        // only the input is converted.
        std::u16string cr = r.text;
        for (char16_t& c : cr)
            if (c == u'\n')
                c = u'\r';
        data.SetAllText(cr.c_str());
        edit.ReloadDisplay(FALSE);
        Select({0, 0}, {1, 1});
        edit.Indent(TRUE, 4);
        EXPECT_EQ(Text(), r.want);
    }
}

TEST_F(EditWindowTest, IndentOfASelectionEndingInColumnZeroLeavesThatLine) {
    Make(u"a\nb\nc");
    Select({0, 0}, {0, 2});
    edit.Indent(FALSE, 4);
    EXPECT_EQ(Text(), u"\ta\n\tb\nc");
    edit.Undo();
    EXPECT_EQ(Text(), u"a\nb\nc");
}

TEST_F(EditWindowTest, UndoRedoAndSelectAll) {
    Make(u"abc");
    data.MoveCursorTo(0, 3);
    Type(u"de");
    edit.SelectAll();
    EXPECT_EQ(Selected(), u"abcde");
    EXPECT_EQ(Cursor(), (EditPos{5, 0})) << "select all does not move the cursor";
    edit.Undo();
    EXPECT_EQ(Text(), u"abc");
    EXPECT_FALSE(edit.HasSelection());
    edit.Redo();
    EXPECT_EQ(Text(), u"abcde");
}

TEST_F(EditWindowTest, DeletingABoxRewrapsEveryLineOfIt) {
    Make(u"aaaaaaaaaaaaaaaaaaaaaaaaa\nbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb\ncc");
    edit.SetLineMode(EC_LINEMODE_COLUMN, 20, TRUE);
    ASSERT_EQ(data.GetLine(0)->m_rowCount, 2);
    ASSERT_EQ(data.GetLine(1)->m_rowCount, 3);
    edit.SelectRange({0, 0}, {0, 2}, TRUE);
    // m_boxX2 is in pixels, 8 to a column. The range itself ends in column 0, so without this line
    // the box would have no width.
    data.GetDispData().m_boxX2 = 10 * 8; // ten columns wide on every line
    edit.DeleteSelection();
    EXPECT_EQ(Text(), u"aaaaaaaaaaaaaaa\nbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb\n");
    EXPECT_EQ(data.GetLine(0)->m_rowCount, 1);
    EXPECT_EQ(data.GetLine(1)->m_rowCount, 2);
    // One row for the 15 a's left, two for the b's and one for the emptied last line; that line
    // therefore starts at row 3.
    EXPECT_EQ(data.GetDispData().m_rowCount, 4);
    EXPECT_EQ(data.GetLine(2)->m_firstRow, 3);
}

TEST_F(EditWindowTest, IndentAndUnindentOfABoxWorkAtItsLeftColumn) {
    Make(u"abc\nabc\nabc");
    edit.SelectRange({1, 0}, {2, 1}, TRUE);
    edit.Indent(FALSE, 4);
    EXPECT_EQ(Text(), u"a\tbc\na\tbc\nabc");
    data.SetAllText(u"a  bc\ra  bc");
    edit.ReloadDisplay(FALSE);
    edit.SelectRange({1, 0}, {3, 1}, TRUE);
    edit.Indent(TRUE, 4);
    EXPECT_EQ(Text(), u"abc\nabc");
    edit.Undo();
    EXPECT_EQ(Text(), u"a  bc\na  bc") << "the unindent is one step";
}

TEST_F(EditWindowTest, ReplaceAllInsideABoxOnly) {
    Make(u"aaaa\naaaa\naaaa");
    edit.SelectRange({1, 0}, {3, 1}, TRUE);
    EXPECT_FALSE(edit.ReplaceAll(u"a", u"b", FALSE, FALSE, FALSE, TRUE));
    EXPECT_EQ(Text(), u"abba\nabba\naaaa");
    EXPECT_TRUE(edit.HasSelection());
}
