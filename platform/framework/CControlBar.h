// CControlBar: the base of the frame's tool bar and status bar (docking side, visibility,
// update-UI).
#pragma once

#include "platform/framework/CRuntimeClass.h"
#include "platform/framework/frameconst.h"
#include "platform/window/CWnd.h"

class CFrameWnd;
class CCmdTarget;

class CControlBar : public CWnd {
    DECLARE_DYNAMIC(CControlBar)
public:
    DWORD GetBarStyle() const { return m_dwBarStyle; }
    void SetBarStyle(DWORD style) { m_dwBarStyle = style; }
    void EnableDocking(DWORD) {} // bars stay where they were created
    // The bar's height (top and bottom bars) at its current width.
    virtual int CalcHeight() const;
    // Update-UI of the bar's items through the frame's routing.
    virtual void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) = 0;
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
    // The frame that owns the bar (its parent), or nullptr.
    CFrameWnd* GetOwnerFrame() const;

protected:
    // Creates the bar's window over widget as a child of parent and lays the frame out again.
    BOOL CreateBar(QWidget* widget, CWnd* parent, DWORD style, UINT id);
    DWORD m_dwBarStyle = 0;
};
