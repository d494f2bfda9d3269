// The login dialog's surroundings: the last login's fields and the place of the saved list.
#include "app/LoginFlow.h"

#include "app/CLoginDlg.h"
#include "app/ConnectInfoList.h"
#include "platform/framework/CWinApp.h"
#include "platform/window/msgbox.h"

// Carries the last login's fields from the profile into the dialog and, after a successful login,
// back again. Without an application object both profile steps are skipped and the dialog still
// runs. The two output pointers are written only on the path that answers 0, so after a cancel the
// caller still holds what it had.
int RunLoginDialog(int shareConnectInfo, PgSession** session, CString* connectString) {
    CWinApp* app = AfxGetApp();
    CLoginDlg dlg(nullptr);
    dlg.m_title = u"Quorvin";
    if (app) {
        dlg.m_user = app->GetProfileString(CONNECT_INFO_SECTION, u"USER-CUR", u"");
        dlg.m_host = app->GetProfileString(CONNECT_INFO_SECTION, u"HOST-CUR", u"");
        dlg.m_port = app->GetProfileString(CONNECT_INFO_SECTION, u"PORT-CUR", u"");
        dlg.m_dbname = app->GetProfileString(CONNECT_INFO_SECTION, u"DBNAME-CUR", u"");
    }
    // Only the value 1 asks for another place; with any other value the dialog keeps the profile
    // name and registry key it was constructed with.
    if (shareConnectInfo == 1)
        ChooseConnectInfoPlace(dlg.m_profileName, dlg.m_registryKey);
    // OK without a session counts as a cancel, so an answer of 0 guarantees a non-null session.
    if (dlg.DoModal() != IDOK || dlg.m_session == nullptr)
        return 1;
    if (app) {
        // All four are tried; the login stands whether or not they were stored.
        BOOL ok = app->WriteProfileString(CONNECT_INFO_SECTION, u"USER-CUR", dlg.m_user);
        // The write stands left of && so that it runs even after an earlier failure; with ok
        // first, a failed USER-CUR would skip the other three.
        ok = app->WriteProfileString(CONNECT_INFO_SECTION, u"HOST-CUR", dlg.m_host) && ok;
        ok = app->WriteProfileString(CONNECT_INFO_SECTION, u"PORT-CUR", dlg.m_port) && ok;
        ok = app->WriteProfileString(CONNECT_INFO_SECTION, u"DBNAME-CUR", dlg.m_dbname) && ok;
        if (!ok)
            MessageBoxW(nullptr, u"前回のログイン情報を保存できませんでした", u"Error",
                        MB_OK | MB_ICONEXCLAMATION);
    }
    *session = dlg.m_session;
    *connectString = dlg.m_connectString;
    return 0;
}
