// Shared pieces of the grid-dialog tests.
#include "dialog_test_support.h"

#include <QFile>
#include <QTimer>

#include "platform/controls/ctrlconst.h"

// The window exists from construction on, so a dialog can be given the view at once and its
// messages arrive in WindowProc. Without WS_VISIBLE it stays hidden.
FakeView::FakeView() {
    CreateEx(0, nullptr, u"view", WS_POPUP, CRect(0, 0, 200, 100), nullptr, 0);
}

// Ending a view's scope destroys its window while the dialog still holds it as target, which is
// how the tests make a view go away.
FakeView::~FakeView() {
    if (m_hWnd)
        DestroyWindow();
}

LRESULT FakeView::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_VIEW_SEARCH || msg == WM_VIEW_REPLACE_TEXT || msg == WM_VIEW_FIND_COLUMN ||
        msg == WM_VIEW_APPLY_FILTER || msg == WM_VIEW_CLEAR_FILTER) {
        // The condition is copied before the answer runs, because later requests write into the
        // same m_condition. The copy comes from this view's member, not from another condition a
        // dialog may have been given.
        m_requests.push_back(Request{msg, wp, m_condition});
        return m_onRequest ? m_onRequest(msg, wp) : 0;
    }
    return CWnd::WindowProc(msg, wp, lp);
}

void ProfileTest::SetUp() {
    ASSERT_TRUE(m_home.isValid());
    qputenv("XDG_CONFIG_HOME", m_home.path().toUtf8());
    m_app.SetRegistryKey(u"VANTEK\\POSTGRESQL");
    // The hook captures this, so it may not outlive the fixture; TearDown puts the old one back.
    m_oldHook =
        SetMessageBoxHook([this](HWND, const CString& text, const CString& caption, UINT type) {
            m_boxes.push_back(RecordedBox{text, caption, type});
            return IDOK;
        });
}

void ProfileTest::TearDown() {
    SetMessageBoxHook(m_oldHook);
}

void ProfileTest::WriteText(const WCHAR* section, const WCHAR* key, const WCHAR* value) {
    m_app.WriteProfileString(section, key, value);
}

void ProfileTest::WriteInt(const WCHAR* section, const WCHAR* key, int value) {
    m_app.WriteProfileInt(section, key, value);
}

CString ProfileTest::ReadText(const WCHAR* section, const WCHAR* key, const WCHAR* def) {
    return m_app.GetProfileString(section, key, def);
}

int ProfileTest::ReadInt(const WCHAR* section, const WCHAR* key, int def) {
    return int(m_app.GetProfileInt(section, key, def));
}

QByteArray ProfileTest::ProfileBytes() const {
    QFile f(m_home.path() + "/VANTEK/POSTGRESQL/quorvin.ini");
    // A file that cannot be opened reads the same as an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

INT_PTR RunModalWith(CDialog& dlg, std::function<void()> action) {
    return RunModalWith([&dlg] { return dlg.DoModal(); }, std::move(action));
}

INT_PTR RunModalWith(std::function<INT_PTR()> run, std::function<void()> action) {
    bool ran = false;
    // The timer belongs to this call: when the dialog ends before it fires, it is dropped with
    // the guard instead of firing later into another test's modal loop.
    QObject guard;
    // A zero timer fires once events are processed, which happens inside the loop that run()
    // starts. The references stay valid because guard drops the timer before this call returns.
    QTimer::singleShot(0, &guard, [&] {
        ran = true;
        action();
    });
    INT_PTR result = run();
    EXPECT_TRUE(ran) << "the dialog ended before the test acted";
    return result;
}

void ClickButton(CDialog& dlg, int id) {
    CWnd* button = dlg.GetDlgItem(id);
    // The assertion leaves only this helper; the calling test goes on.
    ASSERT_NE(button, nullptr) << "no control " << id;
    // The message goes straight to the dialog, so even a disabled button's handler runs, and a
    // check box does not change its mark. Tests set the mark with CheckDlgButton first.
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                    reinterpret_cast<LPARAM>(button->m_hWnd));
}

CComboBox* ComboOf(CDialog& dlg, int id) {
    return dynamic_cast<CComboBox*>(dlg.GetDlgItem(id));
}

CString ItemText(CDialog& dlg, int id) {
    CString text;
    // A missing control gives an empty text, not a failure.
    if (CWnd* w = dlg.GetDlgItem(id))
        w->GetWindowText(text);
    return text;
}

bool ItemEnabled(CDialog& dlg, int id) {
    CWnd* w = dlg.GetDlgItem(id);
    return w != nullptr && w->IsWindowEnabled();
}

void TypeInto(CDialog& dlg, int id, const WCHAR* text) {
    CWnd* w = dlg.GetDlgItem(id);
    ASSERT_NE(w, nullptr) << "no control " << id;
    w->SetWindowText(text);
    CString cls;
    w->GetClassName(cls);
    UINT code = cls.CompareNoCase(u"COMBOBOX") == 0 ? CBN_EDITCHANGE : EN_CHANGE;
    if (code == CBN_EDITCHANGE) // an edit's WM_SETTEXT sends EN_CHANGE itself
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(w->m_hWnd));
}

void ChooseEntry(CDialog& dlg, int id, int index) {
    CComboBox* combo = ComboOf(dlg, id);
    ASSERT_NE(combo, nullptr) << "no combo box " << id;
    // SetCurSel sends no notification of its own, so both are sent by hand, after the selection
    // the handlers will read.
    combo->SetCurSel(index);
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE),
                    reinterpret_cast<LPARAM>(combo->m_hWnd));
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELENDOK),
                    reinterpret_cast<LPARAM>(combo->m_hWnd));
}
