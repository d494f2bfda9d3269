// Edit window: style words, colours, margins, wrapping modes, scroll ranges, panes and layout.
#include "EditWindowFixture.h"

TEST_F(EditWindowTest, SameStyleWordsKeepTheCachedBracketPositions) {
    Make(u"(a)");
    edit.SetEditStyle(ECS_LINENUMBERS, 0);
    CEditDispData& d = data.GetDispData();
    // The positions are put in by hand, so they can only survive if the next call, with the same
    // words, leaves them alone. A changed word resets both to line -1.
    d.m_brackets[0] = {0, 0};
    d.m_brackets[1] = {2, 0};
    edit.SetEditStyle(ECS_LINENUMBERS, 0);
    EXPECT_EQ(d.m_brackets[0], (EditPos{0, 0}));
    EXPECT_EQ(d.m_brackets[1], (EditPos{2, 0}));
    edit.SetEditStyle(ECS_LINENUMBERS | ECS_RULER, 0);
    EXPECT_EQ(d.m_brackets[0].line, -1);
    EXPECT_EQ(d.m_brackets[1].line, -1);
}

TEST_F(EditWindowTest, DepthColoursFollowTheFourColourEntries) {
    Make(u"x");
    // The default colours 9, 13, 14 and 15 are all equal: nothing to colour by depth.
    edit.SetEditStyle(0, ECS2_BRACKETDEPTH | ECS2_DEPTHCOLORS);
    EXPECT_EQ(edit.GetEditStyle2(), ECS2_BRACKETDEPTH) << "callers cannot set the kept bit";
    // One entry that differs from the others is enough to turn the bit on.
    edit.SetColor(EDIT_COLOR_PAREN1, 0x0000FF);
    EXPECT_EQ(edit.GetEditStyle2(), ECS2_BRACKETDEPTH | ECS2_DEPTHCOLORS);
    // With the operator colour put back, the four entries are equal again and the bit goes.
    edit.SetColor(EDIT_COLOR_PAREN1, data.GetDispData().GetColor(EDIT_COLOR_OPERATOR));
    EXPECT_EQ(edit.GetEditStyle2(), ECS2_BRACKETDEPTH);
    edit.SetColor(EDIT_COLOR_PAREN3, 0x00FF00);
    EXPECT_EQ(edit.GetEditStyle2(), ECS2_BRACKETDEPTH | ECS2_DEPTHCOLORS);
    edit.SetEditStyle(0, 0);
    EXPECT_EQ(edit.GetEditStyle2(), 0u) << "no depth colours without the bracket-depth bit";
}

TEST_F(EditWindowTest, LineNumberDigitsAndLeftMargin) {
    struct Row {
        int lines;
        int digits;
    };
    // At least two digits are reserved, so the margin first grows at 100 lines. With 8-pixel
    // digits, 1000 lines give (4 + 2) * 8 + 1 = 49 pixels.
    const Row rows[] = {{1, 2}, {9, 2}, {99, 2}, {100, 3}, {1000, 4}};
    Make(u"", ECS_LINENUMBERS);
    for (const Row& r : rows) {
        SCOPED_TRACE("lines " + std::to_string(r.lines));
        std::u16string text;
        // A text with n breaks has n + 1 lines, so the loop adds one break fewer than the lines
        // wanted.
        for (int i = 1; i < r.lines; i++)
            text += u'\r';
        data.SetAllText(text.c_str());
        // The text was set on the data directly; the display is reloaded before the digits and the
        // margin are read.
        edit.ReloadDisplay(FALSE);
        ASSERT_EQ(data.GetLineCount(), r.lines);
        EXPECT_EQ(edit.GetLineNumberDigits(), r.digits);
        EXPECT_EQ(edit.GetLeftMargin(), (r.digits + 2) * edit.GetDigitWidth() + 1);
    }
    edit.SetEditStyle(0, 0);
    EXPECT_EQ(edit.GetLeftMargin(), 1);
}

TEST_F(EditWindowTest, RulerTopMarginIsOneRowAndFivePixels) {
    Make(u"x", ECS_RULER);
    EXPECT_GT(edit.GetRowHeight(), 0);
    // For a row height of 16, say, this comes to 21 pixels.
    EXPECT_EQ(edit.GetTopMargin(), edit.GetRowHeight() + 1 + 4);
    edit.SetEditStyle(0, 0);
    EXPECT_EQ(edit.GetTopMargin(), 1);
}

TEST_F(EditWindowTest, MetricsComeFromTheFont) {
    Make(u"x");
    // Tests in these files count on this width when they write a cell as 8 pixels.
    EXPECT_EQ(edit.GetColumnWidth(), 8);
    EXPECT_EQ(edit.GetDigitWidth(), 8);
    EXPECT_GE(edit.GetTextHeight(), 16);
    EXPECT_EQ(edit.GetRowHeight(), edit.GetTextHeight());
}

TEST_F(EditWindowTest, WrapModesAndTheirColumnCounts) {
    Make(std::u16string(100, u'a'), 0, 120, 200);
    CEditDispData& d = data.GetDispData();
    edit.SetLineMode(EC_LINEMODE_WINDOW, 0, TRUE);
    // The pane is 120 pixels wide, which holds at most 15 columns of 8, so the lower limit decides
    // and the 100 letters take 5 rows.
    EXPECT_EQ(d.m_wrapColumns, 20) << "a narrow window still wraps at 20 columns";
    EXPECT_EQ(d.m_wrapWidth, 20 * 8);
    EXPECT_EQ(data.GetLine(0)->m_rowCount, 5);
    struct Row {
        int columns;
        int want;
    };
    // Zero and negative counts fall back to 80 columns; a positive one is used as it is.
    const Row rows[] = {{0, 80}, {-3, 80}, {30, 30}};
    for (const Row& r : rows) {
        SCOPED_TRACE("columns " + std::to_string(r.columns));
        edit.SetLineMode(EC_LINEMODE_COLUMN, r.columns, TRUE);
        EXPECT_EQ(d.m_wrapColumns, r.want);
        EXPECT_EQ(d.m_wrapWidth, r.want * 8);
        // This rounds up, since a partly filled row counts too: (100 + 79) / 80 = 2 rows and (100
        // + 29) / 30 = 4 rows.
        EXPECT_EQ(data.GetLine(0)->m_rowCount, (100 + r.want - 1) / r.want);
        EXPECT_EQ(d.m_rowCount, data.GetLine(0)->m_rowCount);
    }
    edit.SetLineMode(EC_LINEMODE_NOWRAP, 0, TRUE);
    // An unlimited width stands for no wrapping, so the line stays on one row whatever its length.
    EXPECT_EQ(d.m_wrapWidth, INT_MAX);
    EXPECT_EQ(d.m_rowCount, 1);
    EXPECT_EQ(edit.GetImeArea().left, edit.GetLeftMargin());
}

TEST_F(EditWindowTest, VerticalRangeWithAndWithoutTheExtraRow) {
    Make(u"one row");
    EXPECT_EQ(edit.GetVScrollMax(), 0);
    // The one pixel added to the row is the top margin of a pane without a ruler.
    EXPECT_EQ(edit.GetContentHeight(), edit.GetRowHeight() + 1);
    edit.SetEditStyle(ECS_EXTRAROW, 0);
    EXPECT_EQ(edit.GetVScrollMax(), 1);
    EXPECT_EQ(edit.GetContentHeight(), 2 * edit.GetRowHeight() + 1);
}

TEST_F(EditWindowTest, HorizontalRangeFollowsTheWidestLine) {
    Make(u"abc\nabcdefghij\nab");
    // Ten letters of 8 pixels make 80. The scroll range is counted in columns, with one more than
    // the text needs: 11.
    EXPECT_EQ(data.GetWidestWidth(), 80);
    EXPECT_EQ(edit.GetHScrollMax(), 80 / 8 + 1);
    // Deleting from the widest line finds the new widest line.
    data.MoveCursorTo(1, 10);
    edit.DeleteRange({3, 1}, {10, 1});
    // All three lines are now at most three letters long, so the widest is 3 * 8 = 24 pixels.
    EXPECT_EQ(data.GetWidestWidth(), 24);
    EXPECT_EQ(Text(), u"abc\nabc\nab");
}

TEST_F(EditWindowTest, TypingALineBreakRelaysOutTheRowsBelow) {
    Make(u"first\nsecond\nthird");
    data.MoveCursorTo(0, 5);
    Char(u'\r');
    Type(u"new");
    CEditDispData& d = data.GetDispData();
    EXPECT_EQ(Text(), u"first\nnew\nsecond\nthird");
    ASSERT_EQ(d.m_rowCount, 4);
    // No line wraps, so row and line numbers must agree in both directions: the map from row to
    // line, and each line's first row.
    for (int row = 0; row < 4; row++) {
        SCOPED_TRACE("row " + std::to_string(row));
        EXPECT_EQ(d.m_rowMap[row], row);
        EXPECT_EQ(data.GetLine(row)->m_firstRow, row);
    }
}

TEST_F(EditWindowTest, WrappedTypingKeepsTheRowMapInStep) {
    Make(u"aaaaaaaaaaaaaaaaaaa\nzz");
    edit.SetLineMode(EC_LINEMODE_COLUMN, 20, TRUE);
    CEditDispData& d = data.GetDispData();
    ASSERT_EQ(d.m_rowCount, 2);
    data.MoveCursorTo(0, 19);
    Type(u"bb");
    EXPECT_EQ(data.GetLine(0)->m_rowCount, 2);
    ASSERT_EQ(d.m_rowCount, 3);
    EXPECT_EQ(d.m_rowMap[1], 0);
    EXPECT_EQ(d.m_rowMap[2], 1);
    EXPECT_EQ(data.GetLine(1)->m_firstRow, 2);
}

// A second pane of the same text (parent-scroll-bar mode): a pane that changes the text keeps
// the other one's layout and picture current.
TEST_F(EditWindowTest, PanesOfOneTextStayInStep) {
    Make(u"abc\ndef");
    edit.SetUseParentScrollBar(TRUE);
    CEditCtrl second;
    second.SetEditData(&data);
    second.SetUseParentScrollBar(TRUE);
    ASSERT_TRUE(second.Create(WS_CHILD | WS_VISIBLE, CRect(0, 200, 400, 400), &parent, 2));
    // The first pane holds view 0, so the second one over the same data takes view 1.
    EXPECT_EQ(data.GetDispData().GetView(1), second.m_hWnd);
    data.MoveCursorTo(1, 3);
    Char(u'\r');
    Type(u"ghi");
    EXPECT_EQ(Text(), u"abc\ndef\nghi");
    EXPECT_EQ(data.GetDispData().m_rowCount, 3);
    EXPECT_EQ(second.GetLineNumberDigits(), 2);
    EXPECT_EQ(second.GetLastVisibleLine(), 2);
    // The pane is destroyed while data still exists, and its place in the view list must be empty
    // afterwards.
    second.DestroyWindow();
    EXPECT_EQ(data.GetDispData().GetView(1), nullptr) << "the pane left the text";
}

TEST_F(EditWindowTest, ModifiedColourFollowsTheCleanState) {
    Make(u"abc", 0);
    // The two colours are set before the style bit that brings them into use. Typing then switches
    // the background to the first, and undoing back to the unmodified text switches it to the
    // second.
    edit.m_modifiedBackground = 0x00FFFF;
    edit.m_cleanBackground = 0xFFFFFF;
    edit.SetEditStyle(ECS_MODIFIEDCOLOR, 0);
    Type(u"x");
    EXPECT_EQ(data.GetDispData().GetColor(EDIT_COLOR_BG), 0x00FFFFu);
    edit.Undo();
    EXPECT_EQ(data.GetDispData().GetColor(EDIT_COLOR_BG), 0xFFFFFFu);
}

TEST_F(EditWindowTest, InsertTextMessageInsertsAtTheCursor) {
    Make(u"ac");
    data.MoveCursorTo(0, 1);
    // The text travels as a pointer in the WPARAM; SendMessage returns only after it is handled.
    // The '\r' becomes a line break, which Text() shows as '\n'.
    edit.SendMessage(ECM_INSERTTEXT, reinterpret_cast<WPARAM>(u"b\rb"), 0);
    EXPECT_EQ(Text(), u"ab\nbc");
    EXPECT_EQ(edit.OnGetDlgCode(), UINT(DLGC_WANTALLKEYS));
}

TEST_F(EditWindowTest, CreateWithoutTextFails) {
    // No SetEditData call comes before Create here, and that alone must make it fail.
    CEditCtrl bare;
    EXPECT_FALSE(bare.Create(WS_CHILD, CRect(0, 0, 10, 10), &parent, 3));
}

TEST_F(EditWindowTest, WindowWrapFollowsTheWidth) {
    Make(std::u16string(60, u'a'), 0, 400, 200, 0);
    edit.SetLineMode(EC_LINEMODE_WINDOW, 0, TRUE);
    int columns = data.GetDispData().m_wrapColumns;
    // One pixel of margin and one spare column are taken off: 399 / 8 = 49, less 1, gives 48, so
    // the 60 letters need two rows. At 800 pixels it is 98 columns and one row.
    EXPECT_EQ(columns, (400 - 1) / 8 - 1);
    EXPECT_EQ(data.GetLine(0)->m_rowCount, 2);
    edit.MoveWindow(0, 0, 800, 200);
    // The events are run first so that the pane has handled its new size before the wrap is read.
    PumpEvents();
    EXPECT_EQ(data.GetDispData().m_wrapColumns, (800 - 1) / 8 - 1);
    EXPECT_EQ(data.GetLine(0)->m_rowCount, 1);
    EXPECT_EQ(data.GetDispData().m_rowCount, 1);
}

TEST_F(EditWindowTest, ScrollingTellsTheParentAndKeepsTheCaretInView) {
    std::u16string text;
    for (int i = 0; i < 40; i++)
        text += u"line\n";
    // The height is five rows of 16 pixels and the one-pixel top margin, far less than the 41
    // lines need.
    Make(text, 0, 300, 16 * 5 + 1);
    ASSERT_TRUE(edit.ScrollBy(0, 10, FALSE));
    EXPECT_EQ(parent.Count(ECN_SCROLLED), 1);
    EXPECT_EQ(edit.GetFirstVisibleLine(), 10);
    EXPECT_EQ(edit.GetLineTop(12), edit.GetTopMargin() + 2 * edit.GetRowHeight());
    // The caret at line 30 is brought into view with two rows to spare at the bottom.
    data.MoveCursorTo(30, 0);
    edit.UpdateCaret(TRUE, TRUE, FALSE);
    int v = edit.GetVisibleRows();
    CRect rc;
    edit.GetClientRect(&rc);
    SCOPED_TRACE("visible " + std::to_string(v) + " client " + std::to_string(rc.Height()));
    // With five visible rows, for example, the first one would be 30 + 2 - 5 = 27.
    EXPECT_EQ(edit.GetScrollPosition(SB_VERT), 30 + 2 - v);
    edit.SendMessage(WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(edit.GetScrollPosition(SB_VERT), 0) << "scroll codes from any source";
}
