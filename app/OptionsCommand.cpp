// The options command and the shell registration of the document file type.
#include "app/OptionsCommand.h"

#include "app/COptionSheet.h"
#include "platform/base/sysservices.h"
#include "platform/framework/CDocTemplate.h"
#include "platform/framework/CWinApp.h"
#include "platform/framework/shellreg.h"
#include "platform/window/msgbox.h"
#include "tableedit/AppSettings.h"

// Moves the options between g_settings and the two pages of the option sheet, and keeps the shell
// registration in step with a check box. RunOptionsCommand reads the registration once, shows it
// in the sheet and hands the same value to the storing step, which touches the shell only when the
// box differs from it. The hooks run when g_settings already holds the new values, and the
// settings are written last. A value edited on a page needs a line in FillOptionSheet and one in
// the page's store function; without the first, OK would overwrite the setting with whatever the
// page started with.
BOOL IsFileTypeRegistered(CWinApp* app) {
    if (!app)
        return FALSE;
    for (CDocTemplate* t : app->GetDocTemplates()) {
        CString ext, id;
        // Templates without an extension or a type id are passed over; otherwise an empty id could
        // equal an empty answer from the shell query and count as registered.
        if (!t || !t->GetDocString(ext, CDocTemplate::filterExt) ||
            !t->GetDocString(id, CDocTemplate::regFileTypeId) || ext.IsEmpty() || id.IsEmpty())
            continue;
        // An entry that cannot be read counts as not registered.
        if (QueryDocumentFileType(ext) == id)
            return TRUE;
    }
    return FALSE;
}

BOOL UnregisterFileType(CWinApp* app) {
    // Without an application the answer is FALSE, which StoreSetupPage reports to the user as a
    // failed change.
    return app ? app->UnregisterShellFileTypes() : FALSE;
}

void FillOptionSheet(COptionSheet& sheet, BOOL fileTypeRegistered) {
    const AppSettings& s = g_settings;
    CSetupPage& p = sheet.m_setupPage;
    p.m_initialDir = s.INITIAL_DIR;
    p.m_adjustColWidth = s.ADJUST_COL_WIDTH;
    p.m_putColumnName = s.PUT_COLUMN_NAME;
    p.m_fileType = fileTypeRegistered ? 1 : 0;
    p.m_useMessageBeep = s.USE_MESSAGE_BEEP;
    p.m_useUserUpdatableColumns = s.USE_USER_UPDATABLE_COLUMNS;
    p.m_dispDeleteAllNullRowsWarning = s.DISP_DELETE_ALL_NULL_ROWS_WARNING;
    p.m_shareConnectInfo = s.SHARE_CONNECT_INFO;
    p.m_editOtherOwner = s.EDIT_OTHER_OWNER;
    p.m_dateFormat = s.NLS_DATE_FORMAT;
    p.m_timestampFormat = s.NLS_TIMESTAMP_FORMAT;
    p.m_timestampTzFormat = s.NLS_TIMESTAMP_TZ_FORMAT;
    p.m_timezone = s.TIMEZONE;

    CGridOptionPage& g = sheet.m_gridPage;
    g.m_showSpace = s.SHOW_SPACE;
    g.m_show2ByteSpace = s.SHOW_2BYTE_SPACE;
    g.m_showTab = s.SHOW_TAB;
    g.m_showLineFeed = s.SHOW_LINE_FEED;
    g.m_noColNameFit = s.ADJUST_COL_WIDTH_NO_USE_COLNAME;
    g.m_invertSelectText = s.INVERT_SELECT_TEXT;
    g.m_copyEscapeDblQuote = s.COPY_ESCAPE_DBLQUOTE;
    g.m_imeCaretColor = s.IME_CARET_COLOR;
    g.m_endKeyLikeExcel = s.END_KEY_LIKE_EXCEL;
    g.m_nullText = s.NULL_TEXT;
    // The page's array and the settings' array are copied index by index, so both need at least
    // kOptionGridColorCount elements in the same order.
    for (int i = 0; i < kOptionGridColorCount; ++i)
        g.m_colors[i] = s.GRID_COLOR[i];
    // The order in CELL_PADDING is top, bottom, left, right; StoreGridPage must write the same
    // indices.
    g.m_paddingTop = s.CELL_PADDING[0];
    g.m_paddingBottom = s.CELL_PADDING[1];
    g.m_paddingLeft = s.CELL_PADDING[2];
    g.m_paddingRight = s.CELL_PADDING[3];
}

namespace {

void StoreSetupPage(const CSetupPage& p, BOOL fileTypeRegistered, CWinApp* app) {
    AppSettings& s = g_settings;
    s.PUT_COLUMN_NAME = p.m_putColumnName;
    s.USE_MESSAGE_BEEP = p.m_useMessageBeep;
    s.ADJUST_COL_WIDTH = p.m_adjustColWidth;
    s.USE_USER_UPDATABLE_COLUMNS = p.m_useUserUpdatableColumns;
    s.SHARE_CONNECT_INFO = p.m_shareConnectInfo;
    s.EDIT_OTHER_OWNER = p.m_editOtherOwner;
    s.DISP_DELETE_ALL_NULL_ROWS_WARNING = p.m_dispDeleteAllNullRowsWarning;
    s.NLS_DATE_FORMAT = p.m_dateFormat;
    s.NLS_TIMESTAMP_FORMAT = p.m_timestampFormat;
    s.NLS_TIMESTAMP_TZ_FORMAT = p.m_timestampTzFormat;
    s.TIMEZONE = p.m_timezone;
    // The comparison comes before the assignment, and the process changes its current directory
    // only when the folder was really edited; pressing OK for another option leaves the directory
    // alone.
    if (p.m_initialDir != s.INITIAL_DIR) {
        s.INITIAL_DIR = p.m_initialDir;
        SetCurrentDirectoryW(s.INITIAL_DIR);
    }
    // Both flags are reduced to true or false first, since a BOOL may hold any non-zero value. Box
    // 1 with fileTypeRegistered 0 enters the block; box 1 with any non-zero flag does not.
    if ((p.m_fileType != 0) != (fileTypeRegistered != 0)) {
        // The old registration is removed in both directions, also before a new one is made. A
        // failed removal keeps ok FALSE even if the registration after it succeeds, so the user
        // still gets the message.
        BOOL ok = UnregisterFileType(app);
        if (p.m_fileType && !(app && app->RegisterShellFileTypes(FALSE)))
            ok = FALSE;
        if (!ok)
            MessageBoxW(nullptr, u"拡張子(.qvn)の関連づけを変更できませんでした", u"Error",
                        MB_OK | MB_ICONEXCLAMATION);
    }
}

// Answers whether "END_KEY_LIKE_EXCEL" changed.
bool StoreGridPage(const CGridOptionPage& g) {
    AppSettings& s = g_settings;
    s.SHOW_SPACE = g.m_showSpace;
    s.SHOW_2BYTE_SPACE = g.m_show2ByteSpace;
    s.SHOW_TAB = g.m_showTab;
    s.SHOW_LINE_FEED = g.m_showLineFeed;
    s.ADJUST_COL_WIDTH_NO_USE_COLNAME = g.m_noColNameFit;
    s.INVERT_SELECT_TEXT = g.m_invertSelectText;
    s.COPY_ESCAPE_DBLQUOTE = g.m_copyEscapeDblQuote;
    s.IME_CARET_COLOR = g.m_imeCaretColor;
    s.NULL_TEXT = g.m_nullText;
    // Must be compared before the next line overwrites the old setting, or the change would never
    // be seen and the indicators would not be reset.
    bool endKeyChanged = s.END_KEY_LIKE_EXCEL != g.m_endKeyLikeExcel;
    s.END_KEY_LIKE_EXCEL = g.m_endKeyLikeExcel;
    for (int i = 0; i < kOptionGridColorCount; ++i)
        s.GRID_COLOR[i] = g.m_colors[i];
    // Comes after the loop because it is handed the array that the loop has just filled.
    SetUnstoredGridColors(s.GRID_COLOR);
    s.CELL_PADDING[0] = g.m_paddingTop;
    s.CELL_PADDING[1] = g.m_paddingBottom;
    s.CELL_PADDING[2] = g.m_paddingLeft;
    s.CELL_PADDING[3] = g.m_paddingRight;
    return endKeyChanged;
}

} // namespace

void StoreOptionSheet(const COptionSheet& sheet, BOOL fileTypeRegistered, CWinApp* app,
                      const OptionsCommandHooks& hooks) {
    StoreSetupPage(sheet.m_setupPage, fileTypeRegistered, app);
    // StoreGridPage stands first in the condition, so the grid page is stored even when no
    // resetIndicators hook is set.
    if (StoreGridPage(sheet.m_gridPage) && hooks.resetIndicators)
        hooks.resetIndicators();
    if (hooks.optionsChanged)
        hooks.optionsChanged();
    // A failed write is only reported: the new values stay in g_settings and remain in effect for
    // this run.
    if (!SaveSettings())
        ReportSettingsNotSaved(nullptr);
}

INT_PTR RunOptionsCommand(CWinApp* app, CWnd* parent, const OptionsCommandHooks& hooks) {
    BOOL registered = IsFileTypeRegistered(app);
    COptionSheet sheet(parent);
    FillOptionSheet(sheet, registered);
    // Nothing has touched g_settings up to here, so leaving now discards the edits with the sheet.
    if (sheet.DoModal() != IDOK)
        return IDCANCEL;
    StoreOptionSheet(sheet, registered, app, hooks);
    return IDOK;
}
