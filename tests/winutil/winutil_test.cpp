// Window utilities: file and folder dialogs through their seams, paths, file tests, versions.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>

#include "platform/base/module.h"
#include "platform/controls/commdlg.h"
#include "textutil/winutil/winutil.h"

namespace {

// Both sides hold UTF-16 and size() counts its units, so the text is taken over without conversion
// and the length is passed along.
CString Q2C(const QString& s) {
    return CString(reinterpret_cast<const WCHAR*>(s.utf16()), int(s.size()));
}

TEST(CheckFileExt, ComparesTheLastExtensionWithoutCase) {
    // The wanted extension includes its dot and has to match whole: .tx does not match .txt. A
    // name without an extension matches the empty one.
    struct Case {
        const char16_t *path, *ext;
        int want;
    };
    // clang-format off
    const Case cases[] = {
        {u"DATA.TXT",          u".txt", 1},
        {u"data.txt.bak",      u".txt", 0},
        {u"/home/u/a.Csv",     u".csv", 1},
        {u"/home/u.d/name",    u".d",   0}, // the dot of a folder is no extension
        {u"name",              u"",     1},
        {u"name.ｔｘｔ",       u".ＴＸＴ", 1}, // full-width letters fold too
        {u"name.txt",          u".tx",  0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.path).ToUtf8());
        EXPECT_EQ(CheckFileExt(c.path, c.ext), c.want);
    }
}

TEST(StripTrailingBackslash, CutsOneFinalSeparatorButNeverTheRoot) {
    struct Case {
        const char16_t *in, *out;
    };
    // clang-format off
    const Case cases[] = {
        {u"/home/dir/", u"/home/dir"},
        {u"/home/dir",  u"/home/dir"},
        {u"/home//",    u"/home/"},
        {u"/",          u"/"},
        {u"",           u""},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.in).ToUtf8());
        // Both overloads run on the same rows: this one changes a CString, the next a plain
        // character buffer in place.
        CString s(c.in);
        StripTrailingBackslash(s);
        EXPECT_EQ(s, CString(c.out));
        std::u16string buf(c.in);
        // The buffer form gets a terminator of its own inside the string's contents, so even the
        // empty row hands over one writable character.
        buf.push_back(0);
        StripTrailingBackslash(buf.data());
        // Reading through c_str() stops at the first zero, so whatever follows the cut in the
        // buffer does not count.
        EXPECT_EQ(CString(buf.c_str()), CString(c.out));
    }
}

TEST(IsFileExist, OnlyExistingFilesThatAreNotFolders) {
    QTemporaryDir dir;
    // The name is outside ASCII, so the test also covers its conversion to the file system's
    // encoding.
    QFile f(dir.filePath("ファイル.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_EQ(IsFileExist(Q2C(dir.filePath("ファイル.txt"))), 1);
    EXPECT_EQ(IsFileExist(Q2C(dir.path())), 0);
    EXPECT_EQ(IsFileExist(Q2C(dir.filePath("missing"))), 0);
    // Empty and null paths answer 0 like a missing file.
    EXPECT_EQ(IsFileExist(u""), 0);
    EXPECT_EQ(IsFileExist(nullptr), 0);
}

TEST(GetAppPath, IsTheProgramsFolderEndingInASeparator) {
    CString path = GetAppPath();
    ASSERT_FALSE(path.IsEmpty());
    EXPECT_EQ(path[path.GetLength() - 1], u'/');
    // Qt returns the folder without a final separator, so one is added for the comparison.
    QString dir = QCoreApplication::applicationDirPath() + "/";
    EXPECT_EQ(path, Q2C(dir));
}

TEST(GetModuleFileName, WholePathsOfAnyLength) {
    CString exe = GetModuleFilePath();
    WCHAR small[8];
    // Eight places hold seven characters and the terminator. The answer 8 equals the buffer size
    // and so differs from a whole path, whose count leaves the terminator out.
    DWORD n = GetModuleFileNameW(nullptr, small, 8);
    EXPECT_EQ(n, 8u) << "a cut path answers the buffer size";
    EXPECT_EQ(small[7], 0);
    EXPECT_EQ(CString(small), exe.Left(7));
    // Room for the path and its terminator, the smallest buffer that takes it whole.
    std::u16string big(size_t(exe.GetLength()) + 1, u'\0');
    EXPECT_EQ(GetModuleFileNameW(nullptr, big.data(), DWORD(big.size())), DWORD(exe.GetLength()));
}

TEST(VersionStrings, TheProgramsOwnFileCarriesTheBuildVersion) {
    CString want;
    want.Format(u"%u.%u.%u.%u", unsigned(QUORVIN_VERSION_MAJOR), unsigned(QUORVIN_VERSION_MINOR),
                unsigned(QUORVIN_VERSION_PATCH), 0u);
    EXPECT_EQ(GetAppVersionString(), want);
    CString exe = GetModuleFilePath();
    // A marker text: it shows below whether a call wrote to its output or left it alone.
    CString out = u"unchanged";
    // Form 0 gives all four numbers, form 1 the first two.
    EXPECT_EQ(GetFileVersionString(exe, out, 0), 1);
    EXPECT_EQ(out, want);
    EXPECT_EQ(GetFileVersionString(exe, out, 1), 1);
    CString shortForm;
    shortForm.Format(u"%u.%u", unsigned(QUORVIN_VERSION_MAJOR), unsigned(QUORVIN_VERSION_MINOR));
    EXPECT_EQ(out, shortForm);
    out = u"unchanged";
    EXPECT_EQ(GetFileVersionString(exe, out, 2), 1) << "another form leaves the text alone";
    EXPECT_EQ(out, CString(u"unchanged"));
    QTemporaryDir dir;
    QFile other(dir.filePath("other"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    // An empty file has no version to read, so the call answers 0 and the output keeps its text.
    EXPECT_EQ(GetFileVersionString(Q2C(dir.filePath("other")), out, 0), 0)
        << "no version information";
    EXPECT_EQ(out, CString(u"unchanged"));
}

TEST(DoFileDialog, ReturnsTheChosenPathWithTheDefaultExtension) {
    QTemporaryDir dir;
    FileDialogRequest seen;
    // The hook stands in for the dialog, so no window opens. It keeps a copy of the request and
    // answers with a name that has no extension; csv is then added from the default.
    FileDialogHook old = SetFileDialogHook([&](const FileDialogRequest& r, CString& path) {
        seen = r;
        path = Q2C(dir.filePath("結果"));
        return TRUE;
    });
    CString out = u"before";
    EXPECT_EQ(
        DoFileDialog(u"検索結果表を保存", 0, u"csv", nullptr, 0x88806,
                     u"CSV Files (*.csv)|*.csv|Text Files (*.txt)|*.txt|All Files (*.*)|*.*||",
                     nullptr, out),
        1);
    EXPECT_EQ(out, Q2C(dir.filePath("結果.csv")));
    EXPECT_FALSE(seen.open);
    EXPECT_EQ(seen.title, CString(u"検索結果表を保存"));
    EXPECT_EQ(seen.initialDir, Q2C(QDir::currentPath())) << "starts in the current folder";
    // FALSE plays the user's cancel: the call answers 0 and the output keeps its old text.
    SetFileDialogHook([](const FileDialogRequest&, CString&) { return FALSE; });
    out = u"before";
    EXPECT_EQ(DoFileDialog(u"開く", 1, u"qvn", nullptr, 0, nullptr, nullptr, out), 0);
    EXPECT_EQ(out, CString(u"before"));
    // The first hook refers to locals of this test; putting the old one back keeps later tests
    // from reaching a hook set here.
    SetFileDialogHook(old);
}

TEST(DoFileDialog, PathsLongerThanTheOldLimitComeBackWhole) {
    QTemporaryDir dir;
    QString deep = dir.path();
    // Twelve folders of 30 letters and a separator add 12 * 31 = 372 characters, while each single
    // name stays short enough for the file system.
    for (int i = 0; i < 12; ++i)
        deep += "/" + QString(30, QChar(u'a' + i));
    ASSERT_TRUE(QDir().mkpath(deep));
    QString file = deep + "/data.csv";
    ASSERT_GT(file.size(), 300);
    FileDialogHook old = SetFileDialogHook([&](const FileDialogRequest&, CString& path) {
        path = Q2C(file);
        return TRUE;
    });
    CString out;
    EXPECT_EQ(DoFileDialog(u"保存", 0, u"csv", nullptr, 0, nullptr, nullptr, out), 1);
    // The chosen name already ends in .csv, so no second extension is added.
    EXPECT_EQ(out, Q2C(file));
    SetFileDialogHook(old);
}

TEST(SelectFolder, AnswersTheFolderOrZero) {
    FolderDialogRequest seen;
    // As with the file dialog, the hook answers in place of a window and keeps the request, which
    // shows that the start folder is passed on.
    FolderDialogHook old = SetFolderDialogHook([&](const FolderDialogRequest& r, CString& folder) {
        seen = r;
        folder = u"/srv/起動";
        return TRUE;
    });
    CString out;
    EXPECT_EQ(SelectFolder(nullptr, out, u"/home", u"起動時のディレクトリの選択"), 1);
    EXPECT_EQ(out, CString(u"/srv/起動"));
    EXPECT_EQ(seen.initialFolder, CString(u"/home"));
    // A cancelled choice answers 0 and leaves the caller's folder as it was.
    SetFolderDialogHook([](const FolderDialogRequest&, CString&) { return FALSE; });
    out = u"kept";
    EXPECT_EQ(SelectFolder(nullptr, out, u"/home", u"t"), 0);
    EXPECT_EQ(out, CString(u"kept"));
    SetFolderDialogHook(old);
}

} // namespace
