// The Qt side of a window: its widgets, scroll state, paint surface and input state (platform
// only).
#pragma once

#include <QCursor>
#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <map>
#include <memory>
#include <vector>

#include "platform/window/CWnd.h"
#include "platform/window/imm.h"

class QScrollBar;
class QvHostWidget;
class QvFrameWidget;
class QvWndBridge;
class COleDropTarget;

// One axis of a window's scroll state; the Qt bar, when there is one, only shows it.
struct QvScrollState {
    int nMin = 0;
    int nMax = 0;
    UINT nPage = 0;
    int nPos = 0;
    int nTrackPos = 0;
    bool tracking = false;
    bool enabled = true;
    QScrollBar* bar = nullptr; // owned by the frame widget; null for windows without bars
};

// The drawing surface of a window's client area (and of a bitmap): a raster image with one
// painter shared by every DC that draws on it.
struct QvSurface;

struct QvWndData {
    CWnd* wnd = nullptr;
    QPointer<QWidget> outer;        // owned: the frame (custom windows) or the control widget
    QPointer<QWidget> client;       // the client area (== outer for widget windows)
    QvFrameWidget* frame = nullptr; // custom windows only
    QvHostWidget* host = nullptr;   // custom windows only
    std::unique_ptr<QvWndBridge> bridge;
    bool custom = false;
    CString className;
    UINT classStyle = 0;
    HCURSOR classCursor = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    UINT id = 0;
    HWND parent = nullptr;
    std::vector<HWND> children;
    CString text;
    HFONT font = nullptr;
    QvScrollState scroll[2];        // SB_HORZ, SB_VERT
    std::map<UINT_PTR, int> timers; // window timer id -> Qt timer id
    bool destroying = false;
    bool created = false;   // WM_CREATE was answered; input events flow from now on
    QSize sentSize{-1, -1}; // the client size the last WM_SIZE told
    int redrawOff = 0;

    // Painting
    std::shared_ptr<QvSurface> surface;
    QRegion invalid;     // marked by InvalidateRect, waiting for WM_PAINT
    QRegion surfaceOnly; // updates that only show the surface (client DC, caret, scrolled pixels)
    bool erase = false;
    bool inPaint = false;
    QRegion paintRegion;

    // Input method
    COMPOSITIONFORM compForm{};
    LOGFONTW compFont{};
    bool hasCompFont = false;
    bool imeOpen = false;
    bool composing = false;
    QString preedit;
    QString lastResult;

    COleDropTarget* dropTarget = nullptr;
};

// Window internals other files of the layer use.
namespace qvwnd {
bool IsUiThread();
CWnd* Lookup(HWND hwnd);
// Runs WindowProc with the message recorded as current; answers its result. *defaultReached
// tells whether the message got default processing (the Qt event then goes on to the widget).
LRESULT Dispatch(CWnd* wnd, UINT msg, WPARAM wp, LPARAM lp, bool* defaultReached = nullptr);
// Marks the innermost handling of msg by wnd as having reached default processing.
void MarkDefaultReached(CWnd* wnd, UINT msg);
QvSurface* ClientSurface(CWnd* wnd); // created on demand at the client size
// Sets a top-level window's title as written: Qt would take "[*]" for the place of its
// modified mark and show nothing there (a table named "orders[*]" would show as "orders").
void SetTitle(QWidget* window, const CString& text);
const QImage* SurfaceImage(CWnd* wnd);
void LayoutFrame(CWnd* wnd);
// Lays the frame out now and sends WM_SIZE when the client size changed, also while the
// window is hidden (Qt holds back resize events of hidden widgets; Windows does not).
void SyncSize(CWnd* wnd);
void OnFocusChanged(QWidget* oldWidget, QWidget* newWidget);
void CaretPaint(CWnd* wnd, class QPainter& painter);
void CaretOnDestroy(CWnd* wnd);
void CaptureOnDestroy(CWnd* wnd);
void ImeOnDestroy(CWnd* wnd);
HCURSOR CurrentCursor();
void ApplyCursor(CWnd* wnd);
QWidget* ImeWidget(); // the composition window shown by the layer (for tests)
} // namespace qvwnd

// The Qt cursor of a cursor handle (a blank cursor for null).
QCursor QvQtCursor(HCURSOR cursor);

// Window classes over Qt widgets, registered by platform/controls ("BUTTON", "EDIT", ...):
// the factory makes the control's widget; the window owns it.
using QvWidgetFactory = QWidget* (*)(CWnd* wnd, const CREATESTRUCTW& cs);
void QvRegisterWidgetClass(const CString& className, QvWidgetFactory factory);

namespace qvwnd {
// Also turns the events of an inner widget of a control (the line edit of a combo box) into
// messages of the control's window.
void WatchWidget(CWnd* wnd, QWidget* widget);
// The layer's set-up on the user-interface thread (focus tracking, the beep route).
void InitLayer();
void ConnectScrollBar(CWnd* wnd, int bar);
void FinishCreate(CWnd* wnd, CWnd* parent, const RECT& rect, LPVOID param);
CScrollBar* ScrollBarOf(CWnd* wnd); // the control itself when wnd is a CScrollBar
} // namespace qvwnd

namespace qvwnd {
// The application's caret as the layer keeps it (tests read it).
struct CaretInfo {
    HWND owner = nullptr;
    QRect rect;        // client coordinates of the owner
    int hideCount = 1; // shown while 0
    bool blinkOn = true;
};
CaretInfo GetCaretInfo();
} // namespace qvwnd
