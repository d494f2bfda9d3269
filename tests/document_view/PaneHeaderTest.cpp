// The table view in the panes of the frame's splitter: each pane's headers follow its place,
// also after a pane row or column is removed.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "grid/CWheelSplitterWnd.h"
#include "platform/framework/CFrameWnd.h"
#include "platform/framework/CSingleDocTemplate.h"
#include "platform/framework/CWinApp.h"
#include "tableedit/CQuorvinDoc.h"
#include "tableedit/CQuorvinView.h"

namespace {

// Checks which headers a grid view shows for its place in a dynamic splitter of at most 2 x 2
// panes. The frame builds the splitter as its client area, the fixture opens a document through a
// single-document template to get that frame, and the test splits, deletes panes and compares the
// grids' style bits. Panes are looked up by place at every check, because a deletion renumbers
// them.
class PaneFrame : public CFrameWnd {
    DECLARE_DYNCREATE(PaneFrame)
public:
    CWheelSplitterWnd m_splitter;
    BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext* context) override {
        m_splitter.m_nUpdateHint = HINT_SPLITTER_CHANGED;
        return m_splitter.Create(this, 2, 2, CSize(10, 10), context,
                                 WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL |
                                     SPLS_DYNAMIC_SPLIT);
    }
};
IMPLEMENT_DYNCREATE(PaneFrame, CFrameWnd)

class PaneHeaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_app.AddDocTemplate(new CSingleDocTemplate(1, RUNTIME_CLASS(CQuorvinDoc),
                                                    RUNTIME_CLASS(PaneFrame),
                                                    RUNTIME_CLASS(CQuorvinView)));
        // A null path opens a new document, which also brings up the main frame read next.
        ASSERT_NE(m_app.OpenDocumentFile(nullptr), nullptr);
        m_frame = dynamic_cast<PaneFrame*>(m_app.m_pMainWnd);
        ASSERT_NE(m_frame, nullptr);
        // Leaves room for the splits at 300 across and 200 down.
        m_frame->MoveWindow(0, 0, 640, 480);
        m_frame->ShowWindow(SW_SHOW);
        m_split = &m_frame->m_splitter;
    }
    void TearDown() override {
        if (m_app.m_pMainWnd)
            m_app.m_pMainWnd->DestroyWindow();
        QCoreApplication::processEvents();
    }
    DWORD Headers(int row, int col) {
        auto* view = dynamic_cast<CQuorvinView*>(m_split->GetPane(row, col));
        EXPECT_NE(view, nullptr);
        // Other style bits are masked out. A missing view yields 0, which is also the right answer
        // for pane (1, 1), so only the check above reveals it.
        return view ? view->GetGridCtrl().GetGridStyle() & (GCS_COLHEADER | GCS_ROWHEADER) : 0;
    }

    CWinApp m_app{u"docview"};
    PaneFrame* m_frame = nullptr;
    // Points into the frame, so it is valid only while the frame lives.
    CWheelSplitterWnd* m_split = nullptr;
};

} // namespace

TEST_F(PaneHeaderTest, EachPaneShowsTheHeadersOfItsPlace) {
    EXPECT_EQ(Headers(0, 0), GCS_COLHEADER | GCS_ROWHEADER);
    ASSERT_TRUE(m_split->SplitColumn(300));
    ASSERT_TRUE(m_split->SplitRow(200));
    EXPECT_EQ(Headers(0, 0), GCS_COLHEADER | GCS_ROWHEADER);
    EXPECT_EQ(Headers(0, 1), GCS_COLHEADER);
    EXPECT_EQ(Headers(1, 0), GCS_ROWHEADER);
    // Neither in the top row nor in the left column.
    EXPECT_EQ(Headers(1, 1), 0u);

    m_split->DeleteRow(0); // the lower row moves up and gets the column headers back
    ASSERT_EQ(m_split->GetRowCount(), 1);
    EXPECT_EQ(Headers(0, 0), GCS_COLHEADER | GCS_ROWHEADER);
    EXPECT_EQ(Headers(0, 1), GCS_COLHEADER);
    m_split->DeleteColumn(1);
    EXPECT_EQ(Headers(0, 0), GCS_COLHEADER | GCS_ROWHEADER);
}
