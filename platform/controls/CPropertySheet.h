// CPropertySheet: a modal dialog of tabbed pages with OK, Cancel and (unless PSH_NOAPPLYNOW) Apply.
//
// Pages are made when first shown. Changing the tab asks the shown page (OnKillActive) first
// and stays when it refuses; OK asks the shown page, then calls OnOK of every page that was
// made; Cancel calls their OnCancel.
#pragma once

#include <vector>

#include "platform/controls/CPropertyPage.h"

#define ID_APPLY_NOW 0x3021

struct PROPSHEETHEADERW {
    DWORD dwFlags = 0;
    UINT nStartPage = 0;
};

class CPropertySheet : public CDialog {
public:
    explicit CPropertySheet(LPCWSTR caption, CWnd* parent = nullptr, UINT selectPage = 0);
    explicit CPropertySheet(UINT idCaption, CWnd* parent = nullptr, UINT selectPage = 0);
    ~CPropertySheet() override;

    void AddPage(CPropertyPage* page);
    int GetPageCount() const { return int(m_pages.size()); }
    CPropertyPage* GetPage(int index) const;
    CPropertyPage* GetActivePage() const { return GetPage(m_active); }
    int GetActiveIndex() const { return m_active; }
    BOOL SetActivePage(int index);
    INT_PTR DoModal() override;

    PROPSHEETHEADERW m_psh;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(WPARAM wp, LPARAM lp) override;

private:
    CRect PageArea() const;
    void OnTabChanged(int index);

    CString m_caption;
    std::vector<CPropertyPage*> m_pages;
    int m_active = -1;
    class QTabBar* m_tabs = nullptr;
    CSize m_pageSize;
};
