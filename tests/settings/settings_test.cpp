// The settings: defaults of a fresh profile, the load and save round trip, what each save
// writes, the grid font and the font command's dialog.
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

#include "platform/base/module.h"
#include "platform/base/sysservices.h"
#include "platform/controls/commdlg.h"
#include "platform/framework/CWinApp.h"
#include "platform/framework/ProfileStore.h"
#include "platform/window/seams.h"
#include "tableedit/AppSettings.h"
#include "tests/support/file_limit.h"
#include "textutil/winutil/winutil.h"

namespace {

// Each test gets its own temporary profile folder, changes the global g_settings or the stored
// values, runs the load, save or font calls, and compares the result with the tables below or with
// the file itself. Two routes lead to the profile: m_app writes through the program's store, while
// Ini() and ProfileBytes() read the file independently of it. g_settings, g_gridFont and the
// dialog hooks belong to the process, not the fixture. SetUp therefore resets g_settings, and
// tests that install hooks must clear them before their captured locals go out of scope.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_home.isValid());
        qputenv("XDG_CONFIG_HOME", m_home.path().toUtf8());
        m_app.SetRegistryKey(u"VANTEK\\POSTGRESQL");
        // The settings object outlives a test, so values left by an earlier one would otherwise
        // pass for loaded ones.
        g_settings = AppSettings{};
    }
    // The profile file as text values ("SECTION/KEY"), read beside the program's own store.
    QSettings Ini() { return QSettings(ProfilePath(), QSettings::IniFormat); }
    QString ProfilePath() const { return m_home.path() + "/VANTEK/POSTGRESQL/quorvin.ini"; }
    // Gives the raw bytes, so a test can prove that a failed save left the file untouched. A file
    // that cannot be opened gives an empty array, which is why callers compare against a profile
    // they have already written.
    QByteArray ProfileBytes() const {
        QFile f(ProfilePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir m_home;
    CWinApp m_app{u"quorvin"};
};

// One stored number and the member that holds it. The pointer to member lets a single loop check
// differently named fields through g_settings.*field; the key serves only to label a failure.
struct NumberRow {
    const char* key;
    int AppSettings::*field;
    int expected;
};
struct TextRow {
    const char* key;
    CString AppSettings::*field;
    const WCHAR* expected;
};

// clang-format off
const NumberRow kNumbers[] = {
    {"FONT/POINT", &AppSettings::FONT_POINT, 100},
    {"FONT/WEIGHT", &AppSettings::FONT_WEIGHT, 400},
    {"FONT/ITALIC", &AppSettings::FONT_ITALIC, 0},
    {"SETUP/PUT_COLUMN_NAME", &AppSettings::PUT_COLUMN_NAME, 1},
    {"SETUP/ADJUST_COL_WIDTH", &AppSettings::ADJUST_COL_WIDTH, 0},
    {"SETUP/USE_MESSAGE_BEEP", &AppSettings::USE_MESSAGE_BEEP, 0},
    {"SETUP/USE_USER_UPDATABLE_COLUMNS", &AppSettings::USE_USER_UPDATABLE_COLUMNS, 0},
    {"SETUP/SHARE_CONNECT_INFO", &AppSettings::SHARE_CONNECT_INFO, 0},
    {"SETUP/EDIT_OTHER_OWNER", &AppSettings::EDIT_OTHER_OWNER, 0},
    {"SETUP/DISP_DELETE_ALL_NULL_ROWS_WARNING", &AppSettings::DISP_DELETE_ALL_NULL_ROWS_WARNING, 1},
    {"SESSION/DATA_LOCK", &AppSettings::DATA_LOCK, 1},
    {"APPLICATION/GRID_CALC_TYPE", &AppSettings::GRID_CALC_TYPE, 0},
    {"GRID/SHOW_SPACE", &AppSettings::SHOW_SPACE, 0},
    {"GRID/SHOW_2BYTE_SPACE", &AppSettings::SHOW_2BYTE_SPACE, 0},
    {"GRID/SHOW_TAB", &AppSettings::SHOW_TAB, 0},
    {"GRID/SHOW_LINE_FEED", &AppSettings::SHOW_LINE_FEED, 0},
    {"GRID/ADJUST_COL_WIDTH_NO_USE_COLNAME", &AppSettings::ADJUST_COL_WIDTH_NO_USE_COLNAME, 0},
    {"GRID/INVERT_SELECT_TEXT", &AppSettings::INVERT_SELECT_TEXT, 0},
    {"GRID/COPY_ESCAPE_DBLQUOTE", &AppSettings::COPY_ESCAPE_DBLQUOTE, 0},
    {"GRID/IME_CARET_COLOR", &AppSettings::IME_CARET_COLOR, 1},
    {"GRID/END_KEY_LIKE_EXCEL", &AppSettings::END_KEY_LIKE_EXCEL, 0},
};
const TextRow kTexts[] = {
    {"FONT/FACENAME", &AppSettings::FONT_FACENAME, u"Terminal"},
    {"SESSION/NLS_DATE_FORMAT", &AppSettings::NLS_DATE_FORMAT, u"YYYY-MM-DD"},
    {"SESSION/NLS_TIMESTAMP_FORMAT", &AppSettings::NLS_TIMESTAMP_FORMAT, u"YYYY-MM-DD HH24:MI:SSXFF"},
    {"SESSION/NLS_TIMESTAMP_TZ_FORMAT", &AppSettings::NLS_TIMESTAMP_TZ_FORMAT, u"YYYY-MM-DD HH24:MI:SSXFF TZH:TZM"},
    {"SESSION/TIMEZONE", &AppSettings::TIMEZONE, u"+09:00"},
    {"GRID/NULL_TEXT", &AppSettings::NULL_TEXT, u""},
};
// The index is the colour's place in GRID_COLOR. Places 12, 13 and 15 have no row because they
// have no key in the profile.
struct ColorRow {
    const char* key;
    int index;
    COLORREF expected;
};
// A COLORREF holds blue in the high byte and red in the low one: 0xFFE6E6 is blue 255, green 230,
// red 230, a pale blue, and 0x32FFFF is a yellow.
const ColorRow kColors[] = {
    {"GRID/GRID_BG_COLOR", 0, 0xFFFFFF},          {"GRID/GRID_HEADER_BG_COLOR", 1, 0xFFE6E6},
    {"GRID/GRID_LINE_COLOR", 2, 0xFAC8C8},        {"GRID/GRID_SELECT_COLOR", 3, 0xDCC8C8},
    {"GRID/GRID_DELETE_COLOR", 4, 0x969696},      {"GRID/GRID_INSERT_COLOR", 5, 0xFFDCDC},
    {"GRID/GRID_UPDATE_COLOR", 6, 0xDCDCFF},      {"GRID/GRID_UNEDITABLE_COLOR", 7, 0xF0F0F0},
    {"GRID/GRID_TEXT_COLOR", 8, 0x000000},        {"GRID/GRID_NULL_CELL_COLOR", 9, 0xDCDCDC},
    {"GRID/GRID_MARK_COLOR", 10, 0x969600},       {"GRID/GRID_HEADER_LINE_COLOR", 11, 0x646464},
    {"GRID/GRID_SEARCH_COLOR", 14, 0x32FFFF},
};
// clang-format on

void LoadAll() {
    // The font values have a load call of their own, so a test that looks at them needs both
    // calls.
    LoadSettings();
    LoadFontSettings();
}

} // namespace

TEST_F(SettingsTest, FreshProfileGivesTheDefaults) {
    LoadAll();
    for (const NumberRow& r : kNumbers) {
        SCOPED_TRACE(r.key);
        EXPECT_EQ(g_settings.*r.field, r.expected);
    }
    for (const TextRow& r : kTexts) {
        SCOPED_TRACE(r.key);
        EXPECT_EQ(g_settings.*r.field, CString(r.expected));
    }
    for (const ColorRow& r : kColors) {
        SCOPED_TRACE(r.key);
        EXPECT_EQ(g_settings.GRID_COLOR[r.index], r.expected);
    }
    // The colours that are never stored: cursor frame, hidden-column mark, cursor-row text.
    EXPECT_EQ(g_settings.GRID_COLOR[12], 0x000000u);
    EXPECT_EQ(g_settings.GRID_COLOR[13], 0x787878u);
    // Compared with the text colour rather than a constant, because the load derives this entry
    // from entry 8.
    EXPECT_EQ(g_settings.GRID_COLOR[15], g_settings.GRID_COLOR[8]);
    // The paddings are ordered top, bottom, left, right, so the defaults are 1 above and below and
    // 2 at either side.
    EXPECT_EQ(std::vector<int>(g_settings.CELL_PADDING, g_settings.CELL_PADDING + 4),
              std::vector<int>({1, 1, 2, 2}));
    EXPECT_EQ(g_settings.INITIAL_DIR, GetCurrentDirectoryPath())
        << "an empty start-up folder is the one the program was started from";
}

// The program was started from a folder of its own, not the program's folder.
TEST_F(SettingsTest, StoredEmptyStartFolderIsTheFolderStartedFromAndStaysEmptyUntilSaved) {
    // The current folder is shared by the whole process, so it is kept here and put back at the
    // end for the tests that follow.
    CString before = GetCurrentDirectoryPath();
    CString started = CString::FromUtf8(m_home.path().toStdString());
    ASSERT_TRUE(SetCurrentDirectoryW(started));
    // The key is present but empty, unlike in a fresh profile where it is absent; both must lead
    // to the starting folder.
    m_app.WriteProfileString(u"APPLICATION", u"INITIAL_DIR", u"");
    LoadSettings();
    EXPECT_EQ(g_settings.INITIAL_DIR, started);
    EXPECT_NE(g_settings.INITIAL_DIR, GetAppPath());
    // Loading fills in the folder in memory only. The stored value stays empty until SaveSettings
    // writes the resolved path.
    EXPECT_EQ(Ini().value("APPLICATION/INITIAL_DIR").toString(), QString());
    SaveSettings();
    EXPECT_EQ(Ini().value("APPLICATION/INITIAL_DIR").toString().toStdU16String(), started.str());
    SetCurrentDirectoryW(before);
}

TEST_F(SettingsTest, SaveAndLoadRoundTripEveryValue) {
    LoadAll();
    // The values set here differ from the defaults, so a value that was not stored or not read
    // back shows up as its default. The Japanese texts also check that characters outside ASCII
    // survive the file.
    g_settings.PUT_COLUMN_NAME = 0;
    g_settings.EDIT_OTHER_OWNER = 1;
    g_settings.DISP_DELETE_ALL_NULL_ROWS_WARNING = 0;
    g_settings.DATA_LOCK = 0;
    g_settings.TIMEZONE = u"+01:00";
    g_settings.INITIAL_DIR = u"/srv/データ/";
    g_settings.SHOW_2BYTE_SPACE = 1;
    g_settings.END_KEY_LIKE_EXCEL = 1;
    g_settings.NULL_TEXT = u"(ヌル)";
    g_settings.GRID_COLOR[14] = 0x123456;
    g_settings.GRID_COLOR[11] = 0x654321;
    g_settings.GRID_COLOR[8] = 0x0000C0;
    g_settings.CELL_PADDING[3] = 9;
    AppSettings saved = g_settings;
    SaveSettings();

    // Clears the memory copy, so what the checks below find can only have come from the profile.
    g_settings = AppSettings{};
    LoadSettings();
    EXPECT_EQ(g_settings.PUT_COLUMN_NAME, 0);
    EXPECT_EQ(g_settings.EDIT_OTHER_OWNER, 1);
    EXPECT_EQ(g_settings.DISP_DELETE_ALL_NULL_ROWS_WARNING, 0);
    EXPECT_EQ(g_settings.DATA_LOCK, 0);
    EXPECT_EQ(g_settings.TIMEZONE, saved.TIMEZONE);
    EXPECT_EQ(g_settings.INITIAL_DIR, saved.INITIAL_DIR);
    EXPECT_EQ(g_settings.SHOW_2BYTE_SPACE, 1);
    EXPECT_EQ(g_settings.END_KEY_LIKE_EXCEL, 1);
    EXPECT_EQ(g_settings.NULL_TEXT, saved.NULL_TEXT);
    EXPECT_EQ(g_settings.GRID_COLOR[14], 0x123456u);
    EXPECT_EQ(g_settings.GRID_COLOR[11], 0x654321u);
    EXPECT_EQ(g_settings.GRID_COLOR[8], 0x0000C0u);
    // Entry 15 was never assigned before the save and has no key, so 0x0000C0 can only come from
    // entry 8 during the load.
    EXPECT_EQ(g_settings.GRID_COLOR[15], 0x0000C0u) << "the cursor row keeps the text colour";
    EXPECT_EQ(g_settings.CELL_PADDING[3], 9);
}

TEST_F(SettingsTest, EachSaveWritesItsOwnValuesOnly) {
    LoadAll();
    // Both changes belong to other save calls: the calculation type to SaveExitSettings, the font
    // size to SaveFontSettings. SaveSettings must leave both keys out even though the values have
    // changed.
    g_settings.GRID_CALC_TYPE = 3;
    g_settings.FONT_POINT = 120;
    SaveSettings();
    QSettings ini = Ini();
    EXPECT_FALSE(ini.contains("APPLICATION/GRID_CALC_TYPE"));
    EXPECT_FALSE(ini.contains("FONT/POINT"));
    EXPECT_TRUE(ini.contains("SESSION/DATA_LOCK"));
    for (const char* unused : {"GRID/GRID_CURSOR_FRAME_COLOR", "GRID/GRID_HIDDEN_MARK_COLOR"})
        EXPECT_FALSE(ini.contains(unused)) << unused;
    // 13 is the number of rows in kColors: 16 entries less the three that are not stored. The
    // slash in the filter keeps APPLICATION/GRID_CALC_TYPE from being counted.
    EXPECT_EQ(ini.allKeys().filter("GRID/GRID_").size(), 13);

    SaveExitSettings();
    EXPECT_EQ(Ini().value("APPLICATION/GRID_CALC_TYPE").toInt(), 3);
    EXPECT_FALSE(Ini().contains("FONT/POINT"));
    SaveFontSettings();
    EXPECT_EQ(Ini().value("FONT/POINT").toInt(), 120);
    EXPECT_EQ(Ini().value("FONT/FACENAME").toString(), QString("Terminal"));
}

TEST_F(SettingsTest, ValueOfTheWrongTypeReadsAsItsDefault) {
    // Text that is not a number must give the default 1, not the 0 that a plain conversion would
    // yield. The empty left padding likewise gives 2.
    m_app.WriteProfileString(u"SESSION", u"DATA_LOCK", u"yes");
    m_app.WriteProfileString(u"GRID", u"CELL_PADDING_LEFT", u"");
    m_app.WriteProfileInt(u"APPLICATION", u"GRID_CALC_TYPE", 9); // no range check
    LoadAll();
    EXPECT_EQ(g_settings.DATA_LOCK, 1);
    EXPECT_EQ(g_settings.CELL_PADDING[2], 2);
    EXPECT_EQ(g_settings.GRID_CALC_TYPE, 9);
}

// A negative padding paints every row of the grid away; one past the limit reads as the
// default too, while the limits themselves are kept.
TEST_F(SettingsTest, CellPaddingOutsideItsRangeReadsAsItsDefault) {
    m_app.WriteProfileInt(u"GRID", u"CELL_PADDING_TOP", -30);
    m_app.WriteProfileInt(u"GRID", u"CELL_PADDING_BOTTOM", APP_CELL_PADDING_MAX + 1);
    m_app.WriteProfileInt(u"GRID", u"CELL_PADDING_LEFT", 0);
    m_app.WriteProfileInt(u"GRID", u"CELL_PADDING_RIGHT", APP_CELL_PADDING_MAX);
    LoadAll();
    // The extra parentheses are required: the preprocessor would otherwise split the macro's
    // arguments at the commas inside the braces.
    EXPECT_EQ(std::vector<int>(g_settings.CELL_PADDING, g_settings.CELL_PADDING + 4),
              (std::vector<int>{1, 1, 0, APP_CELL_PADDING_MAX}));
}

// A font size beyond what a font can be made at (a hand-edited profile) reads as the default,
// and the grid font is made and measured at once; the limits themselves are kept.
TEST_F(SettingsTest, FontSizeOutsideItsRangeReadsAsItsDefault) {
    // Negative sizes are valid within the limit, so -120 is kept while -2000000000 falls back to
    // 100. The row one past APP_FONT_POINT_MAX and the row on it pin the exact boundary.
    const struct {
        int stored, expected;
    } rows[] = {
        {1000000, 100},
        {-2000000000, 100},
        {APP_FONT_POINT_MAX + 1, 100},
        {APP_FONT_POINT_MAX, APP_FONT_POINT_MAX},
        {-120, -120},
        {80, 80},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.stored);
        m_app.WriteProfileInt(u"FONT", u"POINT", r.stored);
        LoadAll();
        // ASSERT stops the test here, so a size that slipped through is not handed on to the font
        // code.
        ASSERT_EQ(g_settings.FONT_POINT, r.expected);
        ASSERT_TRUE(CreateGridFont());
        g_gridFont.PrepareFaces(); // measures the font: a size past the limit crashed here
        LOGFONTW lf{};
        ASSERT_NE(g_gridFont.GetLogFont(&lf), 0);
        // By the LOGFONT convention a negative height asks for a character height and a positive
        // one for a cell height.
        EXPECT_LT(lf.lfHeight, 0);
    }
}

TEST_F(SettingsTest, GridFontComesFromTheFontValues) {
    LoadAll();
    ASSERT_TRUE(CreateGridFont());
    LOGFONTW lf{};
    ASSERT_NE(g_gridFont.GetLogFont(&lf), 0);
    EXPECT_EQ(CString(lf.lfFaceName), CString(u"Terminal"));
    EXPECT_NE(lf.lfHeight, 0);

    // The 40 characters must be cut to APP_FACENAME_MAX; the font is still created rather than
    // refused.
    g_settings.FONT_FACENAME = CString(u'あ', 40); // longer than a face name holds
    ASSERT_TRUE(CreateGridFont());
    g_gridFont.GetLogFont(&lf);
    EXPECT_EQ(CString(lf.lfFaceName).GetLength(), APP_FACENAME_MAX);
}

TEST_F(SettingsTest, FontDialogShowsFixedPitchFontsAndCancelChangesNothing) {
    LoadAll();
    ASSERT_TRUE(CreateGridFont());
    // The handle is compared after the cancel, to show that the font was not even recreated with
    // equal values.
    HGDIOBJ before = g_gridFont.GetSafeHandle();
    DWORD flagsSeen = 0;
    CString initialFace;
    // The hook answers in place of the dialog, and returning FALSE acts as Cancel. It records its
    // input in locals, so it must be replaced before this test returns.
    SetFontDialogHook([&](const LOGFONTW& initial, DWORD flags, LOGFONTW&) {
        flagsSeen = flags;
        initialFace = initial.lfFaceName;
        return FALSE;
    });
    EXPECT_FALSE(ChooseGridFont(nullptr));
    EXPECT_TRUE(flagsSeen & CF_FIXEDPITCHONLY);
    EXPECT_TRUE(flagsSeen & CF_SCREENFONTS);
    EXPECT_FALSE(flagsSeen & CF_EFFECTS);
    EXPECT_EQ(initialFace, CString(u"Terminal"));
    EXPECT_EQ(g_gridFont.GetSafeHandle(), before);
    EXPECT_FALSE(Ini().contains("FONT/FACENAME"));

    SetFontDialogHook([](const LOGFONTW& initial, DWORD, LOGFONTW& chosen) {
        chosen = initial;
        const WCHAR face[] = u"ＭＳ ゴシック";
        // Eight units are copied: seven characters and the terminating zero, without which the
        // rest of the old name would follow.
        std::copy(face, face + 8, chosen.lfFaceName);
        chosen.lfWeight = 700;
        chosen.lfItalic = 1;
        return TRUE;
    });
    EXPECT_TRUE(ChooseGridFont(nullptr));
    SetFontDialogHook(nullptr);
    EXPECT_EQ(g_settings.FONT_FACENAME, CString(u"ＭＳ ゴシック"));
    EXPECT_EQ(g_settings.FONT_WEIGHT, 700);
    EXPECT_EQ(g_settings.FONT_ITALIC, 1);
    // No save call is made here: ChooseGridFont itself writes the accepted font to the profile.
    EXPECT_EQ(Ini().value("FONT/WEIGHT").toInt(), 700);
    EXPECT_EQ(Ini().value("FONT/ITALIC").toInt(), 1);
    EXPECT_EQ(Ini().value("FONT/FACENAME").toString(), QString::fromUtf16(u"ＭＳ ゴシック"));
    EXPECT_GT(Ini().value("FONT/POINT").toInt(), 0);
    EXPECT_NE(g_gridFont.GetSafeHandle(), nullptr);
}

// A save that cannot reach the disk (here the file-size limit) answers FALSE after trying every
// value, and the profile keeps its old bytes; once the disk takes the file again, saves go
// through.
TEST_F(SettingsTest, FailedSaveAnswersFalseAndKeepsTheOldProfile) {
    LoadAll();
    ASSERT_TRUE(SaveSettings());
    ASSERT_TRUE(SaveFontSettings());
    ASSERT_TRUE(SaveExitSettings());
    const QByteArray before = ProfileBytes();
    // The old profile must be larger than the 16-byte limit used below, or a save might fit under
    // it.
    ASSERT_GT(before.size(), 16);
    g_settings.NULL_TEXT = u"(null)";
    g_settings.FONT_POINT = 120;
    g_settings.GRID_CALC_TYPE = 3;
    struct Row {
        const char* name;
        BOOL (*save)();
    };
    const Row rows[] = {{"SaveSettings", SaveSettings},
                        {"SaveFontSettings", SaveFontSettings},
                        {"SaveExitSettings", SaveExitSettings}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        {
            // The limit covers the save alone; it is lifted before the checks, so that test output
            // going to a file is not cut off.
            FileSizeLimit limit(16);
            EXPECT_FALSE(row.save());
        }
        EXPECT_EQ(ProfileBytes(), before);
    }
    // The failed saves left the new values in g_settings, so the same calls can simply be
    // repeated.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(row.save());
    }
    EXPECT_EQ(Ini().value("GRID/NULL_TEXT").toString(), QString("(null)"));
    EXPECT_EQ(Ini().value("FONT/POINT").toInt(), 120);
    EXPECT_EQ(Ini().value("APPLICATION/GRID_CALC_TYPE").toInt(), 3);
}

// The font command takes the chosen font even when it cannot be stored, and says so in one box.
TEST_F(SettingsTest, FontCommandTellsAFailedStoreInOneBox) {
    LoadAll();
    ASSERT_TRUE(SaveFontSettings());
    const QByteArray before = ProfileBytes();
    std::vector<CString> boxes;
    // Answering IDOK at once keeps the test from waiting for a user. Each call adds one entry, so
    // the size of boxes is the number of boxes shown.
    SetMessageBoxHook([&](HWND, const CString& text, const CString& caption, UINT type) {
        boxes.push_back(text);
        EXPECT_EQ(caption, CString(u"Error"));
        EXPECT_EQ(type, UINT(MB_OK | MB_ICONEXCLAMATION));
        return IDOK;
    });
    SetFontDialogHook([](const LOGFONTW& initial, DWORD, LOGFONTW& chosen) {
        chosen = initial;
        chosen.lfWeight = 700;
        return TRUE;
    });
    {
        FileSizeLimit limit(16);
        // TRUE means that the font was taken, not that it was stored; the failure is reported
        // through the box alone.
        EXPECT_TRUE(ChooseGridFont(nullptr));
    }
    SetFontDialogHook(nullptr);
    SetMessageBoxHook({});
    EXPECT_EQ(g_settings.FONT_WEIGHT, 700);
    EXPECT_EQ(ProfileBytes(), before);
    // ASSERT, because boxes[0] below needs an entry to exist.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], CString(u"設定を保存できませんでした"));
}
