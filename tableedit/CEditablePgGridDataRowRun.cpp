// CEditablePgGridData: running one row's statement of a save so that it touches exactly the row
// as read, on plain tables and on tables whose rules or triggers rewrite or suppress statements.
#include "platform/base/wformat.h"
#include "tableedit/CEditablePgGridData.h"
#include "tableedit/pg_type_name.h"
#include "tableedit/sql_text.h"

namespace {

// clang-format off
const WCHAR kRowChangedOrDeleted[] =
    u"この行は他のセッションで変更または削除されたため、保存できませんでした。"
    u"(処理された行数: %I64d)";
const WCHAR kRowDeleted[] =
    u"この行は他のセッションで削除されたため、保存できませんでした。"
    u"(処理された行数: %I64d)";
const WCHAR kRowChanged[] =
    u"この行は他のセッションで変更されたため、保存できませんでした。"
    u"(処理された行数: %I64d)";
const WCHAR kRowChangedBySave[] =
    u"この行はこの保存の別の文(トリガーなど)で既に変更されていたため、保存できませんでした。"
    u"(処理された行数: %I64d)";
const WCHAR kRowUntouched[] =
    u"この行は読み込んだときのまま残っていますが、サーバーはこの行を処理しませんでした。"
    u"(処理された行数: %I64d)\nテーブルのルール、トリガーまたは行セキュリティポリシーによるものです。";
const WCHAR kRowsSeveral[] =
    u"この行のキーに一致する行が複数あったため、保存できませんでした。"
    u"(処理された行数: %I64d)";
const WCHAR kNullKey[] =
    u"この行はキーの値がNULLのため、サーバー上の行を特定できず、保存できませんでした。";
const WCHAR kRowNotInserted[] =
    u"この行は1行として挿入されなかったため、保存できませんでした。"
    u"(処理された行数: %I64d)";

// Which statements of the table a rule or a row trigger may rewrite or suppress: rules of the
// table itself (ev_type 4 delete, 2 update, 3 insert), and BEFORE or INSTEAD OF row triggers
// (tgtype bits: 1 row, 2 before, 64 instead; 8 delete, 16 update, 4 insert) of the table and of
// every table that inherits from it, since a statement on the table reaches their rows too.
const WCHAR kRewritesQuery[] =
    u"with recursive rel(oid) as ( \n"
    u"\tselect %s::regclass::oid \n"
    u"\tunion select i.inhrelid from pg_inherits i, rel where i.inhparent = rel.oid) \n"
    u"select %s as on_delete, %s as on_update, %s as on_insert";
const WCHAR kRewritesBy[] =
    u"(exists (select 1 from pg_rewrite r where r.ev_class = %s::regclass and r.ev_type = '%c') \n"
    u"\tor exists (select 1 from pg_trigger g, rel where g.tgrelid = rel.oid \n"
    u"\t\tand g.tgenabled <> 'D' and (g.tgtype & 1) <> 0 and (g.tgtype & 66) <> 0 \n"
    u"\t\tand (g.tgtype & %d) <> 0))";
const int kRewritesVersion = 90100; // older catalogs lack some of this (tgenabled as a char)
// clang-format on

} // namespace

int CEditablePgGridData::ReadRewrites(PgSession* session, WCHAR* message) {
    for (bool& r : m_rewrites)
        r = false;
    if (pg_server_version(session) < kRewritesVersion)
        return RC_OK;
    const CString table = SqlLiteral(m_table, m_backslashEscape);
    auto by = [&table](WCHAR ruleEvent, int triggerEvent) {
        return CString(FormatString(kRewritesBy, table.GetString(), ruleEvent, triggerEvent));
    };
    CString sql(FormatString(kRewritesQuery, table.GetString(), by(u'4', 8).GetString(),
                             by(u'2', 16).GetString(), by(u'3', 4).GetString()));
    PgDataset* ds = nullptr;
    if (pg_create_dataset_ex(session, sql, message, m_saveCancel, nullptr, &ds) != RC_OK || !ds)
        return RC_ERROR;
    if (pg_dataset_rows(ds) == 1)
        for (int phase = 0; phase < 3; ++phase)
            m_rewrites[phase] = CString(pg_dataset_value(ds, 0, phase)) == u"t";
    pg_free_dataset(ds);
    return RC_OK;
}

// Only a type of the user's own can be a composite or an enum a key is made of (the system's
// composite types are the catalogs' row types), so a table keyed by built-in types asks nothing.
// A key column of a domain over either reports the type beneath the domain, whose name is read.
int CEditablePgGridData::ReadKeyCasts(PgSession* session, WCHAR* message) {
    m_keyCasts.assign(size_t(m_keyCount), CString());
    const int shown = GetColCount();
    CString types;
    for (int i = 0; i < m_keyCount; ++i) {
        const unsigned type = GetColType(shown + i);
        if (type < kPgFirstUserObjectId)
            continue;
        if (!types.IsEmpty())
            types += u", ";
        types += CString(FormatString(u"%u", type));
    }
    if (types.IsEmpty())
        return RC_OK;
    CString sql(FormatString(u"select t.oid, format_type(t.oid, null) from pg_type t \n"
                             u"where t.typtype in ('c', 'e') and t.oid in (%s)",
                             types.GetString()));
    PgDataset* ds = nullptr;
    if (pg_create_dataset_ex(session, sql, message, m_saveCancel, nullptr, &ds) != RC_OK || !ds)
        return RC_ERROR;
    for (int r = 0; r < pg_dataset_rows(ds); ++r)
        for (int i = 0; i < m_keyCount; ++i)
            if (CString(FormatString(u"%u", GetColType(shown + i))) == pg_dataset_value(ds, r, 0))
                m_keyCasts[size_t(i)] = pg_dataset_value(ds, r, 1);
    pg_free_dataset(ds);
    return RC_OK;
}

// "select 1 from <table> <key clause><as read> for update": the row as read, locked until the
// save ends.
CString CEditablePgGridData::MakeLockRowStatement(int row, bool setOnly) {
    return CString(u"select 1 from ") + m_table + u" " + MakeKeyWhereClause(row) +
           MakeRowAsReadCheck(row, setOnly) + u" for update";
}

bool CEditablePgGridData::CountRows(PgSession* session, const CString& condition, long long* n) {
    WCHAR scratch[PG_MESSAGE_CAPACITY];
    CString sql = CString(u"select 1 from ") + m_table + u" " + condition;
    return pg_exec_sql_cancel(session, sql, scratch, m_saveCancel, n) == RC_OK && *n >= 0;
}

// Why the row's statement did not find exactly the row as read, asked of the server in the same
// transaction: gone, changed since (by another session, or by this save's own statements, a
// trigger of another row for one), or still as read but left alone by the server.
int CEditablePgGridData::ReportRowNotAsRead(PgSession* session, int row, bool setOnly,
                                            long long processed, WCHAR* message) {
    const WCHAR* text = kRowChangedOrDeleted;
    const CString key = MakeKeyWhereClause(row);
    long long withKey = -1, asRead = -1, bySave = 0;
    if (processed > 1) {
        text = kRowsSeveral;
    } else if (CountRows(session, key, &withKey) && withKey == 0) {
        text = kRowDeleted;
    } else if (withKey > 0 && CountRows(session, key + MakeRowAsReadCheck(row, setOnly), &asRead)) {
        if (asRead > 0)
            text = kRowUntouched;
        else if (m_versionCount &&
                 CountRows(session, key + u" and xmin = (txid_current() % 4294967296)::text::xid",
                           &bySave) &&
                 bySave > 0)
            text = kRowChangedBySave;
        else
            text = kRowChanged;
    }
    WriteMessageText(message, CString(FormatString(text, processed)));
    return RC_ERROR;
}

// A plain table: the statement itself must process exactly one row. A table whose rules or
// triggers may rewrite or suppress this kind of statement reports counts of its own ("DELETE 0"
// for a soft delete, "INSERT 0 0" for a row routed to another table): the row as read is then
// locked and checked first, and the statement's own count is taken as the server gives it.
int CEditablePgGridData::RunRowStatement(PgSession* session, SavePhase phase, int row,
                                         const CString& sql, WCHAR* message) {
    if (phase != kSaveInsert && HasNullKey(row)) {
        WriteMessageText(message, kNullKey); // such a row is never edited or deleted
        return RC_ERROR;
    }
    long long processed = -1;
    const bool rewrites = m_rewrites[phase];
    if (rewrites && phase != kSaveInsert) {
        int rc = pg_exec_sql_cancel(session, MakeLockRowStatement(row, phase == kSaveUpdate),
                                    message, m_saveCancel, &processed);
        if (rc != RC_OK)
            return rc;
        if (processed != 1)
            return ReportRowNotAsRead(session, row, phase == kSaveUpdate, processed, message);
    }
    int rc = pg_exec_sql_cancel(session, sql, message, m_saveCancel, &processed);
    if (rc != RC_OK || rewrites || processed == 1)
        return rc;
    if (phase == kSaveInsert) {
        WriteMessageText(message, CString(FormatString(kRowNotInserted, processed)));
        return RC_ERROR;
    }
    return ReportRowNotAsRead(session, row, phase == kSaveUpdate, processed, message);
}
