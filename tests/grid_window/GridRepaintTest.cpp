// What the grid shows after cursor moves, selections, scrolling and column resizing is what a
// full repaint draws: no stale pixels are left behind.
#include <QImage>

#include "GridWindowFixture.h"
#include "editctrl/CEditCtrl.h"

namespace {

// Both checks return an AssertionResult, so a failure tells the place of the stale pixels or of
// the cell. ShowsFullRepaint also leaves the window freshly painted: each call judges only what
// happened since the one before, and dropping a call in a sequence merges two steps into one.
class GridRepaintTest : public GridWindowTest {
protected:
    // The picture as the window shows it equals a full repaint at the same position.
    ::testing::AssertionResult ShowsFullRepaint() {
        // Only the regions already marked dirty are painted here, which gives the picture a user
        // would see.
        grid.UpdateWindow();
        const QImage* img = qvwnd::SurfaceImage(&grid);
        if (!img)
            return ::testing::AssertionFailure() << "no surface";
        // A real copy is needed, because the full repaint draws over the same surface.
        const QImage shown = img->copy();
        grid.Invalidate(TRUE);
        grid.UpdateWindow();
        const QImage full = *qvwnd::SurfaceImage(&grid);
        if (shown == full)
            return ::testing::AssertionSuccess();
        int n = 0, fx = -1, fy = -1;
        for (int y = 0; y < full.height(); ++y)
            for (int x = 0; x < full.width(); ++x)
                if (shown.pixel(x, y) != full.pixel(x, y)) {
                    // Counts all differing pixels but keeps the position of the first only, in
                    // order from top to bottom and left to right.
                    if (!n++) {
                        fx = x;
                        fy = y;
                    }
                }
        return ::testing::AssertionFailure()
               << n << " stale pixels, first at (" << fx << "," << fy << ")";
    }
    // The cursor cell lies wholly inside the cell field.
    ::testing::AssertionResult CursorFullyShown() {
        // A cell may start one pixel before the header's edge, because its frame shares that grid
        // line: with a row header 40 wide, a left of 39 still passes. On the right the cell may
        // touch the client edge, at the bottom it must end before it.
        CRect r, client;
        grid.GetCellRect(model->m_cursorCol, model->m_cursorRow, &r);
        grid.GetClientRect(&client);
        // the frame stands on the grid lines around the cell, the one above and left included
        if (r.left + 1 >= grid.GetRowHeaderWidth() && r.top + 1 >= grid.GetColHeaderHeight() &&
            r.right <= client.right && r.bottom < client.bottom)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "cursor cell (" << r.left << "," << r.top << ")-(" << r.right << ","
               << r.bottom << ") in client " << client.right << "x" << client.bottom;
    }
};

TEST_F(GridRepaintTest, KeyboardMovesPastTheEdges) {
    // 100 rows and 20 columns of 83 pixels in a window of 605 by 407. Seven columns take 581
    // pixels, so even without the row header an eighth is cut off, and twelve steps to the right
    // must scroll.
    Make(100, 20, kStyle | GCS_CURSORHEADERS, 605, 407, 83);
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        Key(VK_RIGHT);
        EXPECT_TRUE(CursorFullyShown());
        EXPECT_TRUE(ShowsFullRepaint());
    }
    for (int i = 0; i < 30; ++i) {
        SCOPED_TRACE(i);
        Key(VK_DOWN);
        EXPECT_TRUE(CursorFullyShown());
        EXPECT_TRUE(ShowsFullRepaint());
    }
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        Key(VK_LEFT, Qt::ShiftModifier);
        EXPECT_TRUE(ShowsFullRepaint());
    }
    Key(VK_NEXT);
    EXPECT_TRUE(CursorFullyShown());
    EXPECT_TRUE(ShowsFullRepaint());
    Key(VK_NEXT, Qt::ShiftModifier);
    EXPECT_TRUE(ShowsFullRepaint());
    Key(VK_END, Qt::ControlModifier);
    EXPECT_TRUE(CursorFullyShown());
    EXPECT_TRUE(ShowsFullRepaint());
    Key(VK_HOME, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(ShowsFullRepaint());
}

// The frame of a cursor cell in the first visible column or row stands on the row header's
// right border or the column header's bottom border, which do not scroll with the cells.
TEST_F(GridRepaintTest, ScrollingAwayFromTheCursorLeavesNoFrameOnTheHeaderBorders) {
    struct Case {
        const char* name;
        UINT msg;
        UINT code;
    } cases[] = {
        {"right", WM_HSCROLL, SB_LINERIGHT},
        {"down", WM_VSCROLL, SB_LINEDOWN},
        {"page right", WM_HSCROLL, SB_PAGERIGHT},
        {"page down", WM_VSCROLL, SB_PAGEDOWN},
    };
    Make(100, 20, kStyle | GCS_CURSORHEADERS, 605, 407, 83);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SB_TOP has the same value as SB_LEFT, so it serves the horizontal bar too. Both bars go
        // back for every case because the grid is made once and keeps the scrolling of the case
        // before.
        grid.SendMessage(WM_HSCROLL, SB_TOP, 0);
        grid.SendMessage(WM_VSCROLL, SB_TOP, 0);
        // The click puts the cursor on the first visible cell in both directions, so its frame
        // touches both header borders.
        Mouse(WM_LBUTTONDOWN, CellPoint(0, 0));
        Mouse(WM_LBUTTONUP, CellPoint(0, 0));
        ASSERT_EQ(Cursor(), CPoint(0, 0));
        EXPECT_TRUE(ShowsFullRepaint());
        grid.SendMessage(c.msg, c.code, 0);
        // Without a real scroll the comparison after it would prove nothing. One direction is
        // enough, as each case moves a single bar.
        ASSERT_TRUE(grid.GetScrollPosition(SB_HORZ) > 0 || grid.GetScrollPosition(SB_VERT) > 0);
        EXPECT_TRUE(ShowsFullRepaint());
    }
}

TEST_F(GridRepaintTest, ShiftClickAcrossAScrollAndDrag) {
    Make(200, 20, kStyle | GCS_CURSORHEADERS, 605, 407, 83);
    Mouse(WM_LBUTTONDOWN, CellPoint(1, 2));
    Mouse(WM_LBUTTONUP, CellPoint(1, 2));
    EXPECT_TRUE(ShowsFullRepaint());
    // Two pages down take the starting cell in row 2 out of view, so the Shift+click below has to
    // extend from a cell that is not on screen.
    grid.SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
    grid.SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
    grid.SendMessage(WM_HSCROLL, SB_LINERIGHT, 0);
    EXPECT_TRUE(ShowsFullRepaint());
    // The scroll position counts rows, and CellPoint takes cell numbers of the whole grid, so vpos
    // is added to reach rows that are visible now.
    int vpos = grid.GetScrollPosition(SB_VERT);
    Mouse(WM_LBUTTONDOWN, CellPoint(4, vpos + 5), Qt::ShiftModifier);
    Mouse(WM_LBUTTONUP, CellPoint(4, vpos + 5), Qt::ShiftModifier);
    EXPECT_TRUE(ShowsFullRepaint());
    // The second Shift+click lies nearer to the start than the first, so the block shrinks and the
    // cells it leaves must lose their colour.
    Mouse(WM_LBUTTONDOWN, CellPoint(3, vpos + 3), Qt::ShiftModifier);
    Mouse(WM_LBUTTONUP, CellPoint(3, vpos + 3), Qt::ShiftModifier);
    EXPECT_TRUE(ShowsFullRepaint());
    // a drag that runs past the bottom and right edges
    Mouse(WM_LBUTTONDOWN, CellPoint(2, vpos + 2));
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        // Rows run from vpos + 2 to vpos + 9, while columns go 2, 3, 4, 5, 6 and then 2, 3, 4, so
        // the block also gets narrower in the middle of the drag.
        Mouse(WM_MOUSEMOVE, CellPoint(2 + i % 5, vpos + 2 + i));
        EXPECT_TRUE(ShowsFullRepaint());
    }
    // The point lies outside the 605 by 407 window. It is sent twice to check a repeated move at
    // an unchanged position as well.
    Mouse(WM_MOUSEMOVE, CPoint(620, 420));
    EXPECT_TRUE(ShowsFullRepaint());
    Mouse(WM_MOUSEMOVE, CPoint(620, 420));
    EXPECT_TRUE(ShowsFullRepaint());
    Mouse(WM_MOUSEMOVE, CPoint(100, 100));
    EXPECT_TRUE(ShowsFullRepaint());
    Mouse(WM_LBUTTONUP, CPoint(100, 100));
    EXPECT_TRUE(ShowsFullRepaint());
    // whole rows and columns
    Mouse(WM_LBUTTONDOWN, CPoint(10, grid.GetColHeaderHeight() + 5));
    // At x = 10 the pointer is in the row header. The drag goes 70 pixels down and back to 30, so
    // the row selection grows and then shrinks.
    Mouse(WM_MOUSEMOVE, CPoint(10, grid.GetColHeaderHeight() + 70));
    EXPECT_TRUE(ShowsFullRepaint());
    Mouse(WM_MOUSEMOVE, CPoint(10, grid.GetColHeaderHeight() + 30));
    EXPECT_TRUE(ShowsFullRepaint());
    Mouse(WM_LBUTTONUP, CPoint(10, grid.GetColHeaderHeight() + 30));
    EXPECT_TRUE(ShowsFullRepaint());
    Mouse(WM_LBUTTONDOWN, CPoint(grid.GetRowHeaderWidth() + 100, 5));
    // With columns of 83 pixels, offset 100 is in the second visible column, 300 in the fourth and
    // 10 in the first, so the selection turns over to the other side of its start.
    Mouse(WM_MOUSEMOVE, CPoint(grid.GetRowHeaderWidth() + 300, 5));
    EXPECT_TRUE(ShowsFullRepaint());
    Mouse(WM_MOUSEMOVE, CPoint(grid.GetRowHeaderWidth() + 10, 5));
    EXPECT_TRUE(ShowsFullRepaint());
    Mouse(WM_LBUTTONUP, CPoint(grid.GetRowHeaderWidth() + 10, 5));
    EXPECT_TRUE(ShowsFullRepaint());
    Mouse(WM_LBUTTONDOWN, CellPoint(3, vpos + 4));
    Mouse(WM_LBUTTONUP, CellPoint(3, vpos + 4));
    EXPECT_TRUE(ShowsFullRepaint());
}

TEST_F(GridRepaintTest, ColumnResizeAndAutoFit) {
    Make(50, 20, kStyle | GCS_CURSORHEADERS, 605, 407, 83);
    model->Set(0, 1, u"a much longer text than the column holds");
    model->Set(3, 2, u"x");
    // This is the right edge of column 1, the one with the long text, while nothing is scrolled.
    int border = grid.GetRowHeaderWidth() + 83 * 2;
    Mouse(WM_LBUTTONDOWN, CPoint(border, 5));
    Mouse(WM_MOUSEMOVE, CPoint(border + 30, 5));
    // The drag widens column 1 from 83 to 143 pixels, so its edge is at border + 60 for the clicks
    // that follow.
    Mouse(WM_MOUSEMOVE, CPoint(border + 60, 5));
    Mouse(WM_LBUTTONUP, CPoint(border + 60, 5));
    EXPECT_TRUE(ShowsFullRepaint());
    // Press, release, double click, release is the order in which a real double click arrives.
    Mouse(WM_LBUTTONDOWN, CPoint(border + 60, 5));
    Mouse(WM_LBUTTONUP, CPoint(border + 60, 5));
    grid.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(border + 60, 5));
    Mouse(WM_LBUTTONUP, CPoint(border + 60, 5));
    EXPECT_TRUE(ShowsFullRepaint());
    for (int i = 0; i < 5; ++i)
        grid.SendMessage(WM_HSCROLL, SB_LINERIGHT, 0);
    EXPECT_TRUE(ShowsFullRepaint());
    // narrow a column to nothing, then scroll
    border = grid.GetRowHeaderWidth() + model->GetColWidth(grid.GetScrollPosition(SB_HORZ));
    // The border is now the right edge of the first visible column, whose number is the scroll
    // position. If it is 83 wide, the first move leaves 43 pixels and the second puts the pointer
    // 117 pixels left of the column's own start, where the width can no longer follow.
    Mouse(WM_LBUTTONDOWN, CPoint(border, 5));
    Mouse(WM_MOUSEMOVE, CPoint(border - 40, 5));
    Mouse(WM_MOUSEMOVE, CPoint(border - 200, 5));
    Mouse(WM_LBUTTONUP, CPoint(border - 200, 5));
    EXPECT_TRUE(ShowsFullRepaint());
    grid.SendMessage(WM_HSCROLL, SB_LINELEFT, 0);
    EXPECT_TRUE(ShowsFullRepaint());
}

// The corner shows the focus of the grid and of its open editor: it follows the editor's
// focus going to another window and coming back straight to the editor.
TEST_F(GridRepaintTest, TheCornerFollowsTheFocusOfTheOpenEditor) {
    Make(50, 10, kStyle | GCS_CURSORHEADERS | GCS_NULLCOLOR, 605, 407, 83);
    model->m_editable = 1;
    // Rows 1 to 5 each get a different state, and the Shift+Down run at the end selects across
    // them.
    model->m_nulls.insert({1, 1});
    model->m_modified.insert({2, 2});
    model->m_deleted.insert(3);
    model->m_inserted.insert(4);
    model->m_readOnly.insert(5);
    grid.SetGridData(model.get());
    grid.SetFocus();
    PumpEvents();
    EXPECT_TRUE(ShowsFullRepaint());
    Key(VK_RIGHT);
    Key(VK_DOWN);
    ASSERT_TRUE(grid.StartEditing(FALSE, TRUE));
    PumpEvents();
    // The focus must be on the editor and not on the grid, or the corner check below would test
    // the plain case.
    ASSERT_EQ(::GetFocus(), grid.GetEditor()->m_hWnd);
    // A corner colour of -1 means that none is set, and the cell background then stands for the
    // focus.
    const COLORREF focused = Color(GRID_COLOR_FOCUS_CORNER) == COLORREF(-1)
                                 ? Color(GRID_COLOR_BG)
                                 : Color(GRID_COLOR_FOCUS_CORNER);
    // If the two colours were equal, the probes could not tell a focused corner from an unfocused
    // one.
    ASSERT_NE(focused, Color(GRID_COLOR_HEADER_BG));
    grid.UpdateWindow();
    EXPECT_EQ(ProbeWnd(grid, 2, 2), focused);
    EXPECT_TRUE(ShowsFullRepaint());

    parent.SetFocus();
    PumpEvents();
    ASSERT_TRUE(grid.IsEditorShown()) << "the editor stays open while another window has the focus";
    EXPECT_EQ(ProbeWnd(grid, 2, 2), Color(GRID_COLOR_HEADER_BG));
    EXPECT_TRUE(ShowsFullRepaint());

    // The focus goes straight to the editor without passing through the grid, so the corner has to
    // change on the editor's focus alone.
    grid.GetEditor()->SetFocus();
    PumpEvents();
    EXPECT_EQ(ProbeWnd(grid, 2, 2), focused);
    EXPECT_TRUE(ShowsFullRepaint());

    // Focus on the grid itself closes the editor, unlike focus on the parent above.
    grid.SetFocus();
    PumpEvents();
    EXPECT_FALSE(grid.IsEditorShown());
    for (int i = 0; i < 6; ++i)
        Key(VK_DOWN, Qt::ShiftModifier);
    EXPECT_TRUE(ShowsFullRepaint()) << "a selection over rows of every state";
}

} // namespace
