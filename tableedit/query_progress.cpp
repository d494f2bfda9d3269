// RunQuery: the key columns, the SELECT, and the query worker run under CCancelDlg.
#include "platform/base/threads.h"
#include "platform/window/CWnd.h"
#include "platform/window/cursor.h"
#include "platform/window/msgbox.h"
#include "tableedit/CCancelDlg.h"
#include "tableedit/catalog_query.h"
#include "tableedit/query_worker.h"
#include "tableedit/sql_text.h"

namespace {

void ShowQueryError(HWND owner, const WCHAR* text, const PgSession* session) {
    MessageBoxW(owner, WithReconnectHint(text, session), u"ERROR", MB_ICONEXCLAMATION);
}

const WCHAR kReconnectHint[] =
    u"\n\nデータベースとの接続が切れています。「接続先を変更...」で接続し直してください。";

// Bounds the wait for each row another session holds at 10 s, local to the transaction. A
// shorter bound the session already has (set for the login, the user or the database) is kept:
// the program never waits longer than its server is told to.
// clang-format off
const WCHAR kSetLockTimeout[] =
    u"select set_config('lock_timeout', '10000', true) \n"
    u"where current_setting('lock_timeout') = '0' \n"
    u"or current_setting('lock_timeout')::interval > interval '10 s'";
// clang-format on
const int kLockTimeoutVersion = 90300;

} // namespace

namespace {

struct CatalogWork {
    const std::function<void(const CancelState*)>* work = nullptr;
    HWND progressWnd = nullptr; // filled in by the progress dialog before it resumes the worker
    CancelState* cancel = nullptr;
};

// Posts its reports, as the query worker does: the work starts without waiting for the dialog.
unsigned CatalogWorkProc(void* arg) {
    auto* w = static_cast<CatalogWork*>(arg);
    if (w->progressWnd)
        PostMessage(w->progressWnd, WM_PROGRESS_TEXT, 0, reinterpret_cast<LPARAM>(u"SQL実行中"));
    (*w->work)(w->cancel);
    if (w->progressWnd) {
        PostMessage(w->progressWnd, WM_PROGRESS_ENABLE_CANCEL, 0, 0);
        PostMessage(w->progressWnd, WM_PROGRESS_DONE, WPARAM(RC_OK), 0);
    }
    return 0;
}

} // namespace

CString WithReconnectHint(const WCHAR* text, const PgSession* session) {
    CString out(text ? text : u"");
    if (session && pg_connection_lost(session))
        out += kReconnectHint;
    return out;
}

int RunUnderProgress(HWND owner, const std::function<void(const CancelState* cancel)>& work,
                     WCHAR* message) {
    CCancelDlg dlg(owner ? CWnd::FromHandle(owner) : nullptr);
    CatalogWork w;
    w.work = &work;
    w.cancel = &dlg.m_cancelState;
    HANDLE thread = reinterpret_cast<HANDLE>(
        _beginthreadex(nullptr, 0, CatalogWorkProc, &w, CREATE_SUSPENDED, nullptr));
    if (!thread) {
        WriteMessageText(message, u"スレッド作成エラー");
        return 1;
    }
    dlg.SetWorkerThread(&w.progressWnd, thread);
    dlg.DoModal(); // the work's outcome is its own, whatever the dialog answers
    WaitForWorkerEnd(thread);
    CloseHandle(thread);
    return 0;
}

int RunCatalogRead(HWND owner, const std::function<void(const CancelState* cancel)>& work,
                   WCHAR* message) {
    {
        CatalogReadAheadOnly aheadOnly;
        work(nullptr);
        if (!aheadOnly.Missed())
            return 0;
    }
    return RunUnderProgress(owner, work, message);
}

int RunQueryWorker(HWND owner, QueryThreadParam* param) {
    CCancelDlg dlg(owner ? CWnd::FromHandle(owner) : nullptr);
    param->cancel = &dlg.m_cancelState;
    param->progressWnd = nullptr;
    HANDLE thread = reinterpret_cast<HANDLE>(
        _beginthreadex(nullptr, 0, QueryThreadProc, param, CREATE_SUSPENDED, nullptr));
    if (!thread) {
        WriteMessageText(param->errorText, u"スレッド作成エラー");
        param->cancel = nullptr;
        return 1;
    }
    dlg.SetWorkerThread(&param->progressWnd, thread);
    dlg.DoModal(); // the worker's result is in the block, whatever the dialog answers
    WaitForWorkerEnd(thread);
    CloseHandle(thread);
    param->cancel = nullptr;
    param->progressWnd = nullptr;
    return 0;
}

int LockRowsBounded(PgSession* session, const WCHAR* lockStatement, WCHAR* message,
                    const CancelState* cancel) {
    const bool bounded = pg_server_version(session) >= kLockTimeoutVersion;
    int rc = bounded ? pg_exec_sql(session, kSetLockTimeout, message) : RC_OK;
    if (rc == RC_OK) // only the locks are wanted: no record of the rows is built
        rc = pg_exec_sql_params(session, lockStatement, 0, nullptr, message, nullptr, cancel);
    if (rc == RC_OK && bounded)
        rc = pg_exec_sql(session, u"set local lock_timeout to default", message);
    if (rc == RC_OK)
        return 0;
    if (!pg_connection_lost(session))
        pg_rollback(session, nullptr);
    return 1;
}

int RelockRows(HWND owner, PgSession* session, const WCHAR* lockStatement, WCHAR* message) {
    int rc = 1;
    if (RunUnderProgress(
            owner,
            [&](const CancelState* cancel) {
                rc = LockRowsBounded(session, lockStatement, message, cancel);
            },
            message) != 0)
        return 1;
    return rc;
}

int RunQuery(HWND owner, PgSession* session, QueryChoice& choice, WCHAR* errorText,
             PgDataset** data, PgDataset** keys, CString* statement) {
    CWaitCursor wait;
    *data = nullptr;
    *keys = nullptr;
    if (choice.alias.IsEmpty())
        choice.alias = CString(u"a");
    PgDataset* keyList = nullptr;
    RunCatalogRead(
        owner,
        [&](const CancelState* cancel) {
            keyList =
                CreateKeyColumnList(session, choice.tableName, choice.schema, errorText, cancel);
            if (!keyList)
                return;
            choice.settings.clear();
            choice.rowVersion = ReadRowVersion(session, choice.tableName, choice.schema, errorText,
                                               cancel, &choice.settings);
            if (choice.rowVersion < 0) {
                pg_free_dataset(keyList);
                keyList = nullptr;
            }
        },
        errorText);
    if (!keyList) {
        ShowQueryError(owner, errorText, session);
        return 1;
    }
    QueryThreadParam param;
    param.session = session;
    param.statement = BuildSelectStatement(choice, keyList);
    param.errorText = errorText;
    if (RunQueryWorker(owner, &param) != 0) {
        ShowQueryError(owner, errorText, session);
        pg_free_dataset(keyList);
        return 1;
    }
    if (param.resultCode != RC_OK) {
        // A SELECT ... FOR UPDATE that was cancelled late or failed may hold row locks: they go
        // before the message, which can stay on screen for as long as the user leaves it.
        if (!pg_connection_lost(session))
            pg_rollback(session, nullptr);
        ShowQueryError(owner, errorText, session);
        pg_free_dataset(param.result);
        pg_free_dataset(keyList);
        return param.resultCode;
    }
    *data = param.result;
    *keys = keyList;
    *statement = param.statement;
    return 0;
}
