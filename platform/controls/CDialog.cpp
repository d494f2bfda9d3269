// CDialog: building a dialog from its template, the modal loop, default processing of a dialog.
#include "platform/controls/CDialog.h"

#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <climits>
#include <optional>
#include <vector>

#include "platform/controls/CButton.h"
#include "platform/controls/CComboBox.h"
#include "platform/controls/CDataExchange.h"
#include "platform/controls/CEdit.h"
#include "platform/controls/CListCtrl.h"
#include "platform/controls/CProgressCtrl.h"
#include "platform/controls/CSpinButtonCtrl.h"
#include "platform/controls/CStatic.h"
#include "platform/controls/QvControls.h"
#include "platform/window/CDC.h"
#include "platform/window/sysmetrics.h"

namespace {
class HeldInput;
} // namespace

struct CDialog::Impl {
    std::optional<DialogTemplate> indirect;
    const DialogTemplate* tmpl = nullptr;     // the template of the live window
    std::vector<std::unique_ptr<CWnd>> owned; // the template's controls not bound to a member
    QEventLoop* loop = nullptr;
    bool ended = false;
    bool shown = false; // the modal window has been on show in this DoModal
    bool prepared = false; // the modal window was made ahead (PrepareModal), not initialised
    std::unique_ptr<HeldInput> held; // the other windows' input, while the modal window waits
};

namespace {

std::unique_ptr<CWnd> NewControlObject(const CString& cls) {
    CString c = cls;
    c.MakeUpper();
    if (c == u"BUTTON")
        return std::make_unique<CButton>();
    if (c == u"STATIC")
        return std::make_unique<CStatic>();
    if (c == u"EDIT")
        return std::make_unique<CEdit>();
    if (c == u"COMBOBOX")
        return std::make_unique<CComboBox>();
    if (c == u"SYSLISTVIEW32")
        return std::make_unique<CListCtrl>();
    if (c == u"MSCTLS_PROGRESS32")
        return std::make_unique<CProgressCtrl>();
    if (c == u"MSCTLS_UPDOWN32")
        return std::make_unique<CSpinButtonCtrl>();
    return std::make_unique<CWnd>(); // a window class of the program (edit or grid window)
}

const WCHAR* const kDefaultFace = u"ＭＳ Ｐゴシック";
constexpr WORD kDefaultPoints = 9;

int g_hiddenModalLoops = 0; // modal loops running with their dialog not yet shown
// How often a dialog waiting for a box opened in its loop looks whether the box has gone.
constexpr int kNestedModalRetryMs = 50;
std::vector<const CDialog*> g_modalLoops; // the dialogs whose modal loops run, outermost first

// Whether w is the window of a dialog whose modal loop runs below the one of self: shown late,
// it still lies under self's loop, and self shows over it.
bool IsOuterDialogWindow(const QWindow* w, const CDialog* self) {
    for (const CDialog* d : g_modalLoops) {
        if (d == self)
            return false;
        if (QWidget* widget = d->GetWidget(); widget && widget->window()->windowHandle() == w)
            return true;
    }
    return false;
}

// The user's input that a shown modal dialog keeps from the other windows.
bool IsUserInput(const QEvent* ev) {
    switch (ev->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::Close:
        return ev->spontaneous();
    case QEvent::Shortcut: // a menu's mnemonic or an action's key, sent by Qt itself
        return true;
    default:
        return false;
    }
}

QWindow* TopWindowOf(QObject* obj) {
    if (obj->isWidgetType())
        return static_cast<QWidget*>(obj)->window()->windowHandle();
    if (obj->isWindowType()) {
        auto* w = static_cast<QWindow*>(obj);
        while (w->parent())
            w = w->parent();
        return w;
    }
    return nullptr;
}

// A key the user typed while a modal loop waited to show its dialog, given back to its window
// after the loop. Another loop waiting to show holds it as the user's own input.
class TypedAheadKey : public QKeyEvent {
public:
    explicit TypedAheadKey(const QKeyEvent& e)
        : QKeyEvent(e.type(), e.key(), e.modifiers(), e.nativeScanCode(), e.nativeVirtualKey(),
                    e.nativeModifiers(), e.text(), e.isAutoRepeat(), quint16(e.count()),
                    e.device()) {}
};

// While a modal dialog waits to be shown: drops the user's input to the windows that were on
// show when its loop began. Qt blocks them only once the modal window is shown.
class HeldInput : public QObject {
public:
    HeldInput() {
        for (QWindow* w : QGuiApplication::topLevelWindows())
            if (w->isVisible())
                m_held.emplace_back(w);
        ++g_hiddenModalLoops;
        qApp->installEventFilter(this);
    }
    ~HeldInput() override {
        qApp->removeEventFilter(this);
        --g_hiddenModalLoops;
    }
    HeldInput(const HeldInput&) = delete;
    HeldInput& operator=(const HeldInput&) = delete;

    bool eventFilter(QObject* obj, QEvent* ev) override {
        const bool typedAhead =
            (ev->type() == QEvent::KeyPress || ev->type() == QEvent::KeyRelease) &&
            dynamic_cast<const TypedAheadKey*>(ev) != nullptr;
        if (!typedAhead && !IsUserInput(ev))
            return false;
        QWindow* top = TopWindowOf(obj);
        if (top != nullptr && !IsHeld(top))
            return false; // a window opened during the loop, or the dialog itself
        if (ev->type() == QEvent::KeyPress || ev->type() == QEvent::KeyRelease)
            m_typed.push_back({QPointer<QObject>(obj),
                               std::make_unique<TypedAheadKey>(*static_cast<QKeyEvent*>(ev))});
        ev->ignore(); // a close asked of a held window is refused
        return true;
    }

    // The loop ended with its dialog never shown: to the user the program was only busy, so
    // the keys typed meanwhile go, in order, to the windows they were typed into, as they
    // would have after a command that ran without a loop; a loop still waiting to show its
    // dialog when they arrive holds them in turn. Once the dialog showed (this object goes
    // then) they are dropped, as the shown dialog keeps them from the other windows.
    void GiveBackTypedKeys() {
        for (auto& [receiver, event] : m_typed)
            if (receiver)
                QCoreApplication::postEvent(receiver.data(), event.release());
        m_typed.clear();
    }

    // A modal window that opened after the loop began (a message box of the loop's own work)
    // is on show: the waiting dialog must not come over it, as Qt's modality would then leave
    // the box, whose loop runs above this one, without input.
    bool NestedModalWindowShown(const CDialog* self) const {
        QWindow* modal = QGuiApplication::modalWindow();
        return modal && !IsHeld(modal) && !IsOuterDialogWindow(modal, self);
    }

private:
    bool IsHeld(QWindow* w) const {
        for (const QPointer<QWindow>& h : m_held)
            if (h.data() == w)
                return true;
        return false;
    }

    std::vector<QPointer<QWindow>> m_held;
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<TypedAheadKey>>> m_typed;
};

} // namespace

BOOL IsHiddenModalLoopRunning() {
    return g_hiddenModalLoops > 0 ? TRUE : FALSE;
}

CDialog::CDialog() : m_impl(std::make_unique<Impl>()) {}

CDialog::CDialog(UINT idTemplate, CWnd* parent)
    : m_nIDTemplate(idTemplate), m_pParentWnd(parent), m_impl(std::make_unique<Impl>()) {}

CDialog::~CDialog() {
    if (m_hWnd)
        DestroyWindow();
}

const DialogTemplate* CDialog::GetTemplate() const {
    return m_impl->tmpl;
}

BOOL CDialog::InitModalIndirect(const DialogTemplate& tmpl, CWnd* parent) {
    m_impl->indirect = tmpl;
    if (parent)
        m_pParentWnd = parent;
    return TRUE;
}

void CDialog::BaseUnitsOf(const DialogTemplate* t, CFont& font, int* baseX, int* baseY) {
    font.DeleteObject();
    bool own = t && t->pointSize != 0;
    font.CreatePointFont((own ? t->pointSize : kDefaultPoints) * 10,
                         own && !t->fontFace.IsEmpty() ? t->fontFace.GetString() : kDefaultFace);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CFont* old = dc.SelectObject(&font);
    static const WCHAR letters[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    CSize size = dc.GetTextExtent(letters, 52);
    TEXTMETRICW tm{};
    dc.GetTextMetrics(&tm);
    dc.SelectObject(old);
    if (size.cx > 0)
        *baseX = int((size.cx / 26 + 1) / 2);
    if (tm.tmHeight > 0)
        *baseY = int(tm.tmHeight);
}

void CDialog::PrepareFont() {
    CFont font;
    int baseX = 0, baseY = 0;
    BaseUnitsOf(nullptr, font, &baseX, &baseY); // its measures stay with the fonts kept
}

void CDialog::ComputeBaseUnits() {
    BaseUnitsOf(m_impl->tmpl, m_font, &m_baseX, &m_baseY);
}

CSize CDialog::TemplateClientSize(const DialogTemplate& tmpl) {
    CFont font;
    int bx = 6, by = 13;
    BaseUnitsOf(&tmpl, font, &bx, &by);
    return CSize(tmpl.cx * bx / 4, tmpl.cy * by / 8);
}

void CDialog::MapDialogRect(LPRECT rect) const {
    rect->left = rect->left * m_baseX / 4;
    rect->right = rect->right * m_baseX / 4;
    rect->top = rect->top * m_baseY / 8;
    rect->bottom = rect->bottom * m_baseY / 8;
}

BOOL CDialog::CreateControls(const DialogTemplate& tmpl) {
    qvctl::EnsureControlClasses();
    m_defId = 0;
    // The controls DoDataExchange binds to members (DDX_Control) are made as those members
    // right away, instead of being made for the template and made again for the member.
    std::vector<std::pair<int, CWnd*>> bindings;
    {
        CDataExchange dx(this, FALSE);
        dx.m_bFailed = TRUE;
        dx.m_pBindings = &bindings;
        DoDataExchange(&dx);
    }
    for (const DialogItemTemplate& item : tmpl.items) {
        CWnd* bound = nullptr;
        for (auto it = bindings.begin(); it != bindings.end(); ++it)
            if (it->first == int(item.id) && it->second->m_hWnd == nullptr) {
                bound = it->second;
                bindings.erase(it);
                break;
            }
        std::unique_ptr<CWnd> made = bound ? nullptr : NewControlObject(item.className);
        CWnd* ctl = bound ? bound : made.get();
        CRect rc(item.x, item.y, item.x + item.cx, item.y + item.cy);
        MapDialogRect(&rc);
        BOOL created = ctl->CreateEx(item.exStyle, item.className, item.text,
                                     item.style | WS_CHILD, rc, this, item.id);
        if (!qvctl::FinishControl(ctl, created, item.style))
            return FALSE;
        ctl->SetFont(&m_font, FALSE);
        if (dynamic_cast<CButton*>(ctl) && (item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON &&
            !m_defId)
            m_defId = item.id;
        if (made)
            m_impl->owned.push_back(std::move(made));
    }
    return TRUE;
}

BOOL CDialog::BuildWindow(const DialogTemplate& tmpl, CWnd* parent, bool modal) {
    return MakeWindow(tmpl, parent, modal) && InitWindow();
}

BOOL CDialog::MakeWindow(const DialogTemplate& tmpl, CWnd* parent, bool modal) {
    if (m_hWnd)
        return FALSE;
    m_modal = modal;
    m_impl->ended = false;
    m_impl->tmpl = &tmpl;
    ComputeBaseUnits();
    CRect client(0, 0, tmpl.cx, tmpl.cy);
    MapDialogRect(&client);
    CRect rc(tmpl.x, tmpl.y, tmpl.x, tmpl.y);
    MapDialogRect(&rc);
    rc.right = rc.left + client.Width();
    rc.bottom = rc.top + client.Height();
    DWORD style = tmpl.style & ~WS_VISIBLE;
    if (!(style & WS_CHILD) && parent != nullptr && parent->GetSafeHwnd() != nullptr)
        parent =
            parent->GetTopLevelParent(); // a dialog is owned by a top-level window, as on Windows
    if (!CWnd::CreateEx(tmpl.exStyle, nullptr, tmpl.caption, style, rc, parent,
                        (style & WS_CHILD) ? tmpl.id : 0))
        return FALSE;
    if (QWidget* outer = GetWidget()) {
        QSize frame = outer->size() - GetClientWidget()->size();
        outer->resize(client.Width() + frame.width(), client.Height() + frame.height());
        if (!(style & WS_CHILD)) {
            if (modal)
                outer->setWindowModality(Qt::ApplicationModal);
            else if (parent)
                // An owned modeless dialog is a dialog to the window manager, which keeps it
                // above its owner once it knows the owner (CWnd::ShowWindow names it).
                outer->setWindowFlags((outer->windowFlags() & ~Qt::WindowType_Mask) |
                                      Qt::Dialog);
            if (tmpl.x == 0 && tmpl.y == 0)
                CenterWindow(parent);
        }
    }
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font.m_hObject), 0);
    if (!CreateControls(tmpl)) {
        DestroyWindow();
        return FALSE;
    }
    ApplyMinMax();
    return TRUE;
}

BOOL CDialog::InitWindow() {
    HWND self = m_hWnd;
    CWnd* first = FirstTabStop();
    LRESULT focusDefault =
        SendMessage(WM_INITDIALOG, reinterpret_cast<WPARAM>(first ? first->m_hWnd : nullptr), 0);
    if (!::IsWindow(self))
        return FALSE;
    // The initialisation may have bound controls to members (new windows): look again.
    if (focusDefault && !m_impl->ended)
        if (CWnd* f = FirstTabStop())
            f->SetFocus();
    return !m_impl->ended;
}

CWnd* CDialog::FirstTabStop() const {
    for (CWnd* c = GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT))
        if ((c->GetStyle() & WS_TABSTOP) && c->IsWindowEnabled())
            return c;
    return nullptr;
}

BOOL CDialog::PrepareModal() {
    const DialogTemplate* t =
        m_impl->indirect ? &*m_impl->indirect : FindDialogTemplate(m_nIDTemplate);
    if (t == nullptr || m_hWnd)
        return FALSE;
    m_impl->prepared = MakeWindow(*t, m_pParentWnd, true) != FALSE;
    return m_impl->prepared ? TRUE : FALSE;
}

INT_PTR CDialog::DoModal() {
    const bool prepared = m_impl->prepared; // gone with its window, if that went
    m_impl->prepared = false;
    const DialogTemplate* t =
        m_impl->indirect ? &*m_impl->indirect : FindDialogTemplate(m_nIDTemplate);
    if (t == nullptr || (m_hWnd && !prepared))
        return -1;
    m_result = -1;
    m_impl->shown = false;
    // An end asked of a window made ahead, before its run, is not this run's.
    m_impl->ended = false;
    if ((prepared ? InitWindow() : BuildWindow(*t, m_pParentWnd, true)) && m_hWnd) {
        QEventLoop loop;
        QTimer showTimer;
        if (m_showDelayMs == 0) {
            m_impl->shown = true;
            ShowWindow(SW_SHOW);
        } else {
            m_impl->held = std::make_unique<HeldInput>();
            if (m_showDelayMs != INFINITE) {
                showTimer.setSingleShot(true);
                QObject::connect(&showTimer, &QTimer::timeout, &loop, [this, &showTimer] {
                    // Over a box opened in the loop, the dialog shows once the box has gone.
                    if (m_impl->held && m_impl->held->NestedModalWindowShown(this)) {
                        showTimer.start(kNestedModalRetryMs);
                        return;
                    }
                    EndShowDelay();
                });
                showTimer.start(int(std::min<UINT>(m_showDelayMs, INT_MAX)));
            }
        }
        m_impl->loop = &loop;
        g_modalLoops.push_back(this);
        if (!m_impl->ended && m_hWnd)
            loop.exec(QEventLoop::DialogExec);
        g_modalLoops.erase(std::find(g_modalLoops.begin(), g_modalLoops.end(), this));
        m_impl->loop = nullptr;
        if (m_impl->held)
            m_impl->held->GiveBackTypedKeys();
        m_impl->held.reset();
    }
    if (m_hWnd) {
        ShowWindow(SW_HIDE);
        DestroyWindow();
    }
    m_modal = false;
    return m_result;
}

BOOL CDialog::WasShown() const {
    return m_impl->shown ? TRUE : FALSE;
}

void CDialog::EndShowDelay() {
    if (!m_impl->held)
        return;
    m_impl->held.reset(); // from here Qt's own modality blocks the other windows
    if (m_hWnd && !m_impl->ended) {
        m_impl->shown = true;
        ShowWindow(SW_SHOW);
    }
}

BOOL CDialog::Create(UINT idTemplate, CWnd* parent) {
    m_nIDTemplate = idTemplate;
    if (parent)
        m_pParentWnd = parent;
    const DialogTemplate* t = FindDialogTemplate(idTemplate);
    return t ? FinishModeless(*t) : FALSE;
}

BOOL CDialog::CreateIndirect(const DialogTemplate& tmpl, CWnd* parent) {
    if (!m_impl->indirect || &tmpl != &*m_impl->indirect)
        m_impl->indirect = tmpl;
    if (parent)
        m_pParentWnd = parent;
    return FinishModeless(*m_impl->indirect);
}

BOOL CDialog::FinishModeless(const DialogTemplate& tmpl) {
    if (!BuildWindow(tmpl, m_pParentWnd, false) && !m_hWnd)
        return FALSE;
    if (m_hWnd && (tmpl.style & WS_VISIBLE) && !m_impl->ended)
        ShowWindow(SW_SHOW);
    return m_hWnd != nullptr;
}

void CDialog::EndDialog(int result) {
    m_result = result;
    m_impl->ended = true;
    if (m_modal) {
        if (m_impl->loop)
            m_impl->loop->exit(0);
    } else if (m_hWnd) {
        ShowWindow(SW_HIDE);
    }
}

void CDialog::PostNcDestroy() {
    m_impl->owned.clear();
    m_impl->tmpl = nullptr;
    m_impl->prepared = false; // a window made ahead goes with its window
    CWnd::PostNcDestroy();
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::UpdateData(BOOL saveAndValidate) {
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    return dx.m_bFailed ? FALSE : TRUE;
}

HBRUSH CDialog::OnCtlColor(CDC*, CWnd*, UINT) {
    return reinterpret_cast<HBRUSH>(Default());
}

void CDialog::OnGetMinMaxInfo(MINMAXINFO*) {}

void CDialog::OnDrawItem(int, LPDRAWITEMSTRUCT dis) {
    if (auto* button = dynamic_cast<CButton*>(CWnd::FromHandle(dis->hwndItem)))
        button->DrawItem(dis);
}

void CDialog::ApplyMinMax() {
    QWidget* outer = GetWidget();
    if (outer == nullptr || (GetStyle() & WS_CHILD) || !(GetStyle() & WS_THICKFRAME))
        return;
    MINMAXINFO mmi{};
    mmi.ptMaxTrackSize = POINT{QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    QSize frame = outer->frameGeometry().size() - outer->size();
    outer->setMinimumSize(std::max(0, int(mmi.ptMinTrackSize.x) - frame.width()),
                          std::max(0, int(mmi.ptMinTrackSize.y) - frame.height()));
    outer->setMaximumSize(
        std::min(QWIDGETSIZE_MAX, std::max(0, int(mmi.ptMaxTrackSize.x) - frame.width())),
        std::min(QWIDGETSIZE_MAX, std::max(0, int(mmi.ptMaxTrackSize.y) - frame.height())));
}

// The template made a window of its own for the control; the member object takes its place:
// a window of the member's class is made with the same class, text, styles, place, font and
// check state, at the same place in the tab order, and the template's window is destroyed.
BOOL CDialog::SubclassDlgItem(UINT id, CWnd& ctl) {
    CWnd* old = GetDlgItem(int(id));
    if (old == nullptr)
        return FALSE;
    if (old == &ctl)
        return TRUE;
    if (ctl.m_hWnd)
        return FALSE;
    CString cls, text;
    old->GetClassName(cls);
    old->GetWindowText(text);
    DWORD style = old->GetData()->style, exStyle = old->GetExStyle();
    CRect rc;
    old->GetWindowRect(&rc);
    ScreenToClient(&rc);
    CFont* font = old->GetFont();
    LRESULT check = old->SendMessage(BM_GETCHECK, 0, 0);
    BOOL enabled = old->IsWindowEnabled();
    auto& order = m_d->children;
    size_t at = size_t(std::find(order.begin(), order.end(), old->m_hWnd) - order.begin());
    old->DestroyWindow();
    for (auto it = m_impl->owned.begin(); it != m_impl->owned.end(); ++it)
        if (it->get() == old) {
            m_impl->owned.erase(it);
            break;
        }
    if (!qvctl::FinishControl(
            &ctl, ctl.CreateEx(exStyle, cls, text, style & ~WS_DISABLED, rc, this, id), style))
        return FALSE;
    ctl.SetFont(font, FALSE);
    if (check)
        ctl.SendMessage(BM_SETCHECK, WPARAM(check), 0);
    ctl.EnableWindow(enabled);
    auto cur = std::find(order.begin(), order.end(), ctl.m_hWnd);
    if (cur != order.end() && at < order.size()) {
        order.erase(cur);
        order.insert(order.begin() + long(at), ctl.m_hWnd);
        if (at + 1 < order.size())
            if (CWnd* next = CWnd::FromHandle(order[at + 1]);
                next && next->GetWidget() && ctl.GetWidget())
                ctl.GetWidget()->stackUnder(next->GetWidget());
    }
    return TRUE;
}

BOOL PlaceAfterInTabOrder(CWnd& ctl, const CWnd* after) {
    CWnd* parent = ctl.GetParent();
    if (parent == nullptr || ctl.m_hWnd == nullptr)
        return FALSE;
    auto& order = parent->GetData()->children;
    auto cur = std::find(order.begin(), order.end(), ctl.m_hWnd);
    if (cur == order.end())
        return FALSE;
    order.erase(cur);
    auto at = order.begin();
    if (after != nullptr) {
        at = std::find(order.begin(), order.end(), after->m_hWnd);
        if (at == order.end())
            at = order.end();
        else
            ++at;
    }
    at = order.insert(at, ctl.m_hWnd);
    if (at + 1 != order.end())
        if (CWnd* next = CWnd::FromHandle(*(at + 1)); next && next->GetWidget() && ctl.GetWidget())
            ctl.GetWidget()->stackUnder(next->GetWidget());
    return TRUE;
}
