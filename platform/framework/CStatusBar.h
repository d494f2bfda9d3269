// CStatusBar: panes by id; pane 0 (ID_SEPARATOR) stretches and shows the menu prompts.
//
// Pane texts of the indicator ids come from the string table; a pane's width at creation is
// its text's width in the bar's font. Update-UI runs at idle: Enable(FALSE) hides the text,
// SetText sets it.
#pragma once

#include <vector>

#include "platform/base/CString.h"
#include "platform/framework/CControlBar.h"

class QLabel;

class CStatusBar : public CControlBar {
    DECLARE_DYNAMIC(CStatusBar)
public:
    CStatusBar();
    ~CStatusBar() override;

    BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
                UINT id = AFX_IDW_STATUS_BAR);
    BOOL SetIndicators(const UINT* ids, int count);
    int GetCount() const { return int(m_panes.size()); }
    int CommandToIndex(UINT id) const; // -1 when no pane has it
    UINT GetItemID(int index) const;
    void GetPaneInfo(int index, UINT& id, UINT& style, int& width) const;
    void SetPaneInfo(int index, UINT id, UINT style, int width);
    UINT GetPaneStyle(int index) const;
    void SetPaneStyle(int index, UINT style);
    CString GetPaneText(int index) const;
    void GetPaneText(int index, CString& text) const { text = GetPaneText(index); }
    BOOL SetPaneText(int index, LPCWSTR text, BOOL update = TRUE);
    // The width in pixels of text in the bar's font.
    int TextWidth(const CString& text) const;

    void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;

private:
    struct Pane {
        UINT id = 0;
        UINT style = 0;
        int width = 0;
        CString text;
        QLabel* label = nullptr;
    };
    void ShowPane(Pane& pane);
    void RebuildLabels();
    std::vector<Pane> m_panes;
};
