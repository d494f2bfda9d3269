/*
 * Drives the platform layer's windows through their Win32-style calls and checks which messages
 * come out, in what order and on which thread. A typical test makes a RecordingWnd, acts on it,
 * calls Pump so that posted messages and timers are delivered, and compares the window's log with
 * what it expects. Setting the window's answer function lets a test give a message's result
 * itself: true with r filled in takes the message, false leaves it to the normal handling.
 * Messages sent while a window is made or destroyed land in the same log, so tests filter it,
 * clear it or note its size before the step they measure.
 */
#include <QWindow>
// Window handles and messages: order, threads, destroyed windows, defaults, creation, timers.
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <set>
#include <thread>

#include "platform/window/placement.h"
#include "platform/window/qt/QvHost.h"
#include "wnd_fixture.h"

namespace {

// Keeps log order and repeats, and both ends of the range count. Filtering matters because
// creation already puts messages such as WM_CREATE in the log, which a plain comparison would trip
// over.
std::vector<UINT> Ids(const std::vector<Msg>& log, UINT from, UINT to) {
    std::vector<UINT> ids;
    for (const Msg& m : log)
        if (m.msg >= from && m.msg <= to)
            ids.push_back(m.msg);
    return ids;
}

} // namespace

// Posts and sends are interleaved on purpose. A send runs the window procedure before it returns,
// while a post waits for the message loop, so the log holds +2, +4 before Pump, and +1, +3, +5 are
// appended after it.
TEST(WindowMessages, PostedMessagesComeAfterSentOnesAndKeepTheirOrder) {
    RecordingWnd w;
    ASSERT_TRUE(w.Create(nullptr, u"", WS_CHILD, CRect(0, 0, 10, 10), nullptr, 0) || w.m_hWnd);
    const UINT base = WM_USER + 100;
    w.PostMessage(base + 1);
    w.SendMessage(base + 2);
    w.PostMessage(base + 3);
    w.SendMessage(base + 4);
    w.PostMessage(base + 5);
    EXPECT_EQ(Ids(w.log, base, base + 10), (std::vector<UINT>{base + 2, base + 4}));
    Pump(20);
    EXPECT_EQ(Ids(w.log, base, base + 10),
              (std::vector<UINT>{base + 2, base + 4, base + 1, base + 3, base + 5}));
    w.DestroyWindow();
}

// A send from another thread has to be carried out by the thread that owns the window, while that
// thread sits in the nested loop of a message box. If the box's loop did not serve such sends, the
// worker would wait for as long as the box stayed open.
TEST(WindowMessages, CrossThreadSendIsAnsweredWhileAModalMessageBoxIsOpen) {
    RecordingWnd w;
    w.Create(nullptr, u"", 0, CRect(0, 0, 10, 10), nullptr, 0);
    ASSERT_TRUE(w.m_hWnd);
    QThread* ui = QThread::currentThread();
    // Atomic because the handler would write it from the worker if the send were wrongly run
    // there, which is the very case the test has to detect.
    std::atomic<bool> onUi{false};
    w.answer = [&](UINT msg, WPARAM, LPARAM, LRESULT& r) {
        if (msg != WM_USER + 1)
            return false;
        onUi = QThread::currentThread() == ui;
        r = 42;
        return true;
    };
    // -1 means that no answer has come yet. The handler replies 42, so the timer can tell a
    // finished send from a pending one.
    std::atomic<LRESULT> result{-1};
    HWND h = w.m_hWnd;
    std::thread worker;
    // The worker starts once the box is up; the box closes once the worker has its answer. The
    // timer belongs to this test, so nothing of it reaches a later one.
    QTimer driver;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(&driver, &QTimer::timeout, &driver, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        // A std::thread stays joinable after its function has returned, until join is called, so
        // later ticks take the other branch and a second worker is not started.
        if (!worker.joinable())
            worker = std::thread([&] { result = SendMessage(h, WM_USER + 1, 0, 0); });
        else if (result != -1 || clock.elapsed() > 5000) // never hang the test run
            box->done(0);
    });
    driver.start(10);
    // This call blocks in its own event loop. The driver's ticks and the worker's send are both
    // served from inside it.
    MessageBoxW(nullptr, u"待機中", u"テスト", MB_OK);
    driver.stop();
    // The worker exists if a tick found the box; joining a thread that was not started would
    // throw, and destroying a joinable one would end the process.
    if (worker.joinable())
        worker.join();
    EXPECT_EQ(result, 42);
    EXPECT_TRUE(onUi);
    w.DestroyWindow();
}

// The window object is on the heap and outlives its window, so its log can still be read after
// DestroyWindow. The last Pump runs after the delete, to bring out anything queued that still
// refers to the object.
TEST(WindowMessages, SendsAndPostsToADestroyedWindowAreDropped) {
    auto* w = new RecordingWnd;
    w->Create(nullptr, u"", 0, CRect(0, 0, 10, 10), nullptr, 0);
    HWND h = w->m_hWnd;
    ASSERT_TRUE(IsWindow(h));
    EXPECT_TRUE(PostMessage(h, WM_USER + 7, 0, 0)); // queued before the window goes
    w->DestroyWindow();
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(CWnd::FromHandle(h), nullptr);
    // Taken after DestroyWindow, since destroying the window sends messages of its own. The
    // message posted earlier is still undelivered here, so a layer that did not drop it would make
    // the log grow during Pump.
    size_t before = w->log.size();
    EXPECT_EQ(SendMessage(h, WM_USER + 8, 0, 0), 0);
    EXPECT_FALSE(PostMessage(h, WM_USER + 9, 0, 0));
    Pump(20);
    EXPECT_EQ(w->log.size(), before) << "a message reached a destroyed window";
    delete w;
    Pump(10);
}

// A stale handle must not come to mean a newer window, or late messages would reach the wrong one.
// Fifty windows are made one after another, each gone before the next, which is when a handle
// derived from an object's address could come round again.
TEST(WindowMessages, HandlesAreNeverReused) {
    std::set<HWND> seen;
    std::vector<HWND> dead;
    for (int i = 0; i < 50; ++i) {
        // No DestroyWindow here: the object's destructor ends the window at the close of each
        // pass, and the second loop checks that the handle is dead.
        CWnd w;
        w.Create(nullptr, u"", 0, CRect(0, 0, 5, 5), nullptr, 0);
        ASSERT_TRUE(w.m_hWnd);
        EXPECT_TRUE(seen.insert(w.m_hWnd).second) << "handle handed out twice";
        dead.push_back(w.m_hWnd);
    }
    for (HWND h : dead) {
        EXPECT_FALSE(IsWindow(h));
        EXPECT_EQ(CWnd::FromHandle(h), nullptr);
    }
    Pump(10);
}

// A title made of names shows them as they are: Qt's modified-mark placeholder "[*]" is text.
TEST(WindowMessages, ATopLevelTitleShowsAsWrittenWithTheModifiedMarkPlaceholderInIt) {
    // Qt takes a doubled mark as an escaped single one, so "[*][*]" passed on unchanged would show
    // one mark where two were written. "[*" is an incomplete mark and "plain" has none, so any
    // escaping must leave both alone.
    const std::u16string cases[] = {u"orders[*]", u"x[*]y[*]z", u"[*][*]", u"[*", u"plain"};
    for (const std::u16string& title : cases) {
        SCOPED_TRACE(QString::fromStdU16String(title).toStdString());
        CWnd made;
        ASSERT_TRUE(made.CreateEx(0, nullptr, title.c_str(), WS_OVERLAPPED, CRect(0, 0, 50, 40),
                                  nullptr, 0));
        // Asking for winId makes Qt create the native window without showing it; until then
        // windowHandle returns null.
        made.GetWidget()->winId();
        // The QWindow holds the title after Qt has processed the placeholder, which is what the
        // window system gets. The widget's own windowTitle would give back the raw string and hide
        // a mistake.
        QWindow* shown = made.GetWidget()->windowHandle();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->title().toStdU16String(), title) << "as made";
        // The second window starts with an empty title and gets its text later, so that
        // SetWindowText is covered as well as the title given at creation.
        CWnd set;
        ASSERT_TRUE(set.CreateEx(0, nullptr, u"", WS_OVERLAPPED, CRect(0, 0, 50, 40), nullptr, 0));
        set.GetWidget()->winId();
        set.SetWindowText(title.c_str());
        EXPECT_EQ(set.GetWidget()->windowHandle()->title().toStdU16String(), title) << "as set";
        CString back;
        set.GetWindowText(back);
        EXPECT_TRUE(back == title.c_str()) << "the window's own text is what was set";
    }
    Pump(10);
}

// Handlers count on WM_CREATE being the first message, before any size arrives. The second half
// checks that a window can refuse its own creation.
TEST(WindowMessages, CreationSendsCreateThenSizeAndMinusOneFails) {
    RecordingWnd w;
    ASSERT_TRUE(w.Create(nullptr, u"x", WS_CHILD, CRect(0, 0, 30, 20), nullptr, 5));
    ASSERT_GE(w.log.size(), 2u);
    EXPECT_EQ(w.log[0].msg, UINT(WM_CREATE));
    auto sizes = w.Only({WM_SIZE});
    ASSERT_FALSE(sizes.empty());
    // WM_SIZE packs the client width in the low word and the height in the high word, so 30 by 20
    // arrives as 20 * 65536 + 30 = 1310750.
    EXPECT_EQ(LOWORD(sizes[0].lp), 30);
    EXPECT_EQ(HIWORD(sizes[0].lp), 20);
    EXPECT_EQ(w.GetDlgCtrlID(), 5);
    w.DestroyWindow();

    RecordingWnd refused;
    // As in Win32, answering WM_CREATE with -1 refuses the window: Create must report failure and
    // leave no handle in the object.
    refused.answer = [](UINT msg, WPARAM, LPARAM, LRESULT& r) {
        if (msg != WM_CREATE)
            return false;
        r = -1;
        return true;
    };
    EXPECT_FALSE(refused.Create(nullptr, u"", 0, CRect(0, 0, 5, 5), nullptr, 0));
    EXPECT_EQ(refused.m_hWnd, nullptr);
    Pump(10);
}

TEST(WindowMessages, DestroyReachesParentFirstThenChildren) {
    std::vector<std::pair<int, UINT>> order;
    // Each window has its own log, and two logs cannot show which window was reached first. This
    // type writes both windows' destroy messages, with their tags, into one shared list.
    struct Tagged : RecordingWnd {
        int tag = 0;
        std::vector<std::pair<int, UINT>>* order = nullptr;
        LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
            // Noted before the base class handles the message, so the list shows the order of
            // arrival even if that handling causes further messages.
            if (msg == WM_DESTROY || msg == WM_NCDESTROY)
                order->push_back({tag, msg});
            return RecordingWnd::WindowProc(msg, wp, lp);
        }
    } parent, child;
    parent.tag = 1;
    child.tag = 2;
    // Must be set before either window can be destroyed, because WindowProc follows the pointer
    // without checking it for null.
    parent.order = child.order = &order;
    parent.Create(nullptr, u"", 0, CRect(0, 0, 50, 50), nullptr, 0);
    child.Create(nullptr, u"", WS_CHILD, CRect(0, 0, 10, 10), &parent, 1);
    EXPECT_EQ(parent.GetDlgItem(1), &child);
    EXPECT_EQ(child.GetParent(), &parent);
    // The child is not destroyed by name; it has to go along with its parent and lose its handle.
    // Two windows with WM_DESTROY and WM_NCDESTROY each make the four entries. The checks fix the
    // order of the two WM_DESTROY messages and leave that of the last two open.
    parent.DestroyWindow();
    EXPECT_EQ(child.m_hWnd, nullptr);
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(order[0], std::make_pair(1, UINT(WM_DESTROY)));
    EXPECT_EQ(order[1], std::make_pair(2, UINT(WM_DESTROY)));
    Pump(10);
}

TEST(WindowMessages, DefaultProcessing) {
    RecordingWnd parent, child;
    parent.Create(nullptr, u"", 0, CRect(0, 0, 50, 50), nullptr, 0);
    child.Create(nullptr, u"", WS_CHILD, CRect(0, 0, 10, 10), &parent, 1);
    {
        SCOPED_TRACE("an unhandled wheel goes on to the parent");
        // The wheel's distance is the high word of wParam; 120 is one notch forward.
        child.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
        EXPECT_EQ(parent.Only({WM_MOUSEWHEEL}).size(), 1u);
    }
    {
        SCOPED_TRACE("window text");
        child.SetWindowText(u"日本語");
        CString t;
        child.GetWindowText(t);
        EXPECT_TRUE(t == u"日本語");
        // The length is in UTF-16 units, three here, not in bytes of some other encoding.
        EXPECT_EQ(child.GetWindowTextLength(), 3);
    }
    {
        SCOPED_TRACE("WM_CLOSE destroys");
        // This step comes last because it leaves the child without a window.
        child.SendMessage(WM_CLOSE);
        EXPECT_EQ(child.m_hWnd, nullptr);
    }
    parent.DestroyWindow();
    Pump(10);
}

// The window manager's close (the title bar's button) of a window that a long command had
// disabled reached it: the main frame asked to quit, and destroyed its document, in the middle
// of the command.
TEST(WindowMessages, TheWindowManagersCloseReachesOnlyAnEnabledWindow) {
    struct Case {
        const char* name;
        BOOL enabled;
        size_t closes;
    };
    const Case cases[] = {
        {"enabled: WM_CLOSE", TRUE, 1},
        {"disabled: no WM_CLOSE", FALSE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingWnd top;
        MakeTopLevel(top);
        // Returning true for WM_CLOSE keeps the default handling from destroying the window, so
        // m_hWnd is still there to check in both cases.
        top.answer = [](UINT msg, WPARAM, LPARAM, LRESULT& r) {
            r = 0;
            return msg == WM_CLOSE; // kept open: the test looks only at the message
        };
        top.EnableWindow(c.enabled);
        top.GetWidget()->close(); // as the window manager's close request arrives
        Pump(10);
        EXPECT_EQ(top.Only({WM_CLOSE}).size(), c.closes);
        ASSERT_NE(top.m_hWnd, nullptr);
        top.EnableWindow(TRUE);
        top.DestroyWindow();
    }
}

TEST(WindowMessages, TimersFireByIdUntilKilled) {
    RecordingWnd w;
    w.Create(nullptr, u"", 0, CRect(0, 0, 5, 5), nullptr, 0);
    EXPECT_EQ(w.SetTimer(7, 10), 7u);
    Pump(80);
    // At least one tick is asked for, not eight, since a busy machine may deliver fewer in 80 ms.
    auto ticks = w.Only({WM_TIMER});
    ASSERT_FALSE(ticks.empty());
    EXPECT_EQ(ticks[0].wp, 7u);
    EXPECT_TRUE(w.KillTimer(7));
    // Counted after the kill, so the comparison shows that no tick arrives later, not even one
    // that was already due. Killing the same id again returns false because no such timer is left.
    size_t n = w.Only({WM_TIMER}).size();
    Pump(50);
    EXPECT_EQ(w.Only({WM_TIMER}).size(), n);
    EXPECT_FALSE(w.KillTimer(7));
    w.DestroyWindow();
}

// A timer runs at the interval asked for, down to one millisecond (a run-at-once dialog presses
// its OK 1 ms after its loop starts); none is shorter, so none fires on every pass of the loop.
TEST(WindowMessages, ATimerRunsAtTheIntervalAskedForDownToOneMillisecond) {
    RecordingWnd w;
    w.Create(nullptr, u"", 0, CRect(0, 0, 5, 5), nullptr, 0);
    // Qt timers are registered for an object, here the window's bridge. Reading the interval from
    // the event dispatcher avoids measuring time, so a slow machine cannot change the result.
    QObject* bridge = w.GetData()->bridge.get();
    ASSERT_NE(bridge, nullptr);
    struct Case {
        UINT asked;
        int runs;
    };
    // All four rounds use id 3. Each call must replace the timer before it, which is why one
    // registration is expected every time. An interval of 0 is raised to 1, and the others are
    // kept.
    for (const Case& c : {Case{1, 1}, Case{0, 1}, Case{9, 9}, Case{250, 250}}) {
        SCOPED_TRACE(c.asked);
        ASSERT_EQ(w.SetTimer(3, c.asked), 3u);
        const auto timers = QAbstractEventDispatcher::instance()->registeredTimers(bridge);
        ASSERT_EQ(timers.size(), 1);
        EXPECT_EQ(timers[0].interval, c.runs);
    }
    QElapsedTimer clock;
    clock.start();
    // The timer left over from the loop runs at 250 ms. The wait ends at the first tick and gives
    // up after ten seconds.
    while (w.Only({WM_TIMER}).empty() && clock.elapsed() < 10000)
        Pump();
    ASSERT_FALSE(w.Only({WM_TIMER}).empty());
    EXPECT_EQ(w.Only({WM_TIMER})[0].wp, 3u);
    w.DestroyWindow();
}

TEST(WindowMessages, PostsFromAWorkerArriveInOrderOnTheUserInterfaceThread) {
    RecordingWnd w;
    w.Create(nullptr, u"", 0, CRect(0, 0, 10, 10), nullptr, 0);
    HWND h = w.m_hWnd;
    const UINT base = WM_USER + 300;
    // The worker gets a copy of the handle and does not touch the window object, which belongs to
    // this thread.
    std::thread worker([h] {
        for (UINT i = 0; i < 50; ++i)
            PostMessage(h, base + i, i, 0);
    });
    // Joining before Pump means that all fifty messages are queued before this thread handles one,
    // so the order seen is the queue's own.
    worker.join();
    Pump(30);
    std::vector<UINT> got = Ids(w.log, base, base + 49);
    ASSERT_EQ(got.size(), 50u);
    for (UINT i = 0; i < 50; ++i)
        EXPECT_EQ(got[i], base + i);
    w.DestroyWindow();
}

// Qt holds back resize events of a widget that is not visible until it is shown, while Win32 code
// expects WM_SIZE and the new client area as soon as MoveWindow returns.
TEST(WindowMessages, MovingAHiddenWindowSizesItAtOnce) {
    RecordingWnd parent, child;
    parent.Create(nullptr, u"", 0, CRect(0, 0, 300, 200), nullptr, 0); // never shown
    child.Create(nullptr, u"", WS_CHILD | WS_VISIBLE | WS_VSCROLL, CRect(0, 0, 10, 10), &parent, 1);
    // Drops the WM_SIZE of creation, so that the count below is that of MoveWindow alone.
    child.log.clear();
    child.MoveWindow(5, 5, 120, 80);
    CRect rc;
    child.GetClientRect(&rc);
    EXPECT_EQ(rc.Height(), 80);
    // The vertical bar takes its width out of the client area: with a bar 17 wide the client would
    // be 103. The height stays 80 because there is no horizontal bar.
    EXPECT_EQ(rc.Width(), 120 - GetSystemMetrics(SM_CXVSCROLL));
    auto sizes = child.Only({WM_SIZE});
    ASSERT_EQ(sizes.size(), 1u) << "WM_SIZE comes from MoveWindow itself";
    EXPECT_EQ(LOWORD(sizes[0].lp), rc.Width());
    EXPECT_EQ(HIWORD(sizes[0].lp), 80);
    parent.ShowWindow(SW_SHOW);
    Pump(20);
    // A second WM_SIZE for an unchanged size would make handlers do their layout twice.
    EXPECT_EQ(child.Only({WM_SIZE}).size(), 1u) << "showing it later repeats nothing";
    parent.DestroyWindow();
}

// A window centred over its owner is centred on it, and stays inside the work area when the
// owner is near the screen's edge or partly off it.
TEST(WindowMessages, AWindowCentredOverAnOwnerStaysInsideTheWorkArea) {
    RECT work{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    RecordingWnd owner, dlg;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, u"", WS_OVERLAPPED, CRect(0, 0, 200, 150), nullptr, 0));
    ASSERT_TRUE(dlg.CreateEx(0, nullptr, u"", WS_OVERLAPPED, CRect(0, 0, 300, 200), nullptr, 0));
    const CPoint middle((work.left + work.right) / 2, (work.top + work.bottom) / 2);
    // The owner is 200 by 150, so its centre lies 100 and 75 from its top left. In the second case
    // that centre is the work area's bottom right corner, and a 300 by 200 dialog centred there
    // would stick out by 150 and 100. In the third it is 50 left of and 45 above the top left
    // corner.
    const struct {
        const char* name;
        CPoint ownerAt; // the owner's top left
        bool centred;   // the window's centre is the owner's
    } cases[] = {
        {"owner in the middle", middle - CPoint(100, 75), true},
        {"owner at the bottom right", CPoint(work.right - 100, work.bottom - 50), false},
        {"owner off the top left", CPoint(work.left - 150, work.top - 120), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        owner.MoveWindow(c.ownerAt.x, c.ownerAt.y, 200, 150);
        dlg.CenterWindow(&owner);
        CRect rc;
        dlg.GetWindowRect(&rc);
        // The dialog is to be pushed back inside, not shrunk to fit.
        EXPECT_EQ(rc.Size(), CSize(300, 200));
        EXPECT_GE(rc.left, work.left);
        EXPECT_GE(rc.top, work.top);
        EXPECT_LE(rc.right, work.right);
        EXPECT_LE(rc.bottom, work.bottom);
        if (c.centred) { // within a pixel: halves of odd sizes round either way
            EXPECT_NEAR(rc.CenterPoint().x, c.ownerAt.x + 100, 1);
            EXPECT_NEAR(rc.CenterPoint().y, c.ownerAt.y + 75, 1);
        }
    }
    dlg.DestroyWindow();
    // Centred before it was ever shown, when the window manager has not yet told its frame, a
    // window near the bottom right still shows inside the work area once its frame comes.
    RecordingWnd fresh;
    ASSERT_TRUE(fresh.CreateEx(0, nullptr, u"", WS_OVERLAPPED, CRect(0, 0, 300, 200), nullptr, 0));
    owner.MoveWindow(work.right - 100, work.bottom - 50, 200, 150);
    fresh.CenterWindow(&owner);
    fresh.ShowWindow(SW_SHOW);
    // Lets the events that follow showing the window arrive before its rectangle is read.
    QCoreApplication::processEvents();
    CRect rc;
    fresh.GetWindowRect(&rc);
    EXPECT_LE(rc.right, work.right);
    EXPECT_LE(rc.bottom, work.bottom);
    fresh.DestroyWindow();
    owner.DestroyWindow();
}
