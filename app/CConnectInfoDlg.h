// CConnectInfoDlg: the login-information dialog that edits the saved connections of one place.
#pragma once

#include "platform/controls/CButton.h"
#include "platform/controls/CDialog.h"
#include "platform/controls/CListCtrl.h"

struct ConnectInfo;

class CConnectInfoDlg : public CDialog {
public:
    explicit CConnectInfoDlg(CWnd* parent = nullptr);
    ~CConnectInfoDlg() override;

    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    // Saves every row with its password scrambled; a password that cannot be stored, or a
    // failed write, is reported and the dialog stays open.
    void OnOK() override;

    BOOL OnCommand(WPARAM wp, LPARAM lp) override;
    BOOL OnNotify(WPARAM wp, LPARAM lp, LRESULT* result) override;
    void OnDestroy() override;

    CString m_user, m_password, m_dbname, m_host, m_port, m_option, m_name;
    CString m_profileName, m_registryKey; // both empty: the program's own profile
    CListCtrl m_list;
    CButton m_add, m_up, m_down, m_del, m_copy;

private:
    // After a row's state changed or a button: the fields and buttons follow the selection.
    void UpdateFromSelection();
    void UpdateAddButton();
    ConnectInfo Fields() const;
    void OnAddOrEdit();
    void OnCopy();
    void OnDelete();
    void OnMove(int delta);
    void SelectRow(int row);
    void ShowFields();

    bool m_showing = false; // the fields are being written to the controls
};

// Runs the dialog on the program's own profile ("ログイン情報の設定...").
void RunConnectInfoDialog(CWnd* parent = nullptr);
