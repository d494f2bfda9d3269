// Painting: the client surface, invalidation, WM_PAINT, paint and client DCs, ScrollWindow.
#include <QPaintEvent>
#include <QPainter>
#include <unordered_map>

#include "platform/window/CDC.h"
#include "platform/window/CWnd.h"
#include "platform/window/qt/QvGdi.h"
#include "platform/window/qt/QvHost.h"

namespace {

QRect ClientQRect(const CWnd* w) {
    QWidget* c = w->GetClientWidget();
    return c ? QRect(QPoint(0, 0), c->size()) : QRect();
}

void SetupPaintDC(CDC* dc, CWnd* w, PAINTSTRUCT* ps) {
    QvWndData* d = w->GetData();
    QRegion region = d->inPaint ? d->paintRegion : d->invalid;
    if (!d->inPaint) {
        d->invalid = QRegion();
        d->paintRegion = region; // shown by EndPaint
    }
    if (d->custom)
        qvwnd::ClientSurface(w);
    QvDCData* dd = dc->GetData();
    dd->kind = QvDCData::Kind::Paint;
    dd->wnd = w;
    dd->surface = d->surface;
    dd->hasBaseClip = true;
    dd->baseClip = region;
    bool erase = d->erase;
    d->erase = false;
    if (erase && w->SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc->m_hDC), 0))
        erase = false;
    if (ps) {
        *ps = PAINTSTRUCT{};
        ps->hdc = dc->m_hDC;
        ps->fErase = erase ? TRUE : FALSE;
        ps->rcPaint = QvToRect(region.boundingRect());
    }
}

void FinishPaintDC(CDC* dc, CWnd* w) {
    QvWndData* d = w->GetData();
    if (!d->inPaint && w->m_hWnd && d->client) {
        d->surfaceOnly |= d->paintRegion;
        d->client->update(d->paintRegion);
        d->paintRegion = QRegion();
    }
    dc->DeleteDC();
}

// Shows what a client DC drew, without a WM_PAINT.
void FlushClientDC(CDC* dc, CWnd* w) {
    QvDCData* dd = dc->GetData();
    if (dd->drew && w && w->m_hWnd && w->GetData()->client) {
        QvWndData* d = w->GetData();
        QRegion shown = QRegion(ClientQRect(w)) - d->invalid;
        d->surfaceOnly |= shown;
        d->client->update(shown);
    }
    dc->DeleteDC();
}

std::unordered_map<HDC, CDC*>& PaintDCs() {
    static auto* map = new std::unordered_map<HDC, CDC*>;
    return *map;
}

} // namespace

namespace qvwnd {

QvSurface* ClientSurface(CWnd* wnd) {
    QvWndData* d = wnd->GetData();
    if (!d->surface)
        d->surface = std::make_shared<QvSurface>();
    QSize size = ClientQRect(wnd).size().expandedTo(QSize(1, 1));
    QvSurface* s = d->surface.get();
    if (s->image.size() != size) {
        s->End();
        // What the old surface held stays; the rest is blank until drawn or read.
        QImage img = QvNewImage(size);
        const QRegion kept = (QRegion(s->image.rect()) - s->blank) & img.rect();
        if (!kept.isEmpty()) {
            QPainter p(&img);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.setClipRegion(kept);
            p.drawImage(0, 0, s->image);
        }
        s->blank = QRegion(img.rect()) - kept;
        s->image = std::move(img);
    }
    return s;
}

const QImage* SurfaceImage(CWnd* wnd) {
    QvWndData* d = wnd ? wnd->GetData() : nullptr;
    if (!d || !d->surface)
        return nullptr;
    d->surface->Settle();
    return &d->surface->image;
}

} // namespace qvwnd

namespace qvwnd {

// Sends WM_PAINT for a region now; answers false when the window went meanwhile.
bool PaintNow(CWnd* w, const QRegion& region) {
    QvWndData* d = w->GetData();
    if (region.isEmpty() || d->redrawOff || d->inPaint)
        return true;
    ClientSurface(w);
    d->inPaint = true;
    d->paintRegion = region;
    HWND h = w->m_hWnd;
    Dispatch(w, WM_PAINT, 0, 0);
    if (Lookup(h) != w)
        return false;
    d->inPaint = false;
    d->paintRegion = QRegion();
    return true;
}

} // namespace qvwnd

// The client host shows the surface; regions marked invalid (or newly exposed) are first
// redrawn through WM_PAINT.
void QvHostWidget::paintEvent(QPaintEvent* e) {
    CWnd* w = m_wnd;
    if (!w || !w->m_hWnd) {
        QPainter(this).fillRect(e->rect(), Qt::white);
        return;
    }
    QvWndData* d = w->GetData();
    QvSurface* s = qvwnd::ClientSurface(w);
    QRegion exposed = e->region();
    QRegion app = ((exposed - d->surfaceOnly) | d->invalid) & QRegion(rect());
    d->invalid = QRegion();
    d->surfaceOnly = QRegion();
    if (!qvwnd::PaintNow(w, app))
        return;
    d->surfaceOnly |= app - exposed; // painted now, shown when Qt paints it
    QPainter p(this);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    if (s->blank.isEmpty()) {
        p.drawImage(0, 0, s->image);
    } else {
        // Blank pixels are white on the screen without being written into the surface.
        const QRegion blank = exposed & s->blank;
        p.setClipRegion(exposed - blank);
        p.drawImage(0, 0, s->image);
        p.setClipRegion(blank);
        p.fillRect(blank.boundingRect(), Qt::white);
        p.setClipping(false);
    }
    qvwnd::CaretPaint(w, p);
}

// ---- CWnd painting -----------------------------------------------------------------------

CDC* CWnd::BeginPaint(LPPAINTSTRUCT ps) {
    auto* dc = new CDC;
    SetupPaintDC(dc, this, ps);
    PaintDCs()[dc->m_hDC] = dc;
    return dc;
}

void CWnd::EndPaint(LPPAINTSTRUCT ps) {
    if (!ps)
        return;
    auto it = PaintDCs().find(ps->hdc);
    if (it == PaintDCs().end())
        return;
    CDC* dc = it->second;
    PaintDCs().erase(it);
    FinishPaintDC(dc, this);
    delete dc;
}

CDC* CWnd::GetDC() {
    auto* dc = new CDC;
    QvDCData* dd = dc->GetData();
    dd->kind = QvDCData::Kind::Client;
    dd->wnd = this;
    if (m_d->custom && m_d->client) {
        qvwnd::ClientSurface(this);
        dd->surface = m_d->surface;
    }
    return dc;
}

int CWnd::ReleaseDC(CDC* dc) {
    if (!dc)
        return 0;
    FlushClientDC(dc, this);
    delete dc;
    return 1;
}

CPaintDC::CPaintDC(CWnd* wnd) : m_pWnd(wnd) {
    SetupPaintDC(this, wnd, &m_ps);
}
CPaintDC::~CPaintDC() {
    FinishPaintDC(this, m_pWnd);
}

CClientDC::CClientDC(CWnd* wnd) : m_pWnd(wnd) {
    QvDCData* dd = GetData();
    dd->kind = QvDCData::Kind::Client;
    dd->wnd = wnd;
    if (wnd && wnd->GetData()->custom && wnd->GetClientWidget()) {
        qvwnd::ClientSurface(wnd);
        dd->surface = wnd->GetData()->surface;
    }
}

CClientDC::~CClientDC() {
    FlushClientDC(this, m_pWnd);
}

void CWnd::Invalidate(BOOL erase) {
    InvalidateRect(nullptr, erase);
}

void CWnd::InvalidateRect(LPCRECT rect, BOOL erase) {
    QWidget* c = m_d->client;
    if (!c)
        return;
    QRect r = rect ? QvRect(*rect) & ClientQRect(this) : ClientQRect(this);
    if (r.isEmpty())
        return;
    if (!m_d->custom) {
        c->update(r);
        return;
    }
    m_d->invalid |= r;
    m_d->surfaceOnly -= r;
    if (erase)
        m_d->erase = true;
    c->update(r);
}

void CWnd::ValidateRect(LPCRECT rect) {
    QRect r = rect ? QvRect(*rect) : ClientQRect(this);
    QRegion was = m_d->invalid & r;
    m_d->invalid -= r;
    m_d->surfaceOnly |= was;
}

BOOL CWnd::GetUpdateRect(LPRECT rect, BOOL) {
    QRect b = m_d->invalid.boundingRect();
    if (rect)
        *rect = QvToRect(b);
    return b.isEmpty() ? FALSE : TRUE;
}

namespace {

// WM_PAINT at once for the window's own update region; a window drawn by Qt repaints itself
// (children included) when asked directly, and is left to Qt's next paint as a descendant.
// Returns whether the windows inside w are on show: not when w is hidden or has its redraw off.
bool PaintPendingNow(CWnd* w, QvWndData* d, bool direct) {
    QWidget* c = d->client;
    if (!c || !(d->style & WS_VISIBLE) || !c->isVisible() || d->redrawOff)
        return false;
    if (!d->custom) {
        if (direct)
            c->repaint();
        return true;
    }
    QRegion region = d->invalid & QRegion(ClientQRect(w));
    if (region.isEmpty() || d->inPaint)
        return true; // from inside WM_PAINT the region waits for the next paint
    d->invalid = QRegion();
    if (!qvwnd::PaintNow(w, region))
        return true;
    d->surfaceOnly |= region;
    c->update(region);
    return true;
}

// The same for every child window on show inside w, parents before their children. Owned
// popups and dialogs are top-level windows of their own and paint on their own updates.
void PaintPendingInside(CWnd* w) {
    for (HWND h : std::vector<HWND>(w->GetData()->children)) {
        CWnd* child = qvwnd::Lookup(h);
        if (!child || !(child->GetData()->style & WS_CHILD))
            continue; // went while an earlier child painted, or not a child window
        if (PaintPendingNow(child, child->GetData(), false) && qvwnd::Lookup(h) == child)
            PaintPendingInside(child);
    }
}

} // namespace

// WM_PAINT at once for the update regions of the window and of every window on show inside it,
// as on Windows, whether or not Qt has exposed them yet; Qt shows the surfaces on its next
// paint. So a window shown and updated at once draws while the window manager maps it, and
// Qt's first paint only puts the pixels on the screen. A window that is not on show (it or a
// window it sits in is hidden) is not painted, as on Windows: its region stays invalid and is
// painted once it shows, so a window laid out several times before it is first shown paints once.
void CWnd::UpdateWindow() {
    HWND self = m_hWnd;
    if (PaintPendingNow(this, m_d.get(), true) && self && qvwnd::Lookup(self) == this)
        PaintPendingInside(this);
}

BOOL CWnd::RedrawWindow(LPCRECT rect, void*, UINT flags) {
    if (flags & RDW_INVALIDATE)
        InvalidateRect(rect, (flags & RDW_ERASE) ? TRUE : FALSE);
    if (flags & RDW_VALIDATE)
        ValidateRect(rect);
    if (flags & RDW_ALLCHILDREN)
        for (HWND h : std::vector<HWND>(m_d->children))
            if (CWnd* c = qvwnd::Lookup(h))
                c->RedrawWindow(nullptr, nullptr, flags & ~RDW_UPDATENOW);
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) {
        if (flags & RDW_ALLCHILDREN)
            UpdateWindow();
        else
            PaintPendingNow(this, m_d.get(), true);
    }
    return TRUE;
}

void CWnd::ScrollWindow(int dx, int dy, LPCRECT rect, LPCRECT clipRect) {
    QWidget* c = m_d->client;
    if (!c || !m_d->custom || (dx == 0 && dy == 0))
        return;
    QRect client = ClientQRect(this);
    QRect src = rect ? QvRect(*rect) & client : client;
    QRect clip = clipRect ? QvRect(*clipRect) & client : client;
    QRect dest = src.translated(dx, dy) & clip;
    QvSurface* s = qvwnd::ClientSurface(this);
    s->Settle();
    if (!dest.isEmpty()) {
        QImage part = s->image.copy(dest.translated(-dx, -dy));
        if (QPainter* p = s->Painter()) {
            p->setClipRect(dest); // not setClipping(false): see QvDCData::Begin
            p->setCompositionMode(QPainter::CompositionMode_Source);
            p->drawImage(dest.topLeft(), part);
            s->stateOwner = nullptr;
        }
    }
    // The update region inside the scrolled area moves with the pixels.
    QRegion movedInvalid = (m_d->invalid & src).translated(dx, dy) & clip;
    m_d->invalid = (m_d->invalid - src) | movedInvalid;
    QRegion uncovered = QRegion(src & clip) - QRegion(dest);
    m_d->invalid |= uncovered;
    if (!uncovered.isEmpty())
        m_d->erase = true;
    m_d->surfaceOnly |= QRegion(dest) - m_d->invalid;
    m_d->surfaceOnly -= m_d->invalid;
    c->update(QRegion(dest) | uncovered);
    if (!rect) {
        for (HWND h : m_d->children)
            if (CWnd* child = qvwnd::Lookup(h); child && child->GetWidget())
                child->GetWidget()->move(child->GetWidget()->pos() + QPoint(dx, dy));
    }
}

// ---- handle forms ------------------------------------------------------------------------

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    CWnd* w = CWnd::FromHandle(hwnd);
    if (!w)
        return FALSE;
    w->InvalidateRect(rect, erase);
    return TRUE;
}

BOOL UpdateWindow(HWND hwnd) {
    CWnd* w = CWnd::FromHandle(hwnd);
    if (!w)
        return FALSE;
    w->UpdateWindow();
    return TRUE;
}

HDC GetDC(HWND hwnd) {
    CWnd* w = CWnd::FromHandle(hwnd);
    CDC* dc = w ? w->GetDC() : nullptr;
    return dc ? dc->m_hDC : nullptr;
}

int ReleaseDC(HWND hwnd, HDC h) {
    CWnd* w = CWnd::FromHandle(hwnd);
    CDC* dc = CDC::FromHandle(h);
    return w && dc ? w->ReleaseDC(dc) : 0;
}
