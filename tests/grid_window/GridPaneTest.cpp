// Two grid windows of one model as panes of the frame's splitter: shared cursor and selection,
// repainting each other, and the focus between them.
#include "GridWindowFixture.h"
#include "grid/CWheelSplitterWnd.h"
#include "platform/framework/CDocument.h"
#include "platform/framework/CFrameWnd.h"
#include "platform/framework/CSingleDocTemplate.h"
#include "platform/framework/CView.h"
#include "platform/framework/CWinApp.h"
#include "platform/window/CScrollBar.h"
#include "platform/window/seams.h"

namespace {

TableModel* g_paneModel = nullptr;

// The document template creates its document from a runtime class, so even a document without
// content needs this class and its DYNCREATE macros.
class PaneDoc : public CDocument {
    DECLARE_DYNCREATE(PaneDoc)
};
IMPLEMENT_DYNCREATE(PaneDoc, CDocument)

// A view that fills itself with a grid in parent-scroll-bar mode, as the table view does.
class GridPaneView : public CView {
    DECLARE_DYNCREATE(GridPaneView)
public:
    // Embedded by value, so the grid lives exactly as long as its view. A pointer to it dies with
    // the pane, as when the splitter deletes a row.
    CGridCtrl m_grid;
    void OnDraw(CDC*) override {}
    int OnCreate(LPCREATESTRUCT cs) override {
        if (CView::OnCreate(cs) == -1)
            return -1;
        m_grid.SetUseParentScrollBar(TRUE);
        m_grid.SetGridStyle(GCS_COLHEADER | GCS_ROWHEADER | GCS_ROWHEADERSELECT, FALSE);
        // The 10 by 10 size is only a start value; OnSize gives the grid the whole client area of
        // the view.
        if (!m_grid.Create(nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), this, 1))
            return -1;
        SetTestFont(m_grid);
        m_grid.GetGridData(); // the model comes after both panes exist
        return 0;
    }
    void OnSize(UINT type, int cx, int cy) override {
        CView::OnSize(type, cx, cy);
        // A size message may arrive while the grid has no window yet, so the handle is tested
        // before the move.
        if (m_grid.m_hWnd)
            m_grid.MoveWindow(0, 0, cx, cy);
    }
    // The shared bars report to the view, not to the grid, so the message is packed again and
    // passed on. MAKEWPARAM keeps 16 bits of the position, so a value above 65535 would lose its
    // upper part.
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar) override {
        m_grid.SendMessage(WM_VSCROLL, MAKEWPARAM(code, pos), reinterpret_cast<LPARAM>(bar));
    }
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar) override {
        m_grid.SendMessage(WM_HSCROLL, MAKEWPARAM(code, pos), reinterpret_cast<LPARAM>(bar));
    }
};
IMPLEMENT_DYNCREATE(GridPaneView, CView)

class SplitFrame : public CFrameWnd {
    DECLARE_DYNCREATE(SplitFrame)
public:
    CWheelSplitterWnd m_splitter;
    BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext* context) override {
        // Two by two is the most a dynamic splitter may hold; it starts with a single pane, and a
        // second one comes with SplitRow. The scroll bar styles give the splitter the bars that
        // its panes share, and no pane may get smaller than 10 by 10.
        return m_splitter.Create(this, 2, 2, CSize(10, 10), context,
                                 WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL |
                                     SPLS_DYNAMIC_SPLIT);
    }
};
IMPLEMENT_DYNCREATE(SplitFrame, CFrameWnd)

class GridPaneTest : public ::testing::Test {
protected:
    // The order matters: opening an empty document builds frame, splitter and first view, the
    // frame then gets its size, and only then is there room to split at 250. The grid pointers are
    // taken after the split, when both views exist, and the same model is set into both grids
    // last.
    void SetUp() override {
        g_paneModel = &m_model;
        for (int c = 0; c < 6; c++)
            m_model.SetColWidth(c, 80);
        m_app.AddDocTemplate(new CSingleDocTemplate(
            1, RUNTIME_CLASS(PaneDoc), RUNTIME_CLASS(SplitFrame), RUNTIME_CLASS(GridPaneView)));
        ASSERT_NE(m_app.OpenDocumentFile(nullptr), nullptr);
        m_frame = dynamic_cast<SplitFrame*>(m_app.m_pMainWnd);
        ASSERT_NE(m_frame, nullptr);
        m_frame->MoveWindow(0, 0, 800, 600);
        m_frame->ShowWindow(SW_SHOW);
        ASSERT_TRUE(m_frame->m_splitter.SplitRow(250));
        a = &Pane(0).m_grid;
        b = &Pane(1).m_grid;
        a->SetGridData(&m_model);
        b->SetGridData(&m_model);
        // The point holds column first and row second, the reverse of the model's (row, col)
        // calls.
        a->MoveCursor(CPoint(0, 0), TRUE, FALSE);
        // Tests start with the upper pane focused; the one on the inactive pane relies on it
        // before it moves the focus itself.
        a->SetFocus();
        PumpEvents();
    }
    // The main window is null when SetUp failed early, hence the test. The frame goes while the
    // model still exists, leftover events are then run, and the tracked modifiers are cleared
    // because they outlive the fixture and would reach the next test.
    void TearDown() override {
        if (m_app.m_pMainWnd)
            m_app.m_pMainWnd->DestroyWindow();
        QCoreApplication::processEvents();
        qvkeys::TrackModifiers(Qt::NoModifier);
    }
    // The cast result is dereferenced unchecked, so the row must exist: 0 at any time, 1 only
    // while the frame is split.
    GridPaneView& Pane(int row) {
        return *dynamic_cast<GridPaneView*>(m_frame->m_splitter.GetPane(row, 0));
    }
    // Flushes the pending paints, so that an update rectangle seen afterwards comes from the step
    // that follows.
    void Paint() {
        a->UpdateWindow();
        if (b)
            b->UpdateWindow();
    }
    // Takes the column before the row. A cell ending at (160, 40) gives (158, 38): inside the
    // cell, but clear of its border lines and of short text, since the probes compare this pixel
    // with a plain cell colour.
    CPoint Blank(CGridCtrl* g, int col, int row) {
        CRect r;
        g->GetCellRect(col, row, &r);
        return CPoint(r.right - 2, r.bottom - 2);
    }

    // 200 rows and 6 columns. Members are destroyed in reverse order, so the model declared first
    // outlives the app and everything the app still owns.
    TableModel m_model{200, 6};
    CWinApp m_app{u"gridpanes"};
    SplitFrame* m_frame = nullptr;
    CGridCtrl* a = nullptr;
    // Null once the lower row is deleted, which Paint allows for.
    CGridCtrl* b = nullptr;
};

TEST_F(GridPaneTest, PanesShareCursorAndSelectionAndRepaintEachOther) {
    ASSERT_TRUE(a->GetUseParentScrollBar());
    Paint();
    CRect none;
    // Without this check a paint still pending from SetUp could pass for the effect of the cursor
    // move. For the same reason no events are pumped between the move and the next GetUpdateRect,
    // as that could paint the region away.
    ASSERT_FALSE(b->GetUpdateRect(&none));
    a->MoveCursor(CPoint(2, 3), TRUE, FALSE);
    CRect update, cell;
    ASSERT_TRUE(b->GetUpdateRect(&update)) << "the other pane repaints the moved cursor";
    b->GetCellRect(2, 3, &cell);
    EXPECT_TRUE(update.PtInRect(cell.CenterPoint()));
    Paint();

    // MoveCursor gets no Shift argument; the tracked modifier makes the move extend the selection
    // from (2, 3) to (4, 5). It is released at once so that later moves do not extend it too.
    qvkeys::TrackModifiers(Qt::ShiftModifier);
    a->MoveCursor(CPoint(4, 5), TRUE, FALSE);
    qvkeys::TrackModifiers(Qt::NoModifier);
    EXPECT_TRUE(b->HasSelection());
    const COLORREF select = m_model.GetDispData()->color[GRID_COLOR_SELECT];
    // Column 3, row 4 is in the middle of the block of columns 2 to 4 and rows 3 to 5, neither its
    // starting cell nor the cursor cell, so it must carry the plain selection colour.
    CPoint p = Blank(b, 3, 4);
    b->Invalidate(FALSE);
    EXPECT_EQ(ProbeWnd(*b, p.x, p.y), select) << "the selection shows in the other pane";
}

TEST_F(GridPaneTest, TheInactivePaneShowsTheCursorCellAsSelected) {
    a->MoveCursor(CPoint(1, 2), TRUE, FALSE);
    Paint();
    EXPECT_TRUE(a->IsActivePane());
    EXPECT_FALSE(b->IsActivePane());
    const COLORREF select = m_model.GetDispData()->color[GRID_COLOR_SELECT];
    const COLORREF bg = m_model.GetDispData()->color[GRID_COLOR_BG];
    // Both points are computed once and used again after the focus change, which holds as long as
    // neither pane scrolls in between.
    CPoint pa = Blank(a, 1, 2), pb = Blank(b, 1, 2);
    a->Invalidate(FALSE);
    b->Invalidate(FALSE);
    EXPECT_EQ(ProbeWnd(*a, pa.x, pa.y), bg);
    EXPECT_EQ(ProbeWnd(*b, pb.x, pb.y), select);

    b->SetFocus();
    PumpEvents();
    EXPECT_TRUE(b->IsActivePane());
    EXPECT_FALSE(a->IsActivePane()) << "the other pane is told it lost the active role";
    a->Invalidate(FALSE);
    b->Invalidate(FALSE);
    EXPECT_EQ(ProbeWnd(*a, pa.x, pa.y), select);
    EXPECT_EQ(ProbeWnd(*b, pb.x, pb.y), bg);
    Paint();
    b->SendMessage(WM_KEYDOWN, VK_DOWN, 0);
    // The cursor was put on row 2 through the upper pane; one Down sent to the lower pane makes it
    // 3.
    EXPECT_EQ(m_model.m_cursorRow, 3) << "keys in the other pane move the shared cursor";
}

// The pixels of a pane that differ from what a full repaint of it paints.
int DifferFromFullRepaint(CGridCtrl* g) {
    g->UpdateWindow();
    // The repaint below draws into the same surface, so the picture has to be copied first;
    // otherwise it would be compared with itself.
    QImage shown = qvwnd::SurfaceImage(g)->copy();
    g->Invalidate(FALSE);
    g->UpdateWindow();
    const QImage* full = qvwnd::SurfaceImage(g);
    // Pictures of different size cannot be compared pixel by pixel. The -1 fails the callers,
    // which expect 0.
    if (full->size() != shown.size())
        return -1;
    int differ = 0;
    for (int y = 0; y < shown.height(); y++)
        for (int x = 0; x < shown.width(); x++)
            differ += shown.pixel(x, y) != full->pixel(x, y) ? 1 : 0;
    return differ;
}

// Rows or columns the pane cannot show have their shared scroll bar.
void ExpectBarsForHiddenCells(CGridCtrl* g) {
    CRect rc; // the pane's area: the grid fills its view
    g->GetParent()->GetClientRect(&rc);
    // The sum is the index just behind the visible rows. At position 0 with 10 visible of 200 rows
    // it is 10, so a bar is required; at position 190 it is 200 and nothing is demanded. A bar
    // without hidden rows is no failure either.
    int lastRow = g->GetScrollPos(SB_VERT) + g->GetVisibleRows();
    CScrollBar* v = g->GetScrollBarCtrl(SB_VERT);
    if (lastRow < g->GetGridData()->GetRowCount()) {
        EXPECT_TRUE(v && v->IsWindowVisible()) << "rows are hidden without a vertical bar";
    }
    CScrollBar* h = g->GetScrollBarCtrl(SB_HORZ);
    if (g->GetContentWidth() > rc.Width()) {
        EXPECT_TRUE(h && h->IsWindowVisible()) << "columns are hidden without a horizontal bar";
    }
}

TEST_F(GridPaneTest, AfterTheFrameShrinksScrollingPaintsWhatAFullRepaintPaints) {
    // Each cell names its row's last digit and its column, such as "r3b" for row 13, column 1, so
    // pixels scrolled to a wrong place differ from the right ones. Rows ten apart read alike.
    for (int r = 0; r < m_model.m_rows; r++)
        for (int c = 0; c < m_model.m_cols; c++)
            m_model.Set(r, c, u"r" + U16(1, char16_t(u'0' + r % 10)) + U16(1, char16_t(u'a' + c)));
    struct Step {
        const char* name;
        UINT vk;
        Qt::KeyboardModifiers mods;
        int times;
    };
    // clang-format off
    const Step steps[] = {
        {"Down past the last visible row", VK_DOWN,  Qt::NoModifier,      12},
        {"Ctrl+Down",                      VK_DOWN,  Qt::ControlModifier, 3},
        {"Page Down",                      VK_NEXT,  Qt::NoModifier,      1},
        {"Right past the last column",     VK_RIGHT, Qt::NoModifier,      6},
        {"Shift+Up",                       VK_UP,    Qt::ShiftModifier,   14},
    };
    // clang-format on
    struct Layout {
        const char* name;
        bool split;
        int rows; // all of them fit the large frame: the bars come with the shrink
        int width, height;
    };
    // The split layout must come first, since the loop only removes the split and never restores
    // it. At width 300 the six columns of 80 pixels, 480 together, cannot fit.
    const Layout layouts[] = {{"split view", true, 200, 500, 330},
                              {"one pane", false, 200, 500, 230},
                              {"one pane, rows fitting before", false, 20, 300, 230}};
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.name);
        if (!l.split && m_frame->m_splitter.GetRowCount() > 1) {
            m_frame->m_splitter.DeleteRow(1);
            b = nullptr; // the second pane went with its row
        }
        m_model.m_rows = l.rows;
        a = &Pane(0).m_grid;
        // The row count was written straight into the model, so the grid has to be told to work
        // out its layout again.
        a->RecalcLayout();
        a->SetFocus();
        a->MoveCursor(CPoint(0, 0), TRUE, FALSE);
        m_frame->MoveWindow(0, 0, 1000, 700);
        PumpEvents();
        Paint();
        m_frame->GetWidget()->resize(l.width, l.height); // as the window manager resizes it
        PumpEvents();
        ExpectBarsForHiddenCells(a);
        for (const Step& s : steps) {
            SCOPED_TRACE(s.name);
            // The modifier is set around the single key only, and events run after each key as
            // they would between real presses.
            for (int i = 0; i < s.times; i++) {
                qvkeys::TrackModifiers(s.mods);
                a->SendMessage(WM_KEYDOWN, s.vk, 0);
                qvkeys::TrackModifiers(Qt::NoModifier);
                PumpEvents();
            }
            // The comparison ends in a full repaint, so every step starts from a correct picture
            // and a difference belongs to the step just named.
            EXPECT_EQ(DifferFromFullRepaint(a), 0);
            ExpectBarsForHiddenCells(a);
        }
    }
}


TEST_F(GridPaneTest, FocusMovingBetweenThePanesRepaintsBothAsAFullRepaintWould) {
    auto click = [](CGridCtrl* g, CPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        qvkeys::TrackModifiers(mods);
        // Shift is given both as tracked modifier and as message flag. With Shift the press
        // carries MK_LBUTTON and MK_SHIFT, the release MK_SHIFT alone, as the button is then up.
        UINT flags = MK_LBUTTON | ((mods & Qt::ShiftModifier) ? MK_SHIFT : 0);
        g->SendMessage(WM_LBUTTONDOWN, flags, MAKELPARAM(p.x, p.y));
        g->SendMessage(WM_LBUTTONUP, flags & ~MK_LBUTTON, MAKELPARAM(p.x, p.y));
        qvkeys::TrackModifiers(Qt::NoModifier);
        PumpEvents();
    };
    // The message goes straight to the given grid, whether or not it has the focus.
    auto key = [](CGridCtrl* g, UINT vk, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        qvkeys::TrackModifiers(mods);
        g->SendMessage(WM_KEYDOWN, vk, 0);
        qvkeys::TrackModifiers(Qt::NoModifier);
        PumpEvents();
    };
    auto expectBoth = [&](const char* step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(DifferFromFullRepaint(a), 0);
        EXPECT_EQ(DifferFromFullRepaint(b), 0);
    };
    Paint();
    click(b, Blank(b, 2, 3));
    expectBoth("click in the lower pane");
    click(a, Blank(a, 1, 1));
    expectBoth("click in the upper pane");
    click(b, Blank(b, 3, 4), Qt::ShiftModifier);
    expectBoth("Shift+click in the lower pane");
    key(b, VK_DOWN);
    expectBoth("Down in the lower pane");
    // These keys go to the upper pane although the last click and key went to the lower one.
    for (int i = 0; i < 12; i++)
        key(a, VK_DOWN);
    expectBoth("Down in the upper pane past its edge");
    key(a, VK_RIGHT, Qt::ShiftModifier);
    key(a, VK_RIGHT, Qt::ShiftModifier);
    expectBoth("Shift+Right in the upper pane");
    b->SetFocus();
    PumpEvents();
    expectBoth("focus to the lower pane");
    b->SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
    PumpEvents();
    expectBoth("page down in the lower pane");
    a->SetFocus();
    PumpEvents();
    expectBoth("focus back to the upper pane");
}

} // namespace

// The panes share one cursor. A text refused in one pane stayed open in its editor while a
// click in the other pane moved the cursor, and the text, once accepted, was stored into the
// cell clicked instead of the cell it was typed on.
class RefusingTableModel : public TableModel {
public:
    using TableModel::TableModel;
    // Nonzero makes SetCellText report failure and store nothing; the test sets it to 0 to let the
    // same text through.
    int refuse = 1;
    int SetCellText(int row, int col, const WCHAR* text, int len) override {
        return refuse ? 1 : TableModel::SetCellText(row, col, text, len);
    }
};

TEST_F(GridPaneTest, ARefusedTextInOnePaneKeepsTheCursorOnItsCellFromTheOther) {
    int boxes = 0;
    // The hook answers at once, so no modal box stops the test. It holds a reference to the local
    // counter, which is why the old hook is put back before the test ends.
    auto oldBox =
        SetMessageBoxHook([&boxes](HWND, const CString&, const CString&, UINT) {
            boxes++;
            return IDOK;
        });
    RefusingTableModel model(20, 4);
    model.m_editable = 1;
    a->SetGridData(&model);
    b->SetGridData(&model);
    a->MoveCursor(CPoint(1, 1), TRUE, FALSE);
    a->SetFocus();
    PumpEvents();
    a->SendMessage(WM_CHAR, u'q', 1);
    PumpEvents();
    ASSERT_TRUE(a->IsEditorShown());
    EXPECT_FALSE(a->EndEditing());
    EXPECT_EQ(boxes, 1);

    // The lower pane tries twice to take the cursor away, by a click on column 3, row 4 and by a
    // direct MoveCursor to (2, 2). Neither may move it from (1, 1) while the refused text is open.
    CPoint p = Blank(b, 3, 4);
    b->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    b->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    PumpEvents();
    b->MoveCursor(CPoint(2, 2), TRUE, FALSE);
    EXPECT_EQ(model.m_cursorCol, 1);
    EXPECT_EQ(model.m_cursorRow, 1);
    ASSERT_TRUE(a->IsEditorShown());

    model.refuse = 0;
    EXPECT_TRUE(a->EndEditing());
    EXPECT_EQ(U16(model.GetCellText(1, 1)), u"q");
    // GetCellText takes row before column, so (4, 3) is the cell clicked as column 3, row 4. Both
    // it and the target of the direct move must stay empty.
    EXPECT_EQ(U16(model.GetCellText(4, 3)), u"");
    EXPECT_EQ(U16(model.GetCellText(2, 2)), u"");
    b->MoveCursor(CPoint(3, 4), TRUE, FALSE);
    EXPECT_EQ(model.m_cursorCol, 3) << "with the edit stored the other pane moves the cursor";
    SetMessageBoxHook(oldBox);
    // The refusing model is a local and dies with this function, while the panes live until
    // TearDown, so they go back to the fixture's model.
    a->SetGridData(&m_model);
    b->SetGridData(&m_model);
}
