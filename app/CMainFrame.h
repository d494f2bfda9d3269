// CMainFrame: the main window: tool bar, status panes, the wheel splitter of the views, the
// title of connection and document, the summary-type menu and the keys.
#pragma once

#include "app/AccelTable.h"
#include "grid/CWheelSplitterWnd.h"
#include "platform/framework/CFrameWnd.h"
#include "platform/framework/CStatusBar.h"
#include "platform/framework/CToolBar.h"
#include "platform/framework/accel.h"

class CMainFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CMainFrame)
public:
    CMainFrame() = default;
    ~CMainFrame() override;

    // Also places the window where the user left it at the last exit (profile section
    // "MAIN_FRAME"), when that place still lies on the screen; else the system's default place.
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context) override;
    // "connection - document" while a document is active; else the title stays as it is.
    void OnUpdateFrameTitle(BOOL addToTitle) override;

    // Reads the key assignment from the profile and installs it as the frame's accelerator
    // table (the old table goes).
    void ApplyKeyAssignment();
    // Writes the assigned keys of each command into the item texts of menu, after a tab.
    void UpdateMenuKeyText(CMenu* menu);
    // Sets the status bar's panes again: seven with "END_KEY_LIKE_EXCEL", else six; the
    // application's panes then take the widths of their texts.
    void ResetIndicators();

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnMove(int x, int y) override;
    void OnContextMenu(CWnd* wnd, CPoint point) override;
    void OnInitMenu(CMenu* menu) override;
    void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu) override;
    void OnTimer(UINT_PTR id) override;
    // Stores the window's place (its normal rectangle and whether it is maximised) in
    // "MAIN_FRAME" before the window goes, once it has been on show: a frame made and dropped
    // unseen (a start-up whose file could not be opened) has no place of its own to keep.
    void OnDestroy() override;
    void OnShowWindow(BOOL show, UINT status) override;

    CStatusBar* GetStatusBar() { return &m_wndStatusBar; }
    CToolBar* GetToolBar() { return &m_wndToolBar; }
    CWheelSplitterWnd* GetSplitter() { return &m_wndSplitter; }
    HACCEL GetKeyAssignmentTable() const { return m_hAccel; }
    const AccelTable& GetKeyAssignment() const { return m_keyAssign; }

protected:
    void OnKeyAssign();
    void OnGridCalc(UINT id);
    void OnUpdateGridCalc(CCmdUI* ui);
    void OnUpdateConnect(CCmdUI* ui);
    void OnUpdateGridCalcPane(CCmdUI* ui);
    void OnUpdateEndPane(CCmdUI* ui);

private:
    BOOL SetIndicatorList();
    void BuildAccelerators();
    // A pane widens to hold its text; one that shows data of any length, to a third of the bar.
    void WidenPaneToFit(UINT paneId, const CString& text, bool anyLength = false);
    void RestorePlacement(CREATESTRUCT& cs);
    void StorePlacement();

    CStatusBar m_wndStatusBar;
    CToolBar m_wndToolBar;
    CWheelSplitterWnd m_wndSplitter;
    AccelTable m_keyAssign;    // the user's keys
    HACCEL m_hAccel = nullptr; // built from m_keyAssign; also the frame's table
    bool m_shown = false;      // has been on show
};
