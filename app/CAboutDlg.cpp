// CAboutDlg: version line, link colour, link pointer and opening the link.
#include "app/CAboutDlg.h"

#include "editctrl/CEditCtrl.h"
#include "platform/base/module.h"
#include "platform/controls/CDataExchange.h"
#include "platform/window/CDC.h"
#include "platform/window/cursor.h"
#include "platform/window/shell.h"
#include "res/resource_login.h"
#include "textutil/winutil/winutil.h"

namespace {

// Shows the program's version and a static text that acts as a link. The version is read from the
// running executable when the dialog opens, and the link is handled by the dialog itself: its
// mouse handlers test the pointer against the link's rectangle to change the cursor or open the
// address.
constexpr int kPathChars = 520;

} // namespace

CAboutDlg::CAboutDlg(CWnd* parent) : CDialog(IDD_ABOUTBOX, parent) {}

void CAboutDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_ABOUT_LINK, m_link);
    DDX_Text(dx, IDC_ABOUT_VERSION, m_version);
}

BOOL CAboutDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    WCHAR path[kPathChars] = {0};
    // A null module means the running executable, whose version resource is read next.
    GetModuleFileNameW(nullptr, path, kPathChars);
    CString version;
    GetFileVersionString(path, version, 0);
    m_version.Format(u"%s Version %s", u"Quorvin", version.GetString());
    UpdateData(FALSE);
    return TRUE;
}

HBRUSH CAboutDlg::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
    HBRUSH brush = CDialog::OnCtlColor(dc, wnd, ctlColor);
    // Set after the base call, so a text colour chosen there doesn't win; the base brush is kept.
    if (wnd && dc && wnd->GetDlgCtrlID() == IDC_ABOUT_LINK)
        dc->SetTextColor(RGB(0, 0, 255));
    return brush;
}

BOOL CAboutDlg::IsOverLink(CPoint point) const {
    if (m_link.m_hWnd == nullptr || !m_link.IsWindowVisible())
        return FALSE;
    CRect rc;
    m_link.GetWindowRect(&rc);
    // GetWindowRect gives screen coordinates, while the mouse handlers pass client ones.
    ScreenToClient(&rc);
    return point.x >= rc.left && point.x <= rc.right && point.y >= rc.top && point.y <= rc.bottom;
}

void CAboutDlg::OnMouseMove(UINT flags, CPoint point) {
    if (IsOverLink(point))
        if (HCURSOR link = CEditCtrl::GetLinkCursor())
            SetCursor(link);
    CDialog::OnMouseMove(flags, point);
}

void CAboutDlg::OnLButtonDown(UINT flags, CPoint point) {
    if (IsOverLink(point)) {
        CString url;
        m_link.GetWindowText(url);
        // The control's text is itself the address that is opened, so it must be complete.
        ShellExecuteW(nullptr, nullptr, url, nullptr, nullptr, SW_SHOWNORMAL);
    }
    CDialog::OnLButtonDown(flags, point);
}

void ShowAboutBox(CWnd* parent) {
    CAboutDlg dlg(parent);
    dlg.DoModal();
}
