// Sessions and statements against the test server: login, transactions with auto-begin,
// statement messages and row counts, parameters, and failures of the login and the cancel.
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/base/threads.h"
#include "tests/pgclient/fake_pg_server.h"
#include "tests/pgclient/pg_test_util.h"
#include "tests/support/temp_dir.h"

// Drives the client layer through login, statements, transactions and failures. The SessionTest
// cases use a real server: Login() puts a session in m_session, each later call leaves its text in
// m_msg, and Msg() reads that text, so a message has to be checked before the next call that is
// given m_msg. The two FakeServerSessionTest cases need a server that misbehaves on purpose; they
// stand outside the fixture, so they load and free the library and end their sessions themselves.
const char* const kPgClientTestDatabase = "qv_pgclient_session";

namespace {

using Clock = std::chrono::steady_clock;

class SessionTest : public PgClientTest {
protected:
    // True when the session is inside a transaction block (a savepoint needs one).
    bool InTransaction() {
        // A buffer of its own, so that probing leaves the message in m_msg as it was.
        WCHAR msg[PG_MESSAGE_CAPACITY];
        // The server refuses a savepoint outside a transaction block, and also inside an aborted
        // one, so both read as false. A savepoint that succeeds stays until that transaction ends.
        return pg_exec_sql(m_session, u"savepoint qv_probe", msg) == RC_OK;
    }
};

TEST_F(SessionTest, LoginFillsTheSessionRecord) {
    ASSERT_TRUE(Login());
    std::vector<std::string> rows;
    ASSERT_EQ(QvTestExec("show server_version_num", &rows), "");
    // Both sides are the server's one-number form of its version, so they compare as integers.
    EXPECT_EQ(pg_server_version(m_session), std::stoi(rows.at(0)));
    EXPECT_EQ(pg_column_comments(m_session), 1);
    EXPECT_EQ(pg_session_dbname(m_session), std::u16string(u"qv_pgclient_session"));
    EXPECT_FALSE(std::u16string(pg_session_user(m_session)).empty());
    EXPECT_FALSE(std::u16string(pg_session_port(m_session)).empty());
    EXPECT_EQ(pg_is_ssl(m_session), 0);
    // Login alone leaves this at 0; pg_trans_start is what turns it to 1.
    EXPECT_EQ(m_session->auto_begin, 0);
    WCHAR value[64];
    EXPECT_EQ(pg_parameter_status(m_session, u"client_encoding", value, 64), 1);
    EXPECT_EQ(std::u16string(value), u"UNICODE"); // as the login set it
    EXPECT_EQ(pg_parameter_status(m_session, u"standard_conforming_strings", value, 64), 1);
    EXPECT_EQ(std::u16string(value), u"on");
    EXPECT_EQ(pg_parameter_status(m_session, u"no_such_parameter", value, 64), 0);
}

TEST_F(SessionTest, FailedLoginGivesTheLibraryText) {
    // A host that begins with a slash names a socket directory, so the failure needs no network or
    // name lookup.
    PgSession* s = pg_login(u"host=/nonexistent/qvsocket port=1 connect_timeout=2", m_msg);
    EXPECT_EQ(s, nullptr);
    std::u16string msg = Msg(), prefix = u"ログインできませんでした。\n";
    // There must be text after the prefix; this also stops the test before a shorter message is
    // taken apart.
    ASSERT_GT(msg.size(), prefix.size());
    EXPECT_EQ(msg.substr(0, prefix.size()), prefix);
    EXPECT_NE(U8(msg).find("/nonexistent/qvsocket"), std::string::npos) << U8(msg);
}

// A cut at 500 bytes would drop whatever came last, such as sslmode.
TEST_F(SessionTest, LongConnectionStringIsUsedWhole) {
    // Blanks between options mean nothing to libpq, so the 700 of them only push the last option
    // far beyond byte 500. Losing that option would not fail the login, which is why the server
    // itself is asked for the name below.
    std::string conn = s_conn + std::string(700, ' ') + " application_name=qv_tail_option";
    m_session = pg_login(U16(conn).c_str(), m_msg);
    ASSERT_NE(m_session, nullptr) << U8(Msg());
    PgDataset* ds = pg_create_dataset(m_session, u"show application_name", m_msg);
    ASSERT_NE(ds, nullptr) << U8(Msg());
    EXPECT_EQ(std::u16string(pg_dataset_value(ds, 0, 0)), u"qv_tail_option");
    pg_free_dataset(ds);
}

TEST_F(SessionTest, StatementMessagesAndProcessedRows) {
    ASSERT_TRUE(Login());
    ASSERT_EQ(pg_exec_sql(m_session, u"create temp table t (id int, v text)", m_msg), RC_OK)
        << U8(Msg());
    // The cases run in order on one table and build on each other: three rows go in, id 99 matches
    // none, the next update touches all three, and the delete takes one. Commands without a row
    // count give the general message and -1, which keeps them apart from a statement that touched
    // 0 rows.
    struct Case {
        const char16_t* sql;
        const char16_t* message;
        long long processed;
    };
    // clang-format off
    const Case cases[] = {
        {u"insert into t values (1, 'a'), (2, 'b'), (3, 'c')", u"3行処理されました。",  3},
        {u"update t set v = 'x' where id = 99",                u"0行処理されました。",  0},
        {u"update t set v = 'y'",                              u"3行処理されました。",  3},
        {u"delete from t where id = 2",                        u"1行処理されました。",  1},
        {u"begin",                                             u"SQLが実行されました。", -1},
        {u"rollback",                                          u"SQLが実行されました。", -1},
        {u"set datestyle to 'ISO'",                            u"SQLが実行されました。", -1},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.sql));
        // 42 is no expected result, so a call that left the variable unwritten would show.
        long long processed = 42;
        EXPECT_EQ(pg_exec_sql(m_session, c.sql, m_msg, &processed), RC_OK) << U8(Msg());
        EXPECT_EQ(Msg(), c.message);
        EXPECT_EQ(processed, c.processed);
    }
}

TEST_F(SessionTest, SyntaxErrorGivesServerTextAndSessionGoesOn) {
    ASSERT_TRUE(Login());
    long long processed = 42;
    EXPECT_EQ(pg_exec_sql(m_session, u"selec 1", m_msg, &processed), RC_ERROR);
    EXPECT_NE(U8(Msg()).find("syntax error"), std::string::npos) << U8(Msg());
    // A failed statement sets the count to -1 too, instead of leaving the caller's 42.
    EXPECT_EQ(processed, -1);
    EXPECT_EQ(pg_exec_sql(m_session, u"select 1", m_msg), RC_OK);
    // The one row a select returns counts as processed.
    EXPECT_EQ(Msg(), u"1行処理されました。");
}

TEST_F(SessionTest, FailureOfALaterStatementInOneTextIsReported) {
    ASSERT_TRUE(Login());
    // The first statement succeeds, so a layer that looked only at the first result would report
    // success.
    EXPECT_EQ(pg_exec_sql(m_session, u"select 1; select 1/0", m_msg), RC_ERROR);
    EXPECT_NE(U8(Msg()).find("division by zero"), std::string::npos) << U8(Msg());
    EXPECT_EQ(pg_exec_sql(m_session, u"select 1", m_msg), RC_OK);
}

// A copy result repeats for as long as the copy runs: the layer refuses it instead of draining
// for ever.
TEST_F(SessionTest, CopyIsRefusedWithoutHanging) {
    // The shapes differ in where the copy turns up: data going out, data awaited from the client,
    // and a copy that follows an ordinary result.
    const char16_t* statements[] = {u"copy (select 1) to stdout", u"copy copy_probe from stdin",
                                    u"select 1; copy (select 2) to stdout"};
    ASSERT_TRUE(Login());
    // An ordinary table, because a temporary one would vanish with the session that the next
    // Login() replaces. Without the table, the copy from stdin would fail with another error
    // before any copy began.
    ASSERT_EQ(pg_exec_sql(m_session, u"create table copy_probe (id int)", m_msg), RC_OK);
    for (const char16_t* sql : statements) {
        SCOPED_TRACE(U8(sql));
        // Every attempt gets a new session, so nothing here depends on the state a refused copy
        // leaves behind.
        ASSERT_TRUE(Login());
        EXPECT_EQ(pg_exec_sql(m_session, sql, m_msg), RC_ERROR);
        EXPECT_EQ(Msg(), u"COPY is not supported.");
        ASSERT_TRUE(Login());
        EXPECT_EQ(pg_create_dataset(m_session, sql, m_msg), nullptr);
        EXPECT_EQ(Msg(), u"COPY is not supported.");
    }
}

TEST_F(SessionTest, CommitAndRollbackBeginAgainOnlyAfterTransStart) {
    ASSERT_TRUE(Login());
    // This transaction is begun by hand with auto_begin still 0, so the commit ends it and opens
    // no other.
    ASSERT_EQ(pg_exec_sql(m_session, u"begin", m_msg), RC_OK);
    EXPECT_EQ(pg_commit(m_session, m_msg), RC_OK);
    EXPECT_FALSE(InTransaction());
    ASSERT_EQ(pg_exec_sql(m_session, u"begin", m_msg), RC_OK);
    EXPECT_EQ(pg_rollback(m_session, m_msg), RC_OK);
    EXPECT_FALSE(InTransaction());

    // From here on the commit and the rollback each end one transaction and begin the next, so the
    // probe succeeds after both.
    ASSERT_EQ(pg_trans_start(m_session, m_msg), RC_OK) << U8(Msg());
    EXPECT_EQ(m_session->auto_begin, 1);
    EXPECT_TRUE(InTransaction());
    EXPECT_EQ(pg_commit(m_session, m_msg), RC_OK);
    EXPECT_TRUE(InTransaction());
    EXPECT_EQ(pg_rollback(m_session, m_msg), RC_OK);
    EXPECT_TRUE(InTransaction());
}

TEST_F(SessionTest, CommitOfAnAbortedTransactionFails) {
    ASSERT_TRUE(Login());
    // Created before pg_trans_start, so the table is already committed and outlives the rollback
    // of the insert.
    ASSERT_EQ(pg_exec_sql(m_session, u"create table commit_probe (id int)", m_msg), RC_OK);
    ASSERT_EQ(pg_trans_start(m_session, m_msg), RC_OK);
    ASSERT_EQ(pg_exec_sql(m_session, u"insert into commit_probe values (1)", m_msg), RC_OK);
    EXPECT_EQ(pg_exec_sql(m_session, u"select 1/0", m_msg), RC_ERROR);
    // PostgreSQL answers a commit of an aborted transaction with the command tag ROLLBACK and no
    // error. The layer has to turn that into a failure, or the caller would believe the insert was
    // stored.
    EXPECT_EQ(pg_commit(m_session, m_msg), RC_ERROR);
    EXPECT_NE(U8(Msg()).find("ROLLBACK"), std::string::npos) << U8(Msg());
    EXPECT_TRUE(InTransaction()); // the next transaction has begun
    std::vector<std::string> rows;
    // Counted through s_conn and not through m_session, whose new transaction is open by now.
    ASSERT_EQ(QvTestExec("select count(*) from commit_probe", &rows, s_conn), "");
    EXPECT_EQ(rows.at(0), "0");
}

TEST_F(SessionTest, AFailedStatementIsToldUntilTheRollback) {
    ASSERT_TRUE(Login());
    ASSERT_EQ(pg_trans_start(m_session, m_msg), RC_OK);
    EXPECT_EQ(pg_transaction_failed(m_session), 0);
    EXPECT_EQ(pg_exec_sql(m_session, u"select 1/0", m_msg), RC_ERROR);
    // The flag follows the transaction and not the last call: it is 1 after the error and 0 once
    // the rollback has ended the aborted transaction. Without a session the answer is 0.
    EXPECT_EQ(pg_transaction_failed(m_session), 1);
    ASSERT_EQ(pg_rollback(m_session, m_msg), RC_OK);
    EXPECT_EQ(pg_transaction_failed(m_session), 0);
    EXPECT_EQ(pg_transaction_failed(nullptr), 0);
}

// A TCP session asks for keepalives, so that a silent peer is noticed within a minute; the
// caller's own keepalive settings win.
TEST_F(SessionTest, TcpSessionsAskForKeepalives) {
    // The added blank lets the search find the port even when it is the first option.
    std::string conn = " " + s_conn;
    size_t at = conn.find(" port=");
    ASSERT_NE(at, std::string::npos) << s_conn;
    // The value starts 6 characters after the match, the length of " port=". In " port=5433
    // dbname=x" the match is at 0 and the next blank at 10, so 10 - 0 - 6 = 4 characters are
    // taken. With the port last, no blank is found and substr stops at the end of the string.
    std::string port = conn.substr(at + 6, conn.find(' ', at + 6) - at - 6);
    // libpq lets a later option override an earlier one of the same name, so the added host
    // replaces a socket directory and forces TCP.
    std::string tcp = s_conn + " host=127.0.0.1 port=" + port;
    struct Row {
        const char* name;
        std::string extra;
        int keepalive, idle, interval, count;
    };
    // The program's values give 20 + 10 * 4 = 60 seconds, just within the bound checked below. A
    // caller who sets only the idle time keeps the other two: 7 + 10 * 4 = 47. The -1 entries are
    // not compared, since the timings are read only with keepalives on.
    const Row rows[] = {
        {"the program's keepalives", "", 1, 20, 10, 4},
        {"the caller's own settings", " keepalives_idle=7", 1, 7, 10, 4},
        {"keepalives switched off", " keepalives=0", 0, -1, -1, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PgSession* s = pg_login(U16(tcp + row.extra).c_str(), m_msg);
        ASSERT_NE(s, nullptr) << U8(Msg());
        int fd = PQsocket(s->connection);
        // Starting at -1 makes a timing that could not be read fail its comparison.
        int on = -1, idle = -1, interval = -1, count = -1;
        socklen_t len = sizeof(int);
        ASSERT_EQ(getsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, &len), 0);
        EXPECT_EQ(on != 0, row.keepalive != 0);
        if (row.keepalive) {
            getsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, &len);
            getsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, &len);
            getsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, &len);
            EXPECT_EQ(idle, row.idle);
            EXPECT_EQ(interval, row.interval);
            EXPECT_EQ(count, row.count);
            EXPECT_LE(idle + interval * count, 60) << "a dead peer is noticed within a minute";
        }
        pg_logout(s);
    }
}

TEST_F(SessionTest, ParametersCarryValuesOutsideTheStatement) {
    ASSERT_TRUE(Login());
    ASSERT_EQ(pg_exec_sql(m_session, u"create temp table p (id int, v text)", m_msg), RC_OK);
    // Quotes, a semicolon and a comment mark would end the literal or run the drop if the value
    // were pasted into the statement. It has to come back unchanged.
    const WCHAR* values[] = {u"1", u"it's \"quoted\"; drop table p; --"};
    long long processed = 0;
    EXPECT_EQ(pg_exec_sql_params(m_session, u"insert into p values ($1, $2)", 2, values, m_msg,
                                 &processed),
              RC_OK)
        << U8(Msg());
    EXPECT_EQ(processed, 1);
    // A null pointer in the array stands for SQL null, not for an empty text.
    const WCHAR* nullValue[] = {u"2", nullptr};
    EXPECT_EQ(pg_exec_sql_params(m_session, u"insert into p values ($1, $2)", 2, nullValue, m_msg),
              RC_OK);
    const WCHAR* key[] = {u"1"};
    // Moving id 1 to 3 puts this row behind id 2, so in the ordered result below row 0 is the null
    // one and row 1 holds the quoted text.
    EXPECT_EQ(pg_exec_sql_params(m_session, u"update p set id = 3 where id = $1", 1, key, m_msg,
                                 &processed),
              RC_OK);
    EXPECT_EQ(processed, 1);
    PgDataset* ds = pg_create_dataset(m_session, u"select v, v is null from p order by id", m_msg);
    ASSERT_NE(ds, nullptr) << U8(Msg());
    ASSERT_EQ(pg_dataset_rows(ds), 2);
    EXPECT_EQ(std::u16string(pg_dataset_value(ds, 0, 1)), u"t");
    EXPECT_EQ(std::u16string(pg_dataset_value(ds, 1, 0)), values[1]);
    pg_free_dataset(ds);
    // Statements with parameters go by the extended protocol, which takes a single command in each
    // text.
    EXPECT_EQ(pg_exec_sql_params(m_session, u"select 1; select 2", 0, nullptr, m_msg), RC_ERROR);
}

// A long server message is cut on character boundaries, so it is shortened, never lost or garbled.
TEST_F(SessionTest, LongJapaneseErrorTextIsCutOnCharacterBoundaries) {
    ASSERT_TRUE(Login());
    struct Case {
        const char* name;
        const char16_t* repeated;
    };
    // Repeated 1500 times, each text is 3000 UTF-16 units long, more than the 1999 allowed below,
    // so both must be cut. In UTF-8 the characters take three and four bytes, so a cut at a plain
    // byte count could fall inside one.
    const Case cases[] = {{"three-byte characters", u"日本"}, {"surrogate pairs", u"𠮷"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::u16string sql = u"do $$ begin raise exception '%', repeat('" +
                             std::u16string(c.repeated) + u"', 1500); end $$";
        EXPECT_EQ(pg_exec_sql(m_session, sql.c_str(), m_msg), RC_ERROR);
        std::u16string msg = Msg();
        EXPECT_EQ(msg.rfind(u"ERROR:", 0), 0u) << U8(msg);
        EXPECT_GT(msg.size(), 1000u);
        EXPECT_LE(msg.size(), 1999u);
        // U+FFFD is what a conversion puts in place of a broken byte sequence.
        EXPECT_EQ(msg.find(u'\uFFFD'), std::u16string::npos);
        // The range holds the first halves of surrogate pairs; one at the very end would have lost
        // its second half.
        EXPECT_FALSE(msg.back() >= 0xD800 && msg.back() <= 0xDBFF) << "a pair was split";
        EXPECT_NE(msg.find(c.repeated), std::u16string::npos);
    }
}

// The system keeps no log: the notices of a transaction start never reach standard error.
TEST_F(SessionTest, NoticesAreNotPrintedToStandardError) {
    ASSERT_TRUE(Login());
    std::fflush(stderr);
    TestTempDir dir("qv-pgclient-stderr");
    ASSERT_TRUE(dir.Ok());
    int capture = open(dir.File("stderr").c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(capture, 0);
    // Kept so that standard error can be put back. Descriptor 2 itself is redirected, which also
    // catches what a library writes without this program's stderr stream.
    int saved = dup(2);
    dup2(capture, 2);
    // The checks up to the restore are EXPECT and not ASSERT: an early return would leave standard
    // error redirected for the tests that follow.
    EXPECT_EQ(pg_exec_sql(m_session, u"rollback", m_msg), RC_OK); // WARNING: no transaction
    EXPECT_EQ(pg_trans_start(m_session, m_msg), RC_OK);
    EXPECT_EQ(pg_exec_sql(m_session, u"do $$ begin raise notice 'qv notice'; end $$", m_msg),
              RC_OK);
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    off_t size = lseek(capture, 0, SEEK_END);
    close(capture);
    EXPECT_EQ(size, 0);
}

// The socket wait uses poll(): a descriptor number above what select() can hold is fine.
TEST_F(SessionTest, SocketAboveDescriptor1023IsWaitedOn) {
    rlimit lim{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &lim), 0);
    // The soft limit is raised only where the hard limit allows it; otherwise the assertion below
    // ends the test.
    if (lim.rlim_cur < 1200 && lim.rlim_max >= 1200) {
        lim.rlim_cur = 1200;
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lim), 0);
    }
    ASSERT_GE(lim.rlim_cur, 1200u) << "the descriptor limit is too low for this test";
    std::vector<int> filler;
    // open() hands out the lowest free number, so this occupies every number below 1100 and the
    // login's socket must land above them.
    for (int fd = open("/dev/null", O_RDONLY); fd >= 0 && fd < 1100;
         fd = open("/dev/null", O_RDONLY))
        filler.push_back(fd);
    ASSERT_TRUE(Login());
    EXPECT_GT(PQsocket(m_session->connection), 1023); // the fixture links libpq: a test-only look
    // The socket keeps its high number after the fillers are closed.
    for (int fd : filler)
        close(fd);
    // The short sleep delays the answer, so the layer really has to wait on the socket.
    PgDataset* ds = pg_create_dataset(m_session, u"select pg_sleep(0.05), 'high'", m_msg);
    ASSERT_NE(ds, nullptr) << U8(Msg());
    EXPECT_EQ(std::u16string(pg_dataset_value(ds, 0, 1)), u"high");
    pg_free_dataset(ds);
}

// Without a UTF-8 client encoding every text would be read and written back corrupted.
TEST(FakeServerSessionTest, RefusedClientEncodingFailsTheLogin) {
    ASSERT_EQ(pg_init_library(nullptr), RC_OK);
    // Built with true here, while the cancel test below passes false and gets its login.
    FakePgServer server(true);
    WCHAR msg[PG_MESSAGE_CAPACITY] = {};
    PgSession* s = pg_login(U16(server.ConnString()).c_str(), msg);
    EXPECT_EQ(s, nullptr);
    std::string text = U8(msg);
    EXPECT_EQ(text.rfind("ログインできませんでした。\n", 0), 0u) << text;
    EXPECT_NE(text.find("client_encoding"), std::string::npos) << text;
    pg_logout(s);
    pg_free_library(nullptr);
}

// The program's clock running 25 times as fast as the real one, from the moment it is set.
Clock::time_point g_fastClockStart;
// Counts from 1000000 at g_fastClockStart: after 200 real milliseconds it gives 1000000 + 200 * 25
// = 1005000. The start must therefore be set before the hook is installed.
ULONGLONG FastClock() {
    auto real =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - g_fastClockStart);
    return 1000000 + ULONGLONG(real.count()) * 25;
}

// After a cancel the server's answer is awaited for a bounded time only; then the session is
// given up as lost instead of hanging the program. The program's clock runs fast here, so that
// the bound passes in a 25th of its time.
TEST(FakeServerSessionTest, CancelThatIsNeverAnsweredLosesTheSession) {
    ASSERT_EQ(pg_init_library(nullptr), RC_OK);
    FakePgServer server(false);
    WCHAR msg[PG_MESSAGE_CAPACITY] = {};
    PgSession* s = pg_login(U16(server.ConnString()).c_str(), msg);
    ASSERT_NE(s, nullptr) << U8(msg);
    CancelState cancel{CANCEL_STATE_NONE};
    std::thread canceller([&] {
        // The delay gives the query time to be sent and waited on, so the cancel meets a running
        // statement.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        cancel = CANCEL_STATE_REQUESTED;
    });
    PgDataset* ds = nullptr;
    g_fastClockStart = Clock::now();
    SetTickCountHook(FastClock);
    int rc = pg_create_dataset_ex(s, u"select hang", msg, &cancel, nullptr, &ds);
    // Read while the hook is still in place; afterwards the tick count is no longer this clock's
    // and subtracting its start would mean nothing.
    const ULONGLONG waited = GetTickCount64() - 1000000; // on the program's clock
    SetTickCountHook(nullptr);
    // The thread writes to cancel by reference, so it must end before that variable goes out of
    // scope.
    canceller.join();
    EXPECT_EQ(rc, RC_ERROR);
    EXPECT_EQ(ds, nullptr);
    EXPECT_EQ(std::u16string(msg), u"キャンセルされました。");
    // One request only, however long the wait for the answer goes on.
    EXPECT_EQ(server.CancelRequests(), 1);
    EXPECT_GE(waited, ULONGLONG(PG_CANCEL_DRAIN_IDLE_MS)) << "gave up before the bound";
    EXPECT_NE(pg_exec_sql(s, u"select 1", msg), RC_OK); // lost, and says so
    EXPECT_NE(msg[0], 0);
    // A lost session still has its record, which the logout has to release.
    pg_logout(s);
    pg_free_library(nullptr);
}

} // namespace
