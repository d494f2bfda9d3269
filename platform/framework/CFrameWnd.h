// CFrameWnd: the main window: menu bar, control bars, client pane, active view, title, commands.
//
// Command routing: a command reaching the frame (menu, tool bar, accelerator, a popup it
// owns) goes to the active view (which passes it to its document, then to the document
// template), then to the frame's own OnCmdMsg, then to the application. A frame subclass
// answers its own commands by overriding OnCmdMsg (see CCmdUI.h) and calling
// CFrameWnd::OnCmdMsg last; RouteCmdMsg is the whole route. A command whose update handler
// disables it is not run. Update-UI of the menus runs on WM_INITMENUPOPUP, of the bars at idle.
#pragma once

#include "platform/base/CString.h"
#include "platform/framework/CCreateContext.h"
#include "platform/framework/CRuntimeClass.h"
#include "platform/framework/frameconst.h"
#include "platform/window/CWnd.h"

class CView;
class CDocument;
class CMenu;
class CCmdUI;
class CControlBar;
class CStatusBar;
class QMenuBar;

class CFrameWnd : public CWnd {
    DECLARE_DYNCREATE(CFrameWnd)
public:
    CFrameWnd();
    ~CFrameWnd() override;

    // Creates the frame with the title (first substring of string id), the menu and the
    // client of the context.
    virtual BOOL LoadFrame(UINT idResource, DWORD style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                           CWnd* parent = nullptr, CCreateContext* context = nullptr);
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    virtual BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context);
    CWnd* CreateView(CCreateContext* context, UINT id = AFX_IDW_PANE_FIRST);
    // Activates the first view, sends WM_INITIALUPDATE to every descendant, sets the title
    // and shows the frame when makeVisible.
    virtual void InitialUpdateFrame(CDocument* doc, BOOL makeVisible);

    // Views and documents
    CView* GetActiveView() const { return m_pViewActive; }
    virtual void SetActiveView(CView* view, BOOL notify = TRUE);
    virtual CDocument* GetActiveDocument();
    virtual CFrameWnd* GetActiveFrame() { return this; }
    void OnViewDestroyed(CView* view);

    // Title
    virtual void OnUpdateFrameTitle(BOOL addToTitle);
    void UpdateFrameTitleForDocument(LPCWSTR docName);
    const CString& GetTitle() const { return m_strTitle; }
    void SetTitle(LPCWSTR title) { m_strTitle = CString(title); }
    DWORD GetFrameStyle() const { return m_dwFrameStyle; }

    // Bars and layout
    virtual void RecalcLayout(BOOL notify = TRUE);
    CControlBar* GetControlBar(UINT id) const;
    void ShowControlBar(CControlBar* bar, BOOL show, BOOL delay);
    void EnableDocking(DWORD) {}
    void DockControlBar(CControlBar*) {}
    CStatusBar* GetMessageBar() const;
    void SetMessageText(LPCWSTR text);
    void SetMessageText(UINT id); // the prompt (text before the line feed) of string id
    CString GetMessageText() const;

    // Menus and accelerators
    CMenu* GetMenu() const;
    BOOL SetMenu(CMenu* menu);
    void DrawMenuBar();
    HMENU m_hMenuDefault = nullptr;
    HACCEL m_hAccelTable = nullptr;
    BOOL m_bAutoMenuEnable = TRUE;
    BOOL LoadAccelTable(LPCWSTR) {
        return FALSE;
    } // no accelerator resources: tables are built at run time
    QMenuBar* GetMenuBarWidget() const { return m_menuBar; }

    // Commands
    BOOL RouteCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo);
    CCmdTarget* GetCommandRouter();
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;
    BOOL OnCommand(WPARAM wp, LPARAM lp) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    // Update-UI of every bar (what idle does).
    void UpdateControlBars(BOOL disableIfNoHandler = TRUE);

    // Handlers
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnClose() override;
    void OnDestroy() override;
    void PostNcDestroy() override; // frames are made on the heap and delete themselves
    void OnSetFocus(CWnd* oldWnd) override;
    virtual void OnInitMenu(CMenu* menu);
    virtual void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu);
    virtual void OnMenuSelect(UINT itemId, UINT flags, HMENU menu);

protected:
    void OnBarCheck(UINT id);
    void OnUpdateControlBarMenu(CCmdUI* cmdUI);
    void OnUpdateKeyIndicator(CCmdUI* cmdUI);
    void OnAppExit();
    void WatchFocus();

    CView* m_pViewActive = nullptr;
    CString m_strTitle;
    DWORD m_dwFrameStyle = 0;
    QMenuBar* m_menuBar = nullptr;
    CCmdTarget* m_router = nullptr;
    bool m_focusWatched = false;
};
