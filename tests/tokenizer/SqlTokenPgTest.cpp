// Tests of CSQLStrToken's completion lists against the test server: catalog names with
// Japanese and quoted names, the completion-list thread, a change of database, failures, a
// stalled catalog query and readers during rebuilds.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/CSQLStrToken.h"
#include "pgclient/pg_client.h"
#include "platform/base/textconv.h"
#include "platform/base/threads.h"
#include "platform/base/winconst.h"
#include "tests/support/pg_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

// Builds two scratch databases whose tables, views and sequences belong to different roles, then
// compares what CSQLStrToken offers after its completion lists are rebuilt for a given login. A
// test gets a fresh token object with a small keyword file loaded, runs the completion thread or
// initKeywordForCompletion against a connection string, and reads the lists back as "name:type"
// strings or as a single completed word. The databases are created once and shared, so tests may
// read them but must not change them. The connecting role decides which relations show up, which
// is why connection strings are built per user. Later tests cover failed logins, failed or
// cancelled queries and reading while a rebuild is running.
std::string U8(const WCHAR* s) {
    return Utf16ToUtf8(s ? s : u"");
}

// Records the rows that FillCompletionList appends.
class ListRows : public CCompletionListModel {
public:
    void SetListSize(int columns, int) override {
        m_rows.clear();
        m_widths.assign(size_t(columns), 0);
    }
    int AppendListRow() override {
        m_rows.emplace_back();
        return int(m_rows.size()) - 1;
    }
    int GetListRowCount() const override { return int(m_rows.size()); }
    // Null for a column outside the range set by SetListSize; otherwise a pointer into m_widths,
    // good until the next SetListSize resizes the vector.
    WORD* GetListColWidth(int c) override {
        return c >= 0 && c < int(m_widths.size()) ? &m_widths[size_t(c)] : nullptr;
    }
    void SetListCellText(int row, int column, const WCHAR* text) override {
        // The row must have come from AppendListRow; the index is not checked.
        std::string& cell = m_rows[size_t(row)];
        // Column 0 is put in front and column 1 behind with a colon, so the cells may arrive in
        // either order: "顧客" and "table" give "顧客:table" both ways. Further columns are ignored.
        if (column == 0)
            cell = U8(text) + cell;
        else if (column == 1)
            cell += ":" + U8(text);
    }
    std::vector<std::string> m_rows; // "written:type name"
    std::vector<WORD> m_widths;
};

// An empty prefix filters nothing out, so this is the complete list in its stored order.
std::vector<std::string> AllRows(CSQLStrToken& t) {
    ListRows list;
    t.FillCompletionList(0, &list, u"");
    return list.m_rows;
}

bool Has(const std::vector<std::string>& rows, const std::string& row) {
    return std::find(rows.begin(), rows.end(), row) != rows.end();
}

const char* kRoles =
    "do $$ declare r text; begin "
    "foreach r in array array['tok_owner', 'tok''q', 'tok\\b', 'tok_none', 'tok_slow'] loop "
    "if not exists (select 1 from pg_roles where rolname = r) then "
    "execute format('create role %I login', r); end if; end loop; end $$;";

class SqlTokenPgTest : public PgTestFixture {
protected:
    static void SetUpTestSuite() {
        WCHAR msg[PG_MESSAGE_CAPACITY] = {};
        ASSERT_EQ(pg_init_library(msg), RC_OK) << U8(msg);
        if (QvTestConnString().empty())
            return; // every test fails in the fixture's SetUp
        ASSERT_EQ(QvTestExec(kRoles), "");
        s_a = QvTestFreshDatabase("qv_tok_a");
        s_b = QvTestFreshDatabase("qv_tok_b");
        // Runs as the default user, so other_owned does not belong to tok_owner. The function in
        // tok_slow has the name of a catalog function and sleeps 30 s before answering. An
        // unqualified call finds it first only because search_path names pg_catalog explicitly
        // after tok_slow; left out, pg_catalog would be searched first. The setting applies to
        // this one role in this one database, so other logins stay fast.
        ASSERT_EQ(QvTestExec("create schema tok authorization tok_owner;"
                             "grant create on schema tok to \"tok'q\", \"tok\\b\";"
                             "create table tok.other_owned (secret_col int);"
                             "create schema tok_slow;"
                             "grant usage on schema tok_slow to tok_slow;"
                             "create function tok_slow.pg_get_userbyid(oid) returns name "
                             "language sql as $f$ select pg_catalog.pg_get_userbyid($1) "
                             "from pg_catalog.pg_sleep(30) $f$;"
                             "alter role tok_slow in database qv_tok_a "
                             "set search_path = tok_slow, pg_catalog;",
                             nullptr, s_a),
                  "");
        // Created while logged in as tok_owner, because the creating role becomes the owner and
        // the lists are chosen by owner.
        ASSERT_EQ(QvTestExec("create table tok.顧客 (番号 int primary key, 氏名 text);"
                             "create table tok.\"Mixed Case\" (\"Col\"\"Quote\" int, "
                             "\"Upper\" varchar(10));"
                             "create view tok.v_一覧 as select 氏名 from tok.顧客;"
                             "create sequence tok.連番;"
                             "create table tok.dropped_cols (kept int, gone_col int);"
                             "alter table tok.dropped_cols drop column gone_col;",
                             nullptr, As(s_a, "tok_owner")),
                  "");
        ASSERT_EQ(QvTestExec("create table tok.q_table (q_col int);", nullptr, As(s_a, "tok'q")),
                  "");
        ASSERT_EQ(QvTestExec("create table tok.bs_table (bs_col int);", nullptr, As(s_a, "tok\\b")),
                  "");
        ASSERT_EQ(QvTestExec("create schema tok authorization tok_owner;", nullptr, s_b), "");
        ASSERT_EQ(
            QvTestExec("create table tok.b_only (b_col date);", nullptr, As(s_b, "tok_owner")), "");
    }
    // A connection string for user `user` (quoted for libpq) on the database of base.
    static std::string As(const std::string& base, const std::string& user) {
        std::string quoted;
        for (char c : user) {
            // Inside a quoted libpq value a quote or backslash needs a backslash before it: tok'q
            // becomes user='tok\'q'.
            if (c == '\'' || c == '\\')
                quoted += '\\';
            quoted += c;
        }
        // Appended last because libpq lets a later keyword override an earlier one, so this user
        // wins over one already in base.
        return base + " user='" + quoted + "'";
    }
    void SetUp() override {
        PgTestFixture::SetUp();
        WCHAR err[CStrToken::MESSAGE_CAPACITY] = {};
        TestTempDir dir("qv-tok-pg");
        std::string path = dir.File("keywords.txt");
        FILE* f = fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // Deliberately not in alphabetical order, so that a sorted list proves sorting took place.
        // The ",2" makes varchar appear as KEYWORD2 instead of KEYWORD.
        fputs("select\nfrom\nwhere\norder by\nvarchar,2\n", f);
        fclose(f);
        int rc = m_token.LoadKeywordFile(Utf8ToUtf16(path).c_str(), err);
        ASSERT_EQ(rc, 0) << U8(err);
    }
    // Runs the completion-list thread to its end; its exit code.
    DWORD Rebuild(const std::string& conn) {
        HANDLE h = m_token.StartCompletionThread(CString::FromUtf8(conn));
        EXPECT_NE(h, nullptr);
        EXPECT_EQ(WaitForSingleObject(h, 60000), WAIT_OBJECT_0);
        // Neither 0 nor 1, the codes the tests expect, so an exit code that was never fetched
        // cannot pass for a result.
        DWORD code = 99;
        // Read before the join, while the handle is still held.
        GetExitCodeThread(h, &code);
        EXPECT_TRUE(m_token.JoinCompletionThread(h));
        return code;
    }
    void ExpectKeywordsOnly() {
        // Compares the whole list, so a leftover catalog name, a missing keyword or a wrong order
        // all fail.
        EXPECT_EQ(AllRows(m_token),
                  (std::vector<std::string>{"from:KEYWORD", "order by:KEYWORD", "select:KEYWORD",
                                            "varchar:KEYWORD2", "where:KEYWORD"}));
    }
    std::string Complete(const WCHAR* prefix, int n = -1) {
        WCHAR out[100];
        // The size is passed in bytes, not characters. A negative result means no match and
        // becomes an empty string.
        return m_token.FindCompletionKeyword(prefix, n, out, sizeof out, 0) < 0 ? "" : U8(out);
    }

    // Connection strings of the two databases, filled once by SetUpTestSuite; static because
    // googletest builds a new fixture object for each test.
    static std::string s_a, s_b;
    CSQLStrToken m_token;
};

std::string SqlTokenPgTest::s_a;
std::string SqlTokenPgTest::s_b;

} // namespace

TEST_F(SqlTokenPgTest, ThreadFillsTablesAndColumnsOfTheUser) {
    ASSERT_EQ(Rebuild(As(s_a, "tok_owner")), 0u);
    std::vector<std::string> rows = AllRows(m_token);
    // Column rows read "name:type(length)". The number is the type's storage size, not the
    // declared length: Upper is varchar(10) yet shows -1, as variable-length types do.
    for (const char* row :
         {"select:KEYWORD", "varchar:KEYWORD2", "顧客:table", "Mixed Case:table", "v_一覧:view",
          "氏名:text(-1)", "番号:int4(4)", "Col\"Quote:int4(4)", "Upper:varchar(-1)",
          // the column query does not filter by kind: sequence and index columns are there
          "last_value:int8(8)", "is_called:bool(1)"}) {
        SCOPED_TRACE(row);
        EXPECT_TRUE(Has(rows, row));
    }
    // The sequence and the index are missing as relations although their columns are listed above.
    // The rest belong to another role or to the other database.
    for (const char* absent : {"連番:sequence", "顧客_pkey:index", "other_owned:table",
                               "secret_col:int4(4)", "q_table:table", "b_only:table"}) {
        SCOPED_TRACE(absent);
        EXPECT_FALSE(Has(rows, absent));
    }
    // A dropped column leaves its catalog row behind under a made-up name: never offered.
    EXPECT_TRUE(Has(rows, "kept:int4(4)"));
    for (const std::string& row : rows) {
        SCOPED_TRACE(row);
        EXPECT_EQ(row.find("pg.dropped"), std::string::npos);
        EXPECT_EQ(row.find("gone_col"), std::string::npos);
    }
    // Sorted by lookup text (names lowered), so completion finds them by prefix.
    EXPECT_EQ(Complete(u"MIX"), "MIXED CASE");
    // The completed word follows the case of the typed prefix, while the list rows above keep the
    // names as they were created.
    EXPECT_EQ(Complete(u"col"), "col\"quote");
    EXPECT_EQ(Complete(u"顧"), "顧客");
    EXPECT_EQ(Complete(u"sel"), "select");
    ListRows list;
    m_token.FillCompletionList(0, &list, u"v");
    // The underscore sorts before the letter a, so v_一覧 precedes varchar.
    EXPECT_EQ(list.m_rows, (std::vector<std::string>{"v_一覧:view", "varchar:KEYWORD2"}));

    // Releasing the catalog results takes their names out of the list with them.
    m_token.FreeCompletionLists();
    ExpectKeywordsOnly();
    EXPECT_EQ(Complete(u"顧"), "");
}

TEST_F(SqlTokenPgTest, OwnerNamesAreQuotedAsLiterals) {
    // The name is quoted twice on its way: by As for the connection string, and again as a literal
    // in the catalog query.
    ASSERT_EQ(Rebuild(As(s_a, "tok'q")), 0u);
    std::vector<std::string> rows = AllRows(m_token);
    EXPECT_TRUE(Has(rows, "q_table:table"));
    EXPECT_TRUE(Has(rows, "q_col:int4(4)"));
    EXPECT_FALSE(Has(rows, "顧客:table"));

    ASSERT_EQ(Rebuild(As(s_a, "tok\\b")), 0u);
    rows = AllRows(m_token);
    EXPECT_TRUE(Has(rows, "bs_table:table"));
    EXPECT_FALSE(Has(rows, "q_table:table"));
}

TEST_F(SqlTokenPgTest, SecondLoginToAnotherDatabaseReplacesTheLists) {
    // This first part goes through the global token and connection string; the rebuilds below use
    // the fixture's own token.
    g_connectString = CString::FromUtf8(As(s_a, "tok_owner"));
    HANDLE h = StartCompletionListThread();
    ASSERT_TRUE(JoinCompletionListThread(h));
    EXPECT_EQ(h, nullptr);
    WCHAR out[100];
    ASSERT_EQ(g_sqlToken.FindCompletionKeyword(u"顧", -1, out, sizeof out, 0), 0);
    EXPECT_EQ(U8(out), "顧客");

    ASSERT_EQ(Rebuild(As(s_a, "tok_owner")), 0u);
    EXPECT_EQ(Complete(u"顧"), "顧客");
    ASSERT_EQ(Rebuild(As(s_b, "tok_owner")), 0u);
    std::vector<std::string> rows = AllRows(m_token);
    EXPECT_TRUE(Has(rows, "b_only:table"));
    EXPECT_TRUE(Has(rows, "b_col:date(4)"));
    EXPECT_EQ(Complete(u"顧"), "");
    EXPECT_EQ(Complete(u"mixed"), "");
    g_connectString.Empty();
}

TEST_F(SqlTokenPgTest, FailedLoginDropsThePreviousDatabasesNames) {
    ASSERT_EQ(Rebuild(As(s_a, "tok_owner")), 0u);
    // Shows that there is a name to lose; without it the check after the failed login would prove
    // nothing.
    ASSERT_EQ(Complete(u"顧"), "顧客");
    EXPECT_EQ(Rebuild(QvTestConnStringFor("qv_tok_no_such_database")), 1u);
    ExpectKeywordsOnly();
}

TEST_F(SqlTokenPgTest, OwnerWithoutRelationsGetsTheKeywordsSorted) {
    ASSERT_EQ(Rebuild(As(s_a, "tok_owner")), 0u);
    // Finding no relations is still success, exit code 0, unlike the failed login, which gives 1.
    EXPECT_EQ(Rebuild(As(s_a, "tok_none")), 0u);
    ExpectKeywordsOnly();
}

TEST_F(SqlTokenPgTest, FailedCatalogQueryIsReportedAsFailure) {
    ASSERT_EQ(Rebuild(As(s_a, "tok_owner")), 0u);
    WCHAR msg[PG_MESSAGE_CAPACITY] = {};
    PgSession* s = pg_login(CString::FromUtf8(As(s_a, "tok_owner")), msg);
    ASSERT_NE(s, nullptr) << U8(msg);
    ASSERT_EQ(pg_exec_sql(s, u"begin", msg), RC_OK);
    EXPECT_NE(pg_exec_sql(s, u"select 1/0", msg), RC_OK); // the transaction is now aborted
    // Cleared because the failed division may have left its text here, which would satisfy the
    // check for a message below.
    msg[0] = 0;
    // PostgreSQL rejects further statements in an aborted transaction until rollback, so the
    // catalog query fails on a session that is otherwise connected.
    EXPECT_EQ(m_token.initKeywordForCompletion(s, u"tok_owner", msg, 1, 1, u"'r', 'v'"), 1);
    EXPECT_NE(U8(msg), "");
    ExpectKeywordsOnly();
    // The same session after a rollback builds the list again, also with tables only.
    ASSERT_EQ(pg_exec_sql(s, u"rollback", msg), RC_OK);
    EXPECT_EQ(m_token.initKeywordForCompletion(s, u"tok_owner", msg, 1, 0, u""), 0) << U8(msg);
    std::vector<std::string> rows = AllRows(m_token);
    EXPECT_TRUE(Has(rows, "顧客:table"));
    EXPECT_TRUE(Has(rows, "連番:sequence")); // no kinds text: every kind
    EXPECT_FALSE(Has(rows, "氏名:text(-1)"));
    pg_logout(s);
}

TEST_F(SqlTokenPgTest, StalledCatalogQueryIsCancelledByTheJoinWhileReadersGoOn) {
    ASSERT_EQ(Rebuild(As(s_a, "tok_owner")), 0u);
    // This user's catalog query sleeps 30 s per row.
    HANDLE h = m_token.StartCompletionThread(CString::FromUtf8(As(s_a, "tok_slow")));
    ASSERT_NE(h, nullptr);
    // Gives the thread time to log in and reach the sleeping query.
    Sleep(500);
    // The user-interface side reads the old list, whole, while the query runs.
    EXPECT_EQ(Complete(u"顧"), "顧客");
    // A zero timeout only polls: the thread is still running, so the completion above was read
    // during the rebuild.
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_TIMEOUT);
    // A bounded join cancels the query; the thread then ends by itself.
    EXPECT_TRUE(m_token.JoinCompletionThread(h, 300, 10000));
    // The cancelled query ends like a failed one: the old names are gone and the keywords remain.
    ExpectKeywordsOnly();
}

TEST_F(SqlTokenPgTest, ReadersSeeOneWholeListDuringRebuilds) {
    ASSERT_EQ(Rebuild(As(s_b, "tok_owner")), 0u);
    size_t countB = AllRows(m_token).size();
    ASSERT_EQ(Rebuild(As(s_a, "tok_owner")), 0u);
    size_t countA = AllRows(m_token).size();
    // List sizes stand in for the lists themselves, so the two databases must yield different
    // counts.
    ASSERT_NE(countA, countB);
    std::set<size_t> seen;
    for (int i = 0; i < 6; ++i) {
        // Starts with s_b because the list currently holds s_a, then alternates, so each round
        // really switches lists.
        HANDLE h =
            m_token.StartCompletionThread(CString::FromUtf8(As(i % 2 ? s_a : s_b, "tok_owner")));
        ASSERT_NE(h, nullptr);
        while (WaitForSingleObject(h, 0) == WAIT_TIMEOUT)
            seen.insert(AllRows(m_token).size());
        ASSERT_TRUE(m_token.JoinCompletionThread(h));
        // Records the finished list as well, in case the thread ended before the polling loop read
        // anything.
        seen.insert(AllRows(m_token).size());
    }
    // An exact match: a half-built list, or one briefly cut down to its five keywords, would add a
    // third size.
    EXPECT_EQ(seen, (std::set<size_t>{countA, countB}));
}
