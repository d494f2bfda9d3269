// System metrics and colours, taken from the Qt style and palette the windows use.
#include <QApplication>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QStyle>
#include <QStyleHints>
#include <unordered_map>

#include "platform/window/CGdiObject.h"
#include "platform/window/placement.h"
#include "platform/window/sysmetrics.h"

#include <algorithm>

namespace {

// Answers the Windows queries for metrics, colours and work areas from Qt's screens, style and
// palette. The queries that need a running application test for its instance first and use fixed
// values without one, such as 16 for a scroll bar or a 1024 by 768 screen, so they can be called
// early. GetWorkAreaAt falls back on SystemParametersInfoW when it can't pick a screen. Colours
// are read from the palette at each call, while GetSysColorBrush keeps one brush per index.
int ScrollBarExtent() {
    QStyle* s = QApplication::instance() ? QApplication::style() : nullptr;
    return s ? s->pixelMetric(QStyle::PM_ScrollBarExtent) : 16;
}

} // namespace

// Handles SPI_GETWORKAREA alone; another action or a null param gives FALSE and writes nothing.
BOOL SystemParametersInfoW(UINT action, UINT, void* param, UINT) {
    if (action != SPI_GETWORKAREA || !param)
        return FALSE;
    QScreen* screen = QGuiApplication::instance() ? QGuiApplication::primaryScreen() : nullptr;
    // RECT's right and bottom are exclusive, but QRect::right() is left + width - 1, so the edges
    // are built from width and height: the fallback gives {0, 0, 1024, 768}.
    QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    *static_cast<RECT*>(param) =
        RECT{area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
    return TRUE;
}

BOOL GetWorkAreaAt(const RECT& rc, RECT* work) {
    // A null work also takes this path, and the callee turns it into FALSE.
    if (!work || !QGuiApplication::instance())
        return SystemParametersInfoW(SPI_GETWORKAREA, 0, work, 0);
    // The screen holding the most of the rectangle, else the one nearest to its centre.
    const QRect r(QPoint(rc.left, rc.top), QSize(std::max(0, int(rc.right - rc.left)),
                                                 std::max(0, int(rc.bottom - rc.top))));
    // An empty or inverted rectangle overlaps no screen, but its centre still lets the nearest one
    // be found.
    const QPoint centre(rc.left + (rc.right - rc.left) / 2, rc.top + (rc.bottom - rc.top) / 2);
    QScreen* most = nullptr;
    QScreen* nearest = nullptr;
    // -1 means no screen measured yet, so the first one is taken whatever its distance.
    long long mostArea = 0, nearestDistance = -1;
    for (QScreen* s : QGuiApplication::screens()) {
        const QRect g = s->geometry();
        const QRect in = g.intersected(r);
        const long long area = in.isEmpty() ? 0 : (long long)in.width() * in.height();
        // The strict comparison keeps the earlier screen on a tie and leaves most null when
        // nothing overlaps.
        if (area > mostArea) {
            mostArea = area;
            most = s;
        }
        // Zero while the centre lies within the screen's span on that axis. With g.right() at 1919
        // and a centre at 2000, dx is 81.
        const long long dx = std::max({0, g.left() - centre.x(), centre.x() - g.right()});
        const long long dy = std::max({0, g.top() - centre.y(), centre.y() - g.bottom()});
        // Squared distances order the same way as real ones, so no root is needed.
        if (nearestDistance < 0 || dx * dx + dy * dy < nearestDistance) {
            nearestDistance = dx * dx + dy * dy;
            nearest = s;
        }
    }
    QScreen* screen = most ? most : nearest;
    if (!screen)
        return SystemParametersInfoW(SPI_GETWORKAREA, 0, work, 0);
    const QRect area = screen->availableGeometry();
    *work = RECT{area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
    return TRUE;
}

// An index without a case gives 0, which a caller can't tell from a real 0 such as
// SM_SWAPBUTTON's.
int GetSystemMetrics(int index) {
    QScreen* screen = QGuiApplication::instance() ? QGuiApplication::primaryScreen() : nullptr;
    switch (index) {
    case SM_CXSCREEN:
        return screen ? screen->geometry().width() : 1024;
    case SM_CYSCREEN:
        return screen ? screen->geometry().height() : 768;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
        return ScrollBarExtent();
    case SM_CYCAPTION:
        return 22;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXEDGE:
    case SM_CYEDGE:
        return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    case SM_CYMENU:
        return 20;
    case SM_SWAPBUTTON:
        return 0;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
        return 4;
    case SM_CXDRAG:
    case SM_CYDRAG:
        return QGuiApplication::instance() ? QGuiApplication::styleHints()->startDragDistance() : 4;
    default:
        return 0;
    }
}

COLORREF GetSysColor(int index) {
    QPalette p = QApplication::instance() ? QApplication::palette() : QPalette();
    auto ref = [](const QColor& c) { return RGB(c.red(), c.green(), c.blue()); };
    switch (index) {
    case COLOR_WINDOW:
        return ref(p.color(QPalette::Base));
    case COLOR_WINDOWTEXT:
    case COLOR_MENUTEXT:
        return ref(p.color(QPalette::Text));
    case COLOR_HIGHLIGHT:
        return ref(p.color(QPalette::Highlight));
    case COLOR_HIGHLIGHTTEXT:
        return ref(p.color(QPalette::HighlightedText));
    case COLOR_BTNFACE:
    case COLOR_MENU:
    case COLOR_SCROLLBAR:
        return ref(p.color(QPalette::Button));
    case COLOR_BTNTEXT:
        return ref(p.color(QPalette::ButtonText));
    case COLOR_BTNSHADOW:
        return ref(p.color(QPalette::Mid));
    case COLOR_3DDKSHADOW:
        return ref(p.color(QPalette::Shadow));
    case COLOR_BTNHIGHLIGHT:
        return ref(p.color(QPalette::Light));
    case COLOR_3DLIGHT:
        return ref(p.color(QPalette::Midlight));
    case COLOR_GRAYTEXT:
        // Names the Disabled group explicitly; the other lookups use the palette's current group.
        return ref(p.color(QPalette::Disabled, QPalette::Text));
    case COLOR_INFOTEXT:
        return ref(p.color(QPalette::ToolTipText));
    case COLOR_INFOBK:
        return ref(p.color(QPalette::ToolTipBase));
    case COLOR_WINDOWFRAME:
        return RGB(100, 100, 100);
    case COLOR_ACTIVECAPTION:
    case COLOR_BACKGROUND:
        return ref(p.color(QPalette::Highlight));
    case COLOR_CAPTIONTEXT:
        return ref(p.color(QPalette::HighlightedText));
    default:
        return RGB(0, 0, 0);
    }
}

// The brush is made at the first request for an index, with the colour of that moment. The map and
// its brushes are never freed, so callers share them and must not delete the result.
HBRUSH GetSysColorBrush(int index) {
    static auto* brushes = new std::unordered_map<int, CBrush*>;
    auto it = brushes->find(index);
    if (it == brushes->end()) {
        auto* b = new CBrush;
        b->CreateSolidBrush(GetSysColor(index));
        it = brushes->emplace(index, b).first;
    }
    return *it->second;
}
