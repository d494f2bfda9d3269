// CLoginDlg: fields, saved-connection list, filter, layout and the login.
#include "app/CLoginDlg.h"

#include <algorithm>

#include "app/CConnectInfoDlg.h"
#include "app/ConnectInfoListView.h"
#include "app/LoginConnectString.h"
#include "pgclient/pg_client.h"
#include "platform/base/module.h"
#include "platform/controls/CDataExchange.h"
#include "platform/framework/CWinApp.h"
#include "platform/window/cursor.h"
#include "platform/window/msgbox.h"
#include "res/resource_login.h"
#include "textutil/winutil/DialogPlacement.h"
#include "textutil/winutil/winutil.h"

namespace {

// One order for every column, alternated by each header click for the program's life.
int g_loginSortOrder = 1;

constexpr int kMsgChars = 2000;
constexpr int kLabelWidth = 30, kLabelHeight = 20;
constexpr int kNoteHeight = 48; // three lines of the dialog's font
const WCHAR kObscuredNote[] = u"保存したパスワードは暗号化されず、読みにくくしてあるだけです。";
constexpr int kFilterWidth = 120, kFilterHeight = 100;

} // namespace

CLoginDlg::CLoginDlg(CWnd* parent) : CDialog(IDD_LOGIN_DLG, parent) {}

CLoginDlg::~CLoginDlg() = default;

void CLoginDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_LOGIN_LIST, m_list);
    DDX_Text(dx, IDC_LOGIN_HOST, m_host);
    DDX_Text(dx, IDC_LOGIN_USER, m_user);
    DDX_Text(dx, IDC_LOGIN_PORT, m_port);
    DDX_Text(dx, IDC_LOGIN_PASSWORD, m_password);
    DDX_Text(dx, IDC_LOGIN_DBNAME, m_dbname);
    DDX_Text(dx, IDC_LOGIN_OPTION, m_option);
}

int CLoginDlg::OnCreate(LPCREATESTRUCT cs) {
    if (CDialog::OnCreate(cs) == -1)
        return -1;
    CRect label(0, 0, kLabelWidth, kLabelHeight);
    m_filterLabel.Create(u"filter", WS_CHILD | WS_VISIBLE, label, this, IDC_STATIC_ANY);
    // The history is the user's, beside the program's other per-user data; a history that an
    // earlier version kept beside the program is read until the first save.
    CString history = GetUserDataFolder() + u"/login_filter.txt";
    CRect combo(0, 0, kFilterWidth, kFilterHeight);
    m_filter.Create(history, combo, this, IDC_LOGIN_FILTER,
                    GetAppPath() + u"data/login_filter.txt");
    m_passwordNote.Create(kObscuredNote, WS_CHILD, CRect(0, 0, kMinSize, kNoteHeight), this,
                          IDC_STATIC_ANY);
    return 0;
}

BOOL CLoginDlg::OnInitDialog() {
    m_showing = true;
    CDialog::OnInitDialog();
    m_showing = false;
    if (!pg_library_loaded()) {
        MessageBox(PG_LIBRARY_NAME u"が初期化されていません", u"Error", MB_OK | MB_ICONEXCLAMATION);
        EndDialog(IDCANCEL);
        return FALSE;
    }
    ModifyStyleEx(0, WS_EX_APPWINDOW);
    if (!m_title.IsEmpty())
        SetWindowText(m_title);
    // The filter label and box were made before the template's controls: in the tab order
    // they stand where they are shown, beside the login-information button.
    PlaceAfterInTabOrder(m_filterLabel, GetDlgItem(IDC_LOGIN_INFO_BUTTON));
    PlaceAfterInTabOrder(m_filter, &m_filterLabel);
    if (CWnd* first = GetDlgItem(m_user.IsEmpty() ? IDC_LOGIN_USER : IDC_LOGIN_PASSWORD))
        first->SetFocus();
    InsertConnectInfoColumns(m_list);
    // The saved passwords are only scrambled where the desktop keeps no store, and always in
    // a list shared with the sibling editor: the dialog says so.
    if (!m_profileName.IsEmpty() || !SavedPasswordsAreProtected())
        m_passwordNote.ShowWindow(SW_SHOW);
    RefreshList(TRUE);
    UpdateData(TRUE);
    UpdateOkButton();
    CString caption;
    caption.Format(u"%s Ver.%s Login", m_title.GetString(), GetAppVersionString().GetString());
    SetWindowText(caption);
    CWinApp* app = AfxGetApp();
    UINT width = app ? app->GetProfileInt(u"LOGIN_DLG", u"WIDTH", 0) : 0;
    UINT height = app ? app->GetProfileInt(u"LOGIN_DLG", u"HEIGHT", 0) : 0;
    width = width <= UINT(kMinSize) ? UINT(kMinSize) : width;
    height = height <= UINT(kMinSize) ? UINT(kMinSize) : height;
    // The size the template gives in this machine's dialog font holds every field; the
    // default, or a stored size taken with narrower fonts, never cuts them off.
    CRect fit;
    GetWindowRect(&fit);
    width = std::max(width, UINT(fit.Width()));
    height = std::max(height, UINT(fit.Height()));
    m_cutSize = PlaceStoredSize(*this, int(width), int(height), kMinSize, kMinSize);
    // The stored size may be the size the dialog already has, and then no WM_SIZE comes.
    CRect client;
    GetClientRect(&client);
    LayoutControls(client.Width(), client.Height());
    return FALSE;
}

// Shows the members in the controls; the change notifications this sends read nothing back,
// so that no field is read while the others are still being written.
void CLoginDlg::ShowFields() {
    m_showing = true;
    UpdateData(FALSE);
    m_showing = false;
}

void CLoginDlg::UpdateOkButton() {
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->EnableWindow(!m_user.IsEmpty());
}

void CLoginDlg::RefreshList(BOOL reload) {
    // What the user typed counts, not what the fields held when last read.
    if (m_list.m_hWnd)
        UpdateData(TRUE);
    RegexProgram* filter = m_filter.m_hWnd ? m_filter.GetFilterRegex() : nullptr;
    FillConnectInfoList(m_list, m_profileName, m_registryKey, filter, m_infos, reload);
    RegexFree(filter);
    TakeMatchingPassword();
}

void CLoginDlg::TakeMatchingPassword() {
    for (int row = 0; row < m_list.GetItemCount(); ++row) {
        ConnectInfo c = GetConnectRow(m_list, row);
        if (c.user == m_user && c.dbname == m_dbname && c.host == m_host && c.port == m_port &&
            c.option == m_option) {
            m_password = c.password;
            ShowFields();
            return;
        }
    }
}

BOOL CLoginDlg::OnCommand(WPARAM wp, LPARAM lp) {
    UINT id = LOWORD(wp), code = HIWORD(wp);
    if (id == IDC_LOGIN_USER && code == EN_CHANGE && m_list.m_hWnd && !m_showing) {
        UpdateData(TRUE);
        UpdateOkButton();
    } else if (id == IDC_LOGIN_FILTER && code == CBN_EDITCHANGE) {
        RefreshList(FALSE);
    } else if (id == IDC_LOGIN_FILTER && code == CBN_SELENDOK && m_filter.GetCurSel() >= 0) {
        PostMessage(WM_COMMAND, MAKEWPARAM(IDC_LOGIN_FILTER, CBN_EDITCHANGE),
                    reinterpret_cast<LPARAM>(m_filter.m_hWnd));
    } else if (id == IDC_LOGIN_INFO_BUTTON && code == BN_CLICKED) {
        OnLoginInfoButton();
        return TRUE;
    } else if (m_hWnd && code == 0 && lp == 0) {
        if (id == ID_FILTER_ADD_HISTORY)
            m_filter.AddHistory(m_filter.GetFilterText());
        else if (id == ID_FILTER_REMOVE_HISTORY)
            m_filter.RemoveHistory(m_filter.GetFilterText());
        else if (id == ID_FILTER_CLEAR)
            m_filter.SendMessage(WM_CLEAR);
    }
    return CDialog::OnCommand(wp, lp);
}

void CLoginDlg::OnLoginInfoButton() {
    CConnectInfoDlg dlg(this);
    dlg.m_profileName = m_profileName;
    dlg.m_registryKey = m_registryKey;
    if (dlg.DoModal() == IDOK)
        RefreshList(TRUE);
}

BOOL CLoginDlg::OnNotify(WPARAM wp, LPARAM lp, LRESULT* result) {
    const NMHDR* hdr = reinterpret_cast<const NMHDR*>(lp);
    if (hdr && hdr->idFrom == IDC_LOGIN_LIST) {
        if (hdr->code == LVN_ITEMCHANGED) {
            OnListItemChanged(reinterpret_cast<const NMLISTVIEW*>(lp));
        } else if (hdr->code == NM_DBLCLK) {
            OnOK();
        } else if (hdr->code == LVN_COLUMNCLICK) {
            SortListByColumn(m_list, reinterpret_cast<const NMLISTVIEW*>(lp)->iSubItem,
                             g_loginSortOrder);
            g_loginSortOrder = -g_loginSortOrder;
        }
    }
    return CDialog::OnNotify(wp, lp, result);
}

void CLoginDlg::OnListItemChanged(const NMLISTVIEW* nm) {
    if (!(nm->uChanged & LVIF_STATE))
        return;
    bool was = (nm->uOldState & LVIS_SELECTED) != 0, is = (nm->uNewState & LVIS_SELECTED) != 0;
    if (was == is)
        return;
    ConnectInfo c = is ? GetConnectRow(m_list, nm->iItem) : ConnectInfo();
    m_user = c.user, m_password = c.password, m_dbname = c.dbname;
    m_host = c.host, m_port = c.port, m_option = c.option;
    ShowFields();
    UpdateOkButton();
}

void CLoginDlg::OnOK() {
    CWnd* ok = GetDlgItem(IDOK);
    if (ok && !ok->IsWindowEnabled())
        return;
    CWaitCursor wait;
    UpdateData(TRUE);
    CString conn, refused;
    if (!BuildConnectString(m_host, m_port, m_dbname, m_user, m_password, m_option, conn,
                            refused)) {
        MessageBox(refused, u"Error", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    WCHAR message[kMsgChars] = {0};
    PgSession* session = pg_login(conn, message);
    if (session == nullptr) {
        // libpq indents its hint lines with a tab, which a message box shows as a box.
        CString text(message);
        text.Replace(u"\n\t", u"\n");
        MessageBox(text, u"Error", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    m_session = session;
    m_connectString = conn;
    EndDialog(IDOK);
}

CRect CLoginDlg::ChildRect(int id) const {
    CRect rc;
    if (CWnd* w = GetDlgItem(id)) {
        w->GetWindowRect(&rc);
        ScreenToClient(&rc);
    }
    return rc;
}

void CLoginDlg::OnSize(UINT type, int cx, int cy) {
    CDialog::OnSize(type, cx, cy);
    LayoutControls(cx, cy);
}

void CLoginDlg::LayoutControls(int cx, int cy) {
    CWnd* okWnd = GetDlgItem(IDOK);
    CWnd* cancelWnd = GetDlgItem(IDCANCEL);
    CWnd* button = GetDlgItem(IDC_LOGIN_INFO_BUTTON);
    if (!okWnd || !cancelWnd || !button || !m_list.m_hWnd)
        return; // the controls are not made yet
    CRect ok = ChildRect(IDOK), cancel = ChildRect(IDCANCEL);
    int mid = cx / 2, top = cy - 5 - ok.Height();
    okWnd->MoveWindow(mid - 10 - ok.Width(), top, ok.Width(), ok.Height());
    cancelWnd->MoveWindow(mid + 10, cy - 5 - cancel.Height(), cancel.Width(), cancel.Height());
    for (int id : {IDC_LOGIN_HOST, IDC_LOGIN_OPTION}) {
        CRect rc = ChildRect(id);
        if (CWnd* w = GetDlgItem(id))
            w->MoveWindow(rc.left, rc.top, cx - 10 - rc.left, rc.Height());
    }
    CRect b = ChildRect(IDC_LOGIN_INFO_BUTTON);
    int listTop = b.bottom + 5;
    int listBottom = top - 5;
    if (m_passwordNote.m_hWnd && (m_passwordNote.GetStyle() & WS_VISIBLE)) {
        m_passwordNote.SetFont(GetFont());
        listBottom -= kNoteHeight + 5;
        m_passwordNote.MoveWindow(5, listBottom + 5, cx - 10, kNoteHeight);
    }
    m_list.MoveWindow(5, listTop, cx - 10, listBottom - listTop);
    if (m_filterLabel.m_hWnd && m_filter.m_hWnd) {
        m_filterLabel.SetFont(GetFont());
        m_filter.SetFont(GetFont());
        CRect label;
        m_filterLabel.GetWindowRect(&label);
        m_filterLabel.MoveWindow(b.right + 10, b.top + 5, label.Width(), label.Height());
        CRect combo;
        m_filter.GetWindowRect(&combo);
        m_filter.MoveWindow(b.right + 20 + label.Width(), b.top, combo.Width(), combo.Height());
    }
}

void CLoginDlg::OnGetMinMaxInfo(MINMAXINFO* mmi) {
    CDialog::OnGetMinMaxInfo(mmi);
    mmi->ptMinTrackSize.x = kMinSize;
    mmi->ptMinTrackSize.y = kMinSize;
}

HBRUSH CLoginDlg::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
    HBRUSH brush = CDialog::OnCtlColor(dc, wnd, ctlColor);
    if (wnd && m_filter.m_hWnd && wnd->m_hWnd == m_filter.m_hWnd)
        m_filter.OnFilterCtlColor(dc);
    return brush;
}

void CLoginDlg::OnDestroy() {
    CRect rc;
    GetWindowRect(&rc);
    CWinApp* app = AfxGetApp();
    // Still the stored size cut to this screen: the user gave none, and the size stored for a
    // larger screen stays for it.
    if (app && rc.Size() != m_cutSize) {
        BOOL ok = app->WriteProfileInt(u"LOGIN_DLG", u"WIDTH", rc.Width());
        if (!app->WriteProfileInt(u"LOGIN_DLG", u"HEIGHT", rc.Height()) || !ok)
            MessageBoxW(nullptr, u"ダイアログの大きさを保存できませんでした", u"Error",
                        MB_OK | MB_ICONEXCLAMATION);
    }
    ClearConnectRows(m_list);
    CDialog::OnDestroy();
}
