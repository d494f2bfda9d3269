// CCancelDlg: the query's progress dialog: lines of progress text, the Cancel question, the end.
#include "tableedit/CCancelDlg.h"

#include "platform/controls/CDataExchange.h"
#include "res/resource.h"

CCancelDlg::CCancelDlg(CWnd* parent) : CDialog(IDD_CANCEL_DLG, parent) {
    SetShowDelay(kProgressShowAfterMs);
}

CCancelDlg::~CCancelDlg() = default;

void CCancelDlg::SetWorkerThread(HWND* progressWnd, HANDLE thread) {
    m_pProgressWnd = progressWnd;
    m_hThread = thread;
}

INT_PTR CCancelDlg::DoModal() {
    m_worker.Reset(m_hThread);
    INT_PTR result = CDialog::DoModal();
    if (!m_worker.resumed) {
        m_worker.ResumeCancelled(m_cancelState, m_pProgressWnd, 0);
        return result == IDOK ? IDCANCEL : result;
    }
    return result;
}

void CCancelDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDCANCEL, m_btnCancel);
    DDX_Text(dx, IDC_CANCEL_DLG_LINE1, m_line1);
    DDX_Text(dx, IDC_CANCEL_DLG_LINE2, m_line2);
}

BOOL CCancelDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_cancelState = CANCEL_STATE_NONE;
    if (m_pProgressWnd != nullptr)
        *m_pProgressWnd = m_hWnd;
    m_worker.Resume();
    return TRUE;
}

// Enter must not end the dialog while its worker runs: the dialog ends with the worker.
void CCancelDlg::OnOK() {}

void CCancelDlg::OnCancel() {
    if (m_cancelState == CANCEL_STATE_REQUESTED)
        return; // the request stands until the worker ends; asking again could take it back
    m_cancelState = CANCEL_STATE_ASKING;
    int answer = MessageBox(u"キャンセルしますか？", u"確認", MB_YESNO | MB_ICONQUESTION);
    if (answer == IDYES) {
        m_cancelState = CANCEL_STATE_REQUESTED;
        if (m_btnCancel.m_hWnd)
            m_btnCancel.EnableWindow(FALSE);
    } else {
        m_cancelState = CANCEL_STATE_NONE;
    }
}

LRESULT CCancelDlg::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_PROGRESS_DONE:
        if (m_cancelState == CANCEL_STATE_ASKING)
            EndDialog(IDCANCEL); // the question is open: the dialog ends once it is answered
        else if (UpdateData(TRUE))
            EndDialog(IDOK);
        break;
    case WM_PROGRESS_TEXT: {
        const WCHAR* text = reinterpret_cast<const WCHAR*>(lp);
        if (wp == 0)
            m_line1 = text;
        else if (wp == 1)
            m_line2 = text;
        UpdateData(FALSE);
        break;
    }
    case WM_PROGRESS_ENABLE_CANCEL:
        if (m_btnCancel.m_hWnd)
            m_btnCancel.EnableWindow(wp != 0 ? TRUE : FALSE);
        break;
    case WM_PROGRESS_ROWS:
        m_line1.Format(u"検索結果転送中(%d)", int(lp));
        UpdateData(FALSE);
        break;
    default:
        break;
    }
    return CDialog::WindowProc(msg, wp, lp);
}
