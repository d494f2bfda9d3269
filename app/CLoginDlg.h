// CLoginDlg: the login dialog: connection fields, the filtered list of saved connections, and
// the login itself, which it retries until it succeeds or is cancelled.
#pragma once

#include "app/CFilterEditCtrl.h"
#include "app/ConnectInfoList.h"
#include "platform/controls/CDialog.h"
#include "platform/controls/CListCtrl.h"
#include "platform/controls/CStatic.h"

struct PgSession;

class CLoginDlg : public CDialog {
public:
    explicit CLoginDlg(CWnd* parent = nullptr);
    ~CLoginDlg() override;

    BOOL OnCommand(WPARAM wp, LPARAM lp) override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    BOOL OnNotify(WPARAM wp, LPARAM lp, LRESULT* result) override;
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnDestroy() override;
    void OnGetMinMaxInfo(MINMAXINFO* mmi) override;
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) override;

    // Fills the list from the saved connections (re-read first when reload is set) through
    // the filter, and takes the password of a saved connection equal to the fields.
    void RefreshList(BOOL reload);

    CString m_title;
    PgSession* m_session = nullptr; // the session of a successful login (the caller's)
    CString m_connectString;        // its connection string (holds the password)
    CString m_host, m_user, m_port, m_password, m_dbname, m_option;
    CString m_profileName, m_registryKey; // place of the saved connections
    ConnectInfoList m_infos;
    CStatic m_filterLabel;
    CStatic m_passwordNote; // shown when saved passwords are only scrambled
    CFilterEditCtrl m_filter;
    CListCtrl m_list;

    // The smallest and the default size of the dialog in pixels.
    static constexpr int kMinSize = 350;

private:
    void ShowFields();
    void UpdateOkButton();
    void OnListItemChanged(const NMLISTVIEW* nm);
    void OnLoginInfoButton();
    void TakeMatchingPassword();
    CRect ChildRect(int id) const;
    // Places the buttons, the list, the stretching edits and the filter for a client size.
    void LayoutControls(int cx, int cy);

    bool m_showing = false; // the fields are being written to the controls
    CSize m_cutSize; // the stored size as OnInitDialog cut it to the screen
};
