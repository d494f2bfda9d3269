// The settings: defaults, load and save orders, the grid font and the font command's dialog.
#include "tableedit/AppSettings.h"

#include "grid/GridDispData.h"
#include "platform/base/module.h"
#include "platform/controls/commdlg.h"
#include "platform/framework/CWinApp.h"
#include "platform/window/CWnd.h"
#include "platform/window/msgbox.h"

// Moves the program's settings between the framework's profile and one global record, and turns
// the font part of that record into the font the grids draw with. Loading replaces absent values
// by defaults and checks the paddings and the font size; saving writes the fields one by one and
// folds their failures into one result. The grid flags and colours go through tables that loading
// and saving share, so both sides use the same keys. LoadFontSettings has to run before
// CreateGridFont, which reads only the record and not the profile. The font dialog goes the other
// way: it changes the record, rebuilds the font and then stores the values.
AppSettings g_settings;
CFont g_gridFont;

namespace {

// With no application object there is no profile to ask, so the caller's default is the answer; a
// stored value is returned unchecked, and any range test is left to the caller.
int GetInt(LPCWSTR section, LPCWSTR key, int def) {
    CWinApp* app = AfxGetApp();
    return app ? int(app->GetProfileInt(section, key, def)) : def;
}

CString GetText(LPCWSTR section, LPCWSTR key, LPCWSTR def) {
    CWinApp* app = AfxGetApp();
    return app ? app->GetProfileString(section, key, def) : CString(def);
}

// Every value of a save is written even after one failed; ok is cleared by a failure.
void PutInt(LPCWSTR section, LPCWSTR key, int value, bool& ok) {
    // A missing application object counts as a failed write. ok is only ever cleared here, so the
    // caller must start it as true and can pass the same flag through a whole series of writes.
    CWinApp* app = AfxGetApp();
    if (!app || !app->WriteProfileInt(section, key, value))
        ok = false;
}

void PutText(LPCWSTR section, LPCWSTR key, const CString& value, bool& ok) {
    CWinApp* app = AfxGetApp();
    if (!app || !app->WriteProfileString(section, key, value))
        ok = false;
}

// Ties a profile key to a field through a pointer to member, so one table row serves both the load
// loop and the save loop.
struct FlagKey {
    LPCWSTR key;
    int AppSettings::*field;
    int def;
};

// index is the position in GRID_COLOR, which need not follow the table's order. def is a COLORREF,
// laid out 0x00BBGGRR: 0x32FFFF is red FF, green FF, blue 32, a yellow.
struct ColorKey {
    LPCWSTR key;
    int index;
    COLORREF def;
};

// clang-format off
const FlagKey kGridFlags[] = {
    {u"SHOW_SPACE",                      &AppSettings::SHOW_SPACE,                      0},
    {u"SHOW_2BYTE_SPACE",                &AppSettings::SHOW_2BYTE_SPACE,                0},
    {u"SHOW_TAB",                        &AppSettings::SHOW_TAB,                        0},
    {u"SHOW_LINE_FEED",                  &AppSettings::SHOW_LINE_FEED,                  0},
    {u"ADJUST_COL_WIDTH_NO_USE_COLNAME", &AppSettings::ADJUST_COL_WIDTH_NO_USE_COLNAME, 0},
    {u"INVERT_SELECT_TEXT",              &AppSettings::INVERT_SELECT_TEXT,              0},
    {u"COPY_ESCAPE_DBLQUOTE",            &AppSettings::COPY_ESCAPE_DBLQUOTE,            0},
    {u"IME_CARET_COLOR",                 &AppSettings::IME_CARET_COLOR,                 1},
    {u"END_KEY_LIKE_EXCEL",              &AppSettings::END_KEY_LIKE_EXCEL,              0},
};

// In the order they are read and written ("GRID_SEARCH_COLOR" before "GRID_HEADER_LINE_COLOR").
const ColorKey kGridColors[] = {
    {u"GRID_BG_COLOR",          GRID_COLOR_BG,          0xFFFFFF},
    {u"GRID_HEADER_BG_COLOR",   GRID_COLOR_HEADER_BG,   0xFFE6E6},
    {u"GRID_LINE_COLOR",        GRID_COLOR_LINE,        0xFAC8C8},
    {u"GRID_SELECT_COLOR",      GRID_COLOR_SELECT,      0xDCC8C8},
    {u"GRID_DELETE_COLOR",      GRID_COLOR_DELETE,      0x969696},
    {u"GRID_INSERT_COLOR",      GRID_COLOR_INSERT,      0xFFDCDC},
    {u"GRID_UPDATE_COLOR",      GRID_COLOR_UPDATE,      0xDCDCFF},
    {u"GRID_UNEDITABLE_COLOR",  GRID_COLOR_UNEDITABLE,  0xF0F0F0},
    {u"GRID_TEXT_COLOR",        GRID_COLOR_TEXT,        0x000000},
    {u"GRID_NULL_CELL_COLOR",   GRID_COLOR_NULL_CELL,   0xDCDCDC},
    {u"GRID_MARK_COLOR",        GRID_COLOR_MARK,        0x969600},
    {u"GRID_SEARCH_COLOR",      GRID_COLOR_SEARCH,      0x32FFFF},
    {u"GRID_HEADER_LINE_COLOR", GRID_COLOR_HEADER_LINE, 0x646464},
};

// Both arrays run parallel to CELL_PADDING (top, bottom, left, right); an entry moved in one must
// move in the others.
const LPCWSTR kPaddingKeys[4] = {u"CELL_PADDING_TOP", u"CELL_PADDING_BOTTOM", u"CELL_PADDING_LEFT", u"CELL_PADDING_RIGHT"};
const int kPaddingDefaults[4] = {1, 1, 2, 2};
// clang-format on

const WCHAR kSetup[] = u"SETUP";
const WCHAR kSession[] = u"SESSION";
const WCHAR kApplication[] = u"APPLICATION";
const WCHAR kGrid[] = u"GRID";
const WCHAR kFont[] = u"FONT";

void LoadGridSettings(AppSettings& s) {
    for (const FlagKey& f : kGridFlags)
        s.*f.field = GetInt(kGrid, f.key, f.def);
    s.NULL_TEXT = GetText(kGrid, u"NULL_TEXT", u"");
    // The table below fills only the entries it names, so the whole array is cleared first and no
    // colour from an earlier load survives.
    for (COLORREF& c : s.GRID_COLOR)
        c = 0;
    for (const ColorKey& c : kGridColors)
        s.GRID_COLOR[c.index] = COLORREF(GetInt(kGrid, c.key, int(c.def)));
    // Must follow the loop above, because the cursor-row text colour is copied from the text
    // colour just loaded.
    SetUnstoredGridColors(s.GRID_COLOR);
    for (int i = 0; i < 4; ++i) {
        // An out-of-range padding falls back to its own default instead of being clamped: a stored
        // left padding of 101 or -1 becomes 2, while 0 and 100 are kept.
        int padding = GetInt(kGrid, kPaddingKeys[i], kPaddingDefaults[i]);
        s.CELL_PADDING[i] =
            padding >= 0 && padding <= APP_CELL_PADDING_MAX ? padding : kPaddingDefaults[i];
    }
}

void SaveGridSettings(const AppSettings& s, bool& ok) {
    for (const FlagKey& f : kGridFlags)
        PutInt(kGrid, f.key, s.*f.field, ok);
    PutText(kGrid, u"NULL_TEXT", s.NULL_TEXT, ok);
    for (const ColorKey& c : kGridColors)
        PutInt(kGrid, c.key, int(s.GRID_COLOR[c.index]), ok);
    for (int i = 0; i < 4; ++i)
        PutInt(kGrid, kPaddingKeys[i], s.CELL_PADDING[i], ok);
}

} // namespace

// The cursor-row text is a copy made at the time of the call, so a table whose text colour changes
// later needs another call to keep the two equal.
void SetUnstoredGridColors(COLORREF* colors) {
    colors[GRID_COLOR_CURSOR_FRAME] = 0x000000;
    colors[GRID_COLOR_HIDDEN_MARK] = 0x787878;
    colors[GRID_COLOR_CURROW_TEXT] = colors[GRID_COLOR_TEXT];
}

// Leaves the "FONT" values and GRID_CALC_TYPE alone; LoadFontSettings reads those.
void LoadSettings() {
    AppSettings& s = g_settings;
    s.PUT_COLUMN_NAME = GetInt(kSetup, u"PUT_COLUMN_NAME", 1);
    s.ADJUST_COL_WIDTH = GetInt(kSetup, u"ADJUST_COL_WIDTH", 0);
    s.USE_MESSAGE_BEEP = GetInt(kSetup, u"USE_MESSAGE_BEEP", 0);
    s.USE_USER_UPDATABLE_COLUMNS = GetInt(kSetup, u"USE_USER_UPDATABLE_COLUMNS", 0);
    s.SHARE_CONNECT_INFO = GetInt(kSetup, u"SHARE_CONNECT_INFO", 0);
    s.EDIT_OTHER_OWNER = GetInt(kSetup, u"EDIT_OTHER_OWNER", 0);
    s.DISP_DELETE_ALL_NULL_ROWS_WARNING = GetInt(kSetup, u"DISP_DELETE_ALL_NULL_ROWS_WARNING", 1);
    s.DATA_LOCK = GetInt(kSession, u"DATA_LOCK", 1);
    s.NLS_DATE_FORMAT = GetText(kSession, u"NLS_DATE_FORMAT", u"YYYY-MM-DD");
    s.NLS_TIMESTAMP_FORMAT =
        GetText(kSession, u"NLS_TIMESTAMP_FORMAT", u"YYYY-MM-DD HH24:MI:SSXFF");
    s.NLS_TIMESTAMP_TZ_FORMAT =
        GetText(kSession, u"NLS_TIMESTAMP_TZ_FORMAT", u"YYYY-MM-DD HH24:MI:SSXFF TZH:TZM");
    s.TIMEZONE = GetText(kSession, u"TIMEZONE", u"+09:00");
    s.INITIAL_DIR = GetText(kApplication, u"INITIAL_DIR", u"");
    // An empty stored value is treated like an absent key, since both arrive here as an empty
    // string.
    if (s.INITIAL_DIR.IsEmpty())
        s.INITIAL_DIR = GetCurrentDirectoryPath(); // at start-up: where the program was started
    LoadGridSettings(s);
}

// ok passes through each write, so one failure makes the result FALSE without stopping the writes
// after it.
BOOL SaveSettings() {
    const AppSettings& s = g_settings;
    bool ok = true;
    PutInt(kSetup, u"PUT_COLUMN_NAME", s.PUT_COLUMN_NAME, ok);
    PutInt(kSetup, u"ADJUST_COL_WIDTH", s.ADJUST_COL_WIDTH, ok);
    PutInt(kSetup, u"USE_MESSAGE_BEEP", s.USE_MESSAGE_BEEP, ok);
    PutText(kSession, u"NLS_DATE_FORMAT", s.NLS_DATE_FORMAT, ok);
    PutText(kSession, u"NLS_TIMESTAMP_FORMAT", s.NLS_TIMESTAMP_FORMAT, ok);
    PutText(kSession, u"NLS_TIMESTAMP_TZ_FORMAT", s.NLS_TIMESTAMP_TZ_FORMAT, ok);
    PutInt(kSetup, u"USE_USER_UPDATABLE_COLUMNS", s.USE_USER_UPDATABLE_COLUMNS, ok);
    PutInt(kSetup, u"SHARE_CONNECT_INFO", s.SHARE_CONNECT_INFO, ok);
    PutInt(kSetup, u"EDIT_OTHER_OWNER", s.EDIT_OTHER_OWNER, ok);
    PutInt(kSetup, u"DISP_DELETE_ALL_NULL_ROWS_WARNING", s.DISP_DELETE_ALL_NULL_ROWS_WARNING, ok);
    PutInt(kSession, u"DATA_LOCK", s.DATA_LOCK, ok);
    PutText(kSession, u"TIMEZONE", s.TIMEZONE, ok);
    PutText(kApplication, u"INITIAL_DIR", s.INITIAL_DIR, ok);
    SaveGridSettings(s, ok);
    return ok ? TRUE : FALSE;
}

void LoadFontSettings() {
    AppSettings& s = g_settings;
    s.FONT_FACENAME = GetText(kFont, u"FACENAME", u"Terminal");
    int point = GetInt(kFont, u"POINT", 100);
    // Sizes are tenths of a point, so the default 100 is 10 points. Both signs are accepted up to
    // the limit; a stored 20000 is replaced by 100, not cut to 16380.
    s.FONT_POINT = point >= -APP_FONT_POINT_MAX && point <= APP_FONT_POINT_MAX ? point : 100;
    s.FONT_WEIGHT = GetInt(kFont, u"WEIGHT", 400);
    s.FONT_ITALIC = GetInt(kFont, u"ITALIC", 0);
    s.GRID_CALC_TYPE = GetInt(kApplication, u"GRID_CALC_TYPE", 0);
}

BOOL SaveFontSettings() {
    const AppSettings& s = g_settings;
    bool ok = true;
    PutText(kFont, u"FACENAME", s.FONT_FACENAME, ok);
    PutInt(kFont, u"POINT", s.FONT_POINT, ok);
    PutInt(kFont, u"WEIGHT", s.FONT_WEIGHT, ok);
    PutInt(kFont, u"ITALIC", s.FONT_ITALIC, ok);
    return ok ? TRUE : FALSE;
}

// Stores the two values on their own, so that other settings changed in memory are not written
// along with them.
BOOL SaveExitSettings() {
    bool ok = true;
    PutInt(kApplication, u"GRID_CALC_TYPE", g_settings.GRID_CALC_TYPE, ok);
    PutInt(kSession, u"DATA_LOCK", g_settings.DATA_LOCK, ok);
    return ok ? TRUE : FALSE;
}

BOOL CreateGridFont() {
    LOGFONTW lf{};
    // CreatePointFontIndirect takes lfHeight in tenths of a point, which is why FONT_POINT goes in
    // unconverted.
    lf.lfHeight = g_settings.FONT_POINT;
    lf.lfWeight = g_settings.FONT_WEIGHT;
    lf.lfItalic = BYTE(g_settings.FONT_ITALIC ? 1 : 0);
    lf.lfCharSet = DEFAULT_CHARSET;
    const CString& face = g_settings.FONT_FACENAME;
    // lfFaceName has room for 32 characters with its terminator: of a 40-character name 31 are
    // copied and the zero goes to index 31.
    int n = std::min(face.GetLength(), APP_FACENAME_MAX);
    std::copy(face.GetString(), face.GetString() + n, lf.lfFaceName);
    lf.lfFaceName[n] = 0;
    // The CFont object must be empty before it can take a new font. The old one is therefore
    // already gone if the creation below fails.
    if (g_gridFont.GetSafeHandle())
        g_gridFont.DeleteObject();
    return g_gridFont.CreatePointFontIndirect(&lf);
}

BOOL ChooseGridFont(CWnd* owner) {
    // Without a grid font the structure stays zeroed, and the dialog starts from that instead of a
    // current font.
    LOGFONTW lf{};
    if (g_gridFont.GetSafeHandle())
        g_gridFont.GetLogFont(&lf);
    CFontDialog dlg(&lf, CF_SCREENFONTS | CF_FIXEDPITCHONLY | CF_INITTOLOGFONTSTRUCT, nullptr,
                    owner);
    if (dlg.DoModal() != IDOK)
        return FALSE;
    // Only weight and italic are taken from this structure. The size comes from GetSize, which
    // answers tenths of a point as FONT_POINT needs, whereas lfHeight is in logical units.
    LOGFONTW chosen{};
    dlg.GetCurrentFont(&chosen);
    g_settings.FONT_FACENAME = dlg.GetFaceName();
    g_settings.FONT_POINT = dlg.GetSize();
    g_settings.FONT_WEIGHT = chosen.lfWeight;
    g_settings.FONT_ITALIC = chosen.lfItalic ? 1 : 0;
    CreateGridFont();
    // A failed store does not undo the choice: the record keeps the new values for this run, and
    // the answer is still TRUE so that the caller goes on to apply them.
    if (!SaveFontSettings())
        ReportSettingsNotSaved(owner ? owner->GetSafeHwnd() : nullptr);
    return TRUE;
}

// A null owner is allowed; the message box then has no owner window.
void ReportSettingsNotSaved(HWND owner) {
    MessageBoxW(owner, u"設定を保存できませんでした", u"Error", MB_OK | MB_ICONEXCLAMATION);
}
