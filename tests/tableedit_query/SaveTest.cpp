// The database-backed model and the save: statements, phases, commit, rollback and re-locking.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "grid/CGridData_Filter.h"
#include "grid/CGridData_SwapRowCol.h"
#include "tableedit/CCommonCancelDlg.h"
#include "tableedit/CEditablePgGridData.h"
#include "tableedit/catalog_query.h"
#include "tableedit/query_worker.h"
#include "tableedit/sql_text.h"
#include "tests/tableedit_query/QueryTestSupport.h"

const char* const kQueryTestDatabase = "qv_qry_save_test";

namespace {

// clang-format off
const UINT kEnd      = WM_CANCELDLG_END;
const UINT kSetText  = WM_CANCELDLG_SETTEXT;
const UINT kGetState = WM_CANCELDLG_GETSTATE;
const UINT kSetRange = WM_CANCELDLG_SETRANGE;
const UINT kStepIt   = WM_CANCELDLG_STEPIT;
// clang-format on

std::string Report(int deleted, int inserted, int updated) {
    return "編集結果を保存しました。\n    delete: " + std::to_string(deleted) + "\n    insert " +
           std::to_string(inserted) + "\n    update " + std::to_string(updated);
}

// A connection of the test's own, outside the save's session (a second user of the table).
class OtherSession {
public:
    explicit OtherSession(const std::string& conn) : m_conn(PQconnectdb(conn.c_str())) {}
    ~OtherSession() { PQfinish(m_conn); }
    bool Ok() const { return PQstatus(m_conn) == CONNECTION_OK; }
    // Runs sql; false with the server's text in *error when it fails.
    bool Run(const std::string& sql, std::string* error = nullptr) {
        PGresult* r = PQexec(m_conn, sql.c_str());
        ExecStatusType st = PQresultStatus(r);
        bool ok = st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
        if (!ok && error)
            *error = PQresultErrorMessage(r);
        PQclear(r);
        return ok;
    }
    // Waits (up to 10 s) until a statement of this database waits for a lock; false if none did.
    bool AwaitLockWaiter() { return AwaitActivity("wait_event_type = 'Lock'"); }
    // Waits (up to 10 s) until a backend of this database matches the pg_stat_activity condition.
    bool AwaitActivity(const std::string& condition) {
        const std::string sql = "select count(*) from pg_stat_activity where datname = "
                                "current_database() and " +
                                condition;
        for (int i = 0; i < 1000; ++i) {
            PGresult* r = PQexec(m_conn, sql.c_str());
            bool found = PQresultStatus(r) == PGRES_TUPLES_OK && std::atoi(PQgetvalue(r, 0, 0)) > 0;
            PQclear(r);
            if (found)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // Sends sql without waiting for it; Finish takes its answer.
    bool Send(const std::string& sql) { return PQsendQuery(m_conn, sql.c_str()) == 1; }
    bool Finish() {
        bool ok = true;
        while (PGresult* r = PQgetResult(m_conn)) {
            ExecStatusType st = PQresultStatus(r);
            ok = ok && (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK);
            PQclear(r);
        }
        return ok;
    }

private:
    PGconn* m_conn;
};

} // namespace

class SaveTest : public QueryDbTest {
protected:
    void TearDown() override {
        m_model.SetPgResult(nullptr, nullptr, nullptr, u"", u"", u"", 0);
        pg_free_dataset(m_data);
        pg_free_dataset(m_keys);
        QueryDbTest::TearDown();
    }

    // Fetches the table's rows as the table-selection dialog would and attaches them.
    void Open(const WCHAR* schema, const WCHAR* table, std::vector<CString> columns,
              const WCHAR* where, int lock = 0) {
        m_keys = CreateKeyColumnList(m_session, table, schema, m_msg);
        ASSERT_NE(m_keys, nullptr) << MsgText();
        QueryChoice choice;
        choice.tableText = MakeTableText(schema, table);
        choice.columns = std::move(columns);
        choice.where = where;
        choice.lock = lock;
        choice.rowVersion = ReadRowVersion(m_session, table, schema, m_msg);
        ASSERT_GE(choice.rowVersion, 0) << MsgText();
        m_statement = BuildSelectStatement(choice, m_keys);
        ASSERT_EQ(RunSelectStatement(m_session, m_statement, m_msg, nullptr, nullptr, &m_data),
                  RC_OK)
            << MsgText();
        ASSERT_EQ(m_model.SetPgResult(m_session, m_data, m_keys, u"owner", choice.tableText,
                                      m_statement, lock),
                  0);
    }
    // Attaches the rows of a SELECT of the test's own, with the key list of keyQuery, as rows of
    // the table text (read as from a relation whose rows carry no version).
    void OpenRecord(const WCHAR* keyQuery, const WCHAR* select, const WCHAR* table) {
        m_keys = pg_create_dataset(m_session, keyQuery, m_msg);
        ASSERT_NE(m_keys, nullptr) << MsgText();
        ASSERT_EQ(RunSelectStatement(m_session, select, m_msg, nullptr, nullptr, &m_data), RC_OK)
            << MsgText();
        ASSERT_EQ(m_model.SetPgResult(m_session, m_data, m_keys, u"", table, u"", 0), 0);
    }
    void Set(int row, int col, const WCHAR* text) {
        ASSERT_EQ(m_model.SetCellText(row, col, text, -1), 0) << row << "," << col;
    }
    int AppendRow() {
        m_model.InsertRows(m_model.GetRowCount() - 1, 1);
        return m_model.GetRowCount() - 1;
    }
    int Save(HWND progress = nullptr) {
        return m_model.SaveEditedData(m_session, &m_fail, m_msg, progress);
    }
    // The save on the worker's procedure, with a progress window and a cancel word.
    unsigned SaveOnWorker(RecordingProgress& progress, CancelState* cancel) {
        SaveThreadParam param;
        param.model = &m_model;
        param.session = m_session;
        param.failCell = &m_fail;
        param.errorText = m_msg;
        param.progressWnd = progress.hwnd();
        param.cancel = cancel;
        return SaveThreadProc(&param);
    }
    std::string BackendPid() {
        PgDataset* ds = pg_create_dataset(m_session, u"select pg_backend_pid()", m_msg);
        std::string pid = ds ? U8(pg_dataset_value(ds, 0, 0)) : "0";
        pg_free_dataset(ds);
        return pid;
    }
    std::string Joined(const std::string& sql) {
        std::string rows;
        for (const std::string& r : Committed(sql))
            rows += (rows.empty() ? "" : ",") + r;
        return rows;
    }
    void Relogin() {
        TearDown();
        m_session = Login();
        m_data = m_keys = nullptr;
    }
    // The save ran its statements on m_session; another session sees only what was committed.
    std::vector<std::string> Committed(const std::string& sql) { return Rows(sql); }

    CEditablePgGridData m_model;
    PgDataset* m_data = nullptr;
    PgDataset* m_keys = nullptr;
    CString m_statement;
    SaveFailCell m_fail;
};

TEST_F(SaveTest, StatementsOfACompositeKeyTable) {
    Exec("drop schema if exists sv1 cascade; create schema sv1;"
         "create table sv1.pairs (a int, b int, v text, n int, primary key (b, a));"
         "insert into sv1.pairs values (1, 1, 'x', 1), (2, 1, 'y', 2), (1, 2, 'z', 3);");
    Open(u"sv1", u"pairs", {CString(u"v"), CString(u"n")}, u"order by b, a");
    ASSERT_EQ(m_model.GetColCount(), 2);
    ASSERT_EQ(m_model.GetKeyColumnCount(), 2);
    ASSERT_EQ(U8(m_model.GetCellText(2, 0)), "z");
    EXPECT_EQ(U8(m_model.MakeKeyWhereClause(2).str()), "\nwhere  \"b\" = '2'  and  \"a\" = '1' ");

    Set(0, 0, u"x2");
    m_model.DeleteRows(1, 1);
    int added = AppendRow();
    Set(added, 0, u"new");
    Set(added, 1, u"7");
    // The row as read is the row of that version: no value is sent back to find it.
    ASSERT_EQ(m_model.HasRowVersion(), 1);
    const std::string version0 = U8(m_model.GetRowVersion(0));
    const std::string version1 = U8(m_model.GetRowVersion(1));
    EXPECT_EQ(Joined("select xmin from sv1.pairs where b = 1 order by a"),
              version0 + "," + version1);
    EXPECT_EQ(U8(m_model.MakeUpdateStatement(0).str()),
              "update \"sv1\".\"pairs\" set \"v\" = 'x2'\nwhere  \"b\" = '1'  and  \"a\" = '1' "
              " and xmin = '" +
                  version0 + "'");
    EXPECT_EQ(U8(m_model.MakeDeleteStatement(1).str()),
              "delete from \"sv1\".\"pairs\" \nwhere  \"b\" = '1'  and  \"a\" = '2' "
              " and xmin = '" +
                  version1 + "'");
    EXPECT_EQ(U8(m_model.MakeInsertStatement(added).str()),
              "insert into \"sv1\".\"pairs\" (\n\"v\",\"n\") values (\n'new','7')");

    // An inserted row lists every shown column, so the key columns left out get no value:
    // the server refuses the row and nothing of the save remains.
    EXPECT_EQ(Save(), RC_ERROR);
    EXPECT_EQ(m_fail.col, 0);
    EXPECT_EQ(m_fail.row, added);
    EXPECT_EQ(Committed("select a, b, v, n from sv1.pairs order by b, a"),
              (std::vector<std::string>{"1|1|x|1", "2|1|y|2", "1|2|z|3"}));
}

// The columns a primary key INCLUDEs are no part of it: a row whose included column is null
// is edited and deleted like any other, and a column of a type without "=" is never compared.
TEST_F(SaveTest, AKeysIncludedColumnsAreNotComparedNorNeedAValue) {
    Exec("drop schema if exists sv28 cascade; create schema sv28;"
         "create table sv28.t (k int, j json, n int, v text, primary key (k) include (j, n));"
         "insert into sv28.t values (1, '{\"a\": 1}', 1, 'x'), (2, null, null, 'y'),"
         " (3, null, 3, 'z');");
    Open(u"sv28", u"t", {CString(u"v"), CString(u"j")}, u"order by k");
    ASSERT_EQ(m_model.GetKeyColumnCount(), 1);
    EXPECT_EQ(m_model.HasNullKey(1), 0);
    Set(0, 0, u"x2");
    Set(1, 0, u"y2");
    m_model.DeleteRows(2, 2);
    EXPECT_EQ(Save(), RC_OK) << MsgText();
    EXPECT_EQ(Committed("select k, v from sv28.t order by k"),
              (std::vector<std::string>{"1|x2", "2|y2"}));
}

TEST_F(SaveTest, ColumnTypeNamesAreTheServersOwn) {
    Exec("drop schema if exists sv9 cascade; create schema sv9;"
         "create table sv9.kinds (id int primary key, a smallint, b bigint, c text,"
         " d varchar(60), e character(8), f numeric(10,0), g numeric, h date, i timestamp,"
         " j timestamptz, k timestamp(3), l boolean, m double precision, n real, o bytea,"
         " p time, q interval, r uuid, s jsonb, t varchar, u bit(3), v numeric(5,-2),"
         " w numeric(3,5), x numeric(1000,1000), y numeric(1000,-1000));");
    std::vector<CString> columns;
    for (const char16_t* c :
         {u"id", u"a", u"b", u"c", u"d", u"e", u"f", u"g", u"h", u"i", u"j", u"k", u"l",
          u"m",  u"n", u"o", u"p", u"q", u"r", u"s", u"t", u"u", u"v", u"w", u"x", u"y"})
        columns.emplace_back(c);
    Open(u"sv9", u"kinds", columns, u"");
    std::vector<std::string> server =
        Rows("select format_type(atttypid, atttypmod) from pg_attribute"
             " where attrelid = 'sv9.kinds'::regclass and attnum > 0 order by attnum");
    ASSERT_EQ(size_t(m_model.GetColCount()), server.size());
    for (int c = 0; c < m_model.GetColCount(); ++c) {
        SCOPED_TRACE(U8(m_model.GetColName(c)));
        EXPECT_EQ(U8(m_model.GetColTypeName(c).GetString()), server[size_t(c)]);
    }
}

TEST_F(SaveTest, SavesAllThreeKindsAndCountsThem) {
    Exec("drop schema if exists sv2 cascade; create schema sv2;"
         "create table sv2.pairs (a int, b int, v text, primary key (b, a));"
         "insert into sv2.pairs values (1, 1, 'x'), (2, 1, 'y'), (1, 2, 'z');");
    Open(u"sv2", u"pairs", {CString(u"a"), CString(u"b"), CString(u"v")}, u"order by b, a");
    Set(0, 2, u"x2");
    Set(2, 0, u"5"); // a key column that is also shown: the row is found by its old key
    m_model.DeleteRows(1, 1);
    int added = AppendRow();
    Set(added, 0, u"9");
    Set(added, 1, u"9");
    ASSERT_EQ(Save(), RC_OK) << MsgText();
    EXPECT_EQ(MsgText(), Report(1, 1, 2));
    EXPECT_EQ(m_fail.row, -1);
    EXPECT_EQ(Committed("select a, b, coalesce(v, '<NULL>') from sv2.pairs order by b, a"),
              (std::vector<std::string>{"1|1|x2", "5|2|z", "9|9|<NULL>"}));
    // The session is in a fresh transaction again.
    EXPECT_EQ(pg_exec_sql(m_session, u"insert into sv2.pairs values (3, 3, 'w')", m_msg), RC_OK);
    EXPECT_EQ(pg_rollback(m_session, m_msg), RC_OK);
    EXPECT_EQ(Committed("select count(*) from sv2.pairs"), (std::vector<std::string>{"3"}));
}

TEST_F(SaveTest, EmptyStringNullAndNeverFilledCells) {
    Exec("drop schema if exists sv3 cascade; create schema sv3;"
         "create table sv3.cells (k int primary key, s text, t text, u text);"
         "insert into sv3.cells values (1, null, '', 'x');");
    Open(u"sv3", u"cells", {CString(u"k"), CString(u"s"), CString(u"t"), CString(u"u")},
         u"order by k");
    EXPECT_EQ(m_model.IsNull(0, 1), 1);
    EXPECT_EQ(m_model.IsExplicitEmpty(0, 2), 1);
    EXPECT_EQ(m_model.IsNull(0, 2), 0);

    Set(0, 1, g_blankStrMarker); // NULL becomes ''
    Set(0, 2, u"");              // '' becomes NULL
    Set(0, 3, g_blankStrMarker); // 'x' becomes ''
    EXPECT_EQ(U8(m_model.MakeSqlLiteral(0, 1).str()), "''");
    EXPECT_EQ(U8(m_model.MakeSqlLiteral(0, 2).str()), "null");
    EXPECT_EQ(U8(m_model.MakeSqlLiteral(0, 3).str()), "''");
    int added = AppendRow();
    Set(added, 0, u"2");
    Set(added, 1, g_blankStrMarker); // '' in a new row; t and u never filled: their defaults
    EXPECT_EQ(U8(m_model.MakeInsertStatement(added).str()),
              "insert into \"sv3\".\"cells\" (\n\"k\",\"s\",\"t\",\"u\") values "
              "(\n'2','',default,default)");
    ASSERT_EQ(Save(), RC_OK) << MsgText();
    EXPECT_EQ(MsgText(), Report(0, 1, 1));
    EXPECT_EQ(Committed("select k, coalesce(s, '<NULL>'), coalesce(t, '<NULL>'), "
                        "coalesce(u, '<NULL>') from sv3.cells order by k"),
              (std::vector<std::string>{"1||<NULL>|", "2||<NULL>|<NULL>"}));
}

// The places the selection's figures give a numeric column: its scale, none for a negative one
// (numeric(5,-2) holds hundreds) or for a column without a scale.
TEST_F(SaveTest, NumericColumnsGiveTheirScaleAsDecimals) {
    Exec("drop schema if exists sv31 cascade; create schema sv31;"
         "create table sv31.t (k int primary key, a numeric(8,3), b numeric(5,-2),"
         " c numeric(3,5), d numeric, e numeric(1000,-1000), f float8);");
    Open(u"sv31", u"t",
         {CString(u"a"), CString(u"b"), CString(u"c"), CString(u"d"), CString(u"e"), CString(u"f")},
         u"");
    const int decimals[] = {3, 0, 5, 0, 0, 0};
    for (int c = 0; c < 6; ++c) {
        SCOPED_TRACE(U8(m_model.GetColName(c)));
        EXPECT_EQ(m_model.GetColDecimals(c), decimals[c]);
    }
}

// The fetched record answers the model's questions on its own: numbers and texts, sizes and
// the declared lengths, with nothing of libpq's result kept.
TEST_F(SaveTest, ModelReadsColumnDescriptionsFromTheRecord) {
    Exec("drop schema if exists sv9 cascade; create schema sv9;"
         "create table sv9.kinds (k int primary key, v varchar(8), f float8, s text);"
         "insert into sv9.kinds values (1, 'abc', 1.5, null), (2, null, null, '');");
    Open(u"sv9", u"kinds", {CString(u"v"), CString(u"f"), CString(u"s")}, u"order by k");
    ASSERT_NE(m_data, nullptr);
    EXPECT_EQ(m_data->result, nullptr);
    struct Column {
        int col;
        int text, size, mod;
        unsigned type;
    };
    const Column columns[] = {{0, 2, -1, 8 + 4, 1043},
                              {1, 0, 8, -1, 701},
                              {2, 2, -1, -1, 25},
                              {3, 0, 4, -1, 23}}; // the hidden key column k last
    for (const Column& c : columns) {
        SCOPED_TRACE(c.col);
        EXPECT_EQ(m_model.IsTextCell(0, c.col), c.text);
        EXPECT_EQ(m_model.GetColDataSize(c.col), c.size);
        EXPECT_EQ(m_model.GetColTypeMod(c.col), c.mod);
        EXPECT_EQ(m_model.GetColType(c.col), c.type);
    }
    EXPECT_EQ(m_model.IsNull(0, 2), 1);
    EXPECT_EQ(m_model.IsNull(1, 0), 1);
    EXPECT_EQ(m_model.IsNull(1, 2), 0);
    EXPECT_EQ(m_model.IsExplicitEmpty(1, 2), 1);
    EXPECT_EQ(U8(m_model.GetCellText(0, 0)), "abc");
    EXPECT_EQ(U8(m_model.GetOrgText(0, 1)), "1.5");
}

TEST_F(SaveTest, SettingTheEmptyStringIsOneUndoStep) {
    Exec("drop schema if exists sv4 cascade; create schema sv4;"
         "create table sv4.cells (k int primary key, s text);"
         "insert into sv4.cells values (1, null);");
    Open(u"sv4", u"cells", {CString(u"s")}, u"");
    Set(0, 0, g_blankStrMarker);
    EXPECT_EQ(m_model.IsExplicitEmpty(0, 0), 1);
    EXPECT_EQ(m_model.IsCellModified(0, 0), 1);
    Set(0, 0, g_blankStrMarker); // already empty: nothing more to undo
    ASSERT_EQ(m_model.Undo(), 0);
    EXPECT_EQ(m_model.IsNull(0, 0), 1);
    EXPECT_EQ(m_model.IsCellModified(0, 0), 0);
    EXPECT_EQ(m_model.CanUndo(), 0);
    ASSERT_EQ(m_model.Redo(), 0);
    EXPECT_EQ(m_model.IsExplicitEmpty(0, 0), 1);
}

TEST_F(SaveTest, QuotesAndBackslashesInValuesAndKeys) {
    for (const char* setting : {"on", "off"}) {
        SCOPED_TRACE(std::string("standard_conforming_strings ") + setting);
        Exec("drop schema if exists sv5 cascade; create schema sv5;"
             "create table sv5.people (k text primary key, v text);"
             "insert into sv5.people values ('O''Ne\\il', 'a'), ('x\\''; delete from sv5.people; "
             "--', 'b'),"
             " ('plain', 'c');");
        ASSERT_EQ(
            pg_exec_sql(m_session,
                        U16(std::string("set standard_conforming_strings = ") + setting).c_str(),
                        m_msg),
            RC_OK);
        Open(u"sv5", u"people", {CString(u"k"), CString(u"v")}, u"order by k");
        ASSERT_EQ(m_model.GetRowCount(), 3);
        // Rows by k: "O'Ne\il", "plain", "x\'; delete ...".
        Set(0, 1, u"O'Neil \\' \\\\");
        m_model.DeleteRows(2, 2);
        int added = AppendRow();
        Set(added, 0, u"new\\'key");
        Set(added, 1, u"\\'); delete from sv5.people; --");
        ASSERT_EQ(Save(), RC_OK) << MsgText();
        EXPECT_EQ(MsgText(), Report(1, 1, 1));
        EXPECT_EQ(
            Committed("select k, v from sv5.people order by k"),
            (std::vector<std::string>{"O'Ne\\il|O'Neil \\' \\\\",
                                      "new\\'key|\\'); delete from sv5.people; --", "plain|c"}));
        TearDown();
        m_session = Login();
        m_data = m_keys = nullptr;
    }
}

TEST_F(SaveTest, FailureAtNthStatementRollsEverythingBack) {
    Exec("drop schema if exists sv6 cascade; create schema sv6;"
         "create table sv6.nums (k int primary key, n int check (n < 100));"
         "insert into sv6.nums select g, g from generate_series(0, 5) g;");
    Open(u"sv6", u"nums", {CString(u"n")}, u"order by k");
    for (int r = 0; r < 6; ++r)
        Set(r, 0, r == 4 ? u"500" : u"50");
    EXPECT_EQ(Save(), RC_ERROR);
    EXPECT_EQ(m_fail.col, 0);
    EXPECT_EQ(m_fail.row, 4);
    EXPECT_NE(MsgText().find("nums_n_check"), std::string::npos) << MsgText();
    EXPECT_EQ(Committed("select string_agg(n::text, ',' order by k) from sv6.nums"),
              (std::vector<std::string>{"0,1,2,3,4,5"}));
    // The edits stay for another try, and the session is in a working transaction.
    EXPECT_EQ(U8(m_model.GetCellText(4, 0)), "500");
    Set(4, 0, u"60");
    ASSERT_EQ(Save(), RC_OK) << MsgText();
    EXPECT_EQ(Committed("select string_agg(n::text, ',' order by k) from sv6.nums"),
              (std::vector<std::string>{"50,50,50,50,60,50"}));
}

TEST_F(SaveTest, FailedSaveLocksTheRowsAgainOnlyWithLocking) {
    for (int lock = 0; lock <= 1; ++lock) {
        SCOPED_TRACE(lock ? "locking on" : "locking off");
        Exec("drop schema if exists sv7 cascade; create schema sv7;"
             "create table sv7.nums (k int primary key, n int check (n < 100));"
             "insert into sv7.nums values (1, 1), (2, 2);");
        Open(u"sv7", u"nums", {CString(u"n")}, u"where k = 1 -- the first row only", lock);
        ASSERT_EQ(m_model.GetRowCount(), 1);
        Set(0, 0, u"500");
        EXPECT_EQ(Save(), RC_ERROR);
        std::string err = QvTestExec("begin; select * from sv7.nums where k = 1 for update nowait;",
                                     nullptr, s_conn);
        if (lock)
            EXPECT_NE(err.find("could not obtain lock"), std::string::npos) << err;
        else
            EXPECT_EQ(err, "");
        // The other row was never locked.
        EXPECT_EQ(QvTestExec("begin; select * from sv7.nums where k = 2 for update nowait;",
                             nullptr, s_conn),
                  "");
        TearDown();
        m_session = Login();
        m_data = m_keys = nullptr;
    }
}

TEST_F(SaveTest, RowChangedByAnotherSessionFailsTheSave) {
    struct Case {
        const char* name;
        bool update; // else delete
    };
    for (const Case c :
         {Case{"update of a removed row", true}, Case{"delete of a removed row", false}}) {
        SCOPED_TRACE(c.name);
        Exec("drop schema if exists sv8 cascade; create schema sv8;"
             "create table sv8.nums (k int primary key, n int);"
             "insert into sv8.nums values (1, 1), (2, 2), (3, 3);");
        Open(u"sv8", u"nums", {CString(u"n")}, u"order by k");
        Set(0, 0, u"10");
        if (c.update)
            Set(1, 0, u"20");
        else
            m_model.DeleteRows(1, 1);
        Set(AppendRow(), 0, u"40");
        Exec("delete from sv8.nums where k = 2");
        EXPECT_EQ(Save(), RC_ERROR);
        EXPECT_EQ(m_fail.row, 1);
        EXPECT_EQ(MsgText().rfind("この行は他のセッションで削除されたため、保存できませんでした。"
                                  "(処理された行数: 0)",
                                  0),
                  0u)
            << MsgText();
        EXPECT_EQ(Committed("select string_agg(k || '=' || n, ',' order by k) from sv8.nums"),
                  (std::vector<std::string>{"1=1,3=3"}));
        TearDown();
        m_session = Login();
        m_data = m_keys = nullptr;
    }
}

TEST_F(SaveTest, RowsAreFoundByTheirFetchedKeyAndEmptyUpdatesSkipped) {
    Exec("drop schema if exists sv9 cascade; create schema sv9;"
         "create table sv9.nums (k int primary key, n int);"
         "insert into sv9.nums values (1, 1), (2, 2);");
    Open(u"sv9", u"nums", {CString(u"n")}, u"order by k");
    // Only the hidden key column is touched: the row counts as updated with nothing to set.
    Set(0, 1, u"99");
    ASSERT_EQ(m_model.IsRowUpdated(0), 1);
    EXPECT_EQ(m_model.MakeUpdateStatement(0), u"");
    // A row whose hidden key was touched is still found by the key it was read with.
    Set(1, 1, u"98");
    Set(1, 0, u"20");
    EXPECT_EQ(U8(m_model.MakeKeyWhereClause(1).str()), "\nwhere  \"k\" = '2' ");
    ASSERT_EQ(Save(), RC_OK) << MsgText();
    EXPECT_EQ(MsgText(), Report(0, 0, 1));
    EXPECT_EQ(Committed("select k, n from sv9.nums order by k"),
              (std::vector<std::string>{"1|1", "2|20"}));
}

TEST_F(SaveTest, ProgressRangeStepsAndTexts) {
    struct Case {
        int rows, range, steps, questions;
    };
    // Each phase steps and asks once per 100 rows begun; one more question before the commit.
    const Case cases[] = {{250, 9, 9, 10}, {0, 3, 0, 1}, {100, 6, 3, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + " rows");
        Exec("drop schema if exists sv10 cascade; create schema sv10;"
             "create table sv10.nums (k int primary key, n int);"
             "insert into sv10.nums select g, g from generate_series(1, " +
             std::to_string(c.rows) + ") g;");
        Open(u"sv10", u"nums", {CString(u"n")}, u"order by k");
        if (c.rows > 0)
            Set(c.rows - 1, 0, u"0");
        RecordingProgress progress;
        SaveThreadParam param;
        param.model = &m_model;
        param.session = m_session;
        param.failCell = &m_fail;
        param.errorText = m_msg;
        param.progressWnd = progress.hwnd();
        EXPECT_EQ(SaveThreadProc(&param), unsigned(RC_OK));
        EXPECT_EQ(param.resultCode, RC_OK);
        std::vector<std::u16string> texts;
        int range = -1, step = -1;
        for (const auto& m : progress.Messages()) {
            if (m.msg == kSetText && m.wp == 1)
                texts.push_back(m.text);
            if (m.msg == kSetRange) {
                step = int(m.wp);
                range = int(m.lp);
            }
        }
        EXPECT_EQ(texts, (std::vector<std::u16string>{u"データ保存開始", u"deleteを実行中",
                                                      u"updateを実行中", u"insertを実行中"}));
        EXPECT_EQ(step, 1);
        EXPECT_EQ(range, c.range);
        EXPECT_EQ(progress.Count(kStepIt), c.steps);
        EXPECT_EQ(progress.Count(kGetState), c.questions);
        ASSERT_FALSE(progress.Messages().empty());
        const auto last = progress.Messages().back();
        EXPECT_TRUE(last.posted);
        EXPECT_EQ(last.msg, kEnd);
        EXPECT_EQ(last.wp, WPARAM(RC_OK));
        TearDown();
        m_session = Login();
        m_data = m_keys = nullptr;
    }
}

TEST_F(SaveTest, RowIdsServeAsTheKeyWhenThereIsNoPrimaryKey) {
    // Servers that still give rows ids answer the key list with the single name "oid".
    OpenRecord(u"select 'oid'::\"name\"", u"select 'x''y'::text as v, 4711::oid as oid",
               u"\"old\"");
    EXPECT_EQ(m_model.GetColCount(), 1);
    Set(0, 0, u"z");
    EXPECT_EQ(U8(m_model.MakeUpdateStatement(0).str()),
              "update \"old\" set \"v\" = 'z'\nwhere  \"oid\" = '4711'  and format('%s', \"v\") "
              "collate \"C\" = 'x''y'");
    EXPECT_EQ(U8(m_model.MakeDeleteStatement(0).str()),
              "delete from \"old\" \nwhere  \"oid\" = '4711'  and format('%s', \"v\") collate "
              "\"C\" = 'x''y'");
}

TEST_F(SaveTest, CancelSeenAtEveryHundredthRowAndBeforeTheCommit) {
    struct Case {
        const char* name;
        int cancelAtAsk; // the answer to that question is "stop"
        int failRow;
    };
    // Questions: delete phase rows 0, 100, 200; update phase 0, 100, 200; insert ...; commit.
    const Case cases[] = {{"in the delete phase at row 100", 2, 100},
                          {"in the update phase at row 0", 4, 0},
                          {"before the commit", 10, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Exec("drop schema if exists sv11 cascade; create schema sv11;"
             "create table sv11.nums (k int primary key, n int);"
             "insert into sv11.nums select g, g from generate_series(1, 250) g;");
        Open(u"sv11", u"nums", {CString(u"n")}, u"order by k");
        m_model.DeleteRows(10, 20);
        Set(150, 0, u"0");
        RecordingProgress progress;
        int stopAt = c.cancelAtAsk;
        progress.SetStateAnswer([stopAt](int asked) {
            return asked >= stopAt ? CANCEL_STATE_REQUESTED : CANCEL_STATE_NONE;
        });
        EXPECT_EQ(Save(progress.hwnd()), RC_CANCELLED);
        EXPECT_EQ(MsgText(), "キャンセルされました。\n\nデータベースへの変更はすべて取り消されました"
                             "(rollback)。編集中のデータはそのまま残っています。");
        EXPECT_EQ(m_fail.row, c.failRow);
        EXPECT_EQ(m_fail.col, c.failRow < 0 ? -1 : 0);
        EXPECT_EQ(Committed("select count(*), sum(n) from sv11.nums"),
                  (std::vector<std::string>{"250|31375"}));
        TearDown();
        m_session = Login();
        m_data = m_keys = nullptr;
    }
}

TEST_F(SaveTest, AnOpenCancelQuestionHoldsTheSaveUntilAnswered) {
    Exec("drop schema if exists sv12 cascade; create schema sv12;"
         "create table sv12.nums (k int primary key, n int);"
         "insert into sv12.nums values (1, 1);");
    Open(u"sv12", u"nums", {CString(u"n")}, u"");
    Set(0, 0, u"2");
    RecordingProgress progress;
    // The first question finds the box open, the next finds it answered No.
    progress.SetStateAnswer(
        [](int asked) { return asked == 1 ? CANCEL_STATE_ASKING : CANCEL_STATE_NONE; });
    ASSERT_EQ(Save(progress.hwnd()), RC_OK) << MsgText();
    EXPECT_EQ(Committed("select n from sv12.nums"), (std::vector<std::string>{"2"}));
}

TEST_F(SaveTest, NothingToSaveOnlyCommits) {
    Exec("drop schema if exists sv13 cascade; create schema sv13;"
         "create table sv13.nums (k int primary key, n int);");
    Open(u"sv13", u"nums", {CString(u"n")}, u"");
    ASSERT_EQ(Save(), RC_OK) << MsgText();
    EXPECT_EQ(MsgText(), Report(0, 0, 0));
}

// After a reconnect the model could save rows read on the old session through the new one
// (another server or database, without their locks).
TEST_F(SaveTest, ASessionOtherThanTheRowsOnesIsRefused) {
    Exec("drop schema if exists sv14 cascade; create schema sv14;"
         "create table sv14.nums (k int primary key, n int); insert into sv14.nums values (1, 1);");
    Open(u"sv14", u"nums", {CString(u"n")}, u"");
    Set(0, 0, u"2");
    PgSession* other = pg_login(CString::FromUtf8(QvTestConnString()), m_msg);
    ASSERT_NE(other, nullptr) << MsgText();
    ASSERT_EQ(pg_trans_start(other, m_msg), RC_OK);
    EXPECT_EQ(m_model.SaveEditedData(other, &m_fail, m_msg, nullptr), RC_ERROR);
    EXPECT_EQ(MsgText(), "表示中の行は別の接続で読み込まれたため、現在の接続には保存できません。\n"
                         "テーブルを選択し直してください。");
    EXPECT_EQ(m_fail.row, -1);
    pg_logout(other);
    EXPECT_EQ(Committed("select n from sv14.nums"), std::vector<std::string>{"1"});
    EXPECT_TRUE(m_model.IsModified());
    ASSERT_EQ(Save(), RC_OK) << MsgText(); // the rows' own session still saves them
    EXPECT_EQ(Committed("select n from sv14.nums"), std::vector<std::string>{"2"});
}

TEST_F(SaveTest, DetachedModelShowsNothing) {
    EXPECT_EQ(m_model.GetColCount(), 0);
    EXPECT_EQ(m_model.GetRowCount(), 0);
    EXPECT_EQ(m_model.GetKeyColumnCount(), 1);
    EXPECT_EQ(m_model.CanInsertRows(), 0);
    EXPECT_EQ(U8(m_model.GetColName(0)), "");
    EXPECT_EQ(m_model.IsNull(0, 0), 0);
}

// A statement waiting for a row another session holds is stopped by the cancel word while it
// waits: the save fails as cancelled, nothing is committed, every edit stays in the model (the
// same save goes through once the other session lets go), and with locking on the rows are
// locked again.
TEST_F(SaveTest, CancelStopsAStatementWaitingForALockedRow) {
    enum Edit { kUpdate, kDelete, kInsert };
    struct Case {
        const char* name;
        Edit edit;
        const char* blocker; // run by the other session in its open transaction
        int lock;
        const char* saved; // the table after the repeated save
    };
    const Case cases[] = {
        {"update of a row locked elsewhere", kUpdate,
         "select * from sv13.nums where k = 1 for update", 0, "1|10,2|2"},
        {"delete of a row locked elsewhere", kDelete,
         "select * from sv13.nums where k = 2 for update", 0, "1|1"},
        {"insert of a key inserted elsewhere, locking on", kInsert,
         "insert into sv13.nums values (3, 0)", 1, "1|1,2|2,3|3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Exec("drop schema if exists sv13 cascade; create schema sv13;"
             "create table sv13.nums (k int primary key, n int);"
             "insert into sv13.nums values (1, 1), (2, 2);");
        Open(u"sv13", u"nums", {CString(u"k"), CString(u"n")}, u"order by k", c.lock);
        int row = -1;
        if (c.edit == kUpdate) {
            row = 0;
            Set(0, 1, u"10");
        } else if (c.edit == kDelete) {
            row = 1;
            m_model.DeleteRows(1, 1);
        } else {
            row = AppendRow();
            Set(row, 0, u"3");
            Set(row, 1, u"3");
        }
        OtherSession other(s_conn), watcher(s_conn);
        ASSERT_TRUE(other.Ok() && watcher.Ok());
        ASSERT_TRUE(other.Run("begin"));
        std::string error;
        ASSERT_TRUE(other.Run(c.blocker, &error)) << error;

        CancelState cancel{CANCEL_STATE_NONE};
        RecordingProgress progress;
        SaveThreadParam param;
        param.model = &m_model;
        param.session = m_session;
        param.failCell = &m_fail;
        param.errorText = m_msg;
        param.progressWnd = progress.hwnd();
        param.cancel = &cancel;
        bool sawWaiter = false;
        std::atomic<bool> done{false};
        std::chrono::steady_clock::time_point cancelled;
        std::thread canceller([&] {
            sawWaiter = watcher.AwaitLockWaiter();
            cancelled = std::chrono::steady_clock::now();
            cancel = CANCEL_STATE_REQUESTED;
            // A save deaf to the word would wait for ever: let go of the row after 10 s.
            for (int i = 0; i < 1000 && !done; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (!done)
                other.Run("rollback");
        });
        unsigned rc = SaveThreadProc(&param);
        done = true;
        auto returned = std::chrono::steady_clock::now();
        canceller.join();
        EXPECT_TRUE(sawWaiter) << "the save's statement never waited for the lock";
        EXPECT_EQ(rc, unsigned(RC_CANCELLED));
        EXPECT_LT(returned - cancelled, std::chrono::seconds(6)); // the other session holds it 10 s
        EXPECT_EQ(MsgText(), "キャンセルされました。\n\nデータベースへの変更はすべて取り消されました"
                             "(rollback)。編集中のデータはそのまま残っています。");
        EXPECT_EQ(m_fail.col, 0);
        EXPECT_EQ(m_fail.row, row);
        if (c.lock) {
            // Locked again after the rollback: the other side cannot take the fetched rows.
            OtherSession third(s_conn);
            EXPECT_FALSE(third.Run("select * from sv13.nums where k = 1 for update nowait"));
        }
        ASSERT_TRUE(other.Run("rollback"));
        EXPECT_EQ(Committed("select k, n from sv13.nums order by k"),
                  (std::vector<std::string>{"1|1", "2|2"}));

        // The edits are all still there: saving again, unhindered, stores them.
        ASSERT_EQ(Save(), RC_OK) << MsgText();
        std::string rows;
        for (const std::string& r : Committed("select k, n from sv13.nums order by k"))
            rows += (rows.empty() ? "" : ",") + r;
        EXPECT_EQ(rows, c.saved);
        TearDown();
        m_session = Login();
        m_data = m_keys = nullptr;
    }
}

// With locking off nothing holds the fetched rows: an UPDATE or a DELETE must find the very row
// that was read, whatever changed in it since (a column it sets or not, a hidden column, the
// case of a text under a nondeterministic collation, the row deleted and inserted again with the
// same key and values), else the save fails, naming the cause, instead of overwriting.
TEST_F(SaveTest, ChangesMadeMeanwhileByAnotherSessionAreNotOverwritten) {
    enum Edit { kSetS, kDeleteRow };
    const char* const kChanged = "この行は他のセッションで変更されたため、保存できませんでした。"
                                 "(処理された行数: 0)";
    const char* const kDeleted = "この行は他のセッションで削除されたため、保存できませんでした。"
                                 "(処理された行数: 0)";
    struct Case {
        const char* name;
        int row; // 0: k=1 's' 10, 1: k=2 NULL 20, 2: k=3 '' 30; the hidden h is 'h' || k
        Edit edit;
        const char* other;
        const char* cause; // none: saved
        const char* after; // the committed table
    };
    const Case cases[] = {
        {"update of a value changed meanwhile", 0, kSetS, "update sv14.t set s = 'b' where k = 1",
         kChanged, "1|b|10|h1,2|<NULL>|20|h2,3||30|h3"},
        {"update of a NULL set meanwhile", 1, kSetS, "update sv14.t set s = 'x' where k = 2",
         kChanged, "1|s|10|h1,2|x|20|h2,3||30|h3"},
        {"update of an empty text made NULL meanwhile", 2, kSetS,
         "update sv14.t set s = null where k = 3", kChanged,
         "1|s|10|h1,2|<NULL>|20|h2,3|<NULL>|30|h3"},
        {"update of a row whose other column changed meanwhile", 0, kSetS,
         "update sv14.t set n = 11 where k = 1", kChanged, "1|s|11|h1,2|<NULL>|20|h2,3||30|h3"},
        {"update of a row whose hidden column changed meanwhile", 0, kSetS,
         "update sv14.t set h = 'x' where k = 1", kChanged, "1|s|10|x,2|<NULL>|20|h2,3||30|h3"},
        {"update of a text whose case changed under a nondeterministic collation", 0, kSetS,
         "update sv14.t set s = 'S' where k = 1", kChanged, "1|S|10|h1,2|<NULL>|20|h2,3||30|h3"},
        {"update of a row deleted meanwhile", 0, kSetS, "delete from sv14.t where k = 1", kDeleted,
         "2|<NULL>|20|h2,3||30|h3"},
        {"update of a row set back to the values read", 0, kSetS,
         "update sv14.t set n = 11 where k = 1; update sv14.t set n = 10 where k = 1", kChanged,
         "1|s|10|h1,2|<NULL>|20|h2,3||30|h3"},
        {"delete of a row whose other column changed", 0, kDeleteRow,
         "update sv14.t set n = 11 where k = 1", kChanged, "1|s|11|h1,2|<NULL>|20|h2,3||30|h3"},
        {"delete of a row whose empty text became NULL", 2, kDeleteRow,
         "update sv14.t set s = null where k = 3", kChanged,
         "1|s|10|h1,2|<NULL>|20|h2,3|<NULL>|30|h3"},
        {"delete of a row deleted and inserted again with another hidden value", 0, kDeleteRow,
         "delete from sv14.t where k = 1; insert into sv14.t values (1, 's', 10, 'new')", kChanged,
         "1|s|10|new,2|<NULL>|20|h2,3||30|h3"},
        {"delete of a text whose case changed under a nondeterministic collation", 0, kDeleteRow,
         "update sv14.t set s = 'S' where k = 1", kChanged, "1|S|10|h1,2|<NULL>|20|h2,3||30|h3"},
        {"delete of an unchanged row", 1, kDeleteRow, "update sv14.t set n = 31 where k = 3",
         nullptr, "1|s|10|h1,3||31|h3"},
        {"update of an unchanged row", 1, kSetS, "update sv14.t set n = 31 where k = 3", nullptr,
         "1|s|10|h1,2|mine|20|h2,3||31|h3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Exec("drop schema if exists sv14 cascade; create schema sv14;"
             "create collation sv14.ci (provider = icu, locale = 'und-u-ks-level2',"
             " deterministic = false);"
             "create table sv14.t (k int primary key, s text collate sv14.ci, n int, h text);"
             "insert into sv14.t values (1, 's', 10, 'h1'), (2, null, 20, 'h2'),"
             " (3, '', 30, 'h3');");
        Open(u"sv14", u"t", {CString(u"s"), CString(u"n")}, u"order by k");
        if (c.edit == kSetS)
            Set(c.row, 0, u"mine");
        else
            m_model.DeleteRows(c.row, c.row);
        Exec(c.other);
        const int rc = Save();
        if (!c.cause) {
            EXPECT_EQ(rc, RC_OK) << MsgText();
        } else {
            EXPECT_EQ(rc, RC_ERROR);
            EXPECT_EQ(m_fail.row, c.row);
            EXPECT_EQ(MsgText().rfind(c.cause, 0), 0u) << MsgText();
            EXPECT_TRUE(m_model.IsModified()) << "the edit stays for another try";
        }
        EXPECT_EQ(Joined("select k, coalesce(s, '<NULL>'), n, h from sv14.t order by k"), c.after);
        Relogin();
    }
}

// Rows read without a version (a relation whose rows have none, as a view's) are checked by
// their shown values, compared exactly: a change of case under a nondeterministic collation is
// a change.
TEST_F(SaveTest, WithoutRowVersionsShownValuesAreComparedExactly) {
    Exec("drop schema if exists sv23 cascade; create schema sv23;"
         "create collation sv23.ci (provider = icu, locale = 'und-u-ks-level2',"
         " deterministic = false);"
         "create table sv23.t (k int primary key, s text collate sv23.ci, n int);"
         "insert into sv23.t values (1, 'abc', 10), (2, 'def', 20);");
    OpenRecord(u"select 'k'::\"name\"", u"select a.s, a.n, a.k from sv23.t a order by k",
               u"\"sv23\".\"t\"");
    ASSERT_EQ(m_model.HasRowVersion(), 0);
    ASSERT_EQ(m_model.GetColCount(), 2);
    Set(0, 1, u"11");
    m_model.DeleteRows(1, 1);
    EXPECT_EQ(U8(m_model.MakeUpdateStatement(0).str()),
              "update \"sv23\".\"t\" set \"n\" = '11'\nwhere  \"k\" = '1'  and format('%s', \"n\") "
              "collate \"C\" = '10'");
    Exec("update sv23.t set s = 'DEF' where k = 2");
    EXPECT_EQ(Save(), RC_ERROR);
    EXPECT_EQ(m_fail.row, 1);
    EXPECT_EQ(MsgText().rfind("この行は他のセッションで変更されたため", 0), 0u) << MsgText();
    EXPECT_EQ(Joined("select k, s, n from sv23.t order by k"), "1|abc|10,2|DEF|20");
    // Undeleted, the update alone goes through: the column it sets is as it was read.
    m_model.DeleteRows(1, 1);
    ASSERT_EQ(Save(), RC_OK) << MsgText();
    EXPECT_EQ(Joined("select k, s, n from sv23.t order by k"), "1|abc|11,2|DEF|20");
}

// A row is found and checked by its key and its version: deleting or updating a row that holds
// a long value sends none of it back, so it costs about what reading the row did.
TEST_F(SaveTest, RowsWithLongValuesAreSavedWithoutSendingThemBack) {
    Exec("drop schema if exists sv24 cascade; create schema sv24;"
         "create table sv24.t (k int primary key, big text, b bytea, n int);"
         "insert into sv24.t select g, repeat('長い値', 1000000), "
         " convert_to(repeat('x', 3000000), 'UTF8'), g from generate_series(1, 3) g;");
    Open(u"sv24", u"t", {CString(u"big"), CString(u"b"), CString(u"n")}, u"order by k");
    ASSERT_EQ(m_model.GetRowCount(), 3);
    ASSERT_EQ(CString(m_model.GetCellText(0, 0)).GetLength(), 3000000);
    m_model.DeleteRows(0, 0);
    Set(1, 2, u"20");
    const CString del = m_model.MakeDeleteStatement(0), upd = m_model.MakeUpdateStatement(1);
    EXPECT_LT(del.GetLength(), 100) << U8(del.str());
    EXPECT_LT(upd.GetLength(), 100) << U8(upd.str());
    ASSERT_EQ(Save(), RC_OK) << MsgText();
    EXPECT_EQ(Joined("select k, n, length(big), length(b) from sv24.t order by k"),
              "2|20|3000000|3000000,3|3|3000000|3000000");
}

// The fetched value is compared as the server wrote it out, so no type gives a false conflict:
// neither types without "=" (json) nor those whose cast to text reads otherwise than their
// output (boolean, char(n), inet).
TEST_F(SaveTest, RowsOfEveryTypeAreFoundAsFetched) {
    Exec("drop schema if exists sv15 cascade; create schema sv15;"
         "create table sv15.t (k int primary key, b boolean, c char(5), i inet, j json, f float8,"
         " m numeric(8,3), ts timestamptz, a int[], x text);"
         "insert into sv15.t values"
         " (1, true, 'ab', '10.0.0.1', '{\"x\":  [1, 2]}', 0.1, 1.5, '2024-01-02 03:04:05+00',"
         "  '{1,2}', 'it''s \\ \"q\"'),"
         " (2, null, null, null, null, null, null, null, null, null),"
         " (3, false, '', '::1', '[]', -1e300, 0, 'infinity', '{}', '');");
    const std::vector<CString> columns{CString(u"b"),  CString(u"c"), CString(u"i"),
                                       CString(u"j"),  CString(u"f"), CString(u"m"),
                                       CString(u"ts"), CString(u"a"), CString(u"x")};
    Open(u"sv15", u"t", columns, u"order by k");
    const WCHAR* const newValues[] = {
        u"false", u"cd", u"10.0.0.2", u"{\"y\": 3}", u"0.25", u"2.25", u"2025-01-01 00:00:00+00",
        u"{3}",   u"new"};
    for (int col = 0; col < int(columns.size()); ++col) {
        Set(0, col, newValues[col]);
        Set(1, col, newValues[col]);
    }
    m_model.DeleteRows(2, 2);
    ASSERT_EQ(Save(), RC_OK) << MsgText();
    EXPECT_EQ(MsgText(), Report(1, 0, 2));
    EXPECT_EQ(Committed("select k, b, c, i, j, f, m, ts at time zone 'UTC', a, x from sv15.t"
                        " order by k"),
              (std::vector<std::string>{
                  "1|f|cd   |10.0.0.2|{\"y\": 3}|0.25|2.250|2025-01-01 00:00:00|{3}|new",
                  "2|f|cd   |10.0.0.2|{\"y\": 3}|0.25|2.250|2025-01-01 00:00:00|{3}|new"}));
}

// What the grid shows is what is saved. A cell of an inserted row that the user never filled
// holds no value and is drawn as such: it gets the column's default (a serial key, a default
// text). A cell filled in any way is saved as drawn: set and cleared again, given an empty field
// by paste, or emptied with the Delete key, it shows NULL and is NULL (a pasted empty field and
// the Delete key left the cell unfilled, drawn as NULL and saved as the default); one set to
// the empty string is ''.
TEST_F(SaveTest, NeverFilledCellsOfAnInsertedRowGetTheColumnDefault) {
    Exec("drop schema if exists sv16 cascade; create schema sv16;"
         "create table sv16.t (k serial primary key, s text default 'dflt',"
         " n int not null default 7, e text default 'e', d int default 42, t text,"
         " f text default 'f');");
    Open(u"sv16", u"t",
         {CString(u"k"), CString(u"s"), CString(u"n"), CString(u"e"), CString(u"d"), CString(u"t"),
          CString(u"f")},
         u"order by k");
    int first = AppendRow();
    Set(first, 1, u"x");
    int second = AppendRow();
    Set(second, 1, g_blankStrMarker);
    Set(second, 3, u"tmp");
    Set(second, 3, u"");
    m_model.m_selRow1 = -1;
    m_model.m_cursorRow = second, m_model.m_cursorCol = 4;
    ASSERT_EQ(m_model.PasteText(u"\tq"), 0); // an empty field for d, "q" for t
    ASSERT_EQ(m_model.FillRange(POINT{6, second}, POINT{6, second}, u"", 0), 0); // Delete on f
    const int unfilled[] = {1, 0, 1, 0, 0, 0, 0}, nulls[] = {1, 0, 1, 1, 1, 0, 1};
    for (int c = 0; c < 7; c++) {
        SCOPED_TRACE(U8(m_model.GetColName(c)));
        EXPECT_EQ(m_model.IsCellUnfilled(second, c), unfilled[c]);
        EXPECT_EQ(m_model.IsNull(second, c), nulls[c]);
    }
    // Undone, the Delete leaves the cell unfilled again.
    ASSERT_EQ(m_model.Undo(), 0);
    EXPECT_EQ(m_model.IsCellUnfilled(second, 6), 1);
    ASSERT_EQ(m_model.Redo(), 0);
    EXPECT_EQ(U8(m_model.MakeInsertStatement(first).str()),
              "insert into \"sv16\".\"t\" (\n\"k\",\"s\",\"n\",\"e\",\"d\",\"t\",\"f\") values "
              "(\ndefault,'x',default,default,default,default,default)");
    EXPECT_EQ(U8(m_model.MakeInsertStatement(second).str()),
              "insert into \"sv16\".\"t\" (\n\"k\",\"s\",\"n\",\"e\",\"d\",\"t\",\"f\") values "
              "(\ndefault,'',default,null,null,'q',null)");
    ASSERT_EQ(Save(), RC_OK) << MsgText();
    EXPECT_EQ(Joined("select k, coalesce(s, '<NULL>'), n, coalesce(e, '<NULL>'),"
                     " coalesce(d::text, '<NULL>'), coalesce(t, '<NULL>'), coalesce(f, '<NULL>')"
                     " from sv16.t order by k"),
              "1|x|7|e|42|<NULL>|f,2||7|<NULL>|<NULL>|q|<NULL>");
}

// A row read with a NULL key (the WHERE text joins another table, and the row has no partner)
// cannot be found on the server: "k" = '' would find the row whose key is '' instead. Its cells
// are not edited and it is not deleted, each refused with the reason; the other rows save.
TEST_F(SaveTest, RowsReadWithANullKeyAreNeitherEditedNorDeleted) {
    Exec("drop schema if exists sv26 cascade; create schema sv26;"
         "create table sv26.t (k text primary key, v text);"
         "insert into sv26.t values ('', 'empty key'), ('a', 'x');"
         "create table sv26.o (k text, w text);"
         "insert into sv26.o values ('a', 'w1'), ('zz', 'orphan');");
    Open(u"sv26", u"t", {CString(u"v")}, u"right join sv26.o on o.k = a.k order by o.k");
    ASSERT_EQ(m_model.GetRowCount(), 2);
    ASSERT_EQ(m_model.HasNullKey(0), 0);
    ASSERT_EQ(m_model.HasNullKey(1), 1);
    EXPECT_EQ(m_model.SetCellText(1, 0, u"changed", -1), 1);
    EXPECT_EQ(
        U8(m_model.GetErrorMessage().GetString()),
        "この行はキーの値がNULLのため、サーバー上の行を特定できません。編集も削除もできません。");
    EXPECT_EQ(m_model.CanDeleteRow(1), 0);
    m_model.DeleteRows(0, 1);
    EXPECT_EQ(m_model.IsRowDeleted(0), 1);
    EXPECT_EQ(m_model.IsRowDeleted(1), 0);
    EXPECT_FALSE(m_model.GetErrorMessage().IsEmpty()) << "the refused row is named";
    EXPECT_EQ(m_model.IsRowUpdated(1), 0);
    ASSERT_EQ(Save(), RC_OK) << MsgText();
    EXPECT_EQ(MsgText(), Report(1, 0, 0));
    EXPECT_EQ(Joined("select k, v from sv26.t order by k"), "|empty key");
}

// An edit typed into a row marked for deletion was shown and then dropped by the save without
// a word ("delete: 1"). The row's cells are read-only until it is brought back.
TEST_F(SaveTest, CellsOfARowMarkedForDeletionAreNotEdited) {
    Exec("drop schema if exists sv27 cascade; create schema sv27;"
         "create table sv27.t (k int primary key, v text);"
         "insert into sv27.t values (1, 'a'), (2, 'b');");
    Open(u"sv27", u"t", {CString(u"v")}, u"order by k");
    m_model.DeleteRows(0, 0);
    EXPECT_EQ(m_model.IsCellEditable(0, 0), 0);
    EXPECT_EQ(m_model.SetCellText(0, 0, u"typed", -1), 1);
    EXPECT_EQ(U8(m_model.GetErrorMessage().GetString()), "削除する行のセルは編集できません。");
    EXPECT_EQ(U8(m_model.GetCellText(0, 0)), "a");
    m_model.DeleteRows(1, 1);
    m_model.DeleteRows(1, 1); // brought back: editable again
    Set(1, 0, u"b2");
    ASSERT_EQ(Save(), RC_OK) << MsgText();
    EXPECT_EQ(MsgText(), Report(1, 0, 1));
    EXPECT_EQ(Joined("select k, v from sv27.t order by k"), "2|b2");
}

// A table whose rules or row triggers rewrite or suppress its statements saves as the server
// does it: a soft delete's "DELETE 0", a row routed to another table ("INSERT 0 0"), a row a
// trigger or a rule leaves out. Each fetched row is still checked first, locked as read, so a
// change another session made meanwhile fails the save as on any table.
TEST_F(SaveTest, TablesWhoseRulesOrTriggersRewriteStatementsSaveAsTheServerDoes) {
    const char* const kRoute =
        "create table sv19.t_big (check (k >= 100)) inherits (sv19.t);"
        "create function sv19.route() returns trigger language plpgsql as"
        " $$ begin if new.k >= 100 then insert into sv19.t_big values (new.*); return null;"
        " end if; return new; end $$;"
        "create trigger route before insert on sv19.t for each row execute function sv19.route();"
        "insert into sv19.t values (150, 'c');";
    const char* const kSoftDelete = "create rule soft as on delete to sv19.t do instead"
                                    " update sv19.t set gone = true where k = old.k;";
    struct Case {
        const char* name;
        const char* setup;
        const char* other; // run by another session before the save
        int rc;
        const char* cause; // the message's start when the save fails
        const char* after; // k|v|gone of every row, child tables included
    };
    const Case cases[] = {
        {"a soft-delete rule", kSoftDelete, "", RC_OK, "", "1|a|t,2|b2|f,3|new|f,200|big|f"},
        {"a trigger routing rows to a child table", kRoute, "", RC_OK, "",
         "2|b2|f,3|new|f,150|c2|f,200|big|f"},
        {"a trigger returning no row",
         "create function sv19.skip() returns trigger language plpgsql as"
         " $$ begin if new.k = 200 then return null; end if; return new; end $$;"
         "create trigger skip before insert on sv19.t for each row execute function sv19.skip();",
         "", RC_OK, "", "2|b2|f,3|new|f"},
        {"a rule doing nothing instead",
         "create rule skip as on insert to sv19.t where new.k = 200 do instead nothing;", "", RC_OK,
         "", "2|b2|f,3|new|f"},
        {"a soft-delete rule, the row changed meanwhile", kSoftDelete,
         "update sv19.t set v = 'x' where k = 1", RC_ERROR,
         "この行は他のセッションで変更されたため、保存できませんでした。(処理された行数: 0)",
         "1|x|f,2|b|f"},
        {"a routing trigger, the updated row deleted meanwhile", kRoute,
         "delete from sv19.t where k = 150", RC_ERROR,
         "この行は他のセッションで削除されたため、保存できませんでした。(処理された行数: 0)",
         "1|a|f,2|b|f"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Exec(std::string("drop schema if exists sv19 cascade; create schema sv19;"
                         "create table sv19.t (k int primary key, v text,"
                         " gone bool not null default false);"
                         "insert into sv19.t values (1, 'a'), (2, 'b');") +
             c.setup);
        Open(u"sv19", u"t", {CString(u"k"), CString(u"v")}, u"order by k");
        m_model.DeleteRows(0, 0); // k = 1
        Set(1, 1, u"b2");
        const int routed = m_model.GetRowCount() > 2 ? 2 : -1; // k = 150 in the child table
        if (routed >= 0)
            Set(routed, 1, u"c2");
        int added = AppendRow();
        Set(added, 0, u"3");
        Set(added, 1, u"new");
        added = AppendRow();
        Set(added, 0, u"200");
        Set(added, 1, u"big");
        // The fetched rows are locked as read before their own statements run.
        EXPECT_EQ(U8(m_model.MakeLockRowStatement(0, false).str()),
                  "select 1 from \"sv19\".\"t\" \nwhere  \"k\" = '1'  and xmin = '" +
                      U8(m_model.GetRowVersion(0)) + "' for update");
        if (*c.other)
            Exec(c.other);
        EXPECT_EQ(Save(), c.rc) << MsgText();
        if (c.rc == RC_OK)
            EXPECT_EQ(MsgText(), Report(1, 2, routed >= 0 ? 2 : 1));
        else
            EXPECT_EQ(MsgText().rfind(c.cause, 0), 0u) << MsgText();
        if (c.rc != RC_OK) { // the edits are not lost: only the server's changes are undone
            EXPECT_NE(MsgText().find("\n\nデータベースへの変更はすべて取り消されました(rollback)。"
                                     "編集中のデータはそのまま残っています。"),
                      std::string::npos)
                << MsgText();
        }
        EXPECT_EQ(Joined("select k, v, gone from sv19.t order by k"), c.after);
        Relogin();
    }
}

// The cause of a row the save did not find as read is named: a row-level security policy that
// lets the row be read but not changed leaves the row untouched, which is not another session's
// doing.
TEST_F(SaveTest, ARowLeftAloneByARowSecurityPolicyIsReportedAsSuch) {
    Exec("do $$ begin if not exists (select 1 from pg_roles where rolname = 'qv_save_rls') "
         "then create role qv_save_rls login; end if; end $$;"
         "drop schema if exists sv25 cascade; create schema sv25;"
         "create table sv25.t (k int primary key, n int);"
         "insert into sv25.t values (1, 1), (2, 2);"
         "alter table sv25.t enable row level security;"
         "create policy r on sv25.t for select using (true);"
         "create policy u on sv25.t for update using (k = 2);"
         "grant usage on schema sv25 to qv_save_rls; grant select, update on sv25.t to "
         "qv_save_rls;");
    ASSERT_EQ(pg_exec_sql(m_session, u"set role qv_save_rls", m_msg), RC_OK) << MsgText();
    Open(u"sv25", u"t", {CString(u"n")}, u"order by k");
    Set(0, 0, u"10");
    Set(1, 0, u"20");
    EXPECT_EQ(Save(), RC_ERROR);
    EXPECT_EQ(m_fail.row, 0);
    EXPECT_EQ(MsgText().rfind("この行は読み込んだときのまま残っていますが、サーバーはこの行を処理"
                              "しませんでした。(処理された行数: 0)",
                              0),
              0u)
        << MsgText();
    EXPECT_EQ(Joined("select k, n from sv25.t order by k"), "1|1,2|2");
}

// A session whose server rounds floating-point output (extra_float_digits 0) still reads the
// values exactly, so a float key finds its row with "=".
TEST_F(SaveTest, FloatKeysAreReadExactlyWhateverTheServerDefault) {
    struct ResetDigits {
        std::string conn;
        ~ResetDigits() {
            QvTestExec(std::string("alter database ") + kQueryTestDatabase +
                           " reset extra_float_digits",
                       nullptr, conn);
        }
    } reset{s_conn};
    Exec(std::string("alter database ") + kQueryTestDatabase +
         " set extra_float_digits = 0;"
         "drop schema if exists sv17 cascade; create schema sv17;"
         "create table sv17.f (k float8 primary key, r real, v text);"
         "insert into sv17.f values (0.1::float8 + 0.2, 1.0/3, 'a'), (1.0/3, 0.1, 'b');");
    Relogin();
    Open(u"sv17", u"f", {CString(u"r"), CString(u"v")}, u"order by k");
    ASSERT_EQ(m_model.GetRowCount(), 2);
    EXPECT_EQ(U8(m_model.GetCellText(0, 2)), "0.30000000000000004");
    EXPECT_EQ(U8(m_model.MakeKeyWhereClause(0).str()), "\nwhere  \"k\" = '0.30000000000000004' ");
    Set(0, 1, u"a2");
    Set(1, 0, u"0.5");
    ASSERT_EQ(Save(), RC_OK) << MsgText();
    EXPECT_EQ(Committed("select v, r in ((1.0 / 3)::real, 0.5) from sv17.f order by k"),
              (std::vector<std::string>{"a2|t", "b|t"}));
}

// A key of a composite type (or of a domain over one) is found by its fetched text too: the
// server reads that text as the key's type, not as an anonymous record it cannot compare.
TEST_F(SaveTest, RowsKeyedByACompositeTypeAreFoundAsFetched) {
    Exec("drop schema if exists sv30 cascade; create schema sv30;"
         "create type sv30.\"Pair\" as (a int, b text);"
         "create domain sv30.dp as sv30.\"Pair\" check ((value).a > 0);"
         "create table sv30.t (k sv30.\"Pair\", d sv30.dp, n int, primary key (k, d));"
         "insert into sv30.t values ('(1,\"x y\")', '(2,\"it''s\")', 0),"
         " ('(1,z)', '(2,z)', 0), ('(3,)', '(4,w)', 0);");
    Open(u"sv30", u"t", {CString(u"n")}, u"order by n, k");
    ASSERT_EQ(m_model.GetRowCount(), 3);
    Set(0, 0, u"1");
    m_model.DeleteRows(1, 1);
    Set(2, 0, u"3");
    ASSERT_EQ(Save(), RC_OK) << MsgText();
    EXPECT_EQ(Committed("select k, d, n from sv30.t order by n"),
              (std::vector<std::string>{"(1,\"x y\")|(2,it's)|1", "(3,)|(4,w)|3"}));
}

// A key of an enum, or of a domain over one (the server has no "=" for the domain), finds its
// row as fetched: the row on show is updated or deleted, the other row of the same version is
// left alone.
TEST_F(SaveTest, RowsKeyedByAnEnumOrADomainOverOneAreFoundAsFetched) {
    struct Case {
        const char* type;
        bool remove; // deleted rather than updated
    };
    const Case cases[] = {
        {"sv33.\"Mood\"", false},
        {"sv33.dm", false},
        {"sv33.dm", true},
        {"sv33.ddm", false},
        {"sv33.dm[]", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + (c.remove ? " delete" : " update"));
        const bool array = std::string(c.type).back() == ']';
        Exec(std::string("drop schema if exists sv33 cascade; create schema sv33;"
                         "create type sv33.\"Mood\" as enum ('so so', 'it''s ok');"
                         "create domain sv33.dm as sv33.\"Mood\";"
                         "create domain sv33.ddm as sv33.dm;"
                         "create table sv33.t (k ") +
             c.type + " primary key, n int, v int); insert into sv33.t values (" +
             (array ? "'{\"so so\"}', 1, 0), ('{\"it''s ok\"}'" : "'so so', 1, 0), ('it''s ok'") +
             ", 2, 0);");
        Open(u"sv33", u"t", {CString(u"n"), CString(u"v")}, u"order by n");
        ASSERT_EQ(m_model.GetRowCount(), 2);
        if (c.remove)
            m_model.DeleteRows(0, 0);
        else
            Set(0, 1, u"1");
        ASSERT_EQ(Save(), RC_OK) << MsgText();
        std::vector<std::string> expected{"2|0"};
        if (!c.remove)
            expected.insert(expected.begin(), "1|1");
        EXPECT_EQ(Committed("select n, v from sv33.t order by n"), expected);
        TearDown();
        m_data = m_keys = nullptr;
        m_session = Login();
    }
}

// Outside the ISO style a timestamptz is written out with its zone's abbreviation, and some
// abbreviations are read back as another zone's: "IST" of Asia/Kolkata as Israel's, "CST" of
// Asia/Shanghai as the US's, "IST" of Europe/Dublin in summer as Israel's. The fetched key then
// names another row, here one loaded in the same transaction and so of the same version: the
// save must never change that row, and reports success only when the row on show was saved.
TEST_F(SaveTest, ATimestamptzKeyReadBackAsAnotherInstantNeverReachesAnotherRow) {
    struct Case {
        const char* settings;
        const char* type;
        const char* shown; // the key of the row edited
        const char* other; // the value its key text is read back as
        bool remove;       // deleted rather than updated
    };
    const Case cases[] = {
        {"-c DateStyle=SQL,DMY -c TimeZone=Asia/Kolkata", "timestamptz", "2024-03-10 23:00+05:30",
         "2024-03-10 23:00+02", false},
        {"-c DateStyle=Postgres,MDY -c TimeZone=Asia/Shanghai", "timestamptz",
         "2024-03-10 23:00+08", "2024-03-10 23:00-06", true},
        {"-c DateStyle=German -c TimeZone=Europe/Dublin", "timestamptz", "2024-07-10 23:00+01",
         "2024-07-10 23:00+02", false},
        {"-c DateStyle=SQL,DMY -c TimeZone=Asia/Kolkata", "tstzrange",
         "[2024-03-10 23:00+05:30,2024-03-11 23:00+05:30)",
         "[2024-03-10 23:00+02,2024-03-11 23:00+02)", false},
        // A composite key writes its timestamptz field out the same way, and so does an array.
        {"-c DateStyle=SQL,DMY -c TimeZone=Asia/Kolkata", "sv29.pt", "(\"2024-03-10 23:00+05:30\",1)",
         "(\"2024-03-10 23:00+02\",1)", false},
        {"-c DateStyle=Postgres,MDY -c TimeZone=Asia/Shanghai", "sv29.pt",
         "(\"2024-03-10 23:00+08\",1)", "(\"2024-03-10 23:00-06\",1)", true},
        {"-c DateStyle=SQL,DMY -c TimeZone=Asia/Kolkata", "sv29.pt[]",
         R"x({"(\"2024-03-10 23:00+05:30\",1)"})x", R"x({"(\"2024-03-10 23:00+02\",1)"})x", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.settings);
        Exec(std::string("drop schema if exists sv29 cascade; create schema sv29;"
                         "create type sv29.pt as (t timestamptz, i int);"
                         "create table sv29.t (k ") +
             c.type + " primary key, n int, v int); insert into sv29.t values ('" + c.shown +
             "', 1, 0), ('" + c.other + "', 2, 0);");
        TearDown();
        m_data = m_keys = nullptr;
        m_session = LoginWith(c.settings);
        ASSERT_NE(m_session, nullptr);
        Open(u"sv29", u"t", {CString(u"n"), CString(u"v")}, u"order by n");
        ASSERT_EQ(m_model.GetRowCount(), 2);
        if (c.remove)
            m_model.DeleteRows(0, 0);
        else
            Set(0, 1, u"1");
        const int rc = Save();
        std::vector<std::string> expected{"2|0"};
        if (rc != RC_OK)
            expected.insert(expected.begin(), "1|0");
        else if (!c.remove)
            expected.insert(expected.begin(), "1|1");
        EXPECT_EQ(Committed("select n, v from sv29.t order by n"), expected) << MsgText();
    }
}

// Cancel during a commit held by a deferred trigger sends a cancel request; the report says
// what came of it. Nothing is left of the save then, and the edits stay.
TEST_F(SaveTest, CancelDuringTheCommitIsSentAndItsOutcomeReported) {
    enum Act { kCancel, kKillBackend };
    struct Case {
        const char* name;
        Act act;
        int rc;
        const char* lead;
    };
    const Case cases[] = {
        {"cancelled", kCancel, RC_CANCELLED,
         "キャンセルされました。コミットは取り消され、編集結果は保存されていません(rollback)。"},
        {"connection lost", kKillBackend, RC_ERROR,
         "コミット中にデータベースとの接続が切れました。編集結果は保存された可能性があります。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Exec("drop schema if exists sv18 cascade; create schema sv18;"
             "create table sv18.t (k int primary key, n int);"
             "insert into sv18.t values (1, 1);"
             "create function sv18.slow() returns trigger language plpgsql as"
             " $$ begin perform pg_sleep(30); return null; end $$;"
             "create constraint trigger slow after update on sv18.t deferrable initially deferred"
             " for each row execute function sv18.slow();");
        Open(u"sv18", u"t", {CString(u"n")}, u"");
        Set(0, 0, u"2");
        const std::string pid = BackendPid();
        OtherSession watcher(s_conn);
        ASSERT_TRUE(watcher.Ok());
        CancelState cancel{CANCEL_STATE_NONE};
        RecordingProgress progress;
        bool sawCommit = false;
        std::chrono::steady_clock::time_point acted;
        std::thread actor([&] {
            sawCommit = watcher.AwaitActivity("pid = " + pid +
                                              " and query = 'commit' and "
                                              "wait_event = 'PgSleep'");
            acted = std::chrono::steady_clock::now();
            if (c.act == kCancel)
                cancel = CANCEL_STATE_REQUESTED;
            else
                watcher.Run("select pg_terminate_backend(" + pid + ")");
        });
        unsigned rc = SaveOnWorker(progress, &cancel);
        auto returned = std::chrono::steady_clock::now();
        actor.join();
        EXPECT_TRUE(sawCommit) << "the commit never ran the deferred trigger";
        EXPECT_LT(returned - acted, std::chrono::seconds(5));
        EXPECT_EQ(rc, unsigned(c.rc));
        EXPECT_EQ(MsgText().rfind(c.lead, 0), 0u) << MsgText();
        EXPECT_EQ(MsgText().find("fatal error"), std::string::npos) << MsgText();
        EXPECT_EQ(Committed("select n from sv18.t"), (std::vector<std::string>{"1"}));
        EXPECT_EQ(m_model.IsRowUpdated(0), 1);
        if (c.act == kCancel) {
            // The session works on, in a fresh transaction.
            EXPECT_EQ(pg_exec_sql(m_session, u"select 1", m_msg), RC_OK) << MsgText();
        }
        Relogin();
    }
}

// A connection lost while a statement of the save runs: the report says so and that nothing can
// have been saved (no commit was sent); every edit stays.
TEST_F(SaveTest, ConnectionLostDuringTheSaveSaysNothingWasSaved) {
    for (int lock = 0; lock <= 1; ++lock) {
        SCOPED_TRACE(lock ? "locking on" : "locking off");
        Exec("drop schema if exists sv20 cascade; create schema sv20;"
             "create table sv20.t (k int primary key, n int);"
             "insert into sv20.t values (1, 1), (2, 2);"
             "create function sv20.slow() returns trigger language plpgsql as"
             " $$ begin perform pg_sleep(30); return new; end $$;"
             "create trigger slow before update on sv20.t for each row"
             " execute function sv20.slow();");
        Open(u"sv20", u"t", {CString(u"n")}, u"where k = 2", lock);
        Set(0, 0, u"20");
        int added = AppendRow();
        Set(added, 0, u"30"); // k has no value: would fail, but the save never gets there
        OtherSession watcher(s_conn);
        ASSERT_TRUE(watcher.Ok());
        const std::string pid = BackendPid();
        std::thread killer([&] {
            if (watcher.AwaitActivity("pid = " + pid + " and query like 'update%'"))
                watcher.Run("select pg_terminate_backend(" + pid + ")");
        });
        EXPECT_EQ(Save(), RC_ERROR);
        killer.join();
        EXPECT_EQ(MsgText().rfind("データベースとの接続が切れたため、保存できませんでした。"
                                  "コミット前に切れたので、編集結果は何も保存されていません。",
                                  0),
                  0u)
            << MsgText();
        EXPECT_EQ(MsgText().find("fatal error"), std::string::npos) << MsgText();
        EXPECT_EQ(m_fail.row, 0);
        EXPECT_EQ(m_model.AreRowLocksLost(), lock);
        EXPECT_EQ(m_model.IsRowUpdated(0), 1);
        EXPECT_EQ(m_model.IsRowInserted(added), 1);
        EXPECT_EQ(Joined("select k, n from sv20.t order by k"), "1|1,2|2");
        Relogin();
    }
}

// After a failed save the rows are locked again; a row another session took in the meantime
// makes that wait, which Cancel stops and which ends by itself at its bound (for the test the
// session's own lock_timeout of 1 s, which the program keeps as shorter than its 10 s). The user
// is then told that the rows are no longer locked and why, and the session works on.
TEST_F(SaveTest, LockingAgainAfterAFailedSaveIsCancellableAndBounded) {
    struct Case {
        const char* name;
        const char* options; // of the login
        bool cancel;
        const char* why; // the reason, in the message
    };
    const Case cases[] = {
        {"cancelled", "", true, "キャンセルされました。"},
        {"left to its bound", "-c lock_timeout=1000", false,
         "canceling statement due to lock timeout"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pg_logout(m_session);
        m_session = LoginWith(c.options);
        ASSERT_NE(m_session, nullptr);
        Exec("drop schema if exists sv21 cascade; create schema sv21;"
             "create table sv21.t (k int primary key, n int check (n < 100));"
             "insert into sv21.t values (1, 1), (2, 2);");
        // The condition is slow on purpose: the other session, woken when the failed save lets
        // go of row 1, takes it well before the re-lock's scan gets there.
        Open(u"sv21", u"t", {CString(u"n")}, u"where pg_sleep(0.3) is not null order by k", 1);
        Set(1, 0, u"500"); // fails the save
        const std::string pid = BackendPid();
        OtherSession other(s_conn), watcher(s_conn);
        ASSERT_TRUE(other.Ok() && watcher.Ok());
        ASSERT_TRUE(other.Run("begin"));
        // Waits for the save's locks; takes row 1 as soon as the failed save lets go of it.
        ASSERT_TRUE(other.Send("select * from sv21.t where k = 1 for update"));
        ASSERT_TRUE(watcher.AwaitLockWaiter());

        CancelState cancel{CANCEL_STATE_NONE};
        RecordingProgress progress;
        bool sawWait = false;
        std::thread actor;
        if (c.cancel)
            actor = std::thread([&] {
                sawWait = watcher.AwaitActivity("pid = " + pid + " and wait_event_type = 'Lock'");
                cancel = CANCEL_STATE_REQUESTED;
            });
        unsigned rc = SaveOnWorker(progress, &cancel);
        if (actor.joinable())
            actor.join();
        if (c.cancel) {
            EXPECT_TRUE(sawWait) << "the re-lock never waited for the row";
        }
        EXPECT_EQ(rc, unsigned(RC_FATAL_ERROR));
        EXPECT_NE(MsgText().find(c.why), std::string::npos) << MsgText();
        EXPECT_NE(MsgText().find("t_n_check"), std::string::npos) << MsgText();
        EXPECT_NE(MsgText().find("行のロックを取得し直せませんでした。表示中の行はロックされて"
                                 "いません。"),
                  std::string::npos)
            << MsgText();
        EXPECT_EQ(m_model.AreRowLocksLost(), 1);
        std::vector<std::u16string> texts;
        for (const auto& m : progress.Messages())
            if (m.msg == kSetText && m.wp == 1)
                texts.push_back(m.text);
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts.back(), u"行を再びロックしています");
        EXPECT_EQ(pg_exec_sql(m_session, u"select 1", m_msg), RC_OK) << MsgText();
        pg_rollback(m_session, nullptr); // should the re-lock have won the row, it lets go here
        EXPECT_TRUE(other.Finish());
        other.Run("rollback");
        EXPECT_EQ(Joined("select k, n from sv21.t order by k"), "1|1,2|2");
        Relogin();
    }
}

namespace {

// The rows' text of one row cannot be had (memory ran out while a statement was being built).
class StarvedModel : public CEditablePgGridData {
public:
    int starvedRow = -1;
    const WCHAR* GetCellText(int row, int col) override {
        if (row == starvedRow)
            throw std::bad_alloc();
        return CEditablePgGridData::GetCellText(row, col);
    }
};

} // namespace

// Memory that runs out while the save builds its statements ended the save worker with an
// exception, that is the whole program with every edit. The save now stops there like a
// failing statement: rolled back, nothing saved, the edits kept, the session usable.
TEST_F(SaveTest, MemoryRunningOutWhileTheStatementsAreBuiltRollsTheSaveBack) {
    Exec("drop schema if exists sv22 cascade; create schema sv22;"
         "create table sv22.t (k int primary key, n int);"
         "insert into sv22.t values (1, 1), (2, 2), (3, 3);");
    m_keys = CreateKeyColumnList(m_session, u"t", u"sv22", m_msg);
    ASSERT_NE(m_keys, nullptr) << MsgText();
    QueryChoice choice;
    choice.tableText = MakeTableText(u"sv22", u"t");
    choice.columns = {CString(u"n")};
    choice.where = u"order by k";
    const CString statement = BuildSelectStatement(choice, m_keys);
    ASSERT_EQ(RunSelectStatement(m_session, statement, m_msg, nullptr, nullptr, &m_data), RC_OK)
        << MsgText();
    StarvedModel model;
    ASSERT_EQ(model.SetPgResult(m_session, m_data, m_keys, u"owner", choice.tableText, statement,
                                0),
              0);
    ASSERT_EQ(model.SetCellText(0, 0, u"10", -1), 0);
    ASSERT_EQ(model.SetCellText(2, 0, u"30", -1), 0);
    model.starvedRow = 2; // the first row's UPDATE has run when the third's cannot be built

    RecordingProgress progress;
    SaveThreadParam param;
    param.model = &model;
    param.session = m_session;
    param.failCell = &m_fail;
    param.errorText = m_msg;
    param.progressWnd = progress.hwnd();
    unsigned rc = 0;
    EXPECT_NO_THROW(rc = SaveThreadProc(&param));
    model.starvedRow = -1;
    EXPECT_EQ(rc, unsigned(RC_ERROR));
    EXPECT_EQ(param.resultCode, RC_ERROR);
    EXPECT_NE(MsgText().find("memory allocation error."), std::string::npos) << MsgText();
    EXPECT_EQ(m_fail.row, 2);
    EXPECT_EQ(Joined("select k, n from sv22.t order by k"), "1|1,2|2,3|3");
    EXPECT_TRUE(model.IsModified());
    EXPECT_EQ(model.IsRowUpdated(0), 1);
    EXPECT_EQ(model.IsRowUpdated(2), 1);
    EXPECT_EQ(pg_exec_sql(m_session, u"select 1", m_msg), RC_OK) << MsgText();
    EXPECT_FALSE(pg_transaction_failed(m_session));

    // The same edits are saved once memory is there again.
    EXPECT_EQ(SaveThreadProc(&param), unsigned(RC_OK)) << MsgText();
    EXPECT_EQ(Joined("select k, n from sv22.t order by k"), "1|10,2|2,3|30");
    model.SetPgResult(nullptr, nullptr, nullptr, u"", u"", u"", 0);
}

// Rows inserted many at a time, numbered, edited, deleted and brought back, undone and redone in
// mixed orders, sorted, hidden by a filter and changed through the transposed view: the save
// sends exactly what the grid shows, each row once, hidden rows included.
TEST_F(SaveTest, RowOperationsUndoneAndRedoneInMixedOrdersSaveWhatIsShown) {
    Exec("drop schema if exists svr cascade; create schema svr;"
         "create table svr.t (k int primary key, s text, u text default 'dflt');"
         "insert into svr.t select g, 's' || g, 'u' || g from generate_series(1, 5) g;");
    Open(u"svr", u"t", {CString(u"k"), CString(u"s"), CString(u"u")}, u"order by k");
    auto states = [&] {
        std::string out;
        for (int r = 0; r < m_model.GetRowCount(); r++)
            out += m_model.IsRowInserted(r)  ? '+'
                   : m_model.IsRowDeleted(r) ? '-'
                   : m_model.IsRowUpdated(r) ? '*'
                                             : '.';
        return out;
    };
    // Three rows after the second, numbered 20, 21, 22 by the number sequence.
    m_model.MoveCursorTo(1, 0);
    m_model.InsertRows(1, 3);
    m_model.MoveCursorTo(2, 0);
    m_model.m_selRow1 = 2, m_model.m_selRow2 = 4, m_model.m_selCol1 = m_model.m_selCol2 = 0;
    ASSERT_EQ(m_model.InputSequence(20, 1), 3);
    m_model.m_selRow1 = m_model.m_selRow2 = m_model.m_selCol1 = m_model.m_selCol2 = -1;
    Set(3, 1, u"mid");
    Set(4, 2, g_blankStrMarker);
    EXPECT_EQ(states(), "..+++...");
    // A mixed range: fetched rows marked, inserted rows removed; undone, redone, undone.
    m_model.DeleteRows(1, 5);
    EXPECT_EQ(states(), ".--..");
    ASSERT_EQ(m_model.Undo(), 0);
    ASSERT_EQ(m_model.Undo(), 0); // the "" of row 4
    ASSERT_EQ(m_model.Redo(), 0);
    ASSERT_EQ(m_model.Redo(), 0);
    EXPECT_EQ(states(), ".--..");
    ASSERT_EQ(m_model.Undo(), 0);
    EXPECT_EQ(states(), "..+++...");
    EXPECT_EQ(m_model.IsExplicitEmpty(4, 2), 1);
    // A fetched row edited, then deleted; one inserted row removed and brought back.
    Set(6, 1, u"gone");
    m_model.DeleteRows(6, 6);
    m_model.DeleteRows(3, 3);
    ASSERT_EQ(m_model.Undo(), 0);
    EXPECT_EQ(U8(m_model.GetCellText(3, 1)), "mid");
    // Sorted by k descending: the states travel with their rows.
    int keys[1] = {0}, dirs[1] = {-1};
    m_model.SortData(keys, dirs, 1);
    EXPECT_EQ(states(), "+++.-...");
    // A filter that hides every change; an edit through it; undone and redone with the sort.
    int matched = 0;
    CString error;
    ASSERT_EQ(m_model.SetFilter(1, u"^s[15]$", 1, 1, 1, &matched, &error, 1), 0) << U8(error);
    ASSERT_EQ(matched, 2);
    CGridData_Filter* filtered = m_model.GetFilterView();
    ASSERT_EQ(filtered->SetCellText(0, 2, u"via filter", -1), 0);
    for (int i = 0; i < 3; i++)
        ASSERT_EQ(m_model.Undo(), 0); // the edit, the filter, the sort
    EXPECT_EQ(states(), "..+++.-.");
    for (int i = 0; i < 3; i++)
        ASSERT_EQ(m_model.Redo(), 0);
    EXPECT_EQ(m_model.IsFiltering(), 1);
    EXPECT_EQ(U8(filtered->GetCellText(0, 2)), "via filter");
    m_model.ClearFilter();
    // The transposed view: a row inserted after the first record and filled, a record deleted.
    CGridData_SwapRowCol swapped;
    swapped.SetInner(&m_model);
    swapped.MoveCursorTo(0, 0);
    swapped.InsertRows(0, 1);
    ASSERT_EQ(swapped.SetCellText(0, 1, u"30", -1), 0);
    swapped.DeleteRows(7, 7); // k = 2, its record a column of the view
    EXPECT_EQ(states(), "++++*-.-.");

    ASSERT_EQ(Save(), RC_OK) << MsgText();
    EXPECT_EQ(MsgText(), Report(2, 4, 1));
    EXPECT_EQ(Committed("select k, coalesce(s, '<NULL>'), coalesce(u, '<NULL>') from svr.t "
                        "order by k"),
              (std::vector<std::string>{"1|s1|u1", "3|s3|u3", "5|s5|via filter", "20|<NULL>|dflt",
                                        "21|mid|dflt", "22|<NULL>|", "30|<NULL>|dflt"}));
    // The save leaves the rows as they were; the document then searches again or empties the
    // grid, so they are never offered for a second save.
    EXPECT_EQ(states(), "++++*-.-.");
}
