// CInsertRowsDlg: the insert-rows dialog.
#include "tableedit/CInsertRowsDlg.h"

#include "platform/controls/CDataExchange.h"
#include "platform/window/msgbox.h"
#include "res/resource_griddlg.h"

CInsertRowsDlg::CInsertRowsDlg(CWnd* parent) : CDialog(IDD_INSERT_ROWS_DLG, parent) {}

CInsertRowsDlg::~CInsertRowsDlg() = default;

void CInsertRowsDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_INSERT_ROWS_COUNT, m_count);
}

BOOL CInsertRowsDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_count = 1;
    UpdateData(FALSE);
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->EnableWindow(TRUE);
    return TRUE;
}

// The text is read quietly while it is typed (an empty field on the way to a number is no
// error); OK reads it through the data exchange, which reports a text that is not an integer.
void CInsertRowsDlg::UpdateOk() {
    CString text;
    GetDlgItemText(IDC_INSERT_ROWS_COUNT, text);
    long long value = 0;
    bool valid = QvParseInt(text, &value) && value > 0 && value <= 0x7FFFFFFF;
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->EnableWindow(valid);
}

void CInsertRowsDlg::OnOK() {
    if (!UpdateData(TRUE))
        return;
    if (m_count <= 0)
        return;
    if (m_count > kRowsWithoutAsking) {
        CString text;
        text.Format(u"%d 行を追加します。時間がかかり、多くのメモリを使います。よろしいですか？",
                    m_count);
        if (AfxMessageBox(text, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return; // the dialog stays open for another count
    }
    EndDialog(IDOK);
}

BOOL CInsertRowsDlg::OnCommand(WPARAM wp, LPARAM lp) {
    if (LOWORD(wp) == IDC_INSERT_ROWS_COUNT && HIWORD(wp) == EN_CHANGE) {
        UpdateOk();
        return TRUE;
    }
    return CDialog::OnCommand(wp, lp);
}
