// The search, replace and filter dialogs: filling from the condition and the history, the
// requests they send, the histories they keep, enabling, sizing, closing and a view that went.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "dialog_test_support.h"
#include "grid/CStrGridData.h"
#include "res/resource_griddlg.h"
#include "tableedit/CGridFilterDlg.h"
#include "tableedit/CReplaceDlg.h"
#include "tableedit/CSearchDlg.h"
#include "tests/support/dialog_fit.h"
#include "tests/support/file_limit.h"

namespace {

// Tests open a dialog on m_view, act on its controls, then compare m_view.m_requests, the recorded
// boxes and the profile. A history entry takes two keys in its section: the text under its index
// and the option bits under "status_" plus that index, with index 0 the newest.
class FindDialogsTest : public ProfileTest {
protected:
    // Writes entry 0 only. Tests call it before they create the dialog, so the entry is there
    // whenever the dialog reads its history.
    void SeedHistory(const WCHAR* text, int bits) {
        WriteText(u"SEARCH_TEXT", u"0", text);
        WriteInt(u"SEARCH_TEXT", u"status_0", bits);
    }
    static CRect WindowRect(CWnd& wnd) {
        CRect rc;
        wnd.GetWindowRect(&rc);
        return rc;
    }
    FakeView m_view;
};

TEST_F(FindDialogsTest, SearchDialogTakesTheNewestHistoryEntryForAnEmptyCondition) {
    // The match-width bit is left out, so the checks below see two boxes set and one clear. Entry
    // 1 gets no status key and only has to appear in the list, which makes the count 2.
    SeedHistory(u"newest", SEARCH_OPT_REGEX | SEARCH_OPT_MATCHCASE);
    WriteText(u"SEARCH_TEXT", u"1", u"older");
    CSearchDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_SEARCH_DLG, nullptr));
    dlg.ShowSearchDlg(&m_view, WM_VIEW_SEARCH, &m_view.m_condition);
    EXPECT_TRUE(dlg.IsWindowVisible());
    EXPECT_EQ(ItemText(dlg, IDC_SEARCH_TEXT), CString(u"newest"));
    EXPECT_EQ(ComboOf(dlg, IDC_SEARCH_TEXT)->GetCount(), 2);
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_SEARCH_REGEX), 1u);
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_SEARCH_MATCHCASE), 1u);
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_SEARCH_MATCHWIDTH), 0u);
    EXPECT_TRUE(ItemEnabled(dlg, IDC_SEARCH_NEXT));

    // A condition with a text keeps its own text and options.
    m_view.m_condition.searchText = u"mine";
    // These options are the opposite of the stored bits, so options taken from the history would
    // show. Calling ShowSearchDlg again on the open window has to replace everything filled in the
    // first time.
    m_view.m_condition.matchWidth = 1;
    m_view.m_condition.regex = 0;
    dlg.ShowSearchDlg(&m_view, WM_VIEW_SEARCH, &m_view.m_condition);
    EXPECT_EQ(ItemText(dlg, IDC_SEARCH_TEXT), CString(u"mine"));
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_SEARCH_REGEX), 0u);
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_SEARCH_MATCHWIDTH), 1u);
    dlg.DestroyWindow();
}

// The fake view copies the condition when the message arrives. Finding the typed text and options
// in that copy proves they were written before the request was sent, not after it.
TEST_F(FindDialogsTest, SearchRequestsWriteTheConditionThenSendAndSaveTheHistory) {
    CSearchDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_SEARCH_DLG, nullptr));
    dlg.ShowSearchDlg(&m_view, WM_VIEW_SEARCH, &m_view.m_condition);
    EXPECT_FALSE(ItemEnabled(dlg, IDC_SEARCH_NEXT)) << "an empty text greys the buttons";
    // The helper bypasses the greyed state, so this checks that the handler itself refuses an
    // empty text.
    ClickButton(dlg, IDC_SEARCH_NEXT);
    EXPECT_TRUE(m_view.m_requests.empty()) << "an empty text sends nothing";

    TypeInto(dlg, IDC_SEARCH_TEXT, u"foo");
    EXPECT_TRUE(ItemEnabled(dlg, IDC_SEARCH_NEXT));
    EXPECT_TRUE(ItemEnabled(dlg, IDC_SEARCH_PREV));
    dlg.CheckDlgButton(IDC_SEARCH_MATCHCASE, BST_CHECKED);
    // Cleared explicitly so that the stored bits are exactly SEARCH_OPT_MATCHCASE. The filter test
    // below ends up with the match-width bit although it never sets it.
    dlg.CheckDlgButton(IDC_SEARCH_MATCHWIDTH, BST_UNCHECKED);
    ClickButton(dlg, IDC_SEARCH_PREV);
    ASSERT_EQ(m_view.m_requests.size(), 1u);
    const FakeView::Request& r = m_view.m_requests[0];
    EXPECT_EQ(r.msg, WM_VIEW_SEARCH);
    EXPECT_EQ(r.condition.searchText, CString(u"foo"));
    EXPECT_EQ(r.condition.direction, -1);
    EXPECT_EQ(r.condition.matchCase, 1);
    EXPECT_EQ(r.condition.matchWidth, 0);
    EXPECT_EQ(r.condition.regex, 0);
    EXPECT_EQ(ReadText(u"SEARCH_TEXT", u"0"), CString(u"foo"));
    EXPECT_EQ(ReadInt(u"SEARCH_TEXT", u"status_0"), SEARCH_OPT_MATCHCASE);
    EXPECT_EQ(ItemText(dlg, IDC_SEARCH_TEXT), CString(u"foo"));

    // Enter and the dialog's OK request search forward.
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    ASSERT_EQ(m_view.m_requests.size(), 2u);
    // The condition still held -1 from the previous request, so OK has to write the direction
    // anew.
    EXPECT_EQ(m_view.m_requests[1].condition.direction, 1);
    dlg.DestroyWindow();
}

TEST_F(FindDialogsTest, ChoosingAHistoryEntryTakesItsOptions) {
    WriteText(u"SEARCH_TEXT", u"0", u"first");
    WriteInt(u"SEARCH_TEXT", u"status_0", 0);
    WriteText(u"SEARCH_TEXT", u"1", u"second");
    WriteInt(u"SEARCH_TEXT", u"status_1", SEARCH_OPT_REGEX | SEARCH_OPT_MATCHWIDTH);
    // The list becomes 0 "typed", 1 "first", 2 "second", so list positions are one higher than the
    // history keys.
    m_view.m_condition.searchText = u"typed"; // inserted above the history entries
    CSearchDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_SEARCH_DLG, nullptr));
    dlg.ShowSearchDlg(&m_view, WM_VIEW_SEARCH, &m_view.m_condition);
    ASSERT_EQ(ComboOf(dlg, IDC_SEARCH_TEXT)->GetCount(), 3);
    // The entry with both options comes first and the one with none second, so the boxes must be
    // set and then cleared. In the other order the first choice could pass without changing
    // anything.
    ChooseEntry(dlg, IDC_SEARCH_TEXT, 2);
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_SEARCH_REGEX), 1u);
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_SEARCH_MATCHWIDTH), 1u);
    ChooseEntry(dlg, IDC_SEARCH_TEXT, 1);
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_SEARCH_REGEX), 0u);
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_SEARCH_MATCHWIDTH), 0u);
    dlg.DestroyWindow();
}

TEST_F(FindDialogsTest, ARequestAfterTheViewWentHidesTheDialog) {
    // The condition is declared outside the view's block, so it can still be examined after the
    // view is gone.
    SearchCondition condition;
    condition.searchText = u"x";
    CSearchDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_SEARCH_DLG, nullptr));
    {
        FakeView gone;
        dlg.ShowSearchDlg(&gone, WM_VIEW_SEARCH, &condition);
    }
    // The value 7 is neither of the directions a request writes, 1 or -1, so any write shows up
    // below.
    condition.direction = 7;
    ClickButton(dlg, IDC_SEARCH_PREV);
    EXPECT_FALSE(dlg.IsWindowVisible());
    EXPECT_EQ(condition.direction, 7) << "the condition is not touched";
    // The text "x" is not added to the history either: the check for a living view comes before
    // anything is stored.
    EXPECT_EQ(ReadText(u"SEARCH_TEXT", u"0"), CString(u"<none>"));
    dlg.DestroyWindow();
}

TEST_F(FindDialogsTest, RemadeWindowDoesNotReadTheConditionOfAViewThatWent) {
    CSearchDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_SEARCH_DLG, nullptr));
    {
        // View and condition live on the heap and are both freed at the end of the block, so a
        // dialog that kept using either pointer would read freed memory.
        auto view = std::make_unique<FakeView>();
        auto condition = std::make_unique<SearchCondition>();
        condition->searchText = u"stale";
        dlg.ShowSearchDlg(view.get(), WM_VIEW_SEARCH, condition.get());
        // Cancel destroys the dialog's window while the view still exists. The dialog object lives
        // on and must not carry the old target into its next window.
        ClickButton(dlg, IDCANCEL); // closed by the user, then the pane and its view go
    }
    ASSERT_TRUE(dlg.Create(IDD_SEARCH_DLG, nullptr)); // the next request makes it again
    // No search was sent, so the history is empty too. A text here could only come from the freed
    // condition.
    EXPECT_EQ(ItemText(dlg, IDC_SEARCH_TEXT), CString(u""));
    EXPECT_EQ(dlg.GetTargetWnd(), nullptr);
    dlg.ShowSearchDlg(&m_view, WM_VIEW_SEARCH, &m_view.m_condition);
    TypeInto(dlg, IDC_SEARCH_TEXT, u"fresh");
    ClickButton(dlg, IDC_SEARCH_NEXT);
    // The request reaches the new view, so showing the dialog again gives it a working target
    // after the remake.
    ASSERT_EQ(m_view.m_requests.size(), 1u);
    dlg.DestroyWindow();
}

// The narrowest a dialog may be: its fixed minimum, or its template's width in this machine's
// font with the window's frame when that is wider.
int MinimumWidth(CDialog& dlg, UINT templateId, int fixed) {
    CRect window, client;
    dlg.GetWindowRect(&window);
    dlg.GetClientRect(&client);
    // The window's width less the client's is the frame, which is added to the template's client
    // width. With a fixed minimum of 500 and a frame of 8, a template 480 wide gives 488 and the
    // result is 500; one 510 wide gives 518 and the result is 518.
    int fit = CDialog::TemplateClientSize(*FindDialogTemplate(templateId)).cx + window.Width() -
              client.Width();
    return std::max(fixed, fit);
}

TEST_F(FindDialogsTest, WidthIsStoredKeptAtTheMinimumAndTheHeightIsFixed) {
    struct Row {
        const char* name;
        int stored;
        int expected; // 0: the minimum
    };
    // "unset" has to stay first: the profile lasts for the whole test, and the later rows write
    // the key that this one needs to be missing.
    const Row rows[] = {{"unset", -1, 0}, {"too narrow", 300, 0}, {"wide", 640, 640}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.stored >= 0)
            WriteInt(u"REPLACE_DLG", u"DLG_WIDTH", row.stored);
        CReplaceDlg dlg;
        ASSERT_TRUE(dlg.Create(IDD_REPLACE_DLG, nullptr));
        dlg.ShowReplaceDlg(&m_view, WM_VIEW_SEARCH, WM_VIEW_REPLACE_TEXT, &m_view.m_condition);
        CRect rc = WindowRect(dlg);
        // The minimum is measured on the open window because it depends on the font and the frame,
        // so this has to come before DestroyWindow.
        EXPECT_EQ(rc.Width(),
                  row.expected ? row.expected : MinimumWidth(dlg, IDD_REPLACE_DLG, 500));
        EXPECT_EQ(rc.Height(), dlg.GetFixedHeight());
        dlg.DestroyWindow();
    }
    {
        // A width stored on a larger screen is cut to this one's, its buttons on the screen.
        WriteInt(u"REPLACE_DLG", u"DLG_WIDTH", 3 * dialog_fit::WorkArea().Width());
        CReplaceDlg dlg;
        ASSERT_TRUE(dlg.Create(IDD_REPLACE_DLG, nullptr));
        dlg.ShowReplaceDlg(&m_view, WM_VIEW_SEARCH, WM_VIEW_REPLACE_TEXT, &m_view.m_condition);
        // The button stands near the right edge, so it would be among the first things to leave
        // the screen if the width were not cut.
        dialog_fit::ExpectOnWorkArea(dlg, IDC_SEARCH_NEXT);
        dlg.DestroyWindow();
    }
    CSearchDlg search;
    ASSERT_TRUE(search.Create(IDD_SEARCH_DLG, nullptr));
    search.ShowSearchDlg(&m_view, WM_VIEW_SEARCH, &m_view.m_condition);
    const int height = search.GetFixedHeight();
    EXPECT_GT(height, 0);
    // One move asks for two forbidden things, a width of 300 and 80 pixels more height. Each has
    // to be corrected without disturbing the other.
    search.MoveWindow(0, 0, 300, height + 80);
    CRect rc = WindowRect(search);
    EXPECT_EQ(rc.Width(), MinimumWidth(search, IDD_SEARCH_DLG, 450))
        << "narrower than 450 or than the template is refused";
    EXPECT_EQ(rc.Height(), height) << "the height cannot change";
    search.MoveWindow(0, 0, 700, height);
    // The buttons follow the right edge; the combo box ends 10 pixels before them.
    CRect client, next, combo;
    search.GetClientRect(&client);
    search.GetDlgItem(IDC_SEARCH_NEXT)->GetWindowRect(&next);
    search.GetDlgItem(IDC_SEARCH_TEXT)->GetWindowRect(&combo);
    // GetWindowRect gives screen coordinates, so both rectangles are converted before they are
    // compared with the client width.
    search.ScreenToClient(&next);
    search.ScreenToClient(&combo);
    // For example, with a client width of 690 and a button 90 wide, the button starts at 690 - 90
    // - 18 = 582 and the combo box ends at 572.
    EXPECT_EQ(next.left, client.Width() - next.Width() - 18);
    EXPECT_EQ(combo.right, next.left - 10);
    // Closing stores the width and destroys the window; the object can make it again.
    ClickButton(search, IDCANCEL);
    EXPECT_EQ(search.m_hWnd, nullptr);
    EXPECT_EQ(ReadInt(u"SEARCH_DLG", u"DLG_WIDTH"), 700);
    ASSERT_TRUE(search.Create(IDD_SEARCH_DLG, nullptr));
    search.ShowSearchDlg(&m_view, WM_VIEW_SEARCH, &m_view.m_condition);
    // The second window takes the 700 stored at closing, not the minimum.
    EXPECT_EQ(WindowRect(search).Width(), 700);
    search.DestroyWindow();
}

TEST_F(FindDialogsTest, ModalColumnSearchSendsItsOwnMessageAndEndsWithCancel) {
    CSearchDlg dlg;
    dlg.SetCaptionText(u"カラム名を検索");
    CString title;
    bool visibleAfterRequest = false;
    // This uses the overload that takes a call, because the dialog is started through
    // RunSearchDlgModal, which also passes the view, the message and the condition. A plain
    // DoModal would not.
    INT_PTR result = RunModalWith(
        [&] { return dlg.RunSearchDlgModal(&m_view, WM_VIEW_FIND_COLUMN, &m_view.m_condition); },
        [&] {
            // Title and visibility are saved in locals while the loop runs; after it ends they
            // could no longer be asked of the window.
            dlg.GetWindowText(title);
            TypeInto(dlg, IDC_SEARCH_TEXT, u"col");
            ClickButton(dlg, IDC_SEARCH_NEXT);
            visibleAfterRequest = dlg.IsWindowVisible() != FALSE;
            // The request does not end the loop, so the test has to cancel, or RunSearchDlgModal
            // would not return.
            ClickButton(dlg, IDCANCEL);
        });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(title, CString(u"カラム名を検索"));
    EXPECT_TRUE(visibleAfterRequest) << "a modal search stays open after a request";
    ASSERT_EQ(m_view.m_requests.size(), 1u);
    EXPECT_EQ(m_view.m_requests[0].msg, UINT(WM_VIEW_FIND_COLUMN));
    EXPECT_EQ(m_view.m_requests[0].condition.searchText, CString(u"col"));
}

TEST_F(FindDialogsTest, ReplaceDialogScopeEnablingAndRequests) {
    WriteText(u"REPLACE_TEXT", u"0", u"last replacement");
    m_view.m_condition.searchText = u"abc";
    // The scope is set in the condition before opening, so the dialog has to check the matching
    // radio button and set its buttons from it without a click.
    m_view.m_condition.inSelection = 1;
    CReplaceDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_REPLACE_DLG, nullptr));
    dlg.ShowReplaceDlg(&m_view, WM_VIEW_SEARCH, WM_VIEW_REPLACE_TEXT, &m_view.m_condition);
    EXPECT_EQ(ItemText(dlg, IDC_REPLACE_TEXT), CString(u"last replacement"));
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_REPLACE_IN_SELECTION), 1u);
    // In the selection only "全て置換" can be pressed.
    EXPECT_TRUE(ItemEnabled(dlg, IDC_REPLACE_ALL));
    EXPECT_FALSE(ItemEnabled(dlg, IDC_SEARCH_NEXT));
    EXPECT_FALSE(ItemEnabled(dlg, IDC_SEARCH_PREV));
    EXPECT_FALSE(ItemEnabled(dlg, IDC_REPLACE_ONE));
    // OK stands for 置換, which is disabled in this scope. The message still arrives, so the handler
    // has to look at the button's state.
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    EXPECT_TRUE(m_view.m_requests.empty()) << "OK acts as 置換 only while it is enabled";

    TypeInto(dlg, IDC_REPLACE_TEXT, u"xyz");
    ClickButton(dlg, IDC_REPLACE_ALL);
    ASSERT_EQ(m_view.m_requests.size(), 1u);
    EXPECT_EQ(m_view.m_requests[0].msg, UINT(WM_VIEW_REPLACE_TEXT));
    EXPECT_EQ(m_view.m_requests[0].condition.replaceAll, 1);
    EXPECT_EQ(m_view.m_requests[0].condition.inSelection, 1);
    EXPECT_EQ(m_view.m_requests[0].condition.replaceText, CString(u"xyz"));
    // The new replacement takes index 0 and pushes the seeded one to 1. The same request also
    // stores the search text, in its own section.
    EXPECT_EQ(ReadText(u"REPLACE_TEXT", u"0"), CString(u"xyz"));
    EXPECT_EQ(ReadText(u"REPLACE_TEXT", u"1"), CString(u"last replacement"));
    EXPECT_EQ(ReadText(u"SEARCH_TEXT", u"0"), CString(u"abc"));

    // The whole grid: all four buttons; 置換 replaces one match forward.
    dlg.CheckRadioButton(IDC_REPLACE_IN_SELECTION, IDC_REPLACE_WHOLE, IDC_REPLACE_WHOLE);
    // CheckRadioButton only moves the mark. The click is what runs the dialog's handler, and that
    // enables the other three buttons.
    ClickButton(dlg, IDC_REPLACE_WHOLE);
    EXPECT_TRUE(ItemEnabled(dlg, IDC_REPLACE_ONE));
    ClickButton(dlg, IDC_REPLACE_ONE);
    ClickButton(dlg, IDC_SEARCH_PREV);
    // Index 0 is the earlier 全て置換, 1 is 置換 and 2 is the backward search.
    ASSERT_EQ(m_view.m_requests.size(), 3u);
    EXPECT_EQ(m_view.m_requests[1].msg, UINT(WM_VIEW_REPLACE_TEXT));
    // The earlier request left replaceAll and inSelection at 1 in the shared condition, so both
    // have to be reset by this one.
    EXPECT_EQ(m_view.m_requests[1].condition.replaceAll, 0);
    EXPECT_EQ(m_view.m_requests[1].condition.inSelection, 0);
    EXPECT_EQ(m_view.m_requests[1].condition.direction, 1);
    EXPECT_EQ(m_view.m_requests[2].msg, UINT(WM_VIEW_SEARCH));
    EXPECT_EQ(m_view.m_requests[2].condition.direction, -1);

    // The buttons follow the search text. The replacement box still holds "xyz", and that keeps
    // none of them enabled.
    TypeInto(dlg, IDC_SEARCH_TEXT, u"");
    for (int id : {IDC_SEARCH_NEXT, IDC_SEARCH_PREV, IDC_REPLACE_ONE, IDC_REPLACE_ALL})
        EXPECT_FALSE(ItemEnabled(dlg, id)) << id;
    dlg.DestroyWindow();
}

// A history or a width that cannot be stored is told in one box per request, not per key: the
// search goes on, the same text again writes nothing, and the old profile stays as it was.
TEST_F(FindDialogsTest, FailedHistoryAndWidthStoresAreToldOncePerRequest) {
    SeedHistory(u"old", 0);
    WriteText(u"REPLACE_TEXT", u"0", u"old replacement");
    // The snapshot is taken after the seeding and before the limit, so it holds exactly what the
    // failed writes must leave in place.
    const QByteArray before = ProfileBytes();
    const CString historyText(u"検索の履歴を保存できませんでした");
    // Both dialogs are opened and filled before the limit starts, so only the button presses and
    // the closing are left to store anything while it holds.
    CSearchDlg search;
    ASSERT_TRUE(search.Create(IDD_SEARCH_DLG, nullptr));
    search.ShowSearchDlg(&m_view, WM_VIEW_SEARCH, &m_view.m_condition);
    TypeInto(search, IDC_SEARCH_TEXT, u"foo");
    CReplaceDlg replace;
    ASSERT_TRUE(replace.Create(IDD_REPLACE_DLG, nullptr));
    replace.ShowReplaceDlg(&m_view, WM_VIEW_SEARCH, WM_VIEW_REPLACE_TEXT, &m_view.m_condition);
    TypeInto(replace, IDC_SEARCH_TEXT, u"abc");
    TypeInto(replace, IDC_REPLACE_TEXT, u"xyz");
    {
        // The limit ends with this block, before the profile is read again for the comparison.
        FileSizeLimit limit(16);
        ClickButton(search, IDC_SEARCH_NEXT);
        ClickButton(search, IDC_SEARCH_NEXT);
        // Two presses with "foo" give one box. The second press still sends its request, as the
        // total at the end shows.
        ASSERT_EQ(m_boxes.size(), 1u) << "the same text again is not written again";
        EXPECT_EQ(m_boxes[0].text, historyText);
        EXPECT_EQ(m_boxes[0].caption, CString(u"Error"));
        EXPECT_EQ(m_boxes[0].type, UINT(MB_OK | MB_ICONEXCLAMATION));

        // This would store both "abc" and "xyz", in two sections, so a box per key would bring the
        // count to 3 instead of 2.
        ClickButton(replace, IDC_REPLACE_ALL); // two histories, one box
        ASSERT_EQ(m_boxes.size(), 2u);
        EXPECT_EQ(m_boxes[1].text, historyText);

        // The width is changed before closing so that Cancel has a new one to store.
        search.MoveWindow(0, 0, 700, search.GetFixedHeight());
        ClickButton(search, IDCANCEL);
        ASSERT_EQ(m_boxes.size(), 3u);
        EXPECT_EQ(m_boxes[2].text, CString(u"ダイアログの大きさを保存できませんでした"));
    }
    // Two searches and one replace: a failed store holds back none of the requests.
    EXPECT_EQ(m_view.m_requests.size(), 3u);
    EXPECT_EQ(ProfileBytes(), before);
    // Cancel has already closed the search dialog, so only this one is left.
    replace.DestroyWindow();
}

// Adds a small grid model and lets the fake view filter it, so the tests can follow a filter from
// the dialog's button to the model and back to the state of the dialog's buttons.
class FilterDialogTest : public FindDialogsTest {
protected:
    void SetUp() override {
        FindDialogsTest::SetUp();
        ASSERT_EQ(m_model.InitData(4, 3, 1), 0);
        const WCHAR* names[] = {u"id", u"name", u"note"};
        // Column 1 holds the words to filter by: "^ap" matches "apple" and "apricot", rows 0 and
        // 3. Column 2 is empty in every row.
        const WCHAR* cells[4][3] = {{u"1", u"apple", u""},
                                    {u"2", u"banana", u""},
                                    {u"3", u"cherry", u""},
                                    {u"4", u"apricot", u""}};
        for (int c = 0; c < 3; ++c)
            m_model.SetColumnName(c, names[c]);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c)
                m_model.SetCellText(r, c, cells[r][c], -1);
        // The view filters the model as the table view does.
        m_view.m_onRequest = [this](UINT msg, WPARAM wp) -> LRESULT {
            // FakeView has already recorded the request when this runs, so a test can check both
            // the message and its effect on the model.
            if (msg == WM_VIEW_CLEAR_FILTER) {
                m_model.ClearFilter();
                return 0;
            }
            // The tests give the dialog this same condition object, so the filter uses what the
            // dialog wrote just before sending.
            const SearchCondition& c = m_view.m_condition;
            int matched = 0;
            CString error;
            // The message's WPARAM carries the column number, and SetFilter's result goes back to
            // the dialog as the answer to its message.
            return m_model.SetFilter(int(wp), c.searchText, c.matchCase, c.matchWidth, c.regex,
                                     &matched, &error, 1);
        };
    }
    CStrGridData m_model;
};

TEST_F(FilterDialogTest, ListsColumnsFiltersAndClears) {
    CGridFilterDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_GRID_FILTER_DLG, nullptr));
    dlg.ShowFilterDlg(&m_view, &m_view.m_condition, &m_model, 1);
    CComboBox* columns = ComboOf(dlg, IDC_FILTER_COLUMN);
    ASSERT_EQ(columns->GetCount(), 3);
    // The last argument of ShowFilterDlg preselects the column, and the same number comes back as
    // the request's wp below.
    EXPECT_EQ(dlg.GetSelectedColumn(), 1);
    EXPECT_FALSE(ItemEnabled(dlg, IDC_FILTER_RUN));
    // Clearing depends on the model, which is not filtered yet, and not on whether a text is
    // present.
    EXPECT_FALSE(ItemEnabled(dlg, IDC_FILTER_CLEAR));

    TypeInto(dlg, IDC_SEARCH_TEXT, u"^ap");
    dlg.CheckDlgButton(IDC_SEARCH_REGEX, BST_CHECKED);
    EXPECT_TRUE(ItemEnabled(dlg, IDC_FILTER_RUN));
    ClickButton(dlg, IDC_FILTER_RUN);
    ASSERT_EQ(m_view.m_requests.size(), 1u);
    EXPECT_EQ(m_view.m_requests[0].msg, UINT(WM_VIEW_APPLY_FILTER));
    EXPECT_EQ(m_view.m_requests[0].wp, WPARAM(1));
    EXPECT_EQ(m_view.m_requests[0].condition.regex, 1);
    EXPECT_EQ(m_view.m_requests[0].condition.direction, 1);
    EXPECT_TRUE(m_model.IsFiltering());
    EXPECT_TRUE(ItemEnabled(dlg, IDC_FILTER_CLEAR)) << "a filtered model can be cleared";
    // The filter text heads the search history with its options, for the search dialog too.
    EXPECT_EQ(ReadText(u"SEARCH_TEXT", u"0"), CString(u"^ap"));
    // The test checks only the regex box; the match-width bit comes from the state in which the
    // dialog opened.
    EXPECT_EQ(ReadInt(u"SEARCH_TEXT", u"status_0"), SEARCH_OPT_REGEX | SEARCH_OPT_MATCHWIDTH);
    CSearchDlg search;
    ASSERT_TRUE(search.Create(IDD_SEARCH_DLG, nullptr));
    // An empty condition makes the search dialog fall back on the newest history entry, which is
    // how the filter's text and options reach it.
    SearchCondition empty;
    search.ShowSearchDlg(&m_view, WM_VIEW_SEARCH, &empty);
    EXPECT_EQ(ItemText(search, IDC_SEARCH_TEXT), CString(u"^ap"));
    EXPECT_EQ(search.IsDlgButtonChecked(IDC_SEARCH_REGEX), 1u);
    search.DestroyWindow();

    ClickButton(dlg, IDC_FILTER_CLEAR);
    ASSERT_EQ(m_view.m_requests.size(), 2u);
    EXPECT_EQ(m_view.m_requests[1].msg, UINT(WM_VIEW_CLEAR_FILTER));
    // The handler has cleared the model by the time the request returns, so the button's new state
    // reflects the finished change.
    EXPECT_FALSE(ItemEnabled(dlg, IDC_FILTER_CLEAR));
    dlg.DestroyWindow();
}

TEST_F(FilterDialogTest, WithoutAColumnRunDoesNothing) {
    CGridFilterDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_GRID_FILTER_DLG, nullptr));
    dlg.ShowFilterDlg(&m_view, &m_view.m_condition, &m_model, -1);
    // With no column given, the dialog does not fall back on the first one.
    EXPECT_EQ(dlg.GetSelectedColumn(), -1);
    TypeInto(dlg, IDC_SEARCH_TEXT, u"apple");
    // The press reaches the handler whether or not the button is enabled. Without a column it must
    // neither send a request nor add "apple" to the history.
    ClickButton(dlg, IDC_FILTER_RUN);
    EXPECT_TRUE(m_view.m_requests.empty());
    EXPECT_EQ(ReadText(u"SEARCH_TEXT", u"0"), CString(u"<none>"));
    EXPECT_FALSE(m_model.IsFiltering());
    // Picking a column lets the same text run.
    ChooseEntry(dlg, IDC_FILTER_COLUMN, 2);
    ClickButton(dlg, IDC_FILTER_RUN);
    ASSERT_EQ(m_view.m_requests.size(), 1u);
    EXPECT_EQ(m_view.m_requests[0].wp, WPARAM(2));
    // Out of range columns select nothing.
    dlg.ShowFilterDlg(&m_view, &m_view.m_condition, &m_model, 3);
    // The model has columns 0 to 2, so 3 is the first number past the end. The column 2 chosen
    // above is not kept either.
    EXPECT_EQ(dlg.GetSelectedColumn(), -1);
    dlg.DestroyWindow();
}

} // namespace

// The search, replace and filter dialogs open wide enough for their controls in this machine's
// fonts, with no width stored and with one stored narrower than that.
TEST_F(FilterDialogTest, EachFindDialogHoldsItsControlsAtFirstStartAndFromANarrowStoredWidth) {
    struct Row {
        const char* name;
        const WCHAR* section;
        // Each opener returns the common base, so one loop can check three dialogs whose show
        // calls take different arguments.
        std::function<std::unique_ptr<CFindDlgBase>()> open;
    };
    const Row rows[] = {
        {"search", u"SEARCH_DLG",
         [this] {
             auto dlg = std::make_unique<CSearchDlg>();
             // EXPECT is used because ASSERT returns without a value and cannot stand in a
             // function that returns one. The loop asserts on the window handle instead.
             EXPECT_TRUE(dlg->Create(IDD_SEARCH_DLG, nullptr));
             dlg->ShowSearchDlg(&m_view, WM_VIEW_SEARCH, &m_view.m_condition);
             return std::unique_ptr<CFindDlgBase>(std::move(dlg));
         }},
        {"replace", u"REPLACE_DLG",
         [this] {
             auto dlg = std::make_unique<CReplaceDlg>();
             EXPECT_TRUE(dlg->Create(IDD_REPLACE_DLG, nullptr));
             dlg->ShowReplaceDlg(&m_view, WM_VIEW_SEARCH, WM_VIEW_REPLACE_TEXT,
                                 &m_view.m_condition);
             return std::unique_ptr<CFindDlgBase>(std::move(dlg));
         }},
        {"filter", u"GRID_FILTER_DLG",
         [this] {
             auto dlg = std::make_unique<CGridFilterDlg>();
             EXPECT_TRUE(dlg->Create(IDD_GRID_FILTER_DLG, nullptr));
             // The filter dialog needs a model for its column list, which is why the whole test
             // runs on the filter fixture.
             dlg->ShowFilterDlg(&m_view, &m_view.m_condition, &m_model, 1);
             return std::unique_ptr<CFindDlgBase>(std::move(dlg));
         }},
    };
    for (const Row& row : rows) {
        // -1 has to come before 300, since a first start needs the width key to be missing. Each
        // dialog has its own section, so a width written for one does not affect the next.
        for (int stored : {-1, 300}) {
            SCOPED_TRACE(std::string(row.name) + (stored < 0 ? ", first start" : ", stored 300"));
            if (stored >= 0)
                WriteInt(row.section, u"DLG_WIDTH", stored);
            std::unique_ptr<CFindDlgBase> dlg = row.open();
            ASSERT_NE(dlg->m_hWnd, nullptr);
            dialog_fit::ExpectControlsFit(*dlg);
            dlg->DestroyWindow();
        }
    }
}
