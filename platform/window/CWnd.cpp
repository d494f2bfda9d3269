// CWnd lifecycle and messages: handles, creation, destruction, routing across threads, dispatch.
#include "platform/window/CWnd.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMetaObject>
#include <QScrollBar>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <exception>
#include <new>
#include <unordered_map>

#include "platform/base/beeproute.h"
#include "platform/base/threads.h"
#include "platform/base/wstr.h"
#include "platform/window/CDC.h"
#include "platform/window/CScrollBar.h"
#include "platform/window/msgbox.h"
#include "platform/window/placement.h"
#include "platform/window/qt/QvGdi.h"
#include "platform/window/qt/QvHost.h"

namespace {

// Allocated once and never freed, so a window destroyed during static destruction at exit can
// still find the map and erase its entry. There is no lock: it belongs to the user-interface
// thread.
std::unordered_map<HWND, CWnd*>& Windows() {
    static auto* map = new std::unordered_map<HWND, CWnd*>;
    return *map;
}

// One frame per message being handled, innermost last (Default() finds its message here).
struct Frame {
    // Code that walks the stack only compares this pointer and never follows it, since a handler
    // may delete its window while the frame is still here.
    CWnd* wnd;
    MSG msg;
    bool defaultReached;
};
std::vector<Frame>& Frames() {
    static auto* frames = new std::vector<Frame>;
    return *frames;
}

// A posted message on its way through the Qt event queue.
class PostedMessage : public QEvent {
public:
    // The static takes one process-wide type number on first use, so the constructor and the test
    // in Dispatcher::event agree on it.
    static QEvent::Type TypeId() {
        static int t = QEvent::registerEventType();
        return QEvent::Type(t);
    }
    PostedMessage(HWND h, UINT m, WPARAM w, LPARAM l)
        : QEvent(TypeId()), hwnd(h), msg(m), wp(w), lp(l) {}
    HWND hwnd;
    UINT msg;
    WPARAM wp;
    LPARAM lp;
};

// Receives posted messages on the user-interface thread, in the order they were posted.
class Dispatcher : public QObject {
public:
    // The handle is looked up on arrival, so a message posted to a window destroyed since then is
    // dropped. Other events must go on to QObject::event: it runs the lambdas that DeliverSend
    // queues as MetaCall events.
    bool event(QEvent* e) override {
        if (e->type() != PostedMessage::TypeId())
            return QObject::event(e);
        auto* pm = static_cast<PostedMessage*>(e);
        if (CWnd* w = qvwnd::Lookup(pm->hwnd))
            qvwnd::Dispatch(w, pm->msg, pm->wp, pm->lp);
        return true;
    }
};

// The first caller may be a worker thread, hence the move to the application's thread: a QObject's
// events and queued calls run on the thread it belongs to.
Dispatcher* TheDispatcher() {
    static Dispatcher* d = [] {
        auto* disp = new Dispatcher;
        if (QCoreApplication* app = QCoreApplication::instance())
            disp->moveToThread(app->thread());
        return disp;
    }();
    return d;
}

// Every window shares one target: it holds no window pointer, so a sender on another thread
// never touches a window that may be going away; the handle is looked up again on arrival.
class WindowTarget : public MessageTarget {
public:
    // On the user-interface thread the call is direct, because a blocking queued call to one's own
    // thread would deadlock. From elsewhere the lambda can capture by reference, since the sender
    // stays blocked until it has run. A vanished window answers 0.
    LRESULT DeliverSend(HWND h, UINT msg, WPARAM wp, LPARAM lp) override {
        if (qvwnd::IsUiThread()) {
            CWnd* w = qvwnd::Lookup(h);
            return w ? qvwnd::Dispatch(w, msg, wp, lp) : 0;
        }
        LRESULT result = 0;
        QMetaObject::invokeMethod(
            TheDispatcher(),
            [&] {
                if (CWnd* w = qvwnd::Lookup(h))
                    result = qvwnd::Dispatch(w, msg, wp, lp);
            },
            Qt::BlockingQueuedConnection);
        return result;
    }
    // TRUE means queued, not handled: the handle is not checked here. Qt owns the event from this
    // call on and deletes it after delivery.
    BOOL DeliverPost(HWND h, UINT msg, WPARAM wp, LPARAM lp) override {
        QCoreApplication::postEvent(TheDispatcher(), new PostedMessage(h, msg, wp, lp));
        return TRUE;
    }
};

WindowTarget& Target() {
    static auto* t = new WindowTarget;
    return *t;
}

// wc is kept with its name pointers cleared; name owns the text, so GetClassInfoW can hand out a
// pointer that holds until the class is unregistered.
struct ClassInfo {
    WNDCLASSW wc;
    CString name;
};
std::unordered_map<std::u16string, ClassInfo>& Classes() {
    static auto* map = new std::unordered_map<std::u16string, ClassInfo>;
    return *map;
}
// CreateEx searches this table before Classes(), so a name present in both creates the widget
// control.
std::unordered_map<std::u16string, QvWidgetFactory>& WidgetClasses() {
    static auto* map = new std::unordered_map<std::u16string, QvWidgetFactory>;
    return *map;
}

// Only a to z are folded, so "Edit" and "EDIT" share a key while accented letters must match
// exactly. A null name gives the empty key.
std::u16string ClassKey(LPCWSTR name) {
    std::u16string key = name ? name : u"";
    for (auto& c : key)
        if (c >= u'a' && c <= u'z')
            c = char16_t(c - u'a' + u'A');
    return key;
}

void BeepThroughLayer(UINT type) {
    MessageBeep(type);
}

QWidget* ParentClient(CWnd* parent) {
    return parent ? parent->GetClientWidget() : nullptr;
}

Qt::WindowFlags TopLevelFlags(DWORD style, DWORD exStyle) {
    Qt::WindowFlags f = Qt::Window;
    if ((style & WS_POPUP) && !(style & WS_CAPTION))
        f = Qt::Tool | Qt::FramelessWindowHint;
    if (exStyle & WS_EX_TOPMOST)
        f |= Qt::WindowStaysOnTopHint;
    return f;
}

} // namespace

// A plain infinite wait on the user-interface thread would deadlock with a worker blocked in
// SendMessage, so the wait is cut into 10 ms slices with sends answered in between. Other results
// than a timeout, failure included, go back to the caller.
DWORD WaitForWorkerEnd(HANDLE thread) {
    if (!qvwnd::IsUiThread() || !QCoreApplication::instance())
        return WaitForSingleObject(thread, INFINITE);
    // Only MetaCall events are delivered here. A PostedMessage has its own type and stays queued,
    // so this loop does not itself run posted messages in the middle of the caller's wait.
    for (;;) {
        DWORD r = WaitForSingleObject(thread, 10);
        if (r != WAIT_TIMEOUT)
            return r;
        // A worker's SendMessage waits as a blocking call to the dispatcher: answer it.
        QCoreApplication::sendPostedEvents(TheDispatcher(), QEvent::MetaCall);
    }
}

// ---- layer internals ---------------------------------------------------------------------

namespace qvwnd {

// Before the application object exists, every thread counts as the user-interface thread, so sends
// are direct calls.
bool IsUiThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

CWnd* Lookup(HWND hwnd) {
    auto it = Windows().find(hwnd);
    return it == Windows().end() ? nullptr : it->second;
}

// Runs WindowProc under a frame of its own. The handler may delete wnd, so nothing after the call
// touches it. A standard exception stops here with result 0 instead of unwinding into Qt's event
// loop.
LRESULT Dispatch(CWnd* wnd, UINT msg, WPARAM wp, LPARAM lp, bool* defaultReached) {
    std::vector<Frame>& frames = Frames();
    // An index is kept, not a reference: a nested Dispatch pushes onto the same vector and may
    // move its storage.
    size_t index = frames.size();
    frames.push_back(Frame{wnd, MSG{wnd->m_hWnd, msg, wp, lp, GetTickCount(), POINT{0, 0}}, false});
    LRESULT r = 0;
    try {
        r = wnd->WindowProc(msg, wp, lp);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "quorvin: out of memory handling message 0x%04x\n", msg);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quorvin: message 0x%04x failed: %s\n", msg, e.what());
    }
    if (defaultReached)
        *defaultReached = frames.size() > index && frames[index].defaultReached;
    frames.resize(index);
    return r;
}

// Looks only at the window's innermost frame. If a WM_SIZE handler passes WM_PAINT to the default
// procedure, the messages differ and the WM_SIZE frame stays unmarked.
void MarkDefaultReached(CWnd* wnd, UINT msg) {
    std::vector<Frame>& frames = Frames();
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
        if (it->wnd == wnd) {
            if (it->msg.message == msg)
                it->defaultReached = true;
            return;
        }
    }
}

// Each creation path calls this, and done keeps the focus connection single. It is set only once a
// QApplication exists, so a call made too early does nothing and a later one still does the work.
void InitLayer() {
    static bool done = false;
    if (done || !QApplication::instance())
        return;
    done = true;
    TheDispatcher();
    SetMessageBeepRoute(&BeepThroughLayer);
    QObject::connect(qApp, &QApplication::focusChanged, qApp,
                     [](QWidget* oldW, QWidget* newW) { OnFocusChanged(oldW, newW); });
}

// The bridge exists only from FinishCreate until DestroyWindow; outside that span the call has no
// effect.
void WatchWidget(CWnd* wnd, QWidget* widget) {
    if (wnd && widget && wnd->GetData()->bridge)
        widget->installEventFilter(wnd->GetData()->bridge.get());
}

} // namespace qvwnd

// Registering the same name again replaces the factory, whereas RegisterClassW refuses a
// duplicate.
void QvRegisterWidgetClass(const CString& className, QvWidgetFactory factory) {
    WidgetClasses()[ClassKey(className)] = factory;
}

// ---- CCmdTarget --------------------------------------------------------------------------

BOOL CCmdTarget::OnCmdMsg(UINT, int, void*, void*) {
    return FALSE;
}

// ---- creation ----------------------------------------------------------------------------

CWnd::CWnd() : m_d(std::make_unique<QvWndData>()) {
    m_d->wnd = this;
}

// By now the derived part of the object is gone, so WM_DESTROY and PostNcDestroy reach no
// override. A derived class that needs them must call DestroyWindow earlier.
CWnd::~CWnd() {
    if (m_hWnd)
        DestroyWindow();
}

// The last argument is ignored and WM_CREATE sees a null lpCreateParams; a caller that needs to
// pass one uses CreateEx.
BOOL CWnd::Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect,
                  CWnd* parent, UINT id, void*) {
    return CreateEx(0, className, windowName, style, rect, parent, id, nullptr);
}

namespace {

// Builds the frame and host widgets of a custom window.
void BuildCustomWidgets(CWnd* wnd, QvWndData* d, CWnd* parent) {
    QWidget* parentWidget = ParentClient(parent);
    // WS_CHILD alone is not enough: without a parent widget the window still gets top-level flags.
    Qt::WindowFlags flags =
        parentWidget && (d->style & WS_CHILD) ? Qt::Widget : TopLevelFlags(d->style, d->exStyle);
    if (!(d->style & WS_CHILD))
        parentWidget = nullptr; // owned top-level windows are independent Qt windows
    d->frame = new QvFrameWidget(wnd, parentWidget, flags);
    d->host = new QvHostWidget(wnd, d->frame);
    // outer is the widget that is placed, titled and shown; client is the one that children are
    // parented to. In a window made by CreateFromWidget both are the same widget.
    d->outer = d->frame;
    d->client = d->host;
    // The index doubles as SB_HORZ (0) and SB_VERT (1). Both bars must exist before
    // ConnectScrollBar is called for them.
    for (int bar = 0; bar < 2; ++bar) {
        auto* sb = new QScrollBar(bar == SB_VERT ? Qt::Vertical : Qt::Horizontal, d->frame);
        sb->setVisible(false);
        sb->setRange(0, 0);
        d->scroll[bar].bar = sb;
    }
    qvwnd::ConnectScrollBar(wnd, SB_HORZ);
    qvwnd::ConnectScrollBar(wnd, SB_VERT);
}

// Where a new top-level window goes when its creator leaves it to the system: two thirds of
// the work area, at least 1024 x 700 where the work area allows (a main window's tool bar and
// status panes then fit), centred in it.
QRect DefaultTopLevelRect() {
    // These values remain as the fallback if the work area cannot be read.
    RECT area{0, 0, 1024, 768};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    const int areaWidth = int(area.right - area.left), areaHeight = int(area.bottom - area.top);
    // A 1920 x 1040 area gives width 1280 and height 700 (two thirds would be 693), placed at 320,
    // 170. An 800 x 600 area is filled entirely, because the outer min wins over the minimum size.
    const int width = std::min(areaWidth, std::max(areaWidth * 2 / 3, 1024));
    const int height = std::min(areaHeight, std::max(areaHeight * 2 / 3, 700));
    return QRect(int(area.left) + (areaWidth - width) / 2,
                 int(area.top) + (areaHeight - height) / 2, width, height);
}

// A child with CW_USEDEFAULT stays where Qt put it. Otherwise {10, 20, 110, 70} becomes position
// 10, 20 and size 100 x 50, and an inverted rectangle gets size 0.
void PlaceWidget(QvWndData* d, const RECT& rect, bool child) {
    QWidget* w = d->outer;
    if (rect.left == CW_USEDEFAULT || rect.right == CW_USEDEFAULT) {
        if (!child)
            w->setGeometry(DefaultTopLevelRect());
        return;
    }
    w->setGeometry(QRect(rect.left, rect.top, std::max(0, int(rect.right - rect.left)),
                         std::max(0, int(rect.bottom - rect.top))));
}

} // namespace

// One object holds one window at a time, so a second call fails while a handle exists. Success is
// read from m_hWnd at the end, because a WM_CREATE handler can refuse or destroy the window.
BOOL CWnd::CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style,
                    const RECT& rect, CWnd* parent, UINT id, LPVOID param) {
    if (m_hWnd || !QApplication::instance())
        return FALSE;
    qvwnd::InitLayer();
    std::u16string key = ClassKey(className);
    auto wf = WidgetClasses().find(key);
    if (wf != WidgetClasses().end()) {
        // CREATESTRUCTW declares cy before cx and y before x, so height and top come first in this
        // list.
        CREATESTRUCTW cs{param,
                         nullptr,
                         nullptr,
                         parent ? parent->m_hWnd : nullptr,
                         int(rect.bottom - rect.top),
                         int(rect.right - rect.left),
                         int(rect.top),
                         int(rect.left),
                         LONG(style),
                         windowName,
                         className,
                         exStyle};
        QWidget* widget = wf->second(this, cs);
        if (!widget)
            return FALSE;
        // Must be set before CreateFromWidget, since FinishCreate passes the class name along in
        // WM_CREATE.
        m_d->className = CString(className);
        return CreateFromWidget(widget, exStyle, windowName, style, rect, parent, id);
    }
    QvWndData* d = m_d.get();
    auto cls = Classes().find(key);
    // An unregistered class name is no error: the window is created without a class style or
    // cursor.
    if (cls != Classes().end()) {
        d->classStyle = cls->second.wc.style;
        d->classCursor = cls->second.wc.hCursor;
    }
    d->className = CString(className ? className : u"");
    d->custom = true;
    d->style = style;
    d->exStyle = exStyle;
    d->id = id;
    d->text = CString(windowName ? windowName : u"");
    BuildCustomWidgets(this, d, parent);
    if (!(style & WS_CHILD))
        qvwnd::SetTitle(d->outer, d->text);
    // Placed before FinishCreate, which lays out the frame and reports the client size in the
    // first WM_SIZE.
    PlaceWidget(d, rect, (style & WS_CHILD) != 0);
    qvwnd::FinishCreate(this, parent, rect, param);
    return m_hWnd != nullptr;
}

BOOL CWnd::CreateFromWidget(QWidget* widget, DWORD exStyle, LPCWSTR windowName, DWORD style,
                            const RECT& rect, CWnd* parent, UINT id) {
    if (m_hWnd || !widget)
        return FALSE;
    qvwnd::InitLayer();
    QvWndData* d = m_d.get();
    d->custom = false;
    d->style = style;
    d->exStyle = exStyle;
    d->id = id;
    d->classStyle = CS_DBLCLKS;
    d->text = CString(windowName ? windowName : u"");
    d->outer = widget;
    d->client = widget;
    // Comes before PlaceWidget, as the rectangle is relative to the parent's client area.
    // setParent also hides the widget; WS_VISIBLE shows it again in FinishCreate.
    if ((style & WS_CHILD) && parent)
        widget->setParent(parent->GetClientWidget());
    PlaceWidget(d, rect, (style & WS_CHILD) != 0);
    qvwnd::FinishCreate(this, parent, rect, nullptr);
    return m_hWnd != nullptr;
}

// Registers the handle, sends the creation messages and shows the window.
void qvwnd::FinishCreate(CWnd* wnd, CWnd* parent, const RECT& rect, LPVOID param) {
    QvWndData* d = wnd->GetData();
    // Made first because the event filters and the destroyed connection below hang on it.
    d->bridge = std::make_unique<QvWndBridge>(wnd);
    d->client->installEventFilter(d->bridge.get());
    if (d->outer != d->client && d->outer->isWindow())
        d->outer->installEventFilter(d->bridge.get()); // activation of a top-level window
    d->outer->setProperty("qv_window", QVariant::fromValue<void*>(wnd));
    if (d->outer != d->client)
        d->client->setProperty("qv_window", QVariant::fromValue<void*>(wnd));
    d->outer->setEnabled(!(d->style & WS_DISABLED));
    // The handle, the map entry and the parent's list are in place before WM_CREATE, so its
    // handler can already send messages to this window and find it by handle.
    wnd->m_hWnd = RegisterMessageTarget(&Target());
    Windows()[wnd->m_hWnd] = wnd;
    d->parent = parent ? parent->m_hWnd : nullptr;
    if (parent)
        parent->GetData()->children.push_back(wnd->m_hWnd);
    // Covers Qt deleting the widget by itself, for example along with its parent widget. outer is
    // cleared so that DestroyWindow does not touch the dying widget, and the destroying test keeps
    // an ordinary destruction from starting over.
    QObject::connect(d->outer.data(), &QObject::destroyed, d->bridge.get(), [wnd, h = wnd->m_hWnd] {
        if (qvwnd::Lookup(h) == wnd && !wnd->GetData()->destroying) {
            wnd->GetData()->outer = nullptr;
            wnd->DestroyWindow();
        }
    });
    if (d->custom)
        qvwnd::LayoutFrame(wnd);
    CREATESTRUCTW cs{param,
                     nullptr,
                     nullptr,
                     d->parent,
                     int(rect.bottom - rect.top),
                     int(rect.right - rect.left),
                     int(rect.top),
                     int(rect.left),
                     LONG(d->style),
                     d->text.GetString(),
                     d->className.GetString(),
                     d->exStyle};
    // Copied because a handler may destroy the window or delete the object, after which neither
    // wnd nor d may be read. Looking up h tells whether wnd is still there.
    HWND h = wnd->m_hWnd;
    if (qvwnd::Dispatch(wnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        if (qvwnd::Lookup(h) == wnd)
            wnd->DestroyWindow();
        return;
    }
    if (qvwnd::Lookup(h) != wnd)
        return;
    d->created = true;
    QSize cl = d->client->size();
    d->sentSize = cl;
    // The width goes in the low word and the height in the high word: 800 x 600 is sent as
    // 0x02580320.
    qvwnd::Dispatch(wnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(cl.width(), cl.height()));
    // The lookup has to come first in the condition, since the WM_SIZE handler may have destroyed
    // the window and freed d.
    if (qvwnd::Lookup(h) == wnd && (d->style & WS_VISIBLE))
        wnd->ShowWindow(SW_SHOW);
}

// ---- destruction -------------------------------------------------------------------------

BOOL CWnd::DestroyWindow() {
    // The flag stops recursion: a WM_DESTROY handler that calls DestroyWindow again gets FALSE.
    if (!m_hWnd || m_d->destroying)
        return FALSE;
    HWND h = m_hWnd;
    m_d->destroying = true;
    qvwnd::Dispatch(this, WM_DESTROY, 0, 0);
    // A copy, because each child removes itself from the parent's list as it goes. The lookup
    // skips children that a sibling's handler has already destroyed. Children go between the
    // parent's WM_DESTROY and its WM_NCDESTROY.
    std::vector<HWND> children = m_d->children;
    for (HWND c : children)
        if (CWnd* child = qvwnd::Lookup(c))
            child->DestroyWindow();
    qvwnd::Dispatch(this, WM_NCDESTROY, 0, 0);
    qvwnd::CaretOnDestroy(this);
    qvwnd::CaptureOnDestroy(this);
    qvwnd::ImeOnDestroy(this);
    if (CWnd* parent = qvwnd::Lookup(m_d->parent)) {
        auto& list = parent->GetData()->children;
        list.erase(std::remove(list.begin(), list.end(), h), list.end());
    }
    // From here the handle no longer resolves, so messages still queued for it are dropped. The
    // caret, capture and input-method clean-up above runs while it is still valid.
    Windows().erase(h);
    UnregisterMessageTarget(h);
    m_hWnd = nullptr;
    // The old state lives on locally for the teardown, while fresh data keeps GetData usable and
    // lets the same object create another window.
    std::unique_ptr<QvWndData> old = std::move(m_d);
    m_d = std::make_unique<QvWndData>();
    m_d->wnd = this;
    if (old->host)
        old->host->m_wnd = nullptr; // the widgets outlive the window until Qt deletes them
    if (old->frame)
        old->frame->m_wnd = nullptr;
    if (old->bridge) {
        old->bridge->m_wnd = nullptr;
        // The bridge lives until its deferred deletion, so its Qt timers are stopped now.
        for (auto& t : old->timers)
            old->bridge->killTimer(t.second);
    }
    if (QWidget* w = old->outer) {
        w->setProperty("qv_window", QVariant());
        if (old->client)
            old->client->setProperty("qv_window", QVariant());
        if (w->isWindow() && QApplication::activeWindow() == w)
            QApplication::setActiveWindow(nullptr); // nothing new may take it as its parent
        w->hide();
        // Without a parent the widget lasts until its own deferred deletion, even if the parent's
        // widget is deleted sooner.
        w->setParent(nullptr);
        w->deleteLater(); // the window may be inside one of its own event handlers
    }
    if (old->surface)
        old->surface->End();
    // Deletion is deferred because the bridge may be the event filter that is running right now.
    // FinishCreate makes it before setting m_hWnd, so a window that got its handle there has one.
    old->bridge.release()->deleteLater();
    // Must stay the last use of the object: an override may delete this.
    PostNcDestroy();
    return TRUE;
}

void CWnd::PostNcDestroy() {}

// ---- handles -----------------------------------------------------------------------------

CWnd* CWnd::FromHandle(HWND hwnd) {
    return qvwnd::Lookup(hwnd);
}

// Climbs to the nearest widget carrying the property, so an inner part of a control resolves to
// the control's window.
CWnd* CWnd::FromWidget(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        QVariant v = w->property("qv_window");
        if (v.isValid())
            return static_cast<CWnd*>(v.value<void*>());
    }
    return nullptr;
}

QWidget* CWnd::GetWidget() const {
    return m_d->outer;
}
QWidget* CWnd::GetClientWidget() const {
    return m_d->client;
}

// ---- messages ----------------------------------------------------------------------------

LRESULT CWnd::SendMessage(UINT msg, WPARAM wp, LPARAM lp) {
    // Goes by handle through the global function, not straight to Dispatch, so that a call from
    // another thread is carried over by WindowTarget.
    return ::SendMessage(m_hWnd, msg, wp, lp);
}
BOOL CWnd::PostMessage(UINT msg, WPARAM wp, LPARAM lp) {
    return ::PostMessage(m_hWnd, msg, wp, lp);
}

LRESULT CWnd::SendMessageToDescendants(UINT msg, WPARAM wp, LPARAM lp, BOOL deep) {
    // A copy, since handlers may create or destroy children during the walk. The second lookup
    // skips the descent when the child did not survive its message.
    std::vector<HWND> children = m_d->children;
    for (HWND c : children) {
        if (CWnd* child = qvwnd::Lookup(c)) {
            child->SendMessage(msg, wp, lp);
            if (deep && qvwnd::Lookup(c) == child)
                child->SendMessageToDescendants(msg, wp, lp, TRUE);
        }
    }
    return 0;
}

LRESULT CWnd::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    LRESULT result = 0;
    if (!OnWndMsg(msg, wp, lp, &result))
        result = DefWindowProc(msg, wp, lp);
    return result;
}

// Takes this window's innermost message, not the innermost of all: if A, handling WM_SIZE, sends
// to B and B calls A's Default, WM_SIZE is used. The parameters are the original ones, whatever
// the handler did to its copies. Outside a message it returns 0.
LRESULT CWnd::Default() {
    std::vector<Frame>& frames = Frames();
    for (auto it = frames.rbegin(); it != frames.rend(); ++it)
        if (it->wnd == this)
            return DefWindowProc(it->msg.message, it->msg.wParam, it->msg.lParam);
    return 0;
}

// The pointer leads into the frame vector: use it before sending further messages, which may move
// the storage, and not after the handler returns.
const MSG* CWnd::GetCurrentMessage() const {
    std::vector<Frame>& frames = Frames();
    for (auto it = frames.rbegin(); it != frames.rend(); ++it)
        if (it->wnd == this)
            return &it->msg;
    return nullptr;
}

BOOL CWnd::PreTranslateMessage(MSG*) {
    return FALSE;
}

BOOL CWnd::OnCommand(WPARAM wp, LPARAM) {
    // The low word is the command id and the high word a signed code: 0x03000064 gives id 100 and
    // code 768, while a high word of 0xFFFF gives -1.
    return OnCmdMsg(LOWORD(wp), int(short(HIWORD(wp))), nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM, LRESULT*) {
    return FALSE;
}

BOOL CWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
    return CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// ---- window classes ----------------------------------------------------------------------

ATOM RegisterClassW(const WNDCLASSW* wc) {
    if (!wc || !wc->lpszClassName || !wc->lpszClassName[0])
        return 0;
    std::u16string key = ClassKey(wc->lpszClassName);
    if (Classes().count(key))
        return 0; // already registered, as on Windows
    ClassInfo info{*wc, CString(wc->lpszClassName)};
    // The caller's strings may not outlive the call, so their pointers are not kept.
    info.wc.lpszClassName = nullptr;
    info.wc.lpszMenuName = nullptr;
    Classes().emplace(key, info);
    return ATOM(0xC000 + Classes().size());
}

BOOL GetClassInfoW(HINSTANCE, LPCWSTR className, WNDCLASSW* wc) {
    auto it = Classes().find(ClassKey(className));
    if (it == Classes().end())
        return FALSE;
    if (wc) {
        *wc = it->second.wc;
        wc->lpszClassName = it->second.name.GetString();
    }
    return TRUE;
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE) {
    // Existing windows are unaffected, as CreateEx copied the class style and cursor into them.
    return Classes().erase(ClassKey(className)) ? TRUE : FALSE;
}

BOOL AfxRegisterClass(WNDCLASSW* wc) {
    if (!wc)
        return FALSE;
    WNDCLASSW existing;
    // A name already registered counts as success, and the first registration's style and cursor
    // stay in force even if wc differs.
    if (GetClassInfoW(nullptr, wc->lpszClassName, &existing))
        return TRUE;
    return RegisterClassW(wc) != 0;
}

HINSTANCE AfxGetInstanceHandle() {
    return reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x400000));
}
HINSTANCE AfxGetResourceHandle() {
    return AfxGetInstanceHandle();
}

// Calls the window's default handling directly, without pushing a frame or changing threads, so
// Default() and GetCurrentMessage() still refer to the message being handled.
LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    CWnd* w = qvwnd::Lookup(hwnd);
    return w ? w->DefWindowProc(msg, wp, lp) : 0;
}
