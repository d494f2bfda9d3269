// Queries: waiting for a sent query's result and turning it into a result record.
#include <cstdio>
#include <new>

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
    int rc = pg_wait_query_dataset(s, msg, cancel, progress, out);
    if (rc == RC_CANCELLED)
        return RC_OK; // the rows the library kept, or none; "キャンセルされました。" stays
    if (rc != RC_OK || !*out)
        return rc;
    if (progress)
        PostMessage(progress, WM_PROGRESS_TEXT, 0, reinterpret_cast<LPARAM>(kMsgShowingResult));
    return RC_OK;
}

// After a cancel of a streamed query: the rows the library kept (RC_CANCELLED, *out set when
// it kept some), else RC_ERROR. Rows streamed before the cancel are dropped with the builder.
int StreamCancelled(PgSession* s, WCHAR* msg, PgDataset** out) {
    PGresult* kept = nullptr;
    int rc = TakeCancelledResult(s, &kept, msg);
    if (rc != RC_CANCELLED)
        return RC_ERROR;
    if (kept && g_pq.PQntuples(kept) > 0) {
        *out = PgDatasetFromResult(kept, msg);
        return *out ? RC_CANCELLED : RC_ERROR;
    }
    pg_clear_result(kept);
    return RC_CANCELLED;
}

// The end of a streamed query's rows: the statements after it are judged, the record made.
int StreamFinished(PgSession* s, WCHAR* msg, HWND progress, PgRecordBuilder& build,
                   PgDataset** out) {
    if (progress)
        PostMessage(progress, WM_PROGRESS_ROWS, 0, LPARAM(build.Rows()));
    if (!PgDrainJudged(s, msg))
        return RC_ERROR;
    PgDataset* ds = pg_alloc_dataset(msg);
    if (!ds)
        return RC_ERROR;
    build.Finish(ds);
    *out = ds;
    WriteRowsSelected(msg, ds->rows);
    return RC_OK;
}

enum class StreamStep { More, Done, Failed };

// Takes one result that libpq has ready: a row (or, without single-row mode, all rows) goes
// into the builder and is freed at once.
StreamStep TakeReady(PgSession* s, WCHAR* msg, PgRecordBuilder& build, int* rc) {
    PGresult* r = g_pq.PQgetResult(s->connection);
    if (!r) {
        PgSessionError(s, msg);
        *rc = RC_ERROR;
        return StreamStep::Failed;
    }
    ExecStatusType st = g_pq.PQresultStatus(r);
    if (st == PGRES_SINGLE_TUPLE || st == PGRES_TUPLES_OK) {
        bool ok = build.AddRows(r);
        g_pq.PQclear(r);
        if (!ok) {
            MsgSet(msg, kMsgNoMemory);
            pg_drain_results(s);
            *rc = RC_ERROR;
            return StreamStep::Failed;
        }
        return st == PGRES_TUPLES_OK ? StreamStep::Done : StreamStep::More;
    }
    if (st == PGRES_COMMAND_OK && !build.Begun()) {
        bool ok = PgDrainJudged(s, msg);
        if (ok)
            PgWriteProcessedMessage(r, msg);
        g_pq.PQclear(r);
        *rc = ok ? RC_OK : RC_ERROR;
        return StreamStep::Failed; // ends the stream without a record
    }
    PgResultFailure(r, msg);
    g_pq.PQclear(r);
    pg_drain_results(s);
    *rc = RC_ERROR;
    return StreamStep::Failed;
}

int StreamRows(PgSession* s, WCHAR* msg, const CancelState* cancel, HWND progress,
               PgDataset** out) {
    PGconn* conn = s->connection;
    // Only right after the send, before anything is read; without it the rows come as one
    // result, which the builder takes as well.
    if (g_pq.PQsetSingleRowMode)
        g_pq.PQsetSingleRowMode(conn);
    PgRecordBuilder build;
    PgProgressThrottle throttle;
    for (;;) {
        int rc = PgWaitReady(s, msg, cancel, progress, 0, &throttle);
        if (rc == RC_CANCELLED)
            return StreamCancelled(s, msg, out);
        if (rc != RC_OK)
            return RC_ERROR;
        do {
            switch (TakeReady(s, msg, build, &rc)) {
            case StreamStep::More:
                break;
            case StreamStep::Done:
                return StreamFinished(s, msg, progress, build, out);
            case StreamStep::Failed:
                return rc;
            }
        } while (!g_pq.PQisBusy(conn));
    }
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

int pg_wait_query_dataset(PgSession* session, WCHAR* message, const CancelState* cancel,
                          HWND progress, PgDataset** dataset) {
    *dataset = nullptr;
    if (!PgSessionReady(session, message))
        return RC_ERROR;
    try {
        return StreamRows(session, message, cancel, progress, dataset);
    } catch (const std::bad_alloc&) {
        MsgSet(message, kMsgNoMemory);
        pg_drain_results(session);
        return RC_ERROR;
    }
}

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
