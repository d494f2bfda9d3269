// The program's settings: one variable per profile value, the grid font, load and save.
//
// The variables are named after their profile keys; the thirteen stored grid colours live in
// GRID_COLOR by grid colour index (entries 12, 13 and 15 are never stored: LoadSettings gives
// them their fixed values, see SetUnstoredGridColors) and the four
// paddings in CELL_PADDING as top, bottom, left, right. Until LoadSettings runs they hold the
// static defaults (texts empty, paddings 1, 1, 2, 2, everything else 0).
#pragma once

#include "platform/base/CString.h"
#include "platform/window/CGdiObject.h"

class CWnd;

constexpr int APP_GRID_COLOR_COUNT = 16;
constexpr int APP_FACENAME_MAX = 31; // a longer stored face name is cut to this
// A cell padding is 0 to this many pixels: a negative one hides every row of the grid.
constexpr int APP_CELL_PADDING_MAX = 100;
// The grid font's size is at most this many tenths of a point (1638 points, the largest the
// Windows font dialog takes), either sign: a larger one cannot be measured or drawn.
constexpr int APP_FONT_POINT_MAX = 16380;

// Gives the grid colours that are never stored their values in a table of APP_GRID_COLOR_COUNT
// entries: the cursor frame black, the hidden-column mark grey 0x787878, and the cursor-row
// text the text colour (entry 8), so that the cursor row is drawn like the other rows.
void SetUnstoredGridColors(COLORREF* colors);

struct AppSettings {
    // "FONT" (read by LoadFontSettings; written by the font command)
    CString FONT_FACENAME;
    int FONT_POINT = 0; // tenths of a point
    int FONT_WEIGHT = 0;
    int FONT_ITALIC = 0;
    // "SETUP"
    int PUT_COLUMN_NAME = 0;
    int ADJUST_COL_WIDTH = 0;
    int USE_MESSAGE_BEEP = 0;
    int USE_USER_UPDATABLE_COLUMNS = 0;
    int SHARE_CONNECT_INFO = 0;
    int EDIT_OTHER_OWNER = 0;
    int DISP_DELETE_ALL_NULL_ROWS_WARNING = 0;
    // "SESSION"
    int DATA_LOCK = 0;
    CString NLS_DATE_FORMAT;
    CString NLS_TIMESTAMP_FORMAT;
    CString NLS_TIMESTAMP_TZ_FORMAT;
    CString TIMEZONE;
    // "APPLICATION"
    CString INITIAL_DIR;
    int GRID_CALC_TYPE = 0;
    // "GRID"
    int SHOW_SPACE = 0;
    int SHOW_2BYTE_SPACE = 0;
    int SHOW_TAB = 0;
    int SHOW_LINE_FEED = 0;
    int ADJUST_COL_WIDTH_NO_USE_COLNAME = 0;
    int INVERT_SELECT_TEXT = 0;
    int COPY_ESCAPE_DBLQUOTE = 0;
    int IME_CARET_COLOR = 0;
    int END_KEY_LIKE_EXCEL = 0;
    CString NULL_TEXT;
    COLORREF GRID_COLOR[APP_GRID_COLOR_COUNT] = {};
    int CELL_PADDING[4] = {1, 1, 2, 2}; // top, bottom, left, right
};

// The settings of this run, loaded at start-up; each field is named after its profile key.
extern AppSettings g_settings;
// The grids' font, built from the "FONT" values.
extern CFont g_gridFont;

// Reads "SETUP", "SESSION", "APPLICATION" and "GRID"; an empty "INITIAL_DIR" becomes the
// current folder, at start-up the one the program was started from (not stored back until
// SaveSettings). A stored cell padding outside 0 to APP_CELL_PADDING_MAX reads as its default.
void LoadSettings();
// Each save writes all its values even when one fails, and answers FALSE when any write failed
// (the old profile is then left as it was, see ProfileStore); the caller reports it once.
//
// Writes every "SETUP", "SESSION", "APPLICATION" and "GRID" value.
BOOL SaveSettings();
// Reads the four "FONT" values and "GRID_CALC_TYPE" (start-up does this after LoadSettings).
void LoadFontSettings();
// Writes the four "FONT" values.
BOOL SaveFontSettings();
// Writes "GRID_CALC_TYPE" and "DATA_LOCK" (at exit).
BOOL SaveExitSettings();
// The one box of a failed save: "設定を保存できませんでした", caption "Error".
void ReportSettingsNotSaved(HWND owner);
// Builds g_gridFont from the "FONT" values (an old font is deleted first). FALSE on failure.
BOOL CreateGridFont();
// The font command's dialog and result: screen fonts of fixed pitch only, without effects,
// starting from g_gridFont. On OK the "FONT" values and g_gridFont are replaced and stored,
// and TRUE answered (the caller then tells the documents); a failed store is reported once.
// On Cancel nothing changes.
BOOL ChooseGridFont(CWnd* owner);
