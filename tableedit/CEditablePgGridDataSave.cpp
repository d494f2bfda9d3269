// CEditablePgGridData: the statements of a save, the three phases, commit or rollback, the worker.
#include "platform/base/msgroute.h"
#include "platform/base/threads.h"
#include "platform/base/wformat.h"
#include "tableedit/CCommonCancelDlg.h"
#include "tableedit/CEditablePgGridData.h"
#include "tableedit/sql_text.h"

namespace {

const DWORD kAskingSleepMs = 500;
const int kRowsPerStep = 100;

const WCHAR kSaved[] = u"編集結果を保存しました。\n    delete: %d\n    insert %d\n    update %d";
const WCHAR kNextBeginFailed[] = u"\n\n次のトランザクションを開始できませんでした。\n%s";
const WCHAR kCommitOutcomeUnknown[] =
    u"コミット中にデータベースとの接続が切れました。編集結果は保存された可能性があります。\n"
    u"再度保存する前に、テーブルの内容を確認してください。\n%s";
const WCHAR kOtherSession[] =
    u"表示中の行は別の接続で読み込まれたため、現在の接続には保存できません。\n"
    u"テーブルを選択し直してください。";
const WCHAR kRowChanged[] =
    u"この行は他のセッションで変更または削除されたため、保存できませんでした。"
    u"(処理された行数: %I64d)\n編集結果はすべて取り消されました(rollback)。";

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

// The key values are always the fetched ones: a row is found as it was read.
CString CEditablePgGridData::MakeKeyWhereClause(int row) {
    CString out(u"\nwhere ");
    const int shown = GetColCount();
    for (int i = 0; i < m_keyCount; ++i) {
        if (i > 0)
            out += u" and ";
        out += u" ";
        AppendSqlName(out, pg_dataset_value(m_keys, i, 0));
        out += u" = ";
        AppendSqlLiteral(out, GetOrgText(row, shown + i), m_backslashEscape);
        out += u" ";
    }
    return out;
}

CString CEditablePgGridData::MakeDeleteStatement(int row) {
    return CString(u"delete from ") + m_table + u" " + MakeKeyWhereClause(row);
}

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
    return CString(u"update ") + m_table + u" set " + sets + MakeKeyWhereClause(row);
}

CString CEditablePgGridData::MakeInsertStatement(int row) {
    CString names, values;
    const int shown = GetColCount();
    for (int c = 0; c < shown; ++c) {
        if (c > 0) {
            names += u",";
            values += u",";
        }
        AppendSqlName(names, GetColName(c));
        values += MakeSqlLiteral(row, c);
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
                                   WCHAR* message, HWND progress,
                                   int (CEditablePgGridData::*inPhase)(int), StatementMaker make,
                                   bool exactlyOneRow) {
    const int rows = GetRowCount();
    for (int row = 0; row < rows; ++row) {
        if (progress && row % kRowsPerStep == 0) {
            SendMessage(progress, WM_CANCELDLG_STEPIT, 0, 0);
            if (CheckSaveCancel(progress, message) == RC_CANCELLED) {
                *failCell = SaveFailCell{0, row};
                return RC_CANCELLED;
            }
        }
        if (!(this->*inPhase)(row))
            continue;
        CString sql = (this->*make)(row);
        if (sql.IsEmpty())
            continue;
        long long processed = -1;
        int rc = pg_exec_sql_cancel(session, sql, message, m_saveCancel, &processed);
        if (rc != RC_OK) {
            *failCell = SaveFailCell{0, row};
            return rc == RC_CANCELLED ? RC_CANCELLED : RC_ERROR;
        }
        if (exactlyOneRow && processed != 1) {
            WriteMessageText(message, CString(FormatString(kRowChanged, processed)));
            *failCell = SaveFailCell{0, row};
            return RC_ERROR;
        }
        ++*counter;
    }
    return RC_OK;
}

int CEditablePgGridData::ExecDeleteRows(PgSession* session, SaveFailCell* failCell, int* counter,
                                        WCHAR* message, HWND progress) {
    return ExecPhase(session, failCell, counter, message, progress,
                     &CEditablePgGridData::IsFetchedRowToDelete,
                     &CEditablePgGridData::MakeDeleteStatement, true);
}

int CEditablePgGridData::ExecUpdateRows(PgSession* session, SaveFailCell* failCell, int* counter,
                                        WCHAR* message, HWND progress) {
    return ExecPhase(session, failCell, counter, message, progress,
                     &CEditablePgGridData::IsRowUpdated, &CEditablePgGridData::MakeUpdateStatement,
                     true);
}

int CEditablePgGridData::ExecInsertRows(PgSession* session, SaveFailCell* failCell, int* counter,
                                        WCHAR* message, HWND progress) {
    return ExecPhase(session, failCell, counter, message, progress,
                     &CEditablePgGridData::IsRowInserted, &CEditablePgGridData::MakeInsertStatement,
                     false);
}

// counts: delete, update, insert.
int CEditablePgGridData::RunSavePhases(PgSession* session, SaveFailCell* failCell, WCHAR* message,
                                       HWND progress, int counts[3]) {
    int rc = ExecDeleteRows(session, failCell, &counts[0], message, progress);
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
// failed save: once the commit went through, the save is done and reported as such. When the
// connection is lost during the commit, the server may have committed: *outcomeUnknown is set
// and the report says so, so that the edits still shown are not simply saved a second time.
int CEditablePgGridData::CommitSave(PgSession* session, WCHAR* message, const int counts[3],
                                    bool* outcomeUnknown) {
    const int autoBegin = session->auto_begin;
    session->auto_begin = 0;
    int rc = pg_commit(session, message);
    session->auto_begin = autoBegin;
    if (rc != RC_OK) {
        if (pg_connection_lost(session)) {
            *outcomeUnknown = true;
            WriteMessageText(message, CString(FormatString(kCommitOutcomeUnknown, message)));
        }
        return rc;
    }
    CString report(FormatString(kSaved, counts[0], counts[2], counts[1]));
    if (autoBegin) {
        WCHAR beginError[PG_MESSAGE_CAPACITY];
        if (pg_exec_sql(session, u"begin", beginError) != RC_OK)
            report += CString(FormatString(kNextBeginFailed, beginError));
    }
    WriteMessageText(message, report);
    return RC_OK;
}

int CEditablePgGridData::UndoFailedSave(PgSession* session, WCHAR* message, int rc) {
    if (pg_rollback(session, nullptr) != RC_OK) {
        WriteMessageText(message, u"fatal error: rollback error");
        rc = RC_FATAL_ERROR;
    }
    // The rows are locked again by the table's SELECT as one statement; its rows are not
    // needed, so no record is built (on a large table that would double the memory in use).
    if (m_lockFlag &&
        pg_exec_sql_params(session, m_lockStatement, 0, nullptr, nullptr, nullptr) != RC_OK) {
        WriteMessageText(message, u"fatal error: lock data error");
        return RC_FATAL_ERROR;
    }
    return rc;
}

int CEditablePgGridData::SaveEditedData(PgSession* session, SaveFailCell* failCell, WCHAR* message,
                                        HWND progress, const CancelState* cancel) {
    *failCell = SaveFailCell{};
    if (!session || session != m_session || session->serial != m_sessionSerial) {
        // The rows, their keys and their locks belong to the login they were read on.
        WriteMessageText(message, kOtherSession);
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
    m_saveCancel = nullptr;
    if (rc == RC_OK) {
        bool outcomeUnknown = false;
        rc = CommitSave(session, message, counts, &outcomeUnknown);
        if (rc == RC_OK)
            return RC_OK;
        if (outcomeUnknown)
            return RC_ERROR; // no connection left to roll back or lock on
    }
    return UndoFailedSave(session, message, rc);
}

unsigned SaveThreadProc(void* arg) {
    auto* p = static_cast<SaveThreadParam*>(arg);
    int rc = p->model->SaveEditedData(p->session, p->failCell, p->errorText, p->progressWnd,
                                      p->cancel);
    p->resultCode = rc;
    if (p->progressWnd)
        PostMessage(p->progressWnd, WM_CANCELDLG_END, WPARAM(rc), 0);
    return unsigned(rc);
}
