// The PostgreSQL client layer: binding, sessions, statements, the wait loop, result records.
//
// Everything the rest of the system knows of the database goes through these functions; nothing
// else calls the client library (libpq), which is loaded at run time and bound entry point by
// entry point. Texts cross this interface as NUL-terminated UTF-16 and cross libpq's as UTF-8.
//
// Conventions shared by every function:
// - A function that can fail takes `WCHAR* message`, a buffer of the caller that holds
//   PG_MESSAGE_CAPACITY (2000) characters; the layer writes at most that many, terminator
//   included, always cut on a character boundary. A null buffer means no message is wanted.
// - Failures are reported through the RC_* result codes below, never through exceptions.
// - Records made by a login or create function are released only by their own release
//   function (pg_logout, pg_free_dataset, pg_clear_result).
// - While the library is not loaded every function that needs it refuses: result codes give
//   RC_ERROR with "libpq.so.5が見つかりません", records come back as none, accessors answer 0
//   or "".
// - A session is used by one thread at a time; records are read-only once built.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "platform/base/winconst.h"
#include "platform/base/wintypes.h"

// libpq's own handle types (the same declarations as libpq-fe.h).
typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

// clang-format off
// Result codes of every operation of the layer (and of the table editor's save).
constexpr int RC_OK               = 0;
constexpr int RC_ERROR            = 1;   // message from the server, the library or the layer
constexpr int RC_FILE_OPEN_ERROR  = 101; // "ファイルを開けません(%s)。"
constexpr int RC_FILE_CLOSE_ERROR = 102; // "ファイルのクローズに失敗しました。"
constexpr int RC_LIB_NOT_FOUND    = 103; // "libpq.so.5が見つかりません"
constexpr int RC_LIB_INIT_ERROR   = 104; // "libpq.so.5の初期化に失敗しました。\nlibpq.so.5のバージョンが古い可能性があります。"
constexpr int RC_LIB_FREE_ERROR   = 105; // "libpq.so.5の開放に失敗しました。"
constexpr int RC_SOCKET_NOT_OPEN  = 106; // "socket is not open."
constexpr int RC_SELECT_ERROR     = 107; // "socket select error."
constexpr int RC_CANCELLED        = 110; // "キャンセルされました。"
constexpr int RC_FATAL_ERROR      = 199; // the save could not roll back or lock again

constexpr int PG_MESSAGE_CAPACITY = 2000; // characters of every message buffer, terminator included

// The word a progress window shares with a worker: the window writes it, the layer reads it.
typedef std::atomic<int> CancelState;
constexpr int CANCEL_STATE_NONE      = 0; // run on
constexpr int CANCEL_STATE_REQUESTED = 1; // stop
constexpr int CANCEL_STATE_ASKING    = 2; // the user is being asked; readers wait and look again

// Messages from the query worker and the layer to a progress window. All are posted, so that
// a worker never waits for the window's thread; a text's lParam is a literal (it outlives the
// queue).
constexpr UINT WM_PROGRESS_DONE          = WM_USER + 100; // posted at the worker's end; wParam result code
constexpr UINT WM_PROGRESS_TEXT          = WM_USER + 101; // posted; wParam 0/1 = line, lParam const WCHAR*
constexpr UINT WM_PROGRESS_ENABLE_CANCEL = WM_USER + 102; // posted; wParam nonzero enables Cancel
constexpr UINT WM_PROGRESS_ROWS          = WM_USER + 103; // posted; lParam rows received so far
// clang-format on

// One open database session; made only by pg_login, released only by pg_logout.
struct PgSession {
    PGconn* connection = nullptr;
    // The server's version as major*10000 + minor*100 + patch (7.3.2 is 70302); 0 when unknown.
    int server_version = 0;
    // Set by pg_trans_start: a commit or rollback then begins the next transaction at once.
    int auto_begin = 0;
    // Set by every login; the column-list query reads column comments only when it is set.
    int column_comments = 0;
    // As libpq reports them for the connection; "" when not reported.
    std::u16string user, host, dbname, port;
    // Unique to this login within the process (a later session may reuse the address).
    unsigned long long serial = 0;
};

// One column of a result as the server described it.
struct PgColumnInfo {
    unsigned int type = 0; // the type's object id, such as 23 for int4
    int size = 0;          // storage size in bytes, -1 for variable-length types
    int mod = -1;          // type modifier (varchar(n): n + 4), -1 when the type has none
};

// One query result as UTF-16 text; made by the query functions, released by pg_free_dataset.
// Once built the record holds everything it answers: libpq's result is freed as soon as its
// rows are converted, so the rows are held once. Every name and value is NUL-terminated in
// text_buf; a database NULL reads as "" (pg_dataset_is_null tells it from an empty string).
struct PgDataset {
    int rows = 0;
    int cols = 0;
    // Only while a record is filled from a whole result (pg_fill_dataset frees it); none once
    // the record is built.
    PGresult* result = nullptr;
    // rows*cols offsets into text_buf, row-major: (r, c) is text_buf + cells[c + r*cols]. Every
    // NULL value has offset PG_DATASET_NULL_AT, a unit of its own that no other value shares;
    // every empty string has offset PG_DATASET_EMPTY_AT, the empty unit after it. So whether a
    // value is NULL or empty is read from its offset alone, never from its text.
    const unsigned int* cells = nullptr;
    const WCHAR** col_names = nullptr; // cols
    PgColumnInfo* columns = nullptr;   // cols, in the same block as col_names
    // The NULL unit, the empty unit, then the names in column order, then the values, then
    // PG_DATASET_TEXT_PAD zero units, so that a reader may load eight units at once from any
    // unit of a text up to its terminator without leaving the block.
    WCHAR* text_buf = nullptr;
};
constexpr unsigned int PG_DATASET_NULL_AT = 0;
constexpr unsigned int PG_DATASET_EMPTY_AT = 1;
constexpr size_t PG_DATASET_TEXT_PAD = 8;

// ---- Library binding ----

// The client library this system loads; the layer's messages and the login dialog name it.
#define PG_LIBRARY_NAME u"libpq.so.5"

// Loads "libpq.so.5" through the system's library search (never the current folder) and binds
// it. RC_OK, RC_LIB_NOT_FOUND, or RC_LIB_INIT_ERROR when a required entry point is missing (the
// library is then unloaded again). A second load while loaded changes nothing and gives RC_OK.
int pg_init_library(WCHAR* message);
// The same for a given library: a bare name for the system's search, or an absolute path.
int pg_init_library_at(const WCHAR* library, WCHAR* message);
// Unloads; clears every entry point whether or not the release succeeded. RC_OK when nothing
// was loaded, RC_LIB_FREE_ERROR when the release failed.
int pg_free_library(WCHAR* message);
int pg_library_loaded();

// Converts a UTF-8 text into a UTF-16 buffer of `capacity` characters, cut on a character
// boundary; returns the characters written including the terminator (0 when capacity < 1).
int pg_utf8_to_wide(const char* text, WCHAR* buffer, int capacity);

// ---- Sessions ----

// One setting of a connection string as the client library reads it.
struct PgConnSetting {
    std::u16string keyword, value;
};
// The settings a connection string sets ("keyword = value" pairs or a URI), parsed by the
// client library itself, in the library's keyword order: RC_OK; RC_ERROR with the library's
// reason when the text does not parse, or when the library is not loaded or cannot parse.
int pg_parse_conninfo(const WCHAR* conninfo, std::vector<PgConnSetting>& settings, WCHAR* message);

// Connects with a libpq connection string, sets the client encoding to UTF-8 and reads the
// server version. None on failure, with "ログインできませんでした。\n" and the reason.
PgSession* pg_login(const WCHAR* connectString, WCHAR* message);
void pg_logout(PgSession* session); // null is ignored
const WCHAR* pg_session_user(const PgSession* session);
const WCHAR* pg_session_host(const PgSession* session);
const WCHAR* pg_session_dbname(const PgSession* session);
const WCHAR* pg_session_port(const PgSession* session);
int pg_server_version(const PgSession* session);
int pg_column_comments(const PgSession* session);
int pg_is_ssl(const PgSession* session); // nonzero for an encrypted session
// Nonzero when the session's connection is gone (libpq reports it bad), or there is none.
int pg_connection_lost(const PgSession* session);
// Nonzero when the session's transaction failed and refuses every statement until a rollback.
int pg_transaction_failed(const PgSession* session);
// Reads, without waiting, what the server sent to an idle session (the last words of a session
// the server ended: idle_in_transaction_session_timeout, a restart, pg_terminate_backend), so
// that it reads as lost before the next statement. Call only while no statement runs on it.
// Nonzero when the session is lost.
int pg_check_connection(PgSession* session);
// A run-time parameter the server reports (e.g. u"standard_conforming_strings" -> u"on").
// Nonzero when reported; the value is written into `value` of `capacity` characters.
int pg_parameter_status(const PgSession* session, const WCHAR* name, WCHAR* value, int capacity);

// ---- Transactions ----

// Sets auto_begin, runs "rollback" (result unused), then "begin".
int pg_trans_start(PgSession* session, WCHAR* message);
// "commit", then "begin" when auto_begin is set. A commit that the server answers with
// ROLLBACK (the transaction had already failed) is RC_ERROR: nothing was saved. The wait
// honours `cancel` (null: none) by sending a cancel request, and then still reads the commit's
// answer: RC_OK when it committed before the request reached it, RC_ERROR with the server's
// text when it was rolled back, RC_ERROR with pg_connection_lost set when the answer never
// came (the outcome is then unknown).
int pg_commit(PgSession* session, WCHAR* message, const CancelState* cancel = nullptr);
int pg_rollback(PgSession* session, WCHAR* message); // "rollback", then "begin" when auto_begin

// ---- Statements ----

// Runs a statement to its end without cancel or progress. On RC_OK the message reads
// "%s行処理されました。" or "SQLが実行されました。" and *processed (when given) holds the rows the
// statement processed, -1 when the server reports no count (begin, set, create ...).
int pg_exec_sql(PgSession* session, const WCHAR* sql, WCHAR* message,
                long long* processed = nullptr);
// pg_exec_sql whose wait honours the cancel word (null: none), e.g. a statement waiting for a
// row another session holds locked. A cancel gives RC_CANCELLED with "キャンセルされました。";
// the statement's results are drained and the session stays usable (its transaction failed).
int pg_exec_sql_cancel(PgSession* session, const WCHAR* sql, WCHAR* message,
                       const CancelState* cancel, long long* processed = nullptr);
// The same over the extended protocol: $1..$n take values[0..n-1] as text (null = SQL NULL),
// so no value is ever spliced into the statement. One statement only. The wait honours
// `cancel` (null: none) as pg_exec_sql_cancel's does.
int pg_exec_sql_params(PgSession* session, const WCHAR* sql, int nParams,
                       const WCHAR* const* values, WCHAR* message, long long* processed = nullptr,
                       const CancelState* cancel = nullptr);
// Sends a statement asynchronously (RC_OK or RC_ERROR); wait with pg_wait_query_result.
int pg_send_query(PgSession* session, const WCHAR* sql, WCHAR* message);
int pg_send_query_params(PgSession* session, const WCHAR* sql, int nParams,
                         const WCHAR* const* values, WCHAR* message);
// The wait loop: polls the socket in 10 ms steps until a result is complete. Honours the cancel
// word (null: no cancel) and posts WM_PROGRESS_ROWS to `progress` (null: none) when the library
// can count rows. RC_OK, RC_CANCELLED, RC_SOCKET_NOT_OPEN or RC_SELECT_ERROR. After a cancel
// with `drain` set, pending results are drained; a server that stays silent for
// PG_CANCEL_DRAIN_IDLE_MS then is given up: the connection is dropped and reported as lost.
int pg_wait_result(PgSession* session, WCHAR* message, const CancelState* cancel, HWND progress,
                   int drain);
constexpr DWORD PG_CANCEL_DRAIN_IDLE_MS = 5000;
void pg_drain_results(PgSession* session); // fetches and frees every pending result
// Writes a result's error text (cut at 4095 UTF-8 bytes and 1999 characters).
void pg_result_error_message(const PGresult* result, WCHAR* message);
void pg_clear_result(PGresult* result); // null is ignored
// Rows processed by a command result, -1 when the server reports no count.
long long pg_result_processed(const PGresult* result);

// ---- Queries ----

// Waits for a sent query and takes its result (*result is the caller's on RC_OK and on
// RC_CANCELLED with rows kept). RC_OK, RC_ERROR or RC_CANCELLED.
int pg_wait_query_result(PgSession* session, PGresult** result, WCHAR* message,
                         const CancelState* cancel, HWND progress);
// Waits for a sent query and builds its record while the rows arrive: each row is converted
// as it comes and libpq's copy of it freed at once. RC_OK with *dataset for rows (null for a
// command, "%d件選択されました。" in the message), RC_CANCELLED with *dataset holding the rows the
// library kept before a cancel (null when it kept none), RC_ERROR otherwise (no record).
int pg_wait_query_dataset(PgSession* session, WCHAR* message, const CancelState* cancel,
                          HWND progress, PgDataset** dataset);
// Runs a query with cancel and progress. RC_OK with *dataset set for rows ("%d件選択されました。"),
// or null for a command; RC_ERROR otherwise. A cancel gives RC_ERROR with "キャンセルされました。"
// unless the library kept rows received before it (RC_OK with those rows, same message).
int pg_create_dataset_ex(PgSession* session, const WCHAR* query, WCHAR* message,
                         const CancelState* cancel, HWND progress, PgDataset** dataset);
PgDataset* pg_create_dataset(PgSession* session, const WCHAR* query, WCHAR* message);

// ---- Result records ----

PgDataset*
pg_alloc_dataset(WCHAR* message); // an empty record, or none ("memory allocation error.")
// Builds rows, cols, names, columns and values from dataset->result and frees that result
// (nothing without a result). RC_ERROR when memory runs out; the record then stays empty and
// keeps its result.
int pg_fill_dataset(PgDataset* dataset);
void pg_free_dataset(PgDataset* dataset); // frees the record (and a result it still has)
int pg_dataset_rows(const PgDataset* dataset);
int pg_dataset_cols(const PgDataset* dataset);
// Values and names; a row or column outside the record gives "".
const WCHAR* pg_dataset_value(const PgDataset* dataset, int row, int col);
// By column name, matched as libpq matches (unquoted names fold to lower case); a name the
// result does not have gives "".
const WCHAR* pg_dataset_value_by_name(const PgDataset* dataset, int row, const WCHAR* name);
const WCHAR* pg_dataset_col_name(const PgDataset* dataset, int col);
// The column's description; a column outside the record gives 0 (size, type) and -1 (mod).
int pg_dataset_col_size(const PgDataset* dataset, int col);          // storage size, -1 variable
unsigned int pg_dataset_col_type(const PgDataset* dataset, int col); // type oid
int pg_dataset_col_mod(const PgDataset* dataset, int col); // type modifier: varchar(n) is n + 4
int pg_dataset_is_null(const PgDataset* dataset, int row, int col);
// 1 for an empty string (not NULL); 0 outside the record.
int pg_dataset_is_empty(const PgDataset* dataset, int row, int col);

// Writes the first `colLimit` columns of every row (and of the names when header is exactly 1)
// as UTF-8 text: every field in double quotes with inner quotes doubled and followed by
// `separator`, lines ending in CR LF (a lone LF inside a value becomes CR LF). RC_OK,
// RC_FILE_OPEN_ERROR, RC_FILE_CLOSE_ERROR, or RC_ERROR when a write fails.
int pg_save_dataset(const WCHAR* path, const PgDataset* dataset, int header, WCHAR* message,
                    int colLimit, WCHAR separator);
