// Saved connections: password scrambling, the profile sections, the shared places, the list
// view and the login-information dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "app/CConnectInfoDlg.h"
#include "app/ConnectInfoList.h"
#include "app/ConnectInfoListView.h"
#include "app/PasswordScramble.h"
#include "app/ProfileRedirect.h"
#include "login_support.h"
#include "platform/framework/CWinApp.h"
#include "platform/framework/ProfileStore.h"
#include "res/resource_login.h"
#include "textutil/winutil/winutil.h"

namespace {

// The Base64 digits of bytes, as positions 0..63 (the reference the scrambling must follow).
std::vector<int> Base64Digits(const std::string& bytes) {
    // Every group of three bytes gives four digits, with missing bytes counted as zero and no
    // padding sign. "Man" gives 19, 22, 5, 46, while "M" alone gives 19, 16, 0, 0.
    std::vector<int> d;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // Without the step through unsigned char, a byte of 0x80 or more could be negative and
        // spread its sign over the other bytes of the group.
        unsigned v = unsigned(static_cast<unsigned char>(bytes[i])) << 16;
        if (i + 1 < bytes.size())
            v |= unsigned(static_cast<unsigned char>(bytes[i + 1])) << 8;
        if (i + 2 < bytes.size())
            v |= unsigned(static_cast<unsigned char>(bytes[i + 2]));
        for (int k = 3; k >= 0; --k)
            d.push_back(int((v >> (6 * k)) & 63));
    }
    return d;
}

// The limit lies between 189 and 190 bytes. 189 bytes are 63 groups of three, so 252 digits plus
// the leading letter make 253 characters; 190 bytes need a 64th group and would make 257.
TEST(PasswordScramble, RoundTripsAndRefusesWhatCannotComeBack) {
    struct Row {
        const char* name;
        CString password;
        BOOL ok;
    };
    // clang-format off
    const Row rows[] = {
        {"ascii",            u"secret",              TRUE},
        {"quote backslash",  u"a'b\\c",              TRUE},
        {"japanese",         u"パスワード漢字",       TRUE},
        {"one byte",         u"x",                   TRUE},
        {"189 bytes",        CString(u'p', 189),     TRUE},
        {"190 bytes",        CString(u'p', 190),     FALSE},
        {"outside cp932",    u"pass\U0001F600",      FALSE},
        {"empty",            u"",                    TRUE},
    };
    // clang-format on
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CString scrambled;
        EXPECT_EQ(ScramblePassword(r.password, scrambled), r.ok);
        if (!r.ok) {
            // A refused password must leave no partial text behind.
            EXPECT_TRUE(scrambled.IsEmpty());
            continue;
        }
        // An empty password stays empty and gets no leading letter, so the checks below don't
        // apply to it.
        if (r.password.IsEmpty()) {
            EXPECT_TRUE(scrambled.IsEmpty());
            continue;
        }
        // The first character names the alphabet used, from a to j.
        EXPECT_GE(scrambled[0], u'a');
        EXPECT_LE(scrambled[0], u'j');
        EXPECT_LE(scrambled.GetLength(), kMaxScrambledChars);
        EXPECT_EQ(UnscramblePassword(scrambled), r.password);
        // The password must not show through in the scrambled text. One of up to three characters
        // could turn up by chance, so for those the search is compared with itself and passes.
        EXPECT_EQ(scrambled.Find(r.password),
                  r.password.GetLength() > 3 ? -1 : scrambled.Find(r.password));
    }
}

// The alphabet varies from call to call, so the test reads it from the first letter and works out
// the rest. With the letter c, n is 2, and digit 19 is looked up at 2 * 64 + 19 = 147 in the
// table.
TEST(PasswordScramble, FollowsBase64BitOrderInTheNamedAlphabet) {
    CString table = DefaultScrambleAlphabets();
    ASSERT_EQ(table.GetLength(), kScrambleAlphabetCount * kScrambleAlphabetSize);
    for (const char* text : {"Man", "Ma", "M", "hello world"}) {
        SCOPED_TRACE(text);
        CString scrambled;
        ASSERT_TRUE(ScramblePassword(CString::FromUtf8(text), scrambled));
        int n = scrambled[0] - u'a';
        std::vector<int> digits = Base64Digits(text);
        ASSERT_EQ(scrambled.GetLength(), 1 + int(digits.size()));
        for (size_t i = 0; i < digits.size(); ++i)
            EXPECT_EQ(scrambled[int(i) + 1], table[n * kScrambleAlphabetSize + digits[i]]);
    }
}

TEST(PasswordScramble, SamePasswordUsuallyScramblesDifferently) {
    std::set<std::u16string> seen;
    // Stops at the second distinct text. One call may well repeat the alphabet of the one before,
    // and 40 tries make it very unlikely that all agree.
    for (int i = 0; i < 40 && seen.size() < 2; ++i) {
        CString s;
        ASSERT_TRUE(ScramblePassword(u"same", s));
        EXPECT_EQ(UnscramblePassword(s), CString(u"same"));
        seen.insert(std::u16string(s.GetString()));
    }
    EXPECT_GE(seen.size(), 2u);
}

// Damaged text must not stop the program. The last two calls have no expected value; they only
// have to return, the second with far more characters than scrambling produces.
TEST(PasswordScramble, BrokenTextsDecodeToWhateverTheyYield) {
    EXPECT_EQ(UnscramblePassword(u""), CString());
    EXPECT_EQ(UnscramblePassword(u"z!!!!"), CString()); // no such alphabet: all values 0
    EXPECT_EQ(UnscramblePassword(u"a"), CString());
    UnscramblePassword(u"a#$%&()=~|"); // characters outside the alphabet read as 0
    UnscramblePassword(CString(u'b', 2000));
}

TEST(PasswordScramble, AlphabetTableComesFromSetting) {
    CString table = DefaultScrambleAlphabets();
    EXPECT_FALSE(SetScrambleAlphabets(u"short"));
    CString dup = table;
    // Two equal characters in one alphabet would leave no single digit to read back, so such a
    // table is refused.
    dup.SetAt(1, dup[0]);
    EXPECT_FALSE(SetScrambleAlphabets(dup));
    // Alphabet order reversed: a text scrambled with it reads back only with it.
    CString reversed;
    for (int n = 0; n < kScrambleAlphabetCount; ++n)
        for (int i = kScrambleAlphabetSize - 1; i >= 0; --i)
            reversed += table[n * kScrambleAlphabetSize + i];
    ASSERT_TRUE(SetScrambleAlphabets(reversed));
    CString s;
    ASSERT_TRUE(ScramblePassword(u"pw", s));
    SetScrambleAlphabets(table);
    // The leading letter still names an alphabet, but each digit now reads as its mirror image: 19
    // comes back as 63 - 19 = 44.
    EXPECT_NE(UnscramblePassword(s), CString(u"pw"));
    SetScrambleAlphabets(reversed);
    EXPECT_EQ(UnscramblePassword(s), CString(u"pw"));
    // The table is shared by the whole process, so the default goes back for the tests that
    // follow.
    SetScrambleAlphabets(table);
}

class ConnectInfoTest : public LoginTest {
protected:
    CWinApp* App() { return AfxGetApp(); }
    // The number in the user name tells which entry survived a save. Passwords are left empty, so
    // neither scrambling nor the store plays a part.
    static void Fill(ConnectInfoList& list, int n) {
        for (int i = 0; i < n; ++i) {
            CString u;
            u.Format(u"user%d", i);
            list.Append(u, u"", u"db", u"host", u"5432", u"", u"name");
        }
    }
    void TearDown() override {
        // Only the sharing test writes this file, so it is often absent and the result is ignored.
        // Left in place, it would change where later tests look for the shared list.
        std::remove((GetAppPath() + u"brevant.ini").ToUtf8().c_str());
        LoginTest::TearDown();
    }
};

// A deleted connection's keys, its scrambled password included, leave the profile.
TEST_F(ConnectInfoTest, SavingShorterListRemovesTheKeysOfTheConnectionsThatWent) {
    ConnectInfoList five;
    Fill(five, 5);
    ASSERT_EQ(SaveConnectInfo(five), 1);
    ConnectInfoList three;
    Fill(three, 3);
    ASSERT_EQ(SaveConnectInfo(three), 1);
    // The default of -1 can't pass for a stored count, so a missing key would be noticed.
    EXPECT_EQ(App()->GetProfileInt(u"CONNECT_INFO", u"COUNT", -1), 3u);
    EXPECT_EQ(App()->GetProfileInt(u"CONNECT_INFO", u"ENCODE_VER", -1), 2u);
    // Indexes 3 and 4 existed only in the longer list. Getting the default back shows that the key
    // itself is gone, where an empty value would show only that it was blanked.
    for (int i : {3, 4}) {
        for (const char16_t* key : {u"USER-%d", u"PASSWD-%d", u"DBNAME-%d", u"HOST-%d", u"PORT-%d",
                                    u"OPTION-%d", u"CONNECT-NAME-%d"}) {
            CString name;
            name.Format(key, i);
            EXPECT_EQ(App()->GetProfileString(u"CONNECT_INFO", name, u"gone"), CString(u"gone"))
                << name.ToUtf8();
        }
    }
    EXPECT_EQ(App()->GetProfileString(u"CONNECT_INFO", u"USER-2", u""), CString(u"user2"));
    ConnectInfoList loaded;
    LoadConnectInfo(loaded);
    ASSERT_EQ(loaded.GetCount(), 3);
    EXPECT_EQ(loaded.Get(2)->user, CString(u"user2"));
    EXPECT_EQ(loaded.Get(2)->port, CString(u"5432"));
    // An index one past the end gives a null pointer, so callers can test for it.
    EXPECT_EQ(loaded.Get(3), nullptr);
}

// The password goes in as scrambled text and must come out unchanged, so saving doesn't scramble
// it again. The option contains an equals sign of its own, which must survive the key=value form
// of the file.
TEST_F(ConnectInfoTest, AllSevenKeysRoundTrip) {
    ConnectInfoList list;
    list.Append(u"u", u"aXYZ", u"d", u"h", u"p", u"sslmode = require", u"n");
    ASSERT_EQ(SaveConnectInfo(list), 1);
    // clang-format off
    const char16_t* keys[][2] = {{u"USER-0", u"u"}, {u"PASSWD-0", u"aXYZ"}, {u"DBNAME-0", u"d"},
                                 {u"HOST-0", u"h"}, {u"PORT-0", u"p"},
                                 {u"OPTION-0", u"sslmode = require"}, {u"CONNECT-NAME-0", u"n"}};
    // clang-format on
    for (auto& k : keys) {
        SCOPED_TRACE(CString(k[0]).ToUtf8());
        EXPECT_EQ(App()->GetProfileString(u"CONNECT_INFO", k[0], u"?"), CString(k[1]));
    }
}

// With the desktop's store running, the program's own saved passwords go there and the profile
// holds none of them, in any form; without it they are scrambled into the profile as before;
// a list shared with the sibling editor always keeps the scrambled form that editor reads.
TEST_F(ConnectInfoTest, SavedPasswordsGoToTheDesktopStoreWhenOneRuns) {
    const CString plain = u"s3cret-パス";
    CString scrambled;
    ASSERT_TRUE(ScramblePassword(plain, scrambled));
    // Reads the raw file, so a password would be found under any key, not just under the expected
    // ones.
    auto profileText = [&] {
        return ReadBytes(CString::FromUtf8(m_configHome) + u"/VANTEK/POSTGRESQL/quorvin.ini");
    };
    auto save = [&](const CString& password, int count = 2) {
        ConnectInfoList list;
        list.Append(u"alice", password, u"db", u"h", u"5432", u"", u"with password");
        if (count > 1)
            list.Append(u"bob", u"", u"db", u"h", u"5432", u"", u"without");
        return SaveConnectInfo(list);
    };
    // An empty list answers "?", which keeps a lost entry apart from an entry whose password is
    // empty.
    auto loadedPassword = [&] {
        ConnectInfoList list;
        LoadConnectInfo(list);
        return list.GetCount() > 0 ? UnscramblePassword(list.Get(0)->password) : CString(u"?");
    };

    m_store.m_available = TRUE;
    EXPECT_TRUE(SavedPasswordsAreProtected());
    ASSERT_EQ(save(scrambled), 1);
    ASSERT_EQ(m_store.m_secrets.size(), 1u) << "one password, none for the entry without";
    EXPECT_EQ(m_store.m_secrets.begin()->second, plain);
    // The key is present but empty; had it been missing, the default "?" would come back.
    EXPECT_EQ(App()->GetProfileString(u"CONNECT_INFO", u"PASSWD-0", u"?"), CString());
    // The profile keeps only the name under which the store holds the password, which is how
    // loading finds it again.
    EXPECT_EQ(App()->GetProfileString(u"CONNECT_INFO", u"PASSWD-STORE-0", u""),
              CString::FromUtf8(m_store.m_secrets.begin()->first));
    EXPECT_EQ(profileText().find(scrambled.ToUtf8()), std::string::npos);
    EXPECT_EQ(profileText().find("s3cret"), std::string::npos);
    EXPECT_EQ(loadedPassword(), plain);
    // Saved again, the entry keeps its key; the password of a connection that went goes too.
    std::string key = m_store.m_secrets.begin()->first;
    ASSERT_EQ(save(scrambled), 1);
    EXPECT_EQ(m_store.m_secrets.size(), 1u);
    EXPECT_EQ(m_store.m_secrets.begin()->first, key);
    ConnectInfoList none;
    // Saving an empty list must also remove the secret; otherwise the store would keep a password
    // that no entry refers to.
    ASSERT_EQ(SaveConnectInfo(none), 1);
    EXPECT_TRUE(m_store.m_secrets.empty());
    EXPECT_EQ(App()->GetProfileString(u"CONNECT_INFO", u"PASSWD-STORE-0", u"gone"),
              CString(u"gone"));

    // Loaded and saved again while the store does not run (another desktop session), the
    // entry keeps its password in the store for the next time.
    ASSERT_EQ(save(scrambled), 1);
    m_store.m_available = FALSE;
    {
        ConnectInfoList list;
        LoadConnectInfo(list);
        // The password loads as empty because the store can't be asked. The save that follows must
        // not take this for a password the user removed, or the secret would be lost.
        EXPECT_EQ(list.Get(0)->password, CString());
        ASSERT_EQ(SaveConnectInfo(list), 1);
    }
    m_store.m_available = TRUE;
    EXPECT_EQ(loadedPassword(), plain);

    // A password the store cannot read back reads empty: no scrambled copy stands in for it.
    m_store.m_secrets.clear();
    EXPECT_EQ(loadedPassword(), CString());

    // Without a store: scrambled into the profile, and no key of the store is left.
    m_store.m_available = FALSE;
    EXPECT_FALSE(SavedPasswordsAreProtected());
    // The reverse move: the scrambled text returns to the profile, and the default "none" shows
    // that the reference to the store was deleted.
    ASSERT_EQ(save(scrambled), 1);
    EXPECT_EQ(App()->GetProfileString(u"CONNECT_INFO", u"PASSWD-0", u""), scrambled);
    EXPECT_EQ(App()->GetProfileString(u"CONNECT_INFO", u"PASSWD-STORE-0", u"none"),
              CString(u"none"));
    EXPECT_EQ(loadedPassword(), plain);

    // The sibling editor's list, with the store running: scrambled, nothing in the store.
    m_store.m_available = TRUE;
    CString ini = CString::FromUtf8(m_configHome) + u"/brevant.ini";
    // The list carries the place it is saved to. Naming another file than the program's own
    // profile is what makes it a shared list and keeps its password out of the store.
    ConnectInfoList shared(ini, nullptr);
    shared.Append(u"carol", scrambled, u"db", u"h", u"5432", u"", u"shared");
    ASSERT_EQ(SaveConnectInfo(shared), 1);
    EXPECT_TRUE(m_store.m_secrets.empty());
    {
        // While this object lives, the application's profile calls read the shared file.
        ProfileRedirect redirect(ini, nullptr);
        EXPECT_EQ(App()->GetProfileString(u"CONNECT_INFO", u"PASSWD-0", u""), scrambled);
    }
}

TEST_F(ConnectInfoTest, RedirectPointsProfileAtFileAndRestores) {
    CString ini = CString::FromUtf8(m_configHome) + u"/other.ini";
    {
        // The redirect lasts for this block only; its destructor restores the program's own
        // profile.
        ProfileRedirect r(ini, nullptr);
        App()->WriteProfileInt(u"X", u"Y", 7);
    }
    // The default 0 comes back, so the write went to the other file and left the program's own
    // profile alone.
    EXPECT_EQ(App()->GetProfileInt(u"X", u"Y", 0), 0u);
    ProfileStore direct(ini);
    EXPECT_EQ(direct.GetProfileInt(u"X", u"Y", 0), 7u);
    {
        // An empty name means no redirect, even though a key is given.
        ProfileRedirect none(u"", u"ignored");
        EXPECT_EQ(CString(App()->m_pszProfileName), CString(u"quorvin"));
    }
}

// Runs through three states: no ini file, a file without the setting, and a file with
// USE_INI_FILE=1. The first two give the sibling's profile name and key; the last gives the file's
// path as the name and an empty key.
TEST_F(ConnectInfoTest, SharingUsesSiblingProfileUnlessIniFileSaysSo) {
    CString ini = GetAppPath() + u"brevant.ini";
    CString name, key;
    ChooseConnectInfoPlace(name, key);
    EXPECT_EQ(name, CString(u"brevant"));
    EXPECT_EQ(key, CString(u"VANTEK\\POSTGRESQL"));

    ASSERT_TRUE(WriteBytes(ini, "[APPLICATION]\nOTHER=1\n"));
    {
        // Reading a value back shows that the file was written and can be parsed, so the result
        // below is due to the missing setting and not to an unreadable file.
        ProfileStore probe(ini);
        EXPECT_EQ(probe.GetProfileInt(u"APPLICATION", u"OTHER", 0), 1u);
    }
    ChooseConnectInfoPlace(name, key);
    EXPECT_EQ(name, CString(u"brevant")); // without USE_INI_FILE the file is ignored

    ASSERT_TRUE(WriteBytes(ini, "[APPLICATION]\nUSE_INI_FILE=1\n"));
    {
        ProfileStore probe(ini);
        EXPECT_EQ(probe.GetProfileInt(u"APPLICATION", u"USE_INI_FILE", 0), 1u);
    }
    {
        ProfileRedirect r(ini, nullptr);
        EXPECT_EQ(App()->GetProfileInt(u"APPLICATION", u"USE_INI_FILE", 0), 1u);
        EXPECT_EQ(App()->GetProfileStore()->FilePath(), ini);
    }
    ChooseConnectInfoPlace(name, key);
    EXPECT_EQ(name, ini);
    EXPECT_TRUE(key.IsEmpty());

    ConnectInfoList list(name, key);
    Fill(list, 2);
    ASSERT_EQ(SaveConnectInfo(list), 1);
    // Opened only after the save, so that it reads what was written.
    ProfileStore file(ini);
    EXPECT_EQ(file.GetProfileInt(u"CONNECT_INFO", u"COUNT", 0), 2u);
    EXPECT_EQ(file.GetProfileString(u"CONNECT_INFO", u"USER-1", u""), CString(u"user1"));
    // Nothing of the shared list may end up in the program's own profile.
    EXPECT_FALSE(App()->GetProfileStore()->HasSection(u"CONNECT_INFO"));
    ConnectInfoList back(name, key);
    LoadConnectInfo(back);
    EXPECT_EQ(back.GetCount(), 2);

    ConnectInfoList sibling(u"brevant", u"VANTEK\\POSTGRESQL");
    Fill(sibling, 1);
    ASSERT_EQ(SaveConnectInfo(sibling), 1);
    // ProfileStore takes the key first and the name second, the opposite of ConnectInfoList above.
    ProfileStore brevant(u"VANTEK\\POSTGRESQL", u"brevant");
    EXPECT_EQ(brevant.GetProfileInt(u"CONNECT_INFO", u"COUNT", 0), 1u);
}

// A modeless login-information dialog over the profile's saved connections.
class ConnectInfoDlgTest : public ConnectInfoTest {
protected:
    // Called by each test and not by SetUp, so that a test can save connections first and find
    // them in the dialog.
    void Open() {
        ASSERT_TRUE(m_dlg.Create(IDD_CONNECT_INFO_DLG));
        m_dlg.ShowWindow(SW_SHOW);
    }
    void TearDown() override {
        // The window goes first, while what the base fixtures set up is still there.
        if (m_dlg.m_hWnd)
            m_dlg.DestroyWindow();
        ConnectInfoTest::TearDown();
    }
    void Type(int id, LPCWSTR text) { m_dlg.SetDlgItemText(id, text); }
    void Click(int id) {
        // The command goes straight to the dialog, so a disabled button would not hold it back;
        // the tests check the enabled state separately.
        m_dlg.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                          LPARAM(m_dlg.GetDlgItem(id)->m_hWnd));
    }
    CString Text(int id) {
        CString s;
        m_dlg.GetDlgItemText(id, s);
        return s;
    }
    // Needs a dialog with no row selected, since the same button edits the row when there is a
    // selection. The remaining fields are left as they are, which is empty after an earlier Add.
    void AddRow(LPCWSTR user, LPCWSTR password, LPCWSTR port) {
        Type(IDC_CONNECT_USER, user);
        Type(IDC_CONNECT_PASSWORD, password);
        Type(IDC_CONNECT_PORT, port);
        Click(IDC_CONNECT_ADD);
    }
    // Gives the text on display, so passwords appear as asterisks; GetConnectRowPassword returns
    // the real one.
    std::vector<CString> Column(int col) {
        std::vector<CString> v;
        for (int r = 0; r < m_dlg.m_list.GetItemCount(); ++r)
            v.push_back(m_dlg.m_list.GetItemText(r, col));
        return v;
    }

    CConnectInfoDlg m_dlg;
};

TEST_F(ConnectInfoDlgTest, AddEditDeleteAndSaveWithScrambledPasswords) {
    Open();
    EXPECT_FALSE(m_dlg.m_add.IsWindowEnabled());
    AddRow(u"alice", u"pw'1", u"5432");
    AddRow(u"bob", u"", u"5433");
    EXPECT_TRUE(Text(IDC_CONNECT_USER).IsEmpty()); // the fields are emptied after Add
    ASSERT_EQ(m_dlg.m_list.GetItemCount(), 2);
    // The mask is five asterisks whatever the length, here for a password of four characters, and
    // nothing at all for an empty one.
    EXPECT_EQ(Column(CONNECT_COL_PASSWD), (std::vector<CString>{u"*****", u""}));

    m_dlg.m_list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(Text(IDC_CONNECT_USER), CString(u"bob"));
    // Selecting a row fills the fields and turns the Add button into Edit; its control ID stays
    // the same.
    EXPECT_EQ(CString(u"Edit"), [&] {
        CString s;
        m_dlg.m_add.GetWindowText(s);
        return s;
    }());
    EXPECT_TRUE(m_dlg.m_del.IsWindowEnabled());
    Type(IDC_CONNECT_PASSWORD, u"new");
    Click(IDC_CONNECT_ADD); // Edit
    EXPECT_EQ(m_dlg.m_list.GetItemText(1, CONNECT_COL_PASSWD), CString(u"*****"));
    EXPECT_EQ(GetConnectRowPassword(m_dlg.m_list, 1), CString(u"new"));

    Click(IDC_CONNECT_COPY);
    ASSERT_EQ(m_dlg.m_list.GetItemCount(), 3);
    // The copy is added at the end and becomes the selected row, so the Delete below removes the
    // copy and not the original.
    EXPECT_EQ(GetSelectedConnectRow(m_dlg.m_list), 2);
    Click(IDC_CONNECT_DEL);
    EXPECT_EQ(m_dlg.m_list.GetItemCount(), 2);
    EXPECT_EQ(GetSelectedConnectRow(m_dlg.m_list), -1);
    EXPECT_FALSE(m_dlg.m_del.IsWindowEnabled());

    m_dlg.OnOK();
    EXPECT_TRUE(m_boxes.empty());
    CString stored = App()->GetProfileString(u"CONNECT_INFO", u"PASSWD-0", u"");
    EXPECT_NE(stored, CString(u"pw'1"));
    // Scrambling may pick another alphabet each time, so the stored text is unscrambled and not
    // compared with a fixed one.
    EXPECT_EQ(UnscramblePassword(stored), CString(u"pw'1"));
    EXPECT_EQ(UnscramblePassword(App()->GetProfileString(u"CONNECT_INFO", u"PASSWD-1", u"")),
              CString(u"new"));
    EXPECT_EQ(App()->GetProfileInt(u"CONNECT_INFO", u"COUNT", 0), 2u);
}

// Each width is measured just before the click that should widen the column, so the growth can be
// put down to that one button.
TEST_F(ConnectInfoDlgTest, ColumnsFitTheirContentsAfterAddEditAndCopy) {
    Open();
    int userWidth = m_dlg.m_list.GetColumnWidth(CONNECT_COL_USER);
    AddRow(u"a_user_name_much_longer_than_its_header", u"", u"5432");
    int afterAdd = m_dlg.m_list.GetColumnWidth(CONNECT_COL_USER);
    EXPECT_GT(afterAdd, userWidth) << "Add";
    m_dlg.m_list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    Type(IDC_CONNECT_HOST, u"a.host.name.much.longer.than.its.header.example");
    int hostWidth = m_dlg.m_list.GetColumnWidth(CONNECT_COL_HOST);
    Click(IDC_CONNECT_ADD); // Edit
    EXPECT_GT(m_dlg.m_list.GetColumnWidth(CONNECT_COL_HOST), hostWidth) << "Edit";
    // Typed after the Edit, so the row does not hold this text yet; the column can grow only if
    // Copy takes what is in the fields.
    Type(IDC_CONNECT_OPTION, u"sslmode=require application_name=a_long_option_text");
    int optionWidth = m_dlg.m_list.GetColumnWidth(CONNECT_COL_OPTION);
    Click(IDC_CONNECT_COPY);
    EXPECT_GT(m_dlg.m_list.GetColumnWidth(CONNECT_COL_OPTION), optionWidth) << "Copy";
}

TEST_F(ConnectInfoDlgTest, UpOnFirstAndDownOnLastChangeNothing) {
    Open();
    AddRow(u"a", u"1", u"1");
    AddRow(u"b", u"2", u"2");
    AddRow(u"c", u"", u"3");
    m_dlg.m_list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    // The row is already first, so the order stays a, b, c. The Down that follows gives b, a, c,
    // with the selection moving along to index 1.
    Click(IDC_CONNECT_UP);
    EXPECT_EQ(Column(CONNECT_COL_USER), (std::vector<CString>{u"a", u"b", u"c"}));
    Click(IDC_CONNECT_DOWN);
    EXPECT_EQ(Column(CONNECT_COL_USER), (std::vector<CString>{u"b", u"a", u"c"}));
    EXPECT_EQ(GetSelectedConnectRow(m_dlg.m_list), 1);
    EXPECT_EQ(GetConnectRowPassword(m_dlg.m_list, 1), CString(u"1")); // the password moved too
    Click(IDC_CONNECT_DOWN);
    Click(IDC_CONNECT_DOWN); // on the last row
    EXPECT_EQ(Column(CONNECT_COL_USER), (std::vector<CString>{u"b", u"c", u"a"}));
    // The passwords moved with their rows: b and a have one, and c, now in the middle, has none.
    EXPECT_EQ(Column(CONNECT_COL_PASSWD), (std::vector<CString>{u"*****", u"", u"*****"}));
}

// One password that can't be scrambled stops the whole save, the valid first row included. The
// message counts rows from 1, so index 1 is reported as row 2, and that row is selected for the
// user.
TEST_F(ConnectInfoDlgTest, PasswordThatCannotBeStoredIsReportedAndNothingSaved) {
    Open();
    AddRow(u"a", u"ok", u"1");
    AddRow(u"b", u"smile\U0001F600", u"2");
    m_dlg.OnOK();
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].caption, CString(u"Error"));
    EXPECT_NE(m_boxes[0].text.Find(u"2行目"), -1);
    // The default 0 comes back because no count was written.
    EXPECT_EQ(App()->GetProfileInt(u"CONNECT_INFO", u"COUNT", 0), 0u);
    EXPECT_TRUE(m_dlg.IsWindowVisible()); // still open for a correction
    EXPECT_EQ(GetSelectedConnectRow(m_dlg.m_list), 1);
}

TEST_F(ConnectInfoDlgTest, ListShowsSavedRowsAndSortsPortAsText) {
    ConnectInfoList list;
    CString s1, s2;
    ASSERT_TRUE(ScramblePassword(u"x", s1));
    list.Append(u"u1", s1, u"d", u"h", u"5432", u"", u"n1");
    list.Append(u"u2", u"", u"d", u"h", u"10000", u"", u"n2");
    list.Append(u"u3", u"", u"d", u"h", u"6000", u"", u"n3");
    ASSERT_EQ(SaveConnectInfo(list), 1);
    Open();
    ASSERT_EQ(m_dlg.m_list.GetItemCount(), 3);
    EXPECT_EQ(GetConnectRowPassword(m_dlg.m_list, 0), CString(u"x"));
    EXPECT_EQ(m_dlg.m_list.GetItemText(0, CONNECT_COL_PASSWD), CString(u"*****"));
    EXPECT_EQ(m_dlg.m_list.GetItemText(1, CONNECT_COL_PASSWD), CString());
    // Built by hand in the form the list control sends when a column header is clicked; iSubItem
    // carries the column.
    NMLISTVIEW nm{};
    nm.hdr.hwndFrom = m_dlg.m_list.m_hWnd;
    nm.hdr.idFrom = IDC_CONNECT_LIST;
    nm.hdr.code = LVN_COLUMNCLICK;
    nm.iSubItem = CONNECT_COL_PORT;
    m_dlg.SendMessage(WM_NOTIFY, IDC_CONNECT_LIST, LPARAM(&nm));
    // Ports compare as text, by the first character here: 1, 5, 6. By number, 10000 would come
    // last.
    EXPECT_EQ(Column(CONNECT_COL_PORT), (std::vector<CString>{u"10000", u"5432", u"6000"}));
    EXPECT_EQ(GetConnectRowPassword(m_dlg.m_list, 1), CString(u"x")); // travels with its row
    m_dlg.SendMessage(WM_NOTIFY, IDC_CONNECT_LIST, LPARAM(&nm));      // the order alternates
    EXPECT_EQ(Column(CONNECT_COL_PORT), (std::vector<CString>{u"6000", u"5432", u"10000"}));
}

// The patterns run against a real list view on a bare dialog, filled from the saved connections.
// Each row of the table gives a pattern and the users that must remain.
TEST_F(ConnectInfoTest, FilterSearchesUserHostPortOptionsAndNameOnly) {
    ConnectInfoList list;
    list.Append(u"Postgres", u"", u"sales", u"h1", u"5432", u"", u"main");
    list.Append(u"bob", u"", u"postdb", u"h2", u"5433", u"", u"second");
    list.Append(u"carol", u"", u"x", u"h3", u"5434", u"sslmode=require", u"third");
    ASSERT_EQ(SaveConnectInfo(list), 1);
    DialogTemplate t;
    t.style = WS_POPUP;
    t.cx = 300;
    t.cy = 200;
    // The control ID 10 is what SubclassDlgItem uses below to attach the view to this control.
    t.Add(10, WC_LISTVIEWW, u"", WS_VISIBLE | LVS_REPORT, 0, 0, 300, 200);
    CDialog host;
    ASSERT_TRUE(host.CreateIndirect(t));
    CListCtrl view;
    ASSERT_TRUE(host.SubclassDlgItem(10, view));
    InsertConnectInfoColumns(view);
    ConnectInfoList infos;
    struct Row {
        const char16_t* pattern;
        std::vector<CString> users;
    };
    // clang-format off
    const Row rows[] = {
        {u"^post", {u"Postgres"}},           // the user, case ignored; not bob's database
        {u"5433",  {u"bob"}},
        {u"SSL",   {u"carol"}},
        {u"ir",    {u"carol"}},               // options and name
        {u"sales", {}},                       // database names are not searched
    };
    // clang-format on
    for (const Row& r : rows) {
        SCOPED_TRACE(CString(r.pattern).ToUtf8());
        RegexProgram* p = RegexCompileSimple(r.pattern, 1);
        // The same view and list serve every round, so each fill has to replace the rows of the
        // one before.
        FillConnectInfoList(view, u"", u"", p, infos, TRUE);
        // The program is compiled anew for each pattern and is the test's to free once the fill is
        // done.
        RegexFree(p);
        std::vector<CString> users;
        for (int i = 0; i < view.GetItemCount(); ++i)
            users.push_back(view.GetItemText(i, CONNECT_COL_USER));
        // "ir" occurs in both the option and the name of carol, who must still be listed only
        // once.
        EXPECT_EQ(users, r.users);
    }
    // Without a pattern nothing is filtered out, and all three connections appear.
    FillConnectInfoList(view, u"", u"", nullptr, infos, FALSE);
    EXPECT_EQ(view.GetItemCount(), 3);
    ClearConnectRows(view);
    host.DestroyWindow();
}

} // namespace

// A password kept in the desktop's store while the store does not run belongs to its
// connection, not to the position the connection had: a list saved meanwhile with connections
// deleted or moved must not hand one connection's password to another when the store is back.
TEST_F(ConnectInfoTest, StoredPasswordStaysWithItsConnectionWhileTheStoreIsAway) {
    auto scrambled = [](const CString& plain) {
        CString s;
        // ASSERT_TRUE can't be used in a lambda that returns a value, so a failure is recorded
        // here and the test goes on.
        EXPECT_TRUE(ScramblePassword(plain, s));
        return s;
    };
    struct Change {
        const char* what;
        std::vector<int> order; // the old entries kept, in their new order
    };
    const Change changes[] = {
        {"first deleted", {1, 2}},
        {"middle deleted", {0, 2}},
        {"moved down", {1, 0, 2}},
        {"sorted backwards", {2, 1, 0}},
    };
    const CString users[] = {u"alice", u"bob", u"carol"};
    const CString hosts[] = {u"prod.example", u"test.example", u"other.example"};
    const CString passwords[] = {u"alice-pw", u"bob-pw", u"carol-pw"};
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        // The store and the profile outlast each round, so every change starts from an empty store
        // and a freshly saved list of three.
        m_store.m_secrets.clear();
        m_store.m_available = TRUE;
        {
            ConnectInfoList list;
            for (int i = 0; i < 3; ++i)
                list.Append(users[i], scrambled(passwords[i]), u"db", hosts[i], u"5432", u"", u"");
            ASSERT_EQ(SaveConnectInfo(list), 1);
        }
        // Another desktop session: the store does not run. The list is edited and saved.
        m_store.m_available = FALSE;
        {
            ConnectInfoList loaded, edited;
            LoadConnectInfo(loaded);
            ASSERT_EQ(loaded.GetCount(), 3);
            for (int old : change.order) {
                // The password is empty here because the store is away, so only the other fields
                // can say whose entry this is. With the order {1, 2}, bob moves from index 1 to 0;
                // a secret tied to the position would give him alice's password.
                const ConnectInfo& c = *loaded.Get(old);
                edited.Append(c.user, c.password, c.dbname, c.host, c.port, c.option, c.name);
            }
            ASSERT_EQ(SaveConnectInfo(edited), 1);
        }
        // The store runs again: no connection carries another's password.
        m_store.m_available = TRUE;
        ConnectInfoList back;
        LoadConnectInfo(back);
        ASSERT_EQ(back.GetCount(), int(change.order.size()));
        for (int i = 0; i < back.GetCount(); ++i) {
            const ConnectInfo& c = *back.Get(i);
            CString plain = UnscramblePassword(c.password);
            // The user name gives the index of the entry's own password. An unknown name would
            // give 3, so the assertion below also guards the array access.
            int own =
                int(std::find(std::begin(users), std::end(users), c.user) - std::begin(users));
            ASSERT_LT(own, 3);
            // Losing a password is acceptable in this test, but reading another connection's is
            // not.
            EXPECT_TRUE(plain.IsEmpty() || plain == passwords[own])
                << c.user.ToUtf8() << "@" << c.host.ToUtf8() << " reads the password "
                << plain.ToUtf8();
        }
    }
}
