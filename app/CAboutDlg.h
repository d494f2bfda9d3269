// CAboutDlg: the About box with the program's version and a link to the maker's web page.
#pragma once

#include "platform/controls/CDialog.h"
#include "platform/controls/CStatic.h"

class CAboutDlg : public CDialog {
public:
    explicit CAboutDlg(CWnd* parent = nullptr);

    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;

    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonDown(UINT flags, CPoint point) override;

    // Whether a point in client coordinates lies on the visible link, edges included.
    BOOL IsOverLink(CPoint point) const;

    CStatic m_link;
    CString m_version;
};

// Builds the About box, runs it and destroys it.
void ShowAboutBox(CWnd* parent = nullptr);
