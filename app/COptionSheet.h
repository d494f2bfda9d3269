// COptionSheet: the options property sheet "オプション" with the setup and grid option pages.
#pragma once

#include "app/CGridOptionPage.h"
#include "app/CSetupPage.h"
#include "platform/controls/CPropertySheet.h"

class COptionSheet : public CPropertySheet {
public:
    explicit COptionSheet(CWnd* parent = nullptr);
    ~COptionSheet() override;

    // Without an Apply button; the setup page first, then the grid page.
    INT_PTR DoModal() override;

    CSetupPage m_setupPage;
    CGridOptionPage m_gridPage;
};
