// The table-selection dialog as the table document runs it.
#include "app/TableSelectDialog.h"

#include <memory>

#include "app/AppGlobals.h"
#include "app/CSQLStrToken.h"
#include "tableedit/AppSettings.h"
#include "tableedit/CTableListDlg.h"

namespace {

// Runs the table-selection dialog by copying a request into its members and, after OK, copying the
// results back. One dialog can be made ahead and waits here until a run without a parent takes it
// or DropPreparedTableListDialog destroys it. It receives its session and inputs only when it is
// run, so it can be made before either exists.
std::unique_ptr<CTableListDlg> g_prepared;

} // namespace

void PrepareTableListDialog() {
    if (g_prepared)
        return;
    auto dlg = std::make_unique<CTableListDlg>(nullptr);
    // A dialog whose preparation failed is destroyed here, and the next run simply makes a new
    // one.
    if (dlg->PrepareModal())
        g_prepared = std::move(dlg);
}

void DropPreparedTableListDialog() {
    g_prepared.reset();
}

INT_PTR RunTableListDialog(CWnd* parent, TableSelectRequest& request) {
    // Moving the pointer out empties g_prepared, so a prepared dialog serves one run only; a run
    // over a parent leaves it waiting.
    std::unique_ptr<CTableListDlg> made =
        parent == nullptr && g_prepared ? std::move(g_prepared)
                                        : std::make_unique<CTableListDlg>(parent);
    CTableListDlg& dlg = *made;
    dlg.m_session = request.session;
    dlg.m_owner = request.owner;
    dlg.m_tableText = request.table;
    dlg.m_columns = request.columns;
    dlg.m_where = request.where;
    dlg.m_alias = request.alias;
    dlg.m_runAtOnce = request.runAtOnce;
    dlg.m_swap = request.swap;
    dlg.m_gridFont = request.font;
    dlg.m_token = &g_sqlToken;
    dlg.m_filePath = request.filePath;
    dlg.m_lock = request.lock;
    dlg.m_editOtherOwner = g_settings.EDIT_OTHER_OWNER;
    dlg.m_ownerErrorText = g_errorText;
    dlg.m_relockStatement = request.relockStatement;
    INT_PTR result = dlg.DoModal();
    // Copied before the result is tested, because the caller must learn of lost locks after a
    // cancel too.
    request.locksLost = dlg.m_locksLost;
    if (result != IDOK)
        return IDCANCEL;
    request.owner = dlg.m_owner;
    request.table = dlg.m_tableText;
    request.columns = dlg.m_columns;
    request.where = dlg.m_where;
    request.alias = dlg.m_alias;
    request.swap = dlg.m_swap;
    request.lock = dlg.m_lock;
    request.statement = dlg.m_statement;
    request.readSettings = dlg.m_readSettings;
    request.data = dlg.m_data;
    request.keys = dlg.m_keys;
    dlg.m_data = nullptr; // the request owns the records now
    dlg.m_keys = nullptr;
    return IDOK;
}
