// CToolBar over a QToolBar.
#include "platform/framework/CToolBar.h"

#include <QAction>
#include <QEvent>
#include <QIcon>
#include <QToolBar>

#include "platform/base/msgroute.h"
#include "platform/framework/CCmdUI.h"
#include "platform/framework/CFrameWnd.h"
#include "platform/framework/resources.h"

// Wraps a QToolBar so that its actions behave like Win32 tool-bar buttons. SetButtons turns a list
// of command ids into actions and keeps them in m_buttons, in the same order as the ids, so one
// index serves the id, the action and the update pass. A triggered action sends WM_COMMAND to the
// bar's parent. In the other direction, OnUpdateCmdUI offers each command to the frame's router,
// and CToolCmdUI writes the answer back to the action. The bar has to be created before buttons
// are set.
IMPLEMENT_DYNAMIC(CToolBar, CControlBar)

namespace {

QString Q(const CString& s) {
    return QString::fromUtf16(s.GetString(), s.GetLength());
}

// Carries a handler's answer to the button at m_nIndex of the bar in m_pOther, so both must be set
// before DoUpdate. SetText does nothing, so a handler that also words a menu item leaves the
// button's tip alone.
class CToolCmdUI : public CCmdUI {
public:
    void Enable(BOOL on) override {
        m_bEnableChanged = TRUE;
        static_cast<CToolBar*>(m_pOther)->SetButtonEnabled(int(m_nIndex), on);
    }
    void SetCheck(int check) override {
        static_cast<CToolBar*>(m_pOther)->SetButtonChecked(int(m_nIndex), check != 0);
    }
    void SetText(LPCWSTR) override {}
};

// A fly-by bar's button prompt stays in the frame's message pane only while the pointer is over
// the bar and until its command has run; then the pane takes back its idle text.
void ShowIdlePrompt(HWND bar) {
    auto* tb = dynamic_cast<CToolBar*>(CWnd::FromHandle(bar));
    if (tb && (tb->GetBarStyle() & CBRS_FLYBY))
        if (CFrameWnd* frame = tb->GetOwnerFrame())
            frame->SetMessageText(UINT(AFX_IDS_IDLEMESSAGE));
}

// Sees the pointer leave the bar. It holds the window handle rather than a CToolBar pointer, and
// the lookup is repeated at each event. Returning false lets the QToolBar handle the event as
// well.
class LeaveWatch : public QObject {
public:
    LeaveWatch(HWND bar, QObject* parent) : QObject(parent), m_bar(bar) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Leave)
            ShowIdlePrompt(m_bar);
        return false;
    }

private:
    HWND m_bar;
};

} // namespace

CToolBar::CToolBar() = default;
CToolBar::~CToolBar() = default;

BOOL CToolBar::Create(CWnd* parent, DWORD style, UINT id) {
    return CreateEx(parent, 0, style, RECT{0, 0, 0, 0}, id);
}

// The control style and the borders are accepted but ignored.
BOOL CToolBar::CreateEx(CWnd* parent, DWORD, DWORD style, RECT, UINT id) {
    auto* bar = new QToolBar;
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setToolButtonStyle(Qt::ToolButtonFollowStyle);
    if (!CreateBar(bar, parent, style, id))
        return FALSE;
    // Installed after CreateBar because the watch copies m_hWnd when it is built. The QToolBar is
    // its parent and deletes it.
    bar->installEventFilter(new LeaveWatch(m_hWnd, bar));
    return TRUE;
}

BOOL CToolBar::LoadToolBar(UINT resourceId) {
    const ToolBarTemplate* t = FindToolBarTemplate(resourceId);
    if (!t)
        return FALSE;
    // Must precede SetButtons, which reads the icons by position. An unknown resource returns
    // earlier and leaves the present buttons and icons as they were.
    m_icons = t->icons;
    return SetButtons(t->buttons.data(), int(t->buttons.size()));
}

BOOL CToolBar::SetButtons(const UINT* ids, int count) {
    auto* bar = static_cast<QToolBar*>(GetWidget());
    if (!bar)
        return FALSE;
    bar->clear();
    // Cleared together with the bar, so that no index reaches an action the bar no longer shows.
    m_buttons.clear();
    HWND self = m_hWnd;
    for (int i = 0; i < count; ++i) {
        Button b;
        b.id = ids[i];
        if (b.id == ID_SEPARATOR) {
            b.action = bar->addSeparator();
        } else {
            CString tip;
            // Field 1 is the part after the first line feed: "Save the document\nSave" gives
            // "Save". A string without a line feed gives an empty tip.
            AfxExtractSubString(tip, LoadResString(b.id), 1);
            b.action = bar->addAction(Q(tip));
            b.action->setToolTip(Q(tip));
            // Icons are matched by position with separators counted, so the button at index 2
            // takes m_icons[2]. The name is tried as a theme icon first, then as a file or
            // resource path.
            if (size_t(i) < m_icons.size() && !m_icons[size_t(i)].IsEmpty())
                b.action->setIcon(
                    QIcon::fromTheme(Q(m_icons[size_t(i)]), QIcon(Q(m_icons[size_t(i)]))));
            UINT id = b.id;
            // The slots capture the handle and id by value and look the bar up again on each use,
            // since a command may destroy it. SendMessage returns only after the command has run,
            // so the idle prompt comes last.
            QObject::connect(b.action, &QAction::triggered, bar, [self, id] {
                if (CWnd* w = CWnd::FromHandle(self); w && w->GetParent())
                    w->GetParent()->SendMessage(WM_COMMAND, id, reinterpret_cast<LPARAM>(self));
                ShowIdlePrompt(self);
            });
            QObject::connect(b.action, &QAction::hovered, bar, [self, id] {
                auto* tb = dynamic_cast<CToolBar*>(CWnd::FromHandle(self));
                if (tb && (tb->GetBarStyle() & CBRS_FLYBY))
                    if (CFrameWnd* frame = tb->GetOwnerFrame())
                        frame->SetMessageText(id);
            });
        }
        m_buttons.push_back(b);
    }
    if (CFrameWnd* frame = GetOwnerFrame())
        frame->RecalcLayout();
    return TRUE;
}

UINT CToolBar::GetItemID(int index) const {
    return index >= 0 && size_t(index) < m_buttons.size() ? m_buttons[size_t(index)].id : 0;
}

int CToolBar::CommandToIndex(UINT id) const {
    for (size_t i = 0; i < m_buttons.size(); ++i)
        if (m_buttons[i].id == id)
            return int(i);
    return -1;
}

BOOL CToolBar::IsButtonEnabled(int index) const {
    return index >= 0 && size_t(index) < m_buttons.size() &&
           m_buttons[size_t(index)].action->isEnabled();
}

BOOL CToolBar::IsButtonChecked(int index) const {
    return index >= 0 && size_t(index) < m_buttons.size() &&
           m_buttons[size_t(index)].action->isChecked();
}

void CToolBar::SetButtonEnabled(int index, BOOL enabled) {
    if (index >= 0 && size_t(index) < m_buttons.size())
        m_buttons[size_t(index)].action->setEnabled(enabled != FALSE);
}

void CToolBar::SetButtonChecked(int index, BOOL checked) {
    if (index < 0 || size_t(index) >= m_buttons.size())
        return;
    QAction* a = m_buttons[size_t(index)].action;
    // Qt ignores setChecked on an action that is not checkable. A button therefore becomes
    // checkable the first time it is checked and stays so; one that is never checked stays plain.
    if (checked)
        a->setCheckable(true);
    a->setChecked(checked != FALSE);
}

// QAction::trigger does nothing on a disabled action, so a disabled button sends no command here
// either.
void CToolBar::ClickButton(int index) {
    if (index >= 0 && size_t(index) < m_buttons.size() &&
        m_buttons[size_t(index)].id != ID_SEPARATOR)
        m_buttons[size_t(index)].action->trigger();
}

void CToolBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) {
    CToolCmdUI state;
    state.m_pOther = this;
    state.m_nIndexMax = UINT(m_buttons.size());
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        if (m_buttons[i].id == ID_SEPARATOR)
            continue;
        // The index counts separators although they are skipped: with ids {A, ID_SEPARATOR, B}, B
        // is updated at index 2 of 3.
        state.m_nIndex = UINT(i);
        state.m_nID = m_buttons[i].id;
        state.DoUpdate(target->GetCommandRouter(), disableIfNoHandler);
    }
}
