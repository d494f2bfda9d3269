// CWnd: a window with a never-reused handle, one owned Qt widget, messages and their handlers.
//
// Messages reach WindowProc; the default WindowProc dispatches to the On... handlers below,
// and each handler of this class ends in Default(), the default processing of the message
// (for a window over a standard Qt widget that is the widget's own handling of the input
// event the message came from). A class handles its private messages by overriding
// WindowProc and passing the others on to CWnd::WindowProc.
//
// SendMessage on the user-interface thread calls WindowProc directly; from another thread it
// blocks until the user-interface thread has handled it, also while that thread sits in a
// modal loop. PostMessage queues in order; a message for a window that is gone is dropped.
// Every CWnd member is for the user-interface thread only.
#pragma once

#include <memory>

#include "platform/base/CString.h"
#include "platform/base/msgroute.h"
#include "platform/window/CCmdTarget.h"
#include "platform/window/wingdi.h"
#include "platform/window/winuser.h"

class QWidget;
class CDC;
class CFont;
class CBitmap;
class CScrollBar;
struct QvWndData; // the Qt side: platform/window/qt/QvWndData.h

class CWnd : public CCmdTarget {
public:
    HWND m_hWnd = nullptr;

    CWnd();
    ~CWnd() override; // destroys the window when it still exists
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // Creation. The class name is one registered with RegisterClassW / AfxRegisterClass (a
    // custom window: a host widget turns Qt events into messages), a widget class registered
    // by platform/controls ("BUTTON", "EDIT", ...), or null for a plain custom window.
    // A null parent makes a top-level window.
    virtual BOOL Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect,
                        CWnd* parent, UINT id, void* context = nullptr);
    virtual BOOL CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style,
                          const RECT& rect, CWnd* parent, UINT id, LPVOID param = nullptr);
    // Platform side: a window over a Qt widget made by the caller (the window owns it).
    BOOL CreateFromWidget(QWidget* widget, DWORD exStyle, LPCWSTR windowName, DWORD style,
                          const RECT& rect, CWnd* parent, UINT id);
    virtual BOOL DestroyWindow();
    // Called after the last message (WM_NCDESTROY); a self-deleting window deletes itself here.
    virtual void PostNcDestroy();

    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }
    // The live window of a handle, or nullptr (a handle is never reused).
    static CWnd* FromHandle(HWND hwnd);
    static CWnd* FromHandlePermanent(HWND hwnd) { return FromHandle(hwnd); }
    // Platform side: the window that owns a widget (or one of its ancestors), or nullptr.
    static CWnd* FromWidget(QWidget* widget);
    QWidget* GetWidget() const;       // the outer widget (frame with the scroll bars)
    QWidget* GetClientWidget() const; // the client area: children and painting live here
    QvWndData* GetData() const { return m_d.get(); }

    // Messages
    LRESULT SendMessage(UINT msg, WPARAM wp = 0, LPARAM lp = 0);
    BOOL PostMessage(UINT msg, WPARAM wp = 0, LPARAM lp = 0);
    // The handle forms, so that SendMessageW(hwnd, ...) reads the same inside a window class.
    static LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wp = 0, LPARAM lp = 0) {
        return ::SendMessage(hwnd, msg, wp, lp);
    }
    static BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wp = 0, LPARAM lp = 0) {
        return ::PostMessage(hwnd, msg, wp, lp);
    }
    LRESULT SendMessageToDescendants(UINT msg, WPARAM wp = 0, LPARAM lp = 0, BOOL deep = TRUE);
    virtual LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp);
    virtual LRESULT DefWindowProc(UINT msg, WPARAM wp, LPARAM lp);
    // Default processing of the message being handled.
    LRESULT Default();
    const MSG* GetCurrentMessage() const;
    // Dispatch to the handlers; FALSE when the message has no handler here.
    virtual BOOL OnWndMsg(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result);
    // Input messages pass here first, from the focus window up to the top-level window
    // (accelerators, dialog navigation). TRUE: the message is consumed.
    virtual BOOL PreTranslateMessage(MSG* msg);
    virtual BOOL OnCommand(WPARAM wp, LPARAM lp);
    virtual BOOL OnNotify(WPARAM wp, LPARAM lp, LRESULT* result);
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;

    // Handlers (default processing in this class)
    virtual int OnCreate(LPCREATESTRUCT cs);
    virtual void OnDestroy();
    virtual void OnNcDestroy();
    virtual void OnPaint();
    virtual BOOL OnEraseBkgnd(CDC* dc);
    virtual void OnSize(UINT type, int cx, int cy);
    virtual void OnMove(int x, int y);
    virtual void OnShowWindow(BOOL show, UINT status);
    virtual void OnClose();
    virtual void OnKeyDown(UINT ch, UINT repCnt, UINT flags);
    virtual void OnKeyUp(UINT ch, UINT repCnt, UINT flags);
    virtual void OnSysKeyDown(UINT ch, UINT repCnt, UINT flags);
    virtual void OnSysKeyUp(UINT ch, UINT repCnt, UINT flags);
    virtual void OnChar(UINT ch, UINT repCnt, UINT flags);
    virtual void OnSysChar(UINT ch, UINT repCnt, UINT flags);
    virtual UINT OnGetDlgCode();
    virtual void OnLButtonDown(UINT flags, CPoint point);
    virtual void OnLButtonUp(UINT flags, CPoint point);
    virtual void OnLButtonDblClk(UINT flags, CPoint point);
    virtual void OnRButtonDown(UINT flags, CPoint point);
    virtual void OnRButtonUp(UINT flags, CPoint point);
    virtual void OnRButtonDblClk(UINT flags, CPoint point);
    virtual void OnMButtonDown(UINT flags, CPoint point);
    virtual void OnMButtonUp(UINT flags, CPoint point);
    virtual void OnMouseMove(UINT flags, CPoint point);
    // point is in screen coordinates, as on Windows; TRUE when scrolled.
    virtual BOOL OnMouseWheel(UINT flags, short zDelta, CPoint point);
    virtual void OnMouseHWheel(UINT flags, short zDelta, CPoint point);
    virtual BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    virtual void OnCaptureChanged(CWnd* wnd);
    virtual void OnContextMenu(CWnd* wnd, CPoint point);
    virtual void OnTimer(UINT_PTR id);
    virtual void OnSetFocus(CWnd* oldWnd);
    virtual void OnKillFocus(CWnd* newWnd);
    virtual void OnActivate(UINT state, CWnd* other, BOOL minimized);
    virtual void OnEnable(BOOL enable);
    // pos is the 16-bit position; bar is the scroll-bar control, or nullptr for the window's own.
    virtual void OnHScroll(UINT sbCode, UINT pos, CScrollBar* bar);
    virtual void OnVScroll(UINT sbCode, UINT pos, CScrollBar* bar);

    // Geometry and state. Client coordinates are relative to the client widget.
    void GetClientRect(LPRECT rect) const;
    void GetWindowRect(LPRECT rect) const; // screen coordinates
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    void MoveWindow(LPCRECT rect, BOOL repaint = TRUE);
    BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);
    void ClientToScreen(LPPOINT point) const;
    void ClientToScreen(LPRECT rect) const;
    void ScreenToClient(LPPOINT point) const;
    void ScreenToClient(LPRECT rect) const;
    void MapWindowPoints(CWnd* to, LPPOINT points, UINT count) const;
    void MapWindowPoints(CWnd* to, LPRECT rect) const;
    BOOL ShowWindow(int cmdShow);
    // For a hidden top-level window that shows later, made while its maker waits for something
    // else: its window-system window, its backing store (sized, its pages mapped) and the
    // arrow cursor's images are made now, so that its first show finds them there. Nothing
    // shows. (A CWaitCursor while no window is on show sets nothing over it.)
    void PrepareFirstShow();
    BOOL IsWindowVisible() const;
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;
    BOOL IsIconic() const;
    BOOL IsZoomed() const;
    void CenterWindow(CWnd* alternateOwner = nullptr);
    void BringWindowToTop();
    BOOL SetForegroundWindow();
    CWnd* SetActiveWindow();

    // Hierarchy
    CWnd* GetParent() const;
    CWnd* SetParent(CWnd* newParent);
    CWnd* GetOwner() const { return GetParent(); }
    CWnd* GetTopLevelParent() const;
    CWnd* GetParentFrame() const { return GetTopLevelParent(); }
    BOOL IsChild(const CWnd* wnd) const;
    CWnd* GetWindow(UINT cmd) const;
    CWnd* GetDlgItem(int id) const;
    int GetDlgCtrlID() const;
    int SetDlgCtrlID(int id);
    void GetClassName(CString& name) const;

    // Style and text
    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);
    void SetWindowText(LPCWSTR text);
    int GetWindowText(LPWSTR text, int maxCount) const;
    void GetWindowText(CString& text) const;
    int GetWindowTextLength() const;
    void SetFont(CFont* font, BOOL redraw = TRUE); // WM_SETFONT
    CFont* GetFont() const;                        // WM_GETFONT
    void SetRedraw(BOOL redraw = TRUE);

    // Painting. The client area is kept in a raster surface: InvalidateRect marks it,
    // WM_PAINT redraws the marked region, and drawing through a client DC shows at once.
    CDC* BeginPaint(LPPAINTSTRUCT ps);
    void EndPaint(LPPAINTSTRUCT ps);
    CDC* GetDC();
    CDC* GetWindowDC() { return GetDC(); }
    int ReleaseDC(CDC* dc);
    void Invalidate(BOOL erase = TRUE);
    void InvalidateRect(LPCRECT rect, BOOL erase = TRUE); // null: the whole client area
    void ValidateRect(LPCRECT rect);
    BOOL GetUpdateRect(LPRECT rect, BOOL erase = FALSE);
    void UpdateWindow();
    BOOL RedrawWindow(LPCRECT rect = nullptr, void* region = nullptr,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    // Moves the pixels of rect (null: the client area) clipped to clipRect; the strips left
    // uncovered become invalid.
    void ScrollWindow(int dx, int dy, LPCRECT rect = nullptr, LPCRECT clipRect = nullptr);

    // Scroll bars (SB_HORZ, SB_VERT, SB_BOTH). Windows created with WS_VSCROLL / WS_HSCROLL
    // own the bars; the scroll state exists for every window. When GetScrollBarCtrl names a
    // control for a bar, these calls go to that control.
    BOOL SetScrollInfo(int bar, LPSCROLLINFO info, BOOL redraw = TRUE);
    BOOL GetScrollInfo(int bar, LPSCROLLINFO info, UINT mask = SIF_ALL) const;
    int GetScrollPos(int bar) const;
    int SetScrollPos(int bar, int pos, BOOL redraw = TRUE);
    void SetScrollRange(int bar, int minPos, int maxPos, BOOL redraw = TRUE);
    void GetScrollRange(int bar, LPINT minPos, LPINT maxPos) const;
    int GetScrollLimit(int bar) const;
    void ShowScrollBar(UINT bar, BOOL show = TRUE);
    BOOL EnableScrollBar(int sbFlags, UINT arrowFlags = ESB_ENABLE_BOTH);
    virtual CScrollBar* GetScrollBarCtrl(int bar) const;

    // Timers, focus, capture
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse, void* timerProc = nullptr);
    BOOL KillTimer(UINT_PTR id);
    CWnd* SetFocus();
    static CWnd* GetFocus();
    CWnd* SetCapture();
    static CWnd* GetCapture();

    // Caret (one per application, owned by the window that created it)
    void CreateCaret(CBitmap* bitmap);
    void CreateSolidCaret(int width, int height);
    void CreateGrayCaret(int width, int height);
    void ShowCaret();
    void HideCaret();
    static void SetCaretPos(POINT point);
    static CPoint GetCaretPos();

    // A message box owned by this window (see platform/window/msgbox.h).
    int MessageBox(LPCWSTR text, LPCWSTR caption = nullptr, UINT type = MB_OK);
    static int MessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);

protected:
    std::unique_ptr<QvWndData> m_d;
};

// Waits on the user-interface thread for a worker's end while answering the messages the worker
// sends to windows (as MsgWaitForMultipleObjects lets a Windows program do), so that a worker
// that still reports to a window, one that has gone included, ends instead of waiting for ever
// on a thread that waits for it. Nothing else is delivered meanwhile: no input, no posted
// message, no timer. On another thread it is a plain wait. WAIT_OBJECT_0 or WAIT_FAILED.
DWORD WaitForWorkerEnd(HANDLE thread);

// The desktop window stands for "no parent" in code that asks for one.
CWnd* GetDesktopWindow();

// Window classes
ATOM RegisterClassW(const WNDCLASSW* wc);
BOOL GetClassInfoW(HINSTANCE instance, LPCWSTR className, WNDCLASSW* wc);
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);
BOOL AfxRegisterClass(WNDCLASSW* wc);
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
#define RegisterClass RegisterClassW
#define GetClassInfo GetClassInfoW

// Handle forms of the window calls
HWND GetParent(HWND hwnd);
HWND GetFocus();
HWND SetFocus(HWND hwnd);
HWND GetCapture();
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetForegroundWindow();
BOOL SetForegroundWindow(HWND hwnd);
BOOL DestroyWindow(HWND hwnd);
BOOL ShowWindow(HWND hwnd, int cmdShow);
BOOL IsWindowVisible(HWND hwnd);
BOOL IsWindowEnabled(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable);
// Handles the messages and events waiting for the user-interface thread (painting, timers,
// input to enabled windows, posted messages) and returns: as a PeekMessage/DispatchMessage
// loop lets a long command on that thread keep its progress window alive. UI thread only.
void PumpWaitingMessages();
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL UpdateWindow(HWND hwnd);
BOOL GetClientRect(HWND hwnd, LPRECT rect);
BOOL GetWindowRect(HWND hwnd, LPRECT rect);
BOOL ClientToScreen(HWND hwnd, LPPOINT point);
BOOL ScreenToClient(HWND hwnd, LPPOINT point);
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count);
int GetDlgCtrlID(HWND hwnd);
HWND GetDlgItem(HWND hwnd, int id);
LONG GetWindowLongW(HWND hwnd, int index);
LONG SetWindowLongW(HWND hwnd, int index, LONG value);
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, void* timerProc);
BOOL KillTimer(HWND hwnd, UINT_PTR id);
BOOL SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL redraw);
BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info);
BOOL IsChild(HWND parent, HWND hwnd);
HWND WindowFromPoint(POINT screenPoint);
