// Tests of CSQLStrToken without a server: SQL character classes, comments, the keyword-file
// thread, and the completion-list thread's failures and bounded join.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include "app/CSQLStrToken.h"
#include "pgclient/pg_client.h"
#include "platform/base/textconv.h"
#include "platform/base/threads.h"
#include "platform/base/winconst.h"

namespace {

std::string U8(const WCHAR* s) {
    return Utf16ToUtf8(s ? s : u"");
}

// The path comes from the running program, not the current folder: /opt/t/run gives
// /opt/t/data/keywords.txt. readlink writes no terminator, so the string is built from the
// returned length. If it fails, n is -1 and the text is empty; rfind then answers npos, npos + 1
// wraps to 0, and the result is the relative data/keywords.txt.
std::u16string KeywordFilePath() {
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string s(path, size_t(n > 0 ? n : 0));
    return Utf8ToUtf16(s.substr(0, s.rfind('/') + 1) + "data/keywords.txt");
}

// Runs a thread function to its end and hands back its exit code. The checks are EXPECT because
// ASSERT needs a function that returns void.
DWORD RunThread(ThreadStartProc proc, void* param) {
    HANDLE h = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, proc, param, 0, nullptr));
    EXPECT_NE(h, nullptr);
    EXPECT_EQ(WaitForSingleObject(h, 30000), WAIT_OBJECT_0);
    // 99 is none of the codes the tests expect, so a failed GetExitCodeThread cannot pass for a
    // result.
    DWORD code = 99;
    GetExitCodeThread(h, &code);
    CloseHandle(h);
    return code;
}

} // namespace

TEST(SqlTokenChars, SqlCharacterClasses) {
    CSQLStrToken t;
    for (WCHAR c : std::u16string(u" ,;'\").%(=><"))
        EXPECT_EQ(t.IsBreakChar(c), 1) << char(c);
    for (WCHAR c : std::u16string(u"=!*/+-%;.,(){}:"))
        EXPECT_NE(t.GetCharClass(CStrToken::TABLE_OPERATOR, c), 0) << char(c);
    // The less-than sign ends a word, as the loop over the break characters shows, yet it is not
    // in the operator table.
    EXPECT_EQ(t.GetCharClass(CStrToken::TABLE_OPERATOR, u'<'), 0);
    // The bracket table tells the two sides apart: 2 for the opening one, 1 for the closing one.
    EXPECT_EQ(t.GetCharClass(CStrToken::TABLE_BRACKET, u'('), 2);
    EXPECT_EQ(t.GetCharClass(CStrToken::TABLE_BRACKET, u')'), 1);
    // The text is judged by its first character. The single quote counts; the double quote, which
    // marks identifiers in SQL, does not.
    EXPECT_EQ(t.IsQuoteChar(u"'a'"), 1);
    EXPECT_EQ(t.IsQuoteChar(u"\"a\""), 0);
    EXPECT_EQ(U8(t.GetOpenComment()), "/*");
    EXPECT_EQ(U8(t.GetCloseComment()), "*/");
    EXPECT_EQ(t.GetLineCommentCount(), 1);
    EXPECT_EQ(t.IsLineCommentStart(u"--x"), 1);
    // A plain word ends before the break character, so name stops at the equals sign with 4. A
    // quoted string is one word with both quotes and its blank: 'a b' gives 5. In t.col the dot
    // ends the word after 1.
    EXPECT_EQ(t.GetWordLen(u"name='a b' and"), 4);
    EXPECT_EQ(t.GetWordLen(u"'a b' and"), 5);
    EXPECT_EQ(t.GetWordLen(u"t.col"), 1);
    EXPECT_EQ(t.IsCaseInsensitive(), 1);
}

// Former bug: the backslash of E'it\'s' was taken as it stands, so the string ran on to the
// line's end. A string with the prefix E reads backslash escapes; other strings do not.
TEST(SqlTokenChars, EscapeStringsReadBackslashes) {
    CSQLStrToken t;
    // The length runs from the quote at index at through the closing quote, both counted. In the
    // first row the quote is at 5 and the closing one at 11, so 7; the same text without the
    // prefix ends at the quote after the backslash, at 8, counted from 4, so 5.
    struct Row {
        const char* name;
        const WCHAR* line;
        int at; // the quote
        int length;
    } rows[] = {
        {"escaped quote", u"x = E'it\\'s' and", 5, 7},
        {"lower-case prefix", u"e'a\\'b'", 1, 6},
        {"prefix after a parenthesis", u"(E'\\'')", 2, 4},
        {"escaped backslash before the end", u"E'a\\\\' or", 1, 5},
        {"plain string keeps its backslash", u"x = 'it\\'s' and", 4, 5},
        {"a name ending in e is no prefix", u"note'it\\'s'", 4, 5},
        {"a name ending in E is no prefix", u"_E'it\\'s'", 2, 5},
        {"never closed: to the end of the line", u"E'ab\\'", 1, 5},
        {"backslash at the end", u"E'ab\\", 1, 4},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(t.GetStringLength(r.line, r.at), r.length);
    }
}

TEST(SqlTokenChars, SkipComments) {
    CSQLStrToken t;
    struct Row {
        const char* name;
        const WCHAR* text;
        const char* rest; // nullptr: none
    } rows[] = {
        {"blanks", u" \t\r\n x", "x"},
        {"line comment ended by a line feed", u"-- c\n  x", "x"},
        {"closed block comment", u"/* c */x", "x"},
        {"everything in front of a word", u" /* a */ -- b\n /* c\n d */ select 1", "select 1"},
        {"a word at once", u"where", "where"},
        {"a word before a comment", u"x -- y", "x -- y"},
        {"block comment never closed", u"/* c\n x", nullptr},
        {"opener and no closer after it", u"/*/ x", nullptr},
        {"comment, then a line comment without a line feed", u"/* a */ -- y", nullptr},
        {"only a line comment", u"  -- y", nullptr},
        {"only blanks", u"  \n", nullptr},
        {"empty text", u"", nullptr},
        {"a lone slash is no comment", u"/ x", "/ x"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const WCHAR* got = t.SkipComments(r.text);
        if (!r.rest)
            EXPECT_EQ(got, nullptr) << U8(got);
        else
            EXPECT_EQ(U8(got), r.rest);
    }
    EXPECT_EQ(t.SkipComments(nullptr), nullptr);
}

TEST(SqlTokenThreads, KeywordFileThreadLoadsTheProgramsKeywordFile) {
    CSQLStrToken reference;
    WCHAR err[CStrToken::MESSAGE_CAPACITY] = {};
    ASSERT_EQ(reference.LoadKeywordFile(KeywordFilePath().c_str(), err), 0) << U8(err);
    // The counts below are compared with this one; the lower bound keeps two empty lists from
    // passing as equal.
    ASSERT_GT(reference.GetKeywordCount(), 100);

    CSQLStrToken t;
    // The parameter travels as void*, which has to be read back as the type it was converted from.
    // The cast makes that type the base class pointer.
    EXPECT_EQ(RunThread(KeywordFileThread, static_cast<CStrToken*>(&t)), 0u);
    EXPECT_EQ(t.GetKeywordCount(), reference.GetKeywordCount());
    EXPECT_EQ(t.GetCompletionCount(), reference.GetKeywordCount());
    int length = 0;
    // The word handed in is 5 long (ORDER), but the keyword spans two words, so the length that
    // comes back is 8 for ORDER BY.
    EXPECT_EQ(t.GetKeywordType(u"ORDER BY x", &length, 5), 1);
    EXPECT_EQ(length, 8);
    EXPECT_EQ(t.GetKeywordType(u"varchar(10)", &length, 7), 2);
    WCHAR out[100];
    EXPECT_EQ(t.FindCompletionKeyword(u"SELE", -1, out, sizeof out, 0), 0);
    EXPECT_EQ(U8(out), "SELECT");

    // Without a parameter it fills the process-wide SQL tokenizer.
    EXPECT_EQ(RunThread(KeywordFileThread, nullptr), 0u);
    EXPECT_EQ(g_sqlToken.GetKeywordCount(), reference.GetKeywordCount());
}

namespace {

class CompletionThreadTest : public testing::Test {
protected:
    // Runs once ahead of the first test of the fixture, so the client library is ready before a
    // thread tries to log in.
    static void SetUpTestSuite() {
        WCHAR msg[PG_MESSAGE_CAPACITY] = {};
        ASSERT_EQ(pg_init_library(msg), RC_OK) << U8(msg);
    }
    void SetUp() override {
        // Each test gets a fresh token with the keywords already loaded, so GetKeywordCount is the
        // baseline for the completion list.
        WCHAR err[CStrToken::MESSAGE_CAPACITY] = {};
        ASSERT_EQ(m_token.LoadKeywordFile(KeywordFilePath().c_str(), err), 0) << U8(err);
    }
    // A listener that never answers: a login to it waits for the server's reply for ever. Its
    // socket (-1 when none could be made) and a connection string for it.
    static int SilentServer(std::string* conn) {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        // The port stays 0, which lets the system pick a free one; getsockname then reads the
        // chosen number back for the connection string.
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        // The order matters, and || keeps it: bind, then listen, then the port is read. A failure
        // at any step closes the socket if there is one.
        if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            listen(fd, 4) != 0 || getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
            if (fd >= 0)
                close(fd);
            return -1;
        }
        *conn = "host=127.0.0.1 port=" + std::to_string(ntohs(addr.sin_port)) +
                " connect_timeout=0 sslmode=disable gssencmode=disable dbname=x user=x";
        // The system completes connections into the listen queue without an accept, so the client
        // connects and then waits for an answer. A connect_timeout of 0 means no limit in libpq.
        // The caller owns the socket and closes it.
        return fd;
    }
    CSQLStrToken m_token;
};

} // namespace

TEST_F(CompletionThreadTest, FailedLoginEndsTheThreadWithFailure) {
    // libpq takes a host that begins with a slash as the folder of a Unix socket. The folder is
    // missing, so the login fails quickly and needs no network.
    HANDLE h = m_token.StartCompletionThread(CString(u"host=/nonexistent/socket port=1"));
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(WaitForSingleObject(h, 30000), WAIT_OBJECT_0);
    DWORD code = 99;
    GetExitCodeThread(h, &code);
    EXPECT_EQ(code, 1u);
    EXPECT_TRUE(m_token.JoinCompletionThread(h));
    // A failed login adds nothing: the completion list still holds just the keywords.
    EXPECT_EQ(m_token.GetCompletionCount(), m_token.GetKeywordCount());
    // A null handle counts as already joined.
    EXPECT_TRUE(m_token.JoinCompletionThread(nullptr));
}

// While the reads are held a new thread waits before its login; the release, or a join, lets it
// run to its end.
TEST_F(CompletionThreadTest, AThreadWaitsWhileReadsAreHeldUntilReleasedOrJoined) {
    for (const bool byJoin : {false, true}) {
        SCOPED_TRACE(byJoin ? "joined" : "released");
        CSQLStrToken::HoldCatalogReads();
        // Lets the reads go at the end of each pass, also when an ASSERT leaves the test early;
        // otherwise the hold would reach into later tests. In the released pass this is a second
        // release.
        struct Released {
            ~Released() { CSQLStrToken::ReleaseCatalogReads(); }
        } released;
        HANDLE h = m_token.StartCompletionThread(CString(u"host=/nonexistent/socket port=1"));
        ASSERT_NE(h, nullptr);
        // The login to the missing socket would fail well within 300 ms, so a timeout shows that
        // the thread has not begun it.
        EXPECT_EQ(WaitForSingleObject(h, 300), WAIT_TIMEOUT) << "it went on while held";
        if (!byJoin) {
            CSQLStrToken::ReleaseCatalogReads();
            ASSERT_EQ(WaitForSingleObject(h, 30000), WAIT_OBJECT_0);
            DWORD code = 99;
            GetExitCodeThread(h, &code);
            EXPECT_EQ(code, 1u) << "its login failed, as it would have at once";
        }
        // In the joined pass the reads are still held here, so the join itself has to let the
        // thread go on.
        EXPECT_TRUE(m_token.JoinCompletionThread(h));
    }
}

// A thread joined while still held never logs in: against a server that never answers, the
// join still finds it ended.
TEST_F(CompletionThreadTest, AThreadJoinedWhileHeldEndsWithoutItsLogin) {
    std::string conn;
    int fd = SilentServer(&conn);
    ASSERT_GE(fd, 0);
    CSQLStrToken::HoldCatalogReads();
    HANDLE h = m_token.StartCompletionThread(CString::FromUtf8(conn));
    ASSERT_NE(h, nullptr);
    // A login to the silent server would outlast these short limits, so TRUE means that the thread
    // ended without trying it.
    EXPECT_TRUE(m_token.JoinCompletionThread(h, 200, 200)) << "it went on to its login";
    CSQLStrToken::ReleaseCatalogReads();
    close(fd);
}

TEST_F(CompletionThreadTest, JoinGivesUpAThreadStuckInItsLogin) {
    std::string conn;
    int fd = SilentServer(&conn);
    ASSERT_GE(fd, 0);

    // Made on the heap so that it can be deleted while its thread is still running.
    auto* token = new CSQLStrToken;
    HANDLE h = token->StartCompletionThread(CString::FromUtf8(conn));
    ASSERT_NE(h, nullptr);
    EXPECT_FALSE(token->JoinCompletionThread(h, 200, 200));
    // The given-up thread leaves the token alone: it may go while the thread still runs.
    delete token;
    close(fd); // the pending connection is reset, the login fails and the thread ends
    // Gives the thread time to see the reset and end before the next test begins.
    Sleep(500);
}

TEST_F(CompletionThreadTest, ProcessWideStartAndJoin) {
    // StartCompletionListThread takes no arguments; the connection string is passed through this
    // global, which is emptied at the end so that later tests do not inherit it.
    g_connectString = u"host=/nonexistent/socket port=1";
    HANDLE h = StartCompletionListThread();
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(JoinCompletionListThread(h));
    // The join clears the caller's handle, which makes the second join below a join of nullptr.
    EXPECT_EQ(h, nullptr);
    EXPECT_TRUE(JoinCompletionListThread(h));
    g_connectString.Empty();
}

TEST_F(CompletionThreadTest, FreeCompletionListsKeepsTheKeywords) {
    m_token.FreeCompletionLists();
    EXPECT_EQ(m_token.GetCompletionCount(), m_token.GetKeywordCount());
    WCHAR out[100];
    // The completion follows the case of the typed text: wher gives where, while SELE gave SELECT
    // above.
    EXPECT_EQ(m_token.FindCompletionKeyword(u"wher", -1, out, sizeof out, 0), 0);
    EXPECT_EQ(U8(out), "where");
}
