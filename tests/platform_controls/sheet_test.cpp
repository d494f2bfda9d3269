// Property sheets: pages made when first shown, values taken when a page is left and on OK.
#include <QApplication>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/controls/CDataExchange.h"
#include "platform/controls/CPropertySheet.h"
#include "platform/controls/CStatic.h"
#include "tests/platform_controls/test_support.h"

namespace {

// Tests property sheets, and with the same small template the tab order and resizing of plain
// dialogs. The template has an edit 300 and a check box 301, which NumberPage binds to two ints
// while counting the calls it gets. DoModal does not return until the sheet closes, so the sheet
// tests schedule their steps on a timer that fires in its event loop. The steps store what they
// see in local flags, which are checked after DoModal returns. The dialog tests run modeless and
// need no timer.
DialogTemplate MakePageTemplate(const char16_t* caption, int cy) {
    DialogTemplate t;
    t.style = WS_CHILD | WS_CAPTION | DS_SETFONT;
    t.cx = 150;
    t.cy = short(cy);
    t.caption = caption;
    t.Add(300, WC_EDITW, u"", WS_VISIBLE | WS_TABSTOP | WS_BORDER, 10, 10, 60, 12);
    t.Add(301, WC_BUTTONW, u"有効", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 10, 30, 60, 10);
    return t;
}

class NumberPage : public CPropertyPage {
public:
    NumberPage(const char16_t* caption, int cy) : CPropertyPage(MakePageTemplate(caption, cy)) {}
    int m_value = 0;
    int m_flag = 0;
    int inits = 0, oks = 0, cancels = 0;
    BOOL OnInitDialog() override {
        ++inits;
        return CPropertyPage::OnInitDialog();
    }
    // The same calls serve both directions: they fill the controls from the members and read them
    // back. Text in 300 that is not an int makes the reading fail, and the sheet then keeps the
    // page.
    void DoDataExchange(CDataExchange* dx) override {
        DDX_Text(dx, 300, m_value);
        DDX_Check(dx, 301, m_flag);
    }
    // Only counts and does not call the base class, so the values the tests see come from the data
    // exchange and not from here.
    void OnOK() override { ++oks; }
    void OnCancel() override { ++cancels; }
};

QTabBar* TabsOf(CPropertySheet& sheet) {
    return sheet.GetClientWidget()->findChild<QTabBar*>();
}

TEST(PropertySheet, PagesAreMadeWhenShownAndGiveTheirValuesOnOk) {
    // Answers the message box of the refused page change at once; the count checked below shows
    // that just one box came up in the whole run.
    BoxRecorder boxes;
    NumberPage setup(u"設定", 80), grid(u"グリッド", 120);
    setup.m_value = 3;
    grid.m_value = 7;
    CPropertySheet sheet(u"オプション");
    // Has to be set before DoModal builds the sheet. The cancel test leaves the flag alone and
    // finds the Apply button.
    sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
    sheet.AddPage(&setup);
    sheet.AddPage(&grid);
    // These start as false, so the checks after DoModal also fail if the steps never ran.
    bool gridMadeLate = false, refusedStays = false, applyMissing = false;
    QString tabText;
    QObject steps; // a timer not yet fired is dropped with this scope
    QTimer::singleShot(1, &steps, [&] {
        QTabBar* tabs = TabsOf(sheet);
        ASSERT_NE(tabs, nullptr);
        tabText = tabs->tabText(1);
        applyMissing = sheet.GetDlgItem(ID_APPLY_NOW) == nullptr;
        // Must be read before the first tab change, since showing the second page creates its
        // window.
        gridMadeLate = setup.m_hWnd != nullptr && grid.m_hWnd == nullptr;
        setup.SetDlgItemText(300, u"abc");
        tabs->setCurrentIndex(1); // refused: the shown page's int does not parse
        // The tab bar has already been told to move to 1, so both it and the sheet's own index
        // must be back at 0.
        refusedStays = sheet.GetActiveIndex() == 0 && tabs->currentIndex() == 0;
        setup.SetDlgItemText(300, u"12");
        tabs->setCurrentIndex(1);
        grid.CheckDlgButton(301, BST_CHECKED);
        grid.SetDlgItemText(300, u"99");
        // Sends the command the OK button would send. The grid page is still showing, so its 99
        // and its check mark are read now, while the 12 belongs to a page already left.
        sheet.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_TRUE(gridMadeLate);
    EXPECT_TRUE(refusedStays);
    EXPECT_TRUE(applyMissing);
    EXPECT_EQ(tabText, QString::fromUtf8("グリッド"));
    EXPECT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(setup.m_value, 12);
    EXPECT_EQ(grid.m_value, 99);
    EXPECT_EQ(grid.m_flag, 1);
    EXPECT_EQ(setup.oks, 1);
    EXPECT_EQ(grid.oks, 1);
    // One creation for the page, even though it was first refused and then shown.
    EXPECT_EQ(grid.inits, 1);
    EXPECT_EQ(setup.m_hWnd, nullptr);
}

TEST(PropertySheet, CancelLeavesTheValuesAndTellsTheMadePages) {
    NumberPage setup(u"設定", 80), grid(u"グリッド", 80);
    setup.m_value = 3;
    CPropertySheet sheet(u"オプション");
    sheet.AddPage(&setup);
    sheet.AddPage(&grid);
    bool hasApply = false;
    QObject steps; // a timer not yet fired is dropped with this scope
    QTimer::singleShot(1, &steps, [&] {
        hasApply = sheet.GetDlgItem(ID_APPLY_NOW) != nullptr;
        // The 50 stays in the edit only: cancelling must not run the exchange, so m_value keeps
        // its 3.
        setup.SetDlgItemText(300, u"50");
        // The key goes to the edit that belongs to the page, so Escape has to find its way from a
        // page's control to the sheet.
        QTest::keyClick(setup.GetDlgItem(300)->GetWidget(), Qt::Key_Escape);
    });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    EXPECT_TRUE(hasApply);
    EXPECT_EQ(setup.m_value, 3);
    EXPECT_EQ(setup.cancels, 1);
    EXPECT_EQ(grid.cancels, 0) << "a page never shown was never made";
}

TEST(TabOrder, ARunTimeChildGoesRightAfterTheGivenControl) {
    DialogTemplate t = MakePageTemplate(u"t", 80);
    // The page template describes a child window; here it has to stand as a window of its own.
    t.style = WS_POPUP | WS_CAPTION;
    t.Add(IDOK, WC_BUTTONW, u"OK", WS_VISIBLE | WS_TABSTOP, 80, 50, 40, 14);
    RecordingDlg dlg;
    ASSERT_TRUE(dlg.CreateIndirect(t));
    ShowActive(dlg);
    CStatic extra;
    ASSERT_TRUE(
        extra.Create(u"extra", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 30, 10), &dlg, 400));
    // The new control is created after 300, 301 and OK. Moving it must give 300, extra, 301, OK,
    // and the two neighbour checks below cover both sides of it.
    ASSERT_TRUE(PlaceAfterInTabOrder(extra, dlg.GetDlgItem(300)));
    EXPECT_EQ(dlg.GetDlgItem(300)->GetWindow(GW_HWNDNEXT), &extra);
    EXPECT_EQ(extra.GetWindow(GW_HWNDNEXT), dlg.GetDlgItem(301));
    dlg.GetDlgItem(300)->SetFocus();
    // The window order alone is not enough: a real Tab key shows that Qt's focus chain was changed
    // along with it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), extra.GetWidget());
    dlg.DestroyWindow();
}

TEST(DialogLayout, SizeChangesReachOnSize) {
    class LayoutDlg : public RecordingDlg {
    public:
        void OnSize(UINT type, int cx, int cy) override {
            CDialog::OnSize(type, cx, cy);
            // The move is left out when control 301 is not found, so a size message without the
            // control does no harm.
            if (CWnd* ok = GetDlgItem(301))
                ok->MoveWindow(cx - 70, cy - 30, 60, 20);
        }
    } dlg;
    DialogTemplate t = MakePageTemplate(u"t", 80);
    t.style = WS_POPUP | WS_CAPTION | WS_THICKFRAME;
    ASSERT_TRUE(dlg.CreateIndirect(t));
    ShowActive(dlg);
    dlg.GetWidget()->resize(400, 300);
    CRect client, rc;
    dlg.GetClientRect(&client);
    dlg.GetDlgItem(301)->GetWindowRect(&rc);
    // GetWindowRect gives screen coordinates, while the button was placed in client ones. With a
    // client area of 400 by 300 the button is expected at 330, 270.
    dlg.ScreenToClient(&rc);
    EXPECT_EQ(rc.left, client.right - 70);
    EXPECT_EQ(rc.top, client.bottom - 30);
    dlg.DestroyWindow();
}

} // namespace
