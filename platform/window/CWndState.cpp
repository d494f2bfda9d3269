// CWnd geometry, hierarchy, style, text, visibility, timers, focus and capture.
#include <QApplication>
#include <QBackingStore>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTimerEvent>
#include <QWindow>
#include <algorithm>

#include "platform/base/memmap.h"
#include "platform/window/CWnd.h"
#include "platform/window/msgbox.h"
#include "platform/window/placement.h"
#include "platform/window/sysmetrics.h"
#include "platform/window/qt/QvGdi.h"
#include "platform/window/qt/QvHost.h"

namespace {

HWND g_capture = nullptr;

QPoint ToScreen(const CWnd* w, QPoint p) {
    QWidget* c = w->GetClientWidget();
    return c ? c->mapToGlobal(p) : p;
}

QPoint FromScreen(const CWnd* w, QPoint p) {
    QWidget* c = w->GetClientWidget();
    return c ? c->mapFromGlobal(p) : p;
}

// A modeless dialog stays above its owner, as on Windows: the window manager is told whose
// window it is before it is shown (it would otherwise go behind the main window at the first
// click into that window). The dialog layer makes such windows of the Dialog kind.
void KeepAboveOwner(QWidget* w, HWND ownerHandle) {
    CWnd* owner = ownerHandle ? qvwnd::Lookup(ownerHandle) : nullptr;
    QWidget* top = owner && owner->GetWidget() ? owner->GetWidget()->window() : nullptr;
    if (!top || top == w || w->windowType() != Qt::Dialog)
        return;
    w->winId();
    top->winId();
    QWindow* window = w->windowHandle();
    if (window && top->windowHandle() && window->transientParent() != top->windowHandle())
        window->setTransientParent(top->windowHandle());
}

// A window just shown gets its first paint once the window manager has mapped it. Its backing
// store is sized and its pages mapped now, in one call, while the window manager works: the
// first paint then writes into memory already there instead of faulting it in page by page
// (about 700 faults for a window of a million pixels, a third of the first paint's time).
void MapBackingStoreAhead(QWidget* window) {
    // Only where sizing the backing store makes its image (the X11 one and the offscreen
    // one): elsewhere the paint device exists only inside a paint (a Wayland buffer is taken
    // in beginPaint).
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("xcb") && platform != QLatin1String("offscreen"))
        return;
    QBackingStore* store = window->backingStore();
    if (!store || window->size().isEmpty())
        return;
    if (store->size() != window->size())
        store->resize(window->size());
    // constBits: bits() could detach the image from the memory the window system shows.
    if (const auto* image = dynamic_cast<const QImage*>(store->paintDevice()))
        PrefaultForWrite(const_cast<uchar*>(image->constBits()), size_t(image->sizeInBytes()));
}

} // namespace

// ---- geometry ----------------------------------------------------------------------------

void CWnd::GetClientRect(LPRECT rect) const {
    if (!rect)
        return;
    QWidget* c = m_d->client;
    *rect = RECT{0, 0, c ? c->width() : 0, c ? c->height() : 0};
}

void CWnd::GetWindowRect(LPRECT rect) const {
    QWidget* w = m_d->outer;
    if (!rect)
        return;
    if (!w) {
        *rect = RECT{0, 0, 0, 0};
        return;
    }
    QPoint tl = w->isWindow() ? w->geometry().topLeft() : w->mapToGlobal(QPoint(0, 0));
    *rect = RECT{tl.x(), tl.y(), tl.x() + w->width(), tl.y() + w->height()};
}

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
    QWidget* w = m_d->outer;
    if (!w)
        return;
    w->setGeometry(x, y, std::max(0, width), std::max(0, height));
    qvwnd::SyncSize(this); // WM_SIZE now, as on Windows, also while hidden
    if (repaint && m_hWnd)
        Invalidate();
}

void CWnd::MoveWindow(LPCRECT rect, BOOL repaint) {
    if (rect)
        MoveWindow(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top,
                   repaint);
}

BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags) {
    QWidget* w = m_d->outer;
    if (!w)
        return FALSE;
    QRect g = w->geometry();
    if (!(flags & SWP_NOMOVE))
        g.moveTo(x, y);
    if (!(flags & SWP_NOSIZE))
        g.setSize(QSize(std::max(0, cx), std::max(0, cy)));
    w->setGeometry(g);
    qvwnd::SyncSize(this);
    if (!m_hWnd)
        return FALSE;
    if (!(flags & SWP_NOZORDER)) {
        if (insertAfter == reinterpret_cast<const CWnd*>(HWND_BOTTOM))
            w->lower();
        else if (!insertAfter || insertAfter == reinterpret_cast<const CWnd*>(HWND_TOP))
            w->raise();
    }
    if (flags & SWP_SHOWWINDOW)
        ShowWindow(SW_SHOW);
    if (flags & SWP_HIDEWINDOW)
        ShowWindow(SW_HIDE);
    return TRUE;
}

void CWnd::ClientToScreen(LPPOINT point) const {
    if (point) {
        QPoint p = ToScreen(this, QPoint(point->x, point->y));
        *point = POINT{p.x(), p.y()};
    }
}

void CWnd::ClientToScreen(LPRECT rect) const {
    if (rect) {
        ClientToScreen(reinterpret_cast<LPPOINT>(&rect->left));
        ClientToScreen(reinterpret_cast<LPPOINT>(&rect->right));
    }
}

void CWnd::ScreenToClient(LPPOINT point) const {
    if (point) {
        QPoint p = FromScreen(this, QPoint(point->x, point->y));
        *point = POINT{p.x(), p.y()};
    }
}

void CWnd::ScreenToClient(LPRECT rect) const {
    if (rect) {
        ScreenToClient(reinterpret_cast<LPPOINT>(&rect->left));
        ScreenToClient(reinterpret_cast<LPPOINT>(&rect->right));
    }
}

void CWnd::MapWindowPoints(CWnd* to, LPPOINT points, UINT count) const {
    for (UINT i = 0; points && i < count; ++i) {
        ClientToScreen(&points[i]);
        if (to)
            to->ScreenToClient(&points[i]);
    }
}

void CWnd::MapWindowPoints(CWnd* to, LPRECT rect) const {
    if (rect)
        MapWindowPoints(to, reinterpret_cast<LPPOINT>(rect), 2);
}

// ---- visibility and state ----------------------------------------------------------------

BOOL CWnd::ShowWindow(int cmdShow) {
    QWidget* w = m_d->outer;
    if (!w)
        return FALSE;
    BOOL wasVisible = (m_d->style & WS_VISIBLE) ? TRUE : FALSE;
    bool show = cmdShow != SW_HIDE;
    if (show != bool(wasVisible))
        SendMessage(WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    if (!m_hWnd)
        return wasVisible;
    if (show)
        m_d->style |= WS_VISIBLE;
    else
        m_d->style &= ~WS_VISIBLE;
    if (show && w->isWindow())
        KeepAboveOwner(w, m_d->parent);
    switch (cmdShow) {
    case SW_HIDE:
        w->hide();
        break;
    case SW_MAXIMIZE:
        w->showMaximized();
        break;
    case SW_MINIMIZE:
        w->showMinimized();
        break;
    case SW_RESTORE:
        w->showNormal();
        break;
    default:
        // A top-level window made with WS_MAXIMIZE shows maximised the first time.
        if (!wasVisible && w->isWindow() && (m_d->style & WS_MAXIMIZE)) {
            w->showMaximized();
        } else {
            w->show();
            // A maximised window's size is the window manager's to give: only a window shown
            // at its own size knows what its first paint will need.
            if (!wasVisible && w->isWindow())
                MapBackingStoreAhead(w);
        }
        break;
    }
    if (show && w->isWindow() && cmdShow != SW_SHOWNA && cmdShow != SW_SHOWNOACTIVATE) {
        if (QGuiApplication::platformName() != QLatin1String("offscreen"))
            w->raise(); // the offscreen platform has no stacking order
        w->activateWindow();
    }
    return wasVisible;
}

void CWnd::PrepareFirstShow() {
    QWidget* w = m_d->outer;
    if (!m_hWnd || !w || !w->isWindow() || w->isVisible())
        return;
    w->winId(); // made, not mapped
    if (!(m_d->style & WS_MAXIMIZE)) // a maximised window's size is the window manager's
        MapBackingStoreAhead(w);
    // Qt reads the cursor theme and makes the arrow's images for the window system the first
    // time a window takes a cursor: at the show, unless it is done here.
    w->setCursor(Qt::ArrowCursor);
    w->unsetCursor();
}

BOOL CWnd::IsWindowVisible() const {
    QWidget* w = m_d->outer;
    return w && w->isVisible() ? TRUE : FALSE;
}

BOOL CWnd::EnableWindow(BOOL enable) {
    QWidget* w = m_d->outer;
    BOOL wasDisabled = (m_d->style & WS_DISABLED) ? TRUE : FALSE;
    if (!w)
        return wasDisabled;
    if (enable)
        m_d->style &= ~WS_DISABLED;
    else
        m_d->style |= WS_DISABLED;
    if (bool(enable) != w->isEnabled()) {
        w->setEnabled(enable != FALSE);
        SendMessage(WM_ENABLE, enable ? TRUE : FALSE, 0);
    }
    return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const {
    QWidget* w = m_d->outer;
    return w && w->isEnabled() ? TRUE : FALSE;
}

BOOL CWnd::IsIconic() const {
    return m_d->outer && m_d->outer->isMinimized() ? TRUE : FALSE;
}
BOOL CWnd::IsZoomed() const {
    return m_d->outer && m_d->outer->isMaximized() ? TRUE : FALSE;
}

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement) {
    CWnd* wnd = CWnd::FromHandle(hwnd);
    QWidget* w = wnd ? wnd->GetWidget() : nullptr;
    if (!w || !placement)
        return FALSE;
    *placement = WINDOWPLACEMENT{};
    placement->length = sizeof(WINDOWPLACEMENT);
    placement->showCmd = w->isMaximized()   ? SW_SHOWMAXIMIZED
                         : w->isMinimized() ? SW_SHOWMINIMIZED
                                            : SW_SHOWNORMAL;
    // Qt keeps the normal geometry of a top-level window while it is maximised or minimised;
    // before the first change of state it is the geometry itself.
    QRect normal = w->isWindow() ? w->normalGeometry() : QRect();
    if (normal.isEmpty() || placement->showCmd == SW_SHOWNORMAL) {
        RECT now;
        wnd->GetWindowRect(&now);
        placement->rcNormalPosition = now;
    } else {
        placement->rcNormalPosition =
            RECT{normal.left(), normal.top(), normal.left() + normal.width(),
                 normal.top() + normal.height()};
    }
    return TRUE;
}

void CWnd::CenterWindow(CWnd* alternateOwner) {
    QWidget* w = m_d->outer;
    if (!w)
        return;
    CWnd* owner = alternateOwner ? alternateOwner : GetParent();
    QRect area;
    if (owner && owner->GetWidget()) {
        QWidget* o = owner->GetWidget();
        area = QRect(o->mapToGlobal(QPoint(0, 0)), o->size());
    } else if (QScreen* s = QGuiApplication::primaryScreen()) {
        area = s->availableGeometry();
    }
    QPoint tl = area.center() - QPoint(w->width() / 2, w->height() / 2);
    if (w->isWindow()) {
        // As on Windows, a window centred over an owner near the screen's edge stays inside
        // the work area, its frame included, its top left first where it is larger.
        RECT at{area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
        RECT work{};
        if (GetWorkAreaAt(at, &work)) {
            QSize frame = w->frameGeometry().size().expandedTo(w->size());
            // Before the window is first shown the window manager has not told its frame yet;
            // the frame then put at tl comes around the window with a caption and edges.
            if (frame == w->size() && !w->isVisible())
                frame += QSize(2 * GetSystemMetrics(SM_CXEDGE),
                               GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYEDGE));
            tl.setX(std::max(int(work.left), std::min(tl.x(), int(work.right) - frame.width())));
            tl.setY(std::max(int(work.top), std::min(tl.y(), int(work.bottom) - frame.height())));
        }
    } else if (w->parentWidget()) {
        tl = w->parentWidget()->mapFromGlobal(tl);
    }
    w->move(tl);
}

void CWnd::BringWindowToTop() {
    if (QWidget* w = m_d->outer)
        w->raise();
}

BOOL CWnd::SetForegroundWindow() {
    QWidget* w = m_d->outer ? m_d->outer->window() : nullptr;
    if (!w)
        return FALSE;
    w->raise();
    w->activateWindow();
    return TRUE;
}

CWnd* CWnd::SetActiveWindow() {
    CWnd* old = CWnd::FromWidget(QApplication::activeWindow());
    SetForegroundWindow();
    return old;
}

// ---- hierarchy ---------------------------------------------------------------------------

CWnd* CWnd::GetParent() const {
    return qvwnd::Lookup(m_d->parent);
}

CWnd* CWnd::SetParent(CWnd* newParent) {
    CWnd* old = GetParent();
    if (old) {
        auto& list = old->GetData()->children;
        list.erase(std::remove(list.begin(), list.end(), m_hWnd), list.end());
    }
    m_d->parent = newParent ? newParent->m_hWnd : nullptr;
    if (newParent)
        newParent->GetData()->children.push_back(m_hWnd);
    if (QWidget* w = m_d->outer) {
        bool visible = w->isVisible();
        w->setParent(newParent && (m_d->style & WS_CHILD) ? newParent->GetClientWidget() : nullptr);
        w->setVisible(visible);
    }
    return old;
}

CWnd* CWnd::GetTopLevelParent() const {
    const CWnd* w = this;
    while (w && (w->GetStyle() & WS_CHILD) && w->GetParent())
        w = w->GetParent();
    return const_cast<CWnd*>(w);
}

BOOL CWnd::IsChild(const CWnd* wnd) const {
    for (const CWnd* w = wnd ? wnd->GetParent() : nullptr; w; w = w->GetParent())
        if (w == this)
            return TRUE;
    return FALSE;
}

CWnd* CWnd::GetWindow(UINT cmd) const {
    switch (cmd) {
    case GW_CHILD:
        return m_d->children.empty() ? nullptr : qvwnd::Lookup(m_d->children.front());
    case GW_OWNER:
        return GetParent();
    case GW_HWNDNEXT:
    case GW_HWNDPREV:
    case GW_HWNDFIRST:
    case GW_HWNDLAST: {
        CWnd* parent = GetParent();
        if (!parent)
            return nullptr;
        const auto& sib = parent->GetData()->children;
        auto it = std::find(sib.begin(), sib.end(), m_hWnd);
        if (it == sib.end() || sib.empty())
            return nullptr;
        if (cmd == GW_HWNDFIRST)
            return qvwnd::Lookup(sib.front());
        if (cmd == GW_HWNDLAST)
            return qvwnd::Lookup(sib.back());
        if (cmd == GW_HWNDNEXT)
            return it + 1 == sib.end() ? nullptr : qvwnd::Lookup(*(it + 1));
        return it == sib.begin() ? nullptr : qvwnd::Lookup(*(it - 1));
    }
    default:
        return nullptr;
    }
}

CWnd* CWnd::GetDlgItem(int id) const {
    for (HWND h : m_d->children)
        if (CWnd* c = qvwnd::Lookup(h); c && c->GetDlgCtrlID() == id)
            return c;
    return nullptr;
}

int CWnd::GetDlgCtrlID() const {
    return int(m_d->id);
}
int CWnd::SetDlgCtrlID(int id) {
    return int(std::exchange(m_d->id, UINT(id)));
}
void CWnd::GetClassName(CString& name) const {
    name = m_d->className;
}

// ---- style and text ----------------------------------------------------------------------

DWORD CWnd::GetStyle() const {
    return m_d->style;
}

DWORD CWnd::GetExStyle() const {
    return m_d->exStyle;
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT) {
    DWORD old = m_d->style;
    m_d->style = (old & ~remove) | add;
    if (m_d->custom && ((old ^ m_d->style) & (WS_BORDER | WS_VSCROLL | WS_HSCROLL)))
        qvwnd::SyncSize(this);
    return old != m_d->style;
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT) {
    DWORD old = m_d->exStyle;
    m_d->exStyle = (old & ~remove) | add;
    if (m_d->custom && ((old ^ m_d->exStyle) & WS_EX_CLIENTEDGE))
        qvwnd::SyncSize(this);
    return old != m_d->exStyle;
}

void CWnd::SetWindowText(LPCWSTR text) {
    SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : u""));
}

int CWnd::GetWindowText(LPWSTR text, int maxCount) const {
    return int(::SendMessage(m_hWnd, WM_GETTEXT, WPARAM(maxCount), reinterpret_cast<LPARAM>(text)));
}

void CWnd::GetWindowText(CString& text) const {
    int n = GetWindowTextLength();
    std::u16string buf(size_t(n) + 1, u'\0');
    int got = GetWindowText(buf.data(), n + 1);
    buf.resize(size_t(std::max(0, got)));
    text = CString(buf);
}

int CWnd::GetWindowTextLength() const {
    return int(::SendMessage(m_hWnd, WM_GETTEXTLENGTH, 0, 0));
}

void CWnd::SetFont(CFont* font, BOOL redraw) {
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font ? font->m_hObject : nullptr),
                MAKELPARAM(redraw, 0));
}

CFont* CWnd::GetFont() const {
    return CFont::FromHandle(reinterpret_cast<HFONT>(::SendMessage(m_hWnd, WM_GETFONT, 0, 0)));
}

void CWnd::SetRedraw(BOOL redraw) {
    if (redraw) {
        m_d->redrawOff = 0;
        if (QWidget* w = m_d->outer)
            w->setUpdatesEnabled(true);
    } else {
        m_d->redrawOff = 1;
        if (QWidget* w = m_d->outer)
            w->setUpdatesEnabled(false);
    }
}

// ---- timers ------------------------------------------------------------------------------

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse, void*) {
    if (!m_hWnd || !m_d->bridge)
        return 0;
    KillTimer(id);
    // Never shorter than a millisecond: a timer of 0 would fire on every pass of the loop. (A
    // floor of 10 ms, Windows' own, would hold up every short timer of the program that long.)
    int qt = m_d->bridge->startTimer(int(std::clamp<UINT>(elapse, 1, 0x7FFFFFFF)));
    if (!qt)
        return 0;
    m_d->timers[id] = qt;
    return id;
}

BOOL CWnd::KillTimer(UINT_PTR id) {
    auto it = m_d->timers.find(id);
    if (it == m_d->timers.end())
        return FALSE;
    if (m_d->bridge)
        m_d->bridge->killTimer(it->second);
    m_d->timers.erase(it);
    return TRUE;
}

void QvWndBridge::timerEvent(QTimerEvent* e) {
    if (!m_wnd)
        return;
    for (const auto& t : m_wnd->GetData()->timers) {
        if (t.second == e->timerId()) {
            qvwnd::Dispatch(m_wnd, WM_TIMER, t.first, 0);
            return;
        }
    }
}

// ---- focus and capture -------------------------------------------------------------------

CWnd* CWnd::SetFocus() {
    CWnd* old = GetFocus();
    QWidget* c = m_d->client;
    if (!c || old == this)
        return old;
    if (QWidget* top = c->window(); top && !top->isActiveWindow() && top->isVisible()) {
        // In an inactive window setFocus only names the widget that the activation focuses;
        // activating first would pass the focus through the window's last focused widget
        // (its WM_SETFOCUS and WM_KILLFOCUS) before it reaches this one.
        c->setFocus(Qt::OtherFocusReason);
        top->activateWindow();
        QApplication::setActiveWindow(top);
    }
    c->setFocus(Qt::OtherFocusReason);
    return old;
}

CWnd* CWnd::GetFocus() {
    return CWnd::FromWidget(QApplication::focusWidget());
}

namespace qvwnd {

void OnFocusChanged(QWidget* oldWidget, QWidget* newWidget) {
    CWnd* oldWnd = CWnd::FromWidget(oldWidget);
    CWnd* newWnd = CWnd::FromWidget(newWidget);
    if (oldWnd == newWnd)
        return;
    HWND oldH = oldWnd ? oldWnd->m_hWnd : nullptr;
    HWND newH = newWnd ? newWnd->m_hWnd : nullptr;
    if (CWnd* w = Lookup(oldH))
        Dispatch(w, WM_KILLFOCUS, reinterpret_cast<WPARAM>(newH), 0);
    if (CWnd* w = Lookup(newH))
        Dispatch(w, WM_SETFOCUS, reinterpret_cast<WPARAM>(oldH), 0);
}

void CaptureOnDestroy(CWnd* wnd) {
    if (g_capture == wnd->m_hWnd)
        g_capture = nullptr;
}

} // namespace qvwnd

CWnd* CWnd::SetCapture() {
    CWnd* old = GetCapture();
    if (old == this)
        return old;
    g_capture = m_hWnd;
    if (old)
        old->SendMessage(WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(m_hWnd));
    return old;
}

CWnd* CWnd::GetCapture() {
    return qvwnd::Lookup(g_capture);
}

BOOL ReleaseCapture() {
    CWnd* old = CWnd::GetCapture();
    g_capture = nullptr;
    if (old)
        old->SendMessage(WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

// ---- handle forms ------------------------------------------------------------------------

CWnd* GetDesktopWindow() {
    return nullptr;
}

HWND GetParent(HWND hwnd) {
    CWnd* w = CWnd::FromHandle(hwnd);
    CWnd* p = w ? w->GetParent() : nullptr;
    return p ? p->m_hWnd : nullptr;
}

HWND GetFocus() {
    CWnd* w = CWnd::GetFocus();
    return w ? w->m_hWnd : nullptr;
}

HWND SetFocus(HWND hwnd) {
    CWnd* w = CWnd::FromHandle(hwnd);
    CWnd* old = w ? w->SetFocus() : CWnd::GetFocus();
    return old ? old->m_hWnd : nullptr;
}

HWND GetCapture() {
    return CWnd::GetCapture() ? g_capture : nullptr;
}

HWND SetCapture(HWND hwnd) {
    CWnd* w = CWnd::FromHandle(hwnd);
    CWnd* old = w ? w->SetCapture() : nullptr;
    return old ? old->m_hWnd : nullptr;
}

HWND GetForegroundWindow() {
    CWnd* w = CWnd::FromWidget(QApplication::activeWindow());
    return w ? w->m_hWnd : nullptr;
}

BOOL SetForegroundWindow(HWND hwnd) {
    CWnd* w = CWnd::FromHandle(hwnd);
    return w ? w->SetForegroundWindow() : FALSE;
}

BOOL DestroyWindow(HWND hwnd) {
    CWnd* w = CWnd::FromHandle(hwnd);
    return w ? w->DestroyWindow() : FALSE;
}

BOOL ShowWindow(HWND hwnd, int cmdShow) {
    CWnd* w = CWnd::FromHandle(hwnd);
    return w ? w->ShowWindow(cmdShow) : FALSE;
}

BOOL IsWindowVisible(HWND hwnd) {
    CWnd* w = CWnd::FromHandle(hwnd);
    return w ? w->IsWindowVisible() : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd) {
    CWnd* w = CWnd::FromHandle(hwnd);
    return w ? w->IsWindowEnabled() : FALSE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
    CWnd* w = CWnd::FromHandle(hwnd);
    return w ? w->EnableWindow(enable) : FALSE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
    CWnd* w = CWnd::FromHandle(hwnd);
    if (!w)
        return FALSE;
    w->GetClientRect(rect);
    return TRUE;
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
    CWnd* w = CWnd::FromHandle(hwnd);
    if (!w)
        return FALSE;
    w->GetWindowRect(rect);
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT point) {
    CWnd* w = CWnd::FromHandle(hwnd);
    if (!w)
        return FALSE;
    w->ClientToScreen(point);
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point) {
    CWnd* w = CWnd::FromHandle(hwnd);
    if (!w)
        return FALSE;
    w->ScreenToClient(point);
    return TRUE;
}

int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
    CWnd* f = CWnd::FromHandle(from);
    CWnd* t = CWnd::FromHandle(to);
    for (UINT i = 0; points && i < count; ++i) {
        if (f)
            f->ClientToScreen(&points[i]);
        if (t)
            t->ScreenToClient(&points[i]);
    }
    return 0;
}

int GetDlgCtrlID(HWND hwnd) {
    CWnd* w = CWnd::FromHandle(hwnd);
    return w ? w->GetDlgCtrlID() : 0;
}

HWND GetDlgItem(HWND hwnd, int id) {
    CWnd* w = CWnd::FromHandle(hwnd);
    CWnd* c = w ? w->GetDlgItem(id) : nullptr;
    return c ? c->m_hWnd : nullptr;
}

LONG GetWindowLongW(HWND hwnd, int index) {
    CWnd* w = CWnd::FromHandle(hwnd);
    if (!w)
        return 0;
    switch (index) {
    case GWL_STYLE:
        return LONG(w->GetStyle());
    case GWL_EXSTYLE:
        return LONG(w->GetExStyle());
    case GWL_ID:
        return w->GetDlgCtrlID();
    default:
        return 0;
    }
}

LONG SetWindowLongW(HWND hwnd, int index, LONG value) {
    CWnd* w = CWnd::FromHandle(hwnd);
    if (!w)
        return 0;
    LONG old = GetWindowLongW(hwnd, index);
    switch (index) {
    case GWL_STYLE:
        w->ModifyStyle(DWORD(old), DWORD(value));
        break;
    case GWL_EXSTYLE:
        w->ModifyStyleEx(DWORD(old), DWORD(value));
        break;
    case GWL_ID:
        w->SetDlgCtrlID(value);
        break;
    default:
        return 0;
    }
    return old;
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, void* proc) {
    CWnd* w = CWnd::FromHandle(hwnd);
    return w ? w->SetTimer(id, elapse, proc) : 0;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    CWnd* w = CWnd::FromHandle(hwnd);
    return w ? w->KillTimer(id) : FALSE;
}

BOOL IsChild(HWND parent, HWND hwnd) {
    CWnd* p = CWnd::FromHandle(parent);
    return p ? p->IsChild(CWnd::FromHandle(hwnd)) : FALSE;
}

HWND WindowFromPoint(POINT pt) {
    CWnd* w = CWnd::FromWidget(QApplication::widgetAt(QPoint(pt.x, pt.y)));
    return w ? w->m_hWnd : nullptr;
}

int CWnd::MessageBox(LPCWSTR text, LPCWSTR caption, UINT type) {
    return MessageBoxW(m_hWnd, text, caption ? caption : AfxGetAppTitle().GetString(), type);
}

int CWnd::MessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    return MessageBoxW(owner, text, caption, type);
}
