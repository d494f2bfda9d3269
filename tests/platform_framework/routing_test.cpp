// Command routing, update-UI of menus, tool bar and status panes, popups and accelerators.
#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/framework/CMenu.h"
#include "platform/framework/accel.h"
#include "platform/framework/resources.h"
#include "test_classes.h"

namespace {

// Checks how commands find their handlers and how menus, tool bar, status panes, popups and
// accelerators follow the state of those handlers. The tests change flags in State(), trigger an
// update by a message, an idle call or a real event loop, and then read the control back. Handlers
// that run leave entries in State().log, which is compared as a whole, so an extra or repeated
// call fails too. Input is sent as Qt events or window messages, and anything posted needs the
// event loop to run before its effect is checked.
std::vector<std::string> Logged(std::initializer_list<const char*> items) {
    std::vector<std::string> out;
    for (const char* s : items)
        out.emplace_back(s);
    return out;
}

// Takes the popup at position 0 of the frame's menu bar. The handle belongs to that menu, so
// callers do not destroy it.
HMENU FilePopup(CFrameWnd* frame) {
    return GetSubMenu(frame->GetMenu()->GetSafeHmenu(), 0);
}

// sendEvent delivers at once but still passes through the application's event filters, so a key
// can be taken before the target sees it and the result can be checked straight after.
void SendKey(QWidget* target, int key, Qt::KeyboardModifiers mods, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(target, &release);
}

} // namespace

TEST_F(FrameworkTest, CommandsRouteViewThenDocumentThenFrameThenApplication) {
    TestFrame* frame = OpenFrame();
    ASSERT_NE(frame, nullptr);
    struct Row {
        UINT id;
        const char* handler;
    };
    // Each id has its handler in a different place along the route, and the log must hold that one
    // entry alone.
    const Row rows[] = {{CMD_ALL, "view 40010"},
                        {CMD_DOC, "doc 40011"},
                        {CMD_FRAME, "frame 40012"},
                        {CMD_APP, "app 40013"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.handler);
        State().log.clear();
        frame->SendMessage(WM_COMMAND, row.id, 0);
        EXPECT_EQ(State().log, Logged({row.handler}));
    }
    State().log.clear();
    // A command nobody handles passes along the whole route and leaves no trace.
    frame->SendMessage(WM_COMMAND, CMD_NONE, 0);
    EXPECT_TRUE(State().log.empty());
}

TEST_F(FrameworkTest, CommandDisabledByItsUpdateHandlerDoesNotRun) {
    TestFrame* frame = OpenFrame();
    ASSERT_NE(frame, nullptr);
    State().allEnabled = FALSE;
    frame->SendMessage(WM_COMMAND, CMD_ALL, 0);
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(CMD_ALL, 1), 0); // as from an accelerator
    EXPECT_TRUE(State().log.empty());
    State().allEnabled = TRUE;
    // The same message as the one refused above now runs, so it was the flag that stopped it and
    // not the form of the message.
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(CMD_ALL, 1), 0);
    EXPECT_EQ(State().log, Logged({"view 40010"}));
}

TEST_F(FrameworkTest, MenuUpdateRunsWhenThePopupOpens) {
    TestFrame* frame = OpenFrame();
    ASSERT_NE(frame, nullptr);
    HMENU popup = FilePopup(frame);
    ASSERT_NE(popup, nullptr);
    State().allEnabled = FALSE;
    State().subEnabled = FALSE;
    // Sending the message by hand runs the updates without showing the menu, so the item states
    // can be read directly.
    frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), 0);

    // Comparing the masked state with grey asks for both bits, and comparing it with 0 asks for
    // neither, so a half-disabled item fails either way.
    const UINT grey = MF_GRAYED | MF_DISABLED;
    EXPECT_EQ(GetMenuState(popup, CMD_ALL, MF_BYCOMMAND) & grey, grey) << "disabled by the view";
    EXPECT_EQ(GetMenuState(popup, CMD_DOC, MF_BYCOMMAND) & grey, 0u) << "a handler exists";
    EXPECT_EQ(GetMenuState(popup, CMD_APP, MF_BYCOMMAND) & grey, 0u)
        << "the application handles it";
    EXPECT_EQ(GetMenuState(popup, CMD_NONE, MF_BYCOMMAND) & grey, grey) << "no handler anywhere";
    EXPECT_TRUE(GetMenuState(popup, CMD_CHECKED, MF_BYCOMMAND) & MF_CHECKED);
    CString text;
    frame->GetMenu()->GetSubMenu(0)->GetMenuString(CMD_CHECKED, text, MF_BYCOMMAND);
    EXPECT_EQ(text, CString(u"Checked now"));
    // The submenu is the last item and is looked up by position, as it is checked as a whole and
    // not by a command id.
    int subPos = GetMenuItemCount(popup) - 1;
    ASSERT_NE(GetSubMenu(popup, subPos), nullptr);
    EXPECT_EQ(GetMenuState(popup, subPos, MF_BYPOSITION) & grey, grey) << "the submenu as a whole";

    State().allEnabled = TRUE;
    State().subEnabled = TRUE;
    // A second opening must undo the greying, so the updates have to work in both directions.
    frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), 0);
    EXPECT_EQ(GetMenuState(popup, CMD_ALL, MF_BYCOMMAND) & grey, 0u);
    EXPECT_EQ(GetMenuState(popup, subPos, MF_BYPOSITION) & grey, 0u);
}

TEST_F(FrameworkTest, ToolBarAndStatusPanesUpdateAtIdle) {
    TestFrame* frame = OpenFrame();
    ASSERT_NE(frame, nullptr);
    State().allEnabled = FALSE;
    State().lockShown = FALSE;
    // Runs the idle work directly, without a message loop, so the buttons and panes are current
    // for the checks below.
    m_app->OnIdle(0);
    CToolBar& tool = frame->m_tool;
    EXPECT_FALSE(tool.IsButtonEnabled(tool.CommandToIndex(CMD_ALL)));
    EXPECT_TRUE(tool.IsButtonEnabled(tool.CommandToIndex(CMD_DOC)));
    EXPECT_TRUE(tool.IsButtonEnabled(tool.CommandToIndex(CMD_FRAME)));
    EXPECT_FALSE(tool.IsButtonEnabled(tool.CommandToIndex(CMD_NONE))) << "no handler: disabled";
    CStatusBar& status = frame->m_status;
    EXPECT_EQ(status.GetPaneText(status.CommandToIndex(PANE_CONN)), CString(u"user@host:5432.db"));
    int lock = status.CommandToIndex(PANE_LOCK);
    EXPECT_EQ(status.GetPaneText(lock), CString(u"Data Lock"));
    // The pane keeps its text while the lock is off; only the disabled style tells the two states
    // apart.
    EXPECT_TRUE(status.GetPaneStyle(lock) & SBPS_DISABLED);

    State().allEnabled = TRUE;
    State().lockShown = TRUE;
    m_app->OnIdle(0);
    EXPECT_TRUE(tool.IsButtonEnabled(tool.CommandToIndex(CMD_ALL)));
    EXPECT_FALSE(status.GetPaneStyle(lock) & SBPS_DISABLED);

    // A click on the button must go by the same route as a menu command and end in the frame's
    // handler.
    tool.ClickButton(tool.CommandToIndex(CMD_FRAME));
    EXPECT_EQ(State().log, Logged({"frame 40012"}));
}

TEST_F(FrameworkTest, MessagePaneShowsMenuPromptsAndTheIdleText) {
    TestFrame* frame = OpenFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetMessageText(), CString(u"レディ")) << "from the start";
    frame->SendMessage(WM_MENUSELECT, MAKEWPARAM(CMD_ALL, 0),
                       reinterpret_cast<LPARAM>(FilePopup(frame)));
    EXPECT_EQ(frame->GetMessageText(), CString(u"Does everything"));
    // Flags of 0xFFFF with a null menu are how Windows reports that the menu has closed, which
    // brings the idle text back.
    frame->SendMessage(WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    EXPECT_EQ(frame->GetMessageText(), CString(u"レディ"));
    frame->SetMessageText(u"Filter中");
    EXPECT_EQ(frame->GetMessageText(), CString(u"Filter中"));
}

TEST_F(FrameworkTest, ToolBarPromptsLastWhileThePointerIsOverTheBar) {
    TestFrame* frame = OpenFrame();
    ASSERT_NE(frame, nullptr);
    auto* bar = qobject_cast<QToolBar*>(frame->m_tool.GetWidget());
    ASSERT_NE(bar, nullptr);
    QAction* all = nullptr;
    // The action is found by its text because the test looks at the Qt tool bar underneath and not
    // at command indexes.
    for (QAction* a : bar->actions())
        if (a->text() == QStringLiteral("Everything"))
            all = a;
    ASSERT_NE(all, nullptr);
    // Emitting the signal stands for the pointer resting on the button, so no mouse movement is
    // needed.
    emit all->hovered();
    EXPECT_EQ(frame->GetMessageText(), CString(u"Does everything"));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(bar, &leave);
    EXPECT_EQ(frame->GetMessageText(), CString(u"レディ")) << "the pointer left the bar";
    // The prompt is put up again first. Otherwise the idle text from the leave event would still
    // be there and the check after the trigger would prove nothing.
    emit all->hovered();
    all->trigger();
    EXPECT_EQ(frame->GetMessageText(), CString(u"レディ")) << "the command has run";
}

TEST_F(FrameworkTest, PopupAlignsToThePointAndGivesThePaneBackItsIdleText) {
    TestFrame* frame = OpenFrame();
    ASSERT_NE(frame, nullptr);
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_TEST));
    struct Row {
        const char* name;
        UINT flags;
    };
    const Row rows[] = {{"top left at the point", TPM_RIGHTBUTTON},
                        {"bottom at the point", TPM_RIGHTBUTTON | TPM_BOTTOMALIGN}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        QRect shown;
        CString promptWhileOpen;
        QObject scope; // the poll ends with the row
        QTimer poll(&scope);
        // TrackPopupMenu does not return until the popup is closed, so the timer has to look at
        // the popup and close it from inside that call.
        QObject::connect(&poll, &QTimer::timeout, &scope, [&] {
            auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            // Waits for a tick on which the popup exists, and does nothing more once its geometry
            // has been taken.
            if (!popup || !shown.isNull())
                return;
            // Geometry and prompt are recorded before close, since neither can be read from the
            // popup afterwards.
            shown = popup->geometry();
            emit popup->actions().front()->hovered();
            promptWhileOpen = frame->GetMessageText();
            popup->close();
        });
        poll.start(10);
        menu.GetSubMenu(0)->TrackPopupMenu(r.flags, 300, 400, frame);
        ASSERT_FALSE(shown.isNull());
        EXPECT_EQ(shown.left(), 300);
        // QRect::bottom() is the last row inside the rectangle, one less than the edge. A popup
        // 100 high that ends at 400 has top 300 and bottom 399, hence the added 1.
        EXPECT_EQ((r.flags & TPM_BOTTOMALIGN) ? shown.bottom() + 1 : shown.top(), 400);
        EXPECT_EQ(promptWhileOpen, CString(u"Does everything"));
        EXPECT_EQ(frame->GetMessageText(), CString(u"レディ")) << "the popup has closed";
    }
}

TEST_F(FrameworkTest, ViewAndStatusBarsToggleFromTheirCommands) {
    TestFrame* frame = OpenFrame();
    ASSERT_NE(frame, nullptr);
    frame->ShowWindow(SW_SHOW);
    // The same command hides the bar the first time and shows it the second, so it works from the
    // bar's current state.
    frame->SendMessage(WM_COMMAND, ID_VIEW_STATUS_BAR, 0);
    EXPECT_FALSE(frame->m_status.IsWindowVisible());
    frame->SendMessage(WM_COMMAND, ID_VIEW_STATUS_BAR, 0);
    EXPECT_TRUE(frame->m_status.IsWindowVisible());
}

// The panes run from the left without overlapping at every width: a fixed pane keeps its
// width, the stretching one takes what is left or nothing, and a bar too narrow for all its
// panes cuts the last ones off at its edge.
TEST_F(FrameworkTest, StatusPanesNeverOverlapHoweverNarrowTheFrame) {
    TestFrame* frame = OpenFrame();
    ASSERT_NE(frame, nullptr);
    frame->ShowWindow(SW_SHOW);
    CStatusBar& status = frame->m_status;
    // Panes 1 and 2 get fixed widths of 150 and 60, which leaves pane 0, the message pane, as the
    // one that stretches.
    status.SetPaneInfo(1, PANE_CONN, SBPS_NORMAL, 150);
    status.SetPaneInfo(2, PANE_LOCK, SBPS_NORMAL, 60);
    QWidget* bar = status.GetWidget();
    ASSERT_NE(bar, nullptr);
    for (int width : {900, 300, 120, 40}) {
        SCOPED_TRACE(width);
        frame->MoveWindow(0, 0, width, 300);
        // Lets the layout settle at the new width before the labels are measured.
        QCoreApplication::processEvents();
        QList<QLabel*> labels = bar->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_EQ(labels.size(), 3);
        // Child order need not match screen order, so the labels are sorted by their left edge.
        std::sort(labels.begin(), labels.end(),
                  [](QLabel* a, QLabel* b) { return a->x() < b->x(); });
        EXPECT_EQ(labels[0]->text(), QString::fromUtf16(u"レディ"))
            << "the message pane comes first";
        // 150 - 60 = 90. Comparing the difference allows for padding, provided both panes get the
        // same amount.
        EXPECT_EQ(labels[1]->width() - labels[2]->width(), 90) << "fixed panes keep their widths";
        for (int i = 1; i < 3; ++i)
            EXPECT_GE(labels[i]->x(), labels[i - 1]->x() + labels[i - 1]->width());
        // This goes negative when the fixed panes alone are wider than the bar: labels of 150 and
        // 60 in a bar 120 wide leave -90. The limit below then becomes 0, so the message pane must
        // have no width at all.
        int room = bar->width() - labels[1]->width() - labels[2]->width();
        EXPECT_LE(labels[0]->width(), std::max(0, room));
        // The last pane has to end inside the bar only when there is room to spare; in a narrower
        // bar it may be cut off.
        if (room > 20) {
            EXPECT_LE(labels[2]->x() + labels[2]->width(), bar->width()) << "all panes fit";
        }
    }
}

// A pane's text from outside (a cell's value in the summary) shows what it holds: a direction
// control would turn the rest of the pane round ("最大値:" U+202E "0001" read "最大値:1000") and
// a zero-width one would hide, so each is named; the pane keeps the text as given.
TEST_F(FrameworkTest, AStatusPaneNamesTheCharactersThatWouldShowNothingOrReorderItsText) {
    TestFrame* frame = OpenFrame();
    ASSERT_NE(frame, nullptr);
    frame->ShowWindow(SW_SHOW);
    frame->MoveWindow(0, 0, 900, 300);
    CStatusBar& status = frame->m_status;
    status.SetPaneInfo(1, PANE_CONN, SBPS_NORMAL, 400);
    QWidget* bar = status.GetWidget();
    ASSERT_NE(bar, nullptr);
    struct Case {
        const char16_t* text;
        const char16_t* shown;
    };
    // Only the troublesome character is replaced: the escape is named while the "[2J" after it
    // stays. A carriage return and line feed together become a single arrow, and a combining
    // accent is left alone because it shows as part of its letter.
    const Case cases[] = {
        {u"最大値:\u202E0001", u"最大値:〔U+202E〕0001"},
        {u"最大値:ab\u2067cd\u2069", u"最大値:ab〔U+2067〕cd〔U+2069〕"},
        {u"id\u200B", u"id〔U+200B〕"},
        {u"\x1B[2J\u200F-1", u"〔U+001B〕[2J〔U+200F〕-1"},
        {u"一\r\n二", u"一\u21B5二"},
        {u"caf\u0065\u0301", u"caf\u0065\u0301"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.text).ToUtf8());
        status.SetPaneText(1, c.text);
        QCoreApplication::processEvents();
        // Reading the pane back must give the original text, because the naming applies only to
        // the label.
        EXPECT_EQ(status.GetPaneText(1), CString(c.text));
        QList<QLabel*> labels = bar->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
        std::sort(labels.begin(), labels.end(),
                  [](QLabel* a, QLabel* b) { return a->x() < b->x(); });
        ASSERT_GE(labels.size(), 2);
        // After the sort, index 1 is the label of pane 1, next to the message pane.
        EXPECT_EQ(labels[1]->text(), QString::fromUtf16(c.shown));
    }
}

TEST_F(FrameworkTest, PopupCommandsRouteThroughTheirOwner) {
    TestFrame* frame = OpenFrame();
    ASSERT_NE(frame, nullptr);
    State().allEnabled = FALSE;
    UINT stateSeen = 0;
    // The hook takes the place of the popup on screen: it notes the item's state at that moment
    // and answers with a chosen command. It holds a reference to stateSeen, so it is removed right
    // after use.
    SetTrackPopupMenuHook([&](HMENU menu, UINT, POINT, HWND) {
        stateSeen = GetMenuState(menu, CMD_ALL, MF_BYCOMMAND);
        return UINT(CMD_DOC);
    });
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_TEST));
    EXPECT_TRUE(menu.GetSubMenu(0)->TrackPopupMenu(TPM_RIGHTBUTTON, 10, 10, frame));
    SetTrackPopupMenuHook(nullptr);
    EXPECT_TRUE(stateSeen & MF_GRAYED) << "update-UI ran before the popup showed";
    // The chosen command may reach the owner as a posted message, so pending events are run before
    // the log is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(State().log, Logged({"doc 40011"}));
}

TEST_F(FrameworkTest, AcceleratorFiresWhileAStandardEditHasTheFocus) {
    TestFrame* frame = OpenFrame();
    ASSERT_NE(frame, nullptr);
    // Both keys mean something to a line edit: Ctrl+C copies and a plain Q is typed text. The
    // accelerator therefore has to win before the edit handles them.
    const ACCEL keys[] = {{FVIRTKEY | FNOINVERT | FCONTROL, 'C', WORD(CMD_ALL)},
                          {FVIRTKEY | FNOINVERT, 'Q', WORD(CMD_DOC)}};
    frame->m_hAccelTable = CreateAcceleratorTableW(keys, 2);
    frame->ShowWindow(SW_SHOW);
    auto* edit = new QLineEdit;
    CWnd editWnd;
    ASSERT_TRUE(editWnd.CreateFromWidget(edit, 0, nullptr, WS_CHILD | WS_VISIBLE,
                                         CRect(0, 0, 100, 20), frame->GetActiveView(), 1));
    QApplication::setActiveWindow(frame->GetWidget());
    edit->setFocus();
    // Without the focus in the edit the keys below would not test the case, so the test stops here
    // if it is missing.
    ASSERT_EQ(QApplication::focusWidget(), edit);

    SendKey(edit, Qt::Key_C, Qt::ControlModifier, "c");
    SendKey(edit, Qt::Key_Q, Qt::NoModifier, "q");
    EXPECT_EQ(State().log, Logged({"view 40010", "doc 40011"}));
    EXPECT_TRUE(edit->text().isEmpty()) << "the edit never saw the keys";

    // W is not in the table, so it has to arrive as ordinary typing.
    SendKey(edit, Qt::Key_W, Qt::NoModifier, "w");
    EXPECT_EQ(edit->text(), QString("w")) << "other keys reach the edit";
    editWnd.DestroyWindow();
    DestroyAcceleratorTable(frame->m_hAccelTable);
    // Cleared because the table is destroyed while the frame still lives, and the frame must not
    // look keys up in it.
    frame->m_hAccelTable = nullptr;
}

TEST_F(FrameworkTest, AcceleratorDoesNotFireInsideAModalDialog) {
    TestFrame* frame = OpenFrame();
    ASSERT_NE(frame, nullptr);
    const ACCEL keys[] = {{FVIRTKEY | FNOINVERT, 'Q', WORD(CMD_DOC)}};
    frame->m_hAccelTable = CreateAcceleratorTableW(keys, 1);
    frame->ShowWindow(SW_SHOW);
    QDialog dialog(frame->GetWidget());
    auto* edit = new QLineEdit(&dialog);
    (new QVBoxLayout(&dialog))->addWidget(edit);
    // Modality is set before show, since Qt does not apply a change to a window that is already
    // visible. Using show instead of exec lets the test go on without a nested loop.
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    edit->setFocus();
    SendKey(edit, Qt::Key_Q, Qt::NoModifier, "q");
    // The same plain Q fires in the frame's own edit, so here it is the modal dialog that holds it
    // back.
    EXPECT_TRUE(State().log.empty());
    EXPECT_EQ(edit->text(), QString("q"));
    dialog.hide();
    DestroyAcceleratorTable(frame->m_hAccelTable);
    frame->m_hAccelTable = nullptr;
}

TEST(AcceleratorTable, MatchesKeyAndExactModifiers) {
    // Two different keys share command 57643, and F3 appears twice with different modifiers, so a
    // match must take key and modifiers together.
    const ACCEL keys[] = {
        {FVIRTKEY | FNOINVERT | FCONTROL, 'Z', 57643},
        {FVIRTKEY | FNOINVERT | FALT, VK_BACK, 57643},
        {FVIRTKEY | FNOINVERT | FSHIFT, VK_F3, 32795},
        {FVIRTKEY | FNOINVERT, VK_F3, 32794},
    };
    HACCEL table = CreateAcceleratorTableW(keys, 4);
    struct Row {
        const char* name;
        UINT vk;
        BOOL alt, ctrl, shift;
        int cmd;
    };
    // The result is the command, or -1 for no match. An extra modifier is enough to miss:
    // Ctrl+Shift+Z gives -1 although Ctrl+Z is in the table.
    const Row rows[] = {
        {"Ctrl+Z", 'Z', FALSE, TRUE, FALSE, 57643},
        {"Ctrl+Shift+Z", 'Z', FALSE, TRUE, TRUE, -1},
        {"Z", 'Z', FALSE, FALSE, FALSE, -1},
        {"Alt+BACK", VK_BACK, TRUE, FALSE, FALSE, 57643},
        {"F3", VK_F3, FALSE, FALSE, FALSE, 32794},
        {"Shift+F3", VK_F3, FALSE, FALSE, TRUE, 32795},
        {"Alt+F3", VK_F3, TRUE, FALSE, FALSE, -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(MatchAccelerator(table, r.vk, r.alt, r.ctrl, r.shift), r.cmd);
    }
    ACCEL copy[4] = {};
    // With no buffer the call only reports how many entries there are, which lets a caller size
    // its array first.
    EXPECT_EQ(CopyAcceleratorTableW(table, nullptr, 0), 4);
    EXPECT_EQ(CopyAcceleratorTableW(table, copy, 4), 4);
    // The copy keeps the order of the original: index 2 is the Shift+F3 entry.
    EXPECT_EQ(copy[2].cmd, 32795);
    EXPECT_TRUE(DestroyAcceleratorTable(table));
    // Plain F3 gave 32794 a moment ago; once the table is destroyed its handle must match nothing.
    EXPECT_EQ(MatchAccelerator(table, VK_F3, FALSE, FALSE, FALSE), -1);
}

TEST_F(FrameworkTest, BarsUpdateWhenTheLoopGoesIdle) {
    TestFrame* frame = OpenFrame();
    ASSERT_NE(frame, nullptr);
    frame->ShowWindow(SW_SHOW);
    m_app->OnIdle(0);
    CToolBar& tool = frame->m_tool;
    // The button must start enabled, or finding it disabled at the end would show nothing.
    ASSERT_TRUE(tool.IsButtonEnabled(tool.CommandToIndex(CMD_ALL)));
    State().allEnabled = FALSE;
    // WM_NULL asks for no work of its own. It gives the loop a message to handle, after which it
    // goes idle, and OnIdle is not called by hand here.
    frame->PostMessage(WM_NULL);
    QEventLoop loop;
    // Bounds the wait: the loop ends after 100 ms whether or not the bars were updated.
    QTimer::singleShot(100, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_FALSE(tool.IsButtonEnabled(tool.CommandToIndex(CMD_ALL)));
}

TEST(FrameworkStrings, IndicatorsAndPromptsHaveTextsOfTheirOwn) {
    EXPECT_EQ(LoadResString(ID_INDICATOR_CAPS), CString(u"CAP"));
    EXPECT_EQ(LoadResString(ID_INDICATOR_NUM), CString(u"NUM"));
    CString tip;
    // Part 0 is the prompt and part 1, after the newline, is the tip.
    EXPECT_TRUE(AfxExtractSubString(tip, LoadResString(ID_EDIT_COPY), 1));
    EXPECT_EQ(tip, CString(u"コピー"));
    // Registering a text under an id that already has one replaces what later loads return, so a
    // program can supply its own wording.
    RegisterStringResource(ID_INDICATOR_NUM, u"数値");
    EXPECT_EQ(LoadResString(ID_INDICATOR_NUM), CString(u"数値"))
        << "the program's table comes first";
}

TEST_F(FrameworkTest, RightClickOnTheStatusBarReachesTheFrameAsAContextMenu) {
    TestFrame* frame = OpenFrame();
    ASSERT_NE(frame, nullptr);
    frame->MoveWindow(0, 0, 500, 300);
    frame->ShowWindow(SW_SHOW);
    QWidget* bar = frame->m_status.GetWidget();
    // A point 20 pixels in from the right end and halfway down, given in the bar's own
    // coordinates.
    QPoint local(bar->width() - 20, bar->height() / 2);
    QPoint global = bar->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QApplication::sendEvent(bar, &press);
    // The release names the right button as the one that changed but lists no button as still
    // held.
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::RightButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(bar, &release);
    QCoreApplication::processEvents();
    // Press and release together must produce one context menu request, not one each.
    ASSERT_EQ(frame->m_contextMenus.size(), 1u);
    CRect rc;
    frame->m_status.GetWindowRect(&rc);
    // GetWindowRect gives screen coordinates, so the point the frame recorded has to be in screen
    // coordinates too.
    EXPECT_TRUE(rc.PtInRect(frame->m_contextMenus[0]));
}
