// Start-up, the command-line login, the connection texts, change of connection and shutdown.
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QWidget>

#include "app/AppGlobals.h"
#include "app/CLoginDlg.h"
#include "app/CMainFrame.h"
#include "app/CSQLStrToken.h"
#include "app/QuorvinCommandLine.h"
#include "app_shell_support.h"
#include "platform/base/module.h"
#include "platform/base/sysservices.h"
#include "platform/framework/CCmdUI.h"
#include "platform/framework/CDocTemplate.h"
#include "platform/framework/CDocument.h"
#include "platform/window/msgbox.h"
#include "res/resource_frame.h"
#include "tableedit/AppSettings.h"
#include "tests/support/file_limit.h"
#include "tests/support/pg_fixture.h"

namespace {

TEST(FindLogonString, TakesTheArgumentThatBeginsWithLogonAndEverythingAfterIt) {
    struct Row {
        const char* name;
        std::vector<CString> args;
        BOOL found;
        const WCHAR* connect;
    };
    // clang-format off
    const Row rows[] = {
        {"none",              {u"cond.qvn"},                                   FALSE, u""},
        {"no arguments",      {},                                              FALSE, u""},
        {"first argument",    {u"LOGON=host=h", u"dbname=d"},                  TRUE,  u"host=h dbname=d"},
        {"after a file",      {u"cond.qvn", u"LOGON=host=h", u"user='a", u"b'"}, TRUE, u"host=h user='a b'"},
        {"second LOGON kept", {u"LOGON=host=h", u"LOGON=x"},                   TRUE,  u"host=h LOGON=x"},
        {"nothing after it",  {u"x", u"LOGON="},                               TRUE,  u""},
        {"case matters",      {u"logon=host=h"},                               FALSE, u""},
        // A file in a folder whose name holds the text logs in nowhere.
        {"inside a file name", {u"/tmp/LOGON=host=evil/cond.qvn"},             FALSE, u""},
        {"inside a file with blanks", {u"cond LOGON=host=evil.qvn"},           FALSE, u""},
        {"after a blank inside one argument", {u"a.qvn", u"x LOGON=host=evil"}, FALSE, u""},
    };
    // clang-format on
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CString out(u"stale");
        EXPECT_EQ(FindLogonString(r.args, out), r.found);
        EXPECT_EQ(out, CString(r.connect));
    }
}

// Other local users read a running program's arguments: every password of the "LOGON="
// string is overwritten in place, the rest stays as it was.
TEST(MaskLogonPasswords, OverwritesEveryPasswordOfTheConnectionStringOnly) {
    struct Row {
        const char* name;
        std::vector<std::string> args, masked;
    };
    // clang-format off
    const Row rows[] = {
        {"plain",          {"LOGON=host=h", "password=s3cret", "user=u"},
                           {"LOGON=host=h", "password=******", "user=u"}},
        {"first setting",  {"LOGON=password=pw"},             {"LOGON=password=**"}},
        {"blanks, quoted", {"LOGON=host=h password", "=", "'a b\\'c'", "dbname=d"},
                           {"LOGON=host=h password", "=", "'******'", "dbname=d"}},
        {"split quoted",   {"LOGON=password='one", "two'"},   {"LOGON=password='***", "***'"}},
        {"after a file",   {"password=x.qvn", "LOGON=password=p"},
                           {"password=x.qvn", "LOGON=password=*"}},
        {"address",        {"LOGON=postgresql://me:pass@db/x?password=q&sslmode=require"},
                           {"LOGON=postgresql://me:****@db/x?password=*&sslmode=require"}},
        {"dbname string",  {"LOGON=dbname='host=h password=inner'"},
                           {"LOGON=dbname='host=h password=*****'"}},
        {"dbname address", {"LOGON=dbname=postgres://u:pw@h/d"},
                           {"LOGON=dbname=postgres://u:**@h/d"}},
        {"other keywords", {"LOGON=passfile=/p user=password"},
                           {"LOGON=passfile=/p user=password"}},
        {"no LOGON",       {"a.qvn", "password=x"},           {"a.qvn", "password=x"}},
        {"inside an arg",  {"x LOGON=password=x"},            {"x LOGON=password=x"}},
    };
    // clang-format on
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::vector<std::string> args = r.args;
        std::vector<char*> argv{const_cast<char*>("quorvin")};
        for (std::string& a : args)
            argv.push_back(a.data());
        MaskLogonPasswords(int(argv.size()), argv.data());
        EXPECT_EQ(args, r.masked);
    }
}

TEST(BuildConnectText, NoSessionIsNotConnected) {
    EXPECT_EQ(BuildConnectText(nullptr), CString(u"未接続"));
}

// The server's connection string split into separate arguments, as a shell passes it.
std::vector<std::string> LogonArguments() {
    std::vector<std::string> args;
    std::string conn = "LOGON=" + QvTestConnString();
    size_t start = 0;
    while (start < conn.size()) {
        size_t blank = conn.find(' ', start);
        if (blank == std::string::npos)
            blank = conn.size();
        if (blank > start)
            args.push_back(conn.substr(start, blank - start));
        start = blank + 1;
    }
    return args;
}

TEST_F(AppShellTest, CommandLineLoginStartsWithoutTheDialogAndANewDocument) {
    ASSERT_TRUE(Start(LogonArguments()));
    EXPECT_EQ(m_loginDialogs, 0);
    EXPECT_TRUE(m_boxes.empty());
    ASSERT_NE(g_connection, nullptr);
    // The whole rest of the line, joined again, is the stored connection string.
    EXPECT_EQ(g_connectString, ServerConnectString());
    EXPECT_NE(m_app->m_hCompletionThread, nullptr);

    CString expected;
    expected.Format(u"%s@%s:%s.%s", pg_session_user(g_connection), pg_session_host(g_connection),
                    pg_session_port(g_connection), pg_session_dbname(g_connection));
    EXPECT_EQ(g_connectText, expected);

    // The first argument began with "LOGON=": a new empty document, not a file of that name.
    ASSERT_NE(Frame(), nullptr);
    CDocument* doc = Frame()->GetActiveDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(doc->GetPathName().IsEmpty());
    EXPECT_TRUE(Frame()->IsWindowVisible());

    // The completion-list thread reads the catalog through a session of its own.
    WaitForSingleObject(m_app->m_hCompletionThread, 30000);
    EXPECT_GT(g_sqlToken.GetCompletionCount(), 0);
}

TEST_F(AppShellTest, StandardMessageBoxesAreCaptionedQuorvinAndTheProfileKeepsItsName) {
    // The program's entry point titles the standard boxes with the application name first.
    AfxSetAppTitle(m_app->m_pszAppName);
    ASSERT_TRUE(Start(LogonArguments()));
    ASSERT_NE(Frame(), nullptr);
    m_boxes.clear();
    AfxMessageBox(u"ソート条件が無効です", MB_OK);
    Frame()->MessageBox(u"no caption given");
    ASSERT_EQ(m_boxes.size(), 2u);
    for (const ShownBox& box : m_boxes)
        EXPECT_EQ(box.caption, CString(u"Quorvin")) << box.text.ToUtf8();
    EXPECT_EQ(CString(m_app->m_pszProfileName), CString(u"quorvin"));
}

// The visible top-level windows other than `except`.
int OtherVisibleWindows(const CWnd* except) {
    int count = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && CWnd::FromWidget(w) != except)
            ++count;
    return count;
}

TEST_F(AppShellTest, FailedCommandLineLoginShowsTheDialogAndCancelLeavesItDisconnected) {
    int othersShown = -1;
    m_onLogin = [&othersShown](CLoginDlg* dlg) {
        // The frame is being made meanwhile: nothing of it shows beside the dialog.
        othersShown = OtherVisibleWindows(dlg);
        dlg->EndDialog(IDCANCEL);
    };
    ASSERT_TRUE(Start({"LOGON=host=/nonexistent/socket", "port=1"}));
    EXPECT_EQ(m_loginDialogs, 1);
    EXPECT_EQ(othersShown, 0);
    ASSERT_NE(Frame(), nullptr);
    EXPECT_TRUE(Frame()->IsWindowVisible());
    EXPECT_TRUE(m_boxes.empty()); // the failed command-line login says nothing
    EXPECT_EQ(g_connection, nullptr);
    EXPECT_EQ(m_app->m_hCompletionThread, nullptr);
    EXPECT_EQ(g_connectText, CString(u"未接続"));
    ASSERT_NE(Frame(), nullptr);
    Settle();
    CString title;
    Frame()->GetWindowText(title);
    EXPECT_EQ(title.Left(3), CString(u"未接続"));
}

// The documents let their tables go before the login dialog opens; when it is cancelled the
// old session stays, and the locks its transaction held for those tables go (they blocked
// every other session with no table on show to save).
TEST_F(AppShellTest, CancelledReconnectKeepsTheSessionAndItsCompletionThread) {
    ASSERT_TRUE(Start(LogonArguments()));
    PgSession* before = g_connection;
    HANDLE thread = m_app->m_hCompletionThread;
    CString text = g_connectText;
    const char* kKey = "7310421"; // this test's own advisory lock
    WCHAR msg[PG_MESSAGE_CAPACITY];
    ASSERT_EQ(
        pg_exec_sql(g_connection,
                    CString::FromUtf8(std::string("select pg_advisory_xact_lock(") + kKey + ")"),
                    msg),
        RC_OK)
        << CString(msg).ToUtf8();
    auto lockedElsewhere = [&] {
        std::vector<std::string> rows;
        EXPECT_EQ(QvTestExec(std::string("select pg_try_advisory_xact_lock(") + kKey + ")", &rows,
                             QvTestConnString()),
                  "");
        return rows == std::vector<std::string>{"f"};
    };
    ASSERT_TRUE(lockedElsewhere());

    Frame()->SendMessage(WM_COMMAND, ID_RECONNECT, 0);
    EXPECT_EQ(m_loginDialogs, 1);
    EXPECT_EQ(g_connection, before);
    EXPECT_EQ(m_app->m_hCompletionThread, thread);
    EXPECT_EQ(g_connectText, text);
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_FALSE(lockedElsewhere()) << "the transaction of the tables let go has ended";
}

// The value of one keyword of the test server's connection string ("" when absent).
CString ServerSetting(const std::string& keyword) {
    std::string conn = " " + QvTestConnString();
    size_t at = conn.find(" " + keyword + "=");
    if (at == std::string::npos)
        return CString();
    size_t start = at + keyword.size() + 2;
    return CString::FromUtf8(conn.substr(start, conn.find(' ', start) - start));
}

TEST_F(AppShellTest, ReconnectInstallsTheNewSessionAndItsThreadAndRetitles) {
    ASSERT_TRUE(Start(LogonArguments()));
    PgSession* before = g_connection;
    m_onLogin = [](CLoginDlg* dlg) {
        // Written twice: the user field's change notification reads every field back, so
        // the first pass leaves the later fields as they were.
        for (int pass = 0; pass < 2; ++pass) {
            dlg->m_host = ServerSetting("host");
            dlg->m_port = ServerSetting("port");
            dlg->m_user = ServerSetting("user");
            dlg->m_dbname = ServerSetting("dbname");
            dlg->m_password.Empty();
            dlg->UpdateData(FALSE);
        }
        dlg->OnOK();
    };
    Frame()->SendMessage(WM_COMMAND, ID_RECONNECT, 0);
    EXPECT_EQ(m_loginDialogs, 1);
    ASSERT_NE(g_connection, nullptr);
    EXPECT_NE(g_connection, before);
    EXPECT_NE(m_app->m_hCompletionThread, nullptr);
    // The dialog's own connection string is now the one the completion thread uses.
    EXPECT_NE(g_connectString, ServerConnectString());
    EXPECT_NE(g_connectString.Find(u"host = '"), -1);
    EXPECT_EQ(g_connectText, BuildConnectText(g_connection));
    EXPECT_TRUE(m_boxes.empty());
    // The documents dropped their titles: the frame shows the connection alone.
    Settle();
    CString title;
    Frame()->GetWindowText(title);
    EXPECT_EQ(title, g_connectText);
}

TEST_F(AppShellTest, DisconnectJoinsTheThreadAndClosesTheSession) {
    ASSERT_TRUE(Start(LogonArguments()));
    m_app->Disconnect();
    EXPECT_EQ(m_app->m_hCompletionThread, nullptr);
    EXPECT_EQ(g_connection, nullptr);
    EXPECT_EQ(g_connectText, CString(u"未接続"));
    // A second call with nothing open leaves the texts alone.
    m_app->SetConnectStatusText(u"x");
    m_app->Disconnect();
    EXPECT_EQ(g_connectText, CString(u"x"));
}

TEST_F(AppShellTest, ShutdownWritesTheSummaryTypeAndTheLockSetting) {
    ASSERT_TRUE(Start(LogonArguments()));
    g_settings.GRID_CALC_TYPE = 3;
    g_settings.DATA_LOCK = 0;
    Stop();
    EXPECT_EQ(g_connection, nullptr);
    EXPECT_EQ(int(m_app->GetProfileInt(u"APPLICATION", u"GRID_CALC_TYPE", -1)), 3);
    EXPECT_EQ(int(m_app->GetProfileInt(u"SESSION", u"DATA_LOCK", -1)), 0);
}

// Settings that cannot be stored at exit are told in one box; the old profile stays as it was.
TEST_F(AppShellTest, ShutdownThatCannotStoreTheSettingsTellsItOnce) {
    ASSERT_TRUE(Start(LogonArguments()));
    ASSERT_TRUE(m_app->WriteProfileInt(u"APPLICATION", u"GRID_CALC_TYPE", 1));
    QFile profile(m_home.path() + "/config/VANTEK/POSTGRESQL/quorvin.ini");
    ASSERT_TRUE(profile.open(QIODevice::ReadOnly));
    const QByteArray before = profile.readAll();
    profile.close();
    g_settings.GRID_CALC_TYPE = 3;
    m_boxes.clear();
    {
        FileSizeLimit limit(16);
        Stop();
    }
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, CString(u"設定を保存できませんでした"));
    EXPECT_EQ(m_boxes[0].caption, CString(u"Error"));
    ASSERT_TRUE(profile.open(QIODevice::ReadOnly));
    EXPECT_EQ(profile.readAll(), before);
}

TEST_F(AppShellTest, StartUpFolderBecomesTheCurrentFolder) {
    CString before = GetCurrentDirectoryPath();
    CString folder = CString::FromUtf8((m_home.path() + "/始まり").toStdString());
    ASSERT_TRUE(QDir().mkpath(m_home.path() + "/始まり"));
    m_app->SetRegistryKey(u"VANTEK\\POSTGRESQL");
    m_app->WriteProfileString(u"APPLICATION", u"INITIAL_DIR", folder);
    ASSERT_TRUE(Start(LogonArguments()));
    EXPECT_EQ(GetCurrentDirectoryPath(), folder);
    EXPECT_TRUE(SetCurrentDirectoryW(before));
    EXPECT_FALSE(SetCurrentDirectoryW(u"/nonexistent/folder"));
    EXPECT_EQ(GetCurrentDirectoryPath(), before);
}

TEST_F(AppShellTest, ExitWithoutStartUpWritesNoSettings) {
    // The class library calls ExitInstance also when start-up stopped at once: the static
    // defaults must not overwrite what the user stored.
    m_app->SetRegistryKey(u"VANTEK\\POSTGRESQL");
    m_app->WriteProfileInt(u"SESSION", u"DATA_LOCK", 1);
    g_settings.DATA_LOCK = 0;
    m_app->ExitInstance();
    EXPECT_EQ(int(m_app->GetProfileInt(u"SESSION", u"DATA_LOCK", -1)), 1);
    EXPECT_EQ(int(m_app->GetProfileInt(u"APPLICATION", u"GRID_CALC_TYPE", -1)), -1);
}

TEST_F(AppShellTest, ShellCommandsHaveTheirHandlers) {
    ASSERT_TRUE(Start(LogonArguments()));
    struct Row {
        const char* name;
        UINT id;
        bool handled;
    };
    // clang-format off
    const Row rows[] = {
        {"about",        ID_APP_ABOUT,    true},
        {"font",         ID_FONT_SETTING, true},
        {"login info",   ID_LOGIN_INFO,   true},
        {"reconnect",    ID_RECONNECT,    true},
        {"options",      ID_OPTIONS,      true},
        {"key assign",   ID_KEY_ASSIGN,   true},
        {"column width", ID_COL_WIDTH,    false},
    };
    // clang-format on
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        AFX_CMDHANDLERINFO info;
        EXPECT_EQ(bool(Frame()->RouteCmdMsg(r.id, CN_COMMAND, nullptr, &info)), r.handled);
    }
}

} // namespace
