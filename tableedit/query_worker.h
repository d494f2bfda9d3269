// The table's SELECT: building it from the table choice, running it on the query worker under
// the progress dialog, and the worker itself.
#pragma once

#include <functional>
#include <vector>

#include "pgclient/pg_client.h"
#include "platform/base/CString.h"
#include "tableedit/catalog_query.h"

// The parameter block of the query worker; lives until the worker has been joined.
struct QueryThreadParam {
    PgSession* session = nullptr;
    PgDataset* result = nullptr; // out: the rows, when the query returned a record
    CString statement;
    WCHAR* errorText = nullptr;    // PG_MESSAGE_CAPACITY characters
    HWND progressWnd = nullptr;    // filled in by the progress dialog before it resumes the worker
    CancelState* cancel = nullptr; // the progress dialog's cancel word, or none
    int resultCode = RC_OK;        // out
};

// The worker thread's procedure (a ThreadStartProc over a QueryThreadParam).
unsigned QueryThreadProc(void* param);

// The choice of the table-selection dialog that RunQuery turns into its SELECT.
struct QueryChoice {
    CString tableText; // as written into statements: "schema"."name"
    CString schema;    // of the chosen object, for its key columns
    CString tableName;
    CString alias;                // in, out: becomes "a" when empty
    CString where;                // the user's SQL tail, inserted as typed
    std::vector<CString> columns; // the chosen columns in order
    int lock = 0;                 // row locking: the rows are selected for update
    int rowVersion = 0;           // the rows carry their version (xmin): it is read as well
    SettingValues settings;       // out: the unreported value settings the rows are read with
};

// The alias as the statement writes it: a plain identifier as it stands, anything else quoted.
CString SelectAliasText(const CString& alias);

// "select <alias>."col", ... , <alias>."key", ... \nfrom <table> <alias> \n<where>", with the
// lock clause on a line of its own after the WHERE text (so a trailing comment cannot hide it).
// With choice.rowVersion the rows' version "<alias>.xmin" follows the key columns as the last
// hidden column; the model takes a last column "xmin" of type xid as that version.
CString BuildSelectStatement(const QueryChoice& choice, const PgDataset* keys);

// Runs one SELECT as a single statement over the extended protocol: a text that holds a second
// statement is refused by the server and runs nothing. The wait honours the cancel word and
// reports to the progress window. RC_OK with *dataset set (a record is always made on RC_OK,
// "%d件選択されました。" in the message), RC_ERROR otherwise.
int RunSelectStatement(PgSession* session, const WCHAR* sql, WCHAR* message,
                       const CancelState* cancel, HWND progress, PgDataset** dataset);

// Builds the SELECT, reads the key columns and whether the rows carry a version, and runs the query
// under the query progress dialog. 0 with *data, *keys and *statement set (the caller owns both
// records); else the result code, after the error has been shown in a box captioned "ERROR" over
// owner.
int RunQuery(HWND owner, PgSession* session, QueryChoice& choice, WCHAR* errorText,
             PgDataset** data, PgDataset** keys, CString* statement);

// Takes the row locks of a result on show again with its lock statement, under the progress
// dialog (so it can be cancelled) and with each row's wait bounded. 0 done; 1 with the reason
// in message, the session then rolled back (nothing locked).
int RelockRows(HWND owner, PgSession* session, const WCHAR* lockStatement, WCHAR* message);
// The same on the calling thread, its wait honouring cancel (null: none): the statement runs
// with each row's wait bounded where the server can bound it (10 s, or the session's own
// lock_timeout when that is shorter), and no record of its rows is kept.
int LockRowsBounded(PgSession* session, const WCHAR* lockStatement, WCHAR* message,
                    const CancelState* cancel);

// text, followed by how to connect again when the session is lost (for the query's messages).
CString WithReconnectHint(const WCHAR* text, const PgSession* session);

// Runs work (catalog reads on the session) on a worker thread under the query progress dialog,
// whose cancel word work is given, and returns when it has ended: the user-interface thread
// never waits on the server itself. 0, or 1 with "スレッド作成エラー" in message when the thread
// could not be created (work did not run).
int RunUnderProgress(HWND owner, const std::function<void(const CancelState* cancel)>& work,
                     WCHAR* message);

// RunUnderProgress for work that makes catalog reads: when the records read ahead answer all of
// them, work runs at once on this thread, with neither window nor worker; else it runs again
// under the dialog, and reads from the server what it missed and what it took ahead meanwhile.
int RunCatalogRead(HWND owner, const std::function<void(const CancelState* cancel)>& work,
                   WCHAR* message);

// Starts the worker suspended and runs it under the progress dialog, returning when the
// worker has ended. 0, or 1 with "スレッド作成エラー" when the thread could not be created.
int RunQueryWorker(HWND owner, QueryThreadParam* param);
