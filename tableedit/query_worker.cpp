// The table's SELECT: building it, the single-statement run and the query worker.
#include "tableedit/query_worker.h"

#include "platform/base/msgroute.h"
#include "platform/base/threads.h"
#include "platform/base/wformat.h"
#include "tableedit/sql_text.h"

namespace {

const DWORD kAskingSleepMs = 500;

bool IsPlainIdentifier(const CString& text) {
    if (text.IsEmpty())
        return false;
    for (int i = 0; i < text.GetLength(); ++i) {
        WCHAR c = text[i];
        bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
        if (!letter && !(i > 0 && c >= u'0' && c <= u'9'))
            return false;
    }
    return true;
}

} // namespace

CString SelectAliasText(const CString& alias) {
    return IsPlainIdentifier(alias) ? alias : SqlName(alias);
}

CString BuildSelectStatement(const QueryChoice& choice, const PgDataset* keys) {
    CString alias = SelectAliasText(choice.alias.IsEmpty() ? CString(u"a") : choice.alias);
    CString list;
    auto append = [&list, &alias](const WCHAR* name) {
        if (!list.IsEmpty())
            list += u", ";
        list += alias + u".";
        AppendSqlName(list, name);
    };
    for (const CString& column : choice.columns)
        append(column);
    for (int k = 0; k < pg_dataset_rows(keys); ++k)
        append(pg_dataset_value(keys, k, 0));
    if (choice.rowVersion)
        list += u", " + alias + u".xmin";
    CString sql;
    sql.Format(u"select %s \nfrom %s %s \n%s", list.GetString(), choice.tableText.GetString(),
               alias.GetString(), choice.where.GetString());
    if (choice.lock)
        sql += u"\n for update \n";
    return sql;
}

int RunSelectStatement(PgSession* session, const WCHAR* sql, WCHAR* message,
                       const CancelState* cancel, HWND progress, PgDataset** dataset) {
    *dataset = nullptr;
    WriteMessageText(message, u"");
    if (pg_send_query_params(session, sql, 0, nullptr, message) != RC_OK)
        return RC_ERROR;
    // The rows are converted as they arrive; libpq's copy of each is freed at once.
    int rc = pg_wait_query_dataset(session, message, cancel, progress, dataset);
    if (rc != RC_OK && rc != RC_CANCELLED)
        return RC_ERROR;
    if (progress)
        PostMessage(progress, WM_PROGRESS_TEXT, 0, reinterpret_cast<LPARAM>(u"検索結果表示中"));
    if (!*dataset) { // a cancel that kept no rows: an empty record all the same
        *dataset = pg_alloc_dataset(message);
        if (!*dataset)
            return RC_ERROR;
        if (rc == RC_OK)
            WriteMessageText(message, CString(FormatString(u"%d件選択されました。", 0)));
    }
    return RC_OK;
}

// Every report is posted: the statement goes out at once, never after the progress window has
// been shown and painted, and the worker never waits for the user-interface thread.
unsigned QueryThreadProc(void* arg) {
    auto* p = static_cast<QueryThreadParam*>(arg);
    if (p->progressWnd)
        PostMessage(p->progressWnd, WM_PROGRESS_TEXT, 0, reinterpret_cast<LPARAM>(u"SQL実行中"));
    int rc = RunSelectStatement(p->session, p->statement, p->errorText, p->cancel, p->progressWnd,
                                &p->result);
    if (p->cancel) {
        int state;
        while ((state = p->cancel->load()) == CANCEL_STATE_ASKING)
            Sleep(kAskingSleepMs);
        if (state == CANCEL_STATE_REQUESTED) {
            rc = RC_CANCELLED;
            WriteMessageText(p->errorText, u"キャンセルされました。");
        }
    }
    p->resultCode = rc;
    if (p->progressWnd) {
        PostMessage(p->progressWnd, WM_PROGRESS_ENABLE_CANCEL, 0, 0);
        PostMessage(p->progressWnd, WM_PROGRESS_DONE, WPARAM(rc), 0);
    }
    return unsigned(rc);
}
