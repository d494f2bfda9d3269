// CCommonCancelDlg: the modal progress dialog of the save, from an in-memory template, with its
// messages.
//
// The save worker sends the messages below; the dialog answers each with 1
// (WM_CANCELDLG_GETSTATE with the cancel word, also while the Cancel question is open). As
// with CCancelDlg, the worker is resumed once the window exists, the window shows only after
// kProgressShowAfterMs, and a dialog that cannot start resumes it with the word already
// CANCEL_STATE_REQUESTED and answers failure.
#pragma once

#include "pgclient/pg_client.h"
#include "platform/controls/CButton.h"
#include "platform/controls/CDialog.h"
#include "platform/controls/CProgressCtrl.h"
#include "platform/controls/CStatic.h"
#include "tableedit/WorkerResume.h"

// clang-format off
constexpr UINT WM_CANCELDLG_END      = WM_APP + 0x401; // wParam result code: close with IDOK
constexpr UINT WM_CANCELDLG_SETTEXT  = WM_APP + 0x402; // wParam 1 first line, 2 second line; lParam text
constexpr UINT WM_CANCELDLG_GETSTATE = WM_APP + 0x403; // answers the cancel word
constexpr UINT WM_CANCELDLG_SETRANGE = WM_APP + 0x404; // wParam step, lParam upper bound
constexpr UINT WM_CANCELDLG_SETPOS   = WM_APP + 0x405; // wParam position
constexpr UINT WM_CANCELDLG_STEPIT   = WM_APP + 0x406;

// Option bits of SetWorkerThread
constexpr int CANCELDLG_CANCEL_BUTTON = 1; // Cancel button, with the question
constexpr int CANCELDLG_PROGRESS_BAR  = 2;
constexpr int CANCELDLG_SECOND_LINE   = 4;

constexpr UINT IDC_CANCELDLG_LINE1    = 110;
constexpr UINT IDC_CANCELDLG_LINE2    = 111;
constexpr UINT IDC_CANCELDLG_PROGRESS = 120;
// clang-format on

class CCommonCancelDlg : public CDialog {
public:
    explicit CCommonCancelDlg(CWnd* parent = nullptr);
    ~CCommonCancelDlg() override;

    void SetWorkerThread(int options, HWND* progressWnd, HANDLE thread);
    INT_PTR DoModal() override;
    // The same window without a worker and without its own loop, for a command that runs on the
    // user-interface thread and reads m_cancelState itself; hidden until shown.
    BOOL CreateModeless(int options, CWnd* parent);

    CStatic m_line1;
    CStatic m_line2;
    CButton m_btnCancel;
    CProgressCtrl m_progress;
    int m_options = 0;
    HWND* m_pProgressWnd = nullptr;
    HANDLE m_hThread = nullptr;
    CancelState m_cancelState{CANCEL_STATE_NONE};

protected:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    // The controls, laid out in the client area; FALSE when one cannot be made.
    virtual BOOL CreateControls();

private:
    WorkerResume m_worker;
};
