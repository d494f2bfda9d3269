// CSetupPage: the general options page "設定": start-up folder, the setup flags, the document
// file type, and the four session formats that the page carries unchanged in hidden controls.
#pragma once

#include "platform/controls/CPropertyPage.h"

class CSetupPage : public CPropertyPage {
public:
    CSetupPage();
    ~CSetupPage() override;

    CString m_initialDir;
    int m_adjustColWidth = 0;
    int m_putColumnName = 0;
    int m_fileType = 0; // the document file type is registered in the shell
    int m_useMessageBeep = 0;
    int m_useUserUpdatableColumns = 0;
    int m_dispDeleteAllNullRowsWarning = 0;
    int m_shareConnectInfo = 0;
    int m_editOtherOwner = 0;
    CString m_dateFormat;
    CString m_timestampFormat;
    CString m_timestampTzFormat;
    CString m_timezone;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wp, LPARAM lp) override;

private:
    void OnBrowseInitialDir();
};
