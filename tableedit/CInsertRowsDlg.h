// CInsertRowsDlg: asks how many rows to insert ("レコード追加(複数行)").
#pragma once

#include "platform/controls/CDialog.h"

class CInsertRowsDlg : public CDialog {
public:
    CInsertRowsDlg(CWnd* parent = nullptr);
    ~CInsertRowsDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnCommand(WPARAM wp, LPARAM lp) override;

    int m_count = 0; // after IDOK: 1 or more
    // A larger count is inserted only once the user has confirmed it.
    static constexpr int kRowsWithoutAsking = 100000;

private:
    void UpdateOk();
};
