// CEditablePgGridData: the statements of a save, the three phases, commit or rollback, the worker.
#include <new>

#include "platform/base/msgroute.h"
#include "platform/base/threads.h"
#include "platform/base/wformat.h"
#include "tableedit/CCommonCancelDlg.h"
#include "tableedit/CEditablePgGridData.h"
#include "tableedit/pg_type_name.h"
#include "tableedit/query_worker.h"
#include "tableedit/sql_text.h"

namespace {

const DWORD kAskingSleepMs = 500;
const int kRowsPerStep = 100;

const WCHAR kSaved[] = u"編集結果を保存しました。\n    delete: %d\n    insert %d\n    update %d";
const WCHAR kNextBeginFailed[] = u"\n\n次のトランザクションを開始できませんでした。\n%s";
const WCHAR kCommitOutcomeUnknown[] =
    u"コミット中にデータベースとの接続が切れました。編集結果は保存された可能性があります。\n"
    u"保存されたかどうかが分かるまで、編集中のデータは保存できません。"
    u"再接続すると、保存されたかどうかをサーバーに確かめます。\n%s";
const WCHAR kOutcomeStillUnknown[] =
    u"前回のコミットの結果が分からないため、保存できません。編集結果は保存された可能性があります。\n"
    u"テーブルを検索し直して、内容を確かめてください。";
// The id of the running transaction, or null when it has written nothing yet (then a lost
// commit loses nothing). Servers before 10 cannot be asked about a transaction later.
const WCHAR kCurrentXactId[] = u"select pg_current_xact_id_if_assigned()::text";
const WCHAR kCurrentTxid[] = u"select txid_current_if_assigned()::text";
const int kXactIdVersion = 130000;
const int kTxidStatusVersion = 100000;
const WCHAR kOtherSession[] =
    u"表示中の行は別の接続で読み込まれたため、現在の接続には保存できません。\n"
    u"テーブルを選択し直してください。";
// The report of a cancelled commit, which already tells that nothing was saved; what follows
// its first line is the server's.
#define QV_COMMIT_CANCELLED_LEAD \
    u"キャンセルされました。コミットは取り消され、編集結果は保存されていません(rollback)。"
const WCHAR kCommitCancelledLead[] = QV_COMMIT_CANCELLED_LEAD;
const WCHAR kCommitCancelled[] = QV_COMMIT_CANCELLED_LEAD u"\n%s";
#undef QV_COMMIT_CANCELLED_LEAD
const WCHAR kCommitNotCancelled[] =
    u"\n\nキャンセルは間に合いませんでした。コミットは完了しています。";
const WCHAR kConnectionLost[] =
    u"データベースとの接続が切れたため、保存できませんでした。コミット前に切れたので、"
    u"編集結果は何も保存されていません。\n編集結果はそのまま残っています。"
    u"「接続先を変更...」で再接続してから保存し直してください。\n%s";
const WCHAR kEditsKept[] =
    u"\n\nデータベースへの変更はすべて取り消されました(rollback)。編集中のデータはそのまま残っています。";
const WCHAR kRelockFailed[] =
    u"\n\n行のロックを取得し直せませんでした。表示中の行はロックされていません。\n%s";
const WCHAR kNoMemory[] = u"memory allocation error.";
// A timestamptz, and the arrays, ranges and multiranges of it, which write it out the same way.
bool WritesOutTimestamptz(unsigned type) {
    switch (type) {
    case 1184: // timestamptz
    case 1185: // timestamptz[]
    case 3910: // tstzrange
    case 3911: // tstzrange[]
    case 4534: // tstzmultirange
    case 4535: // tstzmultirange[]
        return true;
    default:
        return false;
    }
}
// A key whose text may hold a timestamptz: one of those above, or a type of the user's own (a
// composite, an array or range of one), which may have a timestamptz field.
bool KeyMayReadBackAsAnother(unsigned type) {
    return WritesOutTimestamptz(type) || type >= kPgFirstUserObjectId;
}

void SetFirstLine(HWND progress, const WCHAR* text) {
    if (progress)
        SendMessage(progress, WM_CANCELDLG_SETTEXT, 1, reinterpret_cast<LPARAM>(text));
}

} // namespace

CString CEditablePgGridData::MakeSqlLiteral(int row, int col) {
    if (IsExplicitEmpty(row, col))
        return CString(u"''");
    if (IsNull(row, col))
        return CString(u"null");
    return SqlLiteral(GetCellText(row, col), m_backslashEscape);
}

// The key values are always the fetched ones: a row is found as it was read. Keys are compared
// with "=" so that the key's index finds the row. A key of a composite type or an enum is
// compared as that type on both sides: the server reads a bare literal as an anonymous record
// it cannot compare, and finds no "=" for a domain over an enum (the cast down to the enum
// still lets the key's index find the row).
CString CEditablePgGridData::MakeKeyWhereClause(int row) {
    CString out(u"\nwhere ");
    const int shown = GetColCount();
    for (int i = 0; i < m_keyCount; ++i) {
        const bool cast = size_t(i) < m_keyCasts.size() && !m_keyCasts[size_t(i)].IsEmpty();
        if (i > 0)
            out += u" and ";
        out += u" ";
        AppendSqlName(out, pg_dataset_value(m_keys, i, 0));
        if (cast)
            out += u"::" + m_keyCasts[size_t(i)];
        out += u" = ";
        AppendSqlLiteral(out, GetOrgText(row, shown + i), m_backslashEscape);
        if (cast)
            out += u"::" + m_keyCasts[size_t(i)];
        out += u" ";
    }
    return out;
}

// " and <the column still holds its fetched value>". The value is compared as the server
// writes it out (format's %s uses the type's output function, as the fetch did), so the check
// works for every type, also those without "=" (json, point) and those whose cast to text
// differs from their output (boolean, char(n), inet), and under the collation "C", so that a
// nondeterministic collation of the column cannot take 'ABC' for 'abc'. format gives '' for
// NULL, hence the separate NULL tests.
CString CEditablePgGridData::MakeFetchedValueCheck(int row, int col) {
    CString name = SqlName(GetColName(col));
    CString out(u" and ");
    int dataRow = GetDataRow(row);
    if (dataRow < 0 || pg_dataset_is_null(m_data, dataRow, col))
        return out + name + u" is null";
    const WCHAR* fetched = GetOrgText(row, col);
    if (*fetched == 0)
        out += name + u" is not null and ";
    out += u"format('%s', " + name + u") collate \"C\" = ";
    AppendSqlLiteral(out, fetched, m_backslashEscape);
    return out;
}

// The row's version covers the whole row, hidden columns included, and is compared without
// resending any value, however long. Without versions (a view), the shown columns stand in:
// all of them for a DELETE, those set for an UPDATE.
// The key's "=" reads the fetched key text back, which for a timestamptz does not always give
// the value that was written out: in the SQL, Postgres and German styles it carries its zone's
// abbreviation, which the server may read as another zone's ("IST" of Asia/Kolkata is read as
// Israel's), and so finds another row, of the same version when both came in one transaction.
// Such a key must also still write out as it was read, and so must one of a type of the user's
// own (a composite, or an array of one), whose fields may hold a timestamptz.
CString CEditablePgGridData::MakeRowAsReadCheck(int row, bool setOnly) {
    CString out;
    const int shown = GetColCount();
    if (m_versionCount) {
        const WCHAR* version = GetRowVersion(row);
        out = u" and xmin = ";
        AppendSqlLiteral(out, version ? version : u"", m_backslashEscape);
        for (int i = 0; i < m_keyCount; ++i)
            if (KeyMayReadBackAsAnother(GetColType(shown + i)))
                out += MakeFetchedValueCheck(row, shown + i);
        return out;
    }
    for (int c = 0; c < shown; ++c)
        if (!setOnly || IsCellModified(row, c))
            out += MakeFetchedValueCheck(row, c);
    return out;
}

// A row another session changed since it was read is not deleted.
CString CEditablePgGridData::MakeDeleteStatement(int row) {
    return CString(u"delete from ") + m_table + u" " + MakeKeyWhereClause(row) +
           MakeRowAsReadCheck(row, false);
}

// A change another session made to the row since it was read is not overwritten.
CString CEditablePgGridData::MakeUpdateStatement(int row) {
    CString sets;
    const int shown = GetColCount();
    for (int c = 0; c < shown; ++c) {
        if (!IsCellModified(row, c))
            continue;
        if (!sets.IsEmpty())
            sets += u",";
        AppendSqlName(sets, GetColName(c));
        sets += u" = " + MakeSqlLiteral(row, c);
    }
    if (sets.IsEmpty())
        return sets; // nothing to set: the row is left as it is
    return CString(u"update ") + m_table + u" set " + sets + MakeKeyWhereClause(row) +
           MakeRowAsReadCheck(row, true);
}

// A cell the user never filled gets the column's default; one set to NULL is NULL.
CString CEditablePgGridData::MakeInsertStatement(int row) {
    CString names, values;
    const int shown = GetColCount();
    for (int c = 0; c < shown; ++c) {
        if (c > 0) {
            names += u",";
            values += u",";
        }
        AppendSqlName(names, GetColName(c));
        values += IsCellModified(row, c) ? MakeSqlLiteral(row, c) : CString(u"default");
    }
    return CString(u"insert into ") + m_table + u" (\n" + names + u") values (\n" + values + u")";
}

int CEditablePgGridData::CheckSaveCancel(HWND progress, WCHAR* message) {
    LRESULT state;
    while ((state = SendMessage(progress, WM_CANCELDLG_GETSTATE, 0, 0)) == CANCEL_STATE_ASKING)
        Sleep(kAskingSleepMs);
    if (state == CANCEL_STATE_REQUESTED) {
        WriteMessageText(message, u"キャンセルされました。");
        return RC_CANCELLED;
    }
    return 0;
}

// Only rows as fetched can be deleted on the server; a row inserted here has no key values.
int CEditablePgGridData::IsFetchedRowToDelete(int row) {
    return IsRowDeleted(row) && GetDataRow(row) >= 0;
}

int CEditablePgGridData::ExecPhase(PgSession* session, SaveFailCell* failCell, int* counter,
                                   WCHAR* message, HWND progress, SavePhase phase) {
    // clang-format off
    static const struct {
        int (CEditablePgGridData::*inPhase)(int);
        StatementMaker make;
    } kPhases[] = {
        {&CEditablePgGridData::IsFetchedRowToDelete, &CEditablePgGridData::MakeDeleteStatement},
        {&CEditablePgGridData::IsRowUpdated,         &CEditablePgGridData::MakeUpdateStatement},
        {&CEditablePgGridData::IsRowInserted,        &CEditablePgGridData::MakeInsertStatement},
    };
    // clang-format on
    const auto& kind = kPhases[phase];
    const int rows = GetRowCount();
    for (int row = 0; row < rows; ++row) {
        if (progress && row % kRowsPerStep == 0) {
            SendMessage(progress, WM_CANCELDLG_STEPIT, 0, 0);
            if (CheckSaveCancel(progress, message) == RC_CANCELLED) {
                *failCell = SaveFailCell{0, row};
                return RC_CANCELLED;
            }
        }
        if (!(this->*kind.inPhase)(row))
            continue;
        int rc;
        try {
            CString sql = (this->*kind.make)(row);
            if (sql.IsEmpty())
                continue;
            rc = RunRowStatement(session, phase, row, sql, message);
        } catch (const std::bad_alloc&) {
            // A statement that cannot be built fails the save at its row like one the server
            // refused: rolled back, the edits kept.
            WriteMessageText(message, kNoMemory);
            *failCell = SaveFailCell{0, row};
            return RC_ERROR;
        }
        if (rc != RC_OK) {
            *failCell = SaveFailCell{0, row};
            return rc == RC_CANCELLED ? RC_CANCELLED : RC_ERROR;
        }
        ++*counter;
    }
    return RC_OK;
}

int CEditablePgGridData::ExecDeleteRows(PgSession* session, SaveFailCell* failCell, int* counter,
                                        WCHAR* message, HWND progress) {
    return ExecPhase(session, failCell, counter, message, progress, kSaveDelete);
}

int CEditablePgGridData::ExecUpdateRows(PgSession* session, SaveFailCell* failCell, int* counter,
                                        WCHAR* message, HWND progress) {
    return ExecPhase(session, failCell, counter, message, progress, kSaveUpdate);
}

int CEditablePgGridData::ExecInsertRows(PgSession* session, SaveFailCell* failCell, int* counter,
                                        WCHAR* message, HWND progress) {
    return ExecPhase(session, failCell, counter, message, progress, kSaveInsert);
}

// counts: delete, update, insert.
int CEditablePgGridData::RunSavePhases(PgSession* session, SaveFailCell* failCell, WCHAR* message,
                                       HWND progress, int counts[3]) {
    int rc = ReadRewrites(session, message);
    if (rc == RC_OK)
        rc = ReadKeyCasts(session, message);
    if (rc != RC_OK)
        return rc;
    rc = ExecDeleteRows(session, failCell, &counts[0], message, progress);
    if (rc != RC_OK)
        return rc;
    SetFirstLine(progress, u"updateを実行中");
    rc = ExecUpdateRows(session, failCell, &counts[1], message, progress);
    if (rc != RC_OK)
        return rc;
    SetFirstLine(progress, u"insertを実行中");
    rc = ExecInsertRows(session, failCell, &counts[2], message, progress);
    if (rc != RC_OK)
        return rc;
    if (progress)
        return CheckSaveCancel(progress, message) == RC_CANCELLED ? RC_CANCELLED : RC_OK;
    return RC_OK;
}

// Commits without the next "begin", so that a failure of that "begin" cannot be taken for a
// failed save: once the commit went through, the save is done and reported as such. Cancel
// during the commit sends a cancel request; the commit's answer then tells what happened, and
// the report says it as it is. When the connection is lost during the commit, the server may
// have committed: *outcomeUnknown is set and the report says so, so that the edits still shown
// are not simply saved a second time.
// The transaction's id before its commit, for a later session to ask the server about when the
// commit's answer is lost. RC_OK with the id, or empty where the server cannot be asked; a
// failure is a failed statement before the commit.
int CEditablePgGridData::ReadTransactionId(PgSession* session, WCHAR* message, CString* id) {
    id->Empty();
    const int version = pg_server_version(session);
    if (version < kTxidStatusVersion)
        return RC_OK;
    PgDataset* row = nullptr;
    int rc = pg_create_dataset_ex(session, version >= kXactIdVersion ? kCurrentXactId : kCurrentTxid,
                                  message, m_saveCancel, nullptr, &row);
    if (rc == RC_OK && row && pg_dataset_rows(row) == 1 && !pg_dataset_is_null(row, 0, 0))
        *id = CString(pg_dataset_value(row, 0, 0));
    pg_free_dataset(row);
    if (rc == RC_OK && !row)
        rc = RC_ERROR;
    return rc;
}

int CEditablePgGridData::CommitSave(PgSession* session, WCHAR* message, const int counts[3],
                                    bool* outcomeUnknown) {
    CString transactionId;
    if (ReadTransactionId(session, message, &transactionId) != RC_OK)
        return RC_ERROR;
    const int autoBegin = session->auto_begin;
    session->auto_begin = 0;
    int rc = pg_commit(session, message, m_saveCancel);
    session->auto_begin = autoBegin;
    const bool cancelled = m_saveCancel && m_saveCancel->load() == CANCEL_STATE_REQUESTED;
    if (rc != RC_OK) {
        if (pg_connection_lost(session)) {
            *outcomeUnknown = true;
            m_commitUnknown = 1;
            m_commitId = transactionId;
            WriteMessageText(message, CString(FormatString(kCommitOutcomeUnknown, message)));
        } else if (cancelled) {
            WriteMessageText(message, CString(FormatString(kCommitCancelled, message)));
            rc = RC_CANCELLED;
        }
        return rc;
    }
    // The edits are on the server: from here on nothing may report the save as failed.
    WCHAR beginError[PG_MESSAGE_CAPACITY];
    const bool beginFailed = autoBegin && pg_exec_sql(session, u"begin", beginError) != RC_OK;
    try {
        CString report(FormatString(kSaved, counts[0], counts[2], counts[1]));
        if (cancelled)
            report += kCommitNotCancelled;
        if (beginFailed)
            report += CString(FormatString(kNextBeginFailed, beginError));
        WriteMessageText(message, report);
    } catch (const std::bad_alloc&) {
        WriteMessageText(message, u"編集結果を保存しました。"); // the counts need memory
    }
    return RC_OK;
}

// Locks the fetched rows again in the fresh transaction after a failed save. The wait for each
// row is bounded (where the server can bound it) and Cancel in the progress window stops it; a
// cancel that ended the save itself is taken back first, so that a new one can stop this. The
// rows' SELECT runs as one statement and its rows are not kept (on a large table a record would
// double the memory in use). 0, or 1 with the reason when the rows stay unlocked; the session is
// then in a fresh transaction again.
int CEditablePgGridData::LockRowsAgain(PgSession* session, WCHAR* reason, HWND progress) {
    SetFirstLine(progress, u"行を再びロックしています");
    if (m_saveCancel) {
        int requested = CANCEL_STATE_REQUESTED;
        m_saveCancel->compare_exchange_strong(requested, CANCEL_STATE_NONE);
    }
    m_locksLost = LockRowsBounded(session, m_lockStatement, reason, m_saveCancel) == 0 ? 0 : 1;
    return m_locksLost;
}

int CEditablePgGridData::UndoFailedSave(PgSession* session, WCHAR* message, HWND progress, int rc) {
    if (pg_connection_lost(session) || pg_rollback(session, nullptr) != RC_OK) {
        if (!pg_connection_lost(session)) {
            WriteMessageText(message, u"fatal error: rollback error");
            return RC_FATAL_ERROR;
        }
        // Nothing was committed, and the server rolls back what a lost session left open.
        m_locksLost = m_lockFlag;
        WriteMessageText(message, CString(FormatString(kConnectionLost, message)));
        return RC_ERROR;
    }
    // Whatever failed (a statement the server refused, its statement_timeout, a cancel), the
    // report says what became of the edits, unless the save's own report of a cancelled commit
    // says so already (the server's text, whatever it holds, is no such report).
    if (CString(message).Find(kCommitCancelledLead) != 0)
        AppendMessageTail(message, kEditsKept);
    if (!m_lockFlag)
        return rc;
    WCHAR reason[PG_MESSAGE_CAPACITY] = {};
    if (LockRowsAgain(session, reason, progress) == 0)
        return rc;
    AppendMessageTail(message, CString(FormatString(kRelockFailed, reason)));
    return RC_FATAL_ERROR;
}

int CEditablePgGridData::SaveEditedData(PgSession* session, SaveFailCell* failCell, WCHAR* message,
                                        HWND progress, CancelState* cancel) {
    *failCell = SaveFailCell{};
    if (!session || session != m_session || session->serial != m_sessionSerial) {
        // The rows, their keys and their locks belong to the login they were read on.
        WriteMessageText(message, kOtherSession);
        return RC_ERROR;
    }
    if (m_commitUnknown) {
        // Saving again could apply the same edits twice.
        WriteMessageText(message, kOutcomeStillUnknown);
        return RC_ERROR;
    }
    m_saveCancel = cancel;
    m_backslashEscape = SqlBackslashIsEscape(session);
    if (progress) {
        SetFirstLine(progress, u"データ保存開始");
        SendMessage(progress, WM_CANCELDLG_SETRANGE, 1,
                    LPARAM(3 * (GetRowCount() / kRowsPerStep + 1)));
        SetFirstLine(progress, u"deleteを実行中");
    }
    int counts[3] = {0, 0, 0};
    int rc = RunSavePhases(session, failCell, message, progress, counts);
    if (rc == RC_OK) {
        bool outcomeUnknown = false;
        rc = CommitSave(session, message, counts, &outcomeUnknown);
        if (rc == RC_OK || outcomeUnknown) {
            m_saveCancel = nullptr;
            return rc; // done, or no connection left to roll back or lock on
        }
    }
    rc = UndoFailedSave(session, message, progress, rc);
    m_saveCancel = nullptr;
    return rc;
}

unsigned SaveThreadProc(void* arg) {
    auto* p = static_cast<SaveThreadParam*>(arg);
    int rc;
    try {
        rc = p->model->SaveEditedData(p->session, p->failCell, p->errorText, p->progressWnd,
                                      p->cancel);
    } catch (const std::bad_alloc&) {
        // Out of memory where the save could not tell what was done: an exception would end
        // the program and every edit with it. The edits stay; the session may hold a failed
        // or an open transaction.
        WriteMessageText(p->errorText, kNoMemory);
        rc = RC_FATAL_ERROR;
    }
    p->resultCode = rc;
    if (p->progressWnd)
        PostMessage(p->progressWnd, WM_CANCELDLG_END, WPARAM(rc), 0);
    return unsigned(rc);
}
