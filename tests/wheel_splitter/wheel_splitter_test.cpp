// The frame's splitter: scroll positions across splits and removals, shared bars, the wheel,
// the removal hint and the user's dragging of the split box and the bar.
#include <QApplication>
#include <gtest/gtest.h>
#include <vector>

#include "grid/CWheelSplitterWnd.h"
#include "platform/framework/CDocument.h"
#include "platform/framework/CFrameWnd.h"
#include "platform/framework/CSingleDocTemplate.h"
#include "platform/framework/CView.h"
#include "platform/framework/CWinApp.h"
#include "platform/window/qt/QvGdi.h"
#include "platform/window/qt/QvWndData.h"
#include "platform/window/sysmetrics.h"

namespace {

// The value has to differ from 0, since 0 in m_nUpdateHint means that no hint is sent.
constexpr int kHint = 202;

// One record for each scroll message that reaches a pane. fromBar tells whether the handler was
// given a scroll bar control, which separates shared bars from the wheel.
struct ScrollCall {
    CWnd* pane;
    UINT msg;
    UINT code;
    bool fromBar;
};
// The log is shared by all panes, in the order of the calls. Tests clear it right before the
// action they measure.
std::vector<ScrollCall>& Calls() {
    static std::vector<ScrollCall> calls;
    return calls;
}
// Holds the view and the hint of every OnUpdate, including updates not caused by a removal, so
// tests clear it before they count.
std::vector<std::pair<CView*, LPARAM>>& Hints() {
    static std::vector<std::pair<CView*, LPARAM>> hints;
    return hints;
}

class PaneDoc : public CDocument {
    DECLARE_DYNCREATE(PaneDoc)
};
IMPLEMENT_DYNCREATE(PaneDoc, CDocument)

// A pane with 1000 rows and 500 columns of range; a line is 1.
class PaneView : public CView {
    DECLARE_DYNCREATE(PaneView)
public:
    void OnDraw(CDC*) override {}
    void OnUpdate(CView*, LPARAM hint, CObject*) override { Hints().emplace_back(this, hint); }
    int OnCreate(LPCREATESTRUCT cs) override {
        // The base class goes first, and its -1 is passed on so that the creation is given up.
        if (CView::OnCreate(cs) == -1)
            return -1;
        SetRange(SB_VERT, 999);
        SetRange(SB_HORZ, 499);
        return 0;
    }
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar) override {
        Scroll(SB_VERT, WM_VSCROLL, code, pos, bar);
    }
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar) override {
        Scroll(SB_HORZ, WM_HSCROLL, code, pos, bar);
    }

private:
    void SetRange(int bar, int max) {
        // The mask leaves out the position, so setting the range does not set it. By the Win32
        // rule a page of 10 makes the highest position 999 - 10 + 1 = 990, or 490 across, far
        // above what the tests set.
        SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, max, 10, 0, 0};
        SetScrollInfo(bar, &si, TRUE);
    }
    void Scroll(int bar, UINT msg, UINT code, UINT pos, CScrollBar* ctl) {
        // Logged before anything moves, so codes that the chain below ignores are recorded too.
        Calls().push_back({this, msg, code, ctl != nullptr});
        int now = GetScrollPos(bar);
        // The line codes serve both directions, because SB_LINERIGHT and SB_LINELEFT have the same
        // values as SB_LINEDOWN and SB_LINEUP.
        if (code == SB_LINEDOWN)
            SetScrollPos(bar, now + 1);
        else if (code == SB_LINEUP)
            SetScrollPos(bar, now - 1);
        else if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION)
            SetScrollPos(bar, int(pos));
    }
};
IMPLEMENT_DYNCREATE(PaneView, CView)

class SplitFrame : public CFrameWnd {
    DECLARE_DYNCREATE(SplitFrame)
public:
    CWheelSplitterWnd m_splitter;
    BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext* context) override {
        m_splitter.m_nUpdateHint = kHint;
        // A dynamic splitter begins with a single pane and can grow to two rows and two columns.
        // The 10 by 10 size is the smallest pane, which the drag test relies on when it drops the
        // bar at 3.
        return m_splitter.Create(this, 2, 2, CSize(10, 10), context,
                                 WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL |
                                     SPLS_DYNAMIC_SPLIT);
    }
};
IMPLEMENT_DYNCREATE(SplitFrame, CFrameWnd)

class WheelSplitterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The template makes the document, the frame and the view from their runtime classes,
        // which is why all three are declared for dynamic creation.
        m_app.AddDocTemplate(new CSingleDocTemplate(
            1, RUNTIME_CLASS(PaneDoc), RUNTIME_CLASS(SplitFrame), RUNTIME_CLASS(PaneView)));
        // A null name opens a new, empty document, and with it the frame and the first pane.
        ASSERT_NE(m_app.OpenDocumentFile(nullptr), nullptr);
        m_frame = dynamic_cast<SplitFrame*>(m_app.m_pMainWnd);
        ASSERT_NE(m_frame, nullptr);
        // A fixed size leaves room on both sides of the splits at 150 and 300 that the tests make.
        m_frame->MoveWindow(0, 0, 640, 480);
        m_frame->ShowWindow(SW_SHOW);
        m_split = &m_frame->m_splitter;
        // Creating the window can already log updates, so both logs start empty for the test
        // itself.
        Calls().clear();
        Hints().clear();
    }
    void TearDown() override {
        // There is no main window if SetUp failed before making one.
        if (m_app.m_pMainWnd)
            m_app.m_pMainWnd->DestroyWindow();
        QCoreApplication::processEvents();
    }
    // The pane is looked up at each call, because a split or a removal can change which pane
    // stands at a row and column.
    int V(int row, int col) { return m_split->GetPane(row, col)->GetScrollPos(SB_VERT); }
    int H(int row, int col) { return m_split->GetPane(row, col)->GetScrollPos(SB_HORZ); }
    void Set(int row, int col, int v, int h) {
        m_split->GetPane(row, col)->SetScrollPos(SB_VERT, v);
        m_split->GetPane(row, col)->SetScrollPos(SB_HORZ, h);
    }
    void Mouse(UINT msg, int x, int y) {
        // Windows reports the buttons held after the event: the left one for the press and the
        // move, none for the release. The coordinates are those of the splitter's client area.
        m_split->SendMessage(msg, msg == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(x, y));
    }

    CWinApp m_app{u"wheel"};
    SplitFrame* m_frame = nullptr;
    CWheelSplitterWnd* m_split = nullptr;
};

} // namespace

TEST_F(WheelSplitterTest, SplittingAScrolledPaneKeepsItsPositionsInTheNewPanes) {
    Set(0, 0, 40, 7);
    ASSERT_EQ(V(0, 0), 40);
    ASSERT_TRUE(m_split->SplitRow(150));
    ASSERT_EQ(m_split->GetRowCount(), 2);
    EXPECT_EQ(V(1, 0), 40);
    EXPECT_EQ(H(1, 0), 7);
    EXPECT_EQ(V(0, 0), 40);

    m_split->GetPane(1, 0)->SetScrollPos(SB_VERT, 60); // the second row scrolls on its own bar
    EXPECT_EQ(V(0, 0), 40);
    ASSERT_TRUE(m_split->SplitColumn(300));
    ASSERT_EQ(m_split->GetColumnCount(), 2);
    struct Row {
        int row, col, v, h;
    };
    // The panes of a row share the vertical position and those of a column the horizontal one. So
    // the new right pane of the second row has to show 60 from its own row, not the 40 of the row
    // above.
    for (Row r : {Row{0, 0, 40, 7}, Row{0, 1, 40, 7}, Row{1, 0, 60, 7}, Row{1, 1, 60, 7}}) {
        SCOPED_TRACE("pane " + std::to_string(r.row) + "," + std::to_string(r.col));
        EXPECT_EQ(V(r.row, r.col), r.v);
        EXPECT_EQ(H(r.row, r.col), r.h);
    }
    auto* doc = dynamic_cast<CView*>(m_split->GetPane(0, 0))->GetDocument();
    EXPECT_EQ(doc->GetViews().size(), 4u) << "every pane shows the one document";
}

TEST_F(WheelSplitterTest, RemovingAPaneRowKeepsTheOtherRowsPositionAndSendsTheHint) {
    Set(0, 0, 40, 7);
    ASSERT_TRUE(m_split->SplitRow(150));
    m_split->GetPane(1, 0)->SetScrollPos(SB_VERT, 60);
    Hints().clear();
    // With the first row gone the lower pane moves up, so (0, 0) now names the pane that was at
    // (1, 0) and stood at 60.
    m_split->DeleteRow(0);
    ASSERT_EQ(m_split->GetRowCount(), 1);
    EXPECT_EQ(V(0, 0), 60) << "the remaining pane keeps its own bar";
    ASSERT_EQ(Hints().size(), 1u);
    EXPECT_EQ(Hints()[0].first, m_split->GetPane(0, 0));
    EXPECT_EQ(Hints()[0].second, kHint);

    ASSERT_TRUE(m_split->SplitColumn(300));
    Hints().clear();
    // The hint is switched off after the split and before the removal, so the empty log below
    // speaks for the removal alone.
    m_split->m_nUpdateHint = 0;
    m_split->DeleteColumn(1);
    EXPECT_EQ(m_split->GetColumnCount(), 1);
    EXPECT_TRUE(Hints().empty()) << "no hint while none is set";
}

TEST_F(WheelSplitterTest, SharedBarDrivesEveryPaneOfItsRowOnce) {
    ASSERT_TRUE(m_split->SplitColumn(300));
    ASSERT_TRUE(m_split->SplitRow(150));
    Set(0, 0, 40, 0);
    CScrollBar* bar = m_split->GetScrollBarCtrl(m_split->GetPane(0, 1), SB_VERT);
    ASSERT_NE(bar, nullptr);
    // One vertical bar serves both panes of a row, while the other row has its own.
    EXPECT_EQ(bar, m_split->GetScrollBarCtrl(m_split->GetPane(0, 0), SB_VERT));
    EXPECT_NE(bar, m_split->GetScrollBarCtrl(m_split->GetPane(1, 0), SB_VERT));
    Calls().clear();
    // The window handle in lParam tells the splitter which bar moved, as Windows does for scroll
    // bar controls.
    m_split->SendMessage(WM_VSCROLL, SB_LINEDOWN, reinterpret_cast<LPARAM>(bar->m_hWnd));
    ASSERT_EQ(Calls().size(), 2u);
    EXPECT_EQ(Calls()[0].pane, m_split->GetPane(0, 0));
    EXPECT_EQ(Calls()[1].pane, m_split->GetPane(0, 1));
    EXPECT_TRUE(Calls()[0].fromBar && Calls()[1].fromBar);
    // Both panes read and write the same bar. If the second one started from the position the
    // first had just set, the row would go from 40 to 42.
    EXPECT_EQ(V(0, 0), 41) << "one line, not one per pane";
    EXPECT_EQ(V(0, 1), 41);
}

TEST_F(WheelSplitterTest, WheelTurnScrollsTheActivePaneOneLine) {
    ASSERT_TRUE(m_split->SplitRow(150));
    auto* lower = dynamic_cast<CView*>(m_split->GetPane(1, 0));
    m_frame->SetActiveView(lower);
    struct Row {
        short delta;
        UINT code;
    };
    // One notch is 120, so these are three up, one up, one down and four down. Each message still
    // scrolls a single line, and just the sign picks the direction.
    for (Row r : {Row{360, SB_LINEUP}, Row{120, SB_LINEUP}, Row{-120, SB_LINEDOWN},
                  Row{-480, SB_LINEDOWN}}) {
        SCOPED_TRACE(r.delta);
        Calls().clear();
        // The turn sits in the high word of wParam. The WORD cast keeps the 16 bits of a negative
        // value, so -120 travels as 0xFF88.
        LRESULT handled = m_split->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(r.delta)), 0);
        EXPECT_TRUE(handled);
        ASSERT_EQ(Calls().size(), 1u);
        EXPECT_EQ(Calls()[0].pane, lower);
        EXPECT_EQ(Calls()[0].msg, UINT(WM_VSCROLL));
        EXPECT_EQ(Calls()[0].code, r.code);
        EXPECT_FALSE(Calls()[0].fromBar);
    }
    m_frame->SetActiveView(nullptr, FALSE);
    m_frame->SetFocus(); // neither an active view nor a focused pane
    Calls().clear();
    // The message still counts as handled, even though no pane scrolls.
    EXPECT_TRUE(m_split->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0));
    EXPECT_TRUE(Calls().empty()) << "no active pane: nothing scrolls";
}

TEST_F(WheelSplitterTest, ScrollRequestsWithoutABarAreDropped) {
    // Without a bar handle in lParam the request reaches no pane.
    m_split->SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
    m_split->SendMessage(WM_HSCROLL, SB_LINEDOWN, 0);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(WheelSplitterTest, DraggingTheSplitBoxSplitsAndDraggingTheBarAwayRemovesTheRow) {
    CRect box = m_split->GetSplitBoxRect(TRUE);
    ASSERT_FALSE(box.IsRectEmpty());
    Set(0, 0, 25, 3);
    // A press on the split box, a move and a release at 120 make a split there, so the first row
    // comes out 120 high. The new lower pane takes over position 25.
    Mouse(WM_LBUTTONDOWN, box.CenterPoint().x, box.CenterPoint().y);
    Mouse(WM_MOUSEMOVE, box.CenterPoint().x, 120);
    Mouse(WM_LBUTTONUP, box.CenterPoint().x, 120);
    ASSERT_EQ(m_split->GetRowCount(), 2);
    int cur = 0, min = 0;
    m_split->GetRowInfo(0, cur, min);
    EXPECT_EQ(cur, 120);
    EXPECT_EQ(V(1, 0), 25);
    EXPECT_TRUE(m_split->GetSplitBoxRect(TRUE).IsRectEmpty()) << "no box once split";

    CRect bar = m_split->GetSplitterBarRect(TRUE);
    Hints().clear();
    // The press has to hit the bar between the rows; 50 is merely a point along its length.
    Mouse(WM_LBUTTONDOWN, 50, bar.CenterPoint().y);
    Mouse(WM_LBUTTONUP, 50, 3); // above the first row's minimum
    EXPECT_EQ(m_split->GetRowCount(), 1);
    ASSERT_FALSE(Hints().empty());
    // The last logged update is the one checked, so others before it would not matter.
    EXPECT_EQ(Hints().back().second, kHint);
}

TEST_F(WheelSplitterTest, FocusedPaneBecomesTheActivePane) {
    ASSERT_TRUE(m_split->SplitRow(150));
    // Qt gives the keyboard focus to widgets of the active window, so the frame is made active
    // before a pane asks for it.
    QApplication::setActiveWindow(m_frame->GetWidget());
    CWnd* lower = m_split->GetPane(1, 0);
    lower->SetFocus();
    int row = -1, col = -1;
    EXPECT_EQ(m_split->GetActivePane(&row, &col), lower);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(m_frame->GetActiveView(), lower);
    m_split->GetPane(0, 0)->SetFocus();
    EXPECT_EQ(m_frame->GetActiveView(), m_split->GetPane(0, 0));
    // The active pane itself is removed here, so the frame must not go on pointing at it. The
    // former lower pane is now at (0, 0) and becomes the active view.
    m_split->DeleteRow(0);
    EXPECT_EQ(m_frame->GetActiveView(), m_split->GetPane(0, 0)) << "the remaining pane took over";
}

// The splitter fills only what shows around its panes (the bar between them, the boxes): the
// pixels under a pane, which paints itself, are never written.
TEST_F(WheelSplitterTest, PaintingTheSplitterFillsTheBarsAndLeavesThePanesAreasAlone) {
    ASSERT_TRUE(m_split->SplitColumn(300));
    // RDW_UPDATENOW paints before the call returns, so the surface can be examined right away.
    m_split->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    CWnd* left = m_split->GetPane(0, 0);
    CWnd* right = m_split->GetPane(0, 1);
    CRect l, r;
    left->GetWindowRect(&l);
    right->GetWindowRect(&r);
    // GetWindowRect answers screen coordinates, while the splitter's surface is measured from its
    // client corner.
    m_split->ScreenToClient(&l);
    m_split->ScreenToClient(&r);
    ASSERT_LT(l.right, r.left);
    QvSurface* s = qvwnd::ClientSurface(m_split);
    EXPECT_TRUE(s->blank.contains(QRect(l.left, l.top, l.Width(), l.Height())));
    EXPECT_TRUE(s->blank.contains(QRect(r.left, r.top, r.Width(), r.Height())));
    const QImage* img = qvwnd::SurfaceImage(m_split);
    ASSERT_NE(img, nullptr);
    // The middle of the gap between the two panes, at half the height of the left one, where no
    // pane covers the splitter.
    const QPoint bar((l.right + r.left) / 2, l.top + l.Height() / 2);
    EXPECT_EQ(QvColorRef(img->pixel(bar)), GetSysColor(COLOR_3DFACE)) << "the bar between them";
}
