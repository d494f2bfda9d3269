// Shared pieces of the grid-dialog tests: a fresh profile, a recording view window, recorded
// message boxes and a way to act inside a modal loop.
#pragma once

#include <QTemporaryDir>
#include <functional>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include "platform/controls/CComboBox.h"
#include "platform/controls/CDialog.h"
#include "platform/framework/CWinApp.h"
#include "platform/window/seams.h"
#include "tableedit/SearchCondition.h"

// A top-level window standing for the table view: it records the requests it receives and a
// copy of the condition at that moment.
class FakeView : public CWnd {
public:
    struct Request {
        UINT msg;
        WPARAM wp;
        SearchCondition condition;
    };
    FakeView();
    ~FakeView() override;
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

    SearchCondition m_condition;
    std::vector<Request> m_requests;
    std::function<LRESULT(UINT msg, WPARAM wp)> m_onRequest; // answers a request when set
};

struct RecordedBox {
    CString text;
    CString caption;
    UINT type;
};

// A fresh profile under a temporary XDG_CONFIG_HOME with the program's registry key, and the
// message boxes recorded instead of shown (answered IDOK).
class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    CWinApp& App() { return m_app; }
    void WriteText(const WCHAR* section, const WCHAR* key, const WCHAR* value);
    void WriteInt(const WCHAR* section, const WCHAR* key, int value);
    CString ReadText(const WCHAR* section, const WCHAR* key, const WCHAR* def = u"<none>");
    int ReadInt(const WCHAR* section, const WCHAR* key, int def = -99);
    // The bytes of the profile file (empty when there is none).
    QByteArray ProfileBytes() const;

    QTemporaryDir m_home;
    CWinApp m_app{u"quorvin"};
    std::vector<RecordedBox> m_boxes;
    MessageBoxHook m_oldHook;
};

// Runs action from inside the dialog's modal loop (once it has been shown), then DoModal's result.
INT_PTR RunModalWith(CDialog& dlg, std::function<void()> action);
// The same around any call that runs a modal loop.
INT_PTR RunModalWith(std::function<INT_PTR()> run, std::function<void()> action);
// Presses a button as a click does (BN_CLICKED to its parent).
void ClickButton(CDialog& dlg, int id);
CComboBox* ComboOf(CDialog& dlg, int id);
CString ItemText(CDialog& dlg, int id);
bool ItemEnabled(CDialog& dlg, int id);
// Types into a combo box's edit or an edit control as the user does (text set, change sent).
void TypeInto(CDialog& dlg, int id, const WCHAR* text);
// Chooses a list entry of a combo box as the user does (selection, then its notifications).
void ChooseEntry(CDialog& dlg, int id, int index);

// Readable CString values in assertion failures.
inline void PrintTo(const CString& s, std::ostream* os) {
    *os << '"' << s.ToUtf8() << '"';
}
