// The progress dialogs with fake workers: start, progress messages, the Cancel question, the end.
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <vector>

#include "platform/base/threads.h"
#include "platform/controls/ctrlconst.h"
#include "platform/window/seams.h"
#include "tableedit/CCancelDlg.h"
#include "tableedit/CCommonCancelDlg.h"
#include "tests/support/dialog_fit.h"

namespace {

// What a fake worker shares with the test: the dialog's published handle, its cancel word and
// a script of what to do.
struct FakeWork {
    HWND progress = nullptr;
    CancelState* word = nullptr;
    std::atomic<int> step{0}; // the test moves the worker on with this
    std::atomic<bool> started{false};
    std::atomic<bool> sawWindow{false};
    std::atomic<int> firstWord{-1};
    std::atomic<int> result{-1};
    std::vector<int> states; // the words the save worker was answered
    std::atomic<bool> sawAsking{false};
};

// Runs the user-interface thread's events until done() or the time is up. The test steps run
// from real timers (QTimer with 1 ms): events posted before a posted-event handler began are
// not delivered by processEvents inside it.
void SpinUntil(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        Sleep(1);
    }
}

// A progress dialog shows only after its delay: what a person presses waits for it.
bool SpinUntilShown(CDialog& dlg) {
    SpinUntil([&] { return dlg.IsWindowVisible() != FALSE; }, 10000);
    return dlg.IsWindowVisible() != FALSE;
}

void WaitUntil(const std::function<bool()>& done, int ms = 5000) {
    for (int waited = 0; !done() && waited < ms; waited += 2)
        Sleep(2);
}

// Query worker: reports, then runs until the test lets it go or a cancel is requested.
unsigned QueryWorker(void* arg) {
    auto* w = static_cast<FakeWork*>(arg);
    w->started = true;
    w->firstWord = w->word->load();
    w->sawWindow = ::IsWindow(w->progress) != FALSE;
    ::SendMessage(w->progress, WM_PROGRESS_TEXT, 0, reinterpret_cast<LPARAM>(u"SQL実行中"));
    int rc = RC_OK;
    WaitUntil([&] { return w->step >= 1 || w->word->load() == CANCEL_STATE_REQUESTED; });
    if (w->word->load() == CANCEL_STATE_REQUESTED)
        rc = RC_CANCELLED;
    w->result = rc;
    ::PostMessage(w->progress, WM_PROGRESS_DONE, WPARAM(rc), 0);
    return 0;
}

unsigned QuickWorker(void* arg) {
    auto* w = static_cast<FakeWork*>(arg);
    w->started = true;
    w->firstWord = w->word->load();
    w->sawWindow = ::IsWindow(w->progress) != FALSE;
    w->result = RC_OK;
    ::PostMessage(w->progress, WM_PROGRESS_DONE, RC_OK, 0);
    return 0;
}

// Save worker: asks the dialog for the word until it is told to stop or is cancelled.
unsigned SaveWorker(void* arg) {
    auto* w = static_cast<FakeWork*>(arg);
    w->started = true;
    w->firstWord = w->word->load();
    ::SendMessage(w->progress, WM_CANCELDLG_SETTEXT, 1,
                  reinterpret_cast<LPARAM>(u"データ保存開始"));
    int rc = RC_OK;
    for (int i = 0; i < 5000; ++i) {
        int state = int(::SendMessage(w->progress, WM_CANCELDLG_GETSTATE, 0, 0));
        if (w->states.empty() || w->states.back() != state)
            w->states.push_back(state);
        if (state == CANCEL_STATE_ASKING)
            w->sawAsking = true;
        if (state == CANCEL_STATE_REQUESTED) {
            rc = RC_CANCELLED;
            break;
        }
        if (w->step >= 1 && state == CANCEL_STATE_NONE)
            break;
        Sleep(1);
    }
    w->result = rc;
    ::SendMessage(w->progress, WM_CANCELDLG_END, WPARAM(rc), 0);
    return 0;
}

struct Answers {
    std::vector<CString> texts;
    std::function<int()> answer = [] { return IDNO; };
    MessageBoxHook old;
    Answers() {
        old =
            SetMessageBoxHook([this](HWND, const CString& text, const CString& caption, UINT type) {
                texts.push_back(text);
                EXPECT_EQ(caption, CString(u"確認"));
                EXPECT_EQ(type, MB_YESNO | MB_ICONQUESTION);
                return answer();
            });
    }
    ~Answers() { SetMessageBoxHook(old); }
};

HANDLE StartSuspended(ThreadStartProc proc, FakeWork& work) {
    return reinterpret_cast<HANDLE>(
        _beginthreadex(nullptr, 0, proc, &work, CREATE_SUSPENDED, nullptr));
}

void Join(HANDLE h) {
    EXPECT_EQ(WaitForSingleObject(h, 5000), WAIT_OBJECT_0) << "the worker must end";
    CloseHandle(h);
}

TEST(CancelDlg, AWorkerThatEndsAtOnceStillOpensAndClosesTheDialog) {
    FakeWork work;
    CCancelDlg dlg;
    work.word = &dlg.m_cancelState;
    HANDLE h = StartSuspended(&QuickWorker, work);
    dlg.SetWorkerThread(&work.progress, h);
    EXPECT_FALSE(work.started.load());
    EXPECT_EQ(dlg.DoModal(), IDOK);
    Join(h);
    EXPECT_TRUE(work.sawWindow) << "the worker runs only once the window exists";
    EXPECT_EQ(work.firstWord, CANCEL_STATE_NONE);
    EXPECT_FALSE(::IsWindow(work.progress));
}

TEST(CancelDlg, ProgressMessagesSetTheLinesAndTheCancelButton) {
    FakeWork work;
    CCancelDlg dlg;
    work.word = &dlg.m_cancelState;
    HANDLE h = StartSuspended(&QueryWorker, work);
    dlg.SetWorkerThread(&work.progress, h);
    CString line1, line2;
    bool enabledAfter = true, disabledAfter = true;
    QObject steps; // a timer not yet fired is dropped with this scope
    QTimer::singleShot(1, &steps, [&] {
        SpinUntil([&] { return dlg.m_line1 == CString(u"SQL実行中"); });
        ::PostMessage(work.progress, WM_PROGRESS_ROWS, 0, 1234);
        SpinUntil([&] { return dlg.m_line1 != CString(u"SQL実行中"); });
        dlg.GetDlgItemText(1003, line1);
        ::SendMessage(work.progress, WM_PROGRESS_TEXT, 1,
                      reinterpret_cast<LPARAM>(u"検索結果表示中"));
        ::SendMessage(work.progress, WM_PROGRESS_TEXT, 7, reinterpret_cast<LPARAM>(u"無視"));
        dlg.GetDlgItemText(1006, line2);
        ::SendMessage(work.progress, WM_PROGRESS_ENABLE_CANCEL, 0, 0);
        disabledAfter = dlg.m_btnCancel.IsWindowEnabled();
        ::SendMessage(work.progress, WM_PROGRESS_ENABLE_CANCEL, 1, 0);
        enabledAfter = dlg.m_btnCancel.IsWindowEnabled();
        work.step = 1;
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    Join(h);
    EXPECT_EQ(line1, CString(u"検索結果転送中(1234)"));
    EXPECT_EQ(line2, CString(u"検索結果表示中"));
    EXPECT_FALSE(disabledAfter);
    EXPECT_TRUE(enabledAfter);
    EXPECT_EQ(dlg.m_line1, CString(u"検索結果転送中(1234)")) << "OK takes the dialog's data";
}

TEST(CancelDlg, CancelAnsweredNoGoesOn) {
    Answers answers;
    FakeWork work;
    CCancelDlg dlg;
    work.word = &dlg.m_cancelState;
    int wordWhileAsking = -1;
    answers.answer = [&] {
        wordWhileAsking = dlg.m_cancelState.load();
        return IDNO;
    };
    HANDLE h = StartSuspended(&QueryWorker, work);
    dlg.SetWorkerThread(&work.progress, h);
    bool enabled = false;
    int wordAfter = -1;
    QObject steps; // a timer not yet fired is dropped with this scope
    QTimer::singleShot(1, &steps, [&] {
        SpinUntil([&] { return work.started.load(); });
        SpinUntilShown(dlg);
        QTest::mouseClick(dlg.m_btnCancel.GetWidget(), Qt::LeftButton);
        wordAfter = dlg.m_cancelState.load();
        enabled = dlg.m_btnCancel.IsWindowEnabled();
        work.step = 1;
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    Join(h);
    ASSERT_EQ(answers.texts.size(), 1u);
    EXPECT_EQ(answers.texts[0], CString(u"キャンセルしますか？"));
    EXPECT_EQ(wordWhileAsking, CANCEL_STATE_ASKING);
    EXPECT_EQ(wordAfter, CANCEL_STATE_NONE);
    EXPECT_TRUE(enabled);
    EXPECT_EQ(work.result, RC_OK);
}

TEST(CancelDlg, CancelAnsweredYesStopsTheWorkerAndIsNotAskedAgain) {
    Answers answers;
    answers.answer = [] { return IDYES; };
    FakeWork work;
    CCancelDlg dlg;
    work.word = &dlg.m_cancelState;
    HANDLE h = StartSuspended(&QueryWorker, work);
    dlg.SetWorkerThread(&work.progress, h);
    bool enabled = true;
    QObject steps; // a timer not yet fired is dropped with this scope
    QTimer::singleShot(1, &steps, [&] {
        SpinUntil([&] { return work.started.load(); });
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        enabled = dlg.m_btnCancel.IsWindowEnabled();
        answers.answer = [] { return IDNO; };
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); // Esc after Yes
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    Join(h);
    EXPECT_FALSE(enabled);
    EXPECT_EQ(answers.texts.size(), 1u) << "a cancel already requested is not asked about again";
    EXPECT_EQ(work.result, RC_CANCELLED);
    EXPECT_EQ(dlg.m_cancelState.load(), CANCEL_STATE_REQUESTED);
}

TEST(CancelDlg, AWorkerEndingWhileTheQuestionIsOpenEndsTheDialogAfterTheAnswer) {
    Answers answers;
    FakeWork work;
    CCancelDlg dlg;
    work.word = &dlg.m_cancelState;
    bool openDuringBox = false;
    answers.answer = [&] {
        work.step = 1; // the worker ends now, its end message arrives while the box is open
        SpinUntil([&] { return work.result.load() != -1; });
        QTest::qWait(30);
        openDuringBox = ::IsWindow(work.progress) && dlg.IsWindowVisible();
        return IDNO;
    };
    HANDLE h = StartSuspended(&QueryWorker, work);
    dlg.SetWorkerThread(&work.progress, h);
    QObject steps; // a timer not yet fired is dropped with this scope
    QTimer::singleShot(1, &steps, [&] {
        SpinUntil([&] { return work.started.load(); });
        SpinUntilShown(dlg);
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    Join(h);
    EXPECT_TRUE(openDuringBox);
    EXPECT_EQ(work.result, RC_OK) << "the outcome is the worker's";
}

TEST(CommonCancelDlg, MessagesDriveTheLinesAndTheProgressBar) {
    FakeWork work;
    CCommonCancelDlg dlg;
    work.word = &dlg.m_cancelState;
    HANDLE h = StartSuspended(&SaveWorker, work);
    dlg.SetWorkerThread(CANCELDLG_CANCEL_BUTTON | CANCELDLG_PROGRESS_BAR | CANCELDLG_SECOND_LINE,
                        &work.progress, h);
    CString line1, line2;
    int pos = -1, afterSteps = -1, lo = -1, hi = -1;
    LRESULT answer = 0;
    CRect buttonRect, client, lineRect;
    QObject steps; // a timer not yet fired is dropped with this scope
    QTimer::singleShot(1, &steps, [&] {
        SpinUntil([&] { return !work.states.empty(); });
        HWND p = work.progress;
        answer = ::SendMessage(p, WM_CANCELDLG_SETTEXT, 2, reinterpret_cast<LPARAM>(u"二行目"));
        ::SendMessage(p, WM_CANCELDLG_SETTEXT, 3, reinterpret_cast<LPARAM>(u"無視"));
        dlg.m_line1.GetWindowText(line1);
        dlg.m_line2.GetWindowText(line2);
        ::SendMessage(p, WM_CANCELDLG_SETRANGE, 1, 500);
        ::SendMessage(p, WM_CANCELDLG_SETPOS, 10, 0);
        pos = dlg.m_progress.GetPos();
        ::SendMessage(p, WM_CANCELDLG_STEPIT, 0, 0);
        ::SendMessage(p, WM_CANCELDLG_STEPIT, 0, 0);
        afterSteps = dlg.m_progress.GetPos();
        dlg.m_progress.GetRange(lo, hi);
        dlg.GetClientRect(&client);
        dlg.m_btnCancel.GetWindowRect(&buttonRect);
        dlg.ScreenToClient(&buttonRect);
        dlg.m_line1.GetWindowRect(&lineRect);
        dlg.ScreenToClient(&lineRect);
        work.step = 1;
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    Join(h);
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(line1, CString(u"データ保存開始"));
    EXPECT_EQ(line2, CString(u"二行目"));
    EXPECT_EQ(pos, 10);
    EXPECT_EQ(afterSteps, 12);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 500);
    EXPECT_EQ(lineRect, CRect(10, 10, client.right - 10, 30));
    EXPECT_EQ(buttonRect, CRect(client.Width() / 2 - 40, client.bottom - 30,
                                client.Width() / 2 + 40, client.bottom - 10));
}

// The controls made at run time hold their texts and the bar in this machine's dialog font,
// for the save's options, the sort's and every line shown at once.
TEST(CommonCancelDlg, HoldsItsControlsInThisMachinesFontsWithEachSetOfOptions) {
    struct Row {
        const char* name;
        int options;
    };
    const Row rows[] = {
        {"save: Cancel and bar", CANCELDLG_CANCEL_BUTTON | CANCELDLG_PROGRESS_BAR},
        {"sort: Cancel only", CANCELDLG_CANCEL_BUTTON},
        {"bar only", CANCELDLG_PROGRESS_BAR},
        {"all", CANCELDLG_CANCEL_BUTTON | CANCELDLG_PROGRESS_BAR | CANCELDLG_SECOND_LINE},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FakeWork work;
        CCommonCancelDlg dlg;
        work.word = &dlg.m_cancelState;
        HANDLE h = StartSuspended(&SaveWorker, work);
        dlg.SetWorkerThread(row.options, &work.progress, h);
        bool checked = false;
        QObject steps; // a timer not yet fired is dropped with this scope
        QTimer::singleShot(1, &steps, [&] {
            SpinUntil([&] { return !work.states.empty(); });
            ::SendMessage(work.progress, WM_CANCELDLG_SETTEXT, 2,
                          reinterpret_cast<LPARAM>(u"updateを実行中"));
            dialog_fit::ExpectControlsFit(dlg);
            checked = true;
            work.step = 1;
        });
        EXPECT_EQ(dlg.DoModal(), IDOK);
        Join(h);
        EXPECT_TRUE(checked);
    }
}

TEST(CommonCancelDlg, TheWordIsAnsweredWhileTheQuestionIsOpen) {
    Answers answers;
    FakeWork work;
    CCommonCancelDlg dlg;
    work.word = &dlg.m_cancelState;
    answers.answer = [&] {
        SpinUntil([&] { return work.sawAsking.load(); });
        return IDYES;
    };
    HANDLE h = StartSuspended(&SaveWorker, work);
    dlg.SetWorkerThread(CANCELDLG_CANCEL_BUTTON | CANCELDLG_PROGRESS_BAR, &work.progress, h);
    bool buttonEnabled = false;
    QObject steps; // a timer not yet fired is dropped with this scope
    QTimer::singleShot(1, &steps, [&] {
        SpinUntil([&] { return !work.states.empty(); });
        SpinUntilShown(dlg);
        QTest::mouseClick(dlg.m_btnCancel.GetWidget(), Qt::LeftButton);
        buttonEnabled = dlg.m_btnCancel.IsWindowEnabled();
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    Join(h);
    EXPECT_TRUE(work.sawAsking) << "WM_CANCELDLG_GETSTATE was answered during the question";
    EXPECT_EQ(answers.texts.size(), 1u);
    EXPECT_EQ(answers.texts[0], CString(u"キャンセルしますか"));
    EXPECT_EQ(work.result, RC_CANCELLED);
    EXPECT_TRUE(buttonEnabled) << "the save dialog keeps its button";
}

TEST(CommonCancelDlg, WithoutTheCancelOptionEscapeDoesNothing) {
    Answers answers;
    FakeWork work;
    CCommonCancelDlg dlg;
    work.word = &dlg.m_cancelState;
    HANDLE h = StartSuspended(&SaveWorker, work);
    dlg.SetWorkerThread(CANCELDLG_PROGRESS_BAR, &work.progress, h);
    bool hasButton = true;
    QObject steps; // a timer not yet fired is dropped with this scope
    QTimer::singleShot(1, &steps, [&] {
        SpinUntil([&] { return !work.states.empty(); });
        hasButton = dlg.GetDlgItem(IDCANCEL) != nullptr;
        QTest::keyClick(dlg.GetWidget(), Qt::Key_Escape);
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        work.step = 1;
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    Join(h);
    EXPECT_FALSE(hasButton);
    EXPECT_TRUE(answers.texts.empty());
    EXPECT_EQ(work.result, RC_OK);
}

// A dialog whose controls cannot be made: the start fails.
class BrokenCancelDlg : public CCommonCancelDlg {
protected:
    BOOL CreateControls() override { return FALSE; }
};

TEST(CommonCancelDlg, AFailedStartDoesNotLeaveTheStarterWaiting) {
    FakeWork work;
    BrokenCancelDlg dlg;
    work.word = &dlg.m_cancelState;
    HANDLE h = StartSuspended(&SaveWorker, work);
    dlg.SetWorkerThread(3, &work.progress, h);
    EXPECT_NE(dlg.DoModal(), IDOK);
    Join(h);
    EXPECT_TRUE(work.started) << "the worker was let run";
    EXPECT_EQ(work.firstWord, CANCEL_STATE_REQUESTED) << "with the cancel word already set";
    EXPECT_EQ(work.result, RC_CANCELLED) << "the stand-in window answers the word";
    ASSERT_FALSE(work.states.empty());
    EXPECT_EQ(work.states.front(), CANCEL_STATE_REQUESTED);
}

// A query dialog that ends before its worker could be resumed.
class EndedEarlyDlg : public CCancelDlg {
protected:
    BOOL OnInitDialog() override {
        EndDialog(IDCANCEL);
        return FALSE;
    }
};

TEST(CancelDlg, AFailedStartDoesNotLeaveTheStarterWaiting) {
    FakeWork work;
    EndedEarlyDlg dlg;
    work.word = &dlg.m_cancelState;
    HANDLE h = StartSuspended(&QueryWorker, work);
    dlg.SetWorkerThread(&work.progress, h);
    EXPECT_NE(dlg.DoModal(), IDOK);
    Join(h);
    EXPECT_EQ(work.firstWord, CANCEL_STATE_REQUESTED);
    EXPECT_EQ(work.result, RC_CANCELLED);
}

// Enter in a progress dialog pressed its missing default button, IDOK, which ended the dialog
// while the worker still ran: the starter then waited for the worker, and the worker's next
// message to the dialog waited for the starter, for ever (a frozen window, its edits lost).
TEST(ProgressDialogs, EnterLeavesTheDialogOpenUntilItsWorkerEnds) {
    struct Case {
        const char* name;
        bool save;
    } cases[] = {{"query progress", false}, {"save progress", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeWork work;
        CCancelDlg query;
        CCommonCancelDlg save;
        CDialog& dlg = c.save ? static_cast<CDialog&>(save) : query;
        work.word = c.save ? &save.m_cancelState : &query.m_cancelState;
        HANDLE h = StartSuspended(c.save ? &SaveWorker : &QueryWorker, work);
        if (c.save)
            save.SetWorkerThread(3, &work.progress, h);
        else
            query.SetWorkerThread(&work.progress, h);
        bool openAfterEnter = false;
        QObject steps; // a timer not yet fired is dropped with this scope
        QTimer::singleShot(1, &steps, [&] {
            SpinUntil([&] { return work.started.load(); });
            SpinUntilShown(dlg);
            QTest::keyClick(dlg.GetWidget(), Qt::Key_Return);
            dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            // The worker goes on only from a later timer, which fires only while the dialog
            // still runs its loop.
            QTimer::singleShot(30, &steps, [&] {
                openAfterEnter = ::IsWindow(work.progress) && dlg.IsWindowVisible();
                work.step = 1;
            });
        });
        EXPECT_EQ(dlg.DoModal(), IDOK);
        const int resultAtTheEnd = work.result.load();
        EXPECT_EQ(WaitForWorkerEnd(h), WAIT_OBJECT_0);
        CloseHandle(h);
        EXPECT_TRUE(openAfterEnter);
        EXPECT_EQ(resultAtTheEnd, RC_OK) << "the dialog ended with its worker, not before";
    }
}

// The two progress dialogs, counting the times they were shown.
template <class Dlg> class Counted : public Dlg {
public:
    using Dlg::Dlg;
    int shows = 0;

protected:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
        if (msg == WM_SHOWWINDOW && wp)
            ++shows;
        return Dlg::WindowProc(msg, wp, lp);
    }
};

// One progress dialog of either kind over its worker, for the cases that hold for both.
struct AnyProgress {
    bool save;
    FakeWork work;
    Counted<CCancelDlg> query;
    Counted<CCommonCancelDlg> saveDlg;
    HANDLE thread = nullptr;

    AnyProgress(bool isSave, CWnd* owner) : save(isSave), query(owner), saveDlg(owner) {
        work.word = save ? &saveDlg.m_cancelState : &query.m_cancelState;
        thread = StartSuspended(save ? &SaveWorker : &QueryWorker, work);
        if (save)
            saveDlg.SetWorkerThread(CANCELDLG_CANCEL_BUTTON | CANCELDLG_PROGRESS_BAR,
                                    &work.progress, thread);
        else
            query.SetWorkerThread(&work.progress, thread);
    }
    CDialog& Dialog() { return save ? static_cast<CDialog&>(saveDlg) : query; }
    CButton& CancelButton() { return save ? saveDlg.m_btnCancel : query.m_btnCancel; }
    int Shows() const { return save ? saveDlg.shows : query.shows; }
    bool Started() const { return save ? !work.states.empty() : work.started.load(); }
    void Join() { ::Join(thread); }
};

struct ProgressKind {
    const char* name;
    bool save;
};
const ProgressKind kProgressKinds[] = {{"query progress", false}, {"save progress", true}};

// A top-level window under the progress dialog with a button whose clicks it counts.
class OwnerDlg : public CDialog {
public:
    int clicks = 0;
    OwnerDlg() {
        DialogTemplate t;
        t.style = WS_POPUP | WS_CAPTION;
        t.cx = 200;
        t.cy = 80;
        t.caption = u"owner";
        t.Add(300, WC_BUTTONW, u"実行", WS_VISIBLE | WS_TABSTOP, 10, 10, 60, 14);
        EXPECT_TRUE(CreateIndirect(t));
        ShowWindow(SW_SHOW);
        GetWidget()->activateWindow();
        QApplication::setActiveWindow(GetWidget());
    }
    ~OwnerDlg() override { DestroyWindow(); }
    BOOL OnCommand(WPARAM wp, LPARAM lp) override {
        if (LOWORD(wp) == 300 && HIWORD(wp) == BN_CLICKED) {
            ++clicks;
            return TRUE;
        }
        return CDialog::OnCommand(wp, lp);
    }
};

// The progress window of every catalog read and query flashed on the screen, however short the
// read: a quick operation shows none.
TEST(ProgressDialogs, AQuickOperationShowsNoWindow) {
    for (const ProgressKind& kind : kProgressKinds) {
        SCOPED_TRACE(kind.name);
        AnyProgress p(kind.save, nullptr);
        p.work.step = 1; // the worker ends as soon as it has reported
        EXPECT_EQ(p.Dialog().DoModal(), IDOK);
        p.Join();
        EXPECT_EQ(p.work.result, RC_OK);
        EXPECT_EQ(p.Shows(), 0);
    }
}

TEST(ProgressDialogs, ASlowOperationShowsTheDialogAndItsCancelWorks) {
    Answers answers;
    answers.answer = [] { return IDYES; };
    for (const ProgressKind& kind : kProgressKinds) {
        SCOPED_TRACE(kind.name);
        answers.texts.clear();
        AnyProgress p(kind.save, nullptr);
        bool shown = false;
        QObject steps; // a timer not yet fired is dropped with this scope
        QTimer::singleShot(1, &steps, [&] {
            SpinUntil([&] { return p.Started(); });
            shown = SpinUntilShown(p.Dialog());
            QTest::mouseClick(p.CancelButton().GetWidget(), Qt::LeftButton);
        });
        EXPECT_EQ(p.Dialog().DoModal(), IDOK);
        p.Join();
        EXPECT_TRUE(shown);
        EXPECT_EQ(p.Shows(), 1);
        EXPECT_EQ(answers.texts.size(), 1u) << "the Cancel question was asked";
        EXPECT_EQ(p.work.result, RC_CANCELLED);
    }
}

// Before the progress window showed, a click in the window under it ran that window's command
// while the worker still ran (a second open of the table over the first).
TEST(ProgressDialogs, AClickOnTheOwnerBeforeTheDialogShowsRunsNoCommand) {
    for (const ProgressKind& kind : kProgressKinds) {
        SCOPED_TRACE(kind.name);
        OwnerDlg owner;
        AnyProgress p(kind.save, &owner);
        bool visibleAtClick = true;
        int clicksDuringTheLoop = -1;
        QObject steps; // a timer not yet fired is dropped with this scope
        QTimer::singleShot(1, &steps, [&] {
            SpinUntil([&] { return p.Started(); });
            visibleAtClick = p.Dialog().IsWindowVisible() != FALSE;
            QTest::mouseClick(owner.GetDlgItem(300)->GetWidget(), Qt::LeftButton);
            QTest::keyClick(owner.GetDlgItem(300)->GetWidget(), Qt::Key_Space);
            QApplication::processEvents();
            clicksDuringTheLoop = owner.clicks;
            p.work.step = 1;
        });
        EXPECT_EQ(p.Dialog().DoModal(), IDOK);
        p.Join();
        EXPECT_FALSE(visibleAtClick) << "the click was to come while the dialog was hidden";
        EXPECT_EQ(clicksDuringTheLoop, 0);
        EXPECT_EQ(p.work.result, RC_OK);
        // The click stays dropped; the Space typed on the button meanwhile presses it once the
        // loop is over, as typed ahead into a program that was only busy.
        SpinUntil([&] { return owner.clicks > 0; });
        EXPECT_EQ(owner.clicks, 1) << "the Space typed on the button was lost";
        QTest::mouseClick(owner.GetDlgItem(300)->GetWidget(), Qt::LeftButton);
        EXPECT_EQ(owner.clicks, 2) << "the owner takes input again once the dialog ended";
    }
}

// A dialog that went before its worker ended (its window destroyed with an owner that closed):
// the starter's wait answers the worker's messages, which reach no window, and returns once the
// worker has ended instead of waiting for it while it waits to be answered.
TEST(ProgressDialogs, TheStartersWaitAnswersAWorkerReportingToADialogThatWent) {
    FakeWork work;
    CCommonCancelDlg dlg;
    work.word = &dlg.m_cancelState;
    HANDLE h = StartSuspended(&SaveWorker, work);
    dlg.SetWorkerThread(3, &work.progress, h);
    QObject steps; // a timer not yet fired is dropped with this scope
    QTimer::singleShot(1, &steps, [&] {
        SpinUntil([&] { return !work.states.empty(); });
        dlg.DestroyWindow();
    });
    dlg.DoModal();
    EXPECT_FALSE(::IsWindow(work.progress));
    EXPECT_EQ(work.result.load(), -1) << "the worker still runs and reports";
    work.step = 1;
    EXPECT_EQ(WaitForWorkerEnd(h), WAIT_OBJECT_0);
    CloseHandle(h);
    EXPECT_EQ(work.result, RC_OK);
}

} // namespace
