// The caret: one per application, drawn XOR over its window by the layer, blinking on a timer.
//
// The blink time is the program's own setting; the desktop's setting is never changed.
#include <QGuiApplication>
#include <QPainter>
#include <QStyleHints>
#include <QTimer>

#include "platform/window/caret.h"
#include "platform/window/qt/QvGdi.h"
#include "platform/window/qt/QvWndData.h"

namespace {

// The caret is seen only while it has an owner, hideCount is 0, blinkOn is set and rect is not
// empty. The functions below change this state and ask for a repaint; CaretPaint alone draws.
struct Caret {
    HWND owner = nullptr;
    QImage bitmap; // null: solid
    bool gray = false;
    QRect rect;
    // Counts hides not yet undone. It starts at 1, so a new caret needs one ShowCaret; two
    // HideCaret calls need two ShowCaret calls.
    int hideCount = 1;
    bool blinkOn = true;
    UINT blinkTime = 0; // 0: not read yet
    QTimer* timer = nullptr;
};

Caret& C() {
    static Caret c;
    return c;
}

UINT BlinkTime() {
    Caret& c = C();
    if (c.blinkTime == 0) {
        // Qt's flash time covers a full on and off cycle, so half of it is one phase: 1000 gives
        // 500. Without an application, or with a flash time of 0, the phase is 530.
        int flash =
            QGuiApplication::instance() ? QGuiApplication::styleHints()->cursorFlashTime() : 0;
        c.blinkTime = flash > 0 ? UINT(flash / 2) : 530;
    }
    return c.blinkTime;
}

void Repaint(const QRect& r) {
    CWnd* w = qvwnd::Lookup(C().owner);
    if (!w || r.isEmpty() || !w->GetClientWidget())
        return;
    QvWndData* d = w->GetData();
    // Parts already invalid are kept out of surfaceOnly, as they still wait for a real paint.
    d->surfaceOnly |= QRegion(r) - d->invalid;
    w->GetClientWidget()->update(r);
}

void Restart() {
    Caret& c = C();
    // Each show or move begins with a full visible phase, so the caret does not vanish while it is
    // being moved.
    c.blinkOn = true;
    if (!c.timer) {
        c.timer = new QTimer;
        QObject::connect(c.timer, &QTimer::timeout, [] {
            C().blinkOn = !C().blinkOn;
            Repaint(C().rect);
        });
    }
    // Starting a running timer begins its interval anew. QTimer takes an int, hence the upper
    // limit.
    c.timer->start(int(std::min<UINT>(BlinkTime(), 0x7FFFFFFF)));
}

} // namespace

void qvwnd::CaretPaint(CWnd* wnd, QPainter& p) {
    Caret& c = C();
    if (c.owner != wnd->m_hWnd || c.hideCount > 0 || !c.blinkOn || c.rect.isEmpty())
        return;
    // XOR with white inverts what is below, 0x20 becoming 0xDF; the gray caret flips only the top
    // bit, giving 0xA0. The mode is set back for whatever the painter draws next.
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    if (!c.bitmap.isNull())
        p.drawImage(c.rect.topLeft(), c.bitmap);
    else
        p.fillRect(c.rect, c.gray ? QColor(0x80, 0x80, 0x80) : QColor(Qt::white));
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void qvwnd::CaretOnDestroy(CWnd* wnd) {
    if (C().owner == wnd->m_hWnd)
        DestroyCaret();
}

qvwnd::CaretInfo qvwnd::GetCaretInfo() {
    Caret& c = C();
    return CaretInfo{c.owner, c.rect, c.hideCount, c.blinkOn};
}

BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height) {
    if (!qvwnd::Lookup(hwnd))
        return FALSE;
    // There is one caret for all windows, so the old one goes, whoever owns it. An invalid handle
    // has returned above and leaves it alone.
    DestroyCaret();
    Caret& c = C();
    c.owner = hwnd;
    c.gray = bitmap == reinterpret_cast<HBITMAP>(1);
    c.bitmap = QImage();
    if (std::shared_ptr<QvSurface> s = QvBitmapSurface(CBitmap::FromHandle(bitmap))) {
        // A deep copy, so later drawing into the bitmap does not alter the caret. The bitmap's
        // size replaces the width and height passed in.
        c.bitmap = s->image.copy();
        width = c.bitmap.width();
        height = c.bitmap.height();
    }
    // Sizes of zero or less fall back to 1 x 16.
    c.rect = QRect(0, 0, width > 0 ? width : 1, height > 0 ? height : 16);
    c.hideCount = 1;
    return TRUE;
}

BOOL DestroyCaret() {
    Caret& c = C();
    if (!c.owner)
        return FALSE;
    QRect old = c.rect;
    // Must come before owner is cleared, because Repaint finds the window through it. The update
    // runs later, when CaretPaint no longer matches the window and leaves the caret out.
    Repaint(old);
    c.owner = nullptr;
    c.hideCount = 1;
    if (c.timer)
        c.timer->stop();
    return TRUE;
}

BOOL ShowCaret(HWND hwnd) {
    Caret& c = C();
    // Showing a visible caret fails, so the count cannot drop below 0 and one HideCaret is always
    // enough to hide it. A null handle stands for the current owner.
    if (!c.owner || (hwnd && hwnd != c.owner) || c.hideCount <= 0)
        return FALSE;
    if (--c.hideCount == 0) {
        Restart();
        Repaint(c.rect);
    }
    return TRUE;
}

BOOL HideCaret(HWND hwnd) {
    Caret& c = C();
    if (!c.owner || (hwnd && hwnd != c.owner))
        return FALSE;
    // Only the step from 0 to 1 changes the picture; further hides just count.
    if (c.hideCount++ == 0)
        Repaint(c.rect);
    return TRUE;
}

BOOL SetCaretPos(int x, int y) {
    Caret& c = C();
    if (!c.owner)
        return FALSE;
    QRect old = c.rect;
    c.rect.moveTo(x, y);
    // A hidden caret only takes the new position. A visible one needs both places repainted, the
    // old to remove it and the new to draw it.
    if (c.hideCount == 0) {
        Repaint(old);
        Restart();
        Repaint(c.rect);
    }
    return TRUE;
}

BOOL GetCaretPos(LPPOINT point) {
    if (!point)
        return FALSE;
    *point = POINT{C().rect.x(), C().rect.y()};
    return TRUE;
}

UINT GetCaretBlinkTime() {
    return BlinkTime();
}

BOOL SetCaretBlinkTime(UINT milliseconds) {
    Caret& c = C();
    // Zero is stored as 1, since 0 in blinkTime means not read yet and would bring the desktop's
    // value back.
    c.blinkTime = milliseconds ? milliseconds : 1;
    if (c.timer && c.timer->isActive())
        c.timer->start(int(std::min<UINT>(c.blinkTime, 0x7FFFFFFF)));
    return TRUE;
}

// ---- CWnd caret members ------------------------------------------------------------------

void CWnd::CreateCaret(CBitmap* bitmap) {
    ::CreateCaret(m_hWnd, bitmap ? HBITMAP(*bitmap) : nullptr, 0, 0);
}
void CWnd::CreateSolidCaret(int width, int height) {
    ::CreateCaret(m_hWnd, nullptr, width, height);
}
void CWnd::CreateGrayCaret(int width, int height) {
    ::CreateCaret(m_hWnd, reinterpret_cast<HBITMAP>(1), width, height);
}
void CWnd::ShowCaret() {
    ::ShowCaret(m_hWnd);
}
void CWnd::HideCaret() {
    ::HideCaret(m_hWnd);
}
void CWnd::SetCaretPos(POINT point) {
    ::SetCaretPos(point.x, point.y);
}
CPoint CWnd::GetCaretPos() {
    POINT p{0, 0};
    ::GetCaretPos(&p);
    return CPoint(p);
}
