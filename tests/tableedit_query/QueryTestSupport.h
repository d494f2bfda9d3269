// Shared helpers of the table editor's query and save tests: a logged-in session on a database
// of the test's own, a recording progress window, and text conversions.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "pgclient/pg_client.h"
#include "platform/base/CString.h"
#include "platform/base/msgroute.h"
#include "tests/support/pg_fixture.h"

std::u16string U16(const std::string& utf8);
std::string U8(const std::u16string& text);
inline std::string U8(const WCHAR* text) {
    return U8(std::u16string(text ? text : u""));
}

// A progress window stand-in: records every message (texts copied) and answers the save's
// state question through a function of the test (CANCEL_STATE_NONE when none is given). While
// it is busy, a sent message waits (as for a window whose thread is busy elsewhere); posts are
// queued at once.
class RecordingProgress : public MessageTarget {
public:
    struct Message {
        bool posted;
        UINT msg;
        WPARAM wp;
        LPARAM lp;
        std::u16string text;
    };
    RecordingProgress();
    ~RecordingProgress() override;
    HWND hwnd() const { return m_hwnd; }
    std::vector<Message> Messages();
    int Count(UINT msg);
    void SetStateAnswer(std::function<int(int askedTimes)> answer);
    void SetBusy(bool busy);
    LRESULT DeliverSend(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) override;
    BOOL DeliverPost(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) override;

private:
    std::mutex m_mu;
    std::condition_variable m_idle;
    bool m_busy = false;
    std::vector<Message> m_messages;
    std::function<int(int)> m_answer;
    int m_asked = 0;
    HWND m_hwnd;
};

// The database each test executable makes afresh for itself (defined by the test file).
extern const char* const kQueryTestDatabase;

// Loads the client library and makes the database once per process; each test logs in to it
// with the session in its own transaction, as after the program's login.
class QueryDbTest : public PgTestFixture {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;
    PgSession* Login();                // fails the test on a failed login
    // The same with server settings for the session ("-c lock_timeout=1000"), as a user's
    // connection options give them.
    PgSession* LoginWith(const std::string& options);
    void Exec(const std::string& sql); // on a connection of its own; fails the test on an error
    std::vector<std::string> Rows(const std::string& sql); // likewise, rows joined by '|'
    std::string MsgText() const { return U8(m_msg); }

    static std::string s_conn;
    PgSession* m_session = nullptr;
    WCHAR m_msg[PG_MESSAGE_CAPACITY] = {};
};
