// CEditablePgGridData: the editable grid model over a fetched table, and the save of its edits.
//
// The data record holds the shown columns followed by the table's key columns (in the order of
// the key record) and, for a table, the rows' version (xmin); the grid sees only the shown ones.
// The key columns find each row when the edits become DELETE, UPDATE and INSERT statements, and
// the version makes sure that the row found is the very row that was read: any change of it
// since (another session's UPDATE, or a DELETE and an INSERT with the same key) gives it a new
// version. The records belong to the caller (the document): the model never frees them. A cell's
// one extra byte is its explicit-empty flag: 1 when the user set it to the empty string rather
// than to NULL.
#pragma once

#include <vector>

#include "grid/CEditableGridData.h"
#include "pgclient/pg_client.h"
#include "platform/base/CString.h"

// The one text pointer the view passes to set a cell to the empty string; the model compares
// the pointer, never the text.
extern const WCHAR g_blankStrMarker[];

// A cell of the table: the row that made a save fail, (-1, -1) when no row is at fault.
struct SaveFailCell {
    int col = -1;
    int row = -1;
};

class CEditablePgGridData : public CEditableGridData {
public:
    CEditablePgGridData();
    ~CEditablePgGridData() override;

    int GetColCount() override;
    int IsNull(int row, int col) override;
    const WCHAR* GetColName(int col) override;
    // The server's name of the column's type ("integer", "character varying(60)").
    CString GetColTypeName(int col) override;
    int GetColDataSize(int col) override;
    // The scale of a numeric(p, s) column, 0 for a negative one; 0 for every other column.
    int GetColDecimals(int col) override;
    int IsTextCell(int row, int col) override;
    // A varchar(n) or char(n) column takes n characters, which may need up to 2n UTF-16 units;
    // every other column has no limit (INT_MAX).
    int GetMaxTextLen(int row, int col) override;
    // Refuses (1) a text of more characters than the column takes, a cell of a row marked for
    // deletion, and every cell of a row whose key was read as NULL, leaving the cell exactly as
    // it was; GetErrorMessage then says why.
    int SetCellText(int row, int col, const WCHAR* text, int len) override;
    // A row whose key was read as NULL (the WHERE text's outer join, say) cannot be found again
    // on the server: it is neither edited nor deleted. DeleteRows leaves such rows as they are
    // and GetErrorMessage then says why.
    int DeleteRows(int firstRow, int lastRow) override;
    int ToggleRowDelete(int row) override;
    int CanDeleteRow(int row) override;
    // While a commit's outcome is unknown the rows on show stay as they were sent: an edit, a
    // row inserted or deleted, an undo or a redo made now would be no part of that commit, and
    // would be lost unseen with the grid once the server tells that the commit went through.
    int IsCellEditable(int row, int col) override;
    int InsertRows(int row, int count) override;
    int CanInsertRows() override;
    int CanUndo() override;
    int CanRedo() override;
    int Undo() override;
    int Redo() override;
    // 1 for a fetched row with a NULL in one of its key columns (or in its version).
    int HasNullKey(int row);
    const WCHAR* GetOrgText(int row, int col) override;
    int IsOrgTextEmpty(int row, int col) override;
    int GetKeyColumnCount() override;
    // Why the last refused SetCellText was refused; empty after one that was done.
    CString GetErrorMessage() override;

    // Attaches a new result (or detaches, with data none). 0 done, 1 when the editable data
    // cannot be allocated.
    int SetPgResult(PgSession* session, PgDataset* data, PgDataset* keys, const WCHAR* owner,
                    const WCHAR* table, const WCHAR* lockStatement, int lockFlag);

    // Runs the whole save in the session's open transaction and commits. RC_OK (the report in
    // message; a failure of the next "begin" after a committed save is added to it, the save
    // stays RC_OK), RC_ERROR, RC_CANCELLED or RC_FATAL_ERROR. On failure everything is rolled
    // back and, with locking on, the rows are locked again (bounded and cancellable; when that
    // fails, RC_FATAL_ERROR with a text saying that the rows are no longer locked). Each
    // statement's wait, the commit's included, watches `cancel` (null: none), so a statement
    // waiting for a row locked elsewhere can be stopped; between statements the progress
    // window is asked. A connection lost before the commit is reported as such (RC_ERROR,
    // nothing saved); one lost during the commit leaves the outcome unknown (RC_ERROR with a
    // text saying so). The edits stay in the model whatever the outcome. A session other than
    // the one the rows were read on is refused (RC_ERROR): nothing runs.
    int SaveEditedData(PgSession* session, SaveFailCell* failCell, WCHAR* message, HWND progress,
                       CancelState* cancel = nullptr);

    // The three phases; each adds the statements it ran to *counter. A statement that does not
    // process exactly one row fails the phase at that row, with the cause; on a table whose
    // rules or row triggers may rewrite that kind of statement, the row is instead locked and
    // checked as read first, and the statement's own count is taken as the server gives it.
    int ExecDeleteRows(PgSession* session, SaveFailCell* failCell, int* counter, WCHAR* message,
                       HWND progress);
    int ExecUpdateRows(PgSession* session, SaveFailCell* failCell, int* counter, WCHAR* message,
                       HWND progress);
    int ExecInsertRows(PgSession* session, SaveFailCell* failCell, int* counter, WCHAR* message,
                       HWND progress);

    // The statements of one row; an empty text for an updated row without a modified shown
    // column (there is nothing to set). UPDATE and DELETE find the row by its fetched key and
    // require it to be the row as read: its version when the rows carry one, else (a view) the
    // columns they set (UPDATE) or every shown column (DELETE) holding the fetched values.
    // INSERT gives a never-filled cell the column's default.
    CString MakeDeleteStatement(int row);
    CString MakeUpdateStatement(int row);
    CString MakeInsertStatement(int row);
    // "select 1 from <table> <key clause><as read> for update": on a table whose rules or
    // triggers may rewrite its statements, each fetched row is checked and locked with it first.
    CString MakeLockRowStatement(int row, bool setOnly);
    // "\nwhere  "key" = 'value'  and ..." over the row's fetched key values.
    CString MakeKeyWhereClause(int row);
    // " and ..." requiring the column of the row to hold its fetched value (NULL included),
    // compared exactly whatever the column's collation.
    CString MakeFetchedValueCheck(int row, int col);
    // " and xmin = '<version read>'" (and the fetched-value check of a key column whose text
    // may read back as another value: a timestamptz), or the fetched-value checks of the row's
    // shown columns (only those it sets when setOnly) for rows read without a version.
    CString MakeRowAsReadCheck(int row, bool setOnly);
    // 1 when the rows were read with their version (a table; a view has none).
    int HasRowVersion() const { return m_versionCount; }
    // The version the row was read with; none for an inserted row or without versions.
    const WCHAR* GetRowVersion(int row);
    // "''" for an explicitly empty cell, "null" for NULL, else the quoted text.
    CString MakeSqlLiteral(int row, int col);
    // 1 when the cell holds the empty string (not NULL).
    int IsExplicitEmpty(int row, int col);

    // Asks the progress window whether the user cancelled: 0, or RC_CANCELLED with
    // "キャンセルされました。".
    static int CheckSaveCancel(HWND progress, WCHAR* message);

    // The fetched column's description (shown and key columns alike): its type's object id
    // (0 outside the record) and its type modifier (varchar(n) gives n + 4; -1 without one).
    unsigned int GetColType(int col) const { return pg_dataset_col_type(m_data, col); }
    int GetColTypeMod(int col) const { return pg_dataset_col_mod(m_data, col); }

    PgSession* GetSession() const { return m_session; }
    const CString& GetOwner() const { return m_owner; }
    const CString& GetTable() const { return m_table; }
    const CString& GetLockStatement() const { return m_lockStatement; }
    int GetLockFlag() const { return m_lockFlag; }
    // 1 when the rows were read with locking on and the session no longer holds their locks
    // (a commit, a re-lock that did not succeed, or a lost connection).
    int AreRowLocksLost() const { return m_locksLost; }
    // The session let the rows' locks go (a commit, or a re-lock that did not succeed).
    void SetRowLocksLost() { m_locksLost = m_lockFlag; }
    // A commit whose answer was lost with the connection: the server may or may not have
    // committed. The edits stay, but no save runs until the outcome is known (1) or the rows
    // are read again. The transaction's id (empty when the server cannot be asked) is what a
    // later session asks the server about.
    int IsCommitOutcomeUnknown() const { return m_commitUnknown; }
    const CString& GetUnknownCommitId() const { return m_commitId; }
    // The server answered that the commit did not happen: the edits can be saved again.
    void SetCommitAborted() {
        m_commitUnknown = 0;
        m_commitId.Empty();
    }
    // Nobody can tell any more: the edits stay unsaveable until the rows are read again.
    void SetCommitOutcomeUnresolvable() { m_commitId.Empty(); }
    // Moves the rows and their edits to a new login after the one they were read on was lost;
    // the rows are not locked there.
    void MoveToSession(PgSession* session) {
        m_session = session;
        m_sessionSerial = session ? session->serial : 0;
        m_locksLost = m_lockFlag;
    }

private:
    typedef CString (CEditablePgGridData::*StatementMaker)(int row);
    enum SavePhase { kSaveDelete, kSaveUpdate, kSaveInsert };
    int ExecPhase(PgSession* session, SaveFailCell* failCell, int* counter, WCHAR* message,
                  HWND progress, SavePhase phase);
    // Reads which kinds of statement the table's rules or row triggers may rewrite or suppress.
    int ReadRewrites(PgSession* session, WCHAR* message);
    // Reads the names of the key columns' composite and enum types, which a key clause compares
    // its key as: the server cannot read a literal as an anonymous record, and has no "=" for a
    // domain over an enum.
    int ReadKeyCasts(PgSession* session, WCHAR* message);
    // Runs the statement of a row of the phase; RC_OK, or the failure with its cause.
    int RunRowStatement(PgSession* session, SavePhase phase, int row, const CString& sql,
                        WCHAR* message);
    // false when the rows could not be counted.
    bool CountRows(PgSession* session, const CString& condition, long long* n);
    int ReportRowNotAsRead(PgSession* session, int row, bool setOnly, long long processed,
                           WCHAR* message);
    int RunSavePhases(PgSession* session, SaveFailCell* failCell, WCHAR* message, HWND progress,
                      int counts[3]);
    int CommitSave(PgSession* session, WCHAR* message, const int counts[3], bool* outcomeUnknown);
    int ReadTransactionId(PgSession* session, WCHAR* message, CString* id);
    int UndoFailedSave(PgSession* session, WCHAR* message, HWND progress, int rc);
    int LockRowsAgain(PgSession* session, WCHAR* reason, HWND progress);
    int IsFetchedRowToDelete(int row);
    static bool ReadsRowVersion(const PgDataset* data, int keyCount);
    int SetCellTextKeepingEmpty(int row, int col, const WCHAR* text, int len, BYTE explicitEmpty);
    // The n of a varchar(n) or char(n) column in characters, or -1 when the column has none.
    int ColumnCharLimit(int col);
    bool TextFitsColumn(int col, const WCHAR* text, int len);

    PgSession* m_session = nullptr;
    unsigned long long m_sessionSerial = 0; // the login the rows were read on
    PgDataset* m_data = nullptr;
    PgDataset* m_keys = nullptr;
    CString m_owner;
    CString m_table;
    CString m_lockStatement;
    int m_lockFlag = 0;
    int m_locksLost = 0;
    int m_commitUnknown = 0; // a commit's answer was lost: saved or not, nobody knows yet
    CString m_commitId;      // that transaction's id, to ask the server about
    int m_keyCount = 1;
    int m_versionCount = 0;    // 1: the last column of the data is the rows' version
    bool m_rewrites[3] = {};   // by SavePhase: rules or triggers may rewrite its statements
    int m_backslashEscape = 1; // read from the session at the start of each save
    CancelState* m_saveCancel = nullptr; // the running save's cancel word
    // By key column, read at the start of each save: its composite or enum type's name, or empty.
    std::vector<CString> m_keyCasts;
    // Why the last SetCellText was refused.
    CString m_errorText;
};

// The parameter block of the save worker; lives until the worker has been joined.
struct SaveThreadParam {
    CEditablePgGridData* model = nullptr;
    PgSession* session = nullptr;
    SaveFailCell* failCell = nullptr; // out
    WCHAR* errorText = nullptr;       // PG_MESSAGE_CAPACITY characters
    HWND progressWnd = nullptr;    // filled in by the progress window before it resumes the worker
    CancelState* cancel = nullptr; // the window's word, watched while a statement runs
    int resultCode = RC_OK;        // out
};

// The save worker's procedure (a ThreadStartProc over a SaveThreadParam).
unsigned SaveThreadProc(void* param);
