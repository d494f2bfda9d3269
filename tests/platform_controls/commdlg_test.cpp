// The common dialogs through their seams: default extension, overwrite question, colours, fonts.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontDialog>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/controls/commdlg.h"
#include "platform/controls/qtconv.h"
#include "tests/platform_controls/test_support.h"

namespace {

// Stands in for the file dialog as long as it lives. The hook holds this object's address, so the
// object must stay where it is and outlive each DoModal that uses it.
struct FileAnswers {
    std::vector<CString> answers; // given in turn; an empty one is Cancel
    // One entry for each time the dialog asked, so its size tells how many rounds there were.
    std::vector<FileDialogRequest> requests;
    FileDialogHook old;
    FileAnswers() {
        old = SetFileDialogHook([this](const FileDialogRequest& r, CString& path) {
            requests.push_back(r);
            // The request was added just above, so the size is the number of the current round:
            // round 1 takes answers[0]. With two answers a third round finds 3 > 2 and cancels, so
            // a dialog that keeps asking comes to an end.
            if (requests.size() > answers.size() || answers[requests.size() - 1].IsEmpty())
                return FALSE;
            path = answers[requests.size() - 1];
            return TRUE;
        });
    }
    // Puts back the hook found at construction, so the next test does not call into a destroyed
    // object.
    ~FileAnswers() { SetFileDialogHook(old); }
};

// An empty file named name in dir; false when it cannot be made.
bool Touch(const QTemporaryDir& dir, const char* name) {
    // Opening for writing creates the file, and the QFile closes it when it goes out of scope.
    QFile f(dir.filePath(QString::fromUtf8(name)));
    return f.open(QIODevice::WriteOnly);
}

TEST(FileFilter, SplitsTheClassLibraryForm) {
    // Name and pattern alternate between the bars and a double bar ends the list. The semicolon
    // inside the second pattern does not split it, so three pairs come out.
    auto parts = ParseFileFilter(
        CString(u"CSV Files (*.csv)|*.csv|Text Files (*.txt)|*.txt;*.tsv|All Files (*.*)|*.*||"));
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].first, CString(u"CSV Files (*.csv)"));
    EXPECT_EQ(parts[1].second, CString(u"*.txt;*.tsv"));
    EXPECT_EQ(parts[2].second, CString(u"*.*"));
    // Empty input gives no pairs, not one pair of empty strings.
    EXPECT_TRUE(ParseFileFilter(CString()).empty());
}

// Only the last part of the path counts: a dot in a folder name is no extension, nor is the
// leading dot of a hidden file. A trailing dot is not doubled, an extension given with its dot
// gets no second one, and an empty extension changes nothing.
TEST(FileFilter, DefaultExtensionOnlyWhenTheNameHasNone) {
    struct Case {
        const char16_t *path, *ext, *want;
    };
    // clang-format off
    const Case cases[] = {
        {u"/tmp/result",      u"csv",  u"/tmp/result.csv"},
        {u"/tmp/result.txt",  u"csv",  u"/tmp/result.txt"},
        {u"/tmp/a.b/result",  u"csv",  u"/tmp/a.b/result.csv"},
        {u"/tmp/result.",     u"csv",  u"/tmp/result.csv"},
        {u"/tmp/.hidden",     u"csv",  u"/tmp/.hidden.csv"},
        {u"/tmp/result",      u"",     u"/tmp/result"},
        {u"/tmp/result",      u".qvn", u"/tmp/result.qvn"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.path).ToUtf8());
        EXPECT_EQ(ApplyDefaultExtension(CString(c.path), CString(c.ext)), CString(c.want));
    }
}

TEST(FileDialog, SaveTakesTheDefaultExtensionAndAsksBeforeOverwriting) {
    QTemporaryDir dir;
    CString base = FromQString(dir.path());
    ASSERT_TRUE(Touch(dir, "old.csv"));
    FileAnswers files;
    // Both names lack an extension, so the question about an existing file can only arise if
    // ".csv" is added before the check: "/old" becomes "old.csv", which exists.
    files.answers = {base + u"/old", base + u"/new"};
    BoxRecorder boxes;
    // No sends the dialog back to ask for a name, which uses up the second answer.
    boxes.answer = IDNO;
    CFileDialog dlg(FALSE, u"csv", u"result", OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY,
                    u"CSV (*.csv)|*.csv||");
    // Set between construction and DoModal, as callers do with this structure, and expected in the
    // request.
    dlg.m_ofn.lpstrTitle = u"検索結果表を保存";
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.GetPathName(), base + u"/new.csv");
    EXPECT_EQ(dlg.GetFileName(), CString(u"new.csv"));
    EXPECT_EQ(dlg.GetFileExt(), CString(u"csv"));
    // A single box, because new.csv does not exist and raises no question.
    ASSERT_EQ(boxes.boxes.size(), 1u) << "the existing old.csv was asked about";
    EXPECT_NE(boxes.boxes[0].text.Find(u"old.csv"), -1);
    // The low four bits of a message box type hold its set of buttons; icon and default-button
    // flags lie above them.
    EXPECT_EQ(boxes.boxes[0].type & 0xF, MB_YESNO);
    // The refused name and the accepted one each took a round.
    ASSERT_EQ(files.requests.size(), 2u);
    EXPECT_FALSE(files.requests[0].open);
    EXPECT_EQ(files.requests[0].title, CString(u"検索結果表を保存"));
    EXPECT_EQ(files.requests[0].defExt, CString(u"csv"));
    EXPECT_EQ(files.requests[0].fileName, CString(u"result"));
}

// A read-only file is refused before the overwrite question, and the name is asked again; a
// writable file beside it is only asked about.
TEST(FileDialog, SaveWithNoReadOnlyReturnRefusesAReadOnlyFile) {
    QTemporaryDir dir;
    CString base = FromQString(dir.path());
    ASSERT_TRUE(Touch(dir, "locked.csv"));
    ASSERT_TRUE(Touch(dir, "open.csv"));
    // All write permissions are taken away, which makes the file read-only for the dialog's check.
    ASSERT_TRUE(QFile::setPermissions(dir.filePath("locked.csv"),
                                      QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    FileAnswers files;
    files.answers = {base + u"/locked.csv", base + u"/open.csv"};
    BoxRecorder boxes;
    // Yes is returned for both boxes, so the refusal of the locked file must not depend on the
    // answer. For open.csv the same answer lets the name through.
    boxes.answer = IDYES;
    CFileDialog dlg(FALSE, u"csv", nullptr, 0x88806, u"CSV (*.csv)|*.csv||");
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.GetPathName(), base + u"/open.csv");
    EXPECT_EQ(files.requests.size(), 2u);
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_NE(boxes.boxes[0].text.Find(u"locked.csv"), -1);
    EXPECT_NE(boxes.boxes[0].text.Find(u"読み取り専用"), -1);
    // The refusal offers only OK, while the question about open.csv below offers Yes and No.
    EXPECT_EQ(boxes.boxes[0].type & 0xF, MB_OK);
    EXPECT_NE(boxes.boxes[1].text.Find(u"open.csv"), -1);
    EXPECT_EQ(boxes.boxes[1].type & 0xF, MB_YESNO);
}

// Asked again, the dialog opens on the file refused before, which its list selects; the name
// typed over it afterwards is the one taken, not the list's selection. The dialog is not the
// active window here, as it is not while the completer's list of names is open over it.
TEST(FileDialog, ANameTypedOverTheFileItOpenedOnIsTheOneTaken) {
    QTemporaryDir dir;
    CString base = FromQString(dir.path());
    ASSERT_TRUE(Touch(dir, "old.csv"));
    BoxRecorder boxes;
    boxes.answer = IDNO;
    // No file hook is installed in this test, so DoModal runs Qt's own dialog, and the timer below
    // works it from inside.
    CFileDialog dlg(FALSE, u"csv", base + u"/old.csv", OFN_OVERWRITEPROMPT, u"CSV (*.csv)|*.csv||");
    bool selected = false, typed = false;
    int polls = 0;
    QObject scope; // the poll ends with the test
    QTimer poll(&scope);
    // DoModal does not return until the dialog closes. The timer fires in the dialog's event loop,
    // which gives the test its chance to act meanwhile.
    QObject::connect(&poll, &QTimer::timeout, &scope, [&] {
        // Null until the dialog is up; the next tick looks again.
        auto* fd = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!fd)
            return;
        if (typed)
            return fd->reject(); // asked again: the typed name was not taken
        // These are the object names Qt gives the parts of its own file dialog. If either is not
        // found the dialog is rejected, so the test fails and does not hang.
        auto* edit = fd->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* list = fd->findChild<QListView*>(QStringLiteral("listView"));
        if (!edit || !list)
            return fd->reject();
        selected = list->selectionModel()->hasSelection();
        // Waits for the selection through at most 299 ticks of 10 ms, about three seconds. After
        // that it goes on without one, and the check of selected after DoModal reports it.
        if (!selected && ++polls < 300)
            return; // the folder is still being read
        // Set before the keys are sent, so a later tick takes the reject branch and does not type
        // a second time.
        typed = true;
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_End);
        // Seven is the length of "old.csv". Anything the field shows before the name stays.
        for (int i = 0; i < 7; i++)
            QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, QStringLiteral("new.csv"));
        // accept is protected in QFileDialog, so it is called by name through the meta-object
        // system.
        QMetaObject::invokeMethod(fd, "accept"); // the Save button
    });
    poll.start(10);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(selected) << "the list selected the file the dialog opened on";
    EXPECT_EQ(dlg.GetPathName(), base + u"/new.csv");
    // The recorder would answer No and keep the box, so an empty list shows that old.csv was never
    // taken as the choice.
    EXPECT_TRUE(boxes.boxes.empty()) << "old.csv was not asked about";
}

TEST(FileDialog, CancelAnswersIdcancel) {
    FileAnswers files;
    // One empty answer makes the hook return FALSE, which is how a cancelled dialog is reported.
    // The path stays empty.
    files.answers = {CString()};
    CFileDialog dlg(TRUE, u"qvn", nullptr, OFN_FILEMUSTEXIST, u"検索条件 (*.qvn)|*.qvn||");
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(dlg.GetPathName().IsEmpty());
}

TEST(FileDialog, OpenRefusesAMissingFileAndTakesARelativeNameInTheInitialFolder) {
    QTemporaryDir dir;
    ASSERT_TRUE(Touch(dir, "cond.qvn"));
    CString base = FromQString(dir.path());
    FileAnswers files;
    // Both names are relative. "missing.qvn" is not there and costs one message box; "cond" is
    // found only after the extension is added and the initial folder put in front.
    files.answers = {CString(u"missing.qvn"), CString(u"cond")};
    BoxRecorder boxes;
    CFileDialog dlg(TRUE, u"qvn", nullptr, OFN_FILEMUSTEXIST, nullptr);
    dlg.m_ofn.lpstrInitialDir = base;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.GetPathName(), base + u"/cond.qvn");
    EXPECT_EQ(boxes.boxes.size(), 1u);
}

TEST(ColorDialog, StartsAtTheGivenColourAndAnswersTheChosenOne) {
    COLORREF seen = 0;
    // The hook notes the starting colour and answers another, so passing a colour in and getting
    // one out are checked apart.
    ColorDialogHook old = SetColorDialogHook([&](COLORREF initial, COLORREF& chosen) {
        seen = initial;
        chosen = RGB(1, 2, 3);
        return TRUE;
    });
    CColorDialog dlg(RGB(250, 200, 200));
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(seen, RGB(250, 200, 200));
    EXPECT_EQ(dlg.GetColor(), RGB(1, 2, 3));
    // The return value is not kept, because old already holds the hook to be put back at the end.
    SetColorDialogHook([](COLORREF, COLORREF&) { return FALSE; });
    CColorDialog cancelled(RGB(9, 9, 9));
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    // A cancelled dialog still answers the colour it was constructed with.
    EXPECT_EQ(cancelled.GetColor(), RGB(9, 9, 9));
    SetColorDialogHook(old);
}

TEST(FontDialog, LogfontInAndOut) {
    // Zeroed first, so the face name copied in without a terminator is followed by zeros that end
    // it.
    LOGFONTW start{};
    // A negative height is the height of the characters in pixels; a positive one would mean the
    // whole cell.
    start.lfHeight = -16;
    std::u16string face = u"ＭＳ ゴシック";
    std::copy(face.begin(), face.end(), start.lfFaceName);
    DWORD flagsSeen = 0;
    LOGFONTW seen{};
    FontDialogHook old =
        SetFontDialogHook([&](const LOGFONTW& initial, DWORD flags, LOGFONTW& chosen) {
            seen = initial;
            flagsSeen = flags;
            // Starting from the initial font leaves the height as the only difference, -16 against
            // -20.
            chosen = initial;
            chosen.lfHeight = -20;
            return TRUE;
        });
    LOGFONTW target = start;
    CFontDialog dlg(&target, CF_SCREENFONTS | CF_FIXEDPITCHONLY | CF_INITTOLOGFONTSTRUCT);
    dlg.m_cf.lpLogFont = &target;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(seen.lfHeight, -16);
    EXPECT_EQ(CString(seen.lfFaceName), CString(face));
    EXPECT_TRUE(flagsSeen & CF_FIXEDPITCHONLY);
    // The result is read in two places: through GetCurrentFont, and in the structure lpLogFont
    // points to.
    LOGFONTW out{};
    dlg.GetCurrentFont(&out);
    EXPECT_EQ(out.lfHeight, -20);
    EXPECT_EQ(target.lfHeight, -20) << "the caller's LOGFONT is written back";
    SetFontDialogHook(old);
}

// Qt's own font dialog: what it opens on, what it lists, and what the caller gets back.
TEST(FontDialog, OpensOnTheStoredFaceStyleAndSizeAndAnswersTheChosenPoints) {
    struct Row {
        const char* name;
        LONG weight;
        BYTE italic;
    };
    const Row rows[] = {{"regular", FW_NORMAL, 0}, {"bold", FW_BOLD, 0}};
    // Each row opens a new dialog with its own timer. The rows differ only in weight, so the
    // dialog has to pick the matching style of the face.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        LOGFONTW lf{};
        lf.lfHeight = -16; // 12 points
        lf.lfWeight = r.weight;
        lf.lfItalic = r.italic;
        std::u16string face = u"ＭＳ ゴシック";
        std::copy(face.begin(), face.end(), lf.lfFaceName);
        CFontDialog dlg(&lf, CF_SCREENFONTS | CF_FIXEDPITCHONLY | CF_INITTOLOGFONTSTRUCT);
        QFont seen;
        QStringList listed;
        bool answered = false;
        QObject scope; // the poll ends with the test
        QTimer poll(&scope);
        QObject::connect(&poll, &QTimer::timeout, &scope, [&] {
            auto* fd = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
            // The flag keeps a tick that comes after accept from answering a second time.
            if (!fd || answered)
                return;
            answered = true;
            // Read before anything is changed, so this is the font the dialog opened on.
            seen = fd->currentFont();
            if (auto* families = fd->findChild<QListView*>())
                for (int i = 0; i < families->model()->rowCount(); i++)
                    listed << families->model()->index(i, 0).data().toString();
            // Taken from the font shown, so family, weight and slant go back as they were.
            QFont pick = seen;
            pick.setPointSize(14); // only the size changes
            fd->setCurrentFont(pick);
            fd->accept();
        });
        poll.start(10);
        ASSERT_EQ(dlg.DoModal(), IDOK);
        // The stored face name is answered with this family, which has to be installed where the
        // test runs.
        EXPECT_EQ(seen.family(), QStringLiteral("Noto Sans Mono CJK JP"));
        EXPECT_FALSE(seen.italic()) << seen.styleName().toStdString();
        // Compares two truths, not two weights: Qt's scale may differ from the LOGFONT one, so
        // each side is only asked whether it is bold.
        EXPECT_EQ(seen.weight() >= QFont::DemiBold, r.weight >= FW_BOLD)
            << seen.styleName().toStdString();
        EXPECT_EQ(seen.pointSize(), 12);
        EXPECT_TRUE(listed.contains(QStringLiteral("Noto Sans Mono CJK JP")));
        EXPECT_FALSE(listed.contains(QStringLiteral("DejaVu Sans Mono")))
            << "only faces with Japanese glyphs";
        LOGFONTW out{};
        dlg.GetCurrentFont(&out);
        EXPECT_EQ(out.lfItalic, 0) << "changing the size keeps the slant";
        // GetSize is in tenths of a point. At 96 dots per inch 14 points are 18.67 pixels, rounded
        // to 19, and 19 pixels turned back give 14.25 points, or 143. The size must therefore come
        // from the chosen points.
        EXPECT_EQ(dlg.GetSize(), 140) << "14 points, not the pixel height's 143";
        EXPECT_EQ(CString(out.lfFaceName), CString(u"Noto Sans Mono CJK JP"));
    }
}

TEST(FolderDialog, AnswersTheChosenFolder) {
    FolderDialogRequest seen;
    FolderDialogHook old = SetFolderDialogHook([&](const FolderDialogRequest& r, CString& folder) {
        // The request is copied out, so it can be checked after BrowseForFolder has returned.
        seen = r;
        folder = u"/srv/data";
        return TRUE;
    });
    CString out;
    EXPECT_TRUE(BrowseForFolder(nullptr, u"起動時のディレクトリの選択", u"/home", out));
    EXPECT_EQ(out, CString(u"/srv/data"));
    EXPECT_EQ(seen.initialFolder, CString(u"/home"));
    EXPECT_EQ(seen.title, CString(u"起動時のディレクトリの選択"));
    SetFolderDialogHook(old);
}

} // namespace
