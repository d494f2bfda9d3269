// CFrameWnd: creation, layout of menu bar, bars and client, routing, update-UI, title, closing.
#include "platform/framework/CFrameWnd.h"

#include <QApplication>
#include <QMenuBar>
#include <QWidget>

#include "platform/framework/CCmdUI.h"
#include "platform/framework/CDocument.h"
#include "platform/framework/CMenu.h"
#include "platform/framework/CSplitterWnd.h"
#include "platform/framework/CStatusBar.h"
#include "platform/framework/CView.h"
#include "platform/framework/CWinApp.h"
#include "platform/framework/accel.h"
#include "platform/framework/qt/QvMenu.h"
#include "platform/framework/resources.h"
#include "platform/window/input.h"
#include "platform/window/placement.h"

// Builds the frame window with its menu bar, bars and client pane, and sends commands through
// active view, frame and application. LoadFrame creates the window, OnCreate fills it, and
// InitialUpdateFrame later loads the views and shows it. m_pViewActive decides where commands
// start and which document names the title, so it follows the focus and is cleared when its view
// goes. Whatever changes the size, the menu or a bar's visibility ends in RecalcLayout. On
// closing, the document is asked first; PostNcDestroy then frees the menu and deletes the frame.
IMPLEMENT_DYNCREATE_ROOT(CFrameWnd)

namespace {

// The frame's whole route as one command target (for update-UI).
class FrameRouter : public CCmdTarget {
public:
    explicit FrameRouter(CFrameWnd* frame) : m_frame(frame) {}
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override {
        // CCmdUI::DoUpdate takes a single target; through this one it reaches the view and the
        // application as well as the frame.
        return m_frame->RouteCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    }

private:
    CFrameWnd* m_frame;
};

// Records whether a command is enabled before it runs.
class CTestCmdUI : public CCmdUI {
public:
    void Enable(BOOL on) override {
        m_bEnabled = on;
        m_bEnableChanged = TRUE;
    }
    void SetCheck(int) override {}
    void SetText(LPCWSTR) override {}
    // Starts as TRUE, so a command without an update handler, or with one that sets only a check
    // mark, still runs.
    BOOL m_bEnabled = TRUE;
};

constexpr UINT kFirstBarId = AFX_IDW_TOOLBAR;
// The range is 32 ids, first and last included. The layout and the bar updates look up each of
// them.
constexpr UINT kLastBarId = AFX_IDW_TOOLBAR + 0x1F;

} // namespace

CFrameWnd::CFrameWnd() : m_router(new FrameRouter(this)) {}

CFrameWnd::~CFrameWnd() {
    delete m_router;
}

CCmdTarget* CFrameWnd::GetCommandRouter() {
    return m_router;
}

// ---- creation ----------------------------------------------------------------------------

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT&) {
    return TRUE;
}

BOOL CFrameWnd::LoadFrame(UINT idResource, DWORD style, CWnd* parent, CCreateContext* context) {
    // The part before the first line feed is the window title.
    AfxExtractSubString(m_strTitle, LoadResString(idResource), 0);
    CREATESTRUCT cs{context,       nullptr,
                    nullptr,       parent ? parent->m_hWnd : nullptr,
                    CW_USEDEFAULT, CW_USEDEFAULT,
                    CW_USEDEFAULT, CW_USEDEFAULT,
                    LONG(style),   m_strTitle.GetString(),
                    nullptr,       0};
    // PreCreateWindow may change style, extended style and place in cs, and those are read back
    // below. The title is taken from m_strTitle, not from cs.
    if (!PreCreateWindow(cs))
        return FALSE;
    // These bits mean something to the frame alone; they are kept here and taken out of the window
    // style below.
    m_dwFrameStyle = DWORD(cs.style) & (FWS_ADDTOTITLE | FWS_PREFIXTITLE | FWS_SNAPTOBARS);
    // Loaded before CreateEx, because OnCreate fills the menu bar from it while the window is
    // being made.
    m_hMenuDefault = LoadMenuW(nullptr, MAKEINTRESOURCEW(idResource));
    // A place chosen by PreCreateWindow is taken whole; any part left to the system leaves the
    // window at the system's default place.
    const bool placed = cs.x != CW_USEDEFAULT && cs.y != CW_USEDEFAULT && cs.cx != CW_USEDEFAULT &&
                        cs.cy != CW_USEDEFAULT && cs.cx > 0 && cs.cy > 0;
    RECT rc = placed ? RECT{cs.x, cs.y, cs.x + cs.cx, cs.y + cs.cy}
                     : RECT{CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT};
    // WS_VISIBLE is held back so that the window is shown only once its contents exist.
    DWORD wndStyle =
        DWORD(cs.style) & ~(FWS_ADDTOTITLE | FWS_PREFIXTITLE | FWS_SNAPTOBARS | WS_VISIBLE);
    if (!CreateEx(cs.dwExStyle, nullptr, m_strTitle, wndStyle, rc, parent, 0, context))
        return FALSE;
    if (cs.style & WS_VISIBLE)
        ShowWindow(SW_SHOW);
    return TRUE;
}

int CFrameWnd::OnCreate(LPCREATESTRUCT cs) {
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    // The menu bar has to exist before WatchFocus, which ties its connection to it, and before
    // RecalcLayout, which measures it.
    m_menuBar = qvmenu::CreateMenuBar(GetClientWidget());
    if (m_hMenuDefault)
        qvmenu::RefreshMenuBar(m_menuBar, m_hMenuDefault, m_hWnd);
    else
        m_menuBar->hide();
    // The pointer LoadFrame passed as the last argument of CreateEx.
    auto* context = cs ? static_cast<CCreateContext*>(cs->lpCreateParams) : nullptr;
    if (!OnCreateClient(cs, context))
        return -1;
    WatchFocus();
    RecalcLayout();
    return 0;
}

// A frame without a view class is valid and simply has no client pane; only a view that cannot be
// made stops the creation.
BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* context) {
    if (context && context->m_pNewViewClass)
        return CreateView(context, AFX_IDW_PANE_FIRST) != nullptr;
    return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* context, UINT id) {
    if (!context || !context->m_pNewViewClass)
        return nullptr;
    auto* wnd = dynamic_cast<CWnd*>(context->m_pNewViewClass->CreateObject());
    if (!wnd)
        return nullptr;
    // The size does not matter here, since RecalcLayout places the pane.
    CRect rc(0, 0, 0, 0);
    if (!wnd->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, rc, this, id, context)) {
        delete wnd; // a window that failed creation has not deleted itself
        return nullptr;
    }
    return wnd;
}

namespace {
// The first pane is either the view itself or a splitter, whose top left pane is then taken.
CView* FirstView(CFrameWnd* frame) {
    CWnd* pane = frame->GetDlgItem(AFX_IDW_PANE_FIRST);
    if (auto* view = dynamic_cast<CView*>(pane))
        return view;
    if (auto* splitter = dynamic_cast<CSplitterWnd*>(pane))
        return dynamic_cast<CView*>(splitter->GetPane(0, 0));
    return nullptr;
}
} // namespace

void CFrameWnd::InitialUpdateFrame(CDocument*, BOOL makeVisible) {
    CView* view = m_pViewActive ? m_pViewActive : FirstView(this);
    // Made active without notice, because the view has not had its initial update yet. It is told
    // at the end of this method.
    if (view && !m_pViewActive)
        SetActiveView(view, FALSE);
    // Sent before the window is shown, so the views have their content when they first appear.
    SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE);
    OnUpdateFrameTitle(TRUE);
    SetMessageText(UINT(AFX_IDS_IDLEMESSAGE));
    if (makeVisible)
        ShowWindow(SW_SHOW);
    RecalcLayout();
    // The steps above run handlers that may activate another view; then this one is not told it is
    // active.
    if (view && m_pViewActive == view)
        view->OnActivateView(TRUE, view, view);
}

// ---- views -------------------------------------------------------------------------------

void CFrameWnd::SetActiveView(CView* view, BOOL notify) {
    CView* old = m_pViewActive;
    if (view == old)
        return;
    // Changed before the views are told, so a handler that asks for the active view already gets
    // the new one.
    m_pViewActive = view;
    // The old view may have lost its window, and is then not called.
    if (notify && old && IsWindow(old->m_hWnd))
        old->OnActivateView(FALSE, view, old);
    if (notify && view)
        view->OnActivateView(TRUE, view, old);
}

CDocument* CFrameWnd::GetActiveDocument() {
    return m_pViewActive ? m_pViewActive->GetDocument() : nullptr;
}

// Without this, routing and the title would go on using a pointer to a view that is gone.
void CFrameWnd::OnViewDestroyed(CView* view) {
    if (m_pViewActive == view)
        m_pViewActive = nullptr;
}

void CFrameWnd::WatchFocus() {
    if (m_focusWatched || !qApp)
        return;
    m_focusWatched = true;
    // The handle is captured instead of this, and looked up again at each change of focus, so a
    // frame that has been deleted is not used.
    HWND self = m_hWnd;
    QObject::connect(qApp, &QApplication::focusChanged, m_menuBar, [self](QWidget*, QWidget* now) {
        auto* frame = dynamic_cast<CFrameWnd*>(CWnd::FromHandle(self));
        // now is null when the focus leaves the application; the active view then stays as it is.
        if (!frame || !now)
            return;
        // Climbs from the focused widget to the nearest view around it. Focus on a tool bar finds
        // no view and leaves the active one, so its buttons still act on that view. A view of
        // another frame is ignored.
        for (CWnd* w = CWnd::FromWidget(now); w; w = w->GetParent()) {
            if (auto* view = dynamic_cast<CView*>(w)) {
                if (view->GetParentFrame() == frame && frame->GetActiveView() != view)
                    frame->SetActiveView(view, TRUE);
                return;
            }
        }
    });
}

// ---- title -------------------------------------------------------------------------------

void CFrameWnd::OnUpdateFrameTitle(BOOL addToTitle) {
    // A frame without this style keeps the title it has.
    if (!(m_dwFrameStyle & FWS_ADDTOTITLE))
        return;
    CDocument* doc = GetActiveDocument();
    UpdateFrameTitleForDocument(addToTitle && doc ? doc->GetTitle().GetString() : nullptr);
}

void CFrameWnd::UpdateFrameTitleForDocument(LPCWSTR docName) {
    CString text;
    // With the title "App" and the document "a" the result is "App - a", or "a - App" with
    // FWS_PREFIXTITLE. Without a document name it is "App".
    if (!docName || !docName[0])
        text = m_strTitle;
    else if (m_dwFrameStyle & FWS_PREFIXTITLE)
        text = CString(docName) + u" - " + m_strTitle;
    else
        text = m_strTitle + u" - " + CString(docName);
    CString now;
    GetWindowText(now);
    // This runs at every idle update, so the window is touched only when the text differs.
    if (now != text)
        SetWindowText(text);
}

// ---- layout and bars ---------------------------------------------------------------------

void CFrameWnd::RecalcLayout(BOOL) {
    if (!m_hWnd)
        return;
    CRect rc;
    GetClientRect(&rc);
    // top and bottom bound the space still free. In a height of 600, a menu bar of 25, a tool bar
    // of 30 and a status bar of 20 leave the pane from 55 to 580, a height of 525.
    int width = rc.Width(), top = 0, bottom = rc.Height();
    QWidget* client = GetClientWidget();
    // isVisibleTo answers for the widget's own state even while the frame is hidden, so the layout
    // is right before the first show.
    if (m_menuBar && client && m_menuBar->isVisibleTo(client)) {
        int h = m_menuBar->sizeHint().height();
        m_menuBar->setGeometry(0, 0, width, h);
        top += h;
    }
    // The order of ids is the order of stacking: top bars go downwards and bottom bars upwards, so
    // the lowest id lies nearest its edge.
    for (UINT id = kFirstBarId; id <= kLastBarId; ++id) {
        auto* bar = dynamic_cast<CControlBar*>(GetDlgItem(int(id)));
        if (!bar || !bar->GetWidget() || !client || !bar->GetWidget()->isVisibleTo(client))
            continue;
        int h = bar->CalcHeight();
        if (bar->GetBarStyle() & CBRS_ALIGN_BOTTOM) {
            bottom -= h;
            bar->MoveWindow(0, bottom, width, h);
        } else {
            bar->MoveWindow(0, top, width, h);
            top += h;
        }
    }
    // Bars taller than the window would make the height negative; it is held at zero.
    if (CWnd* pane = GetDlgItem(AFX_IDW_PANE_FIRST))
        pane->MoveWindow(0, top, width, std::max(0, bottom - top));
}

CControlBar* CFrameWnd::GetControlBar(UINT id) const {
    return dynamic_cast<CControlBar*>(GetDlgItem(int(id)));
}

void CFrameWnd::ShowControlBar(CControlBar* bar, BOOL show, BOOL) {
    if (!bar)
        return;
    bar->ShowWindow(show ? SW_SHOW : SW_HIDE);
    RecalcLayout();
}

CStatusBar* CFrameWnd::GetMessageBar() const {
    return dynamic_cast<CStatusBar*>(GetDlgItem(AFX_IDW_STATUS_BAR));
}

void CFrameWnd::SetMessageText(LPCWSTR text) {
    CStatusBar* bar = GetMessageBar();
    // A bar without panes has nowhere to show text, so the message is dropped.
    if (bar && bar->GetCount() > 0)
        bar->SetPaneText(0, text);
}

void CFrameWnd::SetMessageText(UINT id) {
    CString prompt;
    AfxExtractSubString(prompt, LoadResString(id), 0);
    // Only the idle message has a built-in text for when the resource gives none.
    if (id == AFX_IDS_IDLEMESSAGE && prompt.IsEmpty())
        prompt = u"レディ";
    SetMessageText(prompt);
}

CString CFrameWnd::GetMessageText() const {
    CStatusBar* bar = GetMessageBar();
    return bar && bar->GetCount() > 0 ? bar->GetPaneText(0) : CString();
}

void CFrameWnd::UpdateControlBars(BOOL disableIfNoHandler) {
    for (UINT id = kFirstBarId; id <= kLastBarId; ++id)
        if (auto* bar = dynamic_cast<CControlBar*>(GetDlgItem(int(id))))
            bar->OnUpdateCmdUI(this, disableIfNoHandler);
}

// ---- menus -------------------------------------------------------------------------------

CMenu* CFrameWnd::GetMenu() const {
    return CMenu::FromHandle(m_hMenuDefault);
}

BOOL CFrameWnd::SetMenu(CMenu* menu) {
    // The previous menu is not destroyed here, so it remains the caller's. The new one now belongs
    // to the frame, which destroys it in PostNcDestroy.
    m_hMenuDefault = menu ? menu->GetSafeHmenu() : nullptr;
    DrawMenuBar();
    return TRUE;
}

void CFrameWnd::DrawMenuBar() {
    if (!m_menuBar)
        return;
    if (m_hMenuDefault)
        qvmenu::RefreshMenuBar(m_menuBar, m_hMenuDefault, m_hWnd);
    else
        m_menuBar->hide();
    // Needed in both cases, since a hidden menu bar gives its space to the pane.
    RecalcLayout();
}

void CFrameWnd::OnInitMenu(CMenu*) {}

void CFrameWnd::OnInitMenuPopup(CMenu* popup, UINT, BOOL sysMenu) {
    if (sysMenu || !popup)
        return;
    CCmdUI state;
    state.m_pMenu = popup;
    // The count is read again on each pass because an update handler may add or remove items.
    for (int i = 0; i < popup->GetMenuItemCount(); ++i) {
        state.m_nIndex = UINT(i);
        state.m_nIndexMax = UINT(popup->GetMenuItemCount());
        UINT id = popup->GetMenuItemID(i);
        if (id == 0)
            continue; // separator
        if (id == UINT(-1)) {
            // A submenu's own item: its handler is the one of the submenu's first item.
            CMenu* sub = popup->GetSubMenu(i);
            if (!sub)
                continue;
            // With m_pSubMenu set, the setters of CCmdUI do not act on the item, and the handler
            // changes it through m_pMenu and m_nIndex.
            state.m_pSubMenu = sub;
            state.m_nID = sub->GetMenuItemID(0);
            // Skips a submenu that is empty or begins with a separator or another submenu, as
            // there is no command to ask about.
            if (state.m_nID == 0 || state.m_nID == UINT(-1))
                continue;
            state.DoUpdate(m_router, FALSE);
        } else {
            // state is shared by all items; a pointer left from an earlier submenu would make the
            // setters ignore this item.
            state.m_pSubMenu = nullptr;
            state.m_nID = id;
            // Items from 0xF000 up are not greyed when they lack a handler.
            state.DoUpdate(m_router, m_bAutoMenuEnable && id < 0xF000);
        }
    }
}

void CFrameWnd::OnMenuSelect(UINT itemId, UINT flags, HMENU menu) {
    // This pair of values reports that the menu was closed, so the idle text returns.
    if (flags == 0xFFFF && !menu)
        SetMessageText(UINT(AFX_IDS_IDLEMESSAGE));
    else if (itemId != 0 && !(flags & (MF_POPUP | MF_SEPARATOR)))
        SetMessageText(itemId);
}

// ---- commands ----------------------------------------------------------------------------

BOOL CFrameWnd::RouteCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
    // The first target to answer TRUE ends the route. OnCmdMsg alone asks only the frame, so
    // callers that want the whole route must come through here.
    if (m_pViewActive && m_pViewActive->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    CWinApp* app = AfxGetApp();
    return app ? app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo) : FALSE;
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
    // The range rows need the ids between each pair to be consecutive.
    static const CommandEntry<CFrameWnd> table[] = {
        OnCommandRangeEntry(ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, &CFrameWnd::OnBarCheck),
        OnUpdateRangeEntry(ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, &CFrameWnd::OnUpdateControlBarMenu),
        OnUpdateRangeEntry(ID_INDICATOR_CAPS, ID_INDICATOR_SCRL, &CFrameWnd::OnUpdateKeyIndicator),
    };
    if (RouteCommand(this, table, nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CFrameWnd::OnCommand(WPARAM wp, LPARAM) {
    UINT id = LOWORD(wp);
    // Through short, so that a negative code keeps its sign: 0xFFFF becomes -1.
    int code = int(short(HIWORD(wp)));
    if (code != 0 && code != 1)
        return RouteCmdMsg(id, code, nullptr, nullptr);
    // Menus, tool-bar buttons and accelerators: a command its update handler disables is dropped.
    CTestCmdUI state;
    state.m_nID = id;
    // The query runs first so that an accelerator cannot start a command whose menu item would be
    // grey. state has no menu, and its overrides only record the answer.
    RouteCmdMsg(id, CN_UPDATE_COMMAND_UI, &state, nullptr);
    // Reported as handled, although nothing ran.
    if (!state.m_bEnabled)
        return TRUE;
    return RouteCmdMsg(id, CN_COMMAND, nullptr, nullptr);
}

BOOL CFrameWnd::PreTranslateMessage(MSG* msg) {
    if (!msg || !m_hAccelTable)
        return FALSE;
    // Other messages are left alone, so a key acts once, when it goes down.
    if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)
        return FALSE;
    return TranslateAcceleratorW(m_hWnd, m_hAccelTable, msg) ? TRUE : FALSE;
}

void CFrameWnd::OnBarCheck(UINT id) {
    // The command's id is also the window id of the bar it shows or hides.
    if (CControlBar* bar = GetControlBar(id))
        ShowControlBar(bar, !bar->GetWidget()->isVisibleTo(GetClientWidget()), FALSE);
}

void CFrameWnd::OnUpdateControlBarMenu(CCmdUI* cmdUI) {
    CControlBar* bar = GetControlBar(cmdUI->m_nID);
    if (!bar) {
        // Makes RouteCommand answer FALSE, so the application may still handle an id for which
        // this frame has no bar.
        cmdUI->ContinueRouting();
        return;
    }
    cmdUI->SetCheck(bar->GetWidget()->isVisibleTo(GetClientWidget()) ? 1 : 0);
}

void CFrameWnd::OnUpdateKeyIndicator(CCmdUI* cmdUI) {
    int vk = cmdUI->m_nID == ID_INDICATOR_CAPS  ? VK_CAPITAL
             : cmdUI->m_nID == ID_INDICATOR_NUM ? VK_NUMLOCK
                                                : VK_SCROLL;
    // The lowest bit holds the toggle state; the higher ones tell whether the key is held down.
    cmdUI->Enable((GetKeyState(vk) & 1) != 0);
}

// ---- messages ----------------------------------------------------------------------------

LRESULT CFrameWnd::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_INITMENU:
        OnInitMenu(CMenu::FromHandle(reinterpret_cast<HMENU>(wp)));
        return 0;
    case WM_INITMENUPOPUP:
        OnInitMenuPopup(CMenu::FromHandle(reinterpret_cast<HMENU>(wp)), LOWORD(lp), HIWORD(lp));
        return 0;
    case WM_MENUSELECT:
        OnMenuSelect(LOWORD(wp), HIWORD(wp), reinterpret_cast<HMENU>(lp));
        return 0;
    case WM_SETMESSAGESTRING:
        // wp is a string id; zero means that lp points to the text itself.
        if (wp)
            SetMessageText(UINT(wp));
        else
            SetMessageText(reinterpret_cast<LPCWSTR>(lp));
        return 0;
    case WM_IDLEUPDATECMDUI:
        OnUpdateFrameTitle(TRUE); // the title follows its parts at idle
        return 0;
    default:
        return CWnd::WindowProc(msg, wp, lp);
    }
}

void CFrameWnd::OnSize(UINT type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    RecalcLayout();
}

void CFrameWnd::OnSetFocus(CWnd* oldWnd) {
    CWnd::OnSetFocus(oldWnd);
    // The frame has nothing to type into, so it hands the focus to the view.
    if (m_pViewActive && IsWindow(m_pViewActive->m_hWnd))
        m_pViewActive->SetFocus();
}

void CFrameWnd::OnClose() {
    CDocument* doc = GetActiveDocument();
    // A refusal, such as Cancel in the save question, keeps the frame open.
    if (doc && !doc->CanCloseFrame(this))
        return;
    CWinApp* app = AfxGetApp();
    // Asked only when the main frame has no active document; otherwise CanCloseFrame has already
    // put the question.
    if (app && app->m_pMainWnd == this && !doc && !app->SaveAllModified())
        return;
    if (doc && doc->m_bAutoDelete) {
        doc->OnCloseDocument(); // destroys this frame and the document
        // Neither this nor doc may be used after the call above.
        return;
    }
    DestroyWindow();
}

void CFrameWnd::OnDestroy() {
    // Cleared before the base class runs, so nothing that arrives during destruction is routed to
    // a view on its way out.
    m_pViewActive = nullptr;
    CWnd::OnDestroy();
}

void CFrameWnd::PostNcDestroy() {
    if (m_hMenuDefault) {
        DestroyMenu(m_hMenuDefault);
        m_hMenuDefault = nullptr;
    }
    CWinApp* app = AfxGetApp();
    // The application is told while the frame still exists.
    if (app && app->m_pMainWnd == this)
        app->OnMainWindowGone();
    // Frames must therefore be made with new, and no pointer to one may be used after
    // DestroyWindow.
    delete this;
}
