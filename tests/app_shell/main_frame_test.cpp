// The main frame: status panes, tool bar, title, the summary-type menu and the keys.
#include <QCoreApplication>
#include <QFont>
#include <QLabel>
#include <QToolBar>
#include <QToolButton>

#include "app/AppGlobals.h"
#include "app/CAcceleratorDlg.h"
#include "app/CMainFrame.h"
#include "app_shell_support.h"
#include "platform/framework/CDocument.h"
#include "platform/framework/CMenu.h"
#include "platform/window/placement.h"
#include "res/resource_frame.h"
#include "tableedit/AppSettings.h"

namespace {

class MainFrameTest : public AppShellTest {
protected:
    void SetUp() override {
        AppShellTest::SetUp();
        ASSERT_TRUE(Start({"LOGON=" + QvConn()}));
        ASSERT_NE(Frame(), nullptr);
    }
    static std::string QvConn() { return ServerConnectString().ToUtf8(); }

    // Closes the program (as at exit) and starts it again on the same profile.
    void Restart() {
        Stop();
        m_app.reset();
        m_app = std::make_unique<CQuorvinApp>();
        ASSERT_TRUE(Start({"LOGON=" + QvConn()}));
        ASSERT_NE(Frame(), nullptr);
    }
    static CRect WindowRect(CWnd* wnd) {
        CRect r;
        wnd->GetWindowRect(&r);
        return r;
    }
    static CRect WorkArea() {
        RECT area{};
        EXPECT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0));
        return CRect(area);
    }

    // A right click at a screen point, as the frame receives it.
    void RightClickAt(POINT p) {
        Frame()->SendMessage(WM_CONTEXTMENU, WPARAM(Frame()->m_hWnd), MAKELPARAM(p.x, p.y));
        QCoreApplication::processEvents();
    }
};

TEST_F(MainFrameTest, StatusPanesAndToolBarAreThoseOfTheFrame) {
    CStatusBar* bar = Frame()->GetStatusBar();
    const UINT panes[] = {ID_SEPARATOR,          ID_INDICATOR_GRID_CALC, ID_INDICATOR_CONNECT,
                          ID_INDICATOR_DATALOCK, ID_INDICATOR_CAPS,      ID_INDICATOR_NUM};
    ASSERT_EQ(bar->GetCount(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(bar->GetItemID(i), panes[i]) << "pane " << i;
    const int widths[] = {120, 150, 60};
    for (int i = 1; i <= 3; ++i) {
        UINT id, style;
        int width;
        bar->GetPaneInfo(i, id, style, width);
        EXPECT_EQ(width, widths[i - 1]) << "pane " << i;
    }

    CToolBar* tools = Frame()->GetToolBar();
    const UINT buttons[] = {
        32776,        32772,        0, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, 0,
        ID_EDIT_UNDO, ID_EDIT_REDO, 0, 32775,       32787,        32773,         0,
        ID_COL_WIDTH};
    ASSERT_EQ(tools->GetCount(), 15);
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(tools->GetItemID(i), buttons[i]) << "button " << i;

    g_selectionSummaryText = u"合計: 42";
    Settle();
    EXPECT_EQ(bar->GetPaneText(1), CString(u"合計: 42"));
    EXPECT_EQ(bar->GetPaneText(2), g_connectText);
    // No window handles the column-width command, so its button is disabled.
    EXPECT_FALSE(tools->IsButtonEnabled(tools->CommandToIndex(ID_COL_WIDTH)));
}

// A summary wider than the pane widens the pane, so no digit of it is cut; a shorter one later
// leaves the pane as wide as it became.
TEST_F(MainFrameTest, SummaryPaneHoldsTheWholeSummary) {
    CStatusBar* bar = Frame()->GetStatusBar();
    const CString wide = u"合計:195,665,166.446123";
    ASSERT_GT(bar->TextWidth(wide), 120);
    g_selectionSummaryText = wide;
    Settle();
    EXPECT_EQ(bar->GetPaneText(1), wide);
    UINT id, style;
    int width;
    bar->GetPaneInfo(1, id, style, width);
    EXPECT_GE(width, bar->TextWidth(wide));
    bool found = false;
    for (QLabel* label : bar->GetWidget()->findChildren<QLabel*>()) {
        if (label->text() != QString::fromUtf16(wide.GetString()))
            continue;
        found = true;
        EXPECT_GE(label->contentsRect().width(), label->fontMetrics().horizontalAdvance(label->text()));
    }
    EXPECT_TRUE(found);
    g_selectionSummaryText = u"合計: 1";
    Settle();
    int after;
    bar->GetPaneInfo(1, id, style, after);
    EXPECT_EQ(after, width);
    g_selectionSummaryText = u"";
}

// Data in the panes (a summary's extreme value, a cell's original text) shows on one line: the
// bar keeps its height, a long value ends in an ellipsis within a third of the bar, and the
// panes after it stay on the bar.
TEST_F(MainFrameTest, LongOrMultiLineDataInThePanesKeepsTheBarsHeightAndItsPanes) {
    CStatusBar* bar = Frame()->GetStatusBar();
    QWidget* widget = bar->GetWidget();
    const int height = widget->height();
    CString value(u"最大値:");
    for (int i = 0; i < 300; ++i)
        value += u"{\"k\": 1}";
    value += u"\r\n二行目\n三行目";
    g_selectionSummaryText = value;
    Settle();
    EXPECT_EQ(bar->GetPaneText(1), value) << "the pane keeps the whole text";
    UINT id, style;
    int width;
    bar->GetPaneInfo(1, id, style, width);
    CRect rc;
    bar->GetClientRect(&rc);
    EXPECT_LE(width, rc.Width() / 3);
    const QList<QLabel*> labels = widget->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    ASSERT_GE(labels.size(), 4);
    for (QLabel* label : labels)
        EXPECT_LE(label->geometry().right(), widget->width()) << label->text().toStdString();
    const QString shown = labels[1]->text();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("最大値:{")));
    EXPECT_TRUE(shown.endsWith(QChar(0x2026)) || shown.endsWith(QLatin1String("...")))
        << shown.toStdString();
    EXPECT_FALSE(shown.contains(QLatin1Char('\n')));

    g_selectionSummaryText = u"最大値:一\r\n二\n三\r四"; // the pane stays as wide as it became
    Settle();
    EXPECT_EQ(labels[1]->text(), QStringLiteral("最大値:一\u21B5二\u21B5三\u21B5四"));
    // A larger font measures the texts again: what is shown still fits its pane.
    QFont larger = widget->font();
    larger.setPixelSize(3 * widget->fontMetrics().height());
    widget->setFont(larger);
    Settle();
    EXPECT_LE(labels[1]->fontMetrics().horizontalAdvance(labels[1]->text()),
              labels[1]->contentsRect().width());
    widget->setFont(QFont());
    Settle();
    Frame()->RecalcLayout();
    Settle();
    EXPECT_EQ(widget->height(), height);
    g_selectionSummaryText = u"";
    Settle();
}

// A connection text wider than its pane (a socket folder as the host) widens the pane, so
// the database at its end is read in full.
TEST_F(MainFrameTest, ConnectionPaneHoldsTheWholeConnectionText) {
    CStatusBar* bar = Frame()->GetStatusBar();
    const CString before = g_connectText;
    const CString wide = u"postgres@/var/run/postgresql:5432.quorvin_demo(SSL)";
    ASSERT_GT(bar->TextWidth(wide), 150);
    g_connectText = wide;
    Settle();
    int index = bar->CommandToIndex(ID_INDICATOR_CONNECT);
    ASSERT_GE(index, 0);
    EXPECT_EQ(bar->GetPaneText(index), wide);
    UINT id, style;
    int width;
    bar->GetPaneInfo(index, id, style, width);
    EXPECT_GE(width, bar->TextWidth(wide));
    g_connectText = before;
    Settle();
}

// The panes made anew keep the message pane's text (it went blank until the next menu).
TEST_F(MainFrameTest, EndPaneFollowsTheSetting) {
    const CString message = Frame()->GetMessageText();
    ASSERT_FALSE(message.IsEmpty());
    g_settings.END_KEY_LIKE_EXCEL = 1;
    Frame()->ResetIndicators();
    ASSERT_EQ(Frame()->GetStatusBar()->GetCount(), 7);
    EXPECT_EQ(Frame()->GetStatusBar()->GetItemID(6), UINT(ID_INDICATOR_END));
    Settle();
    EXPECT_TRUE(Frame()->GetStatusBar()->GetPaneText(6).IsEmpty());
    EXPECT_EQ(Frame()->GetMessageText(), message);
    g_settings.END_KEY_LIKE_EXCEL = 0;
    Frame()->ResetIndicators();
    EXPECT_EQ(Frame()->GetStatusBar()->GetCount(), 6);
    Settle();
    EXPECT_EQ(Frame()->GetMessageText(), message);
}

TEST_F(MainFrameTest, SummaryMenuOpensOnTheStatusBarOnlyAndSetsTheType) {
    std::vector<UINT> checked;
    int shown = 0;
    SetTrackPopupMenuHook([&](HMENU menu, UINT, POINT, HWND) -> UINT {
        ++shown;
        checked.clear();
        for (UINT id = ID_GRID_CALC_SUM; id <= ID_GRID_CALC_NONE; ++id)
            if (GetMenuState(menu, id, MF_BYCOMMAND) & MF_CHECKED)
                checked.push_back(id);
        return ID_GRID_CALC_AVERAGE;
    });
    g_settings.GRID_CALC_TYPE = 0;
    CRect client;
    Frame()->GetWindowRect(&client);
    RightClickAt(POINT{client.left + 5, client.top + 40}); // the menu bar and tool bar area
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(g_settings.GRID_CALC_TYPE, 0);

    CRect bar;
    Frame()->GetStatusBar()->GetWindowRect(&bar);
    RightClickAt(POINT{(bar.left + bar.right) / 2, (bar.top + bar.bottom) / 2});
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(checked, std::vector<UINT>{ID_GRID_CALC_SUM});
    EXPECT_EQ(g_settings.GRID_CALC_TYPE, 1);

    RightClickAt(POINT{bar.left + 2, bar.top + 2});
    EXPECT_EQ(checked, std::vector<UINT>{ID_GRID_CALC_AVERAGE});

    // A stored type outside 0 to 4 checks nothing.
    g_settings.GRID_CALC_TYPE = 9;
    RightClickAt(POINT{bar.left + 2, bar.top + 2});
    EXPECT_TRUE(checked.empty());
}

TEST_F(MainFrameTest, TitleIsTheConnectionAndTheDocument) {
    CDocument* doc = Frame()->GetActiveDocument();
    ASSERT_NE(doc, nullptr);
    doc->SetTitle(u"社員");
    Settle();
    CString title;
    Frame()->GetWindowText(title);
    EXPECT_EQ(title, g_connectText + u" - 社員");
    doc->SetTitle(u"");
    Settle();
    Frame()->GetWindowText(title);
    EXPECT_EQ(title, g_connectText);
}

TEST_F(MainFrameTest, DefaultKeysAreTheFramesAccelerators) {
    HACCEL table = Frame()->m_hAccelTable;
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table, Frame()->GetKeyAssignmentTable());
    EXPECT_EQ(CopyAcceleratorTableW(table, nullptr, 0), 17);
    struct Row {
        const char* name;
        UINT vk;
        BOOL alt, ctrl, shift;
        int cmd;
    };
    // clang-format off
    const Row rows[] = {
        {"Ctrl+C",       'C',       FALSE, TRUE,  FALSE, ID_EDIT_COPY},
        {"Ctrl+INSERT",  VK_INSERT, FALSE, TRUE,  FALSE, ID_EDIT_COPY},
        {"Shift+DELETE", VK_DELETE, FALSE, FALSE, TRUE,  ID_EDIT_CUT},
        {"Alt+BACK",     VK_BACK,   TRUE,  FALSE, FALSE, ID_EDIT_UNDO},
        {"F3",           VK_F3,     FALSE, FALSE, FALSE, 32794},
        {"Shift+F3",     VK_F3,     FALSE, FALSE, TRUE,  32795},
        {"Alt+F3",       VK_F3,     TRUE,  FALSE, FALSE, 32940},
        {"Ctrl+Shift+C", 'C',       FALSE, TRUE,  TRUE,  -1},
    };
    // clang-format on
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(MatchAccelerator(table, r.vk, r.alt, r.ctrl, r.shift), r.cmd);
    }
    // The assignment comes from the profile: a count of 0 leaves no shortcut at all.
    m_app->WriteProfileInt(u"ACCELERATOR", u"ACCEL_CNT", 0);
    Frame()->ApplyKeyAssignment();
    EXPECT_EQ(Frame()->m_hAccelTable, Frame()->GetKeyAssignmentTable());
    EXPECT_EQ(CopyAcceleratorTableW(Frame()->m_hAccelTable, nullptr, 0), 0);
    EXPECT_EQ(MatchAccelerator(Frame()->m_hAccelTable, 'C', FALSE, TRUE, FALSE), -1);
}

TEST_F(MainFrameTest, MenuItemsShowTheirAssignedKeysAfterATab) {
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendMenu(MF_STRING, ID_EDIT_COPY, u"コピー(&C)");
    menu.AppendMenu(MF_STRING | MF_GRAYED, ID_EDIT_UNDO, u"元に戻す(&U)\tCtrl+Q");
    menu.AppendMenu(MF_SEPARATOR, 0, nullptr);
    menu.AppendMenu(MF_STRING, ID_COL_WIDTH, u"列幅\tF9");
    menu.AppendMenu(MF_STRING, 32794, u"次を検索");
    Frame()->UpdateMenuKeyText(&menu);
    struct Row {
        int pos;
        const WCHAR* text;
    };
    // clang-format off
    const Row rows[] = {
        {0, u"コピー(&C)\tCtrl+C, Ctrl+INSERT"},
        {1, u"元に戻す(&U)\tCtrl+Z, Alt+BACK"},
        {3, u"列幅"}, // no key of its own: the old key text goes
        {4, u"次を検索\tF3"},
    };
    // clang-format on
    for (const Row& r : rows) {
        SCOPED_TRACE(r.pos);
        WCHAR text[128] = {};
        GetMenuStringW(menu.m_hMenu, UINT(r.pos), text, 128, MF_BYPOSITION);
        EXPECT_EQ(CString(text), CString(r.text));
    }
    EXPECT_TRUE(GetMenuState(menu.m_hMenu, 1, MF_BYPOSITION) & MF_GRAYED);
    EXPECT_EQ(GetMenuItemID(menu.m_hMenu, 1), UINT(ID_EDIT_UNDO));
}

TEST_F(MainFrameTest, KeyAssignmentDialogChangesTheKeysOnlyOnOk) {
    struct Row {
        const char* name;
        int answer;
        int f9Command;
        int storedCount;
    };
    const Row rows[] = {{"cancel", IDCANCEL, -1, -1}, {"ok", IDOK, ID_COL_WIDTH, 18}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        int shown = 0;
        m_onDialog = [&](CDialog* dlg) {
            auto* keys = dynamic_cast<CAcceleratorDlg*>(dlg);
            ASSERT_NE(keys, nullptr);
            ++shown;
            EXPECT_EQ(keys->m_accel.GetCount(), 17); // a copy of the frame's keys
            keys->m_accel.AssignAccelKey(ID_COL_WIDTH, u"F9");
            keys->EndDialog(r.answer);
        };
        Frame()->SendMessage(WM_COMMAND, ID_KEY_ASSIGN, 0);
        m_onDialog = nullptr;
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(MatchAccelerator(Frame()->m_hAccelTable, VK_F9, FALSE, FALSE, FALSE),
                  r.f9Command);
        EXPECT_EQ(int(m_app->GetProfileInt(u"ACCELERATOR", u"ACCEL_CNT", -1)), r.storedCount);
    }
}

// A first start (no place stored) opens the window at two thirds of the work area, at least
// 1024 x 700 where the area allows, centred; that size holds the whole tool bar and every status
// pane with its whole text.
TEST_F(MainFrameTest, FirstStartOpensLargeEnoughForTheToolBarAndEveryPane) {
    const CRect area = WorkArea();
    const int width = std::min(area.Width(), std::max(area.Width() * 2 / 3, 1024));
    const int height = std::min(area.Height(), std::max(area.Height() * 2 / 3, 700));
    const CRect shown = WindowRect(Frame());
    EXPECT_EQ(shown.Width(), width);
    EXPECT_EQ(shown.Height(), height);
    EXPECT_EQ(shown.left, area.left + (area.Width() - width) / 2);
    EXPECT_EQ(shown.top, area.top + (area.Height() - height) / 2);

    // The test screen is smaller than most: the window is made as large as a first start makes
    // it on a screen of 1536 x 1050 or less (the least it is given).
    Frame()->MoveWindow(shown.left, shown.top, 1024, 700);
    Settle();
    auto* tools = qobject_cast<QToolBar*>(Frame()->GetToolBar()->GetWidget());
    ASSERT_NE(tools, nullptr);
    auto* more = tools->findChild<QToolButton*>("qt_toolbar_ext_button");
    EXPECT_TRUE(!more || !more->isVisible()) << "the tool bar overflows into its » button";
    for (QAction* action : tools->actions()) {
        if (action->isSeparator())
            continue;
        QWidget* button = tools->widgetForAction(action);
        EXPECT_TRUE(button && button->isVisible()) << action->text().toStdString();
    }

    g_settings.DATA_LOCK = 1; // the pane shows its text only over a locked table: measure it
    CStatusBar* bar = Frame()->GetStatusBar();
    QWidget* panes = bar->GetWidget();
    for (QLabel* label : panes->findChildren<QLabel*>()) {
        SCOPED_TRACE(label->text().toStdString());
        const int need = label->fontMetrics().horizontalAdvance(label->text());
        EXPECT_LE(label->geometry().right(), panes->width() - 1) << "cut at the bar's edge";
        EXPECT_GE(label->width(), need);
        EXPECT_FALSE(label->text().endsWith(QChar(0x2026))) << "the pane's own text is elided";
    }
    const int lockPane = bar->CommandToIndex(ID_INDICATOR_DATALOCK);
    ASSERT_GE(lockPane, 0);
    UINT id, style;
    int lockWidth;
    bar->GetPaneInfo(lockPane, id, style, lockWidth);
    EXPECT_GE(lockWidth, bar->TextWidth(u"Data Lock"));
    g_settings.DATA_LOCK = 0;
}

// The next start opens the window where the user left it: the same rectangle, maximised again
// when it was, with the rectangle it had before kept for restoring.
TEST_F(MainFrameTest, NextStartOpensWhereTheUserLeftTheWindow) {
    struct Row {
        const char* name;
        bool maximise;
    };
    const Row rows[] = {{"moved and sized", false}, {"maximised", true}};
    const CRect area = WorkArea();
    const CRect left(area.left + 25, area.top + 35, area.left + 25 + 700, area.top + 35 + 500);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Frame()->MoveWindow(left.left, left.top, left.Width(), left.Height());
        if (r.maximise)
            Frame()->ShowWindow(SW_MAXIMIZE);
        Settle();
        Restart();
        Settle();
        EXPECT_EQ(bool(Frame()->IsZoomed()), r.maximise);
        if (r.maximise)
            Frame()->ShowWindow(SW_RESTORE);
        Settle();
        EXPECT_EQ(WindowRect(Frame()), left);
    }
}

// A window left where this screen does not reach (another monitor, a larger screen) opens whole
// on this one, as large as the screen allows.
TEST_F(MainFrameTest, APlaceOffTheScreenIsBroughtOntoIt) {
    const CRect area = WorkArea();
    Frame()->MoveWindow(area.right + 3000, area.top - 2000, area.Width() + 500, 300);
    Settle();
    Restart();
    Settle();
    const CRect shown = WindowRect(Frame());
    EXPECT_EQ(shown.Width(), area.Width());
    EXPECT_EQ(shown.Height(), 300);
    // (Where exactly the corner goes is the window system's: it keeps the frame on the screen.)
    EXPECT_TRUE(area.PtInRect(shown.TopLeft()))
        << shown.left << "," << shown.top << " outside the work area";
}

} // namespace
