// Shared helpers of the table editor's query and save tests.
#include "tests/tableedit_query/QueryTestSupport.h"

#include <chrono>

#include "tableedit/CCommonCancelDlg.h"

// Gives the tests a database and a message recorder. The suite set-up fills one connection string
// for the whole executable, each set-up logs in a session with an open transaction, and Exec and
// Rows use connections outside that session, so they do not see its uncommitted work. The recorder
// registers itself as a message target, and whatever a worker sends or posts to its handle joins
// one list under one mutex.
std::string QueryDbTest::s_conn;

std::u16string U16(const std::string& utf8) {
    return CString::FromUtf8(utf8).str();
}
std::string U8(const std::u16string& text) {
    return CString(text).ToUtf8();
}

// m_hwnd is declared last, so the mutex and the list exist before the handle can receive a
// message.
RecordingProgress::RecordingProgress() : m_hwnd(RegisterMessageTarget(this)) {}
RecordingProgress::~RecordingProgress() {
    UnregisterMessageTarget(m_hwnd);
}

std::vector<RecordingProgress::Message> RecordingProgress::Messages() {
    std::lock_guard<std::mutex> lock(m_mu);
    return m_messages;
}

int RecordingProgress::Count(UINT msg) {
    std::lock_guard<std::mutex> lock(m_mu);
    int n = 0;
    for (const Message& m : m_messages)
        n += m.msg == msg;
    return n;
}

void RecordingProgress::SetStateAnswer(std::function<int(int)> answer) {
    std::lock_guard<std::mutex> lock(m_mu);
    m_answer = std::move(answer);
}

void RecordingProgress::SetBusy(bool busy) {
    {
        std::lock_guard<std::mutex> lock(m_mu);
        m_busy = busy;
    }
    m_idle.notify_all();
}

LRESULT RecordingProgress::DeliverSend(HWND, UINT msg, WPARAM wp, LPARAM lp) {
    // The wait gives up the mutex, so posts, Count and SetBusy still work meanwhile; the sent
    // message is recorded only afterwards.
    std::unique_lock<std::mutex> lock(m_mu);
    // Bounded, so that a test that forgets to end the busy time fails instead of hanging.
    m_idle.wait_for(lock, std::chrono::seconds(60), [this] { return !m_busy; });
    Message m{false, msg, wp, lp, {}};
    // Both progress windows take their texts in lParam: the query's WM_PROGRESS_TEXT and the
    // save's WM_CANCELDLG_SETTEXT.
    if ((msg == WM_PROGRESS_TEXT || msg == WM_CANCELDLG_SETTEXT) && lp)
        m.text = reinterpret_cast<const WCHAR*>(lp);
    m_messages.push_back(m);
    // The answer function runs with m_mu held, so it must not call back into this object. Its
    // first call gets 1.
    if (msg == WM_CANCELDLG_GETSTATE)
        return m_answer ? m_answer(++m_asked) : CANCEL_STATE_NONE;
    return 1;
}

BOOL RecordingProgress::DeliverPost(HWND, UINT msg, WPARAM wp, LPARAM lp) {
    std::lock_guard<std::mutex> lock(m_mu);
    Message m{true, msg, wp, lp, {}};
    if (msg == WM_PROGRESS_TEXT && lp) // the query's texts are literals, posted
        m.text = reinterpret_cast<const WCHAR*>(lp);
    m_messages.push_back(m);
    return TRUE;
}

void QueryDbTest::SetUpTestSuite() {
    WCHAR msg[PG_MESSAGE_CAPACITY];
#ifdef QV_QRY_PQ_LIBRARY
    int loaded = pg_init_library_at(U16(QV_QRY_PQ_LIBRARY).c_str(), msg);
#else
    int loaded = pg_init_library(msg);
#endif
    if (loaded != RC_OK)
        return; // each test then fails at its login
    if (!QvTestConnString().empty())
        s_conn = QvTestFreshDatabase(kQueryTestDatabase);
}

void QueryDbTest::SetUp() {
    PgTestFixture::SetUp();
    // A fatal failure in the base set-up returns only from that function, so it has to be checked
    // again here.
    if (HasFatalFailure())
        return;
    ASSERT_FALSE(s_conn.empty()) << "the test database could not be made";
    m_session = Login();
}

void QueryDbTest::TearDown() {
    pg_logout(m_session);
    m_session = nullptr;
}

PgSession* QueryDbTest::Login() {
    return LoginWith("");
}

PgSession* QueryDbTest::LoginWith(const std::string& options) {
    WCHAR msg[PG_MESSAGE_CAPACITY];
    // With "-c lock_timeout=1000" this appends options='-c lock_timeout=1000', so s_conn must be
    // in keyword=value form and the options must hold no bare single quote.
    const std::string conn = options.empty() ? s_conn : s_conn + " options='" + options + "'";
    PgSession* s = pg_login(U16(conn).c_str(), msg);
    EXPECT_NE(s, nullptr) << U8(msg);
    if (s) {
        EXPECT_EQ(pg_trans_start(s, msg), RC_OK) << U8(msg);
    }
    return s;
}

void QueryDbTest::Exec(const std::string& sql) {
    std::string err = QvTestExec(sql, nullptr, s_conn);
    // ASSERT leaves only this helper; the calling test goes on after a failure.
    ASSERT_EQ(err, "") << sql;
}

std::vector<std::string> QueryDbTest::Rows(const std::string& sql) {
    std::vector<std::string> rows;
    std::string err = QvTestExec(sql, &rows, s_conn);
    EXPECT_EQ(err, "") << sql;
    return rows;
}
