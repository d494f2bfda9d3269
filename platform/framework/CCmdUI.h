// Update-UI of commands (CCmdUI) and the command tables of the framework's classes.
//
// Commands route view -> document -> frame -> application (CFrameWnd::OnCmdMsg). A class
// answers its commands in an OnCmdMsg override through a table of CommandEntry rows:
//
//     BOOL CMyView::OnCmdMsg(UINT id, int code, void* extra, void* info) {
//         static const CommandEntry<CMyView> table[] = {
//             OnCommandEntry(ID_EDIT_COPY, &CMyView::OnCopy),
//             OnUpdateEntry(ID_EDIT_COPY, &CMyView::OnUpdateCopy),
//         };
//         return RouteCommand(this, table, id, code, extra, info) ||
//                CView::OnCmdMsg(id, code, extra, info);
//     }
//
// A query for a handler (code CN_COMMAND with pHandlerInfo set) answers TRUE without running
// it; an update handler that calls ContinueRouting lets the next target answer too.
#pragma once

#include <iterator>

#include "platform/window/CCmdTarget.h"

class CMenu;
class CWnd;

class CCmdUI {
public:
    UINT m_nID = 0;
    UINT m_nIndex = 0;           // position in the menu, bar or pane list
    CMenu* m_pMenu = nullptr;    // the menu the item is in (menus only)
    CMenu* m_pSubMenu = nullptr; // the submenu when the item opens one (m_nID is its first item)
    CMenu* m_pParentMenu = nullptr;
    CWnd* m_pOther = nullptr; // the bar of a tool-bar button or a status pane
    UINT m_nIndexMax = 0;
    BOOL m_bEnableChanged = FALSE;
    BOOL m_bContinueRouting = FALSE;

    virtual ~CCmdUI() = default;
    // A submenu's own item is not changed by Enable; its handler enables it by position.
    virtual void Enable(BOOL on = TRUE);
    virtual void SetCheck(int check = 1); // 0 clear, 1 checked, 2 indeterminate
    virtual void SetRadio(BOOL on = TRUE) { SetCheck(on ? 1 : 0); }
    virtual void SetText(LPCWSTR text);
    void ContinueRouting() { m_bContinueRouting = TRUE; }
    // Asks target's update handler; without one (and disableIfNoHandler) the item is enabled
    // exactly when some target handles the command. TRUE when an update handler answered.
    BOOL DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler);
};

// Handler information of a query (the target that would handle the command).
struct AFX_CMDHANDLERINFO {
    CCmdTarget* pTarget = nullptr;
};

// One row of a command table: a command handler for first..last, with or without the id,
// or an update handler.
template <class T> struct CommandEntry {
    UINT first = 0;
    UINT last = 0;
    void (T::*command)() = nullptr;
    void (T::*commandRange)(UINT) = nullptr;
    void (T::*update)(CCmdUI*) = nullptr;
};

template <class T> CommandEntry<T> OnCommandEntry(UINT id, void (T::*fn)()) {
    return CommandEntry<T>{id, id, fn, nullptr, nullptr};
}
template <class T> CommandEntry<T> OnCommandRangeEntry(UINT first, UINT last, void (T::*fn)(UINT)) {
    return CommandEntry<T>{first, last, nullptr, fn, nullptr};
}
template <class T> CommandEntry<T> OnUpdateEntry(UINT id, void (T::*fn)(CCmdUI*)) {
    return CommandEntry<T>{id, id, nullptr, nullptr, fn};
}
template <class T>
CommandEntry<T> OnUpdateRangeEntry(UINT first, UINT last, void (T::*fn)(CCmdUI*)) {
    return CommandEntry<T>{first, last, nullptr, nullptr, fn};
}

// Runs the row of table that answers (id, code); TRUE when one did.
template <class T, size_t N>
BOOL RouteCommand(T* self, const CommandEntry<T> (&table)[N], UINT id, int code, void* extra,
                  void* handlerInfo) {
    for (const CommandEntry<T>& e : table) {
        if (id < e.first || id > e.last)
            continue;
        if (code == CN_UPDATE_COMMAND_UI && e.update) {
            auto* ui = static_cast<CCmdUI*>(extra);
            ui->m_bContinueRouting = FALSE;
            (self->*e.update)(ui);
            BOOL answered = !ui->m_bContinueRouting;
            ui->m_bContinueRouting = FALSE;
            return answered;
        }
        if (code == CN_COMMAND && (e.command || e.commandRange)) {
            if (handlerInfo) {
                static_cast<AFX_CMDHANDLERINFO*>(handlerInfo)->pTarget = self;
                return TRUE;
            }
            if (e.command)
                (self->*e.command)();
            else
                (self->*e.commandRange)(id);
            return TRUE;
        }
    }
    return FALSE;
}
