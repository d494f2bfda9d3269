// The widgets and objects behind a window: frame, client host, event bridge, message dispatcher.
#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>

#include "platform/window/qt/QvWndData.h"

class QScrollBar;

// The outer widget of a custom window: lays out the client host and the two scroll bars,
// and draws the border (WS_BORDER, WS_EX_CLIENTEDGE).
class QvFrameWidget : public QWidget {
public:
    QvFrameWidget(CWnd* wnd, QWidget* parent, Qt::WindowFlags flags);
    void Relayout();
    int BorderWidth() const;
    CWnd* m_wnd;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
};

// The client area of a custom window: shows the window's surface; painting goes through
// WM_PAINT, input through the bridge.
class QvHostWidget : public QWidget {
public:
    QvHostWidget(CWnd* wnd, QWidget* parent);
    CWnd* m_wnd;

protected:
    void paintEvent(QPaintEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    bool focusNextPrevChild(bool next) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dragLeaveEvent(QDragLeaveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
};

// Turns the Qt events of a window's client widget into messages, and runs its timers.
class QvWndBridge : public QObject {
public:
    explicit QvWndBridge(CWnd* wnd) : m_wnd(wnd) {}
    CWnd* m_wnd;
    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    void timerEvent(QTimerEvent* e) override;
};

// Input translation (QvEvents.cpp)
namespace qvwnd {
bool KeyEvent(CWnd* wnd, class QKeyEvent* e, bool press);
bool MouseEvent(CWnd* wnd, class QMouseEvent* e);
bool WheelEvent(CWnd* wnd, class QWheelEvent* e);
void InputMethod(CWnd* wnd, class QInputMethodEvent* e);
QVariant InputMethodQuery(CWnd* wnd, Qt::InputMethodQuery query);
void TrackModifiers(Qt::KeyboardModifiers mods);
UINT MouseKeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods);
// Drop target events (dragdrop.cpp)
bool DragEvent(CWnd* wnd, QEvent* e);
} // namespace qvwnd
