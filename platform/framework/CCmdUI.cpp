// CCmdUI on menu items; the bars have their own kinds.
#include "platform/framework/CCmdUI.h"

#include "platform/framework/CMenu.h"

// Changes menu items by position and runs the query that decides their state. DoUpdate clears
// m_bEnableChanged and asks the target's update handler, which calls back into Enable, SetCheck or
// SetText. The setters leave an item that opens a submenu as it is, though Enable still records
// that it was called.
void CCmdUI::Enable(BOOL on) {
    m_bEnableChanged = TRUE;
    if (!m_pMenu || m_pSubMenu)
        return;
    m_pMenu->EnableMenuItem(m_nIndex,
                            MF_BYPOSITION | (on ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
}

void CCmdUI::SetCheck(int check) {
    if (!m_pMenu || m_pSubMenu)
        return;
    m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (check ? MF_CHECKED : MF_UNCHECKED));
}

void CCmdUI::SetText(LPCWSTR text) {
    if (!m_pMenu || m_pSubMenu)
        return;
    UINT state = m_pMenu->GetMenuState(m_nIndex, MF_BYPOSITION);
    if (state == UINT(-1))
        return;
    state &= MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_DEFAULT;
    m_pMenu->ModifyMenu(m_nIndex, MF_BYPOSITION | MF_STRING | state, m_nID, text);
}

BOOL CCmdUI::DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler) {
    if (m_nID == 0 || LOWORD(m_nID) == 0xFFFF || !target)
        return TRUE;
    m_bEnableChanged = FALSE;
    BOOL answered = target->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
    // A handler that set only a check mark or text still leaves the enabling to this query.
    // Passing info makes it a question, so the command does not run.
    if (disableIfNoHandler && !m_bEnableChanged) {
        AFX_CMDHANDLERINFO info;
        BOOL has = target->OnCmdMsg(m_nID, CN_COMMAND, this, &info);
        Enable(has);
    }
    return answered;
}
