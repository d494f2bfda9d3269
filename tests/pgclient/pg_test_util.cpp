// Shared helpers of the client layer's database tests.
#include "tests/pgclient/pg_test_util.h"

#include "platform/base/textconv.h"

// Supplies the database tests with text conversions, a recording message target and the fixture's
// life cycle. The suite setup makes the database and keeps its connection string in s_conn, which
// SetUp checks before each test and Login() uses. The recorder's list is guarded by a mutex, so
// messages may arrive from other threads.
std::u16string U16(const std::string& utf8) {
    return Utf8ToUtf16(utf8);
}
std::string U8(const std::u16string& text) {
    return Utf16ToUtf8(text);
}

RecordingTarget::RecordingTarget() : m_hwnd(RegisterMessageTarget(this)) {}
RecordingTarget::~RecordingTarget() {
    UnregisterMessageTarget(m_hwnd);
}

// Returns a copy, so the caller can go through it while more messages arrive.
std::vector<RecordingTarget::Message> RecordingTarget::Messages() {
    std::lock_guard<std::mutex> lock(m_mu);
    return m_messages;
}

LRESULT RecordingTarget::DeliverSend(HWND, UINT msg, WPARAM wp, LPARAM lp) {
    std::lock_guard<std::mutex> lock(m_mu);
    std::u16string text;
    if (msg == WM_PROGRESS_TEXT && lp)
        text = reinterpret_cast<const WCHAR*>(lp);
    m_messages.push_back({false, msg, wp, lp, text});
    return 0;
}

BOOL RecordingTarget::DeliverPost(HWND, UINT msg, WPARAM wp, LPARAM lp) {
    std::lock_guard<std::mutex> lock(m_mu);
    std::u16string text; // a posted text is a literal: it can be read when it arrives
    if (msg == WM_PROGRESS_TEXT && lp)
        text = reinterpret_cast<const WCHAR*>(lp);
    m_messages.push_back({true, msg, wp, lp, text});
    return TRUE;
}

std::string PgClientTest::s_conn;

void PgClientTest::SetUpTestSuite() {
    if (QvTestConnString().empty())
        return; // each test then fails in PgTestFixture::SetUp
    s_conn = QvTestFreshDatabase(kPgClientTestDatabase);
    pg_init_library(nullptr);
}

void PgClientTest::TearDownTestSuite() {
    pg_free_library(nullptr);
}

void PgClientTest::SetUp() {
    PgTestFixture::SetUp();
    // A fatal failure in the base SetUp only leaves that function, so it has to be asked for here.
    if (HasFatalFailure())
        return;
    ASSERT_FALSE(s_conn.empty()) << "no test database";
    ASSERT_TRUE(pg_library_loaded()) << "libpq.so.5 did not load";
}

void PgClientTest::TearDown() {
    pg_logout(m_session);
}

PgSession* PgClientTest::Login() {
    // Ends the former session first, so a second Login() in one test replaces it.
    pg_logout(m_session);
    m_session = pg_login(U16(s_conn).c_str(), m_msg);
    EXPECT_NE(m_session, nullptr) << U8(m_msg);
    return m_session;
}
