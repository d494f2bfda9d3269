// Cursors: the standard shapes, cursors from masks, SetCursor on the pointer's window, wait cursor.
#include <QApplication>
#include <QBitmap>
#include <QCursor>
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <unordered_map>

#include "platform/window/cursor.h"
#include "platform/window/qt/QvWndData.h"

namespace {

struct CursorData {
    QCursor cursor;
};

std::unordered_map<HCURSOR, CursorData*>& Cursors() {
    static auto* map = new std::unordered_map<HCURSOR, CursorData*>;
    return *map;
}

HCURSOR g_current = nullptr;
int g_showCount = 0;

HCURSOR Register(const QCursor& c) {
    auto* d = new CursorData{c};
    HCURSOR h = reinterpret_cast<HCURSOR>(d);
    Cursors()[h] = d;
    return h;
}

Qt::CursorShape ShapeOf(ULONG_PTR id) {
    switch (id) {
    case 32513:
        return Qt::IBeamCursor;
    case 32514:
        return Qt::WaitCursor;
    case 32515:
        return Qt::CrossCursor;
    case 32516:
        return Qt::UpArrowCursor;
    case 32642:
        return Qt::SizeFDiagCursor;
    case 32643:
        return Qt::SizeBDiagCursor;
    case 32644:
        return Qt::SizeHorCursor;
    case 32645:
        return Qt::SizeVerCursor;
    case 32646:
        return Qt::SizeAllCursor;
    case 32648:
        return Qt::ForbiddenCursor;
    case 32649:
        return Qt::PointingHandCursor;
    case 32650:
        return Qt::BusyCursor;
    default:
        return Qt::ArrowCursor;
    }
}

} // namespace

QCursor QvQtCursor(HCURSOR cursor) {
    auto it = Cursors().find(cursor);
    if (!cursor || it == Cursors().end() || g_showCount < 0)
        return QCursor(Qt::BlankCursor);
    return it->second->cursor;
}

HCURSOR qvwnd::CurrentCursor() {
    return g_current;
}

HCURSOR LoadCursorW(HINSTANCE, LPCWSTR name) {
    static std::unordered_map<ULONG_PTR, HCURSOR>* standard =
        new std::unordered_map<ULONG_PTR, HCURSOR>;
    ULONG_PTR id = IS_INTRESOURCE(name) ? reinterpret_cast<ULONG_PTR>(name) : 32512;
    auto it = standard->find(id);
    if (it != standard->end())
        return it->second;
    HCURSOR h = Register(QCursor(ShapeOf(id)));
    standard->emplace(id, h);
    return h;
}

HCURSOR CreateCursor(HINSTANCE, int xHot, int yHot, int width, int height, const void* andPlane,
                     const void* xorPlane) {
    if (width <= 0 || height <= 0 || !andPlane || !xorPlane)
        return nullptr;
    const auto* a = static_cast<const BYTE*>(andPlane);
    const auto* x = static_cast<const BYTE*>(xorPlane);
    int rowBytes = ((width + 15) / 16) * 2;
    QImage img(width, height, QImage::Format_ARGB32);
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) {
            bool andBit = a[r * rowBytes + c / 8] & (0x80 >> (c % 8));
            bool xorBit = x[r * rowBytes + c / 8] & (0x80 >> (c % 8));
            // AND 1 / XOR 0: transparent; AND 0: the XOR bit's colour (1 white, 0 black).
            QRgb px = andBit ? (xorBit ? qRgba(0, 0, 0, 255) : qRgba(0, 0, 0, 0))
                             : (xorBit ? qRgba(255, 255, 255, 255) : qRgba(0, 0, 0, 255));
            img.setPixel(c, r, px);
        }
    }
    return Register(QCursor(QPixmap::fromImage(img), xHot, yHot));
}

BOOL DestroyCursor(HCURSOR cursor) {
    auto it = Cursors().find(cursor);
    if (it == Cursors().end())
        return FALSE;
    if (g_current == cursor)
        g_current = nullptr;
    delete it->second;
    Cursors().erase(it);
    return TRUE;
}

HCURSOR SetCursor(HCURSOR cursor) {
    HCURSOR old = g_current;
    g_current = cursor;
    qvwnd::ApplyCursor(nullptr);
    return old;
}

HCURSOR GetCursor() {
    return g_current;
}

int ShowCursor(BOOL show) {
    g_showCount += show ? 1 : -1;
    qvwnd::ApplyCursor(nullptr);
    return g_showCount;
}

// The wait cursor goes over the program's windows while one of them is on screen. Qt makes a
// cursor's images (the theme's animated hourglass: some milliseconds) for every window-system
// window it is set over, seen or not, so a wait begun with nothing on show (a start-up that
// runs its file unseen) sets nothing: it takes the cursor when a window first shows during it.
namespace {

int g_waits = 0;    // live CWaitCursor objects
bool g_set = false; // the hourglass is on Qt's override stack, once for all of them

bool AnyWindowShown() {
    const QWindowList windows = QGuiApplication::topLevelWindows(); // not every widget's
    return std::any_of(windows.begin(), windows.end(),
                       [](const QWindow* w) { return w->isVisible(); });
}

void SetWait() {
    if (!g_set) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        g_set = true;
    }
}

// Watches, while waits are held back, for a window of the program to show.
class ShowWatch : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow()) {
            SetWait();
            Watch(false);
        }
        return false;
    }

    static void Watch(bool on) {
        static QPointer<ShowWatch> watch;
        QCoreApplication* app = QCoreApplication::instance();
        if (!app)
            return;
        if (!on) {
            if (watch)
                app->removeEventFilter(watch);
            return;
        }
        if (!watch)
            watch = new ShowWatch(app); // the application object owns it
        app->installEventFilter(watch); // once: installed again, it only moves to the front
    }
};

} // namespace

CWaitCursor::CWaitCursor() {
    ++g_waits;
    if (g_set || AnyWindowShown())
        SetWait();
    else
        ShowWatch::Watch(true);
}
CWaitCursor::~CWaitCursor() {
    if (--g_waits > 0)
        return; // the outer waits still hold it
    if (g_set) {
        QApplication::restoreOverrideCursor();
        g_set = false;
    }
    ShowWatch::Watch(false);
}
void CWaitCursor::Restore() {
    if (g_set)
        QApplication::changeOverrideCursor(Qt::WaitCursor);
}
