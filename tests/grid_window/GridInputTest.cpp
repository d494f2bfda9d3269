// Grid window cursor, selection, keys and mouse: the key table, header and border clicks, drag
// selection with auto-scroll, column resizing.
#include "GridWindowFixture.h"

namespace {

// Points are (column, row), and a selection is a rectangle of two inclusive corner cells. From
// anchor (1, 1), three steps down end in row 4, so the bottom is 4.
TEST_F(GridWindowTest, ShiftArrowsExtendFromTheAnchor) {
    Make(100, 6);
    grid.MoveCursor(CPoint(1, 1), TRUE, FALSE);
    for (int i = 0; i < 3; i++)
        Key(VK_DOWN, Qt::ShiftModifier);
    EXPECT_EQ(Selection(), CRect(1, 1, 1, 4));
    Key(VK_UP, Qt::ShiftModifier);
    EXPECT_EQ(Selection(), CRect(1, 1, 1, 3)) << "the anchor stays";
    Key(VK_LEFT, Qt::ShiftModifier);
    EXPECT_EQ(Selection(), CRect(1, 1, 0, 3)) << "columns of a selection may come either way";
    // Three steps up take the cursor from row 3 to row 0, above the anchor's row. The cursor's
    // corner now comes first, so the anchor (1, 1) has become the second corner.
    Key(VK_UP, Qt::ShiftModifier);
    Key(VK_UP, Qt::ShiftModifier);
    Key(VK_UP, Qt::ShiftModifier);
    EXPECT_EQ(Selection(), CRect(0, 0, 1, 1)) << "corners in reading order";
    // A selection of -1 in all four places means there is none. The cursor moves on from where it
    // stood, (0, 0), not from the anchor.
    Key(VK_DOWN);
    EXPECT_EQ(Selection(), CRect(-1, -1, -1, -1)) << "a move without Shift clears it";
    EXPECT_EQ(Cursor(), CPoint(0, 1));
}

TEST_F(GridWindowTest, ShiftComesFromTheKeyEventNotFromTheStateAfterIt) {
    Make(100, 6);
    grid.MoveCursor(CPoint(1, 1), TRUE, FALSE);
    // The handler reads the state the layer tracked for the event it handles: a Shift held
    // for the key extends, a Shift released before the next key does not.
    Key(VK_DOWN, Qt::ShiftModifier);
    EXPECT_EQ(Selection(), CRect(1, 1, 1, 2));
    // The state is set by hand and the message sent straight to the window, so the handler sees
    // exactly this state and nothing a helper might add.
    qvkeys::TrackModifiers(Qt::NoModifier);
    grid.SendMessage(WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(Selection(), CRect(-1, -1, -1, -1));
}

TEST_F(GridWindowTest, KeyTable) {
    Make(100, 6);
    // The page step is read from the window, since the number of visible rows depends on its
    // height and the fonts. A hundred rows leave room for a full page below row 2.
    const int last = 99, page = grid.GetVisibleRows();
    struct Step {
        UINT vk;
        Qt::KeyboardModifiers mods;
        CPoint expected;
    };
    // The steps of a case run one after another on the same cursor. With GCS_ENDKEYEXCEL, End
    // doesn't move: it waits, and the next arrow jumps to the edge in its direction. Home or a
    // second End drops the wait, so Down then goes one row; pressing Shift by itself doesn't drop
    // it.
    struct Row {
        const char* name;
        DWORD style;
        CPoint start;
        std::vector<Step> steps;
    } rows[] = {
        {"Tab and Shift+Tab",
         kStyle,
         {2, 2},
         {{VK_TAB, {}, {3, 2}}, {VK_TAB, Qt::ShiftModifier, {2, 2}}}},
        {"Enter and Shift+Enter",
         kStyle,
         {2, 2},
         {{VK_RETURN, {}, {2, 3}}, {VK_RETURN, Qt::ShiftModifier, {2, 2}}}},
        {"Home and End", kStyle, {2, 2}, {{VK_END, {}, {5, 2}}, {VK_HOME, {}, {0, 2}}}},
        {"Ctrl+End and Ctrl+Home",
         kStyle,
         {2, 2},
         {{VK_END, Qt::ControlModifier, {5, last}}, {VK_HOME, Qt::ControlModifier, {0, 0}}}},
        {"pages", kStyle, {2, 2}, {{VK_NEXT, {}, {2, 2 + page}}, {VK_PRIOR, {}, {2, 2}}}},
        {"End prefix down",
         kStyle | GCS_ENDKEYEXCEL,
         {2, 2},
         {{VK_END, {}, {2, 2}}, {VK_DOWN, {}, {2, last}}, {VK_DOWN, {}, {2, last}}}},
        {"End prefix right, up, left",
         kStyle | GCS_ENDKEYEXCEL,
         {2, 2},
         {{VK_END, {}, {2, 2}},
          {VK_RIGHT, {}, {5, 2}},
          {VK_END, {}, {5, 2}},
          {VK_UP, {}, {5, 0}},
          {VK_END, {}, {5, 0}},
          {VK_LEFT, {}, {0, 0}}}},
        {"End then Home cancels the End",
         kStyle | GCS_ENDKEYEXCEL,
         {2, 2},
         {{VK_END, {}, {2, 2}}, {VK_HOME, {}, {0, 2}}, {VK_DOWN, {}, {0, 3}}}},
        {"End twice cancels itself",
         kStyle | GCS_ENDKEYEXCEL,
         {2, 2},
         {{VK_END, {}, {2, 2}}, {VK_END, {}, {2, 2}}, {VK_DOWN, {}, {2, 3}}}},
        {"Shift keeps the End pending",
         kStyle | GCS_ENDKEYEXCEL,
         {2, 2},
         {{VK_END, {}, {2, 2}}, {VK_SHIFT, Qt::ShiftModifier, {2, 2}}, {VK_DOWN, {}, {2, last}}}},
        {"cursor stays inside", kStyle, {0, 0}, {{VK_LEFT, {}, {0, 0}}, {VK_UP, {}, {0, 0}}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The style decides whether End moves at once or waits, so it must be in place before the
        // first key of the case.
        grid.SetGridStyle(row.style, FALSE);
        grid.MoveCursor(row.start, TRUE, FALSE);
        Key(VK_ESCAPE);
        for (size_t i = 0; i < row.steps.size(); i++) {
            SCOPED_TRACE(testing::Message() << "step " << i);
            Key(row.steps[i].vk, row.steps[i].mods);
            EXPECT_EQ(Cursor(), row.steps[i].expected);
        }
        grid.MoveCursor(CPoint(0, 0), TRUE, FALSE);
    }
}

// With Tab and Enter, Shift turns the direction round instead of extending: (2, 2) goes to (1, 2)
// and then to (1, 1), and no selection may appear on the way.
TEST_F(GridWindowTest, ShiftTabAndShiftEnterLeaveNoSelection) {
    Make(100, 6);
    grid.MoveCursor(CPoint(2, 2), TRUE, FALSE);
    Key(VK_TAB, Qt::ShiftModifier);
    EXPECT_EQ(Cursor(), CPoint(1, 2));
    EXPECT_EQ(Selection(), CRect(-1, -1, -1, -1));
    Key(VK_RETURN, Qt::ShiftModifier);
    EXPECT_EQ(Cursor(), CPoint(1, 1));
    EXPECT_EQ(Selection(), CRect(-1, -1, -1, -1));
}

TEST_F(GridWindowTest, CtrlArrowsScrollWithoutMovingOrClearing) {
    Make(1000, 20);
    grid.MoveCursor(CPoint(1, 1), TRUE, FALSE);
    // A selection is made first, so that the checks at the end can show that scrolling left both
    // it and the cursor alone.
    Key(VK_DOWN, Qt::ShiftModifier);
    ASSERT_EQ(Selection(), CRect(1, 1, 1, 2));
    Key(VK_DOWN, Qt::ControlModifier);
    EXPECT_EQ(grid.GetScrollPosition(SB_VERT), 1);
    Key(VK_RIGHT, Qt::ControlModifier);
    EXPECT_EQ(grid.GetScrollPosition(SB_HORZ), 1);
    Key(VK_NEXT, Qt::ControlModifier);
    // How far a page scrolls depends on the window's height, so the test asks for more than the
    // one row reached before.
    EXPECT_GT(grid.GetScrollPosition(SB_VERT), 1);
    Key(VK_UP, Qt::ControlModifier);
    Key(VK_LEFT, Qt::ControlModifier);
    EXPECT_EQ(grid.GetScrollPosition(SB_HORZ), 0);
    EXPECT_EQ(Cursor(), CPoint(1, 2));
    EXPECT_EQ(Selection(), CRect(1, 1, 1, 2));
}

// Shift takes precedence over the scrolling that Ctrl alone does: the cursor moves cell by cell
// and the selection grows from (1, 1) to (2, 3), then shrinks to (1, 2).
TEST_F(GridWindowTest, ShiftCtrlArrowsExtendTheSelection) {
    Make(1000, 20);
    grid.MoveCursor(CPoint(1, 1), TRUE, FALSE);
    const Qt::KeyboardModifiers both = Qt::ShiftModifier | Qt::ControlModifier;
    Key(VK_DOWN, both);
    Key(VK_DOWN, both);
    Key(VK_RIGHT, both);
    EXPECT_EQ(Cursor(), CPoint(2, 3));
    EXPECT_EQ(Selection(), CRect(1, 1, 2, 3));
    EXPECT_EQ(grid.GetScrollPosition(SB_VERT), 0) << "nothing scrolled";
    Key(VK_UP, both);
    Key(VK_LEFT, both);
    EXPECT_EQ(Selection(), CRect(1, 1, 1, 2));
}

// Alt with End or Home changes the row alone: column 3 is kept, where Ctrl with the same keys goes
// to a corner of the grid.
TEST_F(GridWindowTest, AltEndAndAltHomeMoveInTheColumn) {
    Make(100, 6);
    grid.MoveCursor(CPoint(3, 5), TRUE, FALSE);
    SysKey(VK_END);
    EXPECT_EQ(Cursor(), CPoint(3, 99));
    SysKey(VK_HOME);
    EXPECT_EQ(Cursor(), CPoint(3, 0));
}

TEST_F(GridWindowTest, HiddenColumnsAreSteppedOver) {
    Make(10, 8);
    // With 3, 4, 6 and 7 hidden, the visible columns are 0, 1, 2 and 5. Right goes from 2 to 5, a
    // second Right finds nothing and stays, and Left returns to 2.
    model->SetColVisible(3, 0);
    model->SetColVisible(4, 0);
    model->SetColVisible(6, 0);
    model->SetColVisible(7, 0);
    // The visibility is changed in the model, behind the window's back, so the layout has to be
    // worked out again before the keys are tried.
    grid.RecalcLayout();
    grid.MoveCursor(CPoint(2, 0), TRUE, FALSE);
    Key(VK_RIGHT);
    EXPECT_EQ(Cursor(), CPoint(5, 0));
    Key(VK_RIGHT);
    EXPECT_EQ(Cursor(), CPoint(5, 0)) << "everything right of it is hidden";
    Key(VK_LEFT);
    EXPECT_EQ(Cursor(), CPoint(2, 0));
}

TEST_F(GridWindowTest, MovingOntoTheCursorCellSendsNothingButClearsTheSelection) {
    Make(100, 6);
    grid.MoveCursor(CPoint(1, 1), TRUE, FALSE);
    Key(VK_DOWN, Qt::ShiftModifier);
    // The Shift move left the cursor on (1, 2) with a selection. Earlier notes are thrown away, so
    // the counts below belong to the next move alone.
    parent.notes.clear();
    grid.UpdateWindow();
    grid.MoveCursor(CPoint(1, 2), TRUE, FALSE);
    EXPECT_EQ(parent.Count(GCN_CURSORMOVED), 0);
    EXPECT_EQ(parent.Count(GCN_SELCHANGED), 1);
    EXPECT_EQ(Selection(), CRect(-1, -1, -1, -1));
    parent.notes.clear();
    // Paints whatever is pending. Without it, the rectangle left by the cleared selection would
    // look like a repaint caused by the next move.
    grid.UpdateWindow();
    grid.MoveCursor(CPoint(1, 2), TRUE, FALSE);
    CRect update;
    EXPECT_FALSE(grid.GetUpdateRect(&update)) << "nothing repainted";
    EXPECT_TRUE(parent.notes.empty());
    grid.MoveCursor(CPoint(2, 2), TRUE, FALSE);
    // The move is reported once, with the new cell in wp and lp. Both are 2 because the target is
    // column 2 in row 2.
    ASSERT_EQ(parent.Count(GCN_CURSORMOVED), 1);
    EXPECT_EQ(parent.notes.back().wp, WPARAM(2));
    EXPECT_EQ(parent.notes.back().lp, LPARAM(2));
}

TEST_F(GridWindowTest, ALargeNewSelectionRepaintsTheWholeWindow) {
    Make(1000, 6);
    // The selection starts just above the lower end of the view, so a partial repaint begins well
    // below the top and can be told from a repaint of the whole window.
    const int first = grid.GetVisibleRows() - 2;
    struct Row {
        const char* name;
        int rows;
        bool whole;
    } rows[] = {{"50 rows", 50, false}, {"60 rows", 60, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        grid.MoveCursor(CPoint(0, first), TRUE, FALSE);
        // Empties the update region, so that what is read below comes from the extending move.
        grid.UpdateWindow();
        qvkeys::TrackModifiers(Qt::ShiftModifier);
        grid.MoveCursor(CPoint(0, first + row.rows), TRUE, FALSE);
        qvkeys::TrackModifiers(Qt::NoModifier);
        ASSERT_EQ(Selection(), CRect(0, first, 0, first + row.rows));
        CRect update, top;
        ASSERT_TRUE(grid.GetUpdateRect(&update));
        grid.GetCellRect(0, first, &top);
        // An update that reaches the top of the window means everything is repainted. Extending by
        // 50 rows must still repaint a part, and by 60 the whole.
        EXPECT_EQ(update.top <= 0, row.whole) << update.top;
        if (!row.whole) {
            // The part may start one pixel above the first selected cell, but no higher.
            EXPECT_GE(update.top, top.top - 1);
        }
        // Back to the top row and without a selection, so the second case starts from the same
        // view as the first.
        grid.ScrollBy(0, -1000, FALSE);
        Key(VK_ESCAPE);
    }
}

TEST_F(GridWindowTest, HeaderAndCornerClicks) {
    Make(100, 12);
    // Scrolled by one column, so that the first visible column is 1. This tells the selection,
    // which starts at column 0, from the cursor, which goes to the first column in view.
    grid.ScrollBy(1, 0, FALSE);
    const int ch = grid.GetColHeaderHeight(), rh = grid.GetRowHeight();
    // A point in the row header, four pixels into the third visible row, which is row 2 because
    // the rows aren't scrolled.
    CPoint rowHeader(5, ch + 2 * rh + 4);
    Mouse(WM_LBUTTONDOWN, rowHeader);
    Mouse(WM_LBUTTONUP, rowHeader);
    EXPECT_EQ(Selection(), CRect(0, 2, 11, 2)) << "the whole row";
    EXPECT_EQ(Cursor(), CPoint(1, 2)) << "the first visible column";
    EXPECT_TRUE(grid.IsRowSelected(2));
    CPoint other(5, ch + 5 * rh + 4);
    // Shift is down for the press alone. The row from the first click acts as the anchor, so rows
    // 2 to 5 are selected.
    Mouse(WM_LBUTTONDOWN, other, Qt::ShiftModifier);
    Mouse(WM_LBUTTONUP, other);
    EXPECT_EQ(Selection(), CRect(0, 2, 11, 5)) << "Shift+click selects the rows between";

    // CellPoint gives the x of column 3 from a cell in the first visible row; y is then moved up
    // into the column header.
    CPoint colHeader = CellPoint(3, grid.GetScrollPosition(SB_VERT));
    colHeader.y = 4;
    Mouse(WM_LBUTTONDOWN, colHeader);
    Mouse(WM_LBUTTONUP, colHeader);
    EXPECT_EQ(Selection(), CRect(3, 0, 3, 99));
    EXPECT_TRUE(grid.IsColumnSelected(3));
    EXPECT_FALSE(grid.IsColumnSelected(2));

    Mouse(WM_LBUTTONDOWN, CPoint(3, 3));
    Mouse(WM_LBUTTONUP, CPoint(3, 3));
    EXPECT_EQ(Selection(), CRect(0, 0, 11, 99)) << "the corner selects everything";

    grid.SetGridStyle(GCS_COLHEADER | GCS_ROWHEADER, FALSE);
    // Escape drops the selection of the whole grid first, so that the empty selection below speaks
    // for the header click.
    Key(VK_ESCAPE);
    Mouse(WM_LBUTTONDOWN, rowHeader);
    Mouse(WM_LBUTTONUP, rowHeader);
    EXPECT_EQ(Selection(), CRect(-1, -1, -1, -1)) << "no range selection without the style";
}

TEST_F(GridWindowTest, RightClickKeepsTheSelectionItLiesIn) {
    Make(100, 6);
    grid.MoveCursor(CPoint(1, 1), TRUE, FALSE);
    qvkeys::TrackModifiers(Qt::ShiftModifier);
    grid.MoveCursor(CPoint(3, 3), TRUE, FALSE);
    qvkeys::TrackModifiers(Qt::NoModifier);
    // A right click inside the selection changes neither it nor the cursor, so a command can still
    // act on the selected cells. One outside, at (5, 4), acts like a plain move: it clears the
    // selection and takes the cursor along.
    grid.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(CellPoint(2, 2).x, CellPoint(2, 2).y));
    EXPECT_EQ(Selection(), CRect(1, 1, 3, 3));
    EXPECT_EQ(Cursor(), CPoint(3, 3));
    grid.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(CellPoint(5, 4).x, CellPoint(5, 4).y));
    EXPECT_EQ(Selection(), CRect(-1, -1, -1, -1));
    EXPECT_EQ(Cursor(), CPoint(5, 4));
}

TEST_F(GridWindowTest, DragSelectionScrollsByTheTimerWhileThePointerIsOutside) {
    Make(1000, 6);
    // The press makes (1, 1) the anchor and tells the model that a drag is on; the release below
    // has to take that mark back.
    Mouse(WM_LBUTTONDOWN, CellPoint(1, 1));
    EXPECT_EQ(model->m_dragging, 1);
    Mouse(WM_MOUSEMOVE, CellPoint(2, 3));
    // The same move a second time must change nothing.
    Mouse(WM_MOUSEMOVE, CellPoint(2, 3));
    EXPECT_EQ(Selection(), CRect(1, 1, 2, 3));
    CRect rc;
    grid.GetClientRect(&rc);
    // Thirty pixels below the client area. The timer message carries no position, so the pointer
    // itself is moved there, in screen coordinates.
    CPoint below(CellPoint(2, 3).x, rc.bottom + 30);
    grid.ClientToScreen(&below);
    SetCursorPos(below.x, below.y);
    const int rows = grid.GetVisibleRows();
    // The timer messages are sent by hand, so the test neither waits for a real timer nor depends
    // on its pace.
    for (int i = 0; i < 5; i++)
        grid.SendMessage(WM_TIMER, GCT_DRAGSELECT, 0);
    EXPECT_GT(grid.GetScrollPosition(SB_VERT), 0) << "the view follows the pointer";
    // The cursor passes the rows that were visible at the start while the anchor stays at (1, 1),
    // so the selection grows as the view scrolls.
    EXPECT_GT(Cursor().y, rows);
    EXPECT_EQ(Selection().TopLeft(), CPoint(1, 1));
    EXPECT_EQ(Selection().bottom, Cursor().y);
    Mouse(WM_LBUTTONUP, CellPoint(2, 3));
    EXPECT_EQ(model->m_dragging, 0);
    int scrolled = grid.GetScrollPosition(SB_VERT);
    // A timer message that is still on its way when the button is released must not scroll any
    // more.
    grid.SendMessage(WM_TIMER, GCT_DRAGSELECT, 0);
    EXPECT_EQ(grid.GetScrollPosition(SB_VERT), scrolled) << "nothing after the release";
}

// Columns are 80 wide here, so the right border of column 1 lies at 80 + 80 = 160 from the row
// header. Dragging by 30 gives 110 and by -30 gives 50; -200 would give -120 and stops at 5, the
// least width.
TEST_F(GridWindowTest, ColumnBorderDragging) {
    Make(10, 6);
    const int hw = grid.GetRowHeaderWidth();
    struct Row {
        const char* name;
        int to; // where the border is released, relative to its place
        int width;
    } rows[] = {
        {"wider", 30, 110},
        {"narrower", -30, 50},
        {"past the left edge", -200, 5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each case starts from the same width, and the layout is worked out again so that the
        // border is back in its place.
        model->SetColWidth(1, 80);
        grid.RecalcLayout();
        CPoint border(hw + 160, 5);
        ASSERT_EQ(grid.HitTestColBorder(border.x, border.y), 1);
        Mouse(WM_LBUTTONDOWN, border);
        // Two moves, half way and then all the way: the width must follow the distance from the
        // press. Adding up both offsets would give 80 + 15 + 30 = 125 instead of 110.
        Mouse(WM_MOUSEMOVE, CPoint(border.x + row.to / 2, 5));
        Mouse(WM_MOUSEMOVE, CPoint(border.x + row.to, 5));
        Mouse(WM_LBUTTONUP, CPoint(border.x + row.to, 5));
        EXPECT_EQ(model->GetColWidth(1), row.width);
    }
    model->SetColWidth(1, 80);
    Mouse(WM_LBUTTONDOWN, CPoint(hw + 160, 5));
    // The button comes up 30 pixels further on, but no move was sent in between, so the width must
    // not jump to 110.
    Mouse(WM_LBUTTONUP, CPoint(hw + 190, 5));
    EXPECT_EQ(model->GetColWidth(1), 80) << "a press without a drag changes nothing";
}

TEST_F(GridWindowTest, BorderOfAHiddenColumnAndFitting) {
    Make(10, 6);
    const int hw = grid.GetRowHeaderWidth();
    // Hidden, column 1 has no width, so its right border falls on that of column 0, at 80. The
    // side the pointer is on decides which one is meant.
    model->SetColVisible(1, 0);
    model->Set(0, 2, U16(30, u'x'));
    grid.RecalcLayout();
    EXPECT_EQ(grid.HitTestColBorder(hw + 79, 5), 0) << "left of the shared border";
    EXPECT_EQ(grid.HitTestColBorder(hw + 81, 5), 1) << "right of it: the hidden column";
    grid.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(hw + 81, 5));
    EXPECT_EQ(model->GetColWidth(1), 0) << "a hidden column stays hidden when fitted";
    // Column 2 now runs from 80 to 160, so this point is one pixel inside its right border. The
    // fitted width is 30 characters of 8 pixels and 2 + 2 more, 244.
    grid.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(hw + 159, 5));
    EXPECT_EQ(model->GetColWidth(2), 2 + 2 + 30 * 8);
}

TEST_F(GridWindowTest, FittingAVeryWideColumnKeepsTheWidestWidth) {
    Make(3, 2);
    // At 8 pixels a character, 5000 of them would ask for about 40,000 pixels, so the result is
    // set by the upper limit and not by the text.
    model->Set(1, 0, U16(5000, u'x'));
    grid.FitColumn(0, FALSE, TRUE);
    EXPECT_EQ(model->GetColWidth(0), kGridMaxColWidth);
    // With the last argument FALSE the column has to fit the window as well: it gets the display
    // width less the row header and 10 pixels.
    grid.FitColumn(0, FALSE, FALSE);
    CRect rc;
    grid.GetDispRect(&rc);
    EXPECT_EQ(model->GetColWidth(0), rc.Width() - grid.GetRowHeaderWidth() - 10);
}

TEST_F(GridWindowTest, ADoubleClickOnACellOnlyMovesTheCursorWhileEditingIsRefused) {
    Make(10, 6);
    model->m_editable = 0; // cells refuse editing
    // The full message order of a double click: press, release, double click, release. The first
    // press already moves the cursor, and with editing refused the double click opens no editor.
    Mouse(WM_LBUTTONDOWN, CellPoint(2, 3));
    Mouse(WM_LBUTTONUP, CellPoint(2, 3));
    Mouse(WM_LBUTTONDBLCLK, CellPoint(2, 3));
    Mouse(WM_LBUTTONUP, CellPoint(2, 3));
    EXPECT_EQ(Cursor(), CPoint(2, 3));
    EXPECT_FALSE(grid.IsEditorShown());
    CPoint header = CellPoint(4, 0);
    header.y = 4;
    // Drops the notes of the clicks on the cell, so the one counted below comes from the double
    // click on the column header.
    parent.notes.clear();
    grid.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(header.x, header.y));
    ASSERT_EQ(parent.Count(GCN_DBLCLK), 1);
}

TEST_F(GridWindowTest, DeleteEmptiesTheCursorCellOrTheSelection) {
    Make(10, 6);
    model->m_editable = 1;
    model->Set(1, 1, u"a");
    model->Set(2, 2, u"b");
    // The model takes (row, column) and the cursor (column, row); with 1 and 1 they name the same
    // cell. No selection is made, so Delete empties this cell and leaves "b" in place.
    grid.MoveCursor(CPoint(1, 1), TRUE, FALSE);
    Key(VK_DELETE);
    EXPECT_EQ(U16(model->GetCellText(1, 1)), u"");
    EXPECT_EQ(U16(model->GetCellText(2, 2)), u"b");
}

} // namespace
