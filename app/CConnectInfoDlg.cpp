// CConnectInfoDlg: adding, editing, copying, moving and deleting saved connections.
#include "app/CConnectInfoDlg.h"

#include "app/ConnectInfoListView.h"
#include "app/PasswordScramble.h"
#include "platform/controls/CDataExchange.h"
#include "res/resource_login.h"

namespace {

// One order for every column, alternated by each header click for the program's life.
int g_connectSortOrder = 1;

} // namespace

CConnectInfoDlg::CConnectInfoDlg(CWnd* parent) : CDialog(IDD_CONNECT_INFO_DLG, parent) {}

CConnectInfoDlg::~CConnectInfoDlg() = default;

void CConnectInfoDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_CONNECT_LIST, m_list);
    DDX_Control(dx, IDC_CONNECT_ADD, m_add);
    DDX_Control(dx, IDC_CONNECT_UP, m_up);
    DDX_Control(dx, IDC_CONNECT_DOWN, m_down);
    DDX_Control(dx, IDC_CONNECT_DEL, m_del);
    DDX_Control(dx, IDC_CONNECT_COPY, m_copy);
    DDX_Text(dx, IDC_CONNECT_USER, m_user);
    DDX_Text(dx, IDC_CONNECT_PASSWORD, m_password);
    DDX_Text(dx, IDC_CONNECT_DBNAME, m_dbname);
    DDX_Text(dx, IDC_CONNECT_HOST, m_host);
    DDX_Text(dx, IDC_CONNECT_PORT, m_port);
    DDX_Text(dx, IDC_CONNECT_OPTION, m_option);
    DDX_Text(dx, IDC_CONNECT_NAME, m_name);
}

BOOL CConnectInfoDlg::OnInitDialog() {
    // The base class writes the fields to the controls here; the flag keeps the EN_CHANGE this
    // sends from reaching UpdateAddButton.
    m_showing = true;
    CDialog::OnInitDialog();
    m_showing = false;
    InsertConnectInfoColumns(m_list);
    // OnOK saves the rows of m_list and nothing else, so the list is filled with a null filter: a
    // connection left out here would be lost at the next save. The local infos is not kept; from
    // here on the rows are the working copy.
    ConnectInfoList infos;
    FillConnectInfoList(m_list, m_profileName, m_registryKey, nullptr, infos, TRUE);
    return TRUE;
}

void CConnectInfoDlg::ShowFields() {
    m_showing = true;
    UpdateData(FALSE);
    m_showing = false;
}

// Reads the members, not the controls, so callers run UpdateData(TRUE) first; otherwise text typed
// since the last exchange is missed.
ConnectInfo CConnectInfoDlg::Fields() const {
    ConnectInfo c;
    c.user = m_user, c.password = m_password, c.dbname = m_dbname, c.host = m_host;
    c.port = m_port, c.option = m_option, c.name = m_name;
    return c;
}

void CConnectInfoDlg::UpdateAddButton() {
    CString user;
    // Reads this one control directly, so typing a user name needs no exchange of all the fields.
    GetDlgItemText(IDC_CONNECT_USER, user);
    m_add.EnableWindow(!user.IsEmpty());
}

void CConnectInfoDlg::UpdateFromSelection() {
    UpdateData(TRUE);
    int row = GetSelectedConnectRow(m_list);
    BOOL selected = row >= 0;
    m_add.SetWindowText(selected ? u"Edit" : u"Add");
    for (CButton* b : {&m_del, &m_copy, &m_up, &m_down})
        b->EnableWindow(selected);
    // With no selected row, an empty ConnectInfo blanks the fields.
    ConnectInfo c = selected ? GetConnectRow(m_list, row) : ConnectInfo();
    m_user = c.user, m_password = c.password, m_dbname = c.dbname, m_host = c.host;
    m_port = c.port, m_option = c.option, m_name = c.name;
    ShowFields();
    UpdateData(TRUE);
    // ShowFields holds back the EN_CHANGE handling, so the button state has to be set here.
    UpdateAddButton();
}

void CConnectInfoDlg::SelectRow(int row) {
    int old = GetSelectedConnectRow(m_list);
    if (old >= 0 && old != row)
        m_list.SetItemState(old, 0, LVIS_SELECTED | LVIS_FOCUSED);
    m_list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_list.EnsureVisible(row, FALSE);
}

void CConnectInfoDlg::OnAddOrEdit() {
    UpdateData(TRUE);
    int row = GetSelectedConnectRow(m_list);
    if (row < 0)
        AppendConnectRow(m_list, Fields());
    else
        SetConnectRow(m_list, row, Fields());
    FitConnectColumns(m_list);
}

void CConnectInfoDlg::OnCopy() {
    // The copy takes the fields as they stand, edits included, while the selected row keeps its
    // own values. Fields() must be taken before SelectRow, because the selection change comes back
    // through OnNotify and UpdateFromSelection overwrites the members.
    UpdateData(TRUE);
    int row = AppendConnectRow(m_list, Fields());
    FitConnectColumns(m_list);
    if (row >= 0)
        SelectRow(row);
}

void CConnectInfoDlg::OnDelete() {
    int row = GetSelectedConnectRow(m_list);
    if (row < 0)
        return;
    // Done while the index still names this row; after the deletion it would name the following
    // one.
    m_list.SetItemState(row, 0, LVIS_SELECTED | LVIS_FOCUSED);
    DeleteConnectRow(m_list, row);
    // No row is selected after a deletion, whatever row the view made current.
    for (int sel; (sel = GetSelectedConnectRow(m_list)) >= 0;)
        m_list.SetItemState(sel, 0, LVIS_SELECTED | LVIS_FOCUSED);
}

void CConnectInfoDlg::OnMove(int delta) {
    int row = GetSelectedConnectRow(m_list), other = row + delta;
    // With no selection row is -1, and moving down gives other = 0, which can pass the range
    // tests; hence the separate test of row. Moving row 0 up gives -1 and stops here.
    if (row < 0 || other < 0 || other >= m_list.GetItemCount())
        return;
    // Both rows are read before either is written, or one would be lost. Moving row 2 up exchanges
    // the contents of rows 1 and 2 and selects row 1, so repeated clicks carry the same connection
    // on.
    ConnectInfo a = GetConnectRow(m_list, row), b = GetConnectRow(m_list, other);
    SetConnectRow(m_list, row, b);
    SetConnectRow(m_list, other, a);
    SelectRow(other);
}

BOOL CConnectInfoDlg::OnCommand(WPARAM wp, LPARAM lp) {
    UINT id = LOWORD(wp), code = HIWORD(wp);
    if (id == IDC_CONNECT_USER && code == EN_CHANGE && m_add.m_hWnd && !m_showing) {
        UpdateAddButton();
        return TRUE;
    }
    if (code == BN_CLICKED) {
        switch (id) {
        case IDC_CONNECT_ADD:
            OnAddOrEdit();
            break;
        case IDC_CONNECT_COPY:
            OnCopy();
            break;
        case IDC_CONNECT_DEL:
            OnDelete();
            break;
        case IDC_CONNECT_UP:
            OnMove(-1);
            break;
        case IDC_CONNECT_DOWN:
            OnMove(1);
            break;
        default:
            return CDialog::OnCommand(wp, lp);
        }
        UpdateFromSelection();
        return TRUE;
    }
    return CDialog::OnCommand(wp, lp);
}

BOOL CConnectInfoDlg::OnNotify(WPARAM wp, LPARAM lp, LRESULT* result) {
    const NMHDR* hdr = reinterpret_cast<const NMHDR*>(lp);
    if (hdr && hdr->idFrom == IDC_CONNECT_LIST) {
        // Only state changes count: a change of a row's text must not reload the fields.
        if (hdr->code == LVN_ITEMCHANGED &&
            (reinterpret_cast<const NMLISTVIEW*>(lp)->uChanged & LVIF_STATE)) {
            UpdateFromSelection();
        } else if (hdr->code == LVN_COLUMNCLICK) {
            SortListByColumn(m_list, reinterpret_cast<const NMLISTVIEW*>(lp)->iSubItem,
                             g_connectSortOrder);
            g_connectSortOrder = -g_connectSortOrder;
        }
    }
    return CDialog::OnNotify(wp, lp, result);
}

void CConnectInfoDlg::OnOK() {
    UpdateData(TRUE);
    RefreshScrambleAlphabets();
    ConnectInfoList infos(m_profileName, m_registryKey);
    // Rows are appended in display order, so moves and header sorts decide the saved order. Text
    // typed in the fields but not put into a row is not saved.
    for (int row = 0; row < m_list.GetItemCount(); ++row) {
        ConnectInfo c = GetConnectRow(m_list, row);
        CString scrambled;
        if (!ScramblePassword(c.password, scrambled)) {
            CString text;
            text.Format(u"%d行目のパスワードは保存できません(使えない文字を含むか、長すぎます)",
                        row + 1);
            MessageBox(text, u"Error", MB_OK | MB_ICONEXCLAMATION);
            SelectRow(row);
            // SaveConnectInfo runs only after the last row has passed, so one refused password
            // leaves the stored connections as they were.
            return;
        }
        infos.Append(c.user, scrambled, c.dbname, c.host, c.port, c.option, c.name);
    }
    if (!SaveConnectInfo(infos)) {
        MessageBox(u"ログイン情報を保存できませんでした", u"Error", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    EndDialog(IDOK);
}

void CConnectInfoDlg::OnDestroy() {
    // The rows are cleared while the list window still exists.
    ClearConnectRows(m_list);
    CDialog::OnDestroy();
}

void RunConnectInfoDialog(CWnd* parent) {
    CConnectInfoDlg dlg(parent);
    // The result is not needed, since OnOK has already saved the rows.
    dlg.DoModal();
}
