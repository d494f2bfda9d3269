// The list view in report mode: columns, items, states and the notifications of each change.
#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "platform/controls/CListCtrl.h"
#include "tests/platform_controls/test_support.h"

namespace {

// Checks a CListCtrl in report mode from two sides: through its own calls, and through the
// QTreeWidget that draws it. The template puts one list with id 1008 into a RecordingDlg, which
// keeps the notifications the list sends to its parent. Each test calls Make first, since list and
// view are null until then, and passes the selection style it needs. Make ends by clearing the
// records, so a test sees only what its own calls cause. Tests that select rows first clear the
// records again before the step they check.
DialogTemplate ListTemplate(DWORD listStyle) {
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION;
    t.cx = 300;
    t.cy = 200;
    t.Add(1008, WC_LISTVIEWW, u"", WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | listStyle, 5,
          5, 290, 190);
    return t;
}

class ListTest : public testing::Test {
protected:
    // Returns void because ASSERT_TRUE leaves the function with a plain return, which a function
    // with a result would not compile with.
    void Make(DWORD style) {
        ASSERT_TRUE(dlg.CreateIndirect(ListTemplate(style)));
        ShowActive(dlg);
        list = static_cast<CListCtrl*>(dlg.GetDlgItem(1008));
        list->InsertColumn(0, u"table_name", LVCFMT_LEFT, 200);
        list->InsertColumn(1, u"length", LVCFMT_RIGHT, 30);
        const char16_t* names[] = {u"alpha", u"beta", u"gamma", u"delta"};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(list->InsertItem(i, names[i]), i);
            // Rows get texts and data that tell them apart: row 2 has "3" in column 1 and the data
            // 102. The tests below rely on both series.
            list->SetItemText(i, 1, CString(WCHAR(u'1' + i)));
            list->SetItemData(i, DWORD_PTR(100 + i));
        }
        view = qobject_cast<QTreeWidget*>(list->GetWidget());
        // Creating and filling the list may already have been recorded. Dropping that here lets a
        // test read itemChanges[0] as its own first change.
        dlg.Clear();
    }
    void TearDown() override { dlg.DestroyWindow(); }
    // The rectangle is in viewport coordinates, so a click at this point must be sent to
    // view->viewport() and not to the view itself.
    QPoint RowPoint(int row) { return view->visualItemRect(view->topLevelItem(row)).center(); }

    RecordingDlg dlg;
    CListCtrl* list = nullptr;
    QTreeWidget* view = nullptr;
};

TEST_F(ListTest, ColumnsItemsAndSubitems) {
    Make(LVS_SINGLESEL);
    EXPECT_EQ(list->GetColumnCount(), 2);
    EXPECT_EQ(list->GetColumnWidth(0), 200);
    EXPECT_EQ(list->GetColumnWidth(1), 30);
    EXPECT_EQ(list->GetItemCount(), 4);
    EXPECT_EQ(list->GetItemText(2, 0), CString(u"gamma"));
    EXPECT_EQ(list->GetItemText(2, 1), CString(u"3"));
    EXPECT_EQ(list->GetItemText(9, 0), CString()) << "out of range reads empty";
    EXPECT_EQ(list->GetItemData(3), DWORD_PTR(103));
    // textAlignment can hold a vertical flag beside the horizontal one, so the flag is tested with
    // a mask and not for equality.
    EXPECT_TRUE(view->topLevelItem(0)->textAlignment(1) & Qt::AlignRight);
    EXPECT_TRUE(view->topLevelItem(0)->textAlignment(0) & Qt::AlignLeft);
    EXPECT_EQ(list->InsertItem(99, u"end"), 4) << "a position past the end appends";
    LVFINDINFOW find{};
    find.flags = LVFI_PARAM;
    // Make gave row i the data 100 + i, so searching for 102 must give row 2.
    find.lParam = 102;
    EXPECT_EQ(list->FindItem(&find), 2);
    find.flags = LVFI_STRING;
    // The row holds "beta" in small letters, so this search must ignore case to give row 1.
    find.psz = u"BETA";
    EXPECT_EQ(list->FindItem(&find), 1);
    // Four characters take three of the text and the terminator: "alpha" is cut to "alp", and the
    // returned length 3 leaves the terminator out.
    WCHAR buf[4];
    EXPECT_EQ(list->GetItemText(0, 0, buf, 4), 3);
    EXPECT_EQ(CString(buf), CString(u"alp"));
}

// A column sized to its heading takes the heading's width in the header's own font (as Windows
// sizes it), not Qt's bold measure, and shows the whole heading.
TEST_F(ListTest, AColumnSizedToItsHeadingTakesTheHeadingInTheHeadersFont) {
    Make(LVS_SINGLESEL);
    LVCOLUMNW column{};
    // Only the text is marked as valid in the mask, so the zero width and format in this structure
    // must not reach the column.
    column.mask = LVCF_TEXT;
    column.pszText = const_cast<LPWSTR>(u"nullable comments");
    ASSERT_TRUE(list->SetColumn(1, &column));
    ASSERT_TRUE(list->SetColumnWidth(1, LVSCW_AUTOSIZE_USEHEADER));
    QHeaderView* header = view->header();
    QStyleOptionHeader opt;
    opt.initFrom(header);
    opt.orientation = Qt::Horizontal;
    opt.section = 1;
    opt.text = QStringLiteral("nullable comments");
    // The expected width is measured with the header's plain font set explicitly, since the style
    // computes the section size from the metrics in the option.
    opt.fontMetrics = QFontMetrics(header->font());
    const int expected =
        header->style()->sizeFromContents(QStyle::CT_HeaderSection, &opt, QSize(), header).width();
    EXPECT_EQ(list->GetColumnWidth(1), expected);
    // Comparing with the style's size alone would also pass if both were too narrow, so the bare
    // text width is checked as a lower bound.
    EXPECT_GE(list->GetColumnWidth(1), opt.fontMetrics.horizontalAdvance(opt.text));
}

TEST_F(ListTest, SettingStatesNotifiesOldAndNewStates) {
    Make(LVS_SINGLESEL);
    list->SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    ASSERT_EQ(dlg.itemChanges.size(), 1u);
    EXPECT_EQ(dlg.itemChanges[0].iItem, 1);
    // The states are masked before comparing, so that other bits such as the focus do not decide
    // the result.
    EXPECT_EQ(dlg.itemChanges[0].uOldState & LVIS_SELECTED, 0u);
    EXPECT_EQ(dlg.itemChanges[0].uNewState & LVIS_SELECTED, UINT(LVIS_SELECTED));
    EXPECT_EQ(dlg.itemChanges[0].uChanged, UINT(LVIF_STATE));
    // The notification carries the item's own data, 100 + 1 for row 1, so a handler can identify
    // the item without asking the list.
    EXPECT_EQ(dlg.itemChanges[0].lParam, 101);
    dlg.Clear();
    list->SetItemState(3, LVIS_SELECTED, LVIS_SELECTED); // single selection: 1 loses it
    // Selecting row 3 must report both rows. The loop looks for each change anywhere in the
    // records, so neither their order nor additional records matter.
    bool lost = false, got = false;
    for (const NMLISTVIEW& nm : dlg.itemChanges) {
        lost |= nm.iItem == 1 && (nm.uOldState & LVIS_SELECTED) && !(nm.uNewState & LVIS_SELECTED);
        got |= nm.iItem == 3 && !(nm.uOldState & LVIS_SELECTED) && (nm.uNewState & LVIS_SELECTED);
    }
    EXPECT_TRUE(lost);
    EXPECT_TRUE(got);
    EXPECT_EQ(list->GetSelectedCount(), 1u);
    // Starting from -1 makes the search begin at the first row; the result is the index of the
    // next row that has the state.
    EXPECT_EQ(list->GetNextItem(-1, LVNI_SELECTED), 3);
    EXPECT_EQ(list->GetItemState(3, LVIS_SELECTED), UINT(LVIS_SELECTED));
}

TEST_F(ListTest, DeletingItemsSendsNoStateChanges) {
    Make(LVS_SINGLESEL);
    // Row 2 is given both selection and focus, so that the deletions have states to lose. Deleting
    // row 0 moves it to row 1, and DeleteAllItems then removes it while it is still selected.
    list->SetItemState(2, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    dlg.Clear();
    EXPECT_TRUE(list->DeleteItem(0));
    EXPECT_TRUE(list->DeleteAllItems());
    EXPECT_TRUE(dlg.itemChanges.empty());
    EXPECT_EQ(list->GetItemCount(), 0);
}

TEST_F(ListTest, MultipleSelectionIsWalkedInOrder) {
    // Without LVS_SINGLESEL the rows selected one after another stay selected together.
    Make(0);
    list->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    list->SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    list->SetItemState(3, LVIS_SELECTED, LVIS_SELECTED);
    std::vector<int> got;
    // The position is passed on by reference: GetNextSelectedItem returns the row it stands for
    // and moves it forward, and it turns null after the last selected row, which ends the loop.
    POSITION pos = list->GetFirstSelectedItemPosition();
    while (pos)
        got.push_back(list->GetNextSelectedItem(pos));
    EXPECT_EQ(got, (std::vector<int>{0, 2, 3}));
    // The mask names the bits to change and the state gives their new values, so 0 with
    // LVIS_SELECTED clears the selection, here for the whole list.
    list->SetItemState(-1, 0, LVIS_SELECTED);
    EXPECT_EQ(list->GetSelectedCount(), 0u);
}

// Every item at once (index -1), as the table-selection dialog selects and clears a column list:
// one notification for each item whose selection changed, in order, and none for the others.
TEST_F(ListTest, SettingEveryItemNotifiesEachItemThatChanged) {
    Make(0);
    list->SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    dlg.Clear();
    struct Step {
        const char* name;
        UINT state;
        std::vector<int> notified;
        UINT selected;
    };
    // The steps build on each other and must stay in this order. Row 1 is selected beforehand, so
    // the first step reports only 0, 2 and 3 although four rows end up selected; each repeated
    // step finds nothing to change.
    const Step steps[] = {
        {"select all", LVIS_SELECTED, {0, 2, 3}, 4},
        {"select all again", LVIS_SELECTED, {}, 4},
        {"clear all", 0, {0, 1, 2, 3}, 0},
        {"clear all again", 0, {}, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        dlg.Clear();
        EXPECT_TRUE(list->SetItemState(-1, step.state, LVIS_SELECTED));
        std::vector<int> notified;
        for (const NMLISTVIEW& nm : dlg.itemChanges) {
            notified.push_back(nm.iItem);
            // A reported row must really have changed, so its old bit is the opposite of the new
            // one: for state 0 the XOR gives LVIS_SELECTED, and for LVIS_SELECTED it gives 0.
            EXPECT_EQ(nm.uOldState & LVIS_SELECTED, step.state ^ LVIS_SELECTED);
            EXPECT_EQ(nm.uNewState & LVIS_SELECTED, step.state);
        }
        EXPECT_EQ(notified, step.notified);
        EXPECT_EQ(list->GetSelectedCount(), step.selected);
    }
}

TEST_F(ListTest, ClicksAndDoubleClicksNotifyTheItem) {
    Make(LVS_SINGLESEL);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, RowPoint(2));
    ASSERT_FALSE(dlg.activations.empty());
    // Only the last record is compared, so other activation records before it would not fail the
    // test.
    EXPECT_EQ(dlg.activations.back().hdr.code, NM_CLICK);
    EXPECT_EQ(dlg.activations.back().iItem, 2);
    EXPECT_EQ(list->GetNextItem(-1, LVNI_SELECTED), 2);
    bool selected = false;
    for (const NMLISTVIEW& nm : dlg.itemChanges)
        selected |=
            nm.iItem == 2 && (nm.uNewState & LVIS_SELECTED) && !(nm.uOldState & LVIS_SELECTED);
    EXPECT_TRUE(selected);
    dlg.Clear();
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, RowPoint(1));
    ASSERT_FALSE(dlg.activations.empty());
    EXPECT_EQ(dlg.activations.back().hdr.code, NM_DBLCLK);
    EXPECT_EQ(dlg.activations.back().iItem, 1);
}

TEST_F(ListTest, ClickOnEmptySpaceClearsASingleSelection) {
    Make(LVS_SINGLESEL);
    list->SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    dlg.Clear();
    // Three pixels above the bottom edge lies below the four rows, as long as they do not fill the
    // view. More rows in Make or a lower list would put this point on an item.
    QPoint below(10, view->viewport()->height() - 3);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, below);
    EXPECT_EQ(list->GetSelectedCount(), 0u);
    bool lost = false;
    for (const NMLISTVIEW& nm : dlg.itemChanges)
        lost |= nm.iItem == 1 && (nm.uOldState & LVIS_SELECTED) && !(nm.uNewState & LVIS_SELECTED);
    EXPECT_TRUE(lost);
}

TEST_F(ListTest, HeaderClickAndSortByItemData) {
    Make(LVS_SINGLESEL);
    // Emits the header's signal directly instead of clicking with the mouse, so the test does not
    // depend on where the narrow second column lies.
    view->header()->sectionClicked(1);
    EXPECT_EQ(dlg.Count(WM_NOTIFY, 1008, LVN_COLUMNCLICK), 1);
    list->SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    dlg.Clear();
    // The comparison receives the data of two items, not their indexes, and the last argument is
    // the 0 given to SortItems. A negative result puts a first, so 103 (delta) comes before 100
    // (alpha).
    auto descending = [](LPARAM a, LPARAM b, LPARAM) { return a > b ? -1 : (a < b ? 1 : 0); };
    EXPECT_TRUE(list->SortItems(descending, 0));
    EXPECT_EQ(list->GetItemText(0, 0), CString(u"delta"));
    EXPECT_EQ(list->GetItemText(3, 0), CString(u"alpha"));
    // The sorted data run 103, 102, 101, 100, so beta with 101 moves from row 1 to row 2. The
    // selection has to move with the item, and without a notification.
    EXPECT_EQ(list->GetNextItem(-1, LVNI_SELECTED), 2) << "beta keeps its selection";
    EXPECT_TRUE(dlg.itemChanges.empty());
}

TEST_F(ListTest, RedrawOffAndOn) {
    Make(0);
    list->SendMessage(WM_SETREDRAW, FALSE);
    EXPECT_FALSE(view->updatesEnabled());
    list->SendMessage(WM_SETREDRAW, TRUE);
    EXPECT_TRUE(view->updatesEnabled());
    EXPECT_TRUE(list->EnsureVisible(3, FALSE));
}

} // namespace

// Names from outside show on one line and as they are spelt: a line break is marked, and a
// character that shows nothing or turns the text after it round is named, so that names that
// differ only by such characters never read alike; the item keeps its own text.
TEST_F(ListTest, ANameShowsOnOneLineWithItsInvisibleCharactersNamed) {
    Make(LVS_SINGLESEL);
    struct Case {
        const char16_t* name;
        const char16_t* shown;
    };
    // CR LF counts as one break and a lone CR as another, so the fifth name shows two marks and
    // not three.
    const Case cases[] = {
        {u"orders", u"orders"},
        {u"orders\u200B", u"orders〔U+200B〕"},         // zero-width space
        {u"\u202Edif", u"〔U+202E〕dif"},               // right-to-left override
        {u"a\nb", u"a\u21B5b"},                         // LF
        {u"a\r\nb\rc", u"a\u21B5b\u21B5c"},             // CR LF, CR
        {u"x\x1B[31m", u"x〔U+001B〕[31m"},             // an escape sequence
        {u"t\U000E0041", u"t〔U+E0041〕"},              // a tag character
        {u"caf\u0065\u0301\tx", u"caf\u0065\u0301\tx"}, // marks and tabs stay
    };
    list->DeleteAllItems();
    for (const Case& c : cases)
        list->InsertItem(list->GetItemCount(), c.name);
    // The list holds the table twice: rows 0 to n - 1 have the names and rows n to 2n - 1 the
    // shown texts, so row i is compared with row n + i. With eight cases, row 3 pairs with row 11.
    const int n = int(std::size(cases));
    for (const Case& c : cases) // each shown text as a name of its own, for its height
        list->InsertItem(list->GetItemCount(), c.shown);
    QAbstractItemDelegate* delegate = view->itemDelegate();
    auto* styled = qobject_cast<QStyledItemDelegate*>(delegate);
    ASSERT_NE(styled, nullptr);
    // Taken from the plain name "orders" while these rows still exist, because the list is emptied
    // before the last check uses it.
    const int plainHeight = view->visualItemRect(view->topLevelItem(0)).height();
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(CString(cases[i].name).ToUtf8());
        EXPECT_EQ(list->GetItemText(i, 0), CString(cases[i].name)) << "the item keeps its text";
        // The model still gives the unchanged name; the marks only come in when the delegate turns
        // the value into display text.
        const QVariant value = view->model()->index(i, 0).data(Qt::DisplayRole);
        EXPECT_EQ(styled->displayText(value, QLocale()), QString::fromUtf16(cases[i].shown));
        QStyleOptionViewItem option;
        option.initFrom(view->viewport());
        EXPECT_EQ(delegate->sizeHint(option, view->model()->index(i, 0)),
                  delegate->sizeHint(option, view->model()->index(n + i, 0)))
            << "one line, as its shown text";
    }
    // The first item decides every row's height in these lists.
    list->DeleteAllItems();
    // The name with two line breaks goes in first on purpose: in second place it would not
    // influence the row height, and the check would prove nothing.
    list->InsertItem(0, u"a\nb\nc");
    list->InsertItem(1, u"d");
    EXPECT_EQ(view->visualItemRect(view->topLevelItem(0)).height(), plainHeight);
}
