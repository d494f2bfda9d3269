// Running the query worker: started suspended, resumed once its progress window can hear it.
#include "platform/base/threads.h"
#include "tableedit/query_worker.h"
#include "tableedit/sql_text.h"

int RunQueryWorker(HWND /*owner*/, QueryThreadParam* param) {
    CancelState cancel{CANCEL_STATE_NONE};
    param->cancel = &cancel;
    param->progressWnd = nullptr;
    HANDLE thread = reinterpret_cast<HANDLE>(
        _beginthreadex(nullptr, 0, QueryThreadProc, param, CREATE_SUSPENDED, nullptr));
    if (!thread) {
        WriteMessageText(param->errorText, u"スレッド作成エラー");
        param->cancel = nullptr;
        return 1;
    }
    ResumeThread(thread);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    param->cancel = nullptr;
    return 0;
}
