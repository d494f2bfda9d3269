// CMainFrame: tool bar, status panes, splitter, title, summary-type menu and key assignment.
#include "app/CMainFrame.h"

#include <algorithm>

#include "app/AppGlobals.h"
#include "app/CAcceleratorDlg.h"
#include "platform/framework/CCmdUI.h"
#include "platform/framework/CDocument.h"
#include "platform/framework/CMenu.h"
#include "platform/framework/CWinApp.h"
#include "platform/window/placement.h"
#include "res/resource_frame.h"
#include "tableedit/AppSettings.h"
#include "tableedit/UpdateHints.h"

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

namespace {

// Every so often the idle pass runs although nothing happens, so that the panes learn of a
// session the server ended meanwhile.
constexpr UINT_PTR kIdleCheckTimer = 0x51;
constexpr UINT kIdleCheckMs = 1000;
const WCHAR kConnectionLostPane[] = u" (接続が切れました。「接続先を変更...」で再接続してください)";

// The status bar's panes; the last only while "END_KEY_LIKE_EXCEL" is set.
// clang-format off
const UINT kIndicators[] = {
    ID_SEPARATOR,
    ID_INDICATOR_GRID_CALC,
    ID_INDICATOR_CONNECT,
    ID_INDICATOR_DATALOCK,
    ID_INDICATOR_CAPS,
    ID_INDICATOR_NUM,
    ID_INDICATOR_END,
};
// clang-format on
constexpr int kIndicatorCount = int(sizeof(kIndicators) / sizeof(kIndicators[0]));

// The window's place at the last exit.
const WCHAR kPlacementSection[] = u"MAIN_FRAME";
// A stored size below this is not the user's: the default place is taken instead.
constexpr int kMinStoredWidth = 200, kMinStoredHeight = 150;

} // namespace

CMainFrame::~CMainFrame() {
    if (m_hAccelTable == m_hAccel)
        m_hAccelTable = nullptr;
    if (m_hAccel)
        DestroyAcceleratorTable(m_hAccel);
    m_hAccel = nullptr;
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs) {
    cs.style &= ~LONG(FWS_ADDTOTITLE | FWS_PREFIXTITLE);
    RestorePlacement(cs);
    return CFrameWnd::PreCreateWindow(cs);
}

// The stored rectangle is cut to the work area's size and moved into it, so that a window left
// on a screen that is gone, or on a larger one, opens whole on this one.
void CMainFrame::RestorePlacement(CREATESTRUCT& cs) {
    CWinApp* app = AfxGetApp();
    if (!app)
        return;
    const int width = int(app->GetProfileInt(kPlacementSection, u"WIDTH", 0));
    const int height = int(app->GetProfileInt(kPlacementSection, u"HEIGHT", 0));
    if (width < kMinStoredWidth || height < kMinStoredHeight)
        return;
    RECT area{0, 0, 0, 0};
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0) || area.right <= area.left ||
        area.bottom <= area.top)
        return;
    cs.cx = std::min(width, int(area.right - area.left));
    cs.cy = std::min(height, int(area.bottom - area.top));
    const int left = int(app->GetProfileInt(kPlacementSection, u"LEFT", 0));
    const int top = int(app->GetProfileInt(kPlacementSection, u"TOP", 0));
    cs.x = std::clamp(left, int(area.left), int(area.right) - cs.cx);
    cs.y = std::clamp(top, int(area.top), int(area.bottom) - cs.cy);
    if (app->GetProfileInt(kPlacementSection, u"MAXIMIZED", 0))
        cs.style |= LONG(WS_MAXIMIZE);
}

void CMainFrame::StorePlacement() {
    CWinApp* app = AfxGetApp();
    WINDOWPLACEMENT placement{};
    if (!app || !::GetWindowPlacement(m_hWnd, &placement))
        return;
    const RECT& r = placement.rcNormalPosition;
    app->WriteProfileInt(kPlacementSection, u"LEFT", int(r.left));
    app->WriteProfileInt(kPlacementSection, u"TOP", int(r.top));
    app->WriteProfileInt(kPlacementSection, u"WIDTH", int(r.right - r.left));
    app->WriteProfileInt(kPlacementSection, u"HEIGHT", int(r.bottom - r.top));
    app->WriteProfileInt(kPlacementSection, u"MAXIMIZED",
                         placement.showCmd == SW_SHOWMAXIMIZED ? 1 : 0);
}

void CMainFrame::OnDestroy() {
    if (m_shown)
        StorePlacement();
    CFrameWnd::OnDestroy();
}

void CMainFrame::OnShowWindow(BOOL show, UINT status) {
    if (show)
        m_shown = true;
    CFrameWnd::OnShowWindow(show, status);
}

BOOL CMainFrame::OnCreateClient(LPCREATESTRUCT, CCreateContext* context) {
    m_wndSplitter.m_nUpdateHint = HINT_SPLITTER_CHANGED;
    return m_wndSplitter.Create(
        this, 2, 2, CSize(10, 10), context,
        WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL | SPLS_DYNAMIC_SPLIT, AFX_IDW_PANE_FIRST);
}

int CMainFrame::OnCreate(LPCREATESTRUCT cs) {
    if (CFrameWnd::OnCreate(cs) == -1)
        return -1;
    const DWORD barStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS |
                           CBRS_FLYBY | CBRS_SIZE_DYNAMIC;
    if (!m_wndToolBar.CreateEx(this, TBSTYLE_FLAT | TBSTYLE_TRANSPARENT, barStyle, RECT{0, 0, 0, 0},
                               AFX_IDW_TOOLBAR) ||
        !m_wndToolBar.LoadToolBar(IDR_MAINFRAME))
        return -1;
    if (!m_wndStatusBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_STATUS_BAR) ||
        !SetIndicatorList())
        return -1;
    m_wndStatusBar.SetPaneInfo(1, ID_INDICATOR_GRID_CALC, SBPS_NORMAL, 120);
    m_wndStatusBar.SetPaneInfo(2, ID_INDICATOR_CONNECT, SBPS_NORMAL, 150);
    m_wndStatusBar.SetPaneInfo(3, ID_INDICATOR_DATALOCK, SBPS_NORMAL, 60);
    SetTimer(kIdleCheckTimer, kIdleCheckMs, nullptr);
    m_wndToolBar.SetBarStyle(m_wndToolBar.GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY |
                             CBRS_SIZE_DYNAMIC);
    m_wndToolBar.EnableDocking(CBRS_ALIGN_ANY);
    EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&m_wndToolBar);
    return 0;
}

BOOL CMainFrame::SetIndicatorList() {
    int count = g_settings.END_KEY_LIKE_EXCEL ? kIndicatorCount : kIndicatorCount - 1;
    return m_wndStatusBar.SetIndicators(kIndicators, count);
}

void CMainFrame::ResetIndicators() {
    if (m_wndStatusBar.m_hWnd) {
        // The panes are made anew: the message pane keeps what it showed ("レディ").
        CString message = GetMessageText();
        SetIndicatorList();
        SetMessageText(message);
    }
    RecalcLayout();
}

void CMainFrame::OnUpdateFrameTitle(BOOL) {
    CDocument* doc = GetActiveDocument();
    if (!doc)
        return;
    // A document without a title (as after a change of connection) shows the connection alone.
    CString text = g_connectText;
    if (!doc->GetTitle().IsEmpty())
        text += CString(u" - ") + doc->GetTitle();
    CString now;
    GetWindowText(now);
    if (now != text)
        SetWindowText(text);
}

void CMainFrame::OnMove(int x, int y) {
    CFrameWnd::OnMove(x, y);
    if (CDocument* doc = GetActiveDocument())
        doc->UpdateAllViews(nullptr, HINT_FRAME_MOVED);
}

void CMainFrame::OnContextMenu(CWnd* wnd, CPoint point) {
    if (!m_wndStatusBar.m_hWnd || !m_wndStatusBar.IsWindowVisible()) {
        CFrameWnd::OnContextMenu(wnd, point);
        return;
    }
    CRect bar;
    m_wndStatusBar.GetWindowRect(&bar);
    if (!bar.PtInRect(point)) {
        CFrameWnd::OnContextMenu(wnd, point);
        return;
    }
    CMenu menu;
    if (!menu.LoadMenu(IDR_GRID_CALC_MENU))
        return;
    if (CMenu* popup = menu.GetSubMenu(0))
        popup->TrackPopupMenu(TPM_RIGHTBUTTON | TPM_BOTTOMALIGN, point.x, point.y, this);
}

void CMainFrame::OnGridCalc(UINT id) {
    g_settings.GRID_CALC_TYPE = int(id) - ID_GRID_CALC_SUM;
    CFrameWnd* frame = GetActiveFrame();
    if (CDocument* doc = frame ? frame->GetActiveDocument() : nullptr)
        doc->UpdateAllViews(nullptr, HINT_RECALC_SELECTION);
}

void CMainFrame::OnUpdateGridCalc(CCmdUI* ui) {
    ui->SetCheck(int(ui->m_nID) - ID_GRID_CALC_SUM == g_settings.GRID_CALC_TYPE ? 1 : 0);
}

// The widths of the summary and connection panes were chosen for a narrower font than this
// machine's: a text that does not fit widens its pane rather than losing its end (a pane never
// gets narrower). Measured only when the text changes: the update handlers run at every idle.
// A summary's extreme value is data of any length: its pane widens to a third of the bar (as
// wide as the bar is then) at most, and the rest of such a text ends in an ellipsis.
void CMainFrame::WidenPaneToFit(UINT paneId, const CString& text, bool anyLength) {
    int index = m_wndStatusBar.CommandToIndex(paneId);
    if (index < 0 || m_wndStatusBar.GetPaneText(index) == text)
        return;
    UINT id, style;
    int width;
    m_wndStatusBar.GetPaneInfo(index, id, style, width);
    int need = m_wndStatusBar.TextWidth(text);
    CRect bar;
    m_wndStatusBar.GetClientRect(&bar);
    if (anyLength && bar.Width() > 0)
        need = std::min(need, std::max(width, bar.Width() / 3));
    if (need > width)
        m_wndStatusBar.SetPaneInfo(index, id, style, need);
}

// Runs at idle only, never while a worker uses the session: the session's socket is read then,
// so that a session the server ended shows as lost without waiting for the next statement.
void CMainFrame::OnUpdateConnect(CCmdUI* ui) {
    CString text = g_connectText;
    if (g_connection && pg_check_connection(g_connection))
        text += kConnectionLostPane;
    WidenPaneToFit(ID_INDICATOR_CONNECT, text);
    ui->SetText(text);
}

void CMainFrame::OnTimer(UINT_PTR id) {
    if (id != kIdleCheckTimer)
        CFrameWnd::OnTimer(id);
    // The timer's message alone brings the idle pass that updates the panes.
}

void CMainFrame::OnUpdateGridCalcPane(CCmdUI* ui) {
    WidenPaneToFit(ID_INDICATOR_GRID_CALC, g_selectionSummaryText, true);
    ui->SetText(g_selectionSummaryText);
}

void CMainFrame::OnUpdateEndPane(CCmdUI* ui) {
    ui->SetText(u"");
}

void CMainFrame::ApplyKeyAssignment() {
    m_keyAssign.LoadAccelTable();
    BuildAccelerators();
}

void CMainFrame::BuildAccelerators() {
    if (m_hAccelTable == m_hAccel)
        m_hAccelTable = nullptr;
    if (m_hAccel)
        DestroyAcceleratorTable(m_hAccel);
    m_hAccel = CreateAcceleratorTableW(m_keyAssign.GetData(), m_keyAssign.GetCount());
    m_hAccelTable = m_hAccel;
}

void CMainFrame::OnKeyAssign() {
    if (RunKeyAssignDialog(this, m_keyAssign) == IDOK)
        BuildAccelerators();
}

void CMainFrame::OnInitMenu(CMenu* menu) {
    CFrameWnd::OnInitMenu(menu);
    UpdateMenuKeyText(menu);
}

void CMainFrame::OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu) {
    CFrameWnd::OnInitMenuPopup(popup, index, sysMenu);
    UpdateMenuKeyText(popup);
}

void CMainFrame::UpdateMenuKeyText(CMenu* menu) {
    if (!menu || !menu->m_hMenu)
        return;
    HMENU h = menu->m_hMenu;
    int count = GetMenuItemCount(h);
    for (int pos = 0; pos < count; ++pos) {
        UINT id = GetMenuItemID(h, pos);
        if (id == 0 || id == UINT(-1)) // separators and submenus
            continue;
        WCHAR buffer[256] = {};
        if (GetMenuStringW(h, UINT(pos), buffer, 256, MF_BYPOSITION) <= 0)
            continue;
        CString old(buffer);
        CString text = old;
        if (int tab = text.Find(u'\t'); tab >= 0)
            text = text.Left(tab);
        CString keys;
        if (m_keyAssign.GetCommandKeyNames(id, keys) == 0)
            text += CString(u"\t") + keys;
        if (text == old)
            continue;
        UINT state =
            GetMenuState(h, UINT(pos), MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
        ModifyMenuW(h, UINT(pos), MF_BYPOSITION | MF_STRING | state, id, text);
    }
}

BOOL CMainFrame::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
    // clang-format off
    static const CommandEntry<CMainFrame> table[] = {
        OnCommandRangeEntry(ID_GRID_CALC_SUM, ID_GRID_CALC_NONE, &CMainFrame::OnGridCalc),
        OnUpdateRangeEntry(ID_GRID_CALC_SUM, ID_GRID_CALC_NONE, &CMainFrame::OnUpdateGridCalc),
        OnCommandEntry(ID_KEY_ASSIGN, &CMainFrame::OnKeyAssign),
        OnUpdateEntry(ID_INDICATOR_CONNECT, &CMainFrame::OnUpdateConnect),
        OnUpdateEntry(ID_INDICATOR_GRID_CALC, &CMainFrame::OnUpdateGridCalcPane),
        OnUpdateEntry(ID_INDICATOR_END, &CMainFrame::OnUpdateEndPane),
    };
    // clang-format on
    return RouteCommand(this, table, nID, nCode, pExtra, pHandlerInfo) ||
           CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}
