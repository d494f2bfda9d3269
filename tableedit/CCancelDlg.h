// CCancelDlg: the modal progress dialog of the table query; resumes the worker and owns its cancel
// word.
//
// The starter sets the place to publish the window handle and the worker's suspended thread,
// runs DoModal, then waits for the worker. The dialog resumes the worker once its window
// exists (before it is shown: it shows only after kProgressShowAfterMs, so a quick query shows
// no window) and closes when the worker posts WM_PROGRESS_DONE. If the dialog cannot start, the
// worker is resumed with the word already CANCEL_STATE_REQUESTED and DoModal answers failure
// (not IDOK), so that the starter's wait ends.
#pragma once

#include "pgclient/pg_client.h"
#include "platform/controls/CButton.h"
#include "platform/controls/CDialog.h"
#include "tableedit/WorkerResume.h"

class CCancelDlg : public CDialog {
public:
    explicit CCancelDlg(CWnd* parent = nullptr);
    ~CCancelDlg() override;

    // The place that receives the window handle (the worker's progress window) and the
    // worker's thread, created suspended.
    void SetWorkerThread(HWND* progressWnd, HANDLE thread);
    INT_PTR DoModal() override;

    CButton m_btnCancel;
    CString m_line1;
    CString m_line2;
    HWND* m_pProgressWnd = nullptr;
    HANDLE m_hThread = nullptr;
    CancelState m_cancelState{CANCEL_STATE_NONE};

protected:
    void DoDataExchange(CDataExchange* dx) override;
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    WorkerResume m_worker;
};
