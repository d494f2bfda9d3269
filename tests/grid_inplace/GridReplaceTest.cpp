// Replacing in the grid: once (the cursor cell, then the next hit), in all cells as one undo
// step, within the selection, with templates, and the stops for bad or too complex patterns.
#include <iterator>
#include <string>

#include "GridInplaceFixture.h"
#include "textutil/regex/Regex.h"

namespace {

class GridReplaceTest : public GridInplaceTest {
protected:
    int ReplaceOnce(const WCHAR* text, const WCHAR* with) {
        return grid.ReplaceText(text, with, 1, TRUE, TRUE, FALSE, FALSE, FALSE, nullptr, nullptr);
    }
};

TEST_F(GridReplaceTest, ReplaceOnceShowsTheHitFirstThenReplacesTheWholeCell) {
    MakeData();
    grid.SetCellText(1, 1, u"ab-ab", 5);
    grid.SetCellText(2, 2, u"xab", 3);
    data->writes = 0;
    EXPECT_EQ(ReplaceOnce(u"ab", u"Z"), 0);
    EXPECT_EQ(Text(1, 1), u"Z-Z") << "both hits of the cursor cell";
    EXPECT_EQ(Cursor(), CPoint(2, 2)) << "then on to the next cell with a hit";
    EXPECT_FALSE(grid.IsEditorShown());

    grid.MoveCursor(CPoint(0, 0), TRUE, FALSE);
    EXPECT_EQ(ReplaceOnce(u"ab", u"Z"), 0);
    EXPECT_EQ(Cursor(), CPoint(2, 2)) << "no hit in the cursor cell: it only moves";
    EXPECT_EQ(Text(2, 2), u"xab");
    EXPECT_EQ(ReplaceOnce(u"ab", u"Z"), 0) << "the last hit replaced: no \"not found\"";
    EXPECT_EQ(Text(2, 2), u"xZ");

    grid.MoveCursor(CPoint(0, 3), TRUE, FALSE);
    int writes = data->writes;
    EXPECT_EQ(ReplaceOnce(u"ab", u"Z"), 1) << "no cell holds a hit: nothing replaced";
    EXPECT_EQ(Cursor(), CPoint(0, 3));
    EXPECT_EQ(data->writes, writes);
    EXPECT_TRUE(boxes.empty());
}

// A replacement that would make a cell longer than it takes leaves that cell as it was and
// says so; cells it fits are replaced. Limit 6: "aaaa" would become "bbbbbbbb".
TEST_F(GridReplaceTest, ReplaceKeepsCellsWhoseTextWouldPassTheLimit) {
    const U16 told =
        U16(u"置換後の文字列がセルの最大長を超えるため、1件のセルを置換しませんでした") +
        u"|メッセージ";
    struct Row {
        const char* name;
        bool all;
        bool inEditor; // replace all in the open editor's selection
    } rows[] = {{"replace all", true, false},
                {"replace once", false, false},
                {"replace all in the editor's selection", true, true}};
    MakeData();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        data->maxLen = 6;
        grid.SetCellText(1, 1, u"aaaa", 4);
        grid.SetCellText(2, 1, u"aa", 2);
        boxes.clear();
        grid.MoveCursor(CPoint(1, 1), TRUE, FALSE);
        if (row.inEditor) {
            ASSERT_TRUE(grid.StartEditing(TRUE, TRUE));
            Editor()->SelectAll();
        }
        EXPECT_EQ(grid.ReplaceText(u"a", u"bb", 1, TRUE, TRUE, FALSE, row.all, row.inEditor,
                                   nullptr, nullptr),
                  0);
        if (row.inEditor) {
            EXPECT_EQ(EditorText(), u"aaaa") << "the editor's text is as before";
            EXPECT_TRUE(grid.EndEditing());
        }
        EXPECT_EQ(Text(1, 1), u"aaaa");
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], told);
        if (row.all && !row.inEditor) {
            EXPECT_EQ(Text(2, 1), u"bbbb") << "a cell the replacement fits";
        }
        if (!row.all) {
            EXPECT_EQ(Cursor(), CPoint(1, 2)) << "on to the next hit";
        }
    }
    int count = -1;
    data->maxLen = 8;
    EXPECT_EQ(grid.ReplaceAllCells(u"a", u"bb", TRUE, TRUE, FALSE, FALSE, &count), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(Text(1, 1), u"bbbbbbbb") << "exactly at the limit";
}

TEST_F(GridReplaceTest, ReplaceAllIsOneUndoStepAndCountsCells) {
    MakeData(1000);
    int count = -1;
    EXPECT_EQ(grid.ReplaceText(u"c", u"CC", 1, TRUE, TRUE, FALSE, TRUE, FALSE, &count, nullptr), 0);
    EXPECT_EQ(count, 3000) << "cells changed, not hits";
    EXPECT_EQ(Text(999, 2), u"r9CC2");
    EXPECT_EQ(Text(0, 0), u"r0CC0");
    grid.UndoEdit();
    EXPECT_EQ(Text(999, 2), u"r9c2");
    EXPECT_EQ(Text(0, 0), u"r0c0");
    EXPECT_EQ(Text(500, 1), u"r0c1");
    grid.RedoEdit();
    EXPECT_EQ(Text(500, 1), u"r0CC1");

    grid.SetCellText(2, 0, u"aaaa", 4);
    EXPECT_EQ(grid.ReplaceAllCells(u"a", u"", TRUE, TRUE, FALSE, FALSE, &count), 0);
    EXPECT_EQ(count, 1) << "four hits in one cell";
    EXPECT_EQ(Text(2, 0), u"");
}

TEST_F(GridReplaceTest, ReplaceAllStaysInTheSelectionAndSkipsReadOnlyCells) {
    MakeData(6);
    data->SetColFlag(2, 0);
    grid.MoveCursor(CPoint(2, 1), TRUE, FALSE);
    Key(VK_DOWN, Qt::ShiftModifier);
    Key(VK_LEFT, Qt::ShiftModifier); // columns 1..2, rows 1..2, made from right to left
    ASSERT_TRUE(grid.HasSelection());
    int count = -1;
    EXPECT_EQ(grid.ReplaceAllCells(u"r", u"R", TRUE, TRUE, FALSE, TRUE, &count), 0);
    EXPECT_EQ(count, 2) << "column 2 cannot be edited";
    for (int r = 0; r < 6; r++)
        for (int c = 0; c < 3; c++) {
            SCOPED_TRACE(std::to_string(r) + "," + std::to_string(c));
            bool inside = r >= 1 && r <= 2 && c == 1;
            EXPECT_EQ(Text(r, c)[0], inside ? u'R' : u'r');
        }
}

// Replace all searches the rows in bands of 1,024: hits on both sides of a band's edge, in the
// first and last cells of the table and next to each other are all replaced, once each.
TEST_F(GridReplaceTest, ReplaceAllFindsTheHitsAtTheEdgesOfItsBands) {
    MakeData(5000);
    const POINT hits[] = {{0, 0},    {2, 0},    {2, 1023}, {0, 1024},
                          {1, 2047}, {0, 2048}, {1, 2048}, {2, 4999}};
    for (POINT h : hits)
        ASSERT_EQ(grid.SetCellText(h.y, h.x, u"hit", 3), 0);
    int count = -1;
    EXPECT_EQ(grid.ReplaceAllCells(u"hit", u"HIT", TRUE, TRUE, FALSE, FALSE, &count), 0);
    EXPECT_EQ(count, int(std::size(hits)));
    for (POINT h : hits)
        EXPECT_EQ(Text(h.y, h.x), u"HIT") << h.x << "," << h.y;
    EXPECT_EQ(Text(1023, 1), u"r3c1");
}

// The scope "選択範囲" stays the scope when the selection has gone meanwhile (a click in the
// grid while the replace dialog is open): there is nothing to replace, not the whole table.
TEST_F(GridReplaceTest, ReplaceAllInTheSelectionWithoutOneChangesNothing) {
    MakeData(4);
    const auto before = Table(*data);
    grid.MoveCursor(CPoint(1, 1), TRUE, FALSE);
    ASSERT_FALSE(grid.HasSelection());
    int count = -1;
    EXPECT_EQ(grid.ReplaceAllCells(u"r", u"R", TRUE, TRUE, FALSE, TRUE, &count), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(grid.ReplaceText(u"r", u"R", 1, TRUE, TRUE, FALSE, TRUE, TRUE, &count, nullptr), 0);
    EXPECT_EQ(count, 0);
    ASSERT_TRUE(grid.StartEditing(FALSE, TRUE)); // an editor without a selection of its own
    EXPECT_EQ(grid.ReplaceText(u"r", u"R", 1, TRUE, TRUE, FALSE, TRUE, TRUE, &count, nullptr), 0);
    EXPECT_EQ(count, 0);
    grid.EndEditing();
    EXPECT_EQ(Table(*data), before);
    EXPECT_FALSE(data->CanUndo());
}

TEST_F(GridReplaceTest, RegularExpressionTemplatesAndLineBreaksOfTheCell) {
    MakeData();
    struct Row {
        const char* name;
        U16 text, pattern, with, after;
    } rows[] = {{"group", u"k=v", u"(\\w)=(\\w)", u"\\2=\\1", u"v=k"},
                {"LF cell", u"x1\nx2\nx3", u"x", u"y", u"y1\ny2\ny3"},
                // Former bug: a break put into a cell without one was CR LF.
                {"a break into a cell without one", u"x1 x2", u" ", u"\\n", u"x1\nx2"},
                {"a break into an LF cell", u"x1 x2\nx3", u" ", u"\\n", u"x1\nx2\nx3"},
                {"CR LF cell", u"x1\r\nx2", u"x", u"y", u"y1\r\ny2"},
                {"mixed cell", u"x1\nx2\r\nx3\rx4", u"x", u"y", u"y1\ny2\r\ny3\ry4"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        grid.SetCellText(3, 0, row.text.c_str(), int(row.text.size()));
        int count = 0;
        EXPECT_EQ(grid.ReplaceAllCells(row.pattern.c_str(), row.with.c_str(), TRUE, TRUE, TRUE,
                                       FALSE, &count),
                  0);
        EXPECT_EQ(count, 1);
        EXPECT_EQ(Text(3, 0), row.after);
    }
}

TEST_F(GridReplaceTest, AnOpenEditIsCommittedBeforeReplaceAllUsesTheEditorText) {
    MakeData();
    ASSERT_TRUE(grid.StartEditing(FALSE, TRUE));
    Editor()->InsertText(u"-typed", FALSE);
    int count = 0;
    EXPECT_EQ(grid.ReplaceAllCells(u"c0", u"C0", TRUE, TRUE, FALSE, FALSE, &count), 0);
    EXPECT_EQ(Text(1, 1), u"r1c1-typed") << "the typing is not lost";
    EXPECT_EQ(Text(2, 0), u"r2C0");
    EXPECT_FALSE(grid.IsEditorShown());
}

TEST_F(GridReplaceTest, ReplaceAllInTheEditorSelection) {
    MakeData();
    grid.SetCellText(1, 1, u"aaa", 3);
    ASSERT_TRUE(grid.StartEditing(TRUE, TRUE));
    Editor()->SelectRange({0, 0}, {2, 0}, FALSE);
    EXPECT_EQ(grid.ReplaceText(u"a", u"b", 1, TRUE, TRUE, FALSE, TRUE, TRUE, nullptr, nullptr), 0);
    EXPECT_EQ(EditorText(), u"bba") << "only the editor's selection";
    EXPECT_TRUE(grid.EndEditing());
    EXPECT_EQ(Text(1, 1), u"bba");
}

TEST_F(GridReplaceTest, BadAndTooComplexPatternsStopWithOneMessage) {
    MakeData();
    int count = -1;
    EXPECT_EQ(grid.ReplaceAllCells(u"(", u"x", TRUE, TRUE, TRUE, FALSE, &count), 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], U16(REGEX_INVALID_TEXT) + u"|メッセージ");
    EXPECT_EQ(Text(0, 0), u"r0c0");

    boxes.clear();
    data->maxLen = 100000;
    // alternatives that multiply before the 'c' of "cx"
    const U16 heavy = U16(40, u'a') + u"cx";
    grid.SetCellText(1, 0, heavy.c_str(), (int)heavy.size());
    grid.SetCellText(3, 0, u"c", 1);
    EXPECT_EQ(grid.ReplaceAllCells(u"(.|a)*c(?!x)", u"-", TRUE, TRUE, TRUE, FALSE, &count), 0);
    EXPECT_EQ(boxes.size(), 1u) << "told once";
    EXPECT_EQ(Text(0, 0), u"-0") << "cells before the stop are replaced";
    EXPECT_EQ(Text(0, 2), u"-2");
    EXPECT_EQ(Text(1, 0), heavy);
    EXPECT_EQ(Text(3, 0), u"c") << "cells after it are not";
    EXPECT_EQ(count, 3);
    grid.UndoEdit();
    EXPECT_EQ(Text(0, 0), u"r0c0");
}

} // namespace
