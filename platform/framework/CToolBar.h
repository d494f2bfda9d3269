// CToolBar: command buttons from a tool-bar resource; a click sends WM_COMMAND to the frame.
//
// A button shows its icon when the resource names one, else its tip (the text after the
// line feed of the command's string). Update-UI runs at idle through the frame's routing;
// a button no target handles is disabled.
#pragma once

#include <vector>

#include "platform/framework/CControlBar.h"

class QAction;
class QToolBar;

class CToolBar : public CControlBar {
    DECLARE_DYNAMIC(CToolBar)
public:
    CToolBar();
    ~CToolBar() override;

    BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP,
                UINT id = AFX_IDW_TOOLBAR);
    BOOL CreateEx(CWnd* parent, DWORD ctrlStyle = TBSTYLE_FLAT,
                  DWORD style = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP,
                  RECT borders = RECT{0, 0, 0, 0}, UINT id = AFX_IDW_TOOLBAR);
    BOOL LoadToolBar(UINT resourceId);
    BOOL SetButtons(const UINT* ids, int count);
    int GetCount() const { return int(m_buttons.size()); }
    UINT GetItemID(int index) const;
    int CommandToIndex(UINT id) const;
    // Button state as update-UI left it (tests and the frame read it).
    BOOL IsButtonEnabled(int index) const;
    BOOL IsButtonChecked(int index) const;
    void SetButtonEnabled(int index, BOOL enabled);
    void SetButtonChecked(int index, BOOL checked);
    // Presses a button as a click does.
    void ClickButton(int index);

    void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;

private:
    struct Button {
        UINT id = 0;
        QAction* action = nullptr;
    };
    std::vector<Button> m_buttons;
    std::vector<CString> m_icons;
};
