// Grid window layout: metrics, header sizes, cell rectangles, scrolling answers, models and
// the messages between the windows of one model.
#include "GridWindowFixture.h"
#include "grid/CGridData_SwapRowCol.h"

namespace {

TEST_F(GridWindowTest, MetricsFollowTheFontAndTheMargins) {
    Make(100, 5);
    CClientDC dc(&grid);
    // The expected heights are measured on the window's own DC with the grid's font, so they hold
    // for whatever height that font has. The old font is selected back before the DC is released.
    CFont* old = dc.SelectObject(grid.GetGridFont());
    TEXTMETRICW tm{};
    dc.GetTextMetrics(&tm);
    dc.SelectObject(old);
    ASSERT_GT(tm.tmHeight, 10);
    EXPECT_EQ(grid.GetDigitWidth(), 8); // the monospaced Japanese font: 8 pixels per digit
    EXPECT_EQ(grid.GetLineHeight(), tm.tmHeight + tm.tmExternalLeading);
    // A row is the two vertical margins of 1, the text height and one pixel more. External leading
    // counts in the line height above but not here.
    EXPECT_EQ(grid.GetRowHeight(), 1 + 1 + tm.tmHeight + 1);
    EXPECT_EQ(grid.GetColHeaderHeight(), grid.GetRowHeight());
    EXPECT_EQ(grid.GetRowHeaderWidth(), 2 + 6 * 8 + 2 + 1); // "%6d" row numbers

    // The first two margins go into the row height, the last two into the row header: 5 + 6 * 8 +
    // 6 + 1 = 60 pixels.
    grid.SetCellMargins(3, 4, 5, 6);
    EXPECT_EQ(grid.GetRowHeight(), 3 + 4 + tm.tmHeight + 1);
    EXPECT_EQ(grid.GetRowHeaderWidth(), 5 + 6 * 8 + 6 + 1);

    struct Row {
        const char* name;
        DWORD style;
        bool colHeader, rowHeader;
    } rows[] = {
        {"both", GCS_COLHEADER | GCS_ROWHEADER, true, true},
        {"columns only", GCS_COLHEADER, true, false},
        {"rows only", GCS_ROWHEADER, false, true},
        {"none", 0, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The margins set above still hold, so a row header that is on stays 60 wide. One that is
        // off must measure 0, because the top and left margins checked below equal the header
        // sizes.
        grid.SetGridStyle(row.style, TRUE);
        EXPECT_EQ(grid.GetColHeaderHeight(), row.colHeader ? grid.GetRowHeight() : 0);
        EXPECT_EQ(grid.GetRowHeaderWidth(), row.rowHeader ? 5 + 48 + 6 + 1 : 0);
        EXPECT_EQ(grid.GetTopMargin(), grid.GetColHeaderHeight());
        EXPECT_EQ(grid.GetLeftMargin(), grid.GetRowHeaderWidth());
    }
}

// A rectangle starts on the last pixel of the header or cell before it and is as wide as its
// column: with 80-pixel columns, column 0 runs from hw - 1 to hw + 79.
TEST_F(GridWindowTest, CellRectanglesReachTheGridLinesAndFollowTheScrollPosition) {
    Make(100, 10);
    const int rh = grid.GetRowHeight(), hw = grid.GetRowHeaderWidth(),
              ch = grid.GetColHeaderHeight();
    model->SetColWidth(1, 50);
    model->SetColVisible(2, 0); // hidden: takes no space
    grid.RecalcLayout();
    struct Row {
        const char* name;
        int col, row;
        CRect expected;
    } rows[] = {
        {"first cell", 0, 0, CRect(hw - 1, ch - 1, hw + 79, ch + rh - 1)},
        {"narrow column", 1, 0, CRect(hw + 79, ch - 1, hw + 129, ch + rh - 1)},
        {"hidden column", 2, 0, CRect(hw + 129, ch - 1, hw + 129, ch + rh - 1)},
        {"after the hidden column", 3, 2,
         CRect(hw + 129, ch + 2 * rh - 1, hw + 209, ch + 3 * rh - 1)},
    };
    // The hidden column still answers with a place, zero pixels wide at hw + 129, where column 3
    // then starts. A null rectangle means scrolled off, as checked below.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CRect r;
        grid.GetCellRect(row.col, row.row, &r);
        EXPECT_EQ(r, row.expected);
    }
    grid.ScrollBy(1, 3, FALSE);
    ASSERT_EQ(grid.GetScrollPosition(SB_HORZ), 1);
    ASSERT_EQ(grid.GetScrollPosition(SB_VERT), 3);
    CRect r;
    grid.GetCellRect(0, 5, &r);
    EXPECT_TRUE(r.IsRectNull()) << "a column left of the first visible one has no rectangle";
    grid.GetCellRect(1, 2, &r);
    EXPECT_TRUE(r.IsRectNull()) << "a row above the first visible one has no rectangle";
    // Cell (1, 3) is now the top left one and takes the place of (0, 0). Its right edge is hw - 1
    // + 50.
    grid.GetCellRect(1, 3, &r);
    EXPECT_EQ(r, CRect(hw - 1, ch - 1, hw + 49, ch + rh - 1));
}

TEST_F(GridWindowTest, ScrollAnswersInRowsAndColumns) {
    Make(1000, 10, kStyle, 600, 400, 100);
    const int rh = grid.GetRowHeight(), hw = grid.GetRowHeaderWidth(),
              ch = grid.GetColHeaderHeight();
    CRect rc;
    // Pages are worked out from the display rectangle, not from the 600 x 400 asked for; the
    // division drops a partly shown row or column.
    grid.GetDispRect(&rc);
    EXPECT_EQ(grid.GetVisibleRows(), (rc.Height() - ch) / rh);
    EXPECT_EQ(grid.GetVScrollPage(), (rc.Height() - ch) / rh);
    EXPECT_EQ(grid.GetVisibleCols(), (rc.Width() - hw) / 100);
    EXPECT_EQ(grid.GetVScrollMax(), 999);
    EXPECT_EQ(grid.GetHScrollMax(), 9);
    EXPECT_EQ(grid.GetContentWidth(), hw + 1000);
    EXPECT_EQ(grid.GetContentHeight(), 1000 * rh + ch);
    // One pixel less than for the visible columns matters at an exact fit: 500 pixels of room show
    // 5 columns but page by 4.
    EXPECT_EQ(grid.GetHScrollPage(), (rc.Width() - hw - 1) / 100);
    EXPECT_EQ(grid.GetScrollDeltaY(10, 4), 6 * rh);
    model->SetColWidth(3, 30);
    // Columns 2, 3 and 4 lie between the positions: 100 + 30 + 100. The sign is that of the first
    // argument minus the second.
    EXPECT_EQ(grid.GetScrollDeltaX(5, 2), 230);
    EXPECT_EQ(grid.GetScrollDeltaX(2, 5), -230);
    model->SetColVisible(0, 0);
    model->SetColVisible(1, 0);
    EXPECT_EQ(grid.GetHScrollMin(), 2) << "the first column that takes space";
}

TEST_F(GridWindowTest, AModelWithoutColumnsOrRowsLeavesTheCursorUnset) {
    Make(10, 3);
    EXPECT_EQ(Cursor(), CPoint(0, 0)) << "a model with cells puts the cursor on the first";
    for (auto [rows, cols] : {std::pair{5, 0}, std::pair{0, 4}}) {
        SCOPED_TRACE(testing::Message() << rows << " rows, " << cols << " columns");
        TableModel empty(rows, cols);
        grid.SetGridData(&empty);
        EXPECT_EQ(empty.m_cursorCol, -1);
        EXPECT_EQ(empty.m_cursorRow, -1);
        // The empty model dies at the end of this pass, so the grid must let go of it first.
        grid.SetGridData(model.get());
    }
}

TEST_F(GridWindowTest, TakingAModelMovesTheWindowsEntryBetweenModels) {
    Make(10, 3);
    TableModel other(4, 4);
    // Copied now, so that the check after DestroyWindow still has the handle to look for.
    const HWND self = grid.m_hWnd;
    auto attached = [&](CGridData& m) {
        for (HWND h : m.m_wnds)
            if (h == self)
                return true;
        return false;
    };
    EXPECT_TRUE(attached(*model));
    grid.SetGridData(&other);
    EXPECT_FALSE(attached(*model));
    EXPECT_TRUE(attached(other));
    // Null does not leave the grid without a model: it falls back to the shared default one.
    grid.SetGridData(nullptr);
    EXPECT_EQ(grid.GetGridData(), &g_defaultGridData);
    EXPECT_FALSE(attached(other));
    grid.SetGridData(model.get());
    grid.DestroyWindow();
    EXPECT_FALSE(attached(*model)) << "a destroyed window leaves its model";
}

TEST_F(GridWindowTest, TextColourResetsTheCursorRowColour) {
    Make(10, 3);
    grid.SetGridColor(GRID_COLOR_TEXT, RGB(0, 0, 0));
    grid.SetGridColor(GRID_COLOR_CURROW_TEXT, RGB(200, 0, 0));
    EXPECT_EQ(Color(GRID_COLOR_CURROW_TEXT), RGB(200, 0, 0));
    // Setting the text colour overwrites the cursor row's and reaches the model too, so a caller
    // wanting two different colours must set the text colour first.
    grid.SetGridColor(GRID_COLOR_TEXT, RGB(0, 0, 90));
    EXPECT_EQ(Color(GRID_COLOR_CURROW_TEXT), RGB(0, 0, 90));
    EXPECT_EQ(model->m_textColor, RGB(0, 0, 90));
}

TEST_F(GridWindowTest, RedrawRangeMessageInvalidatesOnlyItsCells) {
    Make(100, 8);
    // Pending painting is done first; otherwise the update rectangle below would hold more than
    // the message's cells.
    grid.UpdateWindow();
    CRect none;
    ASSERT_FALSE(grid.GetUpdateRect(&none));
    // The points are column and row, given with the far corner first: the message must accept
    // corners in either order.
    POINT a = {3, 4}, b = {1, 2};
    grid.SendMessage(GCM_REDRAWRANGE, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    CRect update, first, last;
    ASSERT_TRUE(grid.GetUpdateRect(&update));
    grid.GetCellRect(1, 2, &first);
    grid.GetCellRect(3, 4, &last);
    EXPECT_EQ(update, CRect(first.left, first.top, last.right + 1, last.bottom + 1));
    EXPECT_EQ(Cursor(), CPoint(0, 0));
    EXPECT_TRUE(parent.notes.empty());
}

} // namespace

namespace {

TEST_F(GridWindowTest, TheTransposedViewsRowHeaderFitsTheColumnNames) {
    Make(3, 4, kStyle | GCS_SWAPROWCOL);
    model->m_names = {u"id", u"a_long_name", u"x", u"名前"};
    CGridData_SwapRowCol swapped;
    swapped.SetInner(model.get());
    swapped.EnsureColWidths();
    grid.SetGridData(&swapped);
    EXPECT_EQ(swapped.GetRowCount(), 4);
    // The longest name, "a_long_name", has 11 characters of 8 pixels, so the header is 93 wide.
    EXPECT_EQ(grid.GetRowHeaderWidth(), 5 + 11 * 8) << "5 + the widest name";
    grid.SetGridStyle(kStyle, TRUE);
    // Without the swap style the usual formula is back. The model's answer is a count of
    // characters, hence the 8.
    EXPECT_EQ(grid.GetRowHeaderWidth(), 2 + swapped.GetRowHeaderWidth() * 8 + 2 + 1);
    grid.SetGridData(model.get());
}

} // namespace
