// Dialog children of other kinds: a control bound to a derived class, the program's own
// windows, multi-line edits, hidden template controls, edit colours.
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/controls/CDataExchange.h"
#include "platform/controls/CEdit.h"
#include "platform/window/CDC.h"
#include "platform/window/input.h"
#include "tests/platform_controls/test_support.h"

namespace {

// clang-format off
DialogTemplate ChildrenTemplate() {
    // Item order matters here: the tests read the first child and the Tab sequence from the order
    // of the Add calls, so a new control belongs where it does not come between two that a test
    // expects to be neighbours.
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION;
    t.cx = 200; t.cy = 120;
    t.Add(2018, WC_EDITW, u"", WS_VISIBLE | WS_TABSTOP | WS_BORDER, 10, 10, 80, 12);
    // Items 500 and 501 are both multi-line edits, and only 500 has ES_WANTRETURN, so a difference
    // in how they treat Enter comes from that style.
    t.Add(500, WC_EDITW, u"a\r\nb", WS_VISIBLE | WS_TABSTOP | ES_MULTILINE | ES_WANTRETURN, 10, 30, 80, 30);
    t.Add(501, WC_EDITW, u"", WS_VISIBLE | WS_TABSTOP | ES_MULTILINE, 100, 30, 80, 30);
    // The combo stands between 501 and the OK button, so Tab from 501 has to pass over it to reach
    // the button.
    t.Add(1048, WC_COMBOBOXW, u"", WS_TABSTOP | CBS_DROPDOWN, 100, 10, 80, 60); // never shown
    // Id 1 is IDOK, which is why Enter on the default button is counted as an IDOK click.
    t.Add(1, WC_BUTTONW, u"OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 10, 90, 40, 14);
    return t;
}
// clang-format on

// The key-assignment pattern: an edit that takes every key and shows the key's name instead.
class KeyEdit : public CEdit {
public:
    // Virtual-key codes in order of arrival, from plain and system key-down messages alike.
    std::vector<UINT> keys;
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
        switch (msg) {
        case WM_GETDLGCODE:
            // A dialog asks its control for this code before it uses a key itself. With this
            // answer Enter comes here as WM_KEYDOWN and does not press the default button.
            return DLGC_WANTALLKEYS;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            keys.push_back(UINT(wp));
            // Each key replaces the whole text, so Return followed by F5 leaves "KEY". The key
            // does not go on to CEdit, which would otherwise edit the text with it.
            SetWindowText(wp == VK_RETURN ? u"ENTER" : u"KEY");
            return 0;
        // The character that belongs to a key press is dropped, or it would be typed into the name
        // just shown.
        case WM_CHAR:
            return 0;
        default:
            return CEdit::WindowProc(msg, wp, lp);
        }
    }
};

class BoundDlg : public RecordingDlg {
public:
    KeyEdit m_key;
    void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, 2018, m_key); }
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT kind) override {
        // The base class goes first, so the red set below is the last colour put on the device
        // context. Its brush is returned unchanged.
        HBRUSH br = CDialog::OnCtlColor(dc, wnd, kind);
        // Comparing addresses works because the bound member is itself the window object of item
        // 2018. The other edits, 500 and 501, keep the base class's colour.
        if (kind == CTLCOLOR_EDIT && wnd == &m_key)
            dc->SetTextColor(RGB(255, 0, 0));
        return br;
    }
};

class ChildrenTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dlg.CreateIndirect(ChildrenTemplate()));
        // Runs DoDataExchange in the direction from members to controls, which passes through the
        // DDX_Control line with the window already created.
        dlg.UpdateData(FALSE);
        ShowActive(dlg);
        // Creating and showing the dialog may already have recorded notices. They are dropped so
        // that each test counts only what it causes.
        dlg.Clear();
    }
    // Google Test calls this even after a fatal failure in SetUp or in the test, so the window
    // goes in those cases too.
    void TearDown() override { dlg.DestroyWindow(); }
    BoundDlg dlg;
};

TEST_F(ChildrenTest, ABoundControlTakesThePlaceAndTheKeysOfTheTemplatesOne) {
    EXPECT_EQ(dlg.GetDlgItem(2018), &dlg.m_key);
    EXPECT_EQ(dlg.GetWindow(GW_CHILD), &dlg.m_key) << "it keeps its place in the tab order";
    dlg.m_key.SetFocus();
    // Return would press the default button if the dialog took it, so it is the key that shows
    // whether WM_GETDLGCODE was respected. F5 follows as an ordinary key that enters no character.
    QTest::keyClick(dlg.m_key.GetWidget(), Qt::Key_Return);
    QTest::keyClick(dlg.m_key.GetWidget(), Qt::Key_F5);
    EXPECT_EQ(dlg.m_key.keys, (std::vector<UINT>{VK_RETURN, VK_F5}));
    EXPECT_EQ(dlg.Count(WM_COMMAND, IDOK, BN_CLICKED), 0)
        << "a control that wants all keys keeps Enter";
    CString text;
    dlg.m_key.GetWindowText(text);
    EXPECT_EQ(text, CString(u"KEY"));
}

// The member is made from the template's item itself, once: the dialog's initialisation finds
// it in place before any exchange, it is created once, and a disabled item stays disabled. A
// dialog made again binds its member again.
TEST(BoundControlTest, IsMadeOnceAsItsMemberBeforeTheInitialisation) {
    // Counts WM_CREATE messages, so a member that was created, thrown away and created again would
    // show 2.
    class CountingEdit : public CEdit {
    public:
        int creates = 0;
        LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
            if (msg == WM_CREATE)
                ++creates;
            return CEdit::WindowProc(msg, wp, lp);
        }
    };
    class InitDlg : public CDialog {
    public:
        CountingEdit m_edit, m_off;
        // Filled during creation and compared afterwards, since OnInitDialog runs inside
        // CreateIndirect, where the test body cannot look.
        std::vector<bool> foundAtInit;
        void DoDataExchange(CDataExchange* dx) override {
            DDX_Control(dx, 2018, m_edit);
            DDX_Control(dx, 501, m_off);
        }
        BOOL OnInitDialog() override {
            // Looked up before the base class's OnInitDialog is called, so nothing done there can
            // be what put the members in place.
            foundAtInit = {GetDlgItem(2018) == &m_edit, GetDlgItem(501) == &m_off};
            return CDialog::OnInitDialog();
        }
    } dlg;
    DialogTemplate t = ChildrenTemplate();
    // Only this test's copy of the template is changed; 2018 stays enabled as the counterpart to
    // the disabled 501.
    for (DialogItemTemplate& item : t.items)
        if (item.id == 501)
            item.style |= WS_DISABLED;
    // Both rounds use the same dialog object and the same template, so the second shows that
    // nothing left from the first keeps the members from being bound.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first made" : "made again");
        // Reset in each round, so the expected 1 means once per creation and not once in total.
        dlg.m_edit.creates = dlg.m_off.creates = 0;
        ASSERT_TRUE(dlg.CreateIndirect(t));
        EXPECT_EQ(dlg.foundAtInit, (std::vector<bool>{true, true}));
        EXPECT_EQ(dlg.m_edit.creates, 1);
        EXPECT_EQ(dlg.m_off.creates, 1);
        EXPECT_FALSE(dlg.m_off.IsWindowEnabled()) << "the template's WS_DISABLED was lost";
        EXPECT_TRUE(dlg.m_edit.IsWindowEnabled());
        EXPECT_EQ(dlg.GetWindow(GW_CHILD), &dlg.m_edit) << "the template's tab order changed";
        dlg.DestroyWindow();
        // The member object outlives its window. Its handle must be null again before the next
        // round can attach a new window to it.
        EXPECT_EQ(dlg.m_edit.m_hWnd, nullptr);
    }
}

TEST_F(ChildrenTest, EditColoursComeFromTheParent) {
    QWidget* w = dlg.m_key.GetWidget();
    // Grabbing draws the widget at once, without waiting for the event loop, so the palette is
    // read after a drawing that had to settle the colours.
    w->grab();
    EXPECT_EQ(w->palette().color(QPalette::Text), QColor(255, 0, 0));
}

TEST_F(ChildrenTest, MultiLineEditsUseCrLfOutsideAndEnterOnlyWithWantReturn) {
    CString text;
    dlg.GetDlgItemText(500, text);
    EXPECT_EQ(text, CString(u"a\r\nb"));
    auto* multi = qobject_cast<QPlainTextEdit*>(ItemWidget(dlg, 500));
    ASSERT_NE(multi, nullptr);
    // Qt separates lines with a bare line feed, while the window text read above has CR LF, so the
    // control converts in both directions.
    EXPECT_EQ(multi->toPlainText(), QString("a\nb"));
    EXPECT_EQ(dlg.SendDlgItemMessage(500, EM_GETLINECOUNT), 2);
    multi->setFocus();
    // The caret goes to the end so that Enter adds an empty line after "b": the lines "a", "b" and
    // "" make the count 3.
    multi->moveCursor(QTextCursor::End);
    QTest::keyClick(multi, Qt::Key_Return);
    EXPECT_EQ(dlg.Count(WM_COMMAND, IDOK, BN_CLICKED), 0);
    EXPECT_EQ(dlg.SendDlgItemMessage(500, EM_GETLINECOUNT), 3);
    // The same key in the edit without ES_WANTRETURN raises the IDOK count from 0 to 1. No Clear
    // is needed between the two, as the first Enter was shown to add nothing.
    QWidget* plain = ItemWidget(dlg, 501);
    plain->setFocus();
    QTest::keyClick(plain, Qt::Key_Return);
    EXPECT_EQ(dlg.Count(WM_COMMAND, IDOK, BN_CLICKED), 1)
        << "without ES_WANTRETURN Enter is the default button";
}

TEST_F(ChildrenTest, TemplateControlsWithoutTheVisibleStyleStayHidden) {
    // Hidden does not mean left out: the widget exists, and its text can be set and read like that
    // of a visible control.
    QWidget* combo = ItemWidget(dlg, 1048);
    ASSERT_NE(combo, nullptr);
    EXPECT_FALSE(combo->isVisible());
    EXPECT_FALSE(dlg.GetDlgItem(1048)->IsWindowVisible());
    dlg.SetDlgItemText(1048, u"YYYY/MM/DD");
    CString text;
    dlg.GetDlgItemText(1048, text);
    EXPECT_EQ(text, CString(u"YYYY/MM/DD")) << "a hidden control still carries its value";
    // Item 501 comes just before the hidden combo in the template, so one Tab is enough to show
    // whether the combo is passed over.
    dlg.GetDlgItem(501)->SetFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), ItemWidget(dlg, 1)) << "Tab skips the hidden control";
}

// A window of the program's own class (as the edit and grid windows are) in a dialog.
class OwnWindow : public CWnd {
public:
    std::vector<UINT> keys;
    UINT OnGetDlgCode() override { return DLGC_WANTALLKEYS | DLGC_WANTCHARS; }
    // The base class is not called, so a recorded key has no further effect in this window.
    void OnKeyDown(UINT ch, UINT, UINT) override { keys.push_back(ch); }
};

TEST_F(ChildrenTest, TheProgramsOwnWindowsAreChildrenThatCanKeepTheKeys) {
    WNDCLASSW wc{};
    wc.lpszClassName = u"QV_TEST_OwnWindow";
    wc.style = CS_DBLCLKS;
    // The class has to be registered before CreateEx can make a window by its name.
    AfxRegisterClass(&wc);
    OwnWindow own;
    ASSERT_TRUE(own.CreateEx(0, u"QV_TEST_OwnWindow", u"",
                             WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER,
                             CRect(10, 60, 150, 100), &dlg, 0));
    // Puts the window in the middle of the tab order. A Tab it did not keep would then have
    // somewhere to go.
    PlaceAfterInTabOrder(own, dlg.GetDlgItem(501));
    own.SetFocus();
    dlg.Clear(); // the focus change told the edit's parent
    // These are the three keys a dialog normally uses itself: the default button, the next control
    // and cancel. All must reach the window in this order, and the dialog must record no notice.
    QTest::keyClick(own.GetClientWidget(), Qt::Key_Return);
    QTest::keyClick(own.GetClientWidget(), Qt::Key_Tab);
    QTest::keyClick(own.GetClientWidget(), Qt::Key_Escape);
    EXPECT_EQ(own.keys, (std::vector<UINT>{VK_RETURN, VK_TAB, VK_ESCAPE}));
    EXPECT_TRUE(dlg.notices.empty());
    // The local object goes out of scope before TearDown destroys the dialog, so its window is
    // destroyed while the object still exists.
    own.DestroyWindow();
}

class MouseDlg : public RecordingDlg {
public:
    // Positions of the left-button presses the dialog itself received, in client coordinates.
    std::vector<CPoint> downs;
    void OnLButtonDown(UINT flags, CPoint pt) override {
        downs.push_back(pt);
        CDialog::OnLButtonDown(flags, pt);
    }
};

TEST(StaticText, ClicksOverAPlainStaticReachTheDialog) {
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION;
    t.cx = 150;
    t.cy = 60;
    // The two statics differ in SS_NOTIFY: without it the mouse passes through to the dialog, with
    // it the static takes the click and reports it.
    t.Add(2031, WC_STATICW, u"https://example.invalid/", WS_VISIBLE, 10, 10, 100, 10);
    t.Add(2032, WC_STATICW, u"notify", WS_VISIBLE | SS_NOTIFY, 10, 30, 100, 10);
    MouseDlg dlg;
    ASSERT_TRUE(dlg.CreateIndirect(t));
    ShowActive(dlg);
    QWidget* link = ItemWidget(dlg, 2031);
    // A point 5 right and 3 down inside the static, turned into the dialog's client coordinates.
    // The same point serves for the hit test, the click and the expected position.
    QPoint inDialog = link->mapTo(dlg.GetClientWidget(), QPoint(5, 3));
    EXPECT_EQ(dlg.GetClientWidget()->childAt(inDialog), nullptr)
        << "the pointer is over the dialog itself";
    QWidget* notify = ItemWidget(dlg, 2032);
    EXPECT_EQ(dlg.GetClientWidget()->childAt(notify->mapTo(dlg.GetClientWidget(), QPoint(5, 3))),
              notify);
    // QTest sends the event straight to the widget it is given, without looking for what lies
    // under the pointer. That is why childAt is checked first.
    QTest::mouseClick(dlg.GetClientWidget(), Qt::LeftButton, {}, inDialog);
    ASSERT_EQ(dlg.downs.size(), 1u);
    EXPECT_EQ(dlg.downs[0], CPoint(inDialog.x(), inDialog.y()));
    QTest::mouseClick(ItemWidget(dlg, 2032), Qt::LeftButton);
    EXPECT_EQ(dlg.Count(WM_COMMAND, 2032, STN_CLICKED), 1);
    dlg.DestroyWindow();
}

class OwnerDrawDlg : public RecordingDlg {
public:
    std::vector<DRAWITEMSTRUCT> draws;
    void OnDrawItem(int id, LPDRAWITEMSTRUCT dis) override {
        // The structure is copied because the pointer is meant for this call only. Later checks
        // read just the plain values of the copy, not its device context.
        draws.push_back(*dis);
        CDC* dc = CDC::FromHandle(dis->hDC);
        CRect rc(dis->rcItem);
        // Two pixels on every side stay out of the fill, and the test looks at the centre, well
        // inside it.
        rc.DeflateRect(2, 2);
        dc->FillSolidRect(&rc, id == 2140 ? RGB(255, 0, 0) : RGB(0, 0, 255));
    }
};

TEST(OwnerDrawnButton, TheParentDrawsItAndItStillClicks) {
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION;
    t.cx = 100;
    t.cy = 40;
    t.Add(2140, WC_BUTTONW, u"", WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, 10, 10, 40, 14);
    OwnerDrawDlg dlg;
    ASSERT_TRUE(dlg.CreateIndirect(t));
    ShowActive(dlg);
    QWidget* w = ItemWidget(dlg, 2140);
    // Grabbing makes the button draw itself, which sends the request to the parent. Showing the
    // dialog may have done so before, so the checks below take the last record.
    QImage img = w->grab().toImage();
    ASSERT_FALSE(dlg.draws.empty());
    EXPECT_EQ(dlg.draws.back().CtlID, 2140u);
    EXPECT_EQ(dlg.draws.back().CtlType, UINT(ODT_BUTTON));
    // The button starts at 10 dialog units from the left, so a right edge equal to its width means
    // the rectangle is in the button's own coordinates.
    EXPECT_EQ(dlg.draws.back().rcItem.right, w->width());
    EXPECT_EQ(img.pixelColor(w->width() / 2, w->height() / 2), QColor(255, 0, 0));
    QTest::mouseClick(w, Qt::LeftButton);
    EXPECT_EQ(dlg.Count(WM_COMMAND, 2140, BN_CLICKED), 1);
    dlg.DestroyWindow();
}

} // namespace
