// Queries: waiting for a sent query's result and turning it into a result record.
#include <cstdio>

#include "pgclient/pg_binding.h"
#include "pgclient/pg_client.h"
#include "pgclient/pg_internal.h"
#include "pgclient/pg_text.h"
#include "platform/base/msgroute.h"

namespace {

// After a cancel: the rows received before it when the library can keep them, else nothing.
int TakeCancelledResult(PgSession* s, PGresult** result, WCHAR* msg) {
    PGconn* conn = s->connection;
    if (!g_pq.PQsetErrIgnoreFlg) {
        PgDrainAfterCancel(s);
        return RC_ERROR; // "キャンセルされました。" stays
    }
    g_pq.PQsetErrIgnoreFlg(conn, 1);
    PgWaitIdleBounded(s);
    PGresult* kept = g_pq.PQgetResult(conn);
    g_pq.PQsetErrIgnoreFlg(conn, 0);
    if (!kept) {
        PgSessionError(s, msg);
        PgDrainAfterCancel(s);
        return RC_ERROR;
    }
    PgDrainAfterCancel(s);
    *result = kept;
    return RC_CANCELLED;
}

void WriteRowsSelected(WCHAR* msg, int rows) {
    char n[16];
    std::snprintf(n, sizeof n, "%d", rows);
    MsgSetUtf8(msg, n, 15);
    MsgAppend(msg, u"件選択されました。");
}

int RunSent(PgSession* s, WCHAR* msg, const CancelState* cancel, HWND progress, PgDataset** out) {
    PGresult* r = nullptr;
    int rc = pg_wait_query_result(s, &r, msg, cancel, progress);
    if (rc == RC_CANCELLED) {
        if (r && g_pq.PQntuples(r) > 0) {
            *out = PgDatasetFromResult(r, msg);
            return *out ? RC_OK : RC_ERROR;
        }
        pg_clear_result(r);
        return RC_OK;
    }
    if (rc != RC_OK)
        return RC_ERROR;
    if (g_pq.PQresultStatus(r) != PGRES_TUPLES_OK) {
        PgWriteProcessedMessage(r, msg);
        g_pq.PQclear(r);
        return RC_OK;
    }
    PgDataset* ds = PgDatasetFromResult(r, msg);
    if (!ds)
        return RC_ERROR;
    *out = ds;
    WriteRowsSelected(msg, ds->rows);
    if (progress)
        SendMessage(progress, WM_PROGRESS_TEXT, 0, reinterpret_cast<LPARAM>(kMsgShowingResult));
    return RC_OK;
}

} // namespace

namespace {

int WaitQueryResult(PgSession* session, PGresult** result, WCHAR* message,
                    const CancelState* cancel, HWND progress) {
    *result = nullptr;
    int rc = pg_wait_result(session, message, cancel, progress, 0);
    if (rc == RC_CANCELLED)
        return TakeCancelledResult(session, result, message);
    if (rc != RC_OK)
        return RC_ERROR;
    PGresult* r = g_pq.PQgetResult(session->connection);
    if (!r) {
        PgSessionError(session, message);
        pg_drain_results(session);
        return RC_ERROR;
    }
    ExecStatusType st = g_pq.PQresultStatus(r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
        PgResultFailure(r, message);
        pg_drain_results(session);
        g_pq.PQclear(r);
        return RC_ERROR;
    }
    if (progress)
        PostMessage(progress, WM_PROGRESS_ROWS, 0, LPARAM(g_pq.PQntuples(r)));
    if (!PgDrainJudged(session, message)) {
        g_pq.PQclear(r);
        return RC_ERROR;
    }
    *result = r;
    return RC_OK;
}

} // namespace

int pg_wait_query_result(PgSession* session, PGresult** result, WCHAR* message,
                         const CancelState* cancel, HWND progress) {
    if (result)
        return WaitQueryResult(session, result, message, cancel, progress);
    PGresult* unwanted = nullptr; // the caller wants the outcome only
    int rc = WaitQueryResult(session, &unwanted, message, cancel, progress);
    pg_clear_result(unwanted);
    return rc;
}

int pg_create_dataset_ex(PgSession* session, const WCHAR* query, WCHAR* message,
                         const CancelState* cancel, HWND progress, PgDataset** dataset) {
    PgDataset* ignored = nullptr;
    PgDataset** out = dataset ? dataset : &ignored;
    *out = nullptr;
    MsgClear(message);
    if (pg_send_query(session, query, message) != RC_OK)
        return RC_ERROR;
    int rc = RunSent(session, message, cancel, progress, out);
    if (!dataset)
        pg_free_dataset(ignored);
    return rc;
}

PgDataset* pg_create_dataset(PgSession* session, const WCHAR* query, WCHAR* message) {
    PgDataset* ds = nullptr;
    pg_create_dataset_ex(session, query, message, nullptr, nullptr, &ds);
    return ds;
}
