// Input events to messages: keys with WM_GETDLGCODE and pre-translation, mouse with capture,
// wheels; synthesised input (SendInput, keybd_event, mouse_event).
#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleHints>
#include <QWheelEvent>

#include "platform/window/cursor.h"
#include "platform/window/input.h"
#include "platform/window/qt/QvHost.h"
#include "platform/window/qt/QvKeys.h"

namespace {

// MouseEvent stores this before it sends WM_SETCURSOR, so a handler that sets the cursor during
// that message already reaches the right window. It is a handle, not a pointer, so ApplyCursor
// looks it up again at each use.
HWND g_mouseWindow = nullptr; // the window that got the last mouse message (SetCursor's target)

bool InDialog(CWnd* w) {
    QWidget* c = w->GetClientWidget();
    return c && qobject_cast<QDialog*>(c->window()) != nullptr;
}

bool IsNavigationKey(UINT vk) {
    switch (vk) {
    case VK_TAB:
    case VK_RETURN:
    case VK_ESCAPE:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
        return true;
    default:
        return false;
    }
}

// Whether a window inside a dialog takes a navigation key itself (its WM_GETDLGCODE answer).
bool WantsKey(CWnd* w, UINT vk, MSG* msg) {
    // The whole MSG goes along in lParam, so the window can answer for this one key and not just
    // in general.
    UINT code = UINT(w->SendMessage(WM_GETDLGCODE, vk, reinterpret_cast<LPARAM>(msg)));
    if (code & DLGC_WANTALLKEYS)
        return true;
    if (vk == VK_TAB)
        return (code & DLGC_WANTTAB) != 0;
    if (vk == VK_LEFT || vk == VK_RIGHT || vk == VK_UP || vk == VK_DOWN)
        return (code & DLGC_WANTARROWS) != 0;
    // Return and Escape have no bit of their own here; only DLGC_WANTALLKEYS keeps them from the
    // dialog.
    return false;
}

// Pre-translation from the window up to its top-level window (accelerators, dialogs).
bool PreTranslate(CWnd* w, MSG* msg) {
    // The first window without WS_CHILD is still asked, then the walk ends, so an owner of a
    // top-level window never sees the message.
    for (CWnd* p = w; p; p = (p->GetStyle() & WS_CHILD) ? p->GetParent() : nullptr) {
        // The handle is read before the call because the handler may destroy the window, after
        // which p must not be touched. A window that is gone counts as having taken the message.
        HWND h = p->m_hWnd;
        if (p->PreTranslateMessage(msg))
            return true;
        if (!qvwnd::Lookup(h))
            return true;
    }
    return false;
}

// Relies on the message numbers of a button being consecutive: WM_LBUTTONDOWN is 0x0201, up is
// 0x0202 and double-click is 0x0203. Without CS_DBLCLKS a second quick press is sent as another
// plain down. The result 0 stands for a button or event with no message, which MouseEvent leaves
// to Qt.
UINT ButtonMessage(QEvent::Type type, Qt::MouseButton button, bool dblclks) {
    int base = button == Qt::LeftButton     ? WM_LBUTTONDOWN
               : button == Qt::RightButton  ? WM_RBUTTONDOWN
               : button == Qt::MiddleButton ? WM_MBUTTONDOWN
                                            : 0;
    if (!base)
        return 0;
    switch (type) {
    case QEvent::MouseButtonPress:
        return UINT(base);
    case QEvent::MouseButtonRelease:
        return UINT(base + 1);
    case QEvent::MouseButtonDblClick:
        return UINT(dblclks ? base + 2 : base);
    default:
        return 0;
    }
}

} // namespace

namespace qvwnd {

// Alt has no MK_ flag, so its state does not travel in the mouse messages.
UINT MouseKeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
    UINT f = 0;
    if (buttons & Qt::LeftButton)
        f |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        f |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        f |= MK_MBUTTON;
    if (mods & Qt::ShiftModifier)
        f |= MK_SHIFT;
    if (mods & Qt::ControlModifier)
        f |= MK_CONTROL;
    return f;
}

void TrackModifiers(Qt::KeyboardModifiers mods) {
    qvkeys::TrackModifiers(mods);
}

// Returns what the event filter returns: true ends the event here, false lets the Qt widget have
// it. The modifiers and the key state are recorded first, so they stay right even when the dialog
// or pre-translation then takes the key.
bool KeyEvent(CWnd* w, QKeyEvent* e, bool press) {
    qvkeys::TrackModifiers(e->modifiers());
    UINT vk = qvkeys::VirtualKey(e->key(), e->modifiers());
    // Ctrl+Alt does not count as Alt, because AltGr arrives as that pair. Its keys must stay
    // WM_KEYDOWN and go on to WM_CHAR, or characters typed with AltGr would be lost.
    bool alt = (e->modifiers() & Qt::AltModifier) && !(e->modifiers() & Qt::ControlModifier);
    qvkeys::SetKeyDown(vk, press);
    HWND h = w->m_hWnd;
    LPARAM lp = qvkeys::KeyLParam(vk, press, e->isAutoRepeat(), alt);
    UINT msgId =
        press ? (alt || vk == VK_F10 ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
    MSG msg{h, msgId, vk, lp, 0, POINT{0, 0}};
    // Only a press is left to the dialog; the release of the same key goes on to the window. This
    // must come before PreTranslate and Dispatch, so that a key the dialog uses is not handled
    // twice.
    if (press && IsNavigationKey(vk) && InDialog(w) && !WantsKey(w, vk, &msg))
        return false; // the dialog navigates (Tab, default button, Esc)
    if (vk && PreTranslate(w, &msg))
        return true;
    bool allDefault = true;
    // A key without a virtual key code sends no key message, but may still give characters below.
    if (vk) {
        bool reached = false;
        // PreTranslate checks only the window whose handler has just run, so a parent's handler
        // may have destroyed w while the parent itself lives on.
        if (!Lookup(h))
            return true;
        Dispatch(w, msgId, vk, lp, &reached);
        allDefault = reached;
    }
    if (press && !alt) {
        // One WM_CHAR goes out per UTF-16 unit, so a character outside the basic plane takes two.
        // Any of them may destroy the window, hence the check before each one. Comparing with w
        // also catches a handle that now belongs to another object.
        for (QChar c : qvkeys::Characters(e, vk)) {
            if (Lookup(h) != w)
                return true;
            bool reached = false;
            Dispatch(w, WM_CHAR, c.unicode(), lp, &reached);
            allDefault = allDefault && reached;
        }
    }
    if (Lookup(h) != w)
        return true;
    // A custom window consumes every key that gets here. For other windows the Qt widget gets the
    // event only if reached was set for all messages sent: set for WM_KEYDOWN but not for WM_CHAR
    // gives true, and the widget does not see the key.
    return w->GetData()->custom ? true : !allDefault;
}

bool MouseEvent(CWnd* w, QMouseEvent* e) {
    qvkeys::TrackModifiers(e->modifiers());
    qvkeys::TrackButtons(e->buttons());
    CWnd* target = CWnd::GetCapture();
    if (!target)
        target = w;
    QWidget* client = target->GetClientWidget();
    if (!client)
        return false;
    // The event's own position is relative to the widget it came to, so a different capture window
    // needs the point mapped from the screen. It can then lie outside the client area: x = -5
    // travels as 0xFFFB, and the receiver must read it as a signed 16-bit value.
    QPoint cp = target == w ? e->position().toPoint()
                            : client->mapFromGlobal(e->globalPosition().toPoint());
    UINT msg = e->type() == QEvent::MouseMove
                   ? UINT(WM_MOUSEMOVE)
                   : ButtonMessage(e->type(), e->button(),
                                   (target->GetData()->classStyle & CS_DBLCLKS) != 0);
    if (!msg)
        return false;
    HWND h = target->m_hWnd;
    g_mouseWindow = h;
    // WM_SETCURSOR goes ahead of moves and presses, but not of releases, nor while the mouse is
    // captured, when the capturing window keeps its cursor.
    if (msg != WM_LBUTTONUP && msg != WM_RBUTTONUP && msg != WM_MBUTTONUP && !CWnd::GetCapture()) {
        Dispatch(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(h), MAKELPARAM(HTCLIENT, msg));
        if (Lookup(h) != target)
            return true;
    }
    // Qt's buttons() already includes the button of a press and no longer that of a release, so a
    // left press carries MK_LBUTTON and its release does not.
    WPARAM wp = MouseKeyFlags(e->buttons(), e->modifiers());
    bool reached = false;
    Dispatch(target, msg, wp, MAKELPARAM(cp.x(), cp.y()), &reached);
    if (Lookup(h) != target)
        return true;
    return target->GetData()->custom ? true : !reached;
}

bool WheelEvent(CWnd* w, QWheelEvent* e) {
    qvkeys::TrackModifiers(e->modifiers());
    qvkeys::TrackButtons(e->buttons());
    // Wheel messages carry screen coordinates, unlike the other mouse messages, so nothing is
    // mapped to the client here.
    QPoint gp = e->globalPosition().toPoint();
    WORD keys = WORD(MouseKeyFlags(e->buttons(), e->modifiers()));
    HWND h = w->m_hWnd;
    bool allDefault = true;
    // One Qt event can turn both ways and then gives two messages, vertical first. The horizontal
    // sign is reversed because WM_MOUSEHWHEEL counts a turn to the right as positive: an x of 120
    // is sent as -120.
    struct Axis {
        UINT msg;
        int delta;
    } axes[2] = {{WM_MOUSEWHEEL, e->angleDelta().y()}, {WM_MOUSEHWHEEL, -e->angleDelta().x()}};
    for (const Axis& a : axes) {
        if (a.delta == 0 || Lookup(h) != w)
            continue;
        // The delta travels in 16 bits. Clamping turns 40000 into 32767; a bare cast would make it
        // negative and reverse the direction.
        short delta = short(std::clamp(a.delta, -32768, 32767));
        bool reached = false;
        Dispatch(w, a.msg, MAKEWPARAM(keys, WORD(delta)), MAKELPARAM(gp.x(), gp.y()), &reached);
        allDefault = allDefault && reached;
    }
    if (Lookup(h) != w)
        return true;
    return w->GetData()->custom ? true : !allDefault;
}

void ApplyCursor(CWnd* wnd) {
    // A given window wins, then the one with the capture, then the last one that got a mouse
    // message.
    CWnd* target = wnd ? wnd : CWnd::GetCapture();
    if (!target)
        target = Lookup(g_mouseWindow);
    if (!target || !target->GetClientWidget())
        return;
    target->GetClientWidget()->setCursor(QvQtCursor(CurrentCursor()));
}

} // namespace qvwnd

// ---- synthesised input -------------------------------------------------------------------

namespace {

int QtKeyOf(UINT vk) {
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))
        return int(vk);
    // Searches by calling VirtualKey on each candidate, so the pairs are defined in one place and
    // both directions agree.
    for (int key :
         {int(Qt::Key_Backspace), int(Qt::Key_Tab), int(Qt::Key_Return), int(Qt::Key_Escape),
          int(Qt::Key_Space), int(Qt::Key_PageUp), int(Qt::Key_PageDown), int(Qt::Key_End),
          int(Qt::Key_Home), int(Qt::Key_Left), int(Qt::Key_Up), int(Qt::Key_Right),
          int(Qt::Key_Down), int(Qt::Key_Insert), int(Qt::Key_Delete), int(Qt::Key_Shift),
          int(Qt::Key_Control), int(Qt::Key_Alt), int(Qt::Key_F2)})
        if (qvkeys::VirtualKey(key, Qt::NoModifier) == vk)
            return key;
    // Both ranges run without gaps: VK_F1 + 4 gives Qt::Key_F1 + 4, which is F5.
    if (vk >= VK_F1 && vk <= VK_F1 + 23)
        return Qt::Key_F1 + int(vk - VK_F1);
    return Qt::Key_unknown;
}

Qt::KeyboardModifiers TrackedModifiers() {
    Qt::KeyboardModifiers m;
    if (GetKeyState(VK_SHIFT) & 0x8000)
        m |= Qt::ShiftModifier;
    if (GetKeyState(VK_CONTROL) & 0x8000)
        m |= Qt::ControlModifier;
    if (GetKeyState(VK_MENU) & 0x8000)
        m |= Qt::AltModifier;
    return m;
}

// The event is only queued; the messages follow when the event loop runs, for example in
// PumpWaitingMessages. Without a focus widget the key is dropped.
void PostKey(UINT vk, bool up) {
    QWidget* target = QApplication::focusWidget();
    if (!target)
        return;
    int key = QtKeyOf(vk);
    Qt::KeyboardModifiers mods = TrackedModifiers();
    QString text;
    // A letter's virtual key is its capital: 0x41 stays 'A' with Shift and becomes 0x61, 'a',
    // without it.
    if (vk >= 'A' && vk <= 'Z')
        text = QString(QChar((mods & Qt::ShiftModifier) ? char16_t(vk) : char16_t(vk - 'A' + 'a')));
    else if (vk >= '0' && vk <= '9')
        text = QString(QChar(char16_t(vk)));
    else if (vk == VK_SPACE)
        text = QStringLiteral(" ");
    QCoreApplication::postEvent(
        target, new QKeyEvent(up ? QEvent::KeyRelease : QEvent::KeyPress, key, mods, text));
}

// Works at the present cursor position and looks only at the button bits, so flags without one
// post nothing. A capture window gets the event even if the cursor is over another widget.
void PostMouse(DWORD flags) {
    QPoint gp = QCursor::pos();
    QWidget* target = QApplication::widgetAt(gp);
    if (CWnd* cap = CWnd::GetCapture())
        target = cap->GetClientWidget();
    if (!target)
        return;
    struct B {
        DWORD down, up;
        Qt::MouseButton button;
    } buttons[] = {{MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, Qt::LeftButton},
                   {MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP, Qt::RightButton},
                   {MOUSEEVENTF_MIDDLEDOWN, MOUSEEVENTF_MIDDLEUP, Qt::MiddleButton}};
    Qt::KeyboardModifiers mods = TrackedModifiers();
    QPointF local = target->mapFromGlobal(gp);
    // Down is tested before up, so flags holding both bits of a button post a full click in the
    // right order.
    for (const B& b : buttons) {
        if (flags & b.down)
            QCoreApplication::postEvent(target,
                                        new QMouseEvent(QEvent::MouseButtonPress, local,
                                                        QPointF(gp), b.button, b.button, mods));
        if (flags & b.up)
            QCoreApplication::postEvent(target,
                                        new QMouseEvent(QEvent::MouseButtonRelease, local,
                                                        QPointF(gp), b.button, Qt::NoButton, mods));
    }
}

} // namespace

UINT SendInput(UINT count, LPINPUT inputs, int size) {
    // The size check rejects a caller built with another INPUT layout, whose array would be
    // stepped through wrongly.
    if (!inputs || size != int(sizeof(INPUT)))
        return 0;
    for (UINT i = 0; i < count; ++i) {
        const INPUT& in = inputs[i];
        if (in.type == INPUT_KEYBOARD)
            PostKey(in.ki.wVk, (in.ki.dwFlags & KEYEVENTF_KEYUP) != 0);
        else if (in.type == INPUT_MOUSE)
            PostMouse(in.mi.dwFlags);
    }
    return count;
}

void keybd_event(BYTE vk, BYTE, DWORD flags, ULONG_PTR) {
    PostKey(vk, (flags & KEYEVENTF_KEYUP) != 0);
}
void mouse_event(DWORD flags, DWORD, DWORD, DWORD, ULONG_PTR) {
    PostMouse(flags);
}
LPARAM GetMessageExtraInfo() {
    return 0;
}

UINT GetDoubleClickTime() {
    return QGuiApplication::instance()
               ? UINT(QGuiApplication::styleHints()->mouseDoubleClickInterval())
               : 400;
}

void PumpWaitingMessages() {
    // Handles what is pending and returns without waiting for more. Handlers run inside this call,
    // so windows may be gone afterwards.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}
