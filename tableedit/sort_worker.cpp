// The grid sort's worker: the order of a large sort, computed under the progress dialog.
#include "tableedit/sort_worker.h"

#include <new>

#include "platform/base/msgroute.h"
#include "platform/base/threads.h"
#include "platform/window/CWnd.h"
#include "platform/window/msgbox.h"
#include "tableedit/CCommonCancelDlg.h"

unsigned SortThreadProc(void* arg) {
    auto* p = static_cast<SortThreadParam*>(arg);
    if (p->progressWnd)
        SendMessage(p->progressWnd, WM_CANCELDLG_SETTEXT, 1, reinterpret_cast<LPARAM>(u"ソート中"));
    bool done = false;
    try {
        done = p->model->ComputeSortOrder(p->keyCols.data(), p->dirs.data(), int(p->keyCols.size()),
                                          p->model->GetRowCount(), p->order, p->cancel);
    } catch (const std::bad_alloc&) {
        p->order.clear(); // no memory for the keys: the rows stay as they are
    }
    p->resultCode = done ? RC_OK : RC_CANCELLED;
    if (p->progressWnd)
        PostMessage(p->progressWnd, WM_CANCELDLG_END, WPARAM(p->resultCode), 0);
    return unsigned(p->resultCode);
}

int RunSortWorker(CWnd* owner, CGridData* model, const int* keyCols, const int* dirs, int keyCount,
                  std::vector<int>* order) {
    CCommonCancelDlg dlg(owner);
    SortThreadParam param;
    param.model = model->GetSortModel();
    param.keyCols.assign(keyCols, keyCols + keyCount);
    param.dirs.assign(dirs, dirs + keyCount);
    param.cancel = &dlg.m_cancelState;
    HANDLE thread = reinterpret_cast<HANDLE>(
        _beginthreadex(nullptr, 0, SortThreadProc, &param, CREATE_SUSPENDED, nullptr));
    if (!thread) {
        MessageBoxW(owner ? owner->GetSafeHwnd() : nullptr, u"スレッド作成エラー", u"ERROR",
                    MB_ICONEXCLAMATION);
        return RC_ERROR;
    }
    dlg.SetWorkerThread(CANCELDLG_CANCEL_BUTTON, &param.progressWnd, thread);
    dlg.DoModal(); // the outcome is the worker's, whatever the dialog answers
    WaitForWorkerEnd(thread);
    CloseHandle(thread);
    if (param.resultCode != RC_OK || param.order.size() != size_t(param.model->GetRowCount()))
        return RC_CANCELLED; // stopped, or no order could be made: nothing moves
    *order = std::move(param.order);
    return RC_OK;
}
