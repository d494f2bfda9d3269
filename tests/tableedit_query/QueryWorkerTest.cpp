// The query worker driven directly: its reports, a second statement refused, cancel and the
// open cancel question.
#include <gtest/gtest.h>

#include <thread>

#include "platform/base/threads.h"
#include "tableedit/catalog_query.h"
#include "tableedit/query_worker.h"
#include "tableedit/sql_text.h"
#include "tests/tableedit_query/QueryTestSupport.h"

// Runs QueryThreadProc on the test's own thread, or through Start on a second one, and checks the
// result code, the rows, the message text and the recorded window messages. Prepare has to fill
// m_param before each run, and after Start the results may be read only once Join has returned. A
// second connection watches the server's activity list to tell when a statement is really running.
// One test calls LockRowsBounded directly instead of the worker.
const char* const kQueryTestDatabase = "qv_qry_worker_test";

class QueryWorkerTest : public QueryDbTest {
protected:
    void TearDown() override {
        pg_free_dataset(m_param.result);
        QueryDbTest::TearDown();
    }
    // The worker writes its message into m_msg, where MsgText reads it. The cancel word and the
    // window must outlive the run; both may be null. An earlier result is not cleared here, so a
    // test that runs several successful queries frees it first.
    void Prepare(const WCHAR* statement, CancelState* cancel, HWND progress) {
        m_param.session = m_session;
        m_param.statement = statement;
        m_param.errorText = m_msg;
        m_param.cancel = cancel;
        m_param.progressWnd = progress;
    }
    // Runs the worker on a thread of its own, as the progress dialog does.
    HANDLE Start() {
        // _beginthreadex returns 0 on failure, which the null check catches. The suspended thread
        // runs nothing before ResumeThread.
        HANDLE h = reinterpret_cast<HANDLE>(
            _beginthreadex(nullptr, 0, QueryThreadProc, &m_param, CREATE_SUSPENDED, nullptr));
        EXPECT_NE(h, nullptr);
        ResumeThread(h);
        return h;
    }
    void Join(HANDLE h) {
        WaitForSingleObject(h, INFINITE);
        CloseHandle(h);
    }
    // Waits until the server shows a statement of this text running.
    bool WaitRunning(const std::string& like) {
        // 500 tries with 10 ms between them: gives up after five seconds plus the time of the
        // queries.
        for (int i = 0; i < 500; ++i) {
            // This query is itself active and contains the pattern. It does not match itself as
            // long as the pattern starts with the sought statement's own first words and not with
            // a percent sign.
            auto rows = Rows("select count(*) from pg_stat_activity where state = 'active' and "
                             "query like '" +
                             like + "'");
            if (!rows.empty() && rows[0] != "0")
                return true;
            Sleep(10);
        }
        return false;
    }
    QueryThreadParam m_param;
};

TEST_F(QueryWorkerTest, ReportsStartConversionAndEndToTheProgressWindow) {
    Exec("drop schema if exists qw1 cascade; create schema qw1;"
         "create table qw1.t (k int primary key); insert into qw1.t values (1), (2), (3);");
    RecordingProgress progress;
    CancelState cancel{CANCEL_STATE_NONE};
    Prepare(u"select a.\"k\" \nfrom \"qw1\".\"t\" a \n", &cancel, progress.hwnd());
    EXPECT_EQ(QueryThreadProc(&m_param), unsigned(RC_OK));
    EXPECT_EQ(m_param.resultCode, RC_OK);
    ASSERT_NE(m_param.result, nullptr);
    EXPECT_EQ(pg_dataset_rows(m_param.result), 3);
    EXPECT_EQ(MsgText(), "3件選択されました。");
    std::vector<std::u16string> texts;
    for (const auto& m : progress.Messages())
        if (m.msg == WM_PROGRESS_TEXT)
            texts.push_back(m.text);
    EXPECT_EQ(texts, (std::vector<std::u16string>{u"SQL実行中", u"検索結果表示中"}));
    auto all = progress.Messages();
    // Guards the size minus 2 index below, which would wrap around on a shorter list.
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(all[all.size() - 2].msg, WM_PROGRESS_ENABLE_CANCEL);
    EXPECT_EQ(all[all.size() - 2].wp, 0u);
    EXPECT_EQ(all.back().msg, WM_PROGRESS_DONE);
    EXPECT_EQ(all.back().wp, WPARAM(RC_OK));
    // A sent report would hold the worker (and the statement) until the window had answered.
    for (const auto& m : all) {
        SCOPED_TRACE(m.msg);
        EXPECT_TRUE(m.posted);
    }
}

// The statement is on the server while the progress window has not yet taken a single report
// (its thread is busy, as while the dialog is created, shown and painted).
TEST_F(QueryWorkerTest, StatementRunsBeforeTheProgressWindowAnswers) {
    RecordingProgress progress;
    progress.SetBusy(true);
    CancelState cancel{CANCEL_STATE_NONE};
    // The comment inside the statement makes its text unique in the activity list, and the 0.3 s
    // gives the polling time to catch it.
    Prepare(u"select pg_sleep(0.3) /* qw_at_once */", &cancel, progress.hwnd());
    HANDLE h = Start();
    // A worker that sent its first report would be stuck in DeliverSend, the statement would not
    // start, and this wait would run out.
    EXPECT_TRUE(WaitRunning("select pg_sleep(0.3) /* qw_at_once%"));
    // Posts are recorded even while the window is busy, so zero means that the statement has not
    // ended yet.
    EXPECT_EQ(progress.Count(WM_PROGRESS_DONE), 0);
    progress.SetBusy(false);
    Join(h);
    EXPECT_EQ(m_param.resultCode, RC_OK) << MsgText();
    EXPECT_EQ(progress.Count(WM_PROGRESS_DONE), 1);
}

TEST_F(QueryWorkerTest, WhereTextCannotRunASecondStatement) {
    Exec("drop schema if exists qw2 cascade; create schema qw2;"
         "create table qw2.t (k int primary key); insert into qw2.t values (1), (2);");
    PgDataset* keys = CreateKeyColumnList(m_session, u"t", u"qw2", m_msg);
    ASSERT_NE(keys, nullptr) << MsgText();
    // The second text ends in a comment mark, which would hide anything appended on the same line;
    // the third has no condition at all.
    const WCHAR* wheres[] = {u"where true; delete from qw2.t", u"where true; delete from qw2.t; --",
                             u"; delete from qw2.t"};
    for (const WCHAR* where : wheres) {
        for (int lock = 0; lock <= 1; ++lock) {
            SCOPED_TRACE(U8(where) + (lock ? " locked" : ""));
            QueryChoice choice;
            choice.tableText = MakeTableText(u"qw2", u"t");
            choice.columns = {CString(u"k")};
            choice.where = where;
            choice.lock = lock;
            Prepare(BuildSelectStatement(choice, keys), nullptr, nullptr);
            QueryThreadProc(&m_param);
            EXPECT_EQ(m_param.resultCode, RC_ERROR);
            EXPECT_EQ(m_param.result, nullptr);
            // The failed statement leaves the transaction aborted, so the next round needs this
            // rollback.
            ASSERT_EQ(pg_rollback(m_session, m_msg), RC_OK) << MsgText();
            // Counted on another connection after the rollback, so this would show a delete that
            // had been committed; the refusal itself shows in the result code.
            EXPECT_EQ(Rows("select count(*) from qw2.t"), (std::vector<std::string>{"2"}));
        }
    }
    pg_free_dataset(keys);
}

TEST_F(QueryWorkerTest, LockClauseSurvivesATrailingComment) {
    Exec("drop schema if exists qw3 cascade; create schema qw3;"
         "create table qw3.t (k int primary key); insert into qw3.t values (1), (2);");
    QueryChoice choice;
    choice.tableText = MakeTableText(u"qw3", u"t");
    choice.columns = {CString(u"k")};
    // The comment runs to the end of its line. A lock clause on that line would vanish, and the
    // query would still succeed without locking.
    choice.where = u"where k = 1 -- only the first";
    choice.lock = 1;
    Prepare(BuildSelectStatement(choice, nullptr), nullptr, nullptr);
    QueryThreadProc(&m_param);
    ASSERT_EQ(m_param.resultCode, RC_OK) << MsgText();
    EXPECT_EQ(pg_dataset_rows(m_param.result), 1);
    // nowait makes the second connection fail at once instead of waiting for the row that
    // m_session's open transaction holds.
    std::string err =
        QvTestExec("begin; select * from qw3.t where k = 1 for update nowait;", nullptr, s_conn);
    EXPECT_NE(err.find("could not obtain lock"), std::string::npos) << err;
}

TEST_F(QueryWorkerTest, CancelledQueryLeavesTheSessionUsable) {
    CancelState cancel{CANCEL_STATE_NONE};
    RecordingProgress progress;
    Prepare(u"select pg_sleep(30) as qv_qry_sleep", &cancel, progress.hwnd());
    HANDLE h = Start();
    ASSERT_TRUE(WaitRunning("select pg_sleep(30) as qv_qry_sleep"));
    // Set only after the server shows the statement running, so the cancel has to stop a query in
    // progress.
    cancel = CANCEL_STATE_REQUESTED;
    Join(h);
    EXPECT_EQ(m_param.resultCode, RC_CANCELLED);
    EXPECT_EQ(MsgText(), "キャンセルされました。");
    EXPECT_EQ(m_param.result, nullptr);
    EXPECT_EQ(progress.Messages().back().msg, WM_PROGRESS_DONE);
    EXPECT_EQ(progress.Messages().back().wp, WPARAM(RC_CANCELLED));
    // As the table-selection dialog does before its next query.
    ASSERT_EQ(pg_rollback(m_session, m_msg), RC_OK) << MsgText();
    PgDataset* ds = pg_create_dataset(m_session, u"select 41 + 1", m_msg);
    ASSERT_NE(ds, nullptr) << MsgText();
    EXPECT_EQ(U8(pg_dataset_value(ds, 0, 0)), "42");
    pg_free_dataset(ds);
}

// Taking the row locks again waits at most 10 s for each row, or for the session's own
// lock_timeout when that is shorter. (The lock statement here reports the bound it ran under.)
TEST_F(QueryWorkerTest, LockingAgainWaitsForTheShorterOfTenSecondsAndTheSessionsBound) {
    struct Row {
        const char* name;
        const char* options;
        const char* bound;
        const char* sessions; // the session's own setting, as the server shows it
    };
    // clang-format off
    const Row rows[] = {
        {"the session sets none",    "",                      "bound 10s",    "0"},
        {"the session's is shorter", "-c lock_timeout=1500",  "bound 1500ms", "1500ms"},
        {"the session's is longer",  "-c lock_timeout=60000", "bound 10s",    "1min"},
    };
    // clang-format on
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        pg_logout(m_session);
        m_session = LoginWith(r.options);
        ASSERT_NE(m_session, nullptr);
        // The statement raises an error that quotes the lock_timeout in force, so the bound can be
        // read from the message. A setting of 1500 ms is below 10 s and stays; 60000 ms is above
        // it and gives 10s; 0 means no limit on the server, so it gives 10s too.
        EXPECT_EQ(LockRowsBounded(m_session,
                                  u"do $$ begin raise exception 'bound %', "
                                  u"current_setting('lock_timeout'); end $$",
                                  m_msg, nullptr),
                  1);
        EXPECT_NE(MsgText().find(r.bound), std::string::npos) << MsgText();
        // The bound was the transaction's own: the session has its setting back.
        PgDataset* ds = pg_create_dataset(m_session, u"show lock_timeout", m_msg);
        // No rollback comes before this query, so it also checks that the failed lock statement
        // left the transaction usable.
        ASSERT_NE(ds, nullptr) << MsgText();
        EXPECT_EQ(U8(pg_dataset_value(ds, 0, 0)), r.sessions);
        pg_free_dataset(ds);
    }
}

TEST_F(QueryWorkerTest, AnOpenCancelQuestionHoldsTheWorkerAfterTheQuery) {
    for (int answer : {CANCEL_STATE_NONE, CANCEL_STATE_REQUESTED}) {
        SCOPED_TRACE(answer == CANCEL_STATE_NONE ? "answered No" : "answered Yes");
        // The question is already open when the worker starts, so the query ends while it is still
        // unanswered.
        CancelState cancel{CANCEL_STATE_ASKING};
        RecordingProgress progress;
        pg_free_dataset(m_param.result);
        // Cleared so that TearDown does not free the first round's rows again if the second round
        // stores none.
        m_param.result = nullptr;
        Prepare(u"select 1", &cancel, progress.hwnd());
        HANDLE h = Start();
        // Far longer than "select 1" needs, so a missing end report is due to the open question.
        Sleep(700);
        EXPECT_EQ(progress.Count(WM_PROGRESS_DONE), 0);
        cancel = answer;
        Join(h);
        EXPECT_EQ(progress.Count(WM_PROGRESS_DONE), 1);
        // Yes counts even though the query had already finished: the run is reported as cancelled,
        // not as one row selected.
        EXPECT_EQ(m_param.resultCode, answer == CANCEL_STATE_NONE ? RC_OK : RC_CANCELLED);
        EXPECT_EQ(MsgText(),
                  answer == CANCEL_STATE_NONE ? "1件選択されました。" : "キャンセルされました。");
        ASSERT_EQ(pg_rollback(m_session, m_msg), RC_OK);
    }
}
