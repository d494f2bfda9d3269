// The table view over a real result: grid settings, the failing-cell hint, the selection
// summary, the context menu and the enable rules of its commands.
#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

#include "editctrl/CEditCtrl.h"
#include "platform/base/threads.h"
#include "platform/controls/CDialog.h"
#include "platform/framework/CCmdUI.h"
#include "platform/framework/CMenu.h"
#include "platform/window/seams.h"
#include "platform/window/window.h"
#include "res/resource_griddlg.h"
#include "tableedit/CInputSequenceDlg.h"
#include "tableedit/CQuorvinView.h"
#include "tests/document_view/DocViewFixture.h"

namespace {

// An update-UI probe: keeps what the handler decided.
class ProbeCmdUI : public CCmdUI {
public:
    BOOL enabled = -1;
    CString text;
    void Enable(BOOL on) override { enabled = on; }
    void SetText(LPCWSTR t) override { text = CString(t); }
};

} // namespace

class ViewTest : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        if (HasFatalFailure())
            return;
        SelectOnce();
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = u"QvDocViewTestParent";
        AfxRegisterClass(&wc);
        ASSERT_TRUE(m_parent.CreateEx(0, u"QvDocViewTestParent", u"", WS_VISIBLE,
                                      CRect(0, 0, 800, 600), nullptr, 0));
        m_tableView = new CQuorvinView; // deletes itself with its window
        m_doc->AddView(m_tableView);
        ASSERT_TRUE(m_tableView->Create(nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 400),
                                        &m_parent, AFX_IDW_PANE_FIRST));
        m_tableView->OnInitialUpdate();
        for (int i = 0; i < 5; i++)
            QCoreApplication::processEvents();
    }
    void TearDown() override {
        if (m_tableView)
            m_tableView->DestroyWindow();
        m_parent.DestroyWindow();
        g_settings.GRID_CALC_TYPE = 0;
        DocumentTest::TearDown();
    }
    BOOL Enabled(UINT id) {
        ProbeCmdUI ui;
        ui.m_nID = id;
        m_tableView->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui, nullptr);
        return ui.enabled;
    }
    CGridCtrl& Grid() { return m_tableView->GetGridCtrl(); }
    // Cursor to from, selection stretched to to (cells as column, row).
    void Select(POINT from, POINT to) {
        Grid().ClearSelection(TRUE);
        Grid().SetCursorCell(from.x, from.y);
        CGridData* model = Grid().GetGridData();
        model->m_dragMode = GRID_DRAG_CELLS;
        model->m_dragCol = from.x;
        model->m_dragRow = from.y;
        Grid().ExtendSelection(to.x, to.y);
    }

    CWnd m_parent;
    CQuorvinView* m_tableView = nullptr;
};

TEST_F(ViewTest, GridShowsTheResultWithItsStyleAndNullColourRule) {
    EXPECT_EQ(Grid().GetGridData(), m_doc->GetGridData());
    DWORD style = Grid().GetGridStyle();
    EXPECT_EQ(style & 0x2080Bu, 0x2080Bu);

    g_settings.GRID_COLOR[0] = RGB(255, 255, 255);
    g_settings.GRID_COLOR[9] = RGB(200, 200, 200);
    g_settings.SHOW_TAB = 1;
    m_doc->UpdateAllViews(nullptr, HINT_OPTIONS_CHANGED);
    EXPECT_TRUE(Grid().GetGridStyle() & GCS_NULLCOLOR);
    EXPECT_TRUE(Grid().GetGridStyle() & GCS_SHOWTAB);

    g_settings.GRID_COLOR[9] = g_settings.GRID_COLOR[0];
    g_settings.SHOW_TAB = 0;
    m_doc->UpdateAllViews(nullptr, HINT_OPTIONS_CHANGED);
    EXPECT_FALSE(Grid().GetGridStyle() & GCS_NULLCOLOR);
    EXPECT_FALSE(Grid().GetGridStyle() & GCS_SHOWTAB);

    m_doc->OnSwapRowCol();
    EXPECT_TRUE(Grid().GetGridStyle() & GCS_SWAPROWCOL);
    EXPECT_EQ(Grid().GetGridData(), m_doc->GetSwapGridData());
}

TEST_F(ViewTest, SaveFailedHintSelectsTheRowOrMovesToTheCell) {
    SaveFailCell row{-1, 2};
    m_doc->UpdateAllViews(nullptr, HINT_SAVE_FAILED, HintObject<HINT_SAVE_FAILED>(&row));
    EXPECT_TRUE(Grid().IsRowSelected(2));
    EXPECT_FALSE(Grid().IsRowSelected(1));

    SaveFailCell cell{1, 2};
    m_doc->UpdateAllViews(nullptr, HINT_SAVE_FAILED, HintObject<HINT_SAVE_FAILED>(&cell));
    EXPECT_FALSE(Grid().HasSelection());
    EXPECT_EQ(m_doc->GetGridData()->m_cursorCol, 1);
    EXPECT_EQ(m_doc->GetGridData()->m_cursorRow, 2);
}

// The failing cell is the model's; the grid may show it filtered or transposed.
TEST_F(ViewTest, SaveFailedCellIsMappedThroughTheFilterAndTheTransposedView) {
    struct Row {
        const char* name;
        const char16_t* filter; // on column 1 ("name"), or none
        int swap;
        SaveFailCell failed;     // as the model reports it
        bool filteredAfter;
        int viewCol, viewRow;    // the cursor of the model on show
    };
    const Row rows[] = {
        {"filtered: model row 2 is view row 0", u"i", 0, {1, 2}, true, 1, 0},
        {"transposed: the row is a column", nullptr, 1, {1, 2}, false, 2, 1},
        {"filtered and transposed", u"i", 1, {2, 2}, true, 0, 2},
        {"a row the filter hides: the filter goes", u"i", 0, {1, 0}, false, 1, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SelectOnce();
        if (m_doc->GetSwapFlag() != row.swap)
            m_doc->OnSwapRowCol();
        if (row.filter) {
            m_tableView->GetSearchCondition().searchText = CString(row.filter);
            ASSERT_EQ(m_tableView->SendMessage(WM_VIEW_APPLY_FILTER, 1, 0), 0);
        }
        SaveFailCell cell = row.failed;
        m_doc->UpdateAllViews(nullptr, HINT_SAVE_FAILED, HintObject<HINT_SAVE_FAILED>(&cell));
        EXPECT_EQ(m_doc->IsFiltering() != 0, row.filteredAfter);
        CGridData* shown = Grid().GetGridData();
        EXPECT_EQ(shown, m_doc->GetCurrentGridData());
        EXPECT_EQ(shown->m_cursorCol, row.viewCol);
        EXPECT_EQ(shown->m_cursorRow, row.viewRow);
    }
    // (-1, -1): no row is at fault; the cursor stays.
    SelectOnce();
    if (m_doc->GetSwapFlag())
        m_doc->OnSwapRowCol();
    Grid().SetCursorCell(2, 1);
    SaveFailCell none;
    m_doc->UpdateAllViews(nullptr, HINT_SAVE_FAILED, HintObject<HINT_SAVE_FAILED>(&none));
    EXPECT_EQ(m_doc->GetGridData()->m_cursorCol, 2);
    EXPECT_EQ(m_doc->GetGridData()->m_cursorRow, 1);
}

// A new result with a filter on recorded an undo step from the old table, and an empty result
// kept the stale filtered rows on show.
TEST_F(ViewTest, NewOrEmptyResultClearsTheFilterWithoutAnUndoStep) {
    for (int empty : {0, 1}) {
        SCOPED_TRACE(empty ? "empty result" : "new result");
        SelectOnce();
        m_tableView->GetSearchCondition().searchText = CString(u"p");
        ASSERT_EQ(m_tableView->SendMessage(WM_VIEW_APPLY_FILTER, 1, 0), 0);
        ASSERT_TRUE(m_doc->IsFiltering());
        if (empty)
            ASSERT_EQ(m_doc->ConfirmDiscard(), 1);
        else
            SelectOnce();
        EXPECT_FALSE(m_doc->IsFiltering());
        EXPECT_EQ(Grid().GetGridData(), m_doc->GetGridData());
        EXPECT_EQ(Grid().GetGridData()->GetRowCount(), empty ? 0 : 3);
        EXPECT_FALSE(m_doc->GetGridData()->CanUndo());
    }
}

// Reconnecting asked once per pane, lost the text of an open cell editor, and went on after No.
TEST_F(ViewTest, BeforeReconnectEndsCellEditingAndAsksOncePerDocument) {
    auto* second = new CQuorvinView; // a second pane of the same document
    m_doc->AddView(second);
    ASSERT_TRUE(second->Create(nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200),
                               &m_parent, AFX_IDW_PANE_FIRST + 1));
    second->OnInitialUpdate();
    Grid().SetCursorCell(1, 0);
    Grid().SetFocus();
    for (char16_t c : std::u16string(u"kiwi")) {
        Grid().SendMessage(WM_CHAR, c, 1);
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(Grid().IsEditorShown());
    ASSERT_FALSE(m_doc->GetGridData()->IsModified());

    m_answers = {IDNO, IDNO};
    int refused = 0;
    m_doc->UpdateAllViews(nullptr, HINT_BEFORE_RECONNECT, HintObject<HINT_BEFORE_RECONNECT>(&refused));
    EXPECT_EQ(m_boxes.size(), 1u) << "one question for the document";
    EXPECT_EQ(refused, 1) << "No keeps the edits and stops the reconnect";
    EXPECT_FALSE(Grid().IsEditorShown());
    EXPECT_TRUE(m_doc->HasTable());
    EXPECT_EQ(U8(m_doc->GetGridData()->GetCellText(0, 1)), "kiwi");

    m_boxes.clear();
    m_answers = {IDYES, IDYES};
    refused = 0;
    m_doc->UpdateAllViews(nullptr, HINT_BEFORE_RECONNECT, HintObject<HINT_BEFORE_RECONNECT>(&refused));
    EXPECT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(refused, 0);
    EXPECT_FALSE(m_doc->HasTable());
    second->DestroyWindow();
}

// After a lost connection the question whether to keep the edits was asked once per pane, and
// Yes in the first pane then No in the second dropped what the user chose to keep.
TEST_F(ViewTest, TheKeepQuestionAfterALostConnectionIsAskedOncePerDocument) {
    auto* second = new CQuorvinView; // a second pane of the same document
    m_doc->AddView(second);
    ASSERT_TRUE(second->Create(nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200),
                               &m_parent, AFX_IDW_PANE_FIRST + 1));
    second->OnInitialUpdate();
    ASSERT_EQ(m_doc->GetGridData()->SetCellText(0, 1, u"kiwi", -1), 0);
    TerminateOwnBackend();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_NE(pg_exec_sql(m_session, u"select 1", m_msg), RC_OK);
    ASSERT_TRUE(pg_connection_lost(m_session));

    m_answers = {IDYES, IDNO};
    int refused = 0;
    m_doc->UpdateAllViews(nullptr, HINT_BEFORE_RECONNECT, HintObject<HINT_BEFORE_RECONNECT>(&refused));
    ASSERT_EQ(m_boxes.size(), 1u) << "one question for the document";
    EXPECT_NE(m_boxes[0].text.find("編集中のデータを残して再接続しますか？"), std::string::npos);
    EXPECT_EQ(refused, 0) << "the reconnect goes on";
    ASSERT_TRUE(m_doc->HasTable()) << "Yes kept the edits";

    PgSession* lost = m_session;
    m_session = Login();
    pg_logout(lost);
    g_connection = m_session;
    m_doc->UpdateAllViews(nullptr, HINT_AFTER_RECONNECT);
    EXPECT_EQ(m_doc->GetGridData()->GetSession(), m_session);
    EXPECT_EQ(U8(m_doc->GetGridData()->GetCellText(0, 1)), "kiwi");
    EXPECT_TRUE(m_doc->GetGridData()->IsModified());
    second->DestroyWindow();
}

TEST_F(ViewTest, SelectionSummaryNeedsARangeAndACalcType) {
    CEditablePgGridData* model = m_doc->GetGridData();
    Grid().SetCursorCell(2, 0);
    Grid().ClearSelection(TRUE);
    m_tableView->SendMessage(GCN_SELCHANGED, 0, 0);
    EXPECT_TRUE(g_selectionSummaryText.IsEmpty());

    Select({2, 0}, {2, 2}); // qty 3, 5, 7
    ASSERT_TRUE(model->HasRangeSelection());
    struct Case {
        int type;
        bool empty;
    } cases[] = {{0, false}, {4, false}, {5, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        g_settings.GRID_CALC_TYPE = c.type;
        g_selectionSummaryText = CString(u"stale");
        m_tableView->SendMessage(GCN_SELCHANGED, 0, 0);
        EXPECT_EQ(g_selectionSummaryText.IsEmpty(), c.empty) << U8(g_selectionSummaryText);
    }
    g_settings.GRID_CALC_TYPE = 0;
    m_tableView->SendMessage(GCN_SELCHANGED, 0, 0);
    EXPECT_NE(U8(g_selectionSummaryText).find("15"), std::string::npos)
        << U8(g_selectionSummaryText);
}

// Rows inserted into a result that fetched none have their figures too.
TEST_F(ViewTest, SelectionSummaryCountsRowsInsertedIntoAnEmptyResult) {
    Exec("delete from docv.items");
    SelectOnce();
    m_tableView->OnInitialUpdate();
    CEditablePgGridData* model = m_doc->GetGridData();
    ASSERT_EQ(model->GetRowCount(), 0);
    ASSERT_EQ(model->InsertRows(0, 2), 0);
    ASSERT_EQ(model->SetCellText(0, 2, u"4", -1), 0);
    ASSERT_EQ(model->SetCellText(1, 2, u"6", -1), 0);
    Select({2, 0}, {2, 1});
    ASSERT_TRUE(model->HasRangeSelection());
    g_settings.GRID_CALC_TYPE = 0;
    m_tableView->SendMessage(GCN_SELCHANGED, 0, 0);
    EXPECT_NE(U8(g_selectionSummaryText).find("10"), std::string::npos)
        << U8(g_selectionSummaryText);
}

namespace {

// A clock that moves 100 ms at every reading. Once the view's progress window shows, it asks the
// view for a filter (as the modeless filter dialog may while a command runs) and presses Cancel.
CQuorvinView* g_clockView = nullptr;
ULONGLONG g_clockNow = 0;
int g_cancelsPressed = 0;
LRESULT g_requestDuringCommand = -1;
ULONGLONG MovingClock() {
    g_clockNow += 100;
    HWND shown = g_clockView ? g_clockView->GetProgress().Window() : nullptr;
    if (shown && g_cancelsPressed == 0) {
        g_cancelsPressed++;
        g_requestDuringCommand = g_clockView->SendMessage(WM_VIEW_APPLY_FILTER, 1, 0);
        ::PostMessage(shown, WM_COMMAND, IDCANCEL, 0);
    }
    return g_clockNow;
}

} // namespace

// Select All's statistics, the filter and a search that finds nothing run under the progress
// window over a long table; Cancel (confirmed) leaves the selection with its statistics, the
// grid, the filter and the undo history as before the command.
TEST_F(ViewTest, ALongCommandStoppedWithCancelLeavesTheViewAsItWas) {
    Exec("insert into docv.items select g, case when g % 7 = 0 then null else 'n' || g end, "
         "case when g % 5 = 0 then null else g % 100 end from generate_series(4, 20000) g");
    SelectOnce();
    CEditablePgGridData* model = m_doc->GetGridData();
    ASSERT_EQ(model->GetRowCount(), 20000);
    int beeps = 0;
    BeepHook oldBeep = SetBeepHook([&](UINT) { beeps++; });
    g_settings.GRID_CALC_TYPE = 0;
    enum class Command { SelectAll, Filter, Search };
    const struct {
        const char* name;
        Command command;
    } commands[] = {{"Select All", Command::SelectAll},
                    {"filter", Command::Filter},
                    {"search that finds nothing", Command::Search}};
    for (const auto& c : commands) {
        SCOPED_TRACE(c.name);
        Select({2, 0}, {2, 1}); // qty 3 and 5
        ASSERT_EQ(U8(g_selectionSummaryText), "合計:8");
        const CPoint cursor(model->m_cursorCol, model->m_cursorRow);
        const CRect selection(model->m_selCol1, model->m_selRow1, model->m_selCol2,
                              model->m_selRow2);
        const int undoable = model->CanUndo();
        m_boxes.clear();
        m_answers = {IDYES}; // キャンセルしますか
        beeps = 0;
        g_clockView = m_tableView;
        g_cancelsPressed = 0;
        g_requestDuringCommand = -1;
        SetTickCountHook(MovingClock);
        SearchCondition& cond = m_tableView->GetSearchCondition();
        switch (c.command) {
        case Command::SelectAll:
            m_tableView->SendMessage(WM_COMMAND, ID_EDIT_SELECT_ALL, 0);
            break;
        case Command::Filter:
            cond.searchText = CString(u"n1");
            cond.regex = 0;
            EXPECT_EQ(m_tableView->SendMessage(WM_VIEW_APPLY_FILTER, 1, 0), 1);
            break;
        case Command::Search:
            cond.searchText = CString(u"見つからない");
            cond.regex = 0;
            cond.direction = 1;
            m_tableView->SendMessage(WM_VIEW_SEARCH, 0, 0);
            break;
        }
        SetTickCountHook(nullptr);
        g_clockView = nullptr;
        EXPECT_EQ(g_cancelsPressed, 1) << "the progress window showed";
        EXPECT_EQ(g_requestDuringCommand, 1) << "a request meanwhile is refused";
        EXPECT_EQ(m_tableView->GetProgress().Window(), nullptr);
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0].text, "キャンセルしますか");
        EXPECT_FALSE(m_doc->IsFiltering());
        EXPECT_EQ(Grid().GetGridData(), model);
        EXPECT_EQ(CPoint(model->m_cursorCol, model->m_cursorRow), cursor);
        EXPECT_EQ(CRect(model->m_selCol1, model->m_selRow1, model->m_selCol2, model->m_selRow2),
                  selection);
        EXPECT_EQ(U8(g_selectionSummaryText), "合計:8");
        EXPECT_EQ(model->CanUndo(), undoable);
        EXPECT_EQ(beeps, 1) << "only the refused request beeps, not a \"not found\"";
    }
    SetBeepHook(oldBeep);
}

TEST_F(ViewTest, ContextMenuOffersDataEditWithTheCellSizeAndTheFilterEntry) {
    std::vector<std::string> items;
    SetTrackPopupMenuHook([&](HMENU menu, UINT, POINT, HWND) -> UINT {
        WCHAR text[200];
        for (int i = 0; i < GetMenuItemCount(menu); i++) {
            GetMenuStringW(menu, i, text, 200, MF_BYPOSITION);
            items.push_back(U8(text));
        }
        return 0;
    });
    Grid().ClearSelection(TRUE);
    Grid().SetCursorCell(1, 0); // "apple"
    m_tableView->SendMessage(WM_CONTEXTMENU, 0, MAKELPARAM(10, 10));
    SetTrackPopupMenuHook(nullptr);
    ASSERT_GE(items.size(), 4u);
    EXPECT_EQ(items[0], "データ編集(5byte)");
    EXPECT_EQ(items[1], "空の文字列にする");
    EXPECT_EQ(items.back(), "検索結果をフィルタ...");
}

TEST(ViewTexts, DataEditSizeAndSequenceStart) {
    struct SizeCase {
        int len;
        const char* text;
    } sizes[] = {{0, "データ編集(0byte)"}, {1023, "データ編集(1023byte)"},
                 {1024, "データ編集(1kbyte)"}, {1500, "データ編集(1kbyte)"},
                 {5000, "データ編集(4kbyte)"}};
    for (const SizeCase& c : sizes) {
        SCOPED_TRACE(c.len);
        EXPECT_EQ(U8(MakeDataEditMenuText(c.len)), c.text);
    }
    struct SeqCase {
        const char16_t* text;
        long long start;
        bool beyondRange;
    } seqs[] = {
        {u"12abc", 12, false},
        {u"abc", 0, false},
        {u"  -7", -7, false},
        {u"+42x", 42, false},
        {u"", 0, false},
        {u"9876543210123", 9876543210123LL, false},
        {u"9223372036854775807", 9223372036854775807LL, false},
        {u"-9223372036854775808", -9223372036854775807LL - 1, false},
        // Beyond 64 bits the start is held at the limit and flagged instead of wrapping round.
        {u"9223372036854775808", 9223372036854775807LL, true},
        {u"18446744073709551617", 9223372036854775807LL, true},
        {u"-9223372036854775809", -9223372036854775807LL - 1, true},
    };
    for (const SeqCase& c : seqs) {
        SCOPED_TRACE(U8(c.text));
        bool beyond = !c.beyondRange;
        EXPECT_EQ(ReadSequenceStart(c.text, &beyond), c.start);
        EXPECT_EQ(beyond, c.beyondRange);
    }
}

TEST_F(ViewTest, EnableRulesFollowSelectionAndSwap) {
    Grid().ClearSelection(TRUE);
    Grid().SetCursorCell(1, 0);
    EXPECT_TRUE(Enabled(ID_DATA_EDIT));
    EXPECT_FALSE(Enabled(ID_INPUT_SEQUENCE));
    EXPECT_TRUE(Enabled(ID_SEARCH));

    Select({1, 0}, {1, 2}); // one column
    EXPECT_FALSE(Enabled(ID_DATA_EDIT));
    EXPECT_FALSE(Enabled(ID_PASTE_TO_CELL));
    EXPECT_TRUE(Enabled(ID_INPUT_SEQUENCE));
    Select({1, 0}, {2, 2}); // two columns
    EXPECT_FALSE(Enabled(ID_INPUT_SEQUENCE));

    m_doc->OnSwapRowCol(); // a row of the transposed view is a column of the data
    Select({0, 1}, {2, 1});
    EXPECT_TRUE(Enabled(ID_INPUT_SEQUENCE));
}

// A number sequence whose last number would pass the 64-bit range is refused with the dialog's
// range message before any cell changes; one that ends at the limit is written.
TEST_F(ViewTest, SequencePastThe64BitRangeIsRefusedBeforeAnyCellChanges) {
    struct Row {
        const char* name;
        const WCHAR* start;
        bool refused;
    };
    const Row rows[] = {{"the third number would pass the limit", u"9223372036854775806", true},
                        {"the third number is the limit", u"9223372036854775805", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_boxes.clear();
        Select({2, 0}, {2, 2}); // qty of the three rows
        CGridData* model = Grid().GetGridData();
        QObject steps; // a timer not yet fired is dropped with this scope
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &steps, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* dlg = dynamic_cast<CInputSequenceDlg*>(CWnd::FromWidget(w));
                if (!dlg || !w->isVisible() || QApplication::activeModalWidget() != w)
                    continue;
                poll.stop();
                dlg->SetDlgItemText(IDC_SEQUENCE_START, row.start);
                dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                return;
            }
        });
        poll.start(5);
        m_tableView->SendMessage(WM_COMMAND, ID_INPUT_SEQUENCE, 0);
        poll.stop();
        if (row.refused) {
            ASSERT_EQ(m_boxes.size(), 1u);
            EXPECT_EQ(m_boxes[0].text, "-9223372036854775808 から 9223372036854775807 までの整数を"
                                       "入力してください。");
            for (int r = 0; r < 3; r++)
                EXPECT_EQ(CString(model->GetDispText(r, 2)).ToUtf8(), std::to_string(3 + 2 * r))
                    << r;
        } else {
            EXPECT_TRUE(m_boxes.empty());
            EXPECT_EQ(CString(model->GetDispText(2, 2)), CString(u"9223372036854775807"));
        }
    }
}

// In the transposed view "レコード削除" asked whether the data row numbered like the cursor's
// field could be deleted: on a field past the number of records it was offered nowhere.
TEST_F(ViewTest, DeleteRowIsOfferedOnEveryFieldOfATransposedRecord) {
    Exec("delete from docv.items where id = 3");
    ASSERT_EQ(m_doc->SelectTable(0, nullptr), 0); // two records of three fields
    m_doc->OnSwapRowCol();
    ASSERT_EQ(Grid().GetGridData()->GetColCount(), 2);
    for (int field = 0; field < 3; field++) {
        Grid().ClearSelection(TRUE);
        Grid().SetCursorCell(1, field);
        EXPECT_TRUE(Enabled(ID_DELETE_ROW)) << "field " << field;
    }
    m_tableView->SendMessage(WM_COMMAND, ID_DELETE_ROW, 0);
    EXPECT_TRUE(m_doc->GetGridData()->IsRowDeleted(1)) << "the record under the cursor";
    EXPECT_FALSE(m_doc->GetGridData()->IsRowDeleted(0));
}

TEST_F(ViewTest, FilterThroughTheViewShowsCursorInfoAndUndoReattaches) {
    m_tableView->GetSearchCondition().searchText = CString(u"p");
    EXPECT_EQ(m_tableView->SendMessage(WM_VIEW_APPLY_FILTER, 1, 0), 0);
    EXPECT_TRUE(m_doc->IsFiltering());
    EXPECT_EQ(Grid().GetGridData(), m_doc->GetGridData()->GetFilterView());
    EXPECT_EQ(m_doc->GetCurrentGridData()->GetRowCount(), 2);

    m_tableView->SendMessage(WM_VIEW_CLEAR_FILTER, 0, 0);
    EXPECT_FALSE(m_doc->IsFiltering());
    EXPECT_EQ(Grid().GetGridData(), m_doc->GetGridData());
}

TEST_F(ViewTest, UndoOfAFilterReattachesTheGrid) {
    m_tableView->GetSearchCondition().searchText = CString(u"p");
    ASSERT_EQ(m_tableView->SendMessage(WM_VIEW_APPLY_FILTER, 1, 0), 0);
    ASSERT_EQ(Grid().GetGridData(), m_doc->GetGridData()->GetFilterView());
    Grid().SendMessage(WM_SETFOCUS, 0, 0); // the active pane undoes
    ASSERT_TRUE(Enabled(ID_EDIT_UNDO));
    m_tableView->OnCmdMsg(ID_EDIT_UNDO, CN_COMMAND, nullptr, nullptr);
    EXPECT_FALSE(m_doc->IsFiltering());
    EXPECT_EQ(Grid().GetGridData(), m_doc->GetGridData());
    EXPECT_EQ(Grid().GetGridData()->GetRowCount(), 3);
}

TEST_F(ViewTest, NewResultKeepsWidthsUnlessTheChoiceChanged) {
    g_settings.ADJUST_COL_WIDTH = 0;
    m_doc->GetGridData()->SetColWidth(1, 37);
    SelectOnce(); // the same table and columns: the widths stay
    EXPECT_EQ(m_doc->GetGridData()->GetColWidth(1), 37);
    m_script.columns = {CString(u"id"), CString(u"name")};
    SelectOnce(); // another column list: equal widths
    EXPECT_EQ(m_doc->GetGridData()->GetColWidth(1), 100);
}

TEST_F(ViewTest, FailedFilterIsReportedAndKeepsTheGrid) {
    m_tableView->GetSearchCondition().searchText = CString(u"zzz"); // matches no row
    EXPECT_EQ(m_tableView->SendMessage(WM_VIEW_APPLY_FILTER, 1, 0), 1);
    ASSERT_FALSE(m_boxes.empty());
    EXPECT_EQ(m_boxes.back().caption, "Error");
    EXPECT_EQ(Grid().GetGridData(), m_doc->GetGridData());
}

TEST_F(ViewTest, SearchRequestsMoveTheCursorOrBeep) {
    int beeps = 0;
    BeepHook old = SetBeepHook([&](UINT type) {
        EXPECT_EQ(type, UINT(MB_ICONEXCLAMATION));
        beeps++;
    });
    SearchCondition& c = m_tableView->GetSearchCondition();
    Grid().SetCursorCell(0, 0);
    c.searchText = CString(u"pear");
    c.direction = 1;
    m_tableView->SendMessage(WM_VIEW_SEARCH, 0, 0);
    EXPECT_EQ(m_doc->GetGridData()->m_cursorCol, 1);
    EXPECT_EQ(m_doc->GetGridData()->m_cursorRow, 1);
    EXPECT_EQ(beeps, 0);

    c.searchText = CString(u"zzz");
    m_tableView->SendMessage(WM_VIEW_SEARCH, 0, 0);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(m_doc->GetGridData()->m_cursorRow, 1); // the cursor stays

    c.searchText = CString(u"fig");
    c.replaceText = CString(u"date");
    c.replaceAll = 1;
    m_tableView->SendMessage(WM_VIEW_REPLACE_TEXT, 0, 0);
    EXPECT_EQ(U8(m_doc->GetGridData()->GetCellText(2, 1)), "date");
    SetBeepHook(old);
}

TEST(ViewTexts, SearchResultTexts) {
    BeepHook old = SetBeepHook([](UINT) {});
    int wrapped = 1, notWrapped = 0;
    EXPECT_EQ(U8(MakeSearchResultText(1, 1, &wrapped)), "見つかりません");
    EXPECT_EQ(U8(MakeSearchResultText(0, 1, nullptr)), "");
    EXPECT_EQ(U8(MakeSearchResultText(0, 1, &notWrapped)), "");
    EXPECT_EQ(U8(MakeSearchResultText(0, 1, &wrapped)), "ファイルの末尾まで検索しました");
    EXPECT_EQ(U8(MakeSearchResultText(0, -1, &wrapped)), "ファイルの先頭まで検索しました");
    SetBeepHook(old);
}

TEST_F(ViewTest, CellEditCommandWithTheFocusInAnotherWindowKeepsTheEditorOpen) {
    // The grid had the focus last; then another top-level window took it.
    Grid().SetCursorCell(1, 0);
    Grid().SetFocus();
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"QvDocViewTestOther";
    AfxRegisterClass(&wc);
    CWnd other;
    ASSERT_TRUE(other.CreateEx(0, u"QvDocViewTestOther", u"", WS_VISIBLE, CRect(0, 0, 200, 100),
                               nullptr, 0));
    other.SetFocus();
    for (int i = 0; i < 5; i++)
        QCoreApplication::processEvents();
    ASSERT_EQ(::GetFocus(), other.m_hWnd);

    m_tableView->OnCmdMsg(ID_CELL_EDIT, CN_COMMAND, nullptr, nullptr);
    for (int i = 0; i < 5; i++)
        QCoreApplication::processEvents();
    EXPECT_TRUE(Grid().IsEditorShown()) << "the editor stays open";
    ASSERT_NE(Grid().GetEditor(), nullptr);
    EXPECT_EQ(::GetFocus(), Grid().GetEditor()->m_hWnd) << "and has the focus";
    other.DestroyWindow();
}

// A text the cell refused stayed open in the editor while the document went on as if nothing
// were pending: closing and choosing another table asked nothing, the save ran without it,
// the new result took the text into the cell that then lay under the cursor, and a sort saved
// it into the row it moved there.
TEST_F(ViewTest, ARefusedCellTextIsAPendingEditAndNeverLandsInTheNextResult) {
    pg_rollback(m_session, nullptr); // the rows on show hold the table against the change
    Exec("alter table docv.items alter column name type varchar(5);"
         "alter table docv.items add column note text;");
    SelectOnce();
    auto typeRefusedText = [this] {
        Grid().SetCursorCell(1, 0);
        Grid().SetFocus();
        for (char16_t c : std::u16string(u"kiwifruit")) {
            Grid().SendMessage(WM_CHAR, c, 1);
            QCoreApplication::processEvents();
        }
        ASSERT_TRUE(Grid().IsEditorShown());
    };
    auto editorText = [this] { return U8(Grid().GetEditorText()); };
    typeRefusedText();
    ASSERT_FALSE(m_doc->GetGridData()->IsModified());
    const std::string refusal = "カラム\"name\"に入力できるのは5文字までです。(入力された値は9文字)";

    // The save: only the refusal; no question, nothing sent.
    m_boxes.clear();
    m_doc->OnSaveCommit();
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, refusal);
    EXPECT_TRUE(Grid().IsEditorShown());
    EXPECT_EQ(editorText(), "kiwifruit");

    // Closing: the text counts as an unsaved edit; No keeps it.
    m_boxes.clear();
    m_answers = {IDOK, IDNO};
    EXPECT_FALSE(m_doc->SaveModified());
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[1].text,
              "アプリケーションを終了します。\n編集中のデータは保存されません。よろしいですか？");
    EXPECT_EQ(editorText(), "kiwifruit");

    // Another table (here the same table with another column under the cursor): No keeps the
    // text, Yes lets it go with the rows it was typed on.
    m_script.columns = {CString(u"id"), CString(u"note"), CString(u"name")};
    const int dialogRuns = m_script.calls;
    m_boxes.clear();
    m_answers = {IDOK, IDNO};
    m_doc->OnSelectTable();
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[1].text, "編集中のデータは保存されません。よろしいですか？");
    EXPECT_EQ(m_script.calls, dialogRuns);
    EXPECT_EQ(editorText(), "kiwifruit");

    // (The dialog taking the focus may end the edit once more, with the refusal.)
    m_boxes.clear();
    m_answers = {IDOK, IDYES};
    m_doc->OnSelectTable();
    ASSERT_GE(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[1].text, "編集中のデータは保存されません。よろしいですか？");
    EXPECT_EQ(m_script.calls, dialogRuns + 1);
    EXPECT_FALSE(Grid().IsEditorShown());
    CEditablePgGridData* model = m_doc->GetGridData();
    EXPECT_EQ(U8(model->GetColName(1)), "note");
    EXPECT_FALSE(model->IsModified());
    EXPECT_FALSE(model->IsCellModified(0, 1));
    EXPECT_TRUE(model->IsNull(0, 1)) << U8(model->GetCellText(0, 1));

    // Reconnecting asks as well; transposing and the end of a filter wait for the text.
    m_script.columns = {CString(u"id"), CString(u"name"), CString(u"qty")};
    SelectOnce();
    m_tableView->GetSearchCondition().searchText = CString(u"p");
    ASSERT_EQ(m_tableView->SendMessage(WM_VIEW_APPLY_FILTER, 1, 0), 0);
    typeRefusedText();
    m_boxes.clear();
    m_doc->OnSwapRowCol();
    m_doc->OnFilterOff();
    // The sort would move another row under the text, which then was stored there; the filter
    // dialog's end of the filter dropped it unasked.
    bool sortAsked = false;
    {
        QObject steps; // a timer not yet fired is dropped with this scope
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &steps, [&] {
            auto* dlg = dynamic_cast<CDialog*>(CWnd::FromWidget(QApplication::activeModalWidget()));
            if (dlg && dlg->GetSafeHwnd()) {
                sortAsked = true;
                dlg->EndDialog(IDCANCEL);
            }
        });
        poll.start(5);
        m_tableView->SendMessage(WM_COMMAND, ID_GRID_SORT, 0);
    }
    m_tableView->SendMessage(WM_VIEW_CLEAR_FILTER, 0, 0);
    EXPECT_FALSE(sortAsked) << "the sort waits for the text";
    EXPECT_EQ(m_boxes.size(), 4u) << "the refusal, told for each";
    EXPECT_EQ(m_doc->GetSwapFlag(), 0);
    EXPECT_TRUE(m_doc->IsFiltering());
    EXPECT_EQ(editorText(), "kiwifruit");
    m_boxes.clear();
    m_answers = {IDOK, IDNO};
    EXPECT_EQ(m_doc->ConfirmDiscard(), 0);
    EXPECT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(editorText(), "kiwifruit");
}

// With the rows transposed, taking the next result turns the grid over to the transposed view
// of the rows that go: a refused text the user had just agreed to let go was refused and told
// once more on its way out.
TEST_F(ViewTest, ARefusedTextLetGoInTheTransposedViewIsNotRefusedAgain) {
    pg_rollback(m_session, nullptr); // the rows on show hold the table against the change
    Exec("alter table docv.items alter column name type varchar(5);");
    SelectOnce();
    m_doc->OnSwapRowCol();
    ASSERT_TRUE(m_doc->GetSwapFlag());
    ASSERT_EQ(Grid().GetGridData(), m_doc->GetSwapGridData());
    Grid().SetCursorCell(0, 1); // row 0's name: the view's columns are the rows
    Grid().SetFocus();
    for (char16_t c : std::u16string(u"kiwifruit")) {
        Grid().SendMessage(WM_CHAR, c, 1);
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(Grid().IsEditorShown());
    const std::string refusal = "カラム\"name\"に入力できるのは5文字までです。(入力された値は9文字)";

    m_boxes.clear();
    m_answers = {IDOK, IDYES};
    m_doc->OnSelectTable();
    for (int i = 0; i < 5; i++)
        QCoreApplication::processEvents();
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[0].text, refusal);
    EXPECT_EQ(m_boxes[1].text, "編集中のデータは保存されません。よろしいですか？");
    EXPECT_FALSE(Grid().IsEditorShown());
    EXPECT_TRUE(m_doc->GetSwapFlag());
    EXPECT_EQ(Grid().GetGridData(), m_doc->GetSwapGridData());
    CEditablePgGridData* model = m_doc->GetGridData();
    EXPECT_FALSE(model->IsModified());
    EXPECT_EQ(U8(model->GetCellText(0, 1)), "apple");
}

// A copied cell pasted back, by Paste onto the cell or by "paste into the cell" (which pastes
// through the cell's editor), holds the text it was copied with: a line break, a tab or a
// leading double quote, which the tab-separated copy puts in quotes, included.
TEST_F(ViewTest, ACopiedCellPastedIntoAnotherCellKeepsItsText) {
    using U16 = std::u16string;
    const U16 texts[] = {u"two\r\nlines", u"lone\nfeed", u"tab\there", u"\"quoted\" text",
                         u"  blanks  ", u"say \"hi\""};
    const UINT pastes[] = {ID_EDIT_PASTE, ID_PASTE_TO_CELL};
    for (const U16& text : texts) {
        for (UINT paste : pastes) {
            SCOPED_TRACE(U8(text.c_str()) + (paste == ID_EDIT_PASTE ? " paste" : " into cell"));
            Grid().ClearSelection(TRUE);
            ASSERT_EQ(Grid().SetCellText(0, 1, text.c_str(), -1), 0);
            Grid().SetCursorCell(1, 0);
            m_tableView->OnCmdMsg(ID_EDIT_COPY, CN_COMMAND, nullptr, nullptr);
            Grid().SetCursorCell(1, 1);
            m_tableView->OnCmdMsg(paste, CN_COMMAND, nullptr, nullptr);
            ASSERT_TRUE(Grid().EditingEnded());
            EXPECT_EQ(U16(Grid().GetGridData()->GetCellText(1, 1)), text);
        }
    }
}
