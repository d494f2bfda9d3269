// A cell's text in the table view over a real result: the column's own length limit in the
// in-place editor and in pastes, the data-edit dialog writing back only a changed text,
// numeric columns counted as numbers, and NULL cells told from '' cells on screen.
#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "editctrl/CEditData.h"
#include "platform/controls/CComboBox.h"
#include "platform/framework/frameconst.h"
#include "platform/window/qt/QvWndData.h"
#include "platform/window/window.h"
#include "res/resource_griddlg.h"
#include "tableedit/CDataEditDlg.h"
#include "tableedit/CQuorvinView.h"
#include "tests/document_view/DocViewFixture.h"

namespace {

// The data-edit dialog that is open now.
CDataEditDlg* OpenDataEditDlg() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dlg = dynamic_cast<CDataEditDlg*>(CWnd::FromWidget(w)))
            if (w->isVisible())
                return dlg;
    return nullptr;
}

} // namespace

class CellTextTest : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        if (HasFatalFailure())
            return;
        Exec("alter table docv.items add column code varchar(10), add column price numeric(12,2);"
             "update docv.items set name = '', code = '', price = 9.00 where id = 1;"
             "update docv.items set name = null, code = null, price = 10.00 where id = 2;"
             "update docv.items set name = repeat('x', 1030), code = 'fig' where id = 3;"
             "insert into docv.items values (4, 'kiwi', 1, 'k', 0.10);");
        m_script.columns.push_back(CString(u"code"));
        m_script.columns.push_back(CString(u"price"));
        SelectOnce();
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = u"QvCellTextTestParent";
        AfxRegisterClass(&wc);
        ASSERT_TRUE(m_parent.CreateEx(0, u"QvCellTextTestParent", u"", WS_VISIBLE,
                                      CRect(0, 0, 800, 600), nullptr, 0));
        m_tableView = new CQuorvinView; // deletes itself with its window
        m_doc->AddView(m_tableView);
        ASSERT_TRUE(m_tableView->Create(nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 400),
                                        &m_parent, AFX_IDW_PANE_FIRST));
        m_tableView->OnInitialUpdate();
        Pump();
    }
    void TearDown() override {
        if (m_tableView)
            m_tableView->DestroyWindow();
        m_parent.DestroyWindow();
        g_settings.GRID_CALC_TYPE = 0;
        DocumentTest::TearDown();
    }
    void Pump() {
        for (int i = 0; i < 5; i++)
            QCoreApplication::processEvents();
    }
    CGridCtrl& Grid() { return m_tableView->GetGridCtrl(); }
    CEditablePgGridData& Model() { return *m_doc->GetGridData(); }
    std::u16string Text(int row, int col) { return Model().GetCellText(row, col); }
    // Runs the data-edit command on a cell; act runs inside the dialog, which it must close.
    void DataEdit(int row, int col, std::function<void(CDataEditDlg&)> act) {
        Grid().ClearSelection(TRUE);
        Grid().SetCursorCell(col, row);
        bool ran = false;
        QObject guard; // the timer goes with this call, never into a later dialog
        QTimer::singleShot(0, &guard, [&] {
            CDataEditDlg* dlg = OpenDataEditDlg();
            ASSERT_NE(dlg, nullptr) << "no data-edit dialog";
            ran = true;
            act(*dlg);
        });
        m_tableView->OnCmdMsg(ID_DATA_EDIT, CN_COMMAND, nullptr, nullptr);
        EXPECT_TRUE(ran) << "the dialog did not open";
    }
    static void PressOk(CDataEditDlg& dlg) { dlg.PostMessage(WM_DATAEDIT_OK, 0, 0); }

    CWnd m_parent;
    CQuorvinView* m_tableView = nullptr;
};

// Columns 0 id, 1 name (text), 2 qty, 3 code (varchar(10)), 4 price (numeric(12,2)).
TEST_F(CellTextTest, TheLengthLimitIsTheColumnsOwn) {
    EXPECT_EQ(Model().GetMaxTextLen(0, 1), INT_MAX) << "text has no limit";
    EXPECT_EQ(Model().GetMaxTextLen(0, 2), INT_MAX);
    EXPECT_EQ(Model().GetMaxTextLen(0, 3), 20) << "10 characters, each up to two units";

    // A 3,000-unit text is taken in place (the old limit of 1,024 dropped it).
    Grid().SetCursorCell(1, 3);
    ASSERT_TRUE(Grid().StartEditing(FALSE, TRUE));
    Grid().GetEditor()->SelectAll();
    Grid().GetEditor()->InsertText(std::u16string(3000, u'y').c_str(), FALSE);
    EXPECT_TRUE(Grid().EndEditing());
    EXPECT_EQ(Text(3, 1), std::u16string(3000, u'y'));

    // Eleven characters do not go into varchar(10): the editor stays open and says why.
    Grid().SetCursorCell(3, 2);
    ASSERT_TRUE(Grid().StartEditing(FALSE, TRUE));
    Grid().GetEditor()->InsertText(u"12345678", FALSE);
    EXPECT_FALSE(Grid().EndEditing());
    ASSERT_TRUE(Grid().IsEditorShown());
    EXPECT_EQ(Grid().GetEditorText().str(), u"fig12345678");
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text,
              "カラム\"code\"に入力できるのは10文字までです。(入力された値は11文字)");
    EXPECT_EQ(Text(2, 3), u"fig");
    // Ten characters of two units each are ten characters.
    const std::u16string emoji = u"😀😀😀😀😀😀😀😀😀😀";
    Grid().GetEditor()->SelectAll();
    Grid().GetEditor()->InsertText(emoji.c_str(), FALSE);
    EXPECT_TRUE(Grid().EndEditing());
    EXPECT_EQ(Text(2, 3), emoji);
}

// A refused paste into a cell that holds '' leaves it '' and untouched (no intermediate text
// stored); a long paste into a text column is taken.
TEST_F(CellTextTest, ARefusedSetLeavesAnEmptyStringCellAsItWas) {
    ASSERT_TRUE(Model().IsExplicitEmpty(0, 3));
    Grid().ClearSelection(TRUE);
    Grid().SetCursorCell(3, 0);
    EXPECT_EQ(Grid().PasteToCells(u"abcdefghijk"), 1);
    EXPECT_EQ(m_boxes.size(), 1u) << "the refusal is told";
    EXPECT_EQ(Text(0, 3), u"");
    EXPECT_TRUE(Model().IsExplicitEmpty(0, 3));
    EXPECT_FALSE(Model().IsCellModified(0, 3));
    EXPECT_FALSE(Model().IsRowUpdated(0));
    EXPECT_FALSE(Model().CanUndo()) << "nothing was recorded";

    Grid().SetCursorCell(1, 0); // name holds ''
    EXPECT_EQ(Grid().PasteToCells(std::u16string(1100, u'z').c_str()), 0);
    EXPECT_EQ(Text(0, 1), std::u16string(1100, u'z'));
    EXPECT_EQ(Model().MakeSqlLiteral(0, 1).str(), u"'" + std::u16string(1100, u'z') + u"'");
}

// The dialog loads the whole text and writes back only a changed one: '' stays '', NULL stays
// NULL, and a 1,030-unit text is neither cut nor rewritten.
TEST_F(CellTextTest, DataEditWritesBackOnlyAChangedText) {
    struct Case {
        const char* name;
        int row;
        const WCHAR* typed; // nullptr: nothing typed
        bool backspace;     // then take the typed character back
        bool modified;
        const char* literal;
    } cases[] = {
        {"'' closed unchanged", 0, nullptr, false, false, "''"},
        {"'' typed into and taken back", 0, u"a", true, false, "''"},
        {"NULL closed unchanged", 1, nullptr, false, false, "null"},
        {"NULL typed into and taken back", 1, u"a", true, false, "null"},
        {"'' changed", 0, u"b", false, true, "'b'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataEdit(c.row, 1, [&](CDataEditDlg& dlg) {
            if (c.typed)
                dlg.GetEditCtrl().InsertText(c.typed, FALSE);
            if (c.backspace)
                dlg.GetEditCtrl().SendMessage(WM_KEYDOWN, VK_BACK, 1);
            PressOk(dlg);
        });
        EXPECT_EQ(Model().IsCellModified(c.row, 1) != 0, c.modified);
        EXPECT_EQ(U8(Model().MakeSqlLiteral(c.row, 1)), c.literal);
    }

    size_t loaded = 0;
    DataEdit(2, 1, [&](CDataEditDlg& dlg) {
        loaded = dlg.GetEditCtrl().GetEditData()->GetAllText().GetLength();
        PressOk(dlg);
    });
    EXPECT_EQ(loaded, 1030u) << "the whole text is loaded";
    EXPECT_FALSE(Model().IsCellModified(2, 1)) << "an unchanged text is not written back";
    DataEdit(2, 1, [&](CDataEditDlg& dlg) {
        dlg.GetEditCtrl().InsertText(u"y", FALSE);
        PressOk(dlg);
    });
    EXPECT_EQ(Text(2, 1), u"y" + std::u16string(1030, u'x'));
}

// The same in place: text typed into the editor and erased again leaves '' and NULL as they
// were; only a text that differs from the loaded one is set.
TEST_F(CellTextTest, InPlaceTextTypedIntoAndTakenBackKeepsNullOrEmpty) {
    struct Case {
        const char* name;
        int row;
        char16_t typed;
        bool backspace;
        bool modified;
        const char* literal;
    } cases[] = {
        {"'' typed into and taken back", 0, u'a', true, false, "''"},
        {"NULL typed into and taken back", 1, u'a', true, false, "null"},
        {"NULL changed", 1, u'b', false, true, "'b'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Grid().ClearSelection(TRUE);
        Grid().SetCursorCell(1, c.row);
        ASSERT_TRUE(Grid().StartEditing(FALSE, TRUE));
        Grid().GetEditor()->SendMessage(WM_CHAR, c.typed, 1);
        if (c.backspace)
            Grid().GetEditor()->SendMessage(WM_KEYDOWN, VK_BACK, 1);
        ASSERT_TRUE(Grid().GetEditor()->GetEditData()->IsModified()) << "the editor saw the keys";
        EXPECT_TRUE(Grid().EndEditing());
        EXPECT_EQ(Model().IsCellModified(c.row, 1) != 0, c.modified);
        EXPECT_EQ(U8(Model().MakeSqlLiteral(c.row, 1)), c.literal);
    }
}

// A text whose line breaks are mixed keeps each unchanged line's own break through the dialog;
// a line end chosen in the dialog is written for every break.
TEST_F(CellTextTest, DataEditKeepsMixedLineBreaksUnlessALineEndIsChosen) {
    struct Case {
        const char* name;
        int choose; // the line end chosen in the list, or 0
        const WCHAR* written;
    } cases[] = {
        {"first line edited", 0, u"xa\r\nb\nc"},
        {"LF chosen", LINE_FEED_LF, u"xa\nb\nc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Model().SetCellText(3, 1, u"a\r\nb\nc", -1), 0);
        DataEdit(3, 1, [&](CDataEditDlg& dlg) {
            dlg.GetEditCtrl().InsertText(u"x", FALSE);
            if (c.choose) {
                auto* list = dynamic_cast<CComboBox*>(dlg.GetDlgItem(IDC_DATAEDIT_LINEEND));
                ASSERT_NE(list, nullptr);
                for (int i = 0; i < list->GetCount(); i++)
                    if (int(list->GetItemData(i)) == c.choose)
                        list->SetCurSel(i);
                dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DATAEDIT_LINEEND, CBN_SELENDOK),
                                reinterpret_cast<LPARAM>(list->m_hWnd));
            }
            PressOk(dlg);
        });
        EXPECT_EQ(Text(3, 1), std::u16string(c.written));
    }
}

// A text the column refuses is not lost with the dialog: it opens again on that text, with the
// line end chosen and the undo of what was typed, and the mended text is written back.
TEST_F(CellTextTest, DataEditOpensAgainOnARefusedText) {
    Grid().ClearSelection(TRUE);
    Grid().SetCursorCell(3, 2); // code varchar(10) holds 'fig'
    int openings = 0;
    std::u16string reopened;
    int reopenedLineEnd = -1;
    QObject guard; // the timer goes with this test, never into a later dialog
    QTimer poll(&guard);
    QObject::connect(&poll, &QTimer::timeout, &guard, [&] {
        CDataEditDlg* dlg = OpenDataEditDlg();
        if (!dlg || dlg->GetWidget()->property("qvTestSeen").toBool())
            return; // no dialog, or one already handled that is still closing
        dlg->GetWidget()->setProperty("qvTestSeen", true);
        CEditCtrl& edit = dlg->GetEditCtrl();
        if (++openings == 1) {
            edit.GetEditData()->MoveCursorTo(0, 3);
            edit.InsertText(u"12345678", FALSE); // eleven characters
            dlg->SendDlgItemMessage(IDC_DATAEDIT_LINEEND, CB_SETCURSEL, 1, 0); // LF
            dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DATAEDIT_LINEEND, CBN_SELENDOK),
                             LPARAM(dlg->GetDlgItem(IDC_DATAEDIT_LINEEND)->m_hWnd));
        } else if (openings == 2) {
            reopened = edit.GetEditData()->GetAllText().str();
            reopenedLineEnd = dlg->GetLineEndType();
            edit.Undo();
            edit.InsertText(u"1234567", FALSE);
        } else {
            dlg->PostMessage(WM_DATAEDIT_CANCEL, 0, 0);
            return;
        }
        dlg->PostMessage(WM_DATAEDIT_OK, 0, 0);
    });
    poll.start(10);
    m_tableView->OnCmdMsg(ID_DATA_EDIT, CN_COMMAND, nullptr, nullptr);
    poll.stop();
    std::vector<std::string> refusals;
    for (const Box& b : m_boxes)
        if (b.caption == "Error" && b.text.rfind("カラム", 0) == 0)
            refusals.push_back(b.text);
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_EQ(refusals[0], "カラム\"code\"に入力できるのは10文字までです。(入力された値は11文字)");
    EXPECT_EQ(openings, 2) << "opened again once, and closed by OK on a text that fits";
    EXPECT_EQ(reopened, u"fig12345678") << "the refused text, not the cell's";
    EXPECT_EQ(reopenedLineEnd, 2) << "the line end chosen before";
    EXPECT_EQ(Text(2, 3), u"fig1234567");
}

// numeric(12,2) is a number: summed exactly to its scale, sorted by value, drawn right-aligned.
TEST_F(CellTextTest, NumericColumnsAreNumbers) {
    EXPECT_EQ(Model().IsTextCell(0, 4), 0) << "a number: right-aligned, summed, sorted by value";
    EXPECT_EQ(Model().GetColDecimals(4), 2);
    EXPECT_EQ(Model().GetColDecimals(2), 0);
    EXPECT_EQ(Model().CalcSelectionStatistics(GRID_CALC_SUM, 4, 0, 4, 3).str(), u"合計:19.10");
    int key = 4, dir = 1;
    Model().SortData(&key, &dir, 1);
    std::vector<std::u16string> order;
    for (int r = 0; r < Model().GetRowCount(); r++)
        order.push_back(Text(r, 4));
    EXPECT_EQ(order, (std::vector<std::u16string>{u"0.10", u"9.00", u"10.00", u""}));
}

// The program's colours as they stand in a fresh profile, for one test; then the fixture's again.
struct DefaultSettings {
    AppSettings saved = g_settings;
    DefaultSettings() { LoadSettings(); }
    ~DefaultSettings() { g_settings = saved; }
};

// A NULL cell is clearly darker than a '' cell beside it, unchanged and changed alike, in the
// program's default colours; the '' cells keep the colours of their state.
TEST_F(CellTextTest, NullCellsAreToldFromEmptyStringCellsUnchangedAndChanged) {
    DefaultSettings defaults;
    m_doc->UpdateAllViews(nullptr, HINT_OPTIONS_CHANGED);
    auto probe = [&](int row, int col) {
        CRect r;
        Grid().GetCellRect(col, row, &r);
        Grid().UpdateWindow();
        const QImage* img = qvwnd::SurfaceImage(&Grid());
        QRgb px = img ? img->pixel(r.right - 3, r.bottom - 3) : 0;
        return RGB(qRed(px), qGreen(px), qBlue(px));
    };
    auto expectClearlyDarker = [](COLORREF null, COLORREF empty) {
        for (int shift : {0, 8, 16}) {
            SCOPED_TRACE("component at bit " + std::to_string(shift));
            EXPECT_LE(int((null >> shift) & 0xFF) + 24, int((empty >> shift) & 0xFF))
                << std::hex << "NULL " << null << ", '' " << empty;
        }
    };
    const COLORREF* colour = g_settings.GRID_COLOR;
    Grid().ClearSelection(TRUE);
    Grid().SetCursorCell(0, 0); // the cursor's frame away from the cells probed
    // Row 0 holds '' in code (column 3), row 1 NULL.
    ASSERT_TRUE(Model().IsExplicitEmpty(0, 3));
    ASSERT_TRUE(Model().IsNull(1, 3));
    EXPECT_EQ(probe(0, 3), colour[GRID_COLOR_BG]);
    expectClearlyDarker(probe(1, 3), probe(0, 3));

    // Row 2's code is emptied (NULL), row 3's set to the empty string.
    Grid().SetCellText(2, 3, u"", 0);
    Grid().SetCursorCell(3, 3);
    m_tableView->OnCmdMsg(ID_SET_BLANK_STR, CN_COMMAND, nullptr, nullptr);
    Grid().SetCursorCell(0, 0);
    ASSERT_TRUE(Model().IsCellModified(2, 3) && Model().IsNull(2, 3));
    ASSERT_TRUE(Model().IsCellModified(3, 3) && Model().IsExplicitEmpty(3, 3));
    EXPECT_EQ(probe(3, 3), colour[GRID_COLOR_UPDATE]);
    expectClearlyDarker(probe(2, 3), probe(3, 3));
}
