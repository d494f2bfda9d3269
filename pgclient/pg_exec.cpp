// Statements: sending, the wait loop with cancel and progress, draining and running to the end.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <vector>

#include "pgclient/pg_binding.h"
#include "pgclient/pg_client.h"
#include "pgclient/pg_internal.h"
#include "pgclient/pg_text.h"
#include "platform/base/msgroute.h"
#include "platform/base/threads.h"

namespace {

// Error texts are cut to these lengths by MsgSetUtf8. A result's message is limited in UTF-8 bytes
// as well as in characters.
constexpr size_t kSessionErrorChars = 511;
constexpr size_t kResultErrorBytes = 4095;
constexpr size_t kResultErrorChars = 1999;
// The wait loop looks at the cancel word between polls, so on a silent connection a stop request
// is noticed after about 10 ms.
constexpr int kSelectTimeoutMs = 10;
constexpr int kProgressPasses = 50;
constexpr DWORD kProgressIntervalMs = 50;
constexpr DWORD kAskingSleepMs = 500;

// 1 readable (or hung up: the next read tells), 0 not within the time, -1 failure.
int PollReadable(int sock, int timeoutMs) {
    pollfd p{sock, POLLIN, 0};
    int r = poll(&p, 1, timeoutMs);
    // An interrupting signal counts as a timeout, so the callers go round their loop again instead
    // of failing the statement.
    if (r < 0)
        return errno == EINTR ? 0 : -1;
    return r > 0 ? 1 : 0;
}

// The UTF-8 parameter values kept alive for the call; null stays null (SQL NULL).
struct ParamTexts {
    // Sized once in the constructor and not resized later, because ptrs holds c_str() pointers
    // into these strings. A copied ParamTexts would still point into the strings of its source.
    std::vector<std::string> texts;
    std::vector<const char*> ptrs;
    ParamTexts(int n, const WCHAR* const* values) : texts(size_t(n)), ptrs(size_t(n), nullptr) {
        for (int i = 0; i < n; ++i) {
            // Values u"a" and null give the pointers "a" and nullptr. An empty string keeps a
            // pointer and so stays distinct from SQL NULL, and a null array makes each parameter
            // NULL.
            if (values && values[i]) {
                texts[size_t(i)] = WideToUtf8(values[i]);
                ptrs[size_t(i)] = texts[size_t(i)].c_str();
            }
        }
    }
};

// A negative nParams picks the simple form, where sql may hold several statements; zero or more
// picks PQsendQueryParams, which takes a single one. RC_OK only says that libpq accepted the
// statement: its outcome comes with the results, which must be read to the end before the next
// send.
int SendStatement(PgSession* s, const WCHAR* sql, int nParams, const WCHAR* const* values,
                  WCHAR* msg) {
    if (!PgSessionReady(s, msg))
        return s ? RC_ERROR : RC_SOCKET_NOT_OPEN;
    // Tested only when parameters are wanted, so plain statements still run with a libpq that
    // lacks this entry point.
    if (nParams >= 0 && !g_pq.PQsendQueryParams) {
        MsgSet(msg, kMsgLibInitError);
        return RC_ERROR;
    }
    try {
        std::string text = WideToUtf8(sql ? sql : u"");
        int ok;
        if (nParams < 0) {
            ok = g_pq.PQsendQuery(s->connection, text.c_str());
        } else {
            // The texts must outlive the call below, which writes them into libpq's own buffer.
            // Null types leave the server to infer them, null lengths and formats mean text, and
            // the final 0 asks for results as text.
            ParamTexts p(nParams, values);
            ok = g_pq.PQsendQueryParams(s->connection, text.c_str(), nParams, nullptr,
                                        p.ptrs.data(), nullptr, nullptr, 0);
        }
        if (!ok) {
            PgSessionError(s, msg);
            return RC_ERROR;
        }
        return RC_OK;
    } catch (const std::bad_alloc&) {
        MsgSet(msg, kMsgNoMemory);
        return RC_ERROR;
    }
}

// Reads the cancel word: waits while the user is being asked; true when a stop is requested.
bool StopRequested(const CancelState* cancel) {
    if (!cancel)
        return false;
    int state;
    // Nothing is read from the socket while the question is open. If the state then turns to
    // anything but a request, the wait goes on as before.
    while ((state = cancel->load()) == CANCEL_STATE_ASKING)
        Sleep(kAskingSleepMs);
    return state == CANCEL_STATE_REQUESTED;
}

} // namespace

// The rows received so far, at most once per 50 reads and never more often than every 50 ms.
PgProgressThrottle::PgProgressThrottle() : passes(kProgressPasses), lastReport(GetTickCount()) {}

void PgProgressThrottle::AfterRead(PgSession* s, HWND progress) {
    // The countdown comes last in the test, so reads without a progress window do not use it up.
    // Starting from 50, reads 1 to 49 return here and the 50th goes on to the clock.
    if (!progress || !g_pq.PQcurrentNtuples || --passes > 0)
        return;
    passes = kProgressPasses;
    DWORD now = GetTickCount();
    // The unsigned difference survives the tick counter's wrap: from 0xFFFFFFF0 to 0x20 is 48 ms,
    // still too soon. The countdown has been reset by then, so the next try comes 50 reads later.
    if (now - lastReport > kProgressIntervalMs) {
        PostMessage(progress, WM_PROGRESS_ROWS, 0, LPARAM(g_pq.PQcurrentNtuples(s->connection)));
        lastReport = now;
    }
}

bool PgIsCopyResult(const PGresult* r) {
    ExecStatusType st = g_pq.PQresultStatus(r);
    return st == PGRES_COPY_OUT || st == PGRES_COPY_IN || st == PGRES_COPY_BOTH;
}

// A copy result is no error to libpq and carries no error text, so it gets a message of its own.
void PgResultFailure(const PGresult* r, WCHAR* msg) {
    if (PgIsCopyResult(r))
        MsgSet(msg, kMsgCopyUnsupported);
    else
        pg_result_error_message(r, msg);
}

// Reads the remaining results to the end even after a failure, so that the connection can take the
// next statement. Only the first failure is written to msg, which stays untouched when all
// succeed. A copy result counts as a failure and ends the loop.
bool PgDrainJudged(PgSession* s, WCHAR* msg) {
    bool ok = true;
    while (PGresult* r = g_pq.PQgetResult(s->connection)) {
        ExecStatusType st = g_pq.PQresultStatus(r);
        bool copy = PgIsCopyResult(r);
        if (ok && st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK && st != PGRES_EMPTY_QUERY) {
            PgResultFailure(r, msg);
            ok = false;
        }
        g_pq.PQclear(r);
        if (copy)
            break;
    }
    return ok;
}

bool PgLayerReady(WCHAR* msg) {
    if (g_pq.module)
        return true;
    MsgSet(msg, kMsgLibNotFound);
    return false;
}

bool PgSessionReady(const PgSession* s, WCHAR* msg) {
    if (!PgLayerReady(msg))
        return false;
    if (s && s->connection)
        return true;
    MsgSet(msg, kMsgSocketNotOpen);
    return false;
}

void PgSessionError(const PgSession* s, WCHAR* msg) {
    MsgSetUtf8(msg, g_pq.PQerrorMessage(s->connection), kSessionErrorChars);
}

int pg_send_query(PgSession* session, const WCHAR* sql, WCHAR* message) {
    return SendStatement(session, sql, -1, nullptr, message);
}

int pg_send_query_params(PgSession* session, const WCHAR* sql, int nParams,
                         const WCHAR* const* values, WCHAR* message) {
    // A negative count would select the simple form in SendStatement, so it becomes 0 and the
    // statement still goes through PQsendQueryParams.
    return SendStatement(session, sql, nParams < 0 ? 0 : nParams, values, message);
}

int pg_wait_result(PgSession* session, WCHAR* message, const CancelState* cancel, HWND progress,
                   int drain) {
    // A fresh throttle starts its count with each wait. A caller that waits many times for one
    // streamed query passes its own to PgWaitReady, so the count carries over.
    PgProgressThrottle throttle;
    return PgWaitReady(session, message, cancel, progress, drain, &throttle);
}

// RC_OK means that PQgetResult will not block, not that the statement succeeded; the caller must
// still judge the result.
int PgWaitReady(PgSession* session, WCHAR* message, const CancelState* cancel, HWND progress,
                int drain, PgProgressThrottle* throttle) {
    if (!PgSessionReady(session, message))
        return RC_ERROR;
    PGconn* conn = session->connection;
    if (!g_pq.PQisBusy(conn))
        return RC_OK; // the result is already complete in libpq's buffer
    for (;;) {
        // Asked again after each read, since libpq may have closed the socket meanwhile.
        int sock = g_pq.PQsocket(conn);
        if (sock < 0) {
            MsgSet(message, kMsgSocketNotOpen);
            return RC_SOCKET_NOT_OPEN;
        }
        for (;;) {
            if (StopRequested(cancel)) {
                // This only asks the server to stop: the statement may still finish, and its
                // results remain queued. With drain they are thrown away here; otherwise the
                // caller has to read them.
                g_pq.PQrequestCancel(conn);
                MsgSet(message, kMsgCancelled);
                if (drain)
                    PgDrainAfterCancel(session);
                return RC_CANCELLED;
            }
            int r = PollReadable(sock, kSelectTimeoutMs);
            if (r < 0) {
                MsgSet(message, kMsgSelectError);
                return RC_SELECT_ERROR;
            }
            if (r > 0)
                break;
        }
        // A failed read (connection lost) ends the wait: the result then carries libpq's text.
        if (!g_pq.PQconsumeInput(conn))
            return RC_OK;
        // Counted before the busy test: a streamed query's reads mostly end the wait.
        throttle->AfterRead(session, progress);
        // One read may bring only part of a result, in which case the wait starts over.
        if (!g_pq.PQisBusy(conn))
            return RC_OK;
    }
}

// The limit runs from the last data received, not from the start, so a server that keeps sending
// is not cut off. False means that the connection was shut down here; true also covers a
// connection already lost, where PQgetResult returns without waiting.
bool PgWaitIdleBounded(PgSession* s) {
    PGconn* conn = s->connection;
    DWORD lastData = GetTickCount();
    while (g_pq.PQisBusy(conn)) {
        int sock = g_pq.PQsocket(conn);
        if (sock < 0)
            return true;
        int r = PollReadable(sock, 100);
        if (r > 0) {
            if (!g_pq.PQconsumeInput(conn))
                return true;
            lastData = GetTickCount();
        } else if (r < 0 || GetTickCount() - lastData >= PG_CANCEL_DRAIN_IDLE_MS) {
            // The server does not answer: drop the connection rather than hang. libpq then
            // reads end-of-file and reports the session as lost to every later statement.
            shutdown(sock, SHUT_RDWR);
            g_pq.PQconsumeInput(conn);
            return false;
        }
    }
    return true;
}

void PgDrainAfterCancel(PgSession* s) {
    for (;;) {
        // PQgetResult would block without limit, so each call is preceded by the bounded wait. Its
        // answer can be ignored: after a shutdown libpq reports the loss and then null, which ends
        // the loop.
        PgWaitIdleBounded(s);
        PGresult* r = g_pq.PQgetResult(s->connection);
        if (!r)
            return;
        bool copy = PgIsCopyResult(r);
        g_pq.PQclear(r);
        if (copy)
            return;
    }
}

void pg_drain_results(PgSession* session) {
    if (!session || !PgLayerReady(nullptr))
        return;
    // Unlike PgDrainAfterCancel, this waits as long as the server takes, and the outcome of each
    // result is discarded.
    while (PGresult* r = g_pq.PQgetResult(session->connection)) {
        bool copy = PgIsCopyResult(r);
        g_pq.PQclear(r);
        if (copy) // a copy result repeats for as long as the copy runs
            return;
    }
}

void pg_result_error_message(const PGresult* result, WCHAR* message) {
    if (!message)
        return;
    if (!result || !PgLayerReady(message)) {
        MsgClear(message);
        return;
    }
    MsgSetUtf8(message, g_pq.PQresultErrorMessage(result), kResultErrorChars, kResultErrorBytes);
}

void pg_clear_result(PGresult* result) {
    if (result && g_pq.PQclear)
        g_pq.PQclear(result);
}

long long pg_result_processed(const PGresult* result) {
    if (!result || !g_pq.PQcmdTuples)
        return -1;
    const char* n = g_pq.PQcmdTuples(const_cast<PGresult*>(result));
    // Commands that count no rows give an empty string and so -1, while an UPDATE that matched
    // nothing gives "0" and so 0.
    return (n && *n) ? std::strtoll(n, nullptr, 10) : -1;
}

void PgWriteProcessedMessage(const PGresult* result, WCHAR* msg) {
    const char* n = g_pq.PQcmdTuples(const_cast<PGresult*>(result));
    if (!n || !*n)
        MsgSet(msg, kMsgSqlExecuted);
    else {
        // A count of "5" becomes "5行処理されました。".
        MsgSetUtf8(msg, n, 999);
        MsgAppend(msg, u"行処理されました。");
    }
}

int PgExecStatement(PgSession* session, const WCHAR* sql, int nParams, const WCHAR* const* values,
                    WCHAR* msg, long long* processed, std::string* cmdStatus,
                    const CancelState* cancel, bool outcomeAfterCancel) {
    MsgClear(msg);
    if (processed)
        *processed = -1;
    if (SendStatement(session, sql, nParams, values, msg) != RC_OK)
        return RC_ERROR;
    // When the caller wants the true outcome, the results must survive a cancel, so draining is
    // switched off.
    int waited = pg_wait_result(session, msg, cancel, nullptr, outcomeAfterCancel ? 0 : 1);
    if (waited == RC_CANCELLED && outcomeAfterCancel) {
        // A server that stays silent is dropped: the answer then reads as a lost connection.
        PgWaitIdleBounded(session);
        // The first result now decides: a statement that finished before the cancel took effect
        // still succeeds, and an interrupted one fails with the server's error in place of the
        // cancel message.
        waited = RC_OK;
    }
    if (waited != RC_OK)
        return waited == RC_CANCELLED ? RC_CANCELLED : RC_ERROR;
    PGresult* r = g_pq.PQgetResult(session->connection);
    if (!r) {
        PgSessionError(session, msg);
        return RC_ERROR;
    }
    ExecStatusType st = g_pq.PQresultStatus(r);
    // An empty statement fails here as the first result, though PgDrainJudged accepts one among
    // the later results.
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
        PgResultFailure(r, msg);
        g_pq.PQclear(r);
        pg_drain_results(session);
        return RC_ERROR;
    }
    // Message, count and status describe the first result only: two updates of 3 and 5 rows in one
    // text report 3. All are taken before PQclear, which frees the strings they come from.
    PgWriteProcessedMessage(r, msg);
    if (processed)
        *processed = pg_result_processed(r);
    if (cmdStatus) {
        const char* cs = g_pq.PQcmdStatus(r);
        *cmdStatus = cs ? cs : "";
    }
    g_pq.PQclear(r);
    // A later statement of the same text that fails makes the whole run fail.
    return PgDrainJudged(session, msg) ? RC_OK : RC_ERROR;
}

// Returns non-zero when the connection is lost. The polls use a zero timeout, so an idle
// connection costs no waiting, and at most 8 reads keep a busy server from holding the caller.
// What is read stays in libpq's buffer for later calls.
int pg_check_connection(PgSession* session) {
    if (pg_connection_lost(session))
        return 1;
    PGconn* conn = session->connection;
    int sock = g_pq.PQsocket(conn);
    if (sock < 0)
        return 1;
    // The server's last message, then end-of-file: each read takes what has arrived.
    for (int reads = 0; reads < 8 && PollReadable(sock, 0) > 0; ++reads) {
        if (!g_pq.PQconsumeInput(conn) || pg_connection_lost(session))
            break;
    }
    return pg_connection_lost(session);
}

int pg_exec_sql(PgSession* session, const WCHAR* sql, WCHAR* message, long long* processed) {
    // The -1 selects the simple form, so sql may hold several statements; a failure in any result
    // read makes the run fail.
    return PgExecStatement(session, sql, -1, nullptr, message, processed, nullptr);
}

int pg_exec_sql_params(PgSession* session, const WCHAR* sql, int nParams,
                       const WCHAR* const* values, WCHAR* message, long long* processed,
                       const CancelState* cancel) {
    return PgExecStatement(session, sql, nParams < 0 ? 0 : nParams, values, message, processed,
                           nullptr, cancel);
}

int pg_exec_sql_cancel(PgSession* session, const WCHAR* sql, WCHAR* message,
                       const CancelState* cancel, long long* processed) {
    return PgExecStatement(session, sql, -1, nullptr, message, processed, nullptr, cancel);
}
