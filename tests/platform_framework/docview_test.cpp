// Documents, views, the single-document template, titles and closing with unsaved changes.
#include <QWidget>

#include "platform/framework/CScrollView.h"
#include "platform/framework/CSingleDocTemplate.h"
#include "platform/framework/resources.h"
#include "platform/window/seams.h"
#include "test_classes.h"

// Exercises the document, view and frame objects that a single-document template creates, plus
// string-table helpers and a scrolling view. The fixture tests open a frame through the
// application, act on it or its document, and then compare window state with what the test classes
// recorded in State(). Preparing a document early and opening it are separate steps, so the tests
// check both what exists and what has been started. Tests that close or drop a frame keep its
// window handle, because the object pointers cannot be used afterwards.
TEST_F(FrameworkTest, NewDocumentMakesOneFrameWithOneViewOnTheDocument) {
    TestFrame* frame = OpenFrame();
    ASSERT_NE(frame, nullptr);
    auto* view = dynamic_cast<TestView*>(frame->GetActiveView());
    ASSERT_NE(view, nullptr);
    auto* doc = dynamic_cast<TestDoc*>(frame->GetActiveDocument());
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(view->GetDocument(), doc);
    EXPECT_EQ(doc->GetViews().size(), 1u);
    EXPECT_EQ(doc->newCount, 1);
    EXPECT_EQ(frame->GetDlgItem(AFX_IDW_PANE_FIRST), view);
    EXPECT_TRUE(view->IsKindOf(RUNTIME_CLASS(CView)));
    EXPECT_FALSE(view->IsKindOf(RUNTIME_CLASS(CDocument)));
    // Exactly one entry is expected, so opening must update the view once, with hint 0, and not a
    // second time.
    EXPECT_EQ(State().viewHints, std::vector<LPARAM>({0})) << "the initial update";

    // A second new document in the single-document template reuses document and frame.
    EXPECT_EQ(m_app->OpenDocumentFile(nullptr), doc);
    EXPECT_EQ(m_app->m_pMainWnd, frame);
    // The count goes from 1 to 2 while the pointer stays the same: the document is started again
    // in place, not replaced.
    EXPECT_EQ(doc->newCount, 2);
}

// The frame made ahead of the first open stays hidden and is no main window until an open takes
// it, which then starts the document in it as in a frame of its own.
TEST_F(FrameworkTest, APreparedFirstDocumentIsTakenByTheFirstOpenAndShowsOnlyThen) {
    auto* tmpl = dynamic_cast<CSingleDocTemplate*>(m_app->GetDocTemplates().front());
    ASSERT_NE(tmpl, nullptr);
    ASSERT_TRUE(tmpl->PrepareFirstDocument());
    auto* doc = dynamic_cast<TestDoc*>(tmpl->GetFirstDocument());
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->GetViews().size(), 1u);
    // The frame is reached through the view because m_pMainWnd is still null at this stage.
    CFrameWnd* frame = doc->GetViews().front()->GetParentFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(frame->IsWindowVisible());
    EXPECT_EQ(m_app->m_pMainWnd, nullptr);
    EXPECT_EQ(doc->newCount, 0) << "made, not started";
    // Its show is readied only when asked: then it has its window-system window, still hidden.
    EXPECT_FALSE(frame->GetWidget()->testAttribute(Qt::WA_WState_Created));
    // WA_WState_Created is Qt's mark that the native window exists. It is checked before and after
    // this call, so creation is pinned to this step and not to PrepareFirstDocument.
    tmpl->PrepareFirstShow();
    EXPECT_TRUE(frame->GetWidget()->testAttribute(Qt::WA_WState_Created));
    EXPECT_FALSE(frame->IsWindowVisible());
    ASSERT_TRUE(tmpl->PrepareFirstDocument()) << "asked again: the same one";
    EXPECT_EQ(tmpl->GetFirstDocument(), doc);

    // The open must return the prepared document itself, and newCount moves from 0 to 1 only here.
    EXPECT_EQ(m_app->OpenDocumentFile(nullptr), doc);
    EXPECT_EQ(m_app->m_pMainWnd, frame);
    EXPECT_TRUE(frame->IsWindowVisible());
    EXPECT_EQ(doc->newCount, 1);
    tmpl->DropPreparedDocument(); // taken: nothing left to drop
    EXPECT_TRUE(IsWindow(frame->m_hWnd));
    EXPECT_EQ(tmpl->GetFirstDocument(), doc);
}

TEST_F(FrameworkTest, APreparedDocumentNobodyTookOrWhoseOpenFailedGoesWithItsFrame) {
    auto* tmpl = dynamic_cast<CSingleDocTemplate*>(m_app->GetDocTemplates().front());
    ASSERT_NE(tmpl, nullptr);
    // Both passes use the same template. The first ends with no first document, which lets the
    // second prepare a fresh one.
    for (const bool opened : {false, true}) {
        SCOPED_TRACE(opened ? "open failed" : "never taken");
        ASSERT_TRUE(tmpl->PrepareFirstDocument());
        auto* doc = dynamic_cast<TestDoc*>(tmpl->GetFirstDocument());
        ASSERT_NE(doc, nullptr);
        // The handle is copied out now because the frame is expected to be gone when IsWindow is
        // asked about it.
        HWND frame = doc->GetViews().front()->GetParentFrame()->m_hWnd;
        if (opened) {
            // The refusal is set on the prepared document, so it takes effect only if the open
            // really uses that document.
            doc->openAnswer = FALSE;
            EXPECT_EQ(m_app->OpenDocumentFile(u"cond.qvn"), nullptr);
        } else {
            tmpl->DropPreparedDocument();
        }
        EXPECT_FALSE(IsWindow(frame));
        EXPECT_EQ(tmpl->GetFirstDocument(), nullptr);
        EXPECT_EQ(m_app->m_pMainWnd, nullptr);
    }
    // The next open makes a document and frame of its own.
    TestFrame* frame = OpenFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->IsWindowVisible());
}

TEST_F(FrameworkTest, TitleJoinsFrameTitleAndDocumentTitle) {
    TestFrame* frame = OpenFrame();
    ASSERT_NE(frame, nullptr);
    CString text;
    frame->GetWindowText(text);
    EXPECT_EQ(text, CString(u"Test - 無題"));
    // No idle pass follows, so the new title must reach the frame's caption within SetTitle.
    frame->GetActiveDocument()->SetTitle(u"\"public\".\"t1\"");
    frame->GetWindowText(text);
    EXPECT_EQ(text, CString(u"Test - \"public\".\"t1\""));
    frame->SetWindowText(u"未接続"); // a plain text set meanwhile gives way at idle
    // OnIdle is called directly, so the test needs no running message loop to have the caption
    // rebuilt.
    m_app->OnIdle(0);
    frame->GetWindowText(text);
    EXPECT_EQ(text.ToUtf8(), "Test - \"public\".\"t1\"");
}

TEST_F(FrameworkTest, UpdateAllViewsSkipsTheSenderAndPassesHintAndObject) {
    TestFrame* frame = OpenFrame();
    ASSERT_NE(frame, nullptr);
    CDocument* doc = frame->GetActiveDocument();
    // Drops the 0 left by the initial update, so that only the two calls below are compared.
    State().viewHints.clear();
    doc->UpdateAllViews(nullptr, 1001);
    // The sender is the document's only view, so hint 1002 reaches nobody and the list holds just
    // 1001.
    doc->UpdateAllViews(frame->GetActiveView(), 1002);
    EXPECT_EQ(State().viewHints, std::vector<LPARAM>({1001}));
}

TEST_F(FrameworkTest, ClosingAsksAboutUnsavedChangesAndKeepsTheWindowOnCancel) {
    TestFrame* frame = OpenFrame();
    ASSERT_NE(frame, nullptr);
    HWND h = frame->m_hWnd;
    frame->GetActiveDocument()->SetModifiedFlag(TRUE);
    int asked = 0;
    int answer = IDCANCEL;
    // The lambda captures by reference: changing answer later changes the next reply. The hook
    // must be removed before these locals go out of scope.
    SetMessageBoxHook([&](HWND, const CString&, const CString&, UINT) {
        ++asked;
        return answer;
    });
    frame->SendMessage(WM_CLOSE);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(IsWindow(h));
    // The question comes a second time because cancelling left the document modified. IDNO then
    // lets the close go ahead without saving.
    answer = IDNO;
    frame->SendMessage(WM_CLOSE);
    SetMessageBoxHook(nullptr);
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(m_app->m_pMainWnd, nullptr);
    EXPECT_EQ(m_app->GetDocTemplates().front()->GetFirstDocument(), nullptr)
        << "the document went with its frame";
}

TEST(DynamicCreation, MakesObjectsOfTheirOwnClass) {
    // CreateObject returns a plain CObject pointer which the caller owns, hence the cast and the
    // delete below.
    CObject* o = RUNTIME_CLASS(TestDoc)->CreateObject();
    ASSERT_NE(o, nullptr);
    auto* doc = dynamic_cast<TestDoc*>(o);
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(doc->IsKindOf(RUNTIME_CLASS(CDocument)));
    EXPECT_STREQ(doc->GetRuntimeClass()->m_lpszClassName, "TestDoc");
    delete doc;
    EXPECT_EQ(RUNTIME_CLASS(CView)->CreateObject(), nullptr) << "an abstract class is not created";
}

TEST(StringTable, LoadsStringsAndCutsThePromptAndTip) {
    RegisterStringResource(32776, u"データベースからデータを取得する\nテーブル選択...");
    // The registered text is longer than this buffer, which forces the cut: 8 units hold 7
    // characters and the terminator.
    WCHAR buf[8];
    EXPECT_EQ(LoadStringW(nullptr, 32776, buf, 8), 7);
    EXPECT_EQ(CString(buf), CString(u"データベースか")); // 7 units and the terminator
    EXPECT_EQ(LoadStringW(nullptr, 1, buf, 8), 0);
    struct Row {
        const WCHAR* full;
        int index;
        BOOL ok;
        const WCHAR* part;
    };
    // The return value tells a missing part from an empty one: "\nname" has an empty part 0 and
    // gives TRUE, while part 2 of "prompt\ntip" gives FALSE. Adjacent newlines are not merged, so
    // "c" is part 2 of "a\n\nc".
    const Row rows[] = {
        {u"prompt\ntip", 0, TRUE, u"prompt"},
        {u"prompt\ntip", 1, TRUE, u"tip"},
        {u"prompt\ntip", 2, FALSE, u""},
        {u"whole", 1, FALSE, u""},
        {u"\nname", 0, TRUE, u""},
        {u"a\n\nc", 2, TRUE, u"c"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(CString(r.full).ToUtf8() + " #" + std::to_string(r.index));
        CString out;
        EXPECT_EQ(AfxExtractSubString(out, r.full, r.index), r.ok);
        EXPECT_EQ(out, CString(r.part));
    }
}

namespace {
// Dynamic creation lets the frame build this view from its runtime class. Drawing is left empty
// because only scroll positions are checked.
class ScrollTestView : public CScrollView {
    DECLARE_DYNCREATE(ScrollTestView)
public:
    void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(ScrollTestView, CScrollView)
} // namespace

TEST_F(FrameworkTest, ScrollViewScrollsByLinesPagesAndThumb) {
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(ScrollTestView);
    // Allocated with new and never deleted here, since DestroyWindow makes the frame delete
    // itself.
    auto* frame = new CFrameWnd;
    ASSERT_TRUE(frame->LoadFrame(IDR_TEST, WS_OVERLAPPEDWINDOW, nullptr, &context));
    frame->MoveWindow(0, 0, 400, 300);
    frame->ShowWindow(SW_SHOW);
    auto* view = dynamic_cast<ScrollTestView*>(frame->GetDlgItem(AFX_IDW_PANE_FIRST));
    ASSERT_NE(view, nullptr);
    // The sizes are total, page and line. Vertically that means 3000 units in all, 100 for a page
    // and 20 for a line.
    view->SetScrollSizes(MM_TEXT, CSize(2000, 3000), CSize(100, 100), CSize(10, 20));
    CRect rc;
    view->GetClientRect(&rc);
    ASSERT_GT(rc.Height(), 0);
    struct Row {
        const char* name;
        UINT code;
        UINT pos;
        LONG y;
    };
    // The rows depend on their order, each starting where the last ended: 0+20=20, 20+100=120,
    // 120-20=100. The thumb position is absolute, the bottom stops one client height short of
    // 3000, and the last row must not go below 0.
    const Row rows[] = {
        {"line down", SB_LINEDOWN, 0, 20},
        {"page down", SB_PAGEDOWN, 0, 120},
        {"line up", SB_LINEUP, 0, 100},
        {"thumb", SB_THUMBTRACK, 500, 500},
        {"bottom", SB_BOTTOM, 0, 3000 - rc.Height()},
        {"top", SB_TOP, 0, 0},
        {"line up at the top", SB_LINEUP, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        view->SendMessage(WM_VSCROLL, MAKEWPARAM(r.code, r.pos), 0);
        EXPECT_EQ(view->GetScrollPosition().y, r.y);
        EXPECT_EQ(view->GetScrollPos(SB_VERT), int(r.y));
    }
    frame->DestroyWindow(); // the frame deletes itself and its view
}
