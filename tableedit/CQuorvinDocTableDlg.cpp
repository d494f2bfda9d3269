// The document's table selection through CTableListDlg.
#include "app/AppSettings.h"
#include "tableedit/CQuorvinDoc.h"
#include "tableedit/CTableListDlg.h"
#include "tableedit/appglobals.h"

// Runs the table selection dialog as a round trip over the request: its fields seed the dialog,
// DoModal blocks until the dialog closes, and the user's choices are copied back on IDOK. With
// another result the function returns IDCANCEL before it assigns a field of the request.
INT_PTR RunTableListDlg(CWnd* parent, TableSelectRequest& request) {
    CTableListDlg dlg(parent);
    dlg.m_session = request.session;
    dlg.m_runAtOnce = request.runAtOnce;
    dlg.m_swap = request.swap;
    dlg.m_gridFont = request.font;
    dlg.m_token = request.token;
    dlg.m_filePath = request.filePath;
    dlg.m_owner = request.owner;
    dlg.m_tableText = request.table;
    dlg.m_where = request.where;
    dlg.m_alias = request.alias;
    dlg.m_lock = request.lock;
    dlg.m_columns = request.columns;
    dlg.m_editOtherOwner = AppSettings.EDIT_OTHER_OWNER;
    dlg.m_ownerErrorText = g_errorText;
    if (dlg.DoModal() != IDOK)
        return IDCANCEL;
    request.swap = dlg.m_swap;
    request.owner = dlg.m_owner;
    request.table = dlg.m_tableText;
    request.where = dlg.m_where;
    request.alias = dlg.m_alias;
    request.lock = dlg.m_lock;
    request.columns = dlg.m_columns;
    // These three are results alone: nothing was handed to the dialog for them beforehand.
    request.data = dlg.m_data;
    request.keys = dlg.m_keys;
    request.statement = dlg.m_statement;
    return IDOK;
}
