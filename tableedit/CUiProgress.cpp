// CUiProgress: shown late, pumped while it shows, asked for Cancel at every step.
#include "tableedit/CUiProgress.h"

#include "platform/window/CWnd.h"
#include "tableedit/CCommonCancelDlg.h"

// Drives a progress window from inside a long command's own loop. Begin only notes the text, the
// total and the start time; the window is made by the first Step that comes late enough. Later
// Steps move the bar and dispatch waiting messages, which is how a press of Cancel gets noticed
// between two units of work. End undoes everything, and both Begin and the destructor go through
// it.
CUiProgress::CUiProgress(CWnd* owner) : m_owner(owner) {}

CUiProgress::~CUiProgress() {
    End();
}

void CUiProgress::Begin(const WCHAR* text, long long total) {
    End();
    m_text = text ? text : u"";
    // At least 1, since Step divides by it.
    m_total = total > 0 ? total : 1;
    m_start = GetTickCount64();
    m_running = true;
    m_failed = false;
}

bool CUiProgress::Show() {
    auto dlg = std::make_unique<CCommonCancelDlg>(m_owner);
    CWnd* top = m_owner ? m_owner->GetTopLevelParent() : nullptr;
    if (!dlg->CreateModeless(CANCELDLG_CANCEL_BUTTON | CANCELDLG_PROGRESS_BAR, top)) {
        // Stays set until the next Begin, so Step doesn't try to make the window again on each
        // call.
        m_failed = true;
        return false;
    }
    dlg->SendMessage(WM_CANCELDLG_SETTEXT, 1, LPARAM(m_text.GetString()));
    dlg->SendMessage(WM_CANCELDLG_SETRANGE, 1, 1000);
    dlg->CenterWindow(top);
    dlg->ShowWindow(SW_SHOW);
    // Only the progress window takes input while the command runs.
    if (top && top->m_hWnd && top->IsWindowEnabled()) {
        top->EnableWindow(FALSE);
        // Kept only when this call did the disabling, so End leaves alone a window that was
        // already disabled.
        m_disabled = top->m_hWnd;
    }
    m_dlg = std::move(dlg);
    return true;
}

int CUiProgress::Step(long long done) {
    if (!m_running)
        return 1;
    const ULONGLONG now = GetTickCount64();
    if (!m_dlg) {
        if (m_failed || now - m_start < kShowAfterMs || !Show())
            return 1;
        // Zero makes the block below run at once, so the new window is painted without waiting for
        // the interval.
        m_lastPump = 0;
    }
    if (m_lastPump == 0 || now - m_lastPump >= kPumpEveryMs) {
        // Scaled to the bar's range of 1000: 50 done of 200 gives 250.
        long long permille = done <= 0 ? 0 : (done >= m_total ? 1000 : done * 1000 / m_total);
        m_dlg->SendMessage(WM_CANCELDLG_SETPOS, WPARAM(permille), 0);
        PumpWaitingMessages();
        m_lastPump = now ? now : 1;
    }
    // m_dlg is tested again because a handler run by the pump may have called End.
    return m_dlg && m_dlg->m_cancelState.load() == CANCEL_STATE_REQUESTED ? 0 : 1;
}

void CUiProgress::End() {
    m_running = false;
    // Enabled before the dialog is destroyed, so that Windows can hand activation back to it
    // rather than to another application.
    if (m_disabled) {
        EnableWindow(m_disabled, TRUE);
        m_disabled = nullptr;
    }
    if (m_dlg) {
        if (m_dlg->m_hWnd)
            m_dlg->DestroyWindow();
        m_dlg.reset();
    }
}

HWND CUiProgress::Window() const {
    return m_dlg ? m_dlg->m_hWnd : nullptr;
}
