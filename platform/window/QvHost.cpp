// The frame and client widgets of custom windows, and the event bridge of every window.
#include "platform/window/qt/QvHost.h"

#include <QCloseEvent>
#include <QPainter>
#include <QScrollBar>

#include "platform/window/sysmetrics.h"

// ---- frame -------------------------------------------------------------------------------

QvFrameWidget::QvFrameWidget(CWnd* wnd, QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), m_wnd(wnd) {
    setAttribute(Qt::WA_NoSystemBackground, false);
}

// The client edge wins over a plain border. WS_BORDER counts only together with WS_CHILD, so on a
// top-level window it takes no space here.
int QvFrameWidget::BorderWidth() const {
    DWORD ex = m_wnd ? m_wnd->GetExStyle() : 0;
    DWORD style = m_wnd ? m_wnd->GetData()->style : 0;
    if (ex & WS_EX_CLIENTEDGE)
        return 2;
    return (style & WS_BORDER) && (style & WS_CHILD) ? 1 : 0;
}

// Takes the border off first, then the bars, and gives the host what is left. With a 200 x 100
// frame, a border of 2 and a vertical bar 17 wide, the inner area is 196 x 96, the client is 179 x
// 96 at (2, 2) and the bar starts at x = 181.
void QvFrameWidget::Relayout() {
    if (!m_wnd)
        return;
    QvWndData* d = m_wnd->GetData();
    int b = BorderWidth();
    QRect inner = rect().adjusted(b, b, -b, -b);
    bool v = (d->style & WS_VSCROLL) != 0, h = (d->style & WS_HSCROLL) != 0;
    int vw = v ? GetSystemMetrics(SM_CXVSCROLL) : 0;
    int hh = h ? GetSystemMetrics(SM_CYHSCROLL) : 0;
    // A frame smaller than its border and bars gets an empty client, not one of negative size.
    QRect client(inner.left(), inner.top(), std::max(0, inner.width() - vw),
                 std::max(0, inner.height() - hh));
    if (QScrollBar* sb = d->scroll[SB_VERT].bar) {
        // QRect::right() is the last column inside the rectangle, so the bar begins one further;
        // bottom() works the same way below.
        sb->setGeometry(client.right() + 1, client.top(), vw, client.height());
        sb->setVisible(v);
    }
    if (QScrollBar* sb = d->scroll[SB_HORZ].bar) {
        sb->setGeometry(client.left(), client.bottom() + 1, client.width(), hh);
        sb->setVisible(h);
    }
    // Resizing a visible host delivers its resize event at once, so the bridge may send WM_SIZE,
    // and the program's handler may run, before this call returns.
    if (d->host)
        d->host->setGeometry(client);
    update();
}

void QvFrameWidget::resizeEvent(QResizeEvent*) {
    Relayout();
}

void QvFrameWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    int b = BorderWidth();
    if (b > 0) {
        p.setPen(QColor(0x80, 0x80, 0x80));
        // A one-pixel pen draws the right and bottom edges at left + width and top + height, so
        // the size is reduced by one to stay inside the widget. The second ring is inset by one
        // more.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        if (b > 1) {
            p.setPen(QColor(0x40, 0x40, 0x40));
            p.drawRect(rect().adjusted(1, 1, -2, -2));
        }
    }
}

void QvFrameWidget::closeEvent(QCloseEvent* e) {
    e->ignore(); // WM_CLOSE decides; its default processing destroys the window
    // A disabled window takes no input, its title bar's close included: the window manager's
    // close of a frame that a running command disabled would otherwise end the command's
    // document under it. The program's own closes send WM_CLOSE and do not come here.
    if (!isEnabled())
        return;
    // Has to stay the last step, since WM_CLOSE may destroy the window this frame belongs to.
    if (m_wnd && m_wnd->m_hWnd)
        qvwnd::Dispatch(m_wnd, WM_CLOSE, 0, 0);
}

void qvwnd::LayoutFrame(CWnd* wnd) {
    if (QvFrameWidget* f = wnd->GetData()->frame)
        f->Relayout();
}

// Sends WM_SIZE now where Qt may hold back the resize event, as it does for a hidden widget. The
// size sent is kept in sentSize, which the bridge compares too, so the late event for the same
// size sends nothing.
void qvwnd::SyncSize(CWnd* wnd) {
    QvWndData* d = wnd->GetData();
    if (!wnd->m_hWnd || !d->created || !d->client)
        return;
    LayoutFrame(wnd);
    // The layout can already have run a WM_SIZE handler, and that may have destroyed the window.
    if (!wnd->m_hWnd)
        return;
    QSize s = d->client->size();
    if (s == d->sentSize)
        return;
    // Stored before the dispatch, so a handler that gets back here with the same size does not
    // send the message again.
    d->sentSize = s;
    Dispatch(wnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(s.width(), s.height()));
}

// ---- host --------------------------------------------------------------------------------

QvHostWidget::QvHostWidget(CWnd* wnd, QWidget* parent) : QWidget(parent), m_wnd(wnd) {
    // Qt does not clear the area before a paint event, so painting has to cover all of it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_InputMethodEnabled);
    // Without tracking Qt reports moves only while a button is held, and WM_MOUSEMOVE would be
    // missing the rest of the time.
    setMouseTracking(true);
    DWORD style = wnd->GetData()->style;
    // Neither policy includes click focus: a click does not move the focus by itself, the
    // program's handler has to set it.
    setFocusPolicy((style & WS_TABSTOP) ? Qt::TabFocus : Qt::NoFocus);
}

void QvHostWidget::inputMethodEvent(QInputMethodEvent* e) {
    if (m_wnd && m_wnd->m_hWnd)
        qvwnd::InputMethod(m_wnd, e);
    e->accept();
}

QVariant QvHostWidget::inputMethodQuery(Qt::InputMethodQuery query) const {
    if (m_wnd && m_wnd->m_hWnd)
        return qvwnd::InputMethodQuery(m_wnd, query);
    return QWidget::inputMethodQuery(query);
}

bool QvHostWidget::focusNextPrevChild(bool next) {
    return QWidget::focusNextPrevChild(next);
}

void QvHostWidget::dragEnterEvent(QDragEnterEvent* e) {
    qvwnd::DragEvent(m_wnd, e);
}
void QvHostWidget::dragMoveEvent(QDragMoveEvent* e) {
    qvwnd::DragEvent(m_wnd, e);
}
void QvHostWidget::dragLeaveEvent(QDragLeaveEvent* e) {
    qvwnd::DragEvent(m_wnd, e);
}
void QvHostWidget::dropEvent(QDropEvent* e) {
    qvwnd::DragEvent(m_wnd, e);
}

// ---- bridge ------------------------------------------------------------------------------

bool QvWndBridge::eventFilter(QObject* watched, QEvent* event) {
    CWnd* w = m_wnd;
    // Nothing is forwarded before creation is complete or once the handle is gone.
    if (!w || !w->m_hWnd || !w->GetData()->created)
        return false;
    // Where the widget is its own client, this test fails and its events go on to the switch
    // below.
    if (watched == w->GetWidget() && watched != w->GetClientWidget()) {
        // The frame of a top-level window: only its activation is a message.
        if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate) {
            bool active = event->type() == QEvent::WindowActivate;
            qvwnd::Dispatch(w, WM_ACTIVATE, MAKEWPARAM(active ? WA_ACTIVE : WA_INACTIVE, 0), 0);
        }
        return false;
    }
    switch (event->type()) {
    case QEvent::KeyPress:
        return qvwnd::KeyEvent(w, static_cast<QKeyEvent*>(event), true);
    case QEvent::KeyRelease:
        return qvwnd::KeyEvent(w, static_cast<QKeyEvent*>(event), false);
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return qvwnd::MouseEvent(w, static_cast<QMouseEvent*>(event));
    case QEvent::Wheel:
        return qvwnd::WheelEvent(w, static_cast<QWheelEvent*>(event));
    // Returns false even after sending the message, so the widget still handles its own resize.
    case QEvent::Resize:
        if (watched == w->GetClientWidget() &&
            w->GetClientWidget()->size() != w->GetData()->sentSize) {
            QSize s = w->GetClientWidget()->size();
            w->GetData()->sentSize = s;
            qvwnd::Dispatch(w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(s.width(), s.height()));
        }
        return false;
    default:
        return false;
    }
}
