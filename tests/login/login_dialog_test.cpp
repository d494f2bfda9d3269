// The login dialog: connection string quoting, real logins, the list and the fields, sizes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>

#include "app/CLoginDlg.h"
#include "app/ConnectInfoList.h"
#include "app/ConnectInfoListView.h"
#include "app/LoginConnectString.h"
#include "app/LoginFlow.h"
#include "app/PasswordScramble.h"
#include "login_support.h"
#include "pgclient/pg_client.h"
#include "platform/base/module.h"
#include "platform/framework/CWinApp.h"
#include "res/resource_login.h"
#include "tests/support/dialog_fit.h"
#include "tests/support/file_limit.h"
#include "tests/support/pg_fixture.h"
#include "textutil/winutil/winutil.h"

namespace {

// The options are read as the client library reads them: what it reads follows the fields,
// quoted; a keyword that has a field of its own is refused instead of overriding that field.
TEST(LoginConnectString, ValuesAreQuotedAndOptionsParsedAsTheLibraryReadsThem) {
    // A failure here ends the test at once, because the rows with options are parsed with the
    // library and would otherwise all fail for the wrong reason.
    ASSERT_EQ(pg_init_library(nullptr), RC_OK);
    struct Row {
        const char* name;
        // The values are handed to BuildConnectString by index, so their order must stay that of
        // its parameters.
        const char16_t* fields[6]; // host, port, dbname, user, password, options
        BOOL built;
        const char16_t* expected; // the connection string, or the message
    };
    // clang-format off
    const Row rows[] = {
        {"plain", {u"h", u"5432", u"db", u"u", u"pw", u""}, TRUE,
         u"host = 'h' port = '5432' dbname = 'db' user = 'u' password = 'pw' "},
        {"quote and backslash", {u"h", u"", u"d'b", u"u", u"p\\w'", u""}, TRUE,
         u"host = 'h' port = '' dbname = 'd\\'b' user = 'u' password = 'p\\\\w\\'' "},
        {"options", {u"h", u"1", u"d", u"u", u"p", u"sslmode = require"}, TRUE,
         u"host = 'h' port = '1' dbname = 'd' user = 'u' password = 'p' sslmode = 'require'"},
        {"several options", {u"h", u"1", u"d", u"u", u"p", u"connect_timeout=5 application_name='a b'"}, TRUE,
         u"host = 'h' port = '1' dbname = 'd' user = 'u' password = 'p' connect_timeout = '5' application_name = 'a b'"},
        {"injection stays inside", {u"h' sslmode='disable", u"", u"", u"", u"", u""}, TRUE,
         u"host = 'h\\' sslmode=\\'disable' port = '' dbname = '' user = '' password = '' "},
        {"host in the options", {u"h", u"1", u"d", u"u", u"p", u"sslmode=require host=evil"}, FALSE,
         u"OPTIONに host は指定できません。専用の欄に入力してください。"},
        {"user in the options", {u"h", u"1", u"d", u"u", u"p", u"user = postgres"}, FALSE,
         u"OPTIONに user は指定できません。専用の欄に入力してください。"},
        {"dbname in a URI", {u"h", u"1", u"d", u"u", u"p", u"postgresql:///other"}, FALSE,
         u"OPTIONに dbname は指定できません。専用の欄に入力してください。"},
        {"hostaddr", {u"h", u"1", u"d", u"u", u"p", u"hostaddr=10.0.0.1"}, FALSE,
         u"OPTIONに hostaddr は指定できません。専用の欄に入力してください。"},
    };
    // clang-format on
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // conn starts with old text, so a build that appended to it instead of replacing it would
        // fail the comparison.
        CString conn(u"stale"), message;
        EXPECT_EQ(BuildConnectString(r.fields[0], r.fields[1], r.fields[2], r.fields[3],
                                     r.fields[4], r.fields[5], conn, message),
                  r.built);
        // One column serves both outcomes: a built row compares the connection string, a refused
        // row the message. In the backslash row the password is p\w' and must come out as p\\w\',
        // with a backslash put before each backslash and each quote.
        EXPECT_EQ(r.built ? conn : message, CString(r.expected));
    }
    // Text the library cannot read is refused with its reason.
    CString conn, message;
    // A bare keyword without an equals sign and value is not a valid setting, so parsing the
    // options itself fails here, unlike the rows above that are refused for their keyword.
    EXPECT_FALSE(BuildConnectString(u"h", u"1", u"d", u"u", u"p", u"sslmode", conn, message));
    EXPECT_EQ(message.Find(u"OPTIONを読めません: "), 0) << message.ToUtf8();
    EXPECT_GT(message.GetLength(), 12);
}

// The settings of the test server's connection string, keyword to value.
std::map<std::string, std::string> ServerSettings() {
    // Splits the string at white space into words such as port=5433, which is stored as "port" to
    // "5433". Values must therefore hold no spaces. A word without an equals sign is dropped, and
    // a keyword given twice keeps its last value.
    std::map<std::string, std::string> m;
    std::istringstream in(QvTestConnString());
    std::string word;
    while (in >> word) {
        // Only the first equals sign separates, so a value may contain further ones: a=b=c gives
        // the keyword a and the value b=c.
        size_t eq = word.find('=');
        if (eq != std::string::npos)
            m[word.substr(0, eq)] = word.substr(eq + 1);
    }
    return m;
}

// Fixture for tests that drive a real dialog against the test server. The dialog object outlives
// its window, so a test can read the session and the connect string after the window has ended,
// set the starting values before opening, and open it again. The tests call OnOK and OnCancel
// directly, and the messages shown meanwhile are read from m_boxes.
class LoginDlgTest : public LoginTest {
protected:
    // Needs a configured server even for tests that never log in. The assertions stop a test
    // before it opens a dialog that could not work.
    void SetUp() override {
        LoginTest::SetUp();
        ASSERT_FALSE(QvTestConnString().empty()) << "QUORVIN_TEST_PG is not set";
        WCHAR msg[2000] = {0};
        // The library stays loaded from one test to the next. Loading is repeated only when it is
        // gone, for instance when the test that unloads it stopped before loading it again.
        if (!pg_library_loaded()) {
            ASSERT_EQ(pg_init_library(msg), RC_OK) << CString(msg).ToUtf8();
        }
        m_server = ServerSettings();
        // A run that was broken off may have left a history file, and its entries would show up in
        // the filter box and in the counts.
        RemoveHistory();
    }
    // The order matters: closing the window can still write the filter history, so the files are
    // removed only after it is gone.
    void TearDown() override {
        if (m_dlg.m_hWnd)
            m_dlg.DestroyWindow();
        RemoveHistory();
        // Also reached by tests that never logged in, with a null session. A test that logs out by
        // itself must set m_session to null, or the same session would be logged out twice.
        pg_logout(m_dlg.m_session);
        LoginTest::TearDown();
    }
    // The results of both removals are ignored, since usually one or both files do not exist.
    static void RemoveHistory() {
        std::remove(OldHistory().ToUtf8().c_str());
        std::remove(History().ToUtf8().c_str());
    }
    // The user's history, and the one an earlier version kept beside the program.
    static CString History() { return GetUserDataFolder() + u"/login_filter.txt"; }
    static CString OldHistory() { return GetAppPath() + u"data/login_filter.txt"; }
    // Creates the dialog without a modal loop, so the test goes on while it is open. What the
    // dialog reads at opening, such as saved connections, the history file, the stored size and
    // m_user, has to be in place before this call.
    BOOL Open() {
        BOOL ok = m_dlg.Create(IDD_LOGIN_DLG);
        if (ok)
            m_dlg.ShowWindow(SW_SHOW);
        return ok;
    }
    // Fills the four server fields and leaves password and options alone. The database name is a
    // parameter so that a test can give an awkward one. A setting absent from the server string
    // becomes an empty field, because the map's index operator creates an empty value.
    void SetServerFields(const std::string& dbname) {
        m_dlg.SetDlgItemText(IDC_LOGIN_HOST, CString::FromUtf8(m_server["host"]));
        m_dlg.SetDlgItemText(IDC_LOGIN_PORT, CString::FromUtf8(m_server["port"]));
        m_dlg.SetDlgItemText(IDC_LOGIN_USER, CString::FromUtf8(m_server["user"]));
        m_dlg.SetDlgItemText(IDC_LOGIN_DBNAME, CString::FromUtf8(dbname));
    }
    CString Text(int id) {
        CString s;
        m_dlg.GetDlgItemText(id, s);
        return s;
    }
    BOOL OkEnabled() { return m_dlg.GetDlgItem(IDOK)->IsWindowEnabled(); }
    // Stores two connections that differ on purpose: alice has a scrambled password and no
    // options, bob has options and no password. A field left over from the other row is then
    // noticed. Call it before Open; alice becomes row 0 and bob row 1.
    void SaveTwo() {
        ConnectInfoList list;
        CString s;
        // The list holds passwords in their scrambled form, so the plain text must be converted
        // before it is appended.
        ASSERT_TRUE(ScramblePassword(u"alicepw", s));
        list.Append(u"alice", s, u"adb", u"ahost", u"5432", u"", u"first");
        list.Append(u"bob", u"", u"bdb", u"bhost", u"5433", u"sslmode=disable", u"second");
        ASSERT_EQ(SaveConnectInfo(list), 1);
    }

    // Filled anew by SetUp for each test.
    std::map<std::string, std::string> m_server;
    CLoginDlg m_dlg;
};

// Takes one awkward name all the way: through the field, the quoting and the client library to a
// database that really has this name.
TEST_F(LoginDlgTest, DatabaseNameWithQuoteAndBackslashLogsIn) {
    // The name itself holds one quote and one backslash: qv_login_q'\db. In SQL it stands in
    // double quotes, where neither character needs escaping.
    const std::string db = "qv_login_q'\\db";
    // Removes what a broken-off run left behind, since CREATE DATABASE fails for an existing name.
    // Its own result does not matter.
    QvTestExec("DROP DATABASE IF EXISTS \"" + db + "\"");
    ASSERT_EQ(QvTestExec("CREATE DATABASE \"" + db + "\""), "");
    ASSERT_TRUE(Open());
    SetServerFields(db);
    m_dlg.SetDlgItemText(IDC_LOGIN_PASSWORD, u"pa'ss\\word"); // quoted, whatever the server asks
    m_dlg.OnOK();
    // On failure the text of the first message box is printed, which tells why the server or the
    // library refused.
    ASSERT_NE(m_dlg.m_session, nullptr) << (m_boxes.empty() ? "" : m_boxes[0].text.ToUtf8());
    EXPECT_EQ(CString(pg_session_dbname(m_dlg.m_session)), CString::FromUtf8(db));
    // In the connection string the name reads qv_login_q\'\\db: the quote and the backslash each
    // get a backslash in front.
    EXPECT_NE(m_dlg.m_connectString.Find(u"dbname = 'qv_login_q\\'\\\\db'"), -1);
    EXPECT_FALSE(m_dlg.IsWindowVisible()); // ended with IDOK
    // PostgreSQL does not drop a database while a session is connected to it, so the logout comes
    // before the DROP. Clearing the pointer keeps TearDown from logging out again.
    pg_logout(m_dlg.m_session);
    m_dlg.m_session = nullptr;
    QvTestExec("DROP DATABASE IF EXISTS \"" + db + "\"");
}

TEST_F(LoginDlgTest, FailedLoginTextHasNoTabIndent) {
    ASSERT_TRUE(Open());
    // libpq takes a host that begins with a slash as the folder of a Unix socket. The folder does
    // not exist, so the login fails at once and without the network.
    m_dlg.SetDlgItemText(IDC_LOGIN_HOST, u"/nonexistent-quorvin-socket-folder");
    m_dlg.SetDlgItemText(IDC_LOGIN_USER, u"postgres");
    m_dlg.OnOK();
    ASSERT_EQ(m_boxes.size(), 1u);
    // libpq's own text: "...failed: No such file or directory\n\tIs the server running...".
    EXPECT_NE(m_boxes[0].text.Find(u"\nIs the server running"), -1) << m_boxes[0].text.ToUtf8();
    // The line break of the library's text is kept and only the tab after it goes, as the two
    // checks together show.
    EXPECT_EQ(m_boxes[0].text.Find(u'\t'), -1) << m_boxes[0].text.ToUtf8();
}

TEST_F(LoginDlgTest, FailedLoginShowsMessageAndStaysOpen) {
    ASSERT_TRUE(Open());
    // Without quoting, this value would close the first name and give a second dbname keyword, and
    // the login could succeed on the postgres database. With quoting there is no such database, so
    // the login has to fail.
    SetServerFields("postgres' dbname='postgres");
    m_dlg.OnOK();
    EXPECT_EQ(m_dlg.m_session, nullptr);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].caption, CString(u"Error"));
    EXPECT_TRUE(m_boxes[0].type & MB_ICONEXCLAMATION);
    // The whole text was one database name: the server refused that name.
    EXPECT_NE(m_boxes[0].text.Find(u"postgres' dbname='postgres"), -1) << m_boxes[0].text.ToUtf8();
    // After a failure the dialog keeps its window and the typed text, so the user can correct a
    // field and try again.
    EXPECT_TRUE(m_dlg.IsWindowVisible());
    EXPECT_EQ(Text(IDC_LOGIN_DBNAME), CString(u"postgres' dbname='postgres"));
}

TEST_F(LoginDlgTest, EmptyUserDisablesOkAndOkDoesNothing) {
    ASSERT_TRUE(Open());
    EXPECT_FALSE(OkEnabled());
    // Calling OnOK directly goes past the disabled button, so this shows that the handler itself
    // stops on an empty user: it neither logs in nor shows a message.
    m_dlg.OnOK();
    EXPECT_TRUE(m_boxes.empty());
    // The button follows the text of USER as it changes; one character is enough, and the other
    // fields may be empty.
    m_dlg.SetDlgItemText(IDC_LOGIN_USER, u"x");
    EXPECT_TRUE(OkEnabled());
}

TEST_F(LoginDlgTest, SelectingFillsFieldsAndDeselectingEmptiesThem) {
    SaveTwo();
    ASSERT_TRUE(Open());
    ASSERT_EQ(m_dlg.m_list.GetItemCount(), 2);
    // Changing the item state notifies the dialog just as a click does, and the fields are filled
    // before the call returns.
    m_dlg.m_list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(Text(IDC_LOGIN_USER), CString(u"bob"));
    EXPECT_EQ(Text(IDC_LOGIN_HOST), CString(u"bhost"));
    EXPECT_EQ(Text(IDC_LOGIN_PORT), CString(u"5433"));
    EXPECT_EQ(Text(IDC_LOGIN_DBNAME), CString(u"bdb"));
    EXPECT_EQ(Text(IDC_LOGIN_OPTION), CString(u"sslmode=disable"));
    EXPECT_TRUE(OkEnabled());
    // Row 0 is selected before row 1 is deselected, so for a moment both are. The fields must end
    // with the values of row 0 and not be emptied by the deselection that comes last.
    m_dlg.m_list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    m_dlg.m_list.SetItemState(1, 0, LVIS_SELECTED);
    // The password was stored scrambled and appears in plain form. Bob's sslmode=disable must be
    // gone, because alice has no options.
    EXPECT_EQ(Text(IDC_LOGIN_PASSWORD), CString(u"alicepw"));
    EXPECT_EQ(Text(IDC_LOGIN_OPTION), CString());
    // Now no row is selected, so all six fields are emptied. With USER empty, OK is disabled
    // again.
    m_dlg.m_list.SetItemState(0, 0, LVIS_SELECTED);
    for (int id : {IDC_LOGIN_USER, IDC_LOGIN_PASSWORD, IDC_LOGIN_HOST, IDC_LOGIN_PORT,
                   IDC_LOGIN_DBNAME, IDC_LOGIN_OPTION}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(Text(id).IsEmpty());
    }
    EXPECT_FALSE(OkEnabled());
}

TEST_F(LoginDlgTest, LastLoginEqualToSavedConnectionGetsItsPasswordUnselected) {
    SaveTwo();
    // These four values stand for the last login and are set before opening. They equal alice's
    // saved user, host, port and database, which is how the dialog finds the password that belongs
    // to them.
    m_dlg.m_user = u"alice";
    m_dlg.m_host = u"ahost";
    m_dlg.m_port = u"5432";
    m_dlg.m_dbname = u"adb";
    ASSERT_TRUE(Open());
    EXPECT_EQ(Text(IDC_LOGIN_PASSWORD), CString(u"alicepw"));
    // The match only supplies the password; the row itself stays unselected, which -1 tells.
    EXPECT_EQ(GetSelectedConnectRow(m_dlg.m_list), -1);
    EXPECT_TRUE(OkEnabled());
}

TEST_F(LoginDlgTest, FilterNarrowsListAndKeepsTypedFields) {
    SaveTwo();
    // Only the old file is written, so the entry ^bob can reach the filter box only by way of the
    // fallback to that file.
    ASSERT_TRUE(WriteBytes(OldHistory(), Utf16Le(u"^bob\n")));
    ASSERT_TRUE(Open());
    m_dlg.SetDlgItemText(IDC_LOGIN_HOST, u"typed host");
    // The pattern is in capitals and still finds alice, so the filter ignores case. The edit
    // notification is sent by hand, in place of the one that typing brings.
    m_dlg.m_filter.SetWindowText(u"^ALI");
    m_dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_LOGIN_FILTER, CBN_EDITCHANGE),
                      LPARAM(m_dlg.m_filter.m_hWnd));
    ASSERT_EQ(m_dlg.m_list.GetItemCount(), 1);
    EXPECT_EQ(m_dlg.m_list.GetItemText(0, CONNECT_COL_USER), CString(u"alice"));
    // Filling the list again must not be taken for a deselection, which would empty the fields.
    EXPECT_EQ(Text(IDC_LOGIN_HOST), CString(u"typed host"));

    // An unclosed group cannot be compiled as a pattern.
    m_dlg.m_filter.SetWindowText(u"(");
    m_dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_LOGIN_FILTER, CBN_EDITCHANGE),
                      LPARAM(m_dlg.m_filter.m_hWnd));
    EXPECT_EQ(m_dlg.m_list.GetItemCount(), 2); // an invalid pattern filters nothing
    EXPECT_FALSE(m_dlg.m_filter.IsFilterValid());

    m_dlg.m_filter.SetWindowText(u"second");
    // The command adds the present text of the box on top, so the history is now "second" and then
    // "^bob".
    m_dlg.SendMessage(WM_COMMAND, ID_FILTER_ADD_HISTORY, 0); // the context menu's command
    ASSERT_EQ(m_dlg.m_filter.GetCount(), 2);
    CString first;
    m_dlg.m_filter.GetLBText(0, first);
    EXPECT_EQ(first, CString(u"second"));
    // The history is written when the window is destroyed, so the files can be compared only after
    // this.
    m_dlg.DestroyWindow();
    // Written to the user's data folder (an installed program cannot write its own folder);
    // the old file was only read.
    EXPECT_EQ(ReadBytes(History()), Utf16Le(u"second\n^bob\n"));
    EXPECT_EQ(ReadBytes(OldHistory()), Utf16Le(u"^bob\n"));
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(LoginDlgTest, ChoosingHistoryEntryFiltersWithChosenText) {
    SaveTwo();
    ASSERT_TRUE(WriteBytes(OldHistory(), Utf16Le(u"^bob\n")));
    ASSERT_TRUE(Open());
    // Loading the history does not filter: both connections are still listed although ^bob is in
    // the box's list.
    ASSERT_EQ(m_dlg.m_list.GetItemCount(), 2);
    // Setting the selection and sending the notification together stand for the user's choice. The
    // filter is applied by a posted message, so the event queue has to run before the list is
    // counted.
    m_dlg.m_filter.SetCurSel(0);
    m_dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_LOGIN_FILTER, CBN_SELENDOK),
                      LPARAM(m_dlg.m_filter.m_hWnd));
    QApplication::processEvents(); // the posted edit change
    ASSERT_EQ(m_dlg.m_list.GetItemCount(), 1);
    EXPECT_EQ(m_dlg.m_list.GetItemText(0, CONNECT_COL_USER), CString(u"bob"));
}

// Both rows use the same dialog object, opened and destroyed once each. The starting field depends
// on whether a user name is already there: with alice known, only the password is left to type.
TEST_F(LoginDlgTest, StartsInUserOrPasswordAndTabsInTheTemplatesOrder) {
    struct Row {
        const char* name;
        const WCHAR* user;
        int first;
    };
    const Row rows[] = {{"no user yet", u"", IDC_LOGIN_USER},
                        {"last login's user", u"alice", IDC_LOGIN_PASSWORD}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_dlg.m_user = row.user;
        ASSERT_TRUE(Open());
        // Gives the control ID of the focused window, or -1 when none has the focus. Focus inside
        // the filter box lies on an inner window, so the loop climbs until it reaches the combo
        // box itself, whose parent is the dialog and no longer the box.
        auto focusId = [] {
            CWnd* f = CWnd::GetFocus();
            // The filter box's edit field belongs to the combo box.
            while (f && f->GetParent() && f->GetParent()->GetDlgCtrlID() == IDC_LOGIN_FILTER)
                f = f->GetParent();
            return f ? f->GetDlgCtrlID() : -1;
        };
        (void)QTest::qWaitFor([&] { return focusId() == row.first; }, 5000); // checked below
        // The focus may arrive only after the window is activated, hence the wait of up to five
        // seconds. If it runs out, this check names the control that has the focus instead.
        EXPECT_EQ(focusId(), row.first);
        // Walked only in the first row: there USER is empty and OK is disabled, so the expected
        // order leaves OK out.
        if (row.first == IDC_LOGIN_USER) {
            // Tab walks the fields, the button, the filter box beside it, the list and the
            // buttons below (OK is disabled while USER is empty), then starts again.
            const std::vector<int> order = {
                IDC_LOGIN_PASSWORD, IDC_LOGIN_DBNAME,      IDC_LOGIN_PORT,   IDC_LOGIN_HOST,
                IDC_LOGIN_OPTION,   IDC_LOGIN_INFO_BUTTON, IDC_LOGIN_FILTER, IDC_LOGIN_LIST,
                IDCANCEL,           IDC_LOGIN_USER};
            std::vector<int> seen;
            // The ten steps begin at USER and end there, so the walk is one full round. Each key
            // goes to the widget that has the focus at that moment.
            for (size_t i = 0; i < order.size(); ++i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                seen.push_back(focusId());
            }
            EXPECT_EQ(seen, order);
        }
        m_dlg.DestroyWindow();
    }
}

TEST_F(LoginDlgTest, FirstStartSizeHoldsEveryField) {
    ASSERT_TRUE(Open());
    CRect rc;
    m_dlg.GetWindowRect(&rc);
    EXPECT_GE(rc.Width(), 350);
    EXPECT_GE(rc.Height(), 350);
    dialog_fit::ExpectControlsFit(m_dlg);
    CRect password, port, client;
    m_dlg.GetClientRect(&client);
    m_dlg.GetDlgItem(IDC_LOGIN_PASSWORD)->GetWindowRect(&password);
    m_dlg.GetDlgItem(IDC_LOGIN_PORT)->GetWindowRect(&port);
    // A control can lie inside the dialog and still be too narrow to use, so the two fields are
    // also measured.
    EXPECT_GE(password.Width(), 40) << "the password field is cut off";
    EXPECT_GE(port.Width(), 40) << "the port field is cut off";
}

TEST_F(LoginDlgTest, StoredSizeBelowMinimumOpensWideEnoughForTheFieldsAndCloseStoresSize) {
    CWinApp* app = AfxGetApp();
    ASSERT_TRUE(Open());
    CRect fit;
    // The size needed by the fields is measured rather than written down, and it serves as the
    // lower bound for the second opening.
    m_dlg.GetWindowRect(&fit); // the first-start size
    m_dlg.DestroyWindow();
    // Written after the first window is gone, so that nothing stored while it closes can replace
    // these values.
    app->WriteProfileInt(u"LOGIN_DLG", u"WIDTH", 200);
    app->WriteProfileInt(u"LOGIN_DLG", u"HEIGHT", 500);
    ASSERT_TRUE(Open());
    CRect rc;
    m_dlg.GetWindowRect(&rc);
    // The width is the largest of the stored size, the minimum and what the fields need. With 200
    // stored and a first-start width of 320 it is 350; with a first-start width of 420 it is 420.
    // The height starts from 500, already above the minimum.
    EXPECT_EQ(rc.Width(), std::max(350, fit.Width()));
    EXPECT_EQ(rc.Height(), std::max(500, fit.Height()));
    dialog_fit::ExpectControlsFit(m_dlg);
    // Both numbers lie above the minimum of 350, so they can be stored unchanged.
    m_dlg.SetWindowPos(nullptr, 0, 0, 420, 380, SWP_NOMOVE | SWP_NOZORDER);
    m_dlg.OnCancel();
    m_dlg.DestroyWindow();
    // The default of 0 makes a missing entry fail instead of passing by chance.
    EXPECT_EQ(app->GetProfileInt(u"LOGIN_DLG", u"WIDTH", 0), 420u);
    EXPECT_EQ(app->GetProfileInt(u"LOGIN_DLG", u"HEIGHT", 0), 380u);
}

// The size stored when the dialog last closed opens with the whole dialog on the screen, its
// buttons included: grown where it was centred at its first size, its bottom fell off the
// screen. A size stored on a larger screen is cut to this one.
TEST_F(LoginDlgTest, StoredSizeOpensWithTheWholeDialogOnTheScreen) {
    CWinApp* app = AfxGetApp();
    const CRect work = dialog_fit::WorkArea();
    const struct {
        int width, height;
        bool fits; // the stored size is kept
    } sizes[] = {
        {work.Width() - 60, work.Height() - 60, true},
        {work.Width() - 60, 600, true},
        {work.Width() * 2, work.Height() * 3, false}, // stored on a larger screen
    };
    // On a work area of 1024 by 768 the stored sizes are 964x708, 964x600 and 2048x2304. The first
    // two fit and must be kept exactly; the last has to be cut in both directions.
    for (const auto& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
        app->WriteProfileInt(u"LOGIN_DLG", u"WIDTH", size.width);
        app->WriteProfileInt(u"LOGIN_DLG", u"HEIGHT", size.height);
        ASSERT_TRUE(Open());
        dialog_fit::ExpectOnWorkArea(m_dlg, IDOK);
        CRect rc;
        m_dlg.GetWindowRect(&rc);
        if (size.fits) {
            EXPECT_EQ(rc.Size(), CSize(size.width, size.height));
        } else {
            // The exact size after the cut depends on the screen, so only the lower bound is
            // checked here; ExpectOnWorkArea has already checked the upper one.
            EXPECT_GE(rc.Width(), CLoginDlg::kMinSize);
            EXPECT_GE(rc.Height(), CLoginDlg::kMinSize);
        }
        m_dlg.DestroyWindow();
    }
}

// Opened on a screen smaller than the stored size, the dialog is cut to it; closed without the
// user resizing it, the size stored for the larger screen stays. A size the user gives is stored.
TEST_F(LoginDlgTest, SizeCutToTheScreenIsNotStoredOverTheLargerOne) {
    CWinApp* app = AfxGetApp();
    RECT work{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    // Twice the work area in both directions, so the dialog is cut on whatever screen the test
    // runs.
    const int width = (work.right - work.left) * 2, height = (work.bottom - work.top) * 2;
    // Both rounds write the large size again, so the second does not depend on what the first
    // stored.
    for (bool resized : {false, true}) {
        SCOPED_TRACE(resized ? "resized" : "as opened");
        app->WriteProfileInt(u"LOGIN_DLG", u"WIDTH", width);
        app->WriteProfileInt(u"LOGIN_DLG", u"HEIGHT", height);
        ASSERT_TRUE(Open());
        CRect rc;
        m_dlg.GetWindowRect(&rc);
        // Without a cut the later comparison would prove nothing, so the test stops here if the
        // dialog opened at its stored size.
        ASSERT_LT(rc.Width(), width) << "cut to the screen";
        if (resized)
            m_dlg.SetWindowPos(nullptr, 0, 0, 500, 420, SWP_NOMOVE | SWP_NOZORDER);
        m_dlg.DestroyWindow();
        // Unresized, the large stored values must survive, not the cut size the window really had.
        // After the resize, 500 by 420 replaces them.
        EXPECT_EQ(int(app->GetProfileInt(u"LOGIN_DLG", u"WIDTH", 0)), resized ? 500 : width);
        EXPECT_EQ(int(app->GetProfileInt(u"LOGIN_DLG", u"HEIGHT", 0)), resized ? 420 : height);
    }
}

// When the profile cannot be written, the login still stands: the dialog's size and the last
// login's four fields are each told in one box, and the old profile stays as it was.
TEST_F(LoginDlgTest, LoginWhoseFieldsCannotBeStoredStandsAndTellsEachStoreOnce) {
    CWinApp* app = AfxGetApp();
    // Makes sure that a profile file with content exists, so that there is something that could be
    // damaged by a failed write.
    ASSERT_TRUE(app->WriteProfileString(CONNECT_INFO_SECTION, u"USER-CUR", u"earlier"));
    const CString profile = CString::FromUtf8(m_configHome) + u"/VANTEK/POSTGRESQL/quorvin.ini";
    const std::string before = ReadBytes(profile);
    ASSERT_FALSE(before.empty());
    QObject steps; // a timer not yet fired is dropped with this scope
    QTimer poll;
    // RunLoginDialog returns only when the dialog has ended, so the fields are filled and OK is
    // pressed from a timer that fires inside its event loop.
    QObject::connect(&poll, &QTimer::timeout, &steps, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dlg = dynamic_cast<CLoginDlg*>(CWnd::FromWidget(w));
            // Skips other windows, and the dialog itself until it is visible and is the active
            // modal window; the next tick tries again.
            if (!dlg || !w->isVisible() || QApplication::activeModalWidget() != w)
                continue;
            // Stopped before OnOK, because events handled during the login could otherwise fire
            // the timer again and press OK twice.
            poll.stop();
            dlg->SetDlgItemText(IDC_LOGIN_HOST, CString::FromUtf8(m_server["host"]));
            dlg->SetDlgItemText(IDC_LOGIN_PORT, CString::FromUtf8(m_server["port"]));
            dlg->SetDlgItemText(IDC_LOGIN_USER, CString::FromUtf8(m_server["user"]));
            dlg->SetDlgItemText(IDC_LOGIN_DBNAME, CString::FromUtf8(m_server["dbname"]));
            dlg->OnOK();
            return;
        }
    });
    poll.start(5);
    PgSession* session = nullptr;
    CString connectString;
    int result;
    {
        // The limit is smaller than the profile, so writing it fails. The inner scope lifts the
        // limit as soon as the dialog is done, before the test goes on.
        FileSizeLimit limit(16);
        result = RunLoginDialog(0, &session, &connectString);
    }
    // Needed when the dialog ended without the timer having found it.
    poll.stop();
    // The result is 0, a successful login, although both stores failed.
    ASSERT_EQ(result, 0) << (m_boxes.empty() ? "" : m_boxes[0].text.ToUtf8());
    ASSERT_NE(session, nullptr);
    pg_logout(session);
    std::vector<CString> texts;
    for (const ShownBox& b : m_boxes) {
        texts.push_back(b.text);
        EXPECT_EQ(b.caption, CString(u"Error"));
    }
    // Comparing the whole list checks the number of boxes and their order: first the dialog's
    // size, then the last login.
    EXPECT_EQ(texts, (std::vector<CString>{u"ダイアログの大きさを保存できませんでした",
                                           u"前回のログイン情報を保存できませんでした"}));
    EXPECT_EQ(ReadBytes(profile), before);
}

// The dialog tells that saved passwords are only scrambled, unless the desktop's store keeps
// them; a list shared with the sibling editor is scrambled whatever the desktop runs.
TEST_F(LoginDlgTest, SaysWhenSavedPasswordsAreOnlyScrambled) {
    struct Case {
        const char* name;
        BOOL store;
        bool shared;
        bool note;
    };
    const Case cases[] = {{"no store", FALSE, false, true},
                          {"store", TRUE, false, false},
                          {"store, shared list", TRUE, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Closes the window of the case before; the last one is left to TearDown.
        if (m_dlg.m_hWnd)
            m_dlg.DestroyWindow();
        // The store and the two names of the shared list are set before opening, since the dialog
        // decides then whether to show the note. In the third case the store is available, but the
        // shared list still brings the note.
        m_store.m_available = c.store;
        m_dlg.m_profileName = c.shared ? CString(u"brevant") : CString();
        m_dlg.m_registryKey = c.shared ? CString(u"VANTEK\\POSTGRESQL") : CString();
        ASSERT_TRUE(Open());
        // Reads the note's own style bit, which tells whether it was hidden whatever the state of
        // its parent. The text is checked in all cases, since it is there even when the note is
        // hidden.
        EXPECT_EQ((m_dlg.m_passwordNote.GetStyle() & WS_VISIBLE) != 0, c.note);
        CString text;
        m_dlg.m_passwordNote.GetWindowText(text);
        EXPECT_NE(text.Find(u"暗号化されず"), -1) << text.ToUtf8();
    }
}

TEST_F(LoginDlgTest, LayoutKeepsButtonsAtBottomAndListBetween) {
    ASSERT_TRUE(Open());
    CRect button, label, combo; // placed at opening, whatever the size
    m_dlg.GetDlgItem(IDC_LOGIN_INFO_BUTTON)->GetWindowRect(&button);
    m_dlg.m_filterLabel.GetWindowRect(&label);
    m_dlg.m_filter.GetWindowRect(&combo);
    // With the button ending at 100 and a label 50 wide, the label runs from 110 to 160 and the
    // box starts at 170, so there are 10 pixels on both sides of the label.
    EXPECT_EQ(label.left, button.right + 10);
    EXPECT_EQ(label.top, button.top + 5);
    EXPECT_EQ(combo.left, button.right + 20 + label.Width());
    EXPECT_EQ(combo.top, button.top);
    EXPECT_EQ(combo.Width(), 120);
    EXPECT_LT(combo.Height(), 40) << "the filter box is as tall as its dropped list";
    // The filter row was measured before this; the resize is for the controls that follow the size
    // of the window.
    m_dlg.SetWindowPos(nullptr, 0, 0, 600, 500, SWP_NOMOVE | SWP_NOZORDER);
    CRect client, ok, cancel, list, host;
    m_dlg.GetClientRect(&client);
    // GetWindowRect gives screen coordinates, so they are converted to those of the dialog before
    // being compared with its client area.
    auto rectOf = [&](int id, CRect& r) {
        m_dlg.GetDlgItem(id)->GetWindowRect(&r);
        m_dlg.ScreenToClient(&r);
    };
    rectOf(IDOK, ok);
    rectOf(IDCANCEL, cancel);
    rectOf(IDC_LOGIN_LIST, list);
    rectOf(IDC_LOGIN_HOST, host);
    EXPECT_EQ(ok.bottom, client.bottom - 5);
    // The two buttons stand 20 apart around the middle: in a client area 600 wide, OK ends at 290
    // and Cancel starts at 310.
    EXPECT_EQ(ok.right, client.Width() / 2 - 10);
    EXPECT_EQ(cancel.left, client.Width() / 2 + 10);
    EXPECT_EQ(list.left, 5);
    EXPECT_EQ(list.Width(), client.Width() - 10);
    // Without the desktop's store the note on scrambled passwords stands between them.
    ASSERT_TRUE(m_dlg.m_passwordNote.GetStyle() & WS_VISIBLE);
    CRect note;
    m_dlg.m_passwordNote.GetWindowRect(&note);
    m_dlg.ScreenToClient(&note);
    // From the bottom up, OK, the note and the list are stacked with gaps of 5, so the end of the
    // list depends on the note's height and on its being shown.
    EXPECT_EQ(note.bottom, ok.top - 5);
    EXPECT_EQ(note.Width(), client.Width() - 10);
    EXPECT_EQ(list.bottom, note.top - 5);
    EXPECT_EQ(host.right, client.right - 10);
    MINMAXINFO mmi{};
    // The structure starts with zeros, so the minimum can only come from the dialog's answer to
    // the message.
    m_dlg.SendMessage(WM_GETMINMAXINFO, 0, LPARAM(&mmi));
    EXPECT_EQ(mmi.ptMinTrackSize.x, 350);
    EXPECT_EQ(mmi.ptMinTrackSize.y, 350);
}

TEST_F(LoginDlgTest, WithoutClientLibraryTheDialogIsCancelled) {
    WCHAR msg[2000] = {0};
    // This unloads the library for the whole process, not just for this dialog, so the test has to
    // load it again at its end.
    pg_free_library(msg);
    ASSERT_FALSE(pg_library_loaded());
    BOOL made = m_dlg.Create(IDD_LOGIN_DLG);
    // Create may fail, or succeed with a window that has already ended. Both count as cancelled,
    // as long as no dialog is visible.
    EXPECT_FALSE(made && m_dlg.IsWindowVisible()); // ended in its initialisation
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, CString(u"libpq.so.5が初期化されていません"));
    EXPECT_EQ(m_boxes[0].caption, CString(u"Error"));
    ASSERT_EQ(pg_init_library(msg), RC_OK);
}

} // namespace
