// CUiProgress: the progress window of a long grid command that runs on the user-interface thread.
#pragma once

#include <memory>

#include "grid/GridProgress.h"
#include "platform/base/base.h"
#include "tableedit/WorkerResume.h"

class CCommonCancelDlg;
class CWnd;

// Shows nothing for a command that ends within kShowAfterMs. A longer one gets the progress
// dialog (its text, a bar, Cancel with the question) over the owner's top-level window, which is
// disabled meanwhile; while it shows, the waiting messages are handled every kPumpEveryMs so that
// the window paints and Cancel can be pressed. Step answers 0 once the user confirmed Cancel.
class CUiProgress : public CGridProgress {
public:
    static constexpr ULONGLONG kShowAfterMs = kProgressShowAfterMs;
    static constexpr ULONGLONG kPumpEveryMs = 50;

    explicit CUiProgress(CWnd* owner);
    ~CUiProgress() override;
    CUiProgress(const CUiProgress&) = delete;
    CUiProgress& operator=(const CUiProgress&) = delete;

    void Begin(const WCHAR* text, long long total) override;
    int Step(long long done) override;
    void End() override;

    // The progress window while it shows, else none.
    HWND Window() const;
    // Between Begin and End: a command runs under this progress (and may let messages through).
    bool IsRunning() const { return m_running; }

private:
    bool Show();

    CWnd* m_owner;
    std::unique_ptr<CCommonCancelDlg> m_dlg;
    HWND m_disabled = nullptr; // the top-level window this progress disabled
    CString m_text;
    long long m_total = 0;
    ULONGLONG m_start = 0;
    ULONGLONG m_lastPump = 0;
    bool m_running = false;
    bool m_failed = false; // the window could not be made: the command runs on without it
};
