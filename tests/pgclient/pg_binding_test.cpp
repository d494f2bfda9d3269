// The client library binding: required, never-called and optional entry points, unloading, and
// the layer's refusal to run while no library is loaded; the layer's text conversions.
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

#include "pgclient/pg_binding.h"
#include "pgclient/pg_client.h"
#include "pgclient/pg_internal.h"
#include "pgclient/pg_text.h"
#include "platform/base/textconv.h"

namespace {

// Checks the run-time binding to libpq and the text helpers around it. The binding tests load
// either stub libraries, picked by variant name from QV_PQ_STUB_DIR, or the real libpq, then look
// at the return code, the message buffer, the loaded flag and the process's memory map. The
// binding is global state (g_pq), so the fixture unloads it after each test. The text and version
// tests are table-driven and need no library.
const std::u16string kInitError =
    u"libpq.so.5の初期化に失敗しました。\nlibpq.so.5のバージョンが古い可能性があります。";

std::u16string StubPath(const std::string& variant) {
    return Utf8ToUtf16(std::string(QV_PQ_STUB_DIR) + "/pqstub_" + variant + ".so");
}

// Searches this process's memory map for the path, which shows whether the library is really gone
// and not just flagged as unloaded.
bool Mapped(const std::u16string& path) {
    std::ifstream maps("/proc/self/maps");
    std::string line, p = Utf16ToUtf8(path);
    while (std::getline(maps, line))
        if (line.find(p) != std::string::npos)
            return true;
    return false;
}

class BindingTest : public testing::Test {
protected:
    // Runs even after a failed ASSERT has left a test early, so a loaded library does not leak
    // into the next one.
    void TearDown() override { pg_free_library(nullptr); }
    // The starting text is a marker: finding it unchanged proves that a call wrote no message.
    WCHAR m_msg[PG_MESSAGE_CAPACITY] = u"untouched";
};

struct EntryCase {
    const char* name;
    // When true, a library lacking this entry point must be refused; when false, it must still
    // load.
    bool required;
};

// clang-format off
const EntryCase kEntryPoints[] = {
    {"PQconnectdb", true}, {"PQconnectStart", true}, {"PQstatus", true},
    {"PQtransactionStatus", true}, {"PQfinish", true}, {"PQserverVersion", false},
    {"PQdb", true}, {"PQuser", true}, {"PQpass", true}, {"PQhost", true}, {"PQport", true},
    {"PQsetNoticeProcessor", true}, {"PQsendQuery", true}, {"PQgetResult", true},
    {"PQconsumeInput", true}, {"PQnotifies", true}, {"PQfreeNotify", true},
    {"PQresultStatus", true}, {"PQclear", true}, {"PQrequestCancel", true}, {"PQisBusy", true},
    {"PQcmdStatus", true}, {"PQcmdTuples", true}, {"PQntuples", true}, {"PQnfields", true},
    {"PQgetvalue", true}, {"PQgetlength", true}, {"PQfnumber", true}, {"PQfname", true},
    {"PQfsize", true}, {"PQftype", true}, {"PQgetisnull", true}, {"PQerrorMessage", true},
    {"PQresultErrorMessage", true}, {"PQsocket", true}, {"PQparameterStatus", true},
    {"PQgetssl", false},
};
// clang-format on

TEST_F(BindingTest, EachMissingEntryPointIsRefusedAndNothingStaysLoaded) {
    for (const EntryCase& e : kEntryPoints) {
        SCOPED_TRACE(e.name);
        std::u16string path = StubPath(e.name);
        // Cleared on each pass so that the message of the previous refusal cannot satisfy the
        // comparison.
        m_msg[0] = 0;
        int rc = pg_init_library_at(path.c_str(), m_msg);
        if (e.required) {
            EXPECT_EQ(rc, RC_LIB_INIT_ERROR);
            EXPECT_EQ(std::u16string(m_msg), kInitError);
            EXPECT_FALSE(pg_library_loaded());
            // A refused library must also be closed again, not merely left unused.
            EXPECT_FALSE(Mapped(path));
        } else {
            EXPECT_EQ(rc, RC_OK);
            EXPECT_TRUE(pg_library_loaded());
            // The next pass expects nothing loaded if its own load is refused, so this one has to
            // clean up first.
            EXPECT_EQ(pg_free_library(m_msg), RC_OK);
        }
    }
}

TEST_F(BindingTest, CompleteStubLoadsWithoutTheNonStandardEntryPoints) {
    std::u16string path = StubPath("ALL");
    ASSERT_EQ(pg_init_library_at(path.c_str(), m_msg), RC_OK);
    EXPECT_TRUE(pg_library_loaded());
    EXPECT_TRUE(Mapped(path));
    EXPECT_EQ(pg_free_library(m_msg), RC_OK);
    EXPECT_FALSE(pg_library_loaded());
    EXPECT_FALSE(Mapped(path));
    // Neither a successful load nor a successful unload writes to the message buffer.
    EXPECT_EQ(std::u16string(m_msg), u"untouched");
}

TEST_F(BindingTest, RealLibraryLoadsByNameWithoutTheNonStandardEntryPoints) {
    ASSERT_EQ(pg_init_library(m_msg), RC_OK);
    EXPECT_TRUE(pg_library_loaded());
    // These two are not part of standard libpq. They stay null without failing the load, so code
    // using them has to test the pointer first.
    EXPECT_EQ(g_pq.PQcurrentNtuples, nullptr);
    EXPECT_EQ(g_pq.PQsetErrIgnoreFlg, nullptr);
    EXPECT_NE(g_pq.PQserverVersion, nullptr);
    EXPECT_NE(g_pq.PQgetssl, nullptr);
    EXPECT_NE(g_pq.PQparameterStatus, nullptr);
    EXPECT_EQ(pg_free_library(m_msg), RC_OK);
    // Nothing of the library survives its unloading.
    const PgBinding cleared;
    // Comparing the whole table with a default-constructed one also covers entry points added to
    // it later.
    EXPECT_EQ(std::memcmp(&g_pq, &cleared, sizeof cleared), 0);
}

// A statement without a session (a search-condition file opened after a cancelled login) is
// refused with the layer's own text instead of reaching libpq with a null connection.
TEST_F(BindingTest, StatementsWithoutASessionAreRefused) {
    ASSERT_EQ(pg_init_library(m_msg), RC_OK);
    const std::u16string notOpen = u"socket is not open.";
    PgSession unconnected; // connection is null
    // A null session and a session with a null connection must be refused alike.
    for (PgSession* s : {static_cast<PgSession*>(nullptr), &unconnected}) {
        SCOPED_TRACE(s ? "unconnected session" : "null session");
        m_msg[0] = 0;
        EXPECT_NE(pg_exec_sql(s, u"select 1", m_msg), RC_OK);
        EXPECT_EQ(std::u16string(m_msg), notOpen);
        // Cleared again so that the text checked next must come from the call under test.
        m_msg[0] = 0;
        EXPECT_EQ(pg_create_dataset(s, u"select 1", m_msg), nullptr);
        EXPECT_EQ(std::u16string(m_msg), notOpen);
        EXPECT_NE(pg_send_query(s, u"select 1", m_msg), RC_OK);
        EXPECT_NE(pg_wait_result(s, m_msg, nullptr, nullptr, 1), RC_OK);
        EXPECT_NE(pg_commit(s, m_msg), RC_OK);
        EXPECT_NE(pg_rollback(s, m_msg), RC_OK);
        m_msg[0] = 0;
        EXPECT_NE(pg_trans_start(s, m_msg), RC_OK);
        EXPECT_EQ(std::u16string(m_msg), notOpen);
        // This returns no status; the check is that it comes back without touching a connection.
        pg_drain_results(s);
    }
    EXPECT_EQ(pg_free_library(m_msg), RC_OK);
}

TEST_F(BindingTest, MissingLibraryAndRelativePathsAreNotFound) {
    // A bare name, a relative path and an absolute path all report "not found", a different code
    // from the initialisation error given for a library that opens but lacks a required entry
    // point.
    const char16_t* names[] = {u"libpq_does_not_exist.so.5", u"./pqstub_ALL.so",
                               u"/nonexistent/libpq.so.5"};
    for (const char16_t* name : names) {
        SCOPED_TRACE(Utf16ToUtf8(name));
        m_msg[0] = 0;
        EXPECT_EQ(pg_init_library_at(name, m_msg), RC_LIB_NOT_FOUND);
        EXPECT_EQ(std::u16string(m_msg), u"libpq.so.5が見つかりません");
        EXPECT_FALSE(pg_library_loaded());
    }
}

TEST_F(BindingTest, FreeWithNothingLoadedAndNullMessagesAreQuiet) {
    EXPECT_EQ(pg_free_library(m_msg), RC_OK);
    // Both failure paths must accept a null message buffer.
    EXPECT_EQ(pg_init_library_at(StubPath("PQsocket").c_str(), nullptr), RC_LIB_INIT_ERROR);
    EXPECT_EQ(pg_init_library_at(u"libpq_does_not_exist.so.5", nullptr), RC_LIB_NOT_FOUND);
    EXPECT_EQ(std::u16string(m_msg), u"untouched");
}

// Unloading clears every entry point: the layer then refuses instead of calling into a library
// that is gone.
TEST_F(BindingTest, LayerRefusesToRunAfterUnloading) {
    // Loading the stub first fills the entry points, so the refusals below come from unloading and
    // not from a binding that was never set.
    ASSERT_EQ(pg_init_library_at(StubPath("ALL").c_str(), m_msg), RC_OK);
    ASSERT_EQ(pg_free_library(m_msg), RC_OK);
    const std::u16string notLoaded = u"libpq.so.5が見つかりません";

    EXPECT_EQ(pg_login(u"host=/tmp port=1", m_msg), nullptr);
    EXPECT_EQ(std::u16string(m_msg), notLoaded);
    PgSession fake; // never connected: only proves that nothing reaches the library
    m_msg[0] = 0;
    EXPECT_EQ(pg_exec_sql(&fake, u"select 1", m_msg), RC_ERROR);
    // The session has no connection either, yet the text is the missing-library one: the library
    // check comes before the session check.
    EXPECT_EQ(std::u16string(m_msg), notLoaded);
    EXPECT_EQ(pg_create_dataset(&fake, u"select 1", m_msg), nullptr);
    EXPECT_EQ(pg_send_query(&fake, u"select 1", m_msg), RC_ERROR);
    EXPECT_EQ(pg_wait_result(&fake, m_msg, nullptr, nullptr, 1), RC_ERROR);
    EXPECT_EQ(pg_commit(&fake, m_msg), RC_ERROR);
    EXPECT_EQ(pg_trans_start(&fake, m_msg), RC_ERROR);
    pg_drain_results(&fake);
    EXPECT_EQ(pg_is_ssl(&fake), 0);
    WCHAR value[16];
    // With no error code to give, this reports failure as a length of 0.
    EXPECT_EQ(pg_parameter_status(&fake, u"server_version", value, 16), 0);
}

TEST(PgTextTest, Utf8ToWideCutsOnCharacterBoundaries) {
    struct Case {
        const char* name;
        const char* utf8;
        // Counts UTF-16 units including the terminator: capacity 4 cuts "abcdef" to "abc". A
        // character outside the BMP needs two units, so "a" plus a pair fits in 4, but with 3 the
        // pair is dropped whole.
        int capacity;
        // Malformed input gives one U+FFFD per bad byte: the cut-off sequence E6 97 becomes two,
        // the encoded surrogate ED A0 80 three.
        std::u16string expected;
    };
    // clang-format off
    const Case cases[] = {
        {"ascii fits",          "abc",                         10, u"abc"},
        {"ascii cut",           "abcdef",                      4,  u"abc"},
        {"japanese",            "日本語",                       10, u"日本語"},
        {"pair kept whole",     "a\xF0\xA0\xAE\xB7",           4,  u"a\U00020BB7"},
        {"pair not split",      "a\xF0\xA0\xAE\xB7",           3,  u"a"},
        {"malformed byte",      "a\xFF" "b",                   10, u"a\uFFFDb"},
        {"truncated sequence",  "a\xE6\x97",                   10, u"a\uFFFD\uFFFD"},
        {"surrogate encoded",   "\xED\xA0\x80",                10, u"\uFFFD\uFFFD\uFFFD"},
        {"capacity one",        "abc",                         1,  u""},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WCHAR buf[16];
        int n = pg_utf8_to_wide(c.utf8, buf, c.capacity);
        EXPECT_EQ(std::u16string(buf), c.expected);
        // The result counts units written with the terminator, so "abc" gives 4 and an empty
        // result gives 1.
        EXPECT_EQ(n, int(c.expected.size()) + 1);
    }
    WCHAR buf[4];
    // Capacity 0 has no room even for the terminator, so the result is 0 and the uninitialised
    // buffer is not read.
    EXPECT_EQ(pg_utf8_to_wide("abc", buf, 0), 0);
}

TEST(PgTextTest, MeasuringAndConvertingAgreeOnEveryLength) {
    // Mixed text around the 8- and 16-byte ASCII paths and the three-byte path for kana and
    // kanji, with lead bytes that path must leave to the full decoder (E0 overlong, ED
    // surrogates, a bad or missing continuation byte): all converters must agree.
    const std::string texts[] = {
        "abcdefgh日本語\xF0\x9F\x98\x80xyz\xC3\xA9\xFF"
        "0123456789",
        "0123456789abc商品名12テスト\xE0\x80\x80\xED\xA0\x80\xE3\x41\x42\xE3\x81",
        "note 0123456789abcdef0123456789abcdefあ\xEF\xBF\xBD\xE1\x80\x80\xEF\xBF",
    };
    // Cutting each text at every byte length also ends the input inside multi-byte sequences and
    // at each offset of the ASCII blocks.
    for (const std::string& text : texts)
        for (size_t len = 0; len <= text.size(); ++len) {
            SCOPED_TRACE(text.substr(0, len));
            size_t units = Utf8UnitsOf(text.data(), len);
            // The four extra '#' units are a guard: they must survive, which shows that the
            // converter stops at the measured length and adds no terminator.
            std::u16string out(units + 4, u'#');
            WCHAR* end = Utf8ConvertInto(text.data(), len, out.data());
            EXPECT_EQ(size_t(end - out.data()), units);
            EXPECT_EQ(out.substr(units), u"####");
            std::string terminated = text.substr(0, len);
            std::u16string again(units + 4, u'#');
            end = Utf8ConvertTerminated(terminated.c_str(), again.data());
            // This variant does write a terminator and returns the position after it, hence one
            // more than the measured units. It finds its end by the zero byte, so the sample texts
            // must not contain one.
            EXPECT_EQ(size_t(end - again.data()), units + 1);
            // Four bytes make at most two units, and a bad byte makes one. A buffer with as many
            // units as there are bytes is therefore enough, before any terminator.
            EXPECT_LE(units, len); // the bytes always leave room for the text
            EXPECT_EQ(again.substr(0, units), out.substr(0, units));
        }
}

TEST(PgVersionTest, VersionTextParsesToANumber) {
    struct Case {
        const char16_t* text;
        // Before version 10 the number is major * 10000 + minor * 100 + patch, so 7.2.1 gives
        // 70201 and a missing patch counts as 0. From 10 on the second part is added unscaled:
        // 10.4 gives 100004, not 100400. Text without a major.minor pair, such as "PostgreSQL 9 on
        // x", gives 0.
        int expected;
    };
    // clang-format off
    const Case cases[] = {
        {u"PostgreSQL 7.2.1 on i686-pc-linux-gnu, compiled by GCC 2.96", 70201},
        {u"PostgreSQL 8.0 on i686-pc-mingw32",                           80000},
        {u"PostgreSQL 7.3.2 on i386",                                    70302},
        {u"no digits at all",                                            0},
        {u"PostgreSQL 9 on x",                                           0},
        {u"",                                                            0},
        {u"PostgreSQL 15.18 (Debian 15.18-0+deb12u1) on x86_64",         150018},
        {u"PostgreSQL 10.4 on x",                                        100004},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.text));
        EXPECT_EQ(PgParseVersionText(c.text), c.expected);
    }
}

} // namespace
