// The application's profile, command line and shell registration.
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>

#include "platform/framework/CCommandLineInfo.h"
#include "platform/framework/ProfileStore.h"
#include "platform/framework/passwordstore.h"
#include "platform/framework/shellreg.h"
#include "test_classes.h"

// Checks the services an application object offers around its windows: stored settings, the
// command line, file type registration, toolkit text, font and style, and the password store. The
// FrameworkTest cases work on m_app and look at the files it leaves below m_home, so settings are
// checked both through the calls and on disk. The plain tests work on state of the whole process.
// Those that replace the application font or environment variables keep the old values first and
// set them again at the end, because later tests run in the same process.
TEST_F(FrameworkTest, ProfileRoundTripsJapaneseAndDeletesKeysAndSections) {
    m_app->SetRegistryKey(u"VANTEK\\POSTGRESQL");
    EXPECT_EQ(CString(m_app->m_pszProfileName), CString(u"quorvin"));
    ASSERT_NE(m_app->GetProfileStore(), nullptr);
    // The backslash in the registry key becomes a directory level, and the profile name becomes
    // the file name with .ini added.
    CString path = m_app->GetProfileStore()->FilePath();
    EXPECT_EQ(path.ToUtf8(),
              (m_home.path() + "/config/VANTEK/POSTGRESQL/quorvin.ini").toStdString());

    // Section, key and value are Japanese, and the value also has a full-width space, a comma and
    // a backslash, which all have to come back unchanged.
    EXPECT_TRUE(m_app->WriteProfileString(u"接続", u"ユーザー", u"山田　太郎, 検索\\パス"));
    EXPECT_TRUE(m_app->WriteProfileInt(u"接続", u"COUNT", -7));
    EXPECT_TRUE(m_app->WriteProfileInt(u"OTHER", u"KEEP", 3));
    EXPECT_EQ(m_app->GetProfileString(u"接続", u"ユーザー"), CString(u"山田　太郎, 検索\\パス"));
    // The cast to int restores the sign, as the profile functions hand numbers back unsigned.
    EXPECT_EQ(int(m_app->GetProfileInt(u"接続", u"COUNT", 0)), -7);

    // A null value deletes just this key. Reading it with the default 42 shows that it is gone,
    // since the old -7 would come back otherwise, and the other key of the section must survive.
    EXPECT_TRUE(m_app->WriteProfileString(u"接続", u"COUNT", nullptr));
    EXPECT_EQ(int(m_app->GetProfileInt(u"接続", u"COUNT", 42)), 42);
    EXPECT_EQ(m_app->GetProfileString(u"接続", u"ユーザー"), CString(u"山田　太郎, 検索\\パス"));
    // A null key deletes the whole section; the section OTHER has to keep its 3.
    EXPECT_TRUE(m_app->WriteProfileString(u"接続", nullptr, nullptr));
    EXPECT_EQ(m_app->GetProfileString(u"接続", u"ユーザー", u"none"), CString(u"none"));
    EXPECT_EQ(int(m_app->GetProfileInt(u"OTHER", u"KEEP", 0)), 3);

    struct stat st {};
    ASSERT_EQ(::stat(path.ToUtf8().c_str(), &st), 0);
    // The mask drops the file type bits, leaving the permissions: read and write for the owner and
    // nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(FrameworkTest, ProfileFollowsARedirectedProfileName) {
    m_app->SetRegistryKey(u"VANTEK\\POSTGRESQL");
    m_app->WriteProfileInt(u"SETUP", u"OWN", 1);
    // These keep the pointers themselves, not copies of the text, so that the same strings can be
    // put back at the end.
    LPCWSTR savedName = m_app->m_pszProfileName;
    LPCWSTR savedKey = m_app->m_pszRegistryKey;

    m_app->m_pszProfileName = u"brevant"; // the sibling editor's profile beside ours
    m_app->WriteProfileInt(u"CONNECT_INFO", u"COUNT", 2);
    // OWN was written to the first profile, so the redirected one must answer with the default 0.
    EXPECT_EQ(int(m_app->GetProfileInt(u"SETUP", u"OWN", 0)), 0);
    EXPECT_TRUE(QFile::exists(m_home.path() + "/config/VANTEK/POSTGRESQL/brevant.ini"));

    QString ini = m_home.path() + "/brevant.ini";
    // m_pszProfileName only points at this string, so it has to live until the saved pointer is
    // put back.
    std::u16string iniPath = ini.toStdU16String();
    m_app->m_pszRegistryKey = nullptr; // without a key the profile name is an INI file
    m_app->m_pszProfileName = iniPath.c_str();
    m_app->WriteProfileInt(u"APPLICATION", u"USE_INI_FILE", 1);
    EXPECT_TRUE(QFile::exists(ini));

    m_app->m_pszProfileName = savedName;
    m_app->m_pszRegistryKey = savedKey;
    // Back on the first profile, its own value is there again and the COUNT written to the other
    // one has not leaked into it.
    EXPECT_EQ(int(m_app->GetProfileInt(u"SETUP", u"OWN", 0)), 1);
    EXPECT_EQ(int(m_app->GetProfileInt(u"CONNECT_INFO", u"COUNT", 0)), 0);
}

TEST_F(FrameworkTest, CommandLineGivesTheShellCommand) {
    struct Row {
        const char* name;
        std::vector<const char*> args;
        int command;
        const WCHAR* file;
        const WCHAR* raw;
    };
    // The file name is the first argument that is not an option, while the raw line keeps the
    // arguments joined by single spaces. So "-nologo x.qvn" opens x.qvn, and the logon row takes
    // only its first argument as the file although the raw line also holds dbname=d.
    const Row rows[] = {
        {"none", {}, CCommandLineInfo::FileNew, u"", u""},
        {"file", {"cond.qvn"}, CCommandLineInfo::FileOpen, u"cond.qvn", u"cond.qvn"},
        {"absolute path",
         {"/home/u/検索.qvn"},
         CCommandLineInfo::FileOpen,
         u"/home/u/検索.qvn",
         u"/home/u/検索.qvn"},
        {"option first",
         {"-nologo", "x.qvn"},
         CCommandLineInfo::FileOpen,
         u"x.qvn",
         u"-nologo x.qvn"},
        {"logon",
         {"LOGON=host=h user=u", "dbname=d"},
         CCommandLineInfo::FileOpen,
         u"LOGON=host=h user=u",
         u"LOGON=host=h user=u dbname=d"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The program name goes first, as in a real argv, and must not show up in m_lpCmdLine.
        std::vector<char*> argv{const_cast<char*>("quorvin")};
        for (const char* a : r.args)
            argv.push_back(const_cast<char*>(a));
        m_app->SetCommandLine(int(argv.size()), argv.data());
        CCommandLineInfo info;
        m_app->ParseCommandLine(info);
        EXPECT_EQ(info.m_nShellCommand, r.command);
        EXPECT_EQ(info.m_strFileName, CString(r.file));
        EXPECT_EQ(CString(m_app->m_lpCmdLine), CString(r.raw));
    }
}

TEST(ToolkitTranslations, QtsOwnDialogsAndButtonsSpeakJapanese) {
    ASSERT_TRUE(AfxLoadToolkitTranslations()) << "qt6-translations-l10n is not installed";
    EXPECT_TRUE(AfxLoadToolkitTranslations()) << "a second call keeps the one translator";
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"),
              QString::fromUtf8("キャンセル"));
    // translate returns the source text when it finds no translation, so a different result is
    // enough to show that the dialog's texts were loaded.
    EXPECT_NE(QCoreApplication::translate("QFontDialog", "Select Font"),
              QStringLiteral("Select Font"));
    EXPECT_NE(QCoreApplication::translate("QColorDialog", "Select Color"),
              QStringLiteral("Select Color"));
}

// The toolkit's widgets (menus, the bars' labels) draw in the one Japanese family that stands
// for the Windows interface font, at the toolkit's own size, and still reach other faces for
// characters that family lacks (Armenian is in DejaVu only here).
TEST(ToolkitFont, IsTheJapaneseFamilyAloneAtTheToolkitsSize) {
    ASSERT_TRUE(QFontDatabase::hasFamily(QStringLiteral("Noto Sans CJK JP")))
        << "fonts-noto-cjk is not installed";
    const QFont before = QApplication::font();
    AfxSetToolkitFont();
    const QFont font = QApplication::font();
    EXPECT_EQ(font.families(), QStringList{QStringLiteral("Noto Sans CJK JP")});
    EXPECT_EQ(font.pointSizeF(), before.pointSizeF());
    // The font's family list says what was asked for; QFontInfo says which family was really
    // found.
    EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("Noto Sans CJK JP"));
    QFontMetrics metrics(font);
    EXPECT_TRUE(metrics.inFontUcs4(0x30D5)) << "katakana from the family itself";
    EXPECT_TRUE(metrics.inFontUcs4(0x0531)) << "a letter the family lacks, from a fallback";
    // The font belongs to the whole application, so it is put back for the tests that follow.
    QApplication::setFont(before);
}

namespace {

// Image format plugins mapped into this process.
int MappedImageFormatPlugins() {
    std::ifstream maps("/proc/self/maps");
    int count = 0;
    // A library is usually mapped in several pieces with different rights. Counting only lines
    // with " r-xp ", its executable piece, keeps one plugin from being counted several times.
    for (std::string line; std::getline(maps, line);)
        count += line.find("/imageformats/") != std::string::npos &&
                 line.find(" r-xp ") != std::string::npos;
    return count;
}

} // namespace

// The application's style shows Qt's own images on the bars' extension buttons, every size of
// them, and reading them loads no image format plugin.
TEST(AppStyle, ExtensionButtonsShowQtsImagesWithoutLoadingFormatPlugins) {
    std::unique_ptr<QStyle> ours(AfxCreateAppStyle());
    QStyle* qts = QApplication::style();
    struct Case {
        const char* name;
        QStyle::StandardPixmap which;
        Qt::LayoutDirection direction;
    } cases[] = {
        {"horizontal", QStyle::SP_ToolBarHorizontalExtensionButton, Qt::LeftToRight},
        {"horizontal, right to left", QStyle::SP_ToolBarHorizontalExtensionButton, Qt::RightToLeft},
        {"vertical", QStyle::SP_ToolBarVerticalExtensionButton, Qt::LeftToRight},
    };
    // Plugins may already be loaded by earlier tests, so the test compares counts before and after
    // and does not expect zero.
    const int pluginsBefore = MappedImageFormatPlugins();
    std::vector<QIcon> icons;
    for (const Case& c : cases) {
        QStyleOption option;
        option.direction = c.direction;
        icons.push_back(ours->standardIcon(c.which, &option, nullptr));
    }
    // This check must stay ahead of the loop below: fetching Qt's own icons for comparison may
    // load a plugin, which would then be blamed on our style.
    EXPECT_EQ(MappedImageFormatPlugins(), pluginsBefore);
    for (size_t i = 0; i < icons.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        QStyleOption option;
        option.direction = cases[i].direction;
        const QIcon expected = qts->standardIcon(cases[i].which, &option, nullptr);
        ASSERT_FALSE(icons[i].isNull());
        // The sizes have to match before the images are compared, since the loop runs over the
        // expected sizes only and would not notice an additional one.
        ASSERT_EQ(icons[i].availableSizes(), expected.availableSizes());
        for (const QSize& size : expected.availableSizes())
            EXPECT_EQ(icons[i].pixmap(size).toImage(), expected.pixmap(size).toImage())
                << size.width();
    }
    // Anything else is the style's own.
    const QIcon other = ours->standardIcon(QStyle::SP_DialogOkButton, nullptr, nullptr);
    EXPECT_EQ(other.availableSizes(),
              qts->standardIcon(QStyle::SP_DialogOkButton, nullptr, nullptr).availableSizes());
}

// The call waits for a window on screen: a hidden one's paint does not count, and it comes once.
TEST(FirstPaint, TheCallComesOnceAfterAWindowFirstPaintsOnScreen) {
    int calls = 0;
    QWidget hidden, shown;
    hidden.resize(50, 40);
    shown.resize(50, 40);
    // Registered before either window is shown, so that the hidden window's repaint has a chance
    // to trigger it wrongly.
    AfxCallAfterFirstPaint([&calls] { ++calls; });
    hidden.repaint();
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 0) << "no window on screen yet";
    shown.show();
    QElapsedTimer waited;
    waited.start();
    // The paint comes at a time the test cannot know, so events are processed in slices of up to
    // 50 ms until the call arrives, with a limit of about ten seconds.
    while (calls == 0 && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(calls, 1);
    shown.repaint();
    // Two rounds of events give a second call time to arrive even if it was queued during the
    // first round.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1) << "once only";
}

TEST_F(FrameworkTest, ShellCommandNewMakesTheMainWindow) {
    // A command line object that has parsed nothing asks for a new document, which makes
    // ProcessShellCommand create the frame window.
    CCommandLineInfo info;
    EXPECT_TRUE(m_app->ProcessShellCommand(info));
    ASSERT_NE(m_app->m_pMainWnd, nullptr);
    EXPECT_NE(dynamic_cast<TestFrame*>(m_app->m_pMainWnd), nullptr);
}

TEST_F(FrameworkTest, DocumentFileTypeRegistersAndUnregistersInTheXdgForm) {
    // Makes sure the type is unknown at first, so the later answer must come from the
    // registration.
    EXPECT_TRUE(QueryDocumentFileType(u".tqv").IsEmpty());
    m_app->RegisterShellFileTypes();
    QString data = m_home.path() + "/data";
    QFile mime(data + "/mime/packages/Test.Document.xml");
    ASSERT_TRUE(mime.open(QIODevice::ReadOnly));
    QString xml = QString::fromUtf8(mime.readAll());
    EXPECT_TRUE(xml.contains("pattern=\"*.tqv\""));
    EXPECT_TRUE(xml.contains("application/x-test-document"));
    QFile desktop(data + "/applications/Test.Document.desktop");
    ASSERT_TRUE(desktop.open(QIODevice::ReadOnly));
    EXPECT_TRUE(
        QString::fromUtf8(desktop.readAll()).contains("MimeType=application/x-test-document;"));
    // The lookup goes from the extension to the document type's name, so it shows that the written
    // entries can also be read back.
    EXPECT_EQ(QueryDocumentFileType(u".tqv"), CString(u"Test.Document"));

    m_app->UnregisterShellFileTypes();
    // The two QFile objects are still open here; exists looks at the path, so it reports the
    // removal all the same.
    EXPECT_FALSE(QFile::exists(mime.fileName()));
    EXPECT_FALSE(QFile::exists(desktop.fileName()));
    EXPECT_TRUE(QueryDocumentFileType(u".tqv").IsEmpty());
}

// The Secret Service answers on the session bus: without one the desktop's store says it does
// not run (saved passwords are then scrambled into the profile), and no bus is started to ask.
TEST(PasswordStore, WithoutASessionBusTheDesktopStoreDoesNotRun) {
    ASSERT_EQ(SetPasswordStoreHook(nullptr), nullptr) << "no test store is installed here";
    QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    // With the bus address unset, a bus could still be found through the runtime directory, so
    // that is pointed at a path that does not exist.
    qputenv("XDG_RUNTIME_DIR", "/nonexistent/runtime");
    CPasswordStore& store = AfxGetPasswordStore();
    EXPECT_FALSE(store.IsAvailable());
    EXPECT_FALSE(store.WritePassword(u"key", u"secret"));
    // Filled beforehand to show that a failed read empties the string and does not leave the old
    // text to be taken for a password.
    CString read(u"stale");
    EXPECT_FALSE(store.ReadPassword(u"key", read));
    EXPECT_EQ(read, CString());
    // qgetenv gives a null array for a variable that was not set, and in that case it stays unset.
    if (!bus.isNull())
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
    qputenv("XDG_RUNTIME_DIR", runtime);
}

// Through a Secret Service that the test started (test_password_store: gnome-keyring-daemon on
// a session bus of the test's own): a password is kept, read back, replaced and forgotten.
TEST(PasswordStore, KeepsReadsAndForgetsPasswordsInTheSecretService) {
    if (qEnvironmentVariableIsEmpty("QUORVIN_TEST_SECRET_SERVICE"))
        GTEST_SKIP() << "runs as test_password_store, beside a Secret Service of its own";
    CPasswordStore& store = AfxGetPasswordStore();
    ASSERT_TRUE(store.IsAvailable());
    // The process id in the key keeps runs from finding each other's entries, which the check for
    // "no password yet" depends on.
    const CString key = u"test-key-" + CString::FromUtf8(std::to_string(::getpid()));
    CString read;
    EXPECT_FALSE(store.ReadPassword(key, read)) << "no password yet";
    ASSERT_TRUE(store.WritePassword(key, u"パスワード 1"));
    ASSERT_TRUE(store.ReadPassword(key, read));
    EXPECT_EQ(read, CString(u"パスワード 1"));
    // Writing to the same key again must replace the first password, so the next read gives only
    // the second one.
    ASSERT_TRUE(store.WritePassword(key, u"second"));
    ASSERT_TRUE(store.ReadPassword(key, read));
    EXPECT_EQ(read, CString(u"second"));
    EXPECT_TRUE(store.DeletePassword(key));
    EXPECT_FALSE(store.ReadPassword(key, read));
    EXPECT_TRUE(store.DeletePassword(key)) << "forgetting what is not there is no failure";
}
