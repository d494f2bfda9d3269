// The option sheet: values in and out of the settings, the sample grid, colours, the start-up
// folder, the document file type and the hooks of the command.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTabBar>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "app/COptionSheet.h"
#include "app/OptionsCommand.h"
#include "options_keys_support.h"
#include "platform/controls/commdlg.h"
#include "platform/framework/CDocTemplate.h"
#include "platform/framework/CWinApp.h"
#include "platform/framework/resources.h"
#include "platform/framework/shellreg.h"
#include "res/resource_options.h"
#include "tableedit/AppSettings.h"
#include "tests/support/file_limit.h"

namespace {

// Runs the option sheet and checks what reaches the settings, the profile, the sample grid and the
// desktop's file types. Tests of the whole command set a timer first, because the sheet is modal:
// the timer finds the visible sheet, works its controls and closes it, leaving values in locals
// for checks after the command returns. GridPageTest wraps the same pattern for the grid page,
// while the file type tests call FillOptionSheet and StoreOptionSheet without showing a sheet. The
// settings and the current directory belong to the process, so the fixture resets the former and
// restores the latter.
constexpr UINT kTestDocString = 60128;

// A template that only carries the document strings of the program's file type.
class FileTypeTemplate : public CDocTemplate {
public:
    // Null document, frame and view classes will do, since OpenDocumentFile and GetFirstDocument
    // return null and the template serves for its strings.
    FileTypeTemplate() : CDocTemplate(kTestDocString, nullptr, nullptr, nullptr) {}
    CDocument* OpenDocumentFile(LPCWSTR, BOOL) override { return nullptr; }
    CDocument* GetFirstDocument() const override { return nullptr; }
};

void InstallFileTypeTemplate() {
    // The application object outlives a test, so a second call would add the same template again.
    static bool done = false;
    if (done)
        return;
    done = true;
    // Seven fields split by line feeds, found by position. The second is empty but must stay, or
    // the filter, the extension .qvn and the type id Quorvin.Document would each move up by one.
    RegisterStringResource(kTestDocString, u"quorvin\n\nQuorvin\nQuorvin 検索条件ファイル (*.qvn)\n"
                                           u".qvn\nQuorvin.Document\nQuorvin 検索条件ファイル");
    AfxGetApp()->AddDocTemplate(new FileTypeTemplate);
}

class OptionSheetTest : public ProfileTest {
protected:
    void SetUp() override {
        ProfileTest::SetUp();
        InstallFileTypeTemplate();
        char buf[4096];
        // Pressing OK may change the process's directory to the start-up folder, so the present
        // one is kept for TearDown.
        m_cwd = getcwd(buf, sizeof buf) ? buf : "/";
        // g_settings is global: defaults go in first so that no value of an earlier test lingers
        // where the profile has none. The base SetUp has to run before LoadSettings, which reads
        // the profile.
        g_settings = AppSettings();
        LoadSettings();
    }
    void TearDown() override {
        // The hooks capture locals of the test body by reference and must not be called after it
        // has ended.
        SetColorDialogHook({});
        SetFolderDialogHook({});
        // Leaves the start-up folder before the base class tears down. A failure is reported
        // without returning, so the base TearDown still runs.
        if (chdir(m_cwd.c_str()) != 0)
            ADD_FAILURE() << "cannot go back to " << m_cwd;
        ProfileTest::TearDown();
    }
    static void Click(CWnd& page, int id) {
        page.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                         LPARAM(page.GetDlgItem(id)->m_hWnd));
    }
    static void ClickCheck(CWnd& page, int id) {
        CWnd* box = page.GetDlgItem(id);
        // BM_SETCHECK changes the box without sending BN_CLICKED, so the click follows; the page's
        // handler then finds the new state. It flips the box, so a test must know the state it
        // started from.
        box->SendMessage(BM_SETCHECK, box->SendMessage(BM_GETCHECK) ? BST_UNCHECKED : BST_CHECKED);
        Click(page, id);
    }
    static CString Text(CDialog& page, int id) {
        CString s;
        page.GetDlgItemText(id, s);
        return s;
    }
    static QTabBar* Tabs(CPropertySheet& sheet) {
        return sheet.GetClientWidget()->findChild<QTabBar*>();
    }

    OptionsCommandHooks CountingHooks() {
        // The first hook counts resets and the second counts changes; both hold this, so they
        // serve no longer than the fixture.
        return {[this] { ++m_resets; }, [this] { ++m_changes; }};
    }

    std::string m_cwd;
    int m_resets = 0, m_changes = 0;
};

TEST_F(OptionSheetTest, OkStoresEveryPageAndKeepsTheHiddenFormats) {
    // Filled inside the timer while the sheet's windows exist, and checked after the command has
    // returned.
    bool comboHidden = false, applyMissing = false;
    CString dateShown, nullColourOff;
    DWORD sampleStyle = 0;
    CRect sampleRect, buttonRect;
    int sampleRows = 0;
    QObject steps; // a timer not yet fired is dropped with this scope
    QTimer::singleShot(1, &steps, [&] {
        CWnd* main = nullptr;
        (void)main;
        COptionSheet* sheet = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (CWnd* wnd = CWnd::FromWidget(w);
                wnd && dynamic_cast<COptionSheet*>(wnd) && w->isVisible())
                sheet = static_cast<COptionSheet*>(wnd);
        ASSERT_NE(sheet, nullptr);
        applyMissing = sheet->GetDlgItem(ID_APPLY_NOW) == nullptr;
        CSetupPage& setup = sheet->m_setupPage;
        comboHidden = !setup.GetDlgItem(IDC_SETUP_DATE_FORMAT)->IsWindowVisible();
        dateShown = Text(setup, IDC_SETUP_DATE_FORMAT);
        // The two boxes start in opposite states, so the flips cover both directions: this one
        // ends at 1, the next one at 0.
        ClickCheck(setup, IDC_SETUP_ADJUST_COL_WIDTH);
        ClickCheck(setup, IDC_SETUP_PUT_COLUMN_NAME);
        // The grid page is brought to the front before its controls are used; the check below
        // makes sure that its sample grid has a window.
        Tabs(*sheet)->setCurrentIndex(1);
        CGridOptionPage& grid = sheet->m_gridPage;
        ASSERT_NE(grid.m_sampleGrid.m_hWnd, nullptr);
        sampleStyle = grid.m_sampleGrid.GetGridStyle();
        sampleRows = grid.m_sampleData.GetRowCount();
        grid.m_sampleGrid.GetWindowRect(&sampleRect);
        // GetWindowRect gives screen coordinates. Both rectangles are turned into the page's own,
        // so the checks on the margin of 20 and the gap of 15 do not depend on where the sheet
        // opened.
        grid.ScreenToClient(&sampleRect);
        grid.GetDlgItem(IDC_GRIDOPT_DEFAULT_COLORS)->GetWindowRect(&buttonRect);
        grid.ScreenToClient(&buttonRect);
        ClickCheck(grid, IDC_GRIDOPT_SHOW_TAB);
        ClickCheck(grid, IDC_GRIDOPT_END_KEY_EXCEL);
        grid.SetDlgItemText(IDC_GRIDOPT_NULL_TEXT, u"(null)");
        grid.SetDlgItemText(IDC_GRIDOPT_PADDING_LEFT, u"5");
        sheet->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    EXPECT_EQ(RunOptionsCommand(AfxGetApp(), nullptr, CountingHooks()), IDOK);
    EXPECT_TRUE(applyMissing);
    EXPECT_TRUE(comboHidden);
    EXPECT_EQ(dateShown, u"YYYY-MM-DD");
    // Masked, so that other style bits may change without failing the test; the five named here
    // must all be set.
    EXPECT_EQ(sampleStyle & (GCS_COLHEADER | GCS_ROWHEADER | GCS_ROWHEADERSELECT |
                             GCS_CURSORHEADERS | GCS_NULLCOLOR),
              DWORD(GCS_COLHEADER | GCS_ROWHEADER | GCS_ROWHEADERSELECT | GCS_CURSORHEADERS |
                    GCS_NULLCOLOR));
    EXPECT_EQ(sampleRows, 3);
    EXPECT_EQ(sampleRect.left, 20);
    EXPECT_EQ(sampleRect.top, buttonRect.bottom + 15);

    EXPECT_EQ(g_settings.ADJUST_COL_WIDTH, 1);
    EXPECT_EQ(g_settings.PUT_COLUMN_NAME, 0);
    EXPECT_EQ(g_settings.SHOW_TAB, 1);
    EXPECT_EQ(g_settings.END_KEY_LIKE_EXCEL, 1);
    EXPECT_EQ(g_settings.NULL_TEXT, u"(null)");
    // Index 2 is the left padding, the value stored as CELL_PADDING_LEFT.
    EXPECT_EQ(g_settings.CELL_PADDING[2], 5);
    EXPECT_EQ(m_resets, 1) << "the END pane follows at once";
    // One call for the whole sheet, although several values on two pages changed.
    EXPECT_EQ(m_changes, 1);
    // Written to the profile, the hidden formats unchanged among them.
    EXPECT_EQ(ProfileInt(u"SETUP", u"ADJUST_COL_WIDTH", -1), 1);
    EXPECT_EQ(ProfileInt(u"GRID", u"CELL_PADDING_LEFT", -1), 5);
    EXPECT_EQ(AfxGetApp()->GetProfileString(u"GRID", u"NULL_TEXT", u"?"), u"(null)");
    EXPECT_EQ(AfxGetApp()->GetProfileString(u"SESSION", u"NLS_TIMESTAMP_TZ_FORMAT", u"?"),
              u"YYYY-MM-DD HH24:MI:SSXFF TZH:TZM");
    EXPECT_EQ(AfxGetApp()->GetProfileString(u"SESSION", u"TIMEZONE", u"?"), u"+09:00");
    EXPECT_FALSE(IsFileTypeRegistered(AfxGetApp())) << "an unchanged flag touches nothing";
}

TEST_F(OptionSheetTest, CancelChangesNothing) {
    QObject steps; // a timer not yet fired is dropped with this scope
    QTimer::singleShot(1, &steps, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* sheet = dynamic_cast<COptionSheet*>(CWnd::FromWidget(w));
                sheet && w->isVisible()) {
                // A real change on the page, so that the checks below show it being dropped.
                ClickCheck(sheet->m_setupPage, IDC_SETUP_ADJUST_COL_WIDTH);
                sheet->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            }
    });
    EXPECT_EQ(RunOptionsCommand(AfxGetApp(), nullptr, CountingHooks()), IDCANCEL);
    EXPECT_EQ(g_settings.ADJUST_COL_WIDTH, 0);
    EXPECT_EQ(m_changes, 0);
    EXPECT_EQ(ProfileInt(u"SETUP", u"ADJUST_COL_WIDTH", -1), -1) << "nothing written";
}

// The grid page on its own sheet, shown; the sheet is closed by the test's last step.
class GridPageTest : public OptionSheetTest {
protected:
    // Shows a sheet, runs steps on its grid page inside the modal loop and closes it with OK. The
    // result and the colours are copied to members because the sheet dies with this function.
    void Run(const std::function<void(CGridOptionPage&)>& steps) {
        COptionSheet sheet;
        FillOptionSheet(sheet, FALSE);
        // Pages count from 0, so this is the grid page, the same index as the tab chosen in the
        // timer.
        sheet.m_psh.nStartPage = 1;
        QObject timers; // a timer not yet fired is dropped with this scope
        QTimer::singleShot(1, &timers, [&] {
            Tabs(sheet)->setCurrentIndex(1);
            steps(sheet.m_gridPage);
            sheet.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        });
        m_result = sheet.DoModal();
        // Copied after DoModal, so the values are those the page holds once OK has been handled.
        m_colors.assign(sheet.m_gridPage.m_colors, sheet.m_gridPage.m_colors + 16);
    }
    INT_PTR m_result = 0;
    std::vector<COLORREF> m_colors;
};

TEST_F(GridPageTest, ColoursNullColouringAndDefaults) {
    COLORREF seen = 0;
    DWORD styleEqual = 0, styleApart = 0;
    Run([&](CGridOptionPage& g) {
        // The NULL colour set to the background turns the NULL colouring off.
        SetColorDialogHook([&](COLORREF initial, COLORREF& chosen) {
            // Keeps the colour the page hands to the dialog, to be compared with the NULL cell's
            // default.
            seen = initial;
            chosen = 0xFFFFFF;
            return TRUE;
        });
        Click(g, IDC_GRIDOPT_COLOR_NULL_CELL);
        // Read while background and NULL colour are both 0xFFFFFF; the flag must be off at this
        // point.
        styleEqual = g.m_sampleGrid.GetGridStyle();
        SetColorDialogHook([&](COLORREF, COLORREF& chosen) {
            chosen = 0x123456;
            return TRUE;
        });
        Click(g, IDC_GRIDOPT_COLOR_SEARCH);
        // The hook still answers 0x123456, so search and background now share a colour that is not
        // a default.
        Click(g, IDC_GRIDOPT_COLOR_BG);
        // Cancelled: the colour stays.
        SetColorDialogHook([&](COLORREF, COLORREF& chosen) {
            chosen = 0x000001;
            return FALSE;
        });
        Click(g, IDC_GRIDOPT_COLOR_TEXT);
        // Puts the background back to 0xFFFFFF and the NULL colour to 0xDCDCDC. As they differ
        // again, NULL colouring returns; the search colour stays at 0x123456.
        Click(g, IDC_GRIDOPT_DEFAULT_COLORS);
        styleApart = g.m_sampleGrid.GetGridStyle();
    });
    EXPECT_EQ(m_result, IDOK);
    EXPECT_EQ(seen, 0xDCDCDCu) << "the dialog starts at the button's colour";
    EXPECT_FALSE(styleEqual & GCS_NULLCOLOR);
    EXPECT_TRUE(styleApart & GCS_NULLCOLOR);
    EXPECT_EQ(m_colors[GRID_COLOR_SEARCH], 0x123456u) << "the defaults keep the search colour";
    EXPECT_EQ(m_colors[GRID_COLOR_BG], 0xFFFFFFu);
    EXPECT_EQ(m_colors[GRID_COLOR_NULL_CELL], 0xDCDCDCu);
    EXPECT_EQ(m_colors[GRID_COLOR_TEXT], 0x000000u);
    EXPECT_EQ(m_colors[12], 0u);
}

// The colours that are never stored reach the sample with their values, not black: the
// hidden-column mark grey, the cursor-row text the page's text colour as it changes.
TEST_F(GridPageTest, SampleGetsTheUnstoredColours) {
    std::vector<COLORREF> atStart, afterText;
    auto shown = [](CGridOptionPage& g) {
        // Reads the colour array of the sample's own display data, not the page's m_colors, so a
        // colour that was never passed on would show up here.
        const COLORREF* c = g.m_sampleGrid.GetGridData()->GetDispData()->color;
        return std::vector<COLORREF>{c[GRID_COLOR_CURSOR_FRAME], c[GRID_COLOR_HIDDEN_MARK],
                                     c[GRID_COLOR_CURROW_TEXT]};
    };
    Run([&](CGridOptionPage& g) {
        atStart = shown(g);
        SetColorDialogHook([&](COLORREF, COLORREF& chosen) {
            // A COLORREF has red in its low byte, so this is a dark red and cannot be mistaken for
            // the black it replaces.
            chosen = 0x0000C0;
            return TRUE;
        });
        Click(g, IDC_GRIDOPT_COLOR_TEXT);
        afterText = shown(g);
    });
    EXPECT_EQ(m_result, IDOK);
    EXPECT_EQ(atStart, (std::vector<COLORREF>{0x000000, 0x787878, 0x000000}));
    EXPECT_EQ(afterText, (std::vector<COLORREF>{0x000000, 0x787878, 0x0000C0}));
    // The page's own array follows the text colour too, not just the sample's.
    EXPECT_EQ(m_colors[GRID_COLOR_CURROW_TEXT], 0x0000C0u);
}

TEST_F(GridPageTest, SampleFollowsFlagsAndRefusesBadValues) {
    DWORD before = 0, after = 0, copyFlagOnly = 0;
    size_t boxesAfterBadPadding = 0;
    CString nullShown;
    Run([&](CGridOptionPage& g) {
        before = g.m_sampleGrid.GetGridStyle();
        ClickCheck(g, IDC_GRIDOPT_COPY_ESCAPE_QUOTE);
        // Taken before the next two flips, so a difference could come from the copy flag alone.
        copyFlagOnly = g.m_sampleGrid.GetGridStyle();
        ClickCheck(g, IDC_GRIDOPT_SHOW_SPACE);
        ClickCheck(g, IDC_GRIDOPT_INVERT_SELECT);
        after = g.m_sampleGrid.GetGridStyle();
        g.SetDlgItemText(IDC_GRIDOPT_PADDING_TOP, u"x");
        // The box appears during SetDlgItemText, as soon as the text changes, not at OK; the count
        // is therefore taken at once.
        boxesAfterBadPadding = m_boxes.size();
        // A valid number goes back in before Run presses OK.
        g.SetDlgItemText(IDC_GRIDOPT_PADDING_TOP, u"3");
        // Eleven characters, one over the limit: the last 1 is cut and 1234567890 remains.
        g.SetDlgItemText(IDC_GRIDOPT_NULL_TEXT, u"12345678901");
        nullShown = Text(g, IDC_GRIDOPT_NULL_TEXT);
    });
    EXPECT_EQ(copyFlagOnly, before) << "the copy flag does not show in the sample";
    EXPECT_EQ(after & (GCS_SHOWSPACE | GCS_INVERTSELTEXT),
              DWORD(GCS_SHOWSPACE | GCS_INVERTSELTEXT));
    EXPECT_GE(boxesAfterBadPadding, 1u);
    ASSERT_FALSE(m_boxes.empty());
    EXPECT_EQ(m_boxes.front().text, u"整数を入力してください。");
    // The NULL text holds at most 10 characters.
    EXPECT_EQ(nullShown, u"1234567890");
    EXPECT_EQ(m_result, IDOK);
}

// A padding outside 0 to the limit is refused with the range message and never reaches the
// sample (a negative one painted every row away), nor the settings.
TEST_F(GridPageTest, PaddingOutsideItsRangeIsRefused) {
    struct Case {
        const char16_t* text;
        bool refused;
    };
    // One value below the range, one just above it, and its two ends, which must be accepted.
    const Case cases[] = {{u"-30", true}, {u"101", true}, {u"0", false}, {u"100", false}};
    std::vector<size_t> boxes;
    std::vector<int> rowHeights;
    int rowHeightBefore = 0;
    Run([&](CGridOptionPage& g) {
        rowHeightBefore = g.m_sampleGrid.GetRowHeight();
        for (const Case& c : cases) {
            size_t before = m_boxes.size();
            g.SetDlgItemText(IDC_GRIDOPT_PADDING_BOTTOM, c.text);
            // The difference gives the boxes of this case alone, as m_boxes keeps growing over the
            // loop.
            boxes.push_back(m_boxes.size() - before);
            rowHeights.push_back(g.m_sampleGrid.GetRowHeight());
            // Each case starts from a valid 1 again. It gives the same row height as at the start,
            // which the check of 101 against rowHeightBefore relies on, and it leaves a good value
            // for OK.
            g.SetDlgItemText(IDC_GRIDOPT_PADDING_BOTTOM, u"1");
        }
    });
    ASSERT_EQ(boxes.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(CString(cases[i].text).ToUtf8());
        EXPECT_EQ(boxes[i], cases[i].refused ? 1u : 0u);
        if (cases[i].refused) {
            EXPECT_EQ(rowHeights[i], rowHeightBefore) << "the sample kept its padding";
        }
    }
    // Bottom paddings of 100 and 0 must differ by exactly 100 in row height, so an accepted value
    // reaches the sample unscaled.
    EXPECT_EQ(rowHeights[3] - rowHeights[2], 100);
    ASSERT_FALSE(m_boxes.empty());
    EXPECT_EQ(m_boxes.front().text, u"0 から 100 までの整数を入力してください。");
    EXPECT_EQ(m_result, IDOK);
}

TEST_F(OptionSheetTest, StartUpFolderChooserAndFolderChange) {
    namespace fs = std::filesystem;
    // Lies inside the test's own profile folder and must exist, because OK makes it the current
    // directory.
    fs::path chosen = fs::path(m_configHome) / "start";
    fs::create_directories(chosen);
    FolderDialogRequest asked;
    SetFolderDialogHook([&](const FolderDialogRequest& r, CString& folder) {
        // Keeps a copy of the request, so that the folder and title it asked for can be checked
        // after the sheet has closed.
        asked = r;
        folder = CString::FromUtf8(chosen.string());
        return TRUE;
    });
    CString shown;
    QObject steps; // a timer not yet fired is dropped with this scope
    QTimer::singleShot(1, &steps, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* sheet = dynamic_cast<COptionSheet*>(CWnd::FromWidget(w));
                sheet && w->isVisible()) {
                sheet->m_setupPage.SetDlgItemText(IDC_SETUP_INITIAL_DIR, u"/tmp/");
                Click(sheet->m_setupPage, IDC_SETUP_INITIAL_DIR_BROWSE);
                shown = Text(sheet->m_setupPage, IDC_SETUP_INITIAL_DIR);
                sheet->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            }
    });
    EXPECT_EQ(RunOptionsCommand(AfxGetApp(), nullptr, CountingHooks()), IDOK);
    EXPECT_EQ(asked.initialFolder, u"/tmp") << "one trailing separator is cut";
    EXPECT_EQ(asked.title, u"起動時のディレクトリの選択");
    EXPECT_EQ(shown, CString::FromUtf8(chosen.string()));
    EXPECT_EQ(g_settings.INITIAL_DIR, CString::FromUtf8(chosen.string()));
    // OK moves the process there at once, besides storing the folder; TearDown goes back.
    EXPECT_EQ(fs::current_path(), chosen);
    EXPECT_EQ(AfxGetApp()->GetProfileString(u"APPLICATION", u"INITIAL_DIR", u""),
              CString::FromUtf8(chosen.string()));
}

TEST_F(OptionSheetTest, FileTypeRegisteredOnlyWhenTheFlagChanges) {
    namespace fs = std::filesystem;
    CWinApp* app = AfxGetApp();
    ASSERT_FALSE(IsFileTypeRegistered(app));
    COptionSheet sheet;
    FillOptionSheet(sheet, FALSE);
    EXPECT_EQ(sheet.m_setupPage.m_fileType, 0);
    sheet.m_setupPage.m_fileType = 1;
    // The second argument is the registration state before the change. FALSE against a wanted 1
    // registers, TRUE against 1 does nothing, and TRUE against 0 removes the type.
    StoreOptionSheet(sheet, FALSE, app, {});
    ASSERT_TRUE(IsFileTypeRegistered(app));
    EXPECT_EQ(QueryDocumentFileType(u".qvn"), u"Quorvin.Document");

    // Unchanged: nothing is written again.
    fs::path desktop =
        fs::path(m_configHome) / "data" / "applications" / "Quorvin.Document.desktop";
    ASSERT_TRUE(fs::exists(desktop));
    // Deleted by hand so that a needless second registration would show: it would bring the file
    // back.
    fs::remove(desktop);
    FillOptionSheet(sheet, TRUE);
    EXPECT_EQ(sheet.m_setupPage.m_fileType, 1);
    StoreOptionSheet(sheet, TRUE, app, {});
    EXPECT_FALSE(fs::exists(desktop));

    sheet.m_setupPage.m_fileType = 0;
    StoreOptionSheet(sheet, TRUE, app, {});
    EXPECT_FALSE(IsFileTypeRegistered(app));
    EXPECT_TRUE(QueryDocumentFileType(u".qvn").IsEmpty());
}

// Settings that cannot be stored and a file type that cannot be registered are each told in one
// box (not one per value); the old profile stays as it was.
TEST_F(OptionSheetTest, FailedStoreAndFailedRegistrationAreEachToldOnce) {
    namespace fs = std::filesystem;
    CWinApp* app = AfxGetApp();
    // Stores a profile first, so there are old bytes that the failed save could damage.
    ASSERT_TRUE(SaveSettings());
    const std::string before = ProfileBytes();
    COptionSheet sheet;
    FillOptionSheet(sheet, FALSE);
    sheet.m_gridPage.m_nullText = u"(null)";
    {
        FileSizeLimit limit(16);
        // The file type is left at its old state, so the one box expected can come from the
        // settings alone.
        StoreOptionSheet(sheet, FALSE, app, {});
    }
    // The new value is in effect in memory although it was not stored.
    EXPECT_EQ(g_settings.NULL_TEXT, CString(u"(null)"));
    EXPECT_EQ(ProfileBytes(), before);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, CString(u"設定を保存できませんでした"));
    EXPECT_EQ(m_boxes[0].caption, CString(u"Error"));

    // The data folder lies under a file: neither the MIME type nor the desktop entry is written.
    m_boxes.clear();
    fs::path blocker = fs::path(m_configHome) / "blocker";
    std::ofstream(blocker) << "a file, not a folder";
    // No folder can be created below a regular file, whatever the user's rights, so the
    // registration fails even for root.
    setenv("XDG_DATA_HOME", (blocker / "data").string().c_str(), 1);
    sheet.m_setupPage.m_fileType = 1;
    // The size limit has ended, so the settings can be stored this time and the single box must be
    // about the file type.
    StoreOptionSheet(sheet, FALSE, app, {});
    EXPECT_FALSE(IsFileTypeRegistered(app));
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, CString(u"拡張子(.qvn)の関連づけを変更できませんでした"));
    EXPECT_EQ(m_boxes[0].type, UINT(MB_OK | MB_ICONEXCLAMATION));
}

} // namespace
