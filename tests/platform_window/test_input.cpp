// Input translation: the key table, characters, the input method, mouse, capture, wheel, focus,
// dialog codes.
#include <QDialog>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include "wnd_fixture.h"

namespace {

// Feeds hand-built Qt events to the widgets behind test windows and checks the Win32 messages that
// come out. A recording window keeps each message it receives in a log, and the tests filter that
// log by message id to check order, count, wParam and lParam. Events are sent synchronously, so a
// check can follow the send directly, while creation and focus changes are followed by a pump of
// the event loop. Logs grow until cleared, so a count covers everything since the last clear.
// Window classes are registered before the windows that name them.
struct KeyCase {
    const char* name;
    int key;
    Qt::KeyboardModifiers mods;
    // Text carried by the Qt event, which may differ from the characters expected: the Ctrl+A row
    // carries "a" but expects code 1.
    const char16_t* text;
    UINT keyMsg; // 0: no key message expected
    UINT vk;
    std::u16string chars; // the WM_CHAR units expected
};

// Gives each test its own visible window with an empty log. The class style matters to the mouse
// test, which compares a class with CS_DBLCLKS to one without.
class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTestClass(u"QvTestInput", CS_DBLCLKS);
        RegisterTestClass(u"QvTestNoDbl", 0);
        // A fatal failure here makes gtest skip the test body, so no test runs against a window
        // that was not created.
        ASSERT_TRUE(
            w.CreateEx(0, u"QvTestInput", u"", WS_VISIBLE, CRect(0, 0, 100, 80), nullptr, 0));
        Pump(10);
        // Clear only after the pump, or messages from creating and showing the window would be
        // counted by the tests.
        w.log.clear();
    }
    void TearDown() override {
        w.DestroyWindow();
        Pump(5);
    }
    // sendEvent returns after delivery and does not take ownership, so events can live on the
    // stack and be sent again.
    void Send(QEvent& e) { QApplication::sendEvent(w.GetClientWidget(), &e); }
    RecordingWnd w;
};

// Joins the wParam of every logged message with this id, in arrival order, as UTF-16 units. A
// character outside the BMP therefore shows up as two units, and a log without a match gives an
// empty string.
std::u16string Chars(const std::vector<Msg>& log, UINT id) {
    std::u16string s;
    for (const Msg& m : log)
        if (m.msg == id)
            s += char16_t(m.wp);
    return s;
}

} // namespace

// Runs every row through the same window as one press and one release. Control codes are the
// letter's low five bits: 'A' is 0x41 and gives 0x01, 'Z' is 0x5A and gives 0x1A. The Shift+Tab
// row carries 0x0B as its text yet expects a tab, so the result cannot simply be copied from the
// event.
TEST_F(InputTest, KeyTable) {
    // clang-format off
    const KeyCase cases[] = {
        {"Ctrl+A gives the key then the control code", Qt::Key_A, Qt::ControlModifier, u"a", WM_KEYDOWN, 'A', u"\x01"},
        {"Ctrl+Z", Qt::Key_Z, Qt::ControlModifier, u"z", WM_KEYDOWN, 'Z', u"\x1a"},
        {"plain letter", Qt::Key_A, Qt::NoModifier, u"a", WM_KEYDOWN, 'A', u"a"},
        {"Shift+Tab arrives as Backtab", Qt::Key_Backtab, Qt::ShiftModifier, u"\x0b", WM_KEYDOWN, VK_TAB, u"\t"},
        {"Alt+X types nothing", Qt::Key_X, Qt::AltModifier, u"x", WM_SYSKEYDOWN, 'X', u""},
        {"Enter", Qt::Key_Return, Qt::NoModifier, u"\r", WM_KEYDOWN, VK_RETURN, u"\r"},
        {"Ctrl+Enter is a line feed", Qt::Key_Return, Qt::ControlModifier, u"\r", WM_KEYDOWN, VK_RETURN, u"\n"},
        {"Escape", Qt::Key_Escape, Qt::NoModifier, u"\x1b", WM_KEYDOWN, VK_ESCAPE, u"\x1b"},
        {"Backspace", Qt::Key_Backspace, Qt::NoModifier, u"\b", WM_KEYDOWN, VK_BACK, u"\b"},
        {"Delete has no character", Qt::Key_Delete, Qt::NoModifier, u"\x7f", WM_KEYDOWN, VK_DELETE, u""},
        {"arrow", Qt::Key_Left, Qt::NoModifier, u"", WM_KEYDOWN, VK_LEFT, u""},
        {"F10 is a system key", Qt::Key_F10, Qt::NoModifier, u"", WM_SYSKEYDOWN, VK_F10, u""},
        {"JIS colon key", Qt::Key_Colon, Qt::NoModifier, u":", WM_KEYDOWN, VK_OEM_1, u":"},
        {"JIS Shift+2 is a double quote", Qt::Key_QuoteDbl, Qt::ShiftModifier, u"\"", WM_KEYDOWN, '2', u"\""},
        {"Japanese text: one WM_CHAR per unit", Qt::Key_unknown, Qt::NoModifier, u"日本\U00020BB7", 0, 0, u"日本\U00020BB7"},
    };
    // clang-format on
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        w.log.clear();
        QKeyEvent press(QEvent::KeyPress, c.key, c.mods, QString::fromUtf16(c.text));
        Send(press);
        // Both key messages are collected, so a system key sent as an ordinary one fails on its
        // id, and a duplicate fails on the count.
        auto keys = w.Only({WM_KEYDOWN, WM_SYSKEYDOWN});
        if (c.keyMsg) {
            // Must be fatal because the next lines index keys[0]; it also ends the whole test, so
            // later rows do not run.
            ASSERT_EQ(keys.size(), 1u);
            EXPECT_EQ(keys[0].msg, c.keyMsg);
            EXPECT_EQ(keys[0].wp, c.vk);
        } else {
            EXPECT_TRUE(keys.empty());
        }
        // The Japanese row expects four units: one each for the first two characters and a
        // surrogate pair for the third.
        EXPECT_EQ(Chars(w.log, WM_CHAR), c.chars);
        EXPECT_TRUE(w.Only({WM_SYSCHAR}).empty());
        if (c.keyMsg && !c.chars.empty()) {
            // Zero doubles as "not found" for ch. A key message at index 0 and its character at
            // index 1 pass as 0 < 1; a character logged first leaves ch at 0, and the comparison
            // fails.
            size_t k = 0, ch = 0;
            for (size_t i = 0; i < w.log.size(); ++i) {
                if (w.log[i].msg == c.keyMsg)
                    k = i;
                if (w.log[i].msg == WM_CHAR && !ch)
                    ch = i;
            }
            EXPECT_LT(k, ch) << "WM_CHAR came before the key message";
        }
        // Releases the key so that it does not stay down into the next row. Messages from the
        // release are dropped by that row's clear.
        QKeyEvent release(QEvent::KeyRelease, c.key, Qt::NoModifier, QString());
        Send(release);
    }
}

TEST_F(InputTest, KeyStateFollowsTheDeliveredEvents) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier, "A");
    Send(press);
    // Bit 0x8000 is set while the key is down.
    EXPECT_TRUE(GetKeyState(VK_CONTROL) & 0x8000);
    EXPECT_TRUE(GetKeyState(VK_SHIFT) & 0x8000);
    EXPECT_TRUE(GetAsyncKeyState('A') & 0x8000);
    EXPECT_FALSE(GetKeyState(VK_MENU) & 0x8000);
    // No separate release is sent for Ctrl or Shift; their state has to drop because this event
    // reports no modifiers.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, "");
    Send(release);
    EXPECT_FALSE(GetKeyState(VK_CONTROL) & 0x8000);
    EXPECT_FALSE(GetKeyState('A') & 0x8000);
    auto ups = w.Only({WM_KEYUP});
    ASSERT_EQ(ups.size(), 1u);
    // Bits 31 and 30 are both set, which gives binary 11, or 3. The cast to DWORD keeps the shift
    // unsigned, so the sign bit is not smeared.
    EXPECT_EQ(DWORD(ups[0].lp) >> 30, 3u)
        << "key-up messages carry the previous-state and transition bits";
    // The last argument marks auto-repeat. B was never pressed before, so the previous-state bit
    // has to come from this flag and not from tracked key state.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, "b", true);
    Send(repeat);
    auto downs = w.Only({WM_KEYDOWN});
    ASSERT_FALSE(downs.empty());
    // The press of A is still in the log, hence back() to reach the message for B.
    EXPECT_EQ((DWORD(downs.back().lp) >> 30) & 1u, 1u) << "auto-repeat sets the previous-state bit";
    EXPECT_EQ(LOWORD(downs.back().lp), 1) << "repeat count";
}

TEST_F(InputTest, InputMethodCommitBecomesImeChars) {
    HIMC imc = ImmGetContext(w.m_hWnd);
    COMPOSITIONFORM cf{CFS_POINT, POINT{12, 34}, RECT{0, 0, 0, 0}};
    // Set before the composition starts, in client coordinates; the position check below maps the
    // same point to the screen.
    ImmSetCompositionWindow(imc, &cf);
    QInputMethodEvent pre(QString::fromUtf16(u"にほん"), {});
    Send(pre);
    EXPECT_EQ(w.Only({WM_IME_STARTCOMPOSITION}).size(), 1u);
    WCHAR buf[16]{};
    // The result is in bytes without a terminator: three characters of two bytes make 6. The
    // zeroed buffer supplies the terminator for the CString comparison.
    EXPECT_EQ(ImmGetCompositionStringW(imc, GCS_COMPSTR, buf, sizeof(buf)), 6);
    EXPECT_TRUE(CString(buf) == u"にほん");
    ASSERT_NE(qvwnd::ImeWidget(), nullptr);
    EXPECT_TRUE(qvwnd::ImeWidget()->isVisible()) << "the layer shows the composition";
    EXPECT_EQ(qvwnd::ImeWidget()->pos(), w.GetClientWidget()->mapToGlobal(QPoint(12, 34)));
    EXPECT_TRUE(ImmGetOpenStatus(imc));

    // This event has a commit string and no preedit text, so it both delivers the characters and
    // ends the composition.
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf16(u"日本"));
    Send(commit);
    // The log still holds the start message from the preedit, so the sequence also proves that the
    // commit does not open a second composition.
    std::vector<UINT> seq;
    for (const Msg& m : w.log)
        if (m.msg == WM_IME_STARTCOMPOSITION || m.msg == WM_IME_CHAR ||
            m.msg == WM_IME_ENDCOMPOSITION)
            seq.push_back(m.msg);
    EXPECT_EQ(seq, (std::vector<UINT>{WM_IME_STARTCOMPOSITION, WM_IME_CHAR, WM_IME_CHAR,
                                      WM_IME_ENDCOMPOSITION}));
    EXPECT_EQ(Chars(w.log, WM_IME_CHAR), u"日本");
    EXPECT_EQ(Chars(w.log, WM_CHAR), u"日本") << "unhandled WM_IME_CHAR becomes WM_CHAR";
    EXPECT_FALSE(qvwnd::ImeWidget()->isVisible());
    ImmReleaseContext(w.m_hWnd, imc);
}

TEST_F(InputTest, CompletingAnOpenCompositionCommitsItsText) {
    HIMC imc = ImmGetContext(w.m_hWnd);
    QInputMethodEvent pre(QString::fromUtf16(u"かな"), {});
    Send(pre);
    // Completes the composition from the program's side, with no commit event from Qt; the
    // characters come from the preedit text.
    EXPECT_TRUE(ImmNotifyIME(imc, NI_COMPOSITIONSTR, CPS_COMPLETE, 0));
    EXPECT_EQ(Chars(w.log, WM_IME_CHAR), u"かな");
    EXPECT_EQ(w.Only({WM_IME_ENDCOMPOSITION}).size(), 1u);
    w.log.clear();
    // Opens a second composition so that cancelling can be compared with completing on the same
    // text.
    Send(pre);
    EXPECT_TRUE(ImmNotifyIME(imc, NI_COMPOSITIONSTR, CPS_CANCEL, 0));
    EXPECT_TRUE(w.Only({WM_IME_CHAR}).empty()) << "a cancelled composition types nothing";
    EXPECT_EQ(w.Only({WM_IME_ENDCOMPOSITION}).size(), 1u);
    EXPECT_FALSE(ImmNotifyIME(imc, NI_COMPOSITIONSTR, CPS_COMPLETE, 0)) << "nothing open";
}

TEST_F(InputTest, MouseMessagesCarryKeyFlagsAndDoubleClicksFollowTheClass) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 6), QPointF(5, 6), Qt::LeftButton,
                      Qt::LeftButton, Qt::ShiftModifier);
    Send(press);
    auto downs = w.Only({WM_LBUTTONDOWN});
    ASSERT_EQ(downs.size(), 1u);
    // The flags combine the button held after the press with the keyboard modifier.
    EXPECT_EQ(downs[0].wp, WPARAM(MK_LBUTTON | MK_SHIFT));
    EXPECT_EQ(GET_X_LPARAM(downs[0].lp), 5);
    EXPECT_EQ(GET_Y_LPARAM(downs[0].lp), 6);
    ASSERT_FALSE(w.Only({WM_SETCURSOR}).empty());
    // The low word of lParam in WM_SETCURSOR is the hit-test code.
    EXPECT_EQ(LOWORD(w.Only({WM_SETCURSOR})[0].lp), HTCLIENT);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(5, 6), QPointF(5, 6), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    Send(dbl);
    EXPECT_EQ(w.Only({WM_LBUTTONDBLCLK}).size(), 1u);
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(5, 6), QPointF(5, 6), Qt::LeftButton,
                   Qt::NoButton, Qt::NoModifier);
    Send(up);
    ASSERT_EQ(w.Only({WM_LBUTTONUP}).size(), 1u);
    // The release event reports no buttons still down and no modifiers, so no key flag remains.
    EXPECT_EQ(w.Only({WM_LBUTTONUP})[0].wp, 0u);

    RecordingWnd plain;
    plain.CreateEx(0, u"QvTestNoDbl", u"", 0, CRect(0, 0, 20, 20), nullptr, 0);
    // The same event object goes to a window that differs in class style, so the changed message
    // follows from the class alone.
    QApplication::sendEvent(plain.GetClientWidget(), &dbl);
    EXPECT_TRUE(plain.Only({WM_LBUTTONDBLCLK}).empty());
    EXPECT_EQ(plain.Only({WM_LBUTTONDOWN}).size(), 1u)
        << "without CS_DBLCLKS a double click is a press";
    plain.DestroyWindow();
}

TEST_F(InputTest, CaptureRedirectsMouseMessages) {
    RecordingWnd other;
    other.CreateEx(0, u"QvTestInput", u"", WS_VISIBLE, CRect(200, 0, 240, 40), nullptr, 0);
    Pump(10);
    w.SetCapture();
    EXPECT_EQ(CWnd::GetCapture(), &w);
    QPoint global = other.GetClientWidget()->mapToGlobal(QPoint(3, 4));
    QMouseEvent move(QEvent::MouseMove, QPointF(3, 4), QPointF(global), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    // The event is delivered to the other widget on purpose; capture has to move it to the first
    // window.
    QApplication::sendEvent(other.GetClientWidget(), &move);
    EXPECT_TRUE(other.Only({WM_MOUSEMOVE}).empty());
    auto moves = w.Only({WM_MOUSEMOVE});
    ASSERT_EQ(moves.size(), 1u);
    // The expected x comes from the global position mapped into the capturing window, not from the
    // 3 that is local to the other one.
    QPoint local = w.GetClientWidget()->mapFromGlobal(global);
    EXPECT_EQ(GET_X_LPARAM(moves[0].lp), local.x());
    ReleaseCapture();
    EXPECT_EQ(w.Only({WM_CAPTURECHANGED}).size(), 1u);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    other.DestroyWindow();
}

TEST_F(InputTest, WheelAndHorizontalWheel) {
    QWheelEvent down(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::ControlModifier, Qt::NoScrollPhase, false);
    Send(down);
    auto wheels = w.Only({WM_MOUSEWHEEL});
    ASSERT_EQ(wheels.size(), 1u);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheels[0].wp), -120);
    // The low word of wParam holds key flags, and the high word holds the signed delta.
    EXPECT_EQ(LOWORD(wheels[0].wp), MK_CONTROL);
    QWheelEvent right(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(-120, 0), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    Send(right);
    auto h = w.Only({WM_MOUSEHWHEEL});
    ASSERT_EQ(h.size(), 1u);
    // The vertical delta keeps Qt's sign, while the horizontal one is flipped: -120 in the Qt
    // event becomes 120.
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(h[0].wp), 120) << "tilting right is positive";
}

TEST(WindowFocus, FocusMessagesCarryTheOtherWindow) {
    CWnd top;
    MakeTopLevel(top);
    RegisterTestClass(u"QvTestInput", CS_DBLCLKS);
    RecordingWnd a, b;
    a.CreateEx(0, u"QvTestInput", u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 50, 50),
               &top, 1);
    b.CreateEx(0, u"QvTestInput", u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(60, 0, 110, 50),
               &top, 2);
    Pump(10);
    a.SetFocus();
    // Lets the first focus change finish before the second, so that b takes the focus from a.
    Pump(10);
    ASSERT_EQ(CWnd::GetFocus(), &a);
    b.SetFocus();
    Pump(10);
    EXPECT_EQ(CWnd::GetFocus(), &b);
    auto kill = a.Only({WM_KILLFOCUS});
    ASSERT_EQ(kill.size(), 1u);
    // WM_KILLFOCUS names the window gaining the focus, and WM_SETFOCUS below names the one losing
    // it.
    EXPECT_EQ(reinterpret_cast<HWND>(kill[0].wp), b.m_hWnd);
    auto set = b.Only({WM_SETFOCUS});
    ASSERT_EQ(set.size(), 1u);
    EXPECT_EQ(reinterpret_cast<HWND>(set[0].wp), a.m_hWnd);
    top.DestroyWindow();
    Pump(5);
}

TEST(WindowDialogCodes, AWindowThatWantsAllKeysKeepsTabInADialog) {
    RegisterTestClass(u"QvTestInput", CS_DBLCLKS);
    auto* dialog = new QDialog;
    CWnd dlg;
    ASSERT_TRUE(dlg.CreateFromWidget(dialog, 0, u"dlg", WS_POPUP | WS_VISIBLE,
                                     CRect(0, 0, 200, 100), nullptr, 0));
    for (UINT code : {UINT(DLGC_WANTALLKEYS), UINT(0)}) {
        SCOPED_TRACE(code ? "wants all keys" : "wants none");
        RecordingWnd child;
        // Answers only the dialog-code query; returning false leaves other messages to their usual
        // handling. The code is captured by value for this pass of the loop.
        child.answer = [code](UINT msg, WPARAM, LPARAM, LRESULT& r) {
            if (msg != WM_GETDLGCODE)
                return false;
            r = code;
            return true;
        };
        child.CreateEx(0, u"QvTestInput", u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                       CRect(0, 0, 50, 20), &dlg, 1);
        for (int key :
             {int(Qt::Key_Tab), int(Qt::Key_Return), int(Qt::Key_Escape), int(Qt::Key_Down)}) {
            // Cleared for each key, so the count below belongs to that key alone.
            child.log.clear();
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString());
            QApplication::sendEvent(child.GetClientWidget(), &press);
            // With code 0 the dialog keeps Tab, Return, Escape and Down for itself, and the child
            // gets no key message.
            EXPECT_EQ(child.Only({WM_KEYDOWN}).size(), code ? 1u : 0u) << "key " << key;
        }
        child.DestroyWindow();
    }
    dlg.DestroyWindow();
    Pump(5);
}

namespace {

// A window over a standard Qt widget whose WM_CHAR handler may keep characters from it.
class EditLike : public RecordingWnd {
public:
    bool swallowDigits = false;
    // Passing the character to the base class is what lets it reach the widget, so returning early
    // withholds it.
    void OnChar(UINT ch, UINT rep, UINT flags) override {
        if (swallowDigits && ch >= '0' && ch <= '9')
            return; // no default processing: the widget never sees the key
        CWnd::OnChar(ch, rep, flags);
    }
};

} // namespace

TEST(WidgetWindows, TheWidgetGetsAnEventOnlyWhenItsMessagesReachDefaultProcessing) {
    CWnd top;
    MakeTopLevel(top);
    auto* edit = new QLineEdit;
    EditLike w;
    ASSERT_TRUE(
        w.CreateFromWidget(edit, 0, u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 20), &top, 3));
    EXPECT_EQ(CWnd::FromWidget(edit), &w);
    EXPECT_EQ(edit->parentWidget(), top.GetClientWidget());
    w.swallowDigits = true;
    for (auto [key, text] : {std::pair{int(Qt::Key_A), "a"}, std::pair{int(Qt::Key_1), "1"},
                             std::pair{int(Qt::Key_B), "b"}}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString::fromLatin1(text));
        // Sent straight to the line edit, so the window has to intercept the event before the
        // widget handles it.
        QApplication::sendEvent(edit, &press);
    }
    EXPECT_EQ(edit->text(), QStringLiteral("ab"));
    // The digit is logged although the widget never got it: keys a, 1, b give "a1b" in the log and
    // "ab" in the edit.
    EXPECT_EQ(Chars(w.log, WM_CHAR), u"a1b");
    top.DestroyWindow();
    Pump(5);
}
