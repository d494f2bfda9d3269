// Shared helpers of the client layer's database tests: a loaded library, a fresh database,
// a recording message target and text conversions.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "pgclient/pg_client.h"
#include "platform/base/msgroute.h"
#include "tests/support/pg_fixture.h"

std::u16string U16(const std::string& utf8);
std::string U8(const std::u16string& text);

// A window stand-in that records every message sent or posted to it (texts copied).
class RecordingTarget : public MessageTarget {
public:
    struct Message {
        bool posted;
        UINT msg;
        WPARAM wp;
        LPARAM lp;
        std::u16string text; // WM_PROGRESS_TEXT's text
    };
    RecordingTarget();
    ~RecordingTarget() override;
    HWND hwnd() const { return m_hwnd; }
    std::vector<Message> Messages();
    LRESULT DeliverSend(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) override;
    BOOL DeliverPost(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) override;

private:
    std::mutex m_mu;
    std::vector<Message> m_messages;
    HWND m_hwnd;
};

// The database each test executable makes afresh for itself (defined by the test file), so
// test executables running side by side never drop each other's database.
extern const char* const kPgClientTestDatabase;

// Loads the real client library and makes the fresh database once per process; each test logs
// in to it.
class PgClientTest : public PgTestFixture {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;
    PgSession* Login(); // fails the test on a failed login
    std::u16string Msg() const { return m_msg; }

    static std::string s_conn;
    PgSession* m_session = nullptr;
    WCHAR m_msg[PG_MESSAGE_CAPACITY] = {};
};
