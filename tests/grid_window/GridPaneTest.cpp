// Two grid windows of one model as panes of the frame's splitter: shared cursor and selection,
// repainting each other, and the focus between them.
#include "GridWindowFixture.h"
#include "grid/CWheelSplitterWnd.h"
#include "platform/framework/CDocument.h"
#include "platform/framework/CFrameWnd.h"
#include "platform/framework/CSingleDocTemplate.h"
#include "platform/framework/CView.h"
#include "platform/framework/CWinApp.h"

namespace {

TableModel* g_paneModel = nullptr;

class PaneDoc : public CDocument {
    DECLARE_DYNCREATE(PaneDoc)
};
IMPLEMENT_DYNCREATE(PaneDoc, CDocument)

// A view that fills itself with a grid in parent-scroll-bar mode, as the table view does.
class GridPaneView : public CView {
    DECLARE_DYNCREATE(GridPaneView)
public:
    CGridCtrl m_grid;
    void OnDraw(CDC*) override {}
    int OnCreate(LPCREATESTRUCT cs) override {
        if (CView::OnCreate(cs) == -1)
            return -1;
        m_grid.SetUseParentScrollBar(TRUE);
        m_grid.SetGridStyle(GCS_COLHEADER | GCS_ROWHEADER | GCS_ROWHEADERSELECT, FALSE);
        if (!m_grid.Create(nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), this, 1))
            return -1;
        SetTestFont(m_grid);
        m_grid.GetGridData(); // the model comes after both panes exist
        return 0;
    }
    void OnSize(UINT type, int cx, int cy) override {
        CView::OnSize(type, cx, cy);
        if (m_grid.m_hWnd)
            m_grid.MoveWindow(0, 0, cx, cy);
    }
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
        return m_splitter.Create(this, 2, 2, CSize(10, 10), context,
                                 WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL |
                                     SPLS_DYNAMIC_SPLIT);
    }
};
IMPLEMENT_DYNCREATE(SplitFrame, CFrameWnd)

class GridPaneTest : public ::testing::Test {
protected:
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
        a->MoveCursor(CPoint(0, 0), TRUE, FALSE);
        a->SetFocus();
        PumpEvents();
    }
    void TearDown() override {
        if (m_app.m_pMainWnd)
            m_app.m_pMainWnd->DestroyWindow();
        QCoreApplication::processEvents();
        qvkeys::TrackModifiers(Qt::NoModifier);
    }
    GridPaneView& Pane(int row) {
        return *dynamic_cast<GridPaneView*>(m_frame->m_splitter.GetPane(row, 0));
    }
    void Paint() {
        a->UpdateWindow();
        b->UpdateWindow();
    }
    CPoint Blank(CGridCtrl* g, int col, int row) {
        CRect r;
        g->GetCellRect(col, row, &r);
        return CPoint(r.right - 2, r.bottom - 2);
    }

    TableModel m_model{200, 6};
    CWinApp m_app{u"gridpanes"};
    SplitFrame* m_frame = nullptr;
    CGridCtrl* a = nullptr;
    CGridCtrl* b = nullptr;
};

TEST_F(GridPaneTest, PanesShareCursorAndSelectionAndRepaintEachOther) {
    ASSERT_TRUE(a->GetUseParentScrollBar());
    Paint();
    CRect none;
    ASSERT_FALSE(b->GetUpdateRect(&none));
    a->MoveCursor(CPoint(2, 3), TRUE, FALSE);
    CRect update, cell;
    ASSERT_TRUE(b->GetUpdateRect(&update)) << "the other pane repaints the moved cursor";
    b->GetCellRect(2, 3, &cell);
    EXPECT_TRUE(update.PtInRect(cell.CenterPoint()));
    Paint();

    qvkeys::TrackModifiers(Qt::ShiftModifier);
    a->MoveCursor(CPoint(4, 5), TRUE, FALSE);
    qvkeys::TrackModifiers(Qt::NoModifier);
    EXPECT_TRUE(b->HasSelection());
    const COLORREF select = m_model.GetDispData()->color[GRID_COLOR_SELECT];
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
    EXPECT_EQ(m_model.m_cursorRow, 3) << "keys in the other pane move the shared cursor";
}

} // namespace
