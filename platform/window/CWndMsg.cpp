// CWnd message tables: OnWndMsg dispatches to the handlers, DefWindowProc does the defaults.
#include <QWidget>

#include "platform/window/CDC.h"
#include "platform/window/CScrollBar.h"
#include "platform/window/CWnd.h"
#include "platform/window/cursor.h"
#include "platform/window/qt/QvWndData.h"

namespace {

CScrollBar* BarFrom(LPARAM lp) {
    return dynamic_cast<CScrollBar*>(CWnd::FromHandle(reinterpret_cast<HWND>(lp)));
}
CWnd* WndFrom(WPARAM wp) {
    return CWnd::FromHandle(reinterpret_cast<HWND>(wp));
}

bool InputMsg(CWnd* w, UINT msg, WPARAM wp, LPARAM lp, LRESULT* r) {
    UINT rep = LOWORD(lp), flags = HIWORD(lp);
    CPoint pt(lp);
    switch (msg) {
    case WM_KEYDOWN:
        w->OnKeyDown(UINT(wp), rep, flags);
        return true;
    case WM_KEYUP:
        w->OnKeyUp(UINT(wp), rep, flags);
        return true;
    case WM_SYSKEYDOWN:
        w->OnSysKeyDown(UINT(wp), rep, flags);
        return true;
    case WM_SYSKEYUP:
        w->OnSysKeyUp(UINT(wp), rep, flags);
        return true;
    case WM_CHAR:
        w->OnChar(UINT(wp), rep, flags);
        return true;
    case WM_SYSCHAR:
        w->OnSysChar(UINT(wp), rep, flags);
        return true;
    case WM_GETDLGCODE:
        *r = LRESULT(w->OnGetDlgCode());
        return true;
    case WM_LBUTTONDOWN:
        w->OnLButtonDown(UINT(wp), pt);
        return true;
    case WM_LBUTTONUP:
        w->OnLButtonUp(UINT(wp), pt);
        return true;
    case WM_LBUTTONDBLCLK:
        w->OnLButtonDblClk(UINT(wp), pt);
        return true;
    case WM_RBUTTONDOWN:
        w->OnRButtonDown(UINT(wp), pt);
        return true;
    case WM_RBUTTONUP:
        w->OnRButtonUp(UINT(wp), pt);
        return true;
    case WM_RBUTTONDBLCLK:
        w->OnRButtonDblClk(UINT(wp), pt);
        return true;
    case WM_MBUTTONDOWN:
        w->OnMButtonDown(UINT(wp), pt);
        return true;
    case WM_MBUTTONUP:
        w->OnMButtonUp(UINT(wp), pt);
        return true;
    case WM_MOUSEMOVE:
        w->OnMouseMove(UINT(wp), pt);
        return true;
    case WM_MOUSEWHEEL:
        *r = w->OnMouseWheel(LOWORD(wp), short(HIWORD(wp)), pt);
        return true;
    case WM_MOUSEHWHEEL:
        w->OnMouseHWheel(LOWORD(wp), short(HIWORD(wp)), pt);
        return true;
    case WM_SETCURSOR:
        *r = w->OnSetCursor(WndFrom(wp), LOWORD(lp), HIWORD(lp));
        return true;
    case WM_CAPTURECHANGED:
        w->OnCaptureChanged(CWnd::FromHandle(reinterpret_cast<HWND>(lp)));
        return true;
    case WM_CONTEXTMENU:
        w->OnContextMenu(WndFrom(wp), pt);
        return true;
    case WM_HSCROLL:
        w->OnHScroll(LOWORD(wp), HIWORD(wp), BarFrom(lp));
        return true;
    case WM_VSCROLL:
        w->OnVScroll(LOWORD(wp), HIWORD(wp), BarFrom(lp));
        return true;
    default:
        return false;
    }
}

bool WindowMsg(CWnd* w, UINT msg, WPARAM wp, LPARAM lp, LRESULT* r) {
    switch (msg) {
    case WM_CREATE:
        *r = w->OnCreate(reinterpret_cast<LPCREATESTRUCT>(lp));
        return true;
    case WM_DESTROY:
        w->OnDestroy();
        return true;
    case WM_NCDESTROY:
        w->OnNcDestroy();
        return true;
    case WM_PAINT:
        w->OnPaint();
        return true;
    case WM_ERASEBKGND:
        *r = w->OnEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(wp)));
        return true;
    case WM_SIZE:
        w->OnSize(UINT(wp), LOWORD(lp), HIWORD(lp));
        return true;
    case WM_MOVE:
        w->OnMove(short(LOWORD(lp)), short(HIWORD(lp)));
        return true;
    case WM_SHOWWINDOW:
        w->OnShowWindow(BOOL(wp), UINT(lp));
        return true;
    case WM_CLOSE:
        w->OnClose();
        return true;
    case WM_TIMER:
        w->OnTimer(UINT_PTR(wp));
        return true;
    case WM_SETFOCUS:
        w->OnSetFocus(WndFrom(wp));
        return true;
    case WM_KILLFOCUS:
        w->OnKillFocus(WndFrom(wp));
        return true;
    case WM_ACTIVATE:
        w->OnActivate(LOWORD(wp), CWnd::FromHandle(reinterpret_cast<HWND>(lp)), HIWORD(wp));
        return true;
    case WM_ENABLE:
        w->OnEnable(BOOL(wp));
        return true;
    case WM_COMMAND:
        if (!w->OnCommand(wp, lp))
            return false;
        *r = 0;
        return true;
    case WM_NOTIFY:
        return w->OnNotify(wp, lp, r) != FALSE;
    default:
        return false;
    }
}

} // namespace

BOOL CWnd::OnWndMsg(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
    LRESULT r = 0;
    bool handled = InputMsg(this, msg, wp, lp, &r) || WindowMsg(this, msg, wp, lp, &r);
    if (handled && result)
        *result = r;
    return handled ? TRUE : FALSE;
}

// ---- default processing ------------------------------------------------------------------

void qvwnd::SetTitle(QWidget* window, const CString& text) {
    QString title = QString::fromUtf16(text.GetString(), text.GetLength());
    title.replace(QLatin1String("[*]"), QLatin1String("[*][*]")); // Qt shows "[*][*]" as "[*]"
    window->setWindowTitle(title);
}

namespace {

LRESULT TextDefaults(CWnd* w, QvWndData* d, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_SETTEXT:
        d->text = CString(reinterpret_cast<LPCWSTR>(lp));
        if (d->outer && !(d->style & WS_CHILD))
            qvwnd::SetTitle(d->outer, d->text);
        return TRUE;
    case WM_GETTEXT: {
        auto* buf = reinterpret_cast<LPWSTR>(lp);
        int max = int(wp);
        if (!buf || max <= 0)
            return 0;
        int n = std::min(max - 1, d->text.GetLength());
        std::copy(d->text.GetString(), d->text.GetString() + n, buf);
        buf[n] = 0;
        return n;
    }
    case WM_GETTEXTLENGTH:
        return d->text.GetLength();
    case WM_SETFONT:
        d->font = reinterpret_cast<HFONT>(wp);
        if (LOWORD(lp))
            w->Invalidate();
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(d->font);
    default:
        return 0;
    }
}

LRESULT ParentOr(CWnd* w, UINT msg, WPARAM wp, LPARAM lp, LRESULT otherwise) {
    CWnd* parent = (w->GetStyle() & WS_CHILD) ? w->GetParent() : nullptr;
    return parent ? parent->SendMessage(msg, wp, lp) : otherwise;
}

} // namespace

LRESULT CWnd::DefWindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    qvwnd::MarkDefaultReached(this, msg);
    QvWndData* d = m_d.get();
    switch (msg) {
    case WM_CLOSE:
        DestroyWindow();
        return 0;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
    case WM_CONTEXTMENU:
        return ParentOr(this, msg, wp, lp, 0);
    case WM_MOUSEACTIVATE:
        return ParentOr(this, msg, wp, lp, 1 /* MA_ACTIVATE */);
    case WM_SETCURSOR:
        if (ParentOr(this, msg, wp, lp, FALSE))
            return TRUE;
        if (LOWORD(lp) == HTCLIENT && d->custom) {
            ::SetCursor(d->classCursor ? d->classCursor : LoadCursorW(nullptr, IDC_ARROW));
            return TRUE;
        }
        return FALSE;
    case WM_RBUTTONUP: {
        CPoint pt(lp);
        ClientToScreen(&pt);
        SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(m_hWnd), MAKELPARAM(pt.x, pt.y));
        return 0;
    }
    case WM_ERASEBKGND:
        if (CDC* dc = CDC::FromHandle(reinterpret_cast<HDC>(wp)); dc && d->custom) {
            CRect rc;
            GetClientRect(&rc);
            COLORREF keep = dc->GetBkColor();
            dc->FillSolidRect(&rc, RGB(255, 255, 255));
            dc->SetBkColor(keep);
            return 1;
        }
        return 0;
    case WM_PAINT:
        if (d->custom) {
            PAINTSTRUCT ps;
            BeginPaint(&ps);
            EndPaint(&ps);
        }
        return 0;
    case WM_IME_CHAR:
        return SendMessage(WM_CHAR, wp, lp);
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
    case WM_SETFONT:
    case WM_GETFONT:
        return TextDefaults(this, d, msg, wp, lp);
    default:
        return 0;
    }
}

// ---- handlers: default processing -------------------------------------------------------

int CWnd::OnCreate(LPCREATESTRUCT) {
    return int(Default());
}
void CWnd::OnDestroy() {
    Default();
}
void CWnd::OnNcDestroy() {
    Default();
}
void CWnd::OnPaint() {
    Default();
}
BOOL CWnd::OnEraseBkgnd(CDC*) {
    return BOOL(Default());
}
void CWnd::OnSize(UINT, int, int) {
    Default();
}
void CWnd::OnMove(int, int) {
    Default();
}
void CWnd::OnShowWindow(BOOL, UINT) {
    Default();
}
void CWnd::OnClose() {
    Default();
}
void CWnd::OnKeyDown(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnKeyUp(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnSysKeyDown(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnSysKeyUp(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnChar(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnSysChar(UINT, UINT, UINT) {
    Default();
}
UINT CWnd::OnGetDlgCode() {
    return UINT(Default());
}
void CWnd::OnLButtonDown(UINT, CPoint) {
    Default();
}
void CWnd::OnLButtonUp(UINT, CPoint) {
    Default();
}
void CWnd::OnLButtonDblClk(UINT, CPoint) {
    Default();
}
void CWnd::OnRButtonDown(UINT, CPoint) {
    Default();
}
void CWnd::OnRButtonUp(UINT, CPoint) {
    Default();
}
void CWnd::OnRButtonDblClk(UINT, CPoint) {
    Default();
}
void CWnd::OnMButtonDown(UINT, CPoint) {
    Default();
}
void CWnd::OnMButtonUp(UINT, CPoint) {
    Default();
}
void CWnd::OnMouseMove(UINT, CPoint) {
    Default();
}
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) {
    return BOOL(Default());
}
void CWnd::OnMouseHWheel(UINT, short, CPoint) {
    Default();
}
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) {
    return BOOL(Default());
}
void CWnd::OnCaptureChanged(CWnd*) {
    Default();
}
void CWnd::OnContextMenu(CWnd*, CPoint) {
    Default();
}
void CWnd::OnTimer(UINT_PTR) {
    Default();
}
void CWnd::OnSetFocus(CWnd*) {
    Default();
}
void CWnd::OnKillFocus(CWnd*) {
    Default();
}
void CWnd::OnActivate(UINT, CWnd*, BOOL) {
    Default();
}
void CWnd::OnEnable(BOOL) {
    Default();
}
void CWnd::OnHScroll(UINT, UINT, CScrollBar*) {
    Default();
}
void CWnd::OnVScroll(UINT, UINT, CScrollBar*) {
    Default();
}
