// CSetupPage: the values of the general options and the start-up folder chooser.
#include "app/CSetupPage.h"

#include "platform/controls/CDataExchange.h"
#include "res/resource_options.h"
#include "textutil/winutil/winutil.h"

// Moves the general options between the page's public members and its controls. DoDataExchange is
// the one mapping for both directions: UpdateData(TRUE) fills the members, UpdateData(FALSE) the
// controls. The caller's values must be in the members before the dialog is initialised, because
// OnInitDialog shows them and then makes sure the four format combos can select theirs.
CSetupPage::CSetupPage() : CPropertyPage(IDD_SETUP_PAGE) {}

CSetupPage::~CSetupPage() = default;

void CSetupPage::DoDataExchange(CDataExchange* dx) {
    CPropertyPage::DoDataExchange(dx);
    DDX_Text(dx, IDC_SETUP_INITIAL_DIR, m_initialDir);
    DDX_Check(dx, IDC_SETUP_ADJUST_COL_WIDTH, m_adjustColWidth);
    DDX_Check(dx, IDC_SETUP_PUT_COLUMN_NAME, m_putColumnName);
    DDX_Check(dx, IDC_SETUP_FILE_TYPE, m_fileType);
    DDX_Check(dx, IDC_SETUP_USE_MESSAGE_BEEP, m_useMessageBeep);
    DDX_Check(dx, IDC_SETUP_USER_UPDATABLE_COLS, m_useUserUpdatableColumns);
    DDX_Check(dx, IDC_SETUP_DELETE_NULL_WARNING, m_dispDeleteAllNullRowsWarning);
    DDX_Check(dx, IDC_SETUP_SHARE_CONNECT_INFO, m_shareConnectInfo);
    DDX_Check(dx, IDC_SETUP_EDIT_OTHER_OWNER, m_editOtherOwner);
    DDX_CBString(dx, IDC_SETUP_DATE_FORMAT, m_dateFormat);
    DDX_CBString(dx, IDC_SETUP_TIMESTAMP_FORMAT, m_timestampFormat);
    DDX_CBString(dx, IDC_SETUP_TIMESTAMP_TZ_FORMAT, m_timestampTzFormat);
    DDX_CBString(dx, IDC_SETUP_TIMEZONE, m_timezone);
}

BOOL CSetupPage::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    UpdateData(FALSE);
    const struct {
        int id;
        const CString* value;
    } combos[] = {{IDC_SETUP_DATE_FORMAT, &m_dateFormat},
                  {IDC_SETUP_TIMESTAMP_FORMAT, &m_timestampFormat},
                  {IDC_SETUP_TIMESTAMP_TZ_FORMAT, &m_timestampTzFormat},
                  {IDC_SETUP_TIMEZONE, &m_timezone}};
    for (const auto& c : combos) {
        LPARAM text = reinterpret_cast<LPARAM>(c.value->GetString());
        // The start index -1 makes the search cover the whole list.
        LRESULT at = SendDlgItemMessage(c.id, CB_FINDSTRINGEXACT, WPARAM(-1), text);
        if (at == CB_ERR) {
            SendDlgItemMessage(c.id, CB_ADDSTRING, 0, text);
            // A value the list lacks is added, then searched for again, so the selection is right
            // wherever the combo box placed the new string.
            at = SendDlgItemMessage(c.id, CB_FINDSTRINGEXACT, WPARAM(-1), text);
        }
        SendDlgItemMessage(c.id, CB_SETCURSEL, WPARAM(at), 0);
    }
    return TRUE;
}

void CSetupPage::OnBrowseInitialDir() {
    // Reads every control first: the UpdateData(FALSE) below rewrites them all, and would
    // otherwise undo edits made on the page since it opened.
    UpdateData(TRUE);
    StripTrailingBackslash(m_initialDir);
    CString folder;
    if (SelectFolder(this, folder, m_initialDir, u"起動時のディレクトリの選択")) {
        // Reached only when a folder was chosen; on cancel the edit box keeps its text.
        m_initialDir = folder;
        UpdateData(FALSE);
    }
}

BOOL CSetupPage::OnCommand(WPARAM wp, LPARAM lp) {
    // Other notifications of the button, and all other controls, go on to the base class.
    if (LOWORD(wp) == IDC_SETUP_INITIAL_DIR_BROWSE && HIWORD(wp) == BN_CLICKED) {
        OnBrowseInitialDir();
        return TRUE;
    }
    return CPropertyPage::OnCommand(wp, lp);
}
