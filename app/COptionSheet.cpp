// COptionSheet: the two option pages in one sheet.
#include "app/COptionSheet.h"

COptionSheet::COptionSheet(CWnd* parent) : CPropertySheet(u"オプション", parent, 0) {}

COptionSheet::~COptionSheet() = default;

INT_PTR COptionSheet::DoModal() {
    m_psh.dwFlags |= PSH_NOAPPLYNOW;
    if (GetPageCount() == 0) {
        AddPage(&m_setupPage);
        AddPage(&m_gridPage);
    }
    return CPropertySheet::DoModal();
}
