// Queries against the test server: result records (Japanese text, NULLs, characters outside the
// BMP), the progress messages, cancelling from another thread, the asking state, and a backend
// that is killed while it works.
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <thread>

#include <dlfcn.h>

#include "platform/base/threads.h"
#include "tests/pgclient/pg_test_util.h"

// Runs statements through the pg_* client functions against a live server and checks the records,
// message texts, return codes and progress messages that come back. Plain cases call the functions
// on the test's own thread. Cases that must step in during a query hand it to a QueryRun, change
// the shared cancel state or kill the backend from outside, and join before they read the outcome.
// The last group loads a shim in place of the client library, so that reads and uncleared results
// can be counted. A session carries one statement at a time, so the test thread leaves m_session
// alone between Start and Join.
const char* const kPgClientTestDatabase = "qv_pgclient_query";

namespace {

using Clock = std::chrono::steady_clock;

// The steady clock never steps back, so a change of the system time cannot bend the measured span.
double SecondsSince(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// Waits until a statement holding `marker` runs on the server (so a cancel hits it running).
bool WaitUntilRunning(const std::string& marker) {
    // 500 looks with a pause of 10 ms give the statement at least five seconds to appear before
    // the wait gives up.
    for (int i = 0; i < 500; ++i) {
        std::vector<std::string> rows;
        // The text of this query holds the marker too, so without the pid condition it would count
        // itself and the wait would end at once. The underscores of a marker are LIKE wildcards
        // for one character, which still match themselves.
        std::string err =
            QvTestExec("select count(*) from pg_stat_activity where state = 'active' and "
                       "query like '%" +
                           marker + "%' and pid <> pg_backend_pid()",
                       &rows);
        // The count arrives as text. An error or an empty answer only means "not yet", and the
        // loop looks again.
        if (err.empty() && !rows.empty() && rows[0] != "0")
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// A query run on a worker thread, as the query worker runs it.
struct QueryRun {
    // The run keeps its own copy of the SQL because the worker reads it after the constructor has
    // returned. The session is only borrowed.
    QueryRun(PgSession* s, std::u16string q) : session(s), sql(std::move(q)) {}
    PgSession* session;
    std::u16string sql;
    // The test thread changes this while the worker's call holds its address; that is how a
    // running query learns that it is to pause or stop.
    CancelState cancel{CANCEL_STATE_NONE};
    HWND progress = nullptr;
    WCHAR msg[PG_MESSAGE_CAPACITY] = {};
    PgDataset* ds = nullptr;
    // Stays -1 until the call has returned. Like msg, ds and end it is a plain field, to be read
    // only after Join.
    int rc = -1;
    // Atomic because a test looks at it while the worker still runs.
    std::atomic<bool> done{false};
    // Taken on the worker right after the call returns, so the time the test thread needs to wake
    // from Join is not counted.
    Clock::time_point end;
    std::thread thread;

    // The thread works on this very object, so it must stay in place until Join. Set progress and
    // the first cancel state before the call: the worker may read them at once.
    void Start() {
        thread = std::thread([this] {
            rc = pg_create_dataset_ex(session, sql.c_str(), msg, &cancel, progress, &ds);
            end = Clock::now();
            done = true;
        });
    }
    // Every started run must be joined before it is destroyed, since destroying a std::thread that
    // is still joinable ends the program.
    void Join() { thread.join(); }
    // The run owns its record. A test that frees ds itself must set it to null, or it would be
    // freed twice here.
    ~QueryRun() { pg_free_dataset(ds); }
};

// Adds nothing to the shared fixture, but gives these tests a suite apart from the shim tests,
// whose suite setup exchanges the client library.
class QueryTest : public PgClientTest {};

// The table is temporary, so it lives and dies with this test's session and cannot clash with a
// later run.
TEST_F(QueryTest, JapaneseNamesNullsAndCharactersOutsideTheBmpRoundTrip) {
    ASSERT_TRUE(Login());
    ASSERT_EQ(
        pg_exec_sql(m_session,
                    u"create temp table 商品 (番号 int, 名前 text, 備考 text, \"Mixed\" text)",
                    m_msg),
        RC_OK)
        << U8(Msg());
    // The remarks column gets an empty text, a NULL and a text with both kinds of quotes, in that
    // order. The second name holds characters that take two UTF-16 units each.
    const char16_t* inserts[] = {
        u"insert into 商品 values (1, '日本語のテキスト', '', 'a')",
        u"insert into 商品 values (2, '𠮷野家😀', null, 'b')",
        u"insert into 商品 values (3, 'ｶﾀｶﾅ と ＡＢＣ', 'it''s \"x\"', null)",
    };
    for (const char16_t* sql : inserts)
        ASSERT_EQ(pg_exec_sql(m_session, sql, m_msg), RC_OK) << U8(Msg());

    PgDataset* ds = pg_create_dataset(m_session, u"select * from 商品 order by 番号", m_msg);
    ASSERT_NE(ds, nullptr) << U8(Msg());
    EXPECT_EQ(Msg(), u"3件選択されました。");
    ASSERT_EQ(pg_dataset_rows(ds), 3);
    ASSERT_EQ(pg_dataset_cols(ds), 4);
    EXPECT_EQ(std::u16string(pg_dataset_col_name(ds, 1)), u"名前");
    EXPECT_EQ(std::u16string(pg_dataset_col_name(ds, 3)), u"Mixed");
    EXPECT_EQ(std::u16string(pg_dataset_value(ds, 0, 1)), u"日本語のテキスト");
    EXPECT_EQ(std::u16string(pg_dataset_value(ds, 1, 1)), u"𠮷野家😀");
    EXPECT_EQ(std::u16string(pg_dataset_value(ds, 2, 1)), u"ｶﾀｶﾅ と ＡＢＣ");
    EXPECT_EQ(std::u16string(pg_dataset_value(ds, 2, 2)), u"it's \"x\"");

    // NULL and an empty text read alike; only the NULL test tells them apart.
    EXPECT_EQ(std::u16string(pg_dataset_value(ds, 0, 2)), u"");
    EXPECT_EQ(std::u16string(pg_dataset_value(ds, 1, 2)), u"");
    EXPECT_EQ(pg_dataset_is_null(ds, 0, 2), 0);
    EXPECT_EQ(pg_dataset_is_null(ds, 1, 2), 1);
    // Both are told from the offsets alone: every empty text shares one, as every NULL does.
    EXPECT_EQ(pg_dataset_is_empty(ds, 0, 2), 1);
    EXPECT_EQ(pg_dataset_is_empty(ds, 1, 2), 0);
    EXPECT_EQ(pg_dataset_is_empty(ds, 2, 2), 0);
    // Cells lie row by row, at row * columns + column. With four columns the remark of row 0 is
    // cell 2 and that of row 1 is cell 6.
    EXPECT_EQ(ds->cells[0 * 4 + 2], PG_DATASET_EMPTY_AT);
    EXPECT_EQ(ds->cells[1 * 4 + 2], PG_DATASET_NULL_AT);

    EXPECT_EQ(std::u16string(pg_dataset_value_by_name(ds, 1, u"名前")), u"𠮷野家😀");
    // Quotes inside the name keep its case, so this finds the column. The same name without quotes
    // is folded to lower case and matches no column, which reads as an empty text.
    EXPECT_EQ(std::u16string(pg_dataset_value_by_name(ds, 0, u"\"Mixed\"")), u"a");
    EXPECT_EQ(std::u16string(pg_dataset_value_by_name(ds, 0, u"MIXED")), u""); // folds to "mixed"
    EXPECT_EQ(pg_dataset_col_type(ds, 0), 23u);                                // int4
    // An int4 has a fixed size of four bytes; -1 marks a type of variable length such as text.
    EXPECT_EQ(pg_dataset_col_size(ds, 0), 4);
    EXPECT_EQ(pg_dataset_col_size(ds, 1), -1);
    pg_free_dataset(ds);
}

// Reads outside the record give an empty text or 0 instead of touching memory.
TEST_F(QueryTest, UnknownNamesAndPositionsOutsideTheRecordReadEmpty) {
    ASSERT_TRUE(Login());
    PgDataset* ds =
        pg_create_dataset(m_session, u"select 1 as relhaspkey, 'x' as tableowner", m_msg);
    ASSERT_NE(ds, nullptr) << U8(Msg());
    EXPECT_EQ(std::u16string(pg_dataset_value_by_name(ds, 0, u"RELHASPKEY")), u"1");
    EXPECT_EQ(std::u16string(pg_dataset_value_by_name(ds, 0, u"TABLEOWNER")), u"x");
    struct Case {
        const char* name;
        int row, col;
    };
    // The record has one row and two columns, so row 1 and column 2 are the first positions past
    // each end.
    const Case outside[] = {{"row past end", 1, 0},
                            {"negative row", -1, 0},
                            {"col past end", 0, 2},
                            {"negative col", 0, -1}};
    for (const Case& c : outside) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(std::u16string(pg_dataset_value(ds, c.row, c.col)), u"");
        // A position outside is neither NULL nor empty: both tests give 0, although the text reads
        // as empty.
        EXPECT_EQ(pg_dataset_is_null(ds, c.row, c.col), 0);
        EXPECT_EQ(pg_dataset_is_empty(ds, c.row, c.col), 0);
    }
    EXPECT_EQ(std::u16string(pg_dataset_value_by_name(ds, 0, u"attname")), u"");
    EXPECT_EQ(std::u16string(pg_dataset_col_name(ds, 5)), u"");
    EXPECT_EQ(pg_dataset_col_type(ds, 5), 0u);
    pg_free_dataset(ds);
}

// A large result's text (here some 10 MiB) grows and moves many times while its pages are mapped
// ahead on a thread of their own: every value must still land in its own cell.
TEST_F(QueryTest, LargeResultKeepsEveryValueInItsCell) {
    ASSERT_TRUE(Login());
    const int rows = 60000;
    PgDataset* ds = pg_create_dataset(
        m_session,
        U16("select g, '値' || g, case when g % 3 = 0 then null else repeat('𠮷x', g % 4) end, "
            "lpad(g::text, 60, '.') from generate_series(1, " +
            std::to_string(rows) + ") g order by g")
            .c_str(),
        m_msg);
    ASSERT_NE(ds, nullptr) << U8(Msg());
    ASSERT_EQ(pg_dataset_rows(ds), rows);
    int wrong = 0;
    // Stops after five wrong rows, so that one shifted cell does not fill the log with thousands
    // of failures.
    for (int r = 0; r < rows && wrong < 5; ++r) {
        int g = r + 1;
        std::u16string third;
        // Builds the third column as the server does. For g = 7 it is three repeats, nine UTF-16
        // units; for g = 8 it is empty but not NULL, as 8 % 4 is 0; for g = 6 it is NULL, which
        // reads as empty too.
        for (int k = 0; k < g % 4 && g % 3 != 0; ++k)
            third += u"𠮷x";
        // The NULL test is compared with a bool, so it has to give exactly 1 for NULL. The last
        // column is 60 characters wide: g = 12345 gives 55 dots and five digits.
        bool ok = pg_dataset_value(ds, r, 0) == U16(std::to_string(g)) &&
                  pg_dataset_value(ds, r, 1) == u"値" + U16(std::to_string(g)) &&
                  pg_dataset_value(ds, r, 2) == third &&
                  pg_dataset_is_null(ds, r, 2) == (g % 3 == 0) &&
                  pg_dataset_value(ds, r, 3) ==
                      std::u16string(60 - std::to_string(g).size(), u'.') + U16(std::to_string(g));
        if (!ok) {
            ++wrong;
            ADD_FAILURE() << "row " << r << ": " << U8(pg_dataset_value(ds, r, 1));
        }
    }
    pg_free_dataset(ds);
}

TEST_F(QueryTest, ResultWithColumnsButNoRows) {
    ASSERT_TRUE(Login());
    // The server describes the columns even when no row follows, so names and types must be there
    // while the record has no cells.
    PgDataset* ds = pg_create_dataset(m_session, u"select 1 as a, 'x' as b where false", m_msg);
    ASSERT_NE(ds, nullptr) << U8(Msg());
    EXPECT_EQ(Msg(), u"0件選択されました。");
    EXPECT_EQ(pg_dataset_rows(ds), 0);
    EXPECT_EQ(pg_dataset_cols(ds), 2);
    EXPECT_EQ(std::u16string(pg_dataset_col_name(ds, 1)), u"b");
    EXPECT_EQ(pg_dataset_col_type(ds, 0), 23u);
    EXPECT_EQ(pg_dataset_col_type(ds, 1), 25u);
    // Row 0 is already outside this record, so the NULL test must answer 0 without looking for a
    // cell.
    EXPECT_EQ(pg_dataset_is_null(ds, 0, 0), 0);
    EXPECT_EQ(ds->result, nullptr);
    pg_free_dataset(ds);
}

// The record answers NULL tests and column descriptions itself: libpq's result is gone once
// the record is built.
TEST_F(QueryTest, RecordKeepsNullsTypesSizesAndModifiersOfItsOwn) {
    ASSERT_TRUE(Login());
    ASSERT_EQ(pg_exec_sql(m_session,
                          u"create temp table described (n int, v varchar(12), d numeric(10,2), "
                          u"t text, c char(5))",
                          m_msg),
              RC_OK)
        << U8(Msg());
    ASSERT_EQ(pg_exec_sql(m_session,
                          u"insert into described values (1, '', 1.5, null, 'ab'), "
                          u"(null, null, null, '', null)",
                          m_msg),
              RC_OK)
        << U8(Msg());
    // An ascending sort puts NULL last, so the row whose n is NULL is row 1.
    PgDataset* ds = pg_create_dataset(m_session, u"select * from described order by n", m_msg);
    ASSERT_NE(ds, nullptr) << U8(Msg());
    EXPECT_EQ(ds->result, nullptr);
    struct Column {
        const char* name;
        unsigned type;
        int size, mod;
    };
    // The server adds 4 to the declared length: varchar(12) gives 16 and char(5) gives 9. For
    // numeric(10,2) the precision sits above the low 16 bits and the scale in them: 10 * 65536 + 2
    // + 4 = 655366. A type declared without a limit has -1.
    const Column columns[] = {{"n", 23, 4, -1},
                              {"v", 1043, -1, 12 + 4},
                              {"d", 1700, -1, (10 << 16 | 2) + 4},
                              {"t", 25, -1, -1},
                              {"c", 1042, -1, 5 + 4}};
    ASSERT_EQ(pg_dataset_cols(ds), 5);
    for (int c = 0; c < 5; ++c) {
        SCOPED_TRACE(columns[c].name);
        EXPECT_EQ(U8(pg_dataset_col_name(ds, c)), columns[c].name);
        EXPECT_EQ(pg_dataset_col_type(ds, c), columns[c].type);
        EXPECT_EQ(pg_dataset_col_size(ds, c), columns[c].size);
        EXPECT_EQ(pg_dataset_col_mod(ds, c), columns[c].mod);
    }
    // Outside the record the modifier reads as "none" (-1), but the size reads as 0, because -1
    // would mean a variable length.
    EXPECT_EQ(pg_dataset_col_mod(ds, 5), -1);
    EXPECT_EQ(pg_dataset_col_size(ds, -1), 0);
    struct Cell {
        int row, col;
        const char16_t* text;
        int null;
    };
    // The texts are the server's output form: 1.5 gets the two decimals of its column, and 'ab' is
    // padded with blanks to five characters.
    const Cell cells[] = {{0, 0, u"1", 0},     {0, 1, u"", 0}, {0, 2, u"1.50", 0}, {0, 3, u"", 1},
                          {0, 4, u"ab   ", 0}, {1, 0, u"", 1}, {1, 1, u"", 1},     {1, 2, u"", 1},
                          {1, 3, u"", 0},      {1, 4, u"", 1}};
    for (const Cell& c : cells) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << " col " << c.col);
        EXPECT_EQ(std::u16string(pg_dataset_value(ds, c.row, c.col)), c.text);
        EXPECT_EQ(pg_dataset_is_null(ds, c.row, c.col), c.null);
    }
    pg_free_dataset(ds);
}

TEST_F(QueryTest, CommandThroughTheQueryFunctionGivesNoRecord) {
    ASSERT_TRUE(Login());
    ASSERT_EQ(pg_exec_sql(m_session, u"create temp table c (id int)", m_msg), RC_OK);
    // The pointer starts as a non-null dummy, so the null check below proves that the function
    // itself clears it for a statement without rows. It is never followed.
    PgDataset* ds = reinterpret_cast<PgDataset*>(1);
    EXPECT_EQ(pg_create_dataset_ex(m_session, u"insert into c values (1), (2)", m_msg, nullptr,
                                   nullptr, &ds),
              RC_OK);
    EXPECT_EQ(ds, nullptr);
    EXPECT_EQ(Msg(), u"2行処理されました。");
    // A statement the server refuses gives no record, and the server's own error text ends up in
    // the message.
    EXPECT_EQ(pg_create_dataset(m_session, u"selec", m_msg), nullptr);
    EXPECT_NE(U8(Msg()).find("syntax error"), std::string::npos) << U8(Msg());
}

TEST_F(QueryTest, ProgressWindowGetsRowCountAndDisplayText) {
    ASSERT_TRUE(Login());
    RecordingTarget window;
    PgDataset* ds = nullptr;
    ASSERT_EQ(pg_create_dataset_ex(m_session, u"select generate_series(1, 1000)", m_msg, nullptr,
                                   window.hwnd(), &ds),
              RC_OK);
    EXPECT_EQ(pg_dataset_rows(ds), 1000);
    pg_free_dataset(ds);
    // Without PQcurrentNtuples (a standard libpq) the loop reports nothing while it waits.
    std::vector<RecordingTarget::Message> got = window.Messages();
    // The final row count comes first and the display text after it; a window that relies on this
    // order sees the count before the record is shown.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_TRUE(got[0].posted);
    EXPECT_EQ(got[0].msg, WM_PROGRESS_ROWS);
    EXPECT_EQ(got[0].lp, 1000);
    EXPECT_TRUE(got[1].posted) << "a sent text would hold the query until the window answers";
    EXPECT_EQ(got[1].msg, WM_PROGRESS_TEXT);
    EXPECT_EQ(got[1].wp, 0u);
    EXPECT_EQ(got[1].text, u"検索結果表示中");
}

TEST_F(QueryTest, CancelFromAnotherThreadStopsALongQuery) {
    ASSERT_TRUE(Login());
    // The marker stands in an SQL comment: it changes nothing in the statement, but
    // pg_stat_activity shows it with the query text.
    QueryRun run(m_session, u"select pg_sleep(30) /* qv_cancel_probe */");
    run.Start();
    ASSERT_TRUE(WaitUntilRunning("qv_cancel_probe"));
    Clock::time_point asked = Clock::now();
    run.cancel = CANCEL_STATE_REQUESTED;
    run.Join();
    double seconds = std::chrono::duration<double>(run.end - asked).count();
    // Well short of the 30 s the statement sleeps: a 10 ms pass, the cancel request and the
    // drain, with room for a loaded machine.
    EXPECT_LT(seconds, 10.0);
    // The standard library keeps no rows of a cancelled query, so the cancel ends as an error
    // without a record. The shim tests below get RC_OK and a record for the same request.
    EXPECT_EQ(run.rc, RC_ERROR);
    EXPECT_EQ(run.ds, nullptr);
    EXPECT_EQ(std::u16string(run.msg), u"キャンセルされました。");
    // The session takes the next statement.
    PgDataset* ds = pg_create_dataset(m_session, u"select 'after'", m_msg);
    ASSERT_NE(ds, nullptr) << U8(Msg());
    EXPECT_EQ(std::u16string(pg_dataset_value(ds, 0, 0)), u"after");
    pg_free_dataset(ds);
}

TEST_F(QueryTest, WhileAskingTheLoopNeitherReadsNorReports) {
    ASSERT_TRUE(Login());
    RecordingTarget window;
    QueryRun run(m_session, u"select pg_sleep(0.2), 'asked'");
    run.progress = window.hwnd();
    // Set before Start, so that the loop finds the asking state at its first look and cannot read
    // the result before it.
    run.cancel = CANCEL_STATE_ASKING;
    Clock::time_point start = Clock::now();
    run.Start();
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    EXPECT_FALSE(run.done); // the result has long arrived, but nobody reads it
    EXPECT_TRUE(window.Messages().empty());
    run.cancel = CANCEL_STATE_NONE; // the user answered "go on"
    run.Join();
    // The clock was started before the worker and the pause lasted 1200 ms, so a shorter time
    // would mean that the run ended while the question was still open.
    EXPECT_GE(SecondsSince(start), 1.2);
    EXPECT_EQ(run.rc, RC_OK) << U8(run.msg);
    ASSERT_NE(run.ds, nullptr);
    EXPECT_EQ(std::u16string(pg_dataset_value(run.ds, 0, 1)), u"asked");

    // The first run is joined, so the session is free for a second one, which goes from asking
    // straight to a requested cancel.
    QueryRun stop(m_session, u"select pg_sleep(30) /* qv_asking_probe */");
    stop.cancel = CANCEL_STATE_ASKING;
    stop.Start();
    ASSERT_TRUE(WaitUntilRunning("qv_asking_probe"));
    stop.cancel = CANCEL_STATE_REQUESTED; // the user answered "stop"
    stop.Join();
    EXPECT_EQ(stop.rc, RC_ERROR);
    EXPECT_EQ(std::u16string(stop.msg), u"キャンセルされました。");
}

TEST_F(QueryTest, KilledBackendGivesAnErrorNotACrash) {
    ASSERT_TRUE(Login());
    PgDataset* pid = pg_create_dataset(m_session, u"select pg_backend_pid()", m_msg);
    ASSERT_NE(pid, nullptr);
    // The number is copied into a string before the record is freed, since the value belongs to
    // the record.
    std::string backend = U8(pg_dataset_value(pid, 0, 0));
    pg_free_dataset(pid);
    QueryRun run(m_session, u"select pg_sleep(30) /* qv_kill_probe */");
    run.Start();
    ASSERT_TRUE(WaitUntilRunning("qv_kill_probe"));
    // The kill has to come over another connection, as m_session is busy with the sleep. An empty
    // answer means that the command succeeded.
    EXPECT_EQ(QvTestExec("select pg_terminate_backend(" + backend + ")"), "");
    run.Join();
    EXPECT_EQ(run.rc, RC_ERROR);
    EXPECT_NE(run.msg[0], 0);
    // The connection is gone for good: a later statement on this session must come back with an
    // error and a text of its own.
    EXPECT_NE(pg_exec_sql(m_session, u"select 1", m_msg), RC_OK);
    EXPECT_NE(m_msg[0], 0);
}

TEST_F(QueryTest, SentQueryWaitedForByTheCaller) {
    ASSERT_TRUE(Login());
    ASSERT_EQ(pg_send_query(m_session, u"select 7", m_msg), RC_OK);
    PGresult* result = nullptr;
    ASSERT_EQ(pg_wait_query_result(m_session, &result, m_msg, nullptr, nullptr), RC_OK)
        << U8(Msg());
    PgDataset* ds = pg_alloc_dataset(m_msg);
    ASSERT_NE(ds, nullptr);
    // Hands the result to the record, which then answers for it: filling builds the cells and
    // clears it, so it must not be cleared here again.
    ds->result = result;
    ASSERT_EQ(pg_fill_dataset(ds), RC_OK);
    EXPECT_EQ(ds->result, nullptr) << "the filled record frees the result";
    EXPECT_EQ(std::u16string(pg_dataset_value(ds, 0, 0)), u"7");
    EXPECT_EQ(pg_dataset_col_type(ds, 0), 23u);
    pg_free_dataset(ds);

    // Parameters travel as text, and the cast in the statement turns "5" into a number.
    const WCHAR* values[] = {u"5"};
    ASSERT_EQ(pg_send_query_params(m_session, u"select $1::int * 2", 1, values, m_msg), RC_OK);
    ASSERT_EQ(pg_wait_query_result(m_session, &result, m_msg, nullptr, nullptr), RC_OK)
        << U8(Msg());
    EXPECT_EQ(pg_result_processed(result), 1);
    // No record took this result over, so the caller has to clear it.
    pg_clear_result(result);
}

// The same layer over a client library that can count rows received and keep the rows of a
// cancelled query (the shim counts reads of input in place of rows).
class ShimQueryTest : public PgClientTest {
protected:
    // Runs once before the first test of the suite and so before any login: no session is open
    // across the exchange. The library in use is released first, so that the shim is the one
    // loaded next.
    static void SetUpTestSuite() {
        PgClientTest::SetUpTestSuite();
        pg_free_library(nullptr);
        pg_init_library_at(U16(QV_PQ_SHIM).c_str(), nullptr);
    }
    static long ShimCount(const char* name) {
        // RTLD_NOLOAD gives a handle only if the shim is already in the process, so the count
        // comes from the very copy the client layer uses. A missing shim or symbol gives -1, which
        // no test takes for a count.
        void* shim = dlopen(QV_PQ_SHIM, RTLD_NOW | RTLD_NOLOAD);
        auto count = shim ? reinterpret_cast<long (*)()>(dlsym(shim, name)) : nullptr;
        long n = count ? count() : -1;
        // A successful dlopen adds a reference even with RTLD_NOLOAD; without this the shim would
        // stay loaded after the layer releases it.
        if (shim)
            dlclose(shim);
        return n;
    }
    // Works like ShimCount, but this counter returns an int, and a function must be called through
    // a pointer of its own type.
    static int Reads() {
        void* shim = dlopen(QV_PQ_SHIM, RTLD_NOW | RTLD_NOLOAD);
        auto reads = shim ? reinterpret_cast<int (*)()>(dlsym(shim, "QvShimReads")) : nullptr;
        int n = reads ? reads() : -1;
        if (shim)
            dlclose(shim);
        return n;
    }
};

std::atomic<ULONGLONG> g_fakeClock{1000};
// Adding to an atomic gives the new value, so the first look reads 1030, the next 1060.
ULONGLONG SteppingClock() {
    return g_fakeClock += 30;
} // 30 ms further on each look

// Rows are reported once per 50 reads and only when more than 50 ms passed: with a clock that
// moves 30 ms per look, every second check reports, that is once per 100 reads.
TEST_F(ShimQueryTest, ProgressIsThrottledByReadsAndTime) {
    ASSERT_TRUE(Login());
    RecordingTarget window;
    SetTickCountHook(SteppingClock);
    PgDataset* ds = nullptr;
    int rc =
        pg_create_dataset_ex(m_session, u"select repeat('x', 2000) from generate_series(1, 30000)",
                             m_msg, nullptr, window.hwnd(), &ds);
    // Removed before the first assertion, since a failing ASSERT leaves the test at once and the
    // false clock would stay on for later tests.
    SetTickCountHook(nullptr);
    ASSERT_EQ(rc, RC_OK) << U8(Msg());
    EXPECT_EQ(pg_dataset_rows(ds), 30000);
    pg_free_dataset(ds);
    std::vector<RecordingTarget::Message> got = window.Messages();
    // Four messages are the least that let the loop below compare something: two throttled counts,
    // the final count and the display text.
    ASSERT_GE(got.size(), 4u) << "the query should need hundreds of reads";
    EXPECT_EQ(got.back().msg, WM_PROGRESS_TEXT);
    const RecordingTarget::Message& final = got[got.size() - 2];
    EXPECT_EQ(final.msg, WM_PROGRESS_ROWS);
    EXPECT_EQ(final.lp, 30000);
    // Leaves out the last two messages. The throttled counts are the shim's reads, so neighbours
    // differ by 100, while the final count is the true number of rows.
    for (size_t i = 1; i + 2 < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(got[i].posted);
        EXPECT_EQ(got[i].msg, WM_PROGRESS_ROWS);
        EXPECT_EQ(got[i].lp - got[i - 1].lp, 100);
    }
}

TEST_F(ShimQueryTest, WhileAskingNothingIsRead) {
    ASSERT_TRUE(Login());
    RecordingTarget window;
    QueryRun run(m_session, u"select pg_sleep(0.2), repeat('y', 100000)");
    run.progress = window.hwnd();
    run.cancel = CANCEL_STATE_ASKING;
    // Login has already caused reads, so the test compares with this count and not with zero. A
    // negative value would mean that the shim is not the library in use.
    int before = Reads();
    ASSERT_GE(before, 0);
    run.Start();
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    EXPECT_EQ(Reads(), before);
    EXPECT_TRUE(window.Messages().empty());
    run.cancel = CANCEL_STATE_NONE;
    run.Join();
    EXPECT_EQ(run.rc, RC_OK) << U8(run.msg);
    EXPECT_GT(Reads(), before);
}

TEST_F(ShimQueryTest, RowsKeptAfterACancelBecomeTheRecord) {
    ASSERT_TRUE(Login());
    QueryRun run(m_session, u"select pg_sleep(30) /* qv_kept_probe */");
    run.Start();
    ASSERT_TRUE(WaitUntilRunning("qv_kept_probe"));
    run.cancel = CANCEL_STATE_REQUESTED;
    run.Join();
    // A cancel that leaves rows is a success with a record; only the message still tells that the
    // query was stopped.
    EXPECT_EQ(run.rc, RC_OK);
    EXPECT_EQ(std::u16string(run.msg), u"キャンセルされました。");
    ASSERT_NE(run.ds, nullptr);
    ASSERT_EQ(pg_dataset_rows(run.ds), 2);
    EXPECT_EQ(std::u16string(pg_dataset_value(run.ds, 1, 0)), u"行2");
    EXPECT_EQ(pg_dataset_col_type(run.ds, 0), 25u);
    EXPECT_EQ(run.ds->result, nullptr);
    EXPECT_EQ(pg_exec_sql(m_session, u"select 1", m_msg), RC_OK) << U8(Msg());
}

// Every result the layer took from the library is cleared by the time the records are freed:
// after a fetch, a failed fetch, and a cancelled one (the library then keeps some rows).
TEST_F(ShimQueryTest, FetchesLeaveNoResultBehind) {
    ASSERT_TRUE(Login());
    // The count must start at zero, or a result left over from login or an earlier test would be
    // blamed on the fetches below.
    ASSERT_EQ(ShimCount("QvShimLiveResults"), 0);
    PgDataset* ds =
        pg_create_dataset(m_session, u"select g, 'x' || g from generate_series(1, 5000) g", m_msg);
    ASSERT_NE(ds, nullptr) << U8(Msg());
    EXPECT_EQ(pg_dataset_rows(ds), 5000);
    EXPECT_EQ(ShimCount("QvShimLiveResults"), 0) << "the built record holds no result";
    pg_free_dataset(ds);

    // The divisor is zero at g = 300, so the statement fails after 299 good rows and not at its
    // start.
    EXPECT_EQ(
        pg_create_dataset(m_session, u"select 1 / (g - 300) from generate_series(1, 500) g", m_msg),
        nullptr);
    EXPECT_EQ(ShimCount("QvShimLiveResults"), 0) << "a failing fetch frees the rows it had";

    QueryRun run(m_session, u"select pg_sleep(30) /* qv_leak_probe */");
    run.Start();
    ASSERT_TRUE(WaitUntilRunning("qv_leak_probe"));
    run.cancel = CANCEL_STATE_REQUESTED;
    run.Join();
    ASSERT_NE(run.ds, nullptr);
    EXPECT_EQ(ShimCount("QvShimLiveResults"), 0) << "a cancelled fetch";
    // Freed by hand so that the last count is taken with the record gone; the null then keeps the
    // destructor of the run from freeing it again.
    pg_free_dataset(run.ds);
    run.ds = nullptr;
    EXPECT_EQ(ShimCount("QvShimLiveResults"), 0);
}

} // namespace
