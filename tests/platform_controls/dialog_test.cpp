// Dialogs: templates in dialog units, the modal loop, data exchange, modeless life, keyboard.
#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

#include "platform/controls/CButton.h"
#include "platform/controls/CDataExchange.h"
#include "platform/controls/CDialog.h"
#include "platform/controls/CEdit.h"
#include "platform/controls/ctrlconst.h"
#include "platform/window/msgbox.h"
#include "tests/platform_controls/test_support.h"

namespace {

// clang-format off
DialogTemplate SampleTemplate() {
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    t.cx = 200; t.cy = 100;
    t.caption = u"テスト";
    t.fontFace = u"ＭＳ Ｐゴシック";
    t.pointSize = 9;
    t.Add(100, WC_STATICW, u"名前", WS_VISIBLE, 10, 10, 40, 10);
    t.Add(101, WC_EDITW, u"", WS_VISIBLE | WS_TABSTOP | WS_BORDER, 60, 10, 100, 12);
    t.Add(102, WC_BUTTONW, u"有効", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 10, 30, 80, 10);
    t.Add(103, WC_BUTTONW, u"検索", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 10, 80, 40, 14);
    t.Add(IDOK, WC_BUTTONW, u"OK", WS_VISIBLE | WS_TABSTOP, 60, 80, 50, 14);
    t.Add(IDCANCEL, WC_BUTTONW, u"キャンセル", WS_VISIBLE | WS_TABSTOP, 120, 80, 50, 14);
    return t;
}
// clang-format on

// Checks its controls against the template from OnInitDialog and ends there.
class ProbeDlg : public CDialog {
public:
    int shows = 0;
    bool checked = false;
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        for (const DialogItemTemplate& item : GetTemplate()->items) {
            SCOPED_TRACE(testing::Message() << "control " << item.id);
            CWnd* c = GetDlgItem(int(item.id));
            EXPECT_NE(c, nullptr);
            if (c == nullptr)
                continue;
            CString text;
            c->GetWindowText(text);
            EXPECT_EQ(text, item.text);
            CRect want(item.x, item.y, item.x + item.cx, item.y + item.cy), got;
            MapDialogRect(&want);
            c->GetWindowRect(&got);
            ScreenToClient(&got);
            EXPECT_EQ(got.left, want.left);
            EXPECT_EQ(got.top, want.top);
            EXPECT_EQ(got.Width(), want.Width());
        }
        CRect client, want(0, 0, 200, 100);
        GetClientRect(&client);
        MapDialogRect(&want);
        EXPECT_EQ(client.Width(), want.Width());
        EXPECT_EQ(client.Height(), want.Height());
        checked = true;
        EndDialog(IDRETRY);
        return TRUE;
    }
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
        if (msg == WM_SHOWWINDOW && wp)
            ++shows;
        return CDialog::WindowProc(msg, wp, lp);
    }
};

TEST(DialogTemplate, BuildsControlsWithIdsTextsAndDialogUnitGeometry) {
    ProbeDlg dlg;
    dlg.InitModalIndirect(SampleTemplate());
    EXPECT_EQ(dlg.DoModal(), IDRETRY);
    EXPECT_TRUE(dlg.checked);
    EXPECT_EQ(dlg.shows, 0) << "a dialog ended in OnInitDialog is never shown";
    EXPECT_EQ(dlg.m_hWnd, nullptr);
}

TEST(DialogTemplate, DialogUnitsFollowTheFont) {
    ProbeDlg dlg;
    dlg.InitModalIndirect(SampleTemplate());
    dlg.DoModal();
    CRect unit(0, 0, 4, 8);
    dlg.MapDialogRect(&unit);
    EXPECT_GE(unit.right, 4); // one average character of a 9-point font
    EXPECT_LE(unit.right, 12);
    EXPECT_GE(unit.bottom, 10);
    EXPECT_LE(unit.bottom, 24);
}

TEST(DialogTemplate, ResourceTemplatesAreFoundById) {
    const DialogTemplate* t = FindDialogTemplate(132);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->caption, CString(u"実行中"));
    ASSERT_NE(t->FindItem(IDCANCEL), nullptr);
    EXPECT_EQ(t->FindItem(IDCANCEL)->text, CString(u"キャンセル"));
    EXPECT_NE(t->FindItem(1003), nullptr);
    EXPECT_NE(t->FindItem(1006), nullptr);
    EXPECT_EQ(FindDialogTemplate(9999), nullptr);
}

// A dialog with one int field and one text field.
class IntDlg : public CDialog {
public:
    int m_value = 5;
    CString m_name = u"abc";
    int m_check = 1;
    CEdit m_edit;
    void DoDataExchange(CDataExchange* dx) override {
        DDX_Control(dx, 101, m_edit);
        DDX_Text(dx, 101, m_value);
        DDX_Check(dx, 102, m_check);
    }
};

TEST(DialogDataExchange, IntThatDoesNotParseIsReportedAndKeepsTheDialogOpen) {
    BoxRecorder boxes;
    IntDlg dlg;
    dlg.InitModalIndirect(SampleTemplate());
    bool stillOpen = false, focusBack = false;
    QObject steps; // a timer not yet fired is dropped with this scope
    QTimer::singleShot(0, &steps, [&] {
        ShowActive(dlg);
        EXPECT_EQ(dlg.m_edit.GetWindowTextLength(), 1); // "5" went into the control
        dlg.m_edit.SetWindowText(u"");
        dlg.GetDlgItem(IDCANCEL)->SetFocus();
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        stillOpen = ::IsWindow(dlg.m_hWnd) && dlg.IsWindowVisible();
        focusBack = QApplication::focusWidget() == dlg.m_edit.GetWidget();
        dlg.m_edit.SetWindowText(u" -42 ");
        dlg.CheckDlgButton(102, BST_UNCHECKED);
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(focusBack);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, CString(u"整数を入力してください。"));
    EXPECT_EQ(dlg.m_value, -42);
    EXPECT_EQ(dlg.m_check, 0);
}

TEST(DialogDataExchange, IntegerTextsAsTheClassLibraryReadsThem) {
    struct Case {
        const char16_t* text;
        bool ok;
        long long value;
    };
    // clang-format off
    const Case cases[] = {
        {u"42", true, 42}, {u"  7  ", true, 7}, {u"-3", true, -3}, {u"+8", true, 8},
        {u"", false, 0}, {u"   ", false, 0}, {u"abc", false, 0}, {u"12x", false, 0},
        {u"1 2", false, 0}, {u"-", false, 0}, {u"99999999999999999999", false, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.text).ToUtf8());
        long long v = 0;
        EXPECT_EQ(QvParseInt(CString(c.text), &v), c.ok);
        if (c.ok) {
            EXPECT_EQ(v, c.value);
        }
    }
}

TEST(DialogDataExchange, IntBeyondThirtyTwoBitsIsRefused) {
    BoxRecorder boxes;
    IntDlg dlg;
    ASSERT_TRUE(dlg.CreateIndirect(SampleTemplate()));
    dlg.SetDlgItemText(101, u"5000000000");
    EXPECT_FALSE(dlg.UpdateData(TRUE));
    EXPECT_EQ(dlg.m_value, 5);
    EXPECT_EQ(boxes.boxes.size(), 1u);
    dlg.DestroyWindow();
}

class RadioDlg : public CDialog {
public:
    int m_scope = 1;
    void DoDataExchange(CDataExchange* dx) override { DDX_Radio(dx, 200, m_scope); }
};

TEST(DialogDataExchange, RadioGroupIndexBothWays) {
    DialogTemplate t = SampleTemplate();
    t.Add(200, WC_BUTTONW, u"選択範囲", WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON, 10,
          50, 60, 10);
    t.Add(201, WC_BUTTONW, u"全体", WS_VISIBLE | BS_AUTORADIOBUTTON, 80, 50, 60, 10);
    t.Add(202, WC_BUTTONW, u"別", WS_VISIBLE | WS_GROUP | BS_AUTORADIOBUTTON, 150, 50, 40, 10);
    RadioDlg dlg;
    ASSERT_TRUE(dlg.CreateIndirect(t));
    EXPECT_EQ(dlg.IsDlgButtonChecked(200), 0u);
    EXPECT_EQ(dlg.IsDlgButtonChecked(201), 1u);
    dlg.CheckDlgButton(201, BST_UNCHECKED);
    dlg.CheckDlgButton(202, BST_CHECKED); // another group: not part of the value
    ASSERT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_EQ(dlg.m_scope, -1);
    dlg.CheckDlgButton(200, BST_CHECKED);
    ASSERT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_EQ(dlg.m_scope, 0);
    dlg.DestroyWindow();
}

TEST(ModelessDialog, IsCreatedDestroyedAndCreatedAgain) {
    RecordingDlg dlg;
    ASSERT_TRUE(dlg.CreateIndirect(SampleTemplate()));
    HWND first = dlg.m_hWnd;
    HWND edit = ::GetDlgItem(first, 101);
    EXPECT_TRUE(::IsWindow(first));
    EXPECT_TRUE(::IsWindow(edit));
    ShowActive(dlg);
    EXPECT_TRUE(dlg.IsWindowVisible());
    EXPECT_TRUE(dlg.DestroyWindow());
    EXPECT_FALSE(::IsWindow(first));
    EXPECT_FALSE(::IsWindow(edit));
    ASSERT_TRUE(dlg.CreateIndirect(SampleTemplate()));
    EXPECT_NE(dlg.m_hWnd, first);
    EXPECT_NE(dlg.GetDlgItem(101), nullptr);
    dlg.DestroyWindow();
}

// A modeless dialog went behind the main window at the first click into that window: the
// window manager was never told whose window it is (a dialog kind with its owner named).
TEST(ModelessDialog, ShownOwnedStaysAboveItsOwnerAndUnownedStandsAlone) {
    RecordingDlg owner, owned, alone;
    ASSERT_TRUE(owner.CreateIndirect(SampleTemplate()));
    ASSERT_TRUE(owned.CreateIndirect(SampleTemplate(), &owner));
    ASSERT_TRUE(alone.CreateIndirect(SampleTemplate()));
    owner.ShowWindow(SW_SHOW);
    owned.ShowWindow(SW_SHOW);
    alone.ShowWindow(SW_SHOW);
    QWindow* ownerWindow = owner.GetWidget()->windowHandle();
    ASSERT_NE(ownerWindow, nullptr);
    ASSERT_NE(owned.GetWidget()->windowHandle(), nullptr);
    EXPECT_EQ(owned.GetWidget()->windowHandle()->transientParent(), ownerWindow);
    EXPECT_EQ(owned.GetWidget()->windowType(), Qt::Dialog) << "the kind kept above its owner";
    EXPECT_EQ(alone.GetWidget()->windowHandle()->transientParent(), nullptr);
    EXPECT_EQ(alone.GetWidget()->windowType(), Qt::Window);
    owned.ShowWindow(SW_HIDE);
    owned.ShowWindow(SW_SHOW);
    EXPECT_EQ(owned.GetWidget()->windowHandle()->transientParent(), ownerWindow)
        << "shown again";
    owned.DestroyWindow();
    alone.DestroyWindow();
    owner.DestroyWindow();
}

// A modal dialog made ahead is hidden, with its controls and no initialisation; the DoModal
// after starts from WM_INITDIALOG (once) in that same window, and the next DoModal makes a new
// one. A prepared dialog that never runs goes with its object.
TEST(ModalDialog, APreparedDialogIsInitialisedOnceByTheDoModalThatTakesIt) {
    class CountDlg : public ProbeDlg {
    public:
        int inits = 0;
        HWND initialisedIn = nullptr;
        BOOL OnInitDialog() override {
            if (++inits == 1)
                initialisedIn = m_hWnd;
            return ProbeDlg::OnInitDialog();
        }
    } dlg;
    dlg.InitModalIndirect(SampleTemplate());
    ASSERT_TRUE(dlg.PrepareModal());
    HWND made = dlg.m_hWnd;
    ASSERT_NE(made, nullptr);
    EXPECT_NE(dlg.GetDlgItem(IDOK), nullptr) << "the controls are made";
    EXPECT_FALSE(dlg.IsWindowVisible());
    EXPECT_EQ(dlg.inits, 0);
    EXPECT_FALSE(dlg.PrepareModal()) << "made already";
    EXPECT_EQ(dlg.DoModal(), IDRETRY); // ended in its initialisation
    EXPECT_EQ(dlg.inits, 1);
    EXPECT_EQ(dlg.initialisedIn, made) << "the window made ahead";
    EXPECT_TRUE(dlg.checked);
    EXPECT_EQ(dlg.shows, 0);
    EXPECT_EQ(dlg.m_hWnd, nullptr);
    EXPECT_EQ(dlg.DoModal(), IDRETRY) << "not prepared again: made anew";
    EXPECT_EQ(dlg.inits, 2);

    auto unused = std::make_unique<CountDlg>();
    unused->InitModalIndirect(SampleTemplate());
    ASSERT_TRUE(unused->PrepareModal());
    HWND left = unused->m_hWnd;
    unused.reset();
    EXPECT_FALSE(::IsWindow(left));
}

// A window made ahead and destroyed, or ended, before its run leaves that run as a plain one:
// made anew (or in the same window) and initialised once; a modeless window made in between is
// never taken for the one made ahead.
TEST(ModalDialog, APreparedDialogDestroyedOrEndedBeforeItsRunStillRunsOnce) {
    class CountDlg : public ProbeDlg {
    public:
        int inits = 0;
        BOOL OnInitDialog() override {
            ++inits;
            return ProbeDlg::OnInitDialog();
        }
    } dlg;
    dlg.InitModalIndirect(SampleTemplate());
    ASSERT_TRUE(dlg.PrepareModal());
    HWND made = dlg.m_hWnd;
    dlg.DestroyWindow();
    EXPECT_EQ(dlg.DoModal(), IDRETRY);
    EXPECT_EQ(dlg.inits, 1);
    EXPECT_FALSE(::IsWindow(made));

    ASSERT_TRUE(dlg.PrepareModal());
    dlg.EndDialog(IDCANCEL); // asked of the hidden window, before any run
    EXPECT_EQ(dlg.DoModal(), IDRETRY) << "the run ends with its own result";
    EXPECT_EQ(dlg.inits, 2);

    ASSERT_TRUE(dlg.PrepareModal());
    dlg.DestroyWindow();
    ASSERT_TRUE(dlg.CreateIndirect(SampleTemplate()));
    EXPECT_EQ(dlg.inits, 3) << "the modeless window's own initialisation";
    EXPECT_EQ(dlg.DoModal(), -1) << "a modeless window is no modal one made ahead";
    EXPECT_EQ(dlg.inits, 3);
    dlg.DestroyWindow();
}

TEST(ModalDialog, EndsWithTheButtonAndAnswersMessagesFromOtherThreadsMeanwhile) {
    class EchoDlg : public CDialog {
    public:
        LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
            if (msg == WM_APP + 7)
                return LRESULT(wp * 2);
            return CDialog::WindowProc(msg, wp, lp);
        }
    } dlg;
    dlg.InitModalIndirect(SampleTemplate());
    LRESULT fromThread = 0;
    QObject steps; // a timer not yet fired is dropped with this scope
    QTimer::singleShot(0, &steps, [&] {
        HWND h = dlg.m_hWnd;
        std::thread t([&] { fromThread = ::SendMessage(h, WM_APP + 7, 21, 0); });
        while (fromThread == 0)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        t.join();
        QTest::mouseClick(dlg.GetDlgItem(IDCANCEL)->GetWidget(), Qt::LeftButton);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(fromThread, 42);
}

struct KeyCase {
    const char* name;
    int focusId;     // control with the focus
    int key;         // Qt key
    int disableId;   // control disabled first (0: none)
    int wantCommand; // the WM_COMMAND id that must arrive
};

TEST(DialogKeyboard, EnterEscapeAndTheCloseBoxReachTheButtons) {
    // clang-format off
    const KeyCase cases[] = {
        {"Enter in an edit presses the default button", 101, Qt::Key_Return, 0,   103},
        {"Enter with a disabled default button is OK",  101, Qt::Key_Return, 103, IDOK},
        {"Enter on a focused push button presses it",   IDCANCEL, Qt::Key_Return, 0, IDCANCEL},
        {"Enter on a check box presses the default",    102, Qt::Key_Return, 0,   103},
        {"Esc is Cancel",                               101, Qt::Key_Escape, 0,   IDCANCEL},
        {"Esc with Cancel disabled is still Cancel",    101, Qt::Key_Escape, IDCANCEL, IDCANCEL},
    };
    // clang-format on
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingDlg dlg;
        ASSERT_TRUE(dlg.CreateIndirect(SampleTemplate()));
        ShowActive(dlg);
        if (c.disableId)
            dlg.GetDlgItem(c.disableId)->EnableWindow(FALSE);
        CWnd* focus = dlg.GetDlgItem(c.focusId);
        focus->SetFocus();
        QTest::keyClick(focus->GetWidget(), Qt::Key(c.key));
        EXPECT_EQ(dlg.Count(WM_COMMAND, c.wantCommand, BN_CLICKED), 1);
        EXPECT_TRUE(::IsWindow(dlg.m_hWnd));
        dlg.DestroyWindow();
    }
}

TEST(DialogKeyboard, CloseBoxIsCancelAndDoesNotDestroy) {
    RecordingDlg dlg;
    ASSERT_TRUE(dlg.CreateIndirect(SampleTemplate()));
    ShowActive(dlg);
    dlg.GetWidget()->close();
    EXPECT_EQ(dlg.Count(WM_COMMAND, IDCANCEL, BN_CLICKED), 1);
    EXPECT_TRUE(::IsWindow(dlg.m_hWnd));
    dlg.DestroyWindow();
}

TEST(DialogKeyboard, TabMovesThroughTabStopsAndSelectsEditText) {
    RecordingDlg dlg;
    ASSERT_TRUE(dlg.CreateIndirect(SampleTemplate()));
    ShowActive(dlg);
    dlg.SetDlgItemText(101, u"hello");
    dlg.GetDlgItem(IDCANCEL)->SetFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), ItemWidget(dlg, 101))
        << "wraps round to the first tab stop";
    auto* line = qobject_cast<QLineEdit*>(ItemWidget(dlg, 101));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->selectedText(), QString("hello"));
    QTest::keyClick(line, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), ItemWidget(dlg, 102));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), ItemWidget(dlg, 101));
    dlg.DestroyWindow();
}

TEST(DialogKeyboard, ModalOkEndsWithIdok) {
    CDialog dlg;
    dlg.InitModalIndirect(SampleTemplate());
    QObject steps; // a timer not yet fired is dropped with this scope
    QTimer::singleShot(0, &steps, [&] {
        ShowActive(dlg);
        dlg.GetDlgItem(IDOK)->SetFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

// A modal dialog that counts the times it was shown.
class ShowCountingDlg : public CDialog {
public:
    int shows = 0;
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
        if (msg == WM_SHOWWINDOW && wp)
            ++shows;
        return CDialog::WindowProc(msg, wp, lp);
    }
};

// Until a delayed modal dialog shows, a click or a key in the window under it ran that window's
// command while the loop ran (Qt blocks the other windows only once the modal window is mapped).
TEST(ModalDialog, ADelayedDialogThatEndsFirstIsNeverShownAndHoldsTheOtherWindowsInput) {
    RecordingDlg frame, later;
    ASSERT_TRUE(frame.CreateIndirect(SampleTemplate()));
    ASSERT_TRUE(later.CreateIndirect(SampleTemplate()));
    ShowActive(frame);
    ShowCountingDlg dlg;
    dlg.InitModalIndirect(SampleTemplate(), &frame);
    dlg.SetShowDelay(600000); // never reached: the loop ends first
    bool hiddenWhileHeld = false, heldFlag = false;
    int clicksHeld = -1, clicksOfALaterWindow = -1;
    CString typedHeld = u"?";
    QObject steps; // a timer not yet fired is dropped with this scope
    QTimer::singleShot(1, &steps, [&] {
        hiddenWhileHeld = !dlg.IsWindowVisible();
        heldFlag = IsHiddenModalLoopRunning() != FALSE;
        QTest::mouseClick(ItemWidget(frame, 103), Qt::LeftButton);
        QTest::keyClicks(ItemWidget(frame, 101), "ab");
        // a key as the window system gives it: to the window, which hands it to its focus
        ItemWidget(frame, 101)->setFocus();
        QTest::keyClick(frame.GetWidget()->windowHandle(), Qt::Key_C, {}, -1);
        QTest::keyClick(ItemWidget(frame, 103), Qt::Key_Space);
        clicksHeld = frame.Count(WM_COMMAND, 103, BN_CLICKED);
        frame.GetDlgItemText(101, typedHeld);
        // a window opened during the loop (a message box's place) takes input as usual
        later.ShowWindow(SW_SHOW);
        QTest::mouseClick(ItemWidget(later, 103), Qt::LeftButton);
        clicksOfALaterWindow = later.Count(WM_COMMAND, 103, BN_CLICKED);
        dlg.EndDialog(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(hiddenWhileHeld);
    EXPECT_TRUE(heldFlag);
    EXPECT_EQ(clicksHeld, 0) << "the click on the window under the dialog ran its command";
    EXPECT_EQ(typedHeld, CString(u"")) << "the keys reached the window under the dialog";
    EXPECT_EQ(clicksOfALaterWindow, 1);
    EXPECT_EQ(dlg.shows, 0) << "a dialog whose loop ends before its delay is never shown";
    EXPECT_FALSE(IsHiddenModalLoopRunning());
    // The dialog never showed: the keys typed meanwhile reach their window after the loop, in
    // order, as typed into a program that was only busy (the click stays dropped).
    CString typedAfter;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000 &&
           (typedAfter != u"abc" || frame.Count(WM_COMMAND, 103, BN_CLICKED) == 0)) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        frame.GetDlgItemText(101, typedAfter);
    }
    EXPECT_EQ(typedAfter, CString(u"abc")) << "the keys typed during the loop were lost";
    EXPECT_EQ(frame.Count(WM_COMMAND, 103, BN_CLICKED), 1) << "the Space typed on the button";
    QTest::mouseClick(ItemWidget(frame, 103), Qt::LeftButton);
    EXPECT_EQ(frame.Count(WM_COMMAND, 103, BN_CLICKED), 2) << "the input is given back";
    later.DestroyWindow();
    frame.DestroyWindow();
}

// The keys typed during a quick loop are given back after it; a second loop that starts before
// they arrive (the next step of the same command) holds them too, and gives them back in turn.
TEST(ModalDialog, KeysTypedDuringAQuickLoopWaitForTheNextLoopThatFollowsIt) {
    RecordingDlg frame;
    ASSERT_TRUE(frame.CreateIndirect(SampleTemplate()));
    ShowActive(frame);
    ShowCountingDlg first, second;
    first.InitModalIndirect(SampleTemplate(), &frame);
    second.InitModalIndirect(SampleTemplate(), &frame);
    first.SetShowDelay(600000);
    second.SetShowDelay(600000);
    CString duringSecond = u"?";
    QObject steps; // a timer not yet fired is dropped with this scope
    QTimer::singleShot(1, &steps, [&] {
        QTest::keyClicks(ItemWidget(frame, 101), "ab");
        first.EndDialog(IDOK);
    });
    EXPECT_EQ(first.DoModal(), IDOK);
    QTimer::singleShot(1, &steps, [&] {
        QApplication::processEvents();
        QTest::keyClicks(ItemWidget(frame, 101), "c");
        QApplication::processEvents();
        frame.GetDlgItemText(101, duringSecond);
        second.EndDialog(IDOK);
    });
    EXPECT_EQ(second.DoModal(), IDOK);
    EXPECT_EQ(duringSecond, CString(u"")) << "keys given back reached the window during a loop";
    CString typed;
    QElapsedTimer clock;
    clock.start();
    while (typed != u"abc" && clock.elapsed() < 10000) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        frame.GetDlgItemText(101, typed);
    }
    EXPECT_EQ(typed, CString(u"abc"));
    EXPECT_EQ(first.shows + second.shows, 0);
    frame.DestroyWindow();
}

TEST(ModalDialog, ADelayedDialogShowsOnceItsDelayHasPassedAndTakesInput) {
    RecordingDlg frame;
    ASSERT_TRUE(frame.CreateIndirect(SampleTemplate()));
    ShowActive(frame);
    ShowCountingDlg dlg;
    dlg.InitModalIndirect(SampleTemplate(), &frame);
    dlg.SetShowDelay(30);
    bool shown = false, heldAfterShow = true;
    QObject steps; // a timer not yet fired is dropped with this scope
    QTimer::singleShot(1, &steps, [&] {
        QTest::keyClicks(ItemWidget(frame, 101), "xy"); // before the dialog shows
        QElapsedTimer clock;
        clock.start();
        while (!dlg.IsWindowVisible() && clock.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        shown = dlg.IsWindowVisible() != FALSE;
        heldAfterShow = IsHiddenModalLoopRunning() != FALSE;
        QTest::mouseClick(ItemWidget(dlg, IDCANCEL), Qt::LeftButton);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(shown);
    EXPECT_EQ(dlg.shows, 1);
    EXPECT_FALSE(heldAfterShow);
    // Once the dialog showed, the keys typed before stay dropped, as it kept them from the
    // window under it.
    QApplication::processEvents();
    CString typed = u"?";
    frame.GetDlgItemText(101, typed);
    EXPECT_EQ(typed, CString(u""));
    frame.DestroyWindow();
}

// A message box opened in the loop of a dialog still waiting to show: had the dialog shown over
// it once its delay passed, Qt's modality would have let only the dialog take input, and the box
// (whose loop runs above the dialog's) could never be answered.
TEST(ModalDialog, ADelayedDialogWaitsForAMessageBoxOpenedInItsLoop) {
    ShowCountingDlg dlg;
    dlg.InitModalIndirect(SampleTemplate());
    dlg.SetShowDelay(5);
    bool shownOverTheBox = true, boxTookTheClick = false, shownAfterTheBox = false;
    int answer = 0;
    QObject steps; // a timer not yet fired is dropped with this scope
    QTimer::singleShot(1, &steps, [&] {
        QTimer::singleShot(1, &steps, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            // well past the dialog's delay: its timer has come due in this wait
            QElapsedTimer clock;
            clock.start();
            while (clock.elapsed() < 100)
                QApplication::processEvents(QEventLoop::AllEvents, 10);
            QApplication::processEvents();
            shownOverTheBox = dlg.IsWindowVisible() != FALSE;
            // a click through the window system, as the user's, which Qt's modality filters
            QAbstractButton* ok = box->buttons().value(0);
            if (ok && box->windowHandle())
                QTest::mouseClick(box->windowHandle(), Qt::LeftButton, {},
                                  ok->mapTo(box, ok->rect().center()));
            QApplication::processEvents();
            boxTookTheClick = box->isHidden();
            if (!boxTookTheClick)
                box->reject();
        });
        answer = MessageBoxW(nullptr, u"確認", u"テスト", MB_OK);
        QElapsedTimer clock;
        clock.start();
        while (!dlg.IsWindowVisible() && clock.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        shownAfterTheBox = dlg.IsWindowVisible() != FALSE;
        dlg.EndDialog(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_FALSE(shownOverTheBox) << "the dialog showed over the box opened in its loop";
    EXPECT_TRUE(boxTookTheClick) << "the box could not be answered";
    EXPECT_EQ(answer, IDOK);
    EXPECT_TRUE(shownAfterTheBox) << "the dialog still running once the box closed never showed";
    EXPECT_FALSE(IsHiddenModalLoopRunning());
}

// A delayed dialog started in the loop of another before either showed (a query's progress under
// the table selection's): the outer one shows first, and the inner one, whose loop runs above,
// still shows over it once its own delay has passed.
TEST(ModalDialog, ADelayedDialogInsideAnotherShowsOverIt) {
    ShowCountingDlg outer, inner;
    outer.InitModalIndirect(SampleTemplate());
    outer.SetShowDelay(5);
    inner.InitModalIndirect(SampleTemplate());
    inner.SetShowDelay(40);
    bool outerShownFirst = false, innerShown = false, innerOnTop = false;
    QObject steps; // a timer not yet fired is dropped with this scope
    QTimer::singleShot(1, &steps, [&] {
        QTimer::singleShot(1, &steps, [&] {
            QElapsedTimer clock;
            clock.start();
            while (!outer.IsWindowVisible() && clock.elapsed() < 10000)
                QApplication::processEvents(QEventLoop::AllEvents, 10);
            outerShownFirst = outer.IsWindowVisible() && !inner.IsWindowVisible();
            while (!inner.IsWindowVisible() && clock.elapsed() < 10000)
                QApplication::processEvents(QEventLoop::AllEvents, 10);
            innerShown = inner.IsWindowVisible() != FALSE;
            innerOnTop = inner.GetWidget() &&
                         QGuiApplication::modalWindow() == inner.GetWidget()->windowHandle();
            inner.EndDialog(IDOK);
        });
        EXPECT_EQ(inner.DoModal(), IDOK);
        outer.EndDialog(IDOK);
    });
    EXPECT_EQ(outer.DoModal(), IDOK);
    EXPECT_TRUE(outerShownFirst);
    EXPECT_TRUE(innerShown) << "the inner dialog waited for the outer one and never showed";
    EXPECT_TRUE(innerOnTop);
    EXPECT_FALSE(IsHiddenModalLoopRunning());
}

TEST(ModalDialog, IsOwnedByTheTopLevelWindowOfAChildParent) {
    RecordingDlg frame;
    ASSERT_TRUE(frame.CreateIndirect(SampleTemplate()));
    class OwnedDlg : public CDialog {
    public:
        CWnd* owner = nullptr;
        BOOL OnInitDialog() override {
            owner = GetParent();
            EndDialog(IDOK);
            return TRUE;
        }
    } dlg;
    dlg.m_pParentWnd = frame.GetDlgItem(101); // a control of the frame, as a view would be
    dlg.InitModalIndirect(SampleTemplate());
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.owner, &frame);
    EXPECT_NE(frame.GetDlgItem(0), &dlg);
    frame.DestroyWindow();
}

TEST(DialogLayout, MinMaxInfoLimitsAResizableDialog) {
    class SizedDlg : public RecordingDlg {
    public:
        void OnGetMinMaxInfo(MINMAXINFO* mmi) override {
            mmi->ptMinTrackSize = POINT{450, 120};
            mmi->ptMaxTrackSize.y = 120;
        }
    } dlg;
    DialogTemplate t = SampleTemplate();
    t.style |= WS_THICKFRAME;
    ASSERT_TRUE(dlg.CreateIndirect(t));
    ShowActive(dlg);
    dlg.GetWidget()->resize(300, 400);
    CRect rc;
    dlg.GetWindowRect(&rc);
    EXPECT_EQ(rc.Width(), 450);
    EXPECT_EQ(rc.Height(), 120);
    dlg.DestroyWindow();
}

} // namespace
