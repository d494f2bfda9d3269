// CCommonCancelDlg: the save's progress dialog: text lines, progress bar, Cancel with a question.
#include "tableedit/CCommonCancelDlg.h"

#include <algorithm>

#include "platform/window/CDC.h"

namespace {

DialogTemplate CommonCancelTemplate() {
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME; // 0x80C00080
    t.cx = 220;
    t.cy = 70;
    t.caption = u"実行中";
    return t;
}

} // namespace

CCommonCancelDlg::CCommonCancelDlg(CWnd* parent) : CDialog() {
    m_pParentWnd = parent;
    InitModalIndirect(CommonCancelTemplate(), parent);
    SetShowDelay(kProgressShowAfterMs);
}

CCommonCancelDlg::~CCommonCancelDlg() = default;

void CCommonCancelDlg::SetWorkerThread(int options, HWND* progressWnd, HANDLE thread) {
    m_options = options;
    m_pProgressWnd = progressWnd;
    m_hThread = thread;
}

INT_PTR CCommonCancelDlg::DoModal() {
    m_worker.Reset(m_hThread);
    INT_PTR result = CDialog::DoModal();
    if (!m_worker.resumed) {
        m_worker.ResumeCancelled(m_cancelState, m_pProgressWnd, WM_CANCELDLG_GETSTATE);
        return result == IDOK ? IDCANCEL : result;
    }
    return result;
}

BOOL CCommonCancelDlg::CreateModeless(int options, CWnd* parent) {
    m_options = options;
    m_pProgressWnd = nullptr;
    m_hThread = nullptr;
    return CreateIndirect(CommonCancelTemplate(), parent);
}

BOOL CCommonCancelDlg::CreateControls() {
    CRect rc;
    GetClientRect(&rc);
    const DWORD textStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP; // 0x50010000
    CFont* font = GetDialogFont();
    // The rectangles are the Windows font's; a control is made taller where a line of this
    // machine's dialog font and the control's frame need more, and the controls below it move
    // down (the 220 x 70 client keeps room for them above the button).
    int textHeight = 0;
    {
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        CFont* old = dc.SelectObject(font);
        TEXTMETRICW tm{};
        if (dc.GetTextMetrics(&tm))
            textHeight = int(tm.tmHeight);
        dc.SelectObject(old);
    }
    const int lineHeight = std::max(20, textHeight + 4);
    const int barHeight = std::max(10, textHeight + 4);
    const int buttonHeight = std::max(20, textHeight + 4);
    if (!m_line1.Create(u"msg", textStyle, CRect(10, 10, rc.right - 10, 10 + lineHeight), this,
                        IDC_CANCELDLG_LINE1))
        return FALSE;
    m_line1.SetFont(font);
    int below = 10 + lineHeight; // the bottom of the lowest control made so far
    if (m_options & CANCELDLG_PROGRESS_BAR) {
        int top = std::max(40, below + 10);
        if (!m_progress.Create(WS_CHILD | WS_VISIBLE | PBS_SMOOTH,
                               CRect(10, top, rc.right - 10, top + barHeight), this,
                               IDC_CANCELDLG_PROGRESS))
            return FALSE;
        m_progress.SetFont(font);
        below = top + barHeight;
    }
    if (m_options & CANCELDLG_SECOND_LINE) {
        int top = std::max(40, below + 10);
        if (!m_line2.Create(u"", textStyle, CRect(10, top, rc.right - 10, top + lineHeight), this,
                            IDC_CANCELDLG_LINE2))
            return FALSE;
        m_line2.SetFont(font);
    }
    if (m_options & CANCELDLG_CANCEL_BUTTON) {
        int mid = (rc.right - rc.left) / 2;
        if (!m_btnCancel.Create(
                u"Cancel", textStyle,
                CRect(mid - 40, rc.bottom - 10 - buttonHeight, mid + 40, rc.bottom - 10), this,
                IDCANCEL))
            return FALSE;
        m_btnCancel.SetFont(font);
    }
    return TRUE;
}

BOOL CCommonCancelDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    if (!CreateControls()) {
        EndDialog(IDCANCEL);
        return FALSE;
    }
    m_cancelState = CANCEL_STATE_NONE;
    if (m_pProgressWnd != nullptr)
        *m_pProgressWnd = m_hWnd;
    m_worker.Resume();
    return TRUE;
}

// Enter (the default button of a dialog without one) must not end the dialog: its starter then
// waits for a worker that still reports to it. The dialog ends with the worker.
void CCommonCancelDlg::OnOK() {}

void CCommonCancelDlg::OnCancel() {
    if (!(m_options & CANCELDLG_CANCEL_BUTTON))
        return; // without the Cancel button, Esc does nothing
    if (m_cancelState == CANCEL_STATE_REQUESTED)
        return; // the request stands; asking again could take it back
    m_cancelState = CANCEL_STATE_ASKING;
    int answer = MessageBox(u"キャンセルしますか", u"確認", MB_YESNO | MB_ICONQUESTION);
    m_cancelState = answer == IDYES ? CANCEL_STATE_REQUESTED : CANCEL_STATE_NONE;
}

LRESULT CCommonCancelDlg::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_CANCELDLG_END:
        EndDialog(IDOK);
        return 1;
    case WM_CANCELDLG_SETTEXT: {
        CStatic* line = wp == 1 ? &m_line1 : (wp == 2 ? &m_line2 : nullptr);
        if (line != nullptr && line->m_hWnd)
            line->SetWindowText(lp ? reinterpret_cast<LPCWSTR>(lp) : u"");
        return 1;
    }
    case WM_CANCELDLG_GETSTATE:
        return m_cancelState.load();
    case WM_CANCELDLG_SETRANGE:
        m_progress.SetRange32(0, int(lp));
        m_progress.SetPos(0);
        m_progress.SetStep(int(wp));
        return 1;
    case WM_CANCELDLG_SETPOS:
        m_progress.SetPos(int(wp));
        return 1;
    case WM_CANCELDLG_STEPIT:
        m_progress.StepIt();
        return 1;
    default:
        return CDialog::WindowProc(msg, wp, lp);
    }
}
