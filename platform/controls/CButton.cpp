// CButton over QPushButton, QCheckBox, QRadioButton and QGroupBox, with owner drawing.
#include "platform/controls/CButton.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

#include "platform/controls/QvControlFactories.h"
#include "platform/controls/QvControls.h"
#include "platform/controls/qtconv.h"
#include "platform/window/CDC.h"
#include "platform/window/CGdiObject.h"
#include "platform/window/qt/QvGdi.h"
#include "platform/window/sysmetrics.h"

namespace {

// Tells whether a click changes the check state by itself. For BS_CHECKBOX, BS_3STATE and
// BS_RADIOBUTTON a click only sends BN_CLICKED, and the state stays as it is until BM_SETCHECK
// sets it.
bool IsAuto(DWORD type) {
    return type == BS_AUTOCHECKBOX || type == BS_AUTO3STATE || type == BS_AUTORADIOBUTTON;
}

// The radio buttons of wnd's group: from the WS_GROUP sibling at or before it to the next one.
void ClearOtherRadios(CWnd* wnd) {
    CWnd* first = wnd;
    // Walks back to the nearest sibling with WS_GROUP; if there is none, the first sibling starts
    // the group.
    while (first && !(first->GetStyle() & WS_GROUP)) {
        CWnd* prev = first->GetWindow(GW_HWNDPREV);
        if (prev == nullptr)
            break;
        first = prev;
    }
    for (CWnd* w = first; w; w = w->GetWindow(GW_HWNDNEXT)) {
        // The first control may carry WS_GROUP itself, so it is exempt from this test; otherwise
        // the loop would stop before reaching any radio button.
        if (w != first && (w->GetStyle() & WS_GROUP))
            break;
        // Other kinds of control may stand between the radio buttons. The cast gives null for them
        // and they are passed over without ending the group.
        auto* radio = qobject_cast<QRadioButton*>(w->GetWidget());
        if (w != wnd && radio)
            radio->setChecked(false);
    }
}

class QvPushButton : public QPushButton {
public:
    explicit QvPushButton(bool ownerDraw) : m_ownerDraw(ownerDraw) {}

protected:
    void paintEvent(QPaintEvent* e) override {
        if (!m_ownerDraw) {
            QPushButton::paintEvent(e);
            return;
        }
        PaintOwnerDrawn();
    }

private:
    void PaintOwnerDrawn();
    bool m_ownerDraw;
};

// WM_DRAWITEM handlers draw on an hDC, so the button is drawn into a memory bitmap first and the
// finished image is then painted on the widget. Without a CWnd there is nobody to ask and nothing
// is drawn.
void QvPushButton::PaintOwnerDrawn() {
    CWnd* wnd = qvctl::WindowOf(this);
    if (wnd == nullptr)
        return;
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bmp;
    bmp.CreateCompatibleBitmap(&dc, width(), height());
    CBitmap* old = dc.SelectObject(&bmp);
    // Parts that the handler leaves untouched show the button face colour.
    dc.FillSolidRect(0, 0, width(), height(), GetSysColor(COLOR_BTNFACE));
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = UINT(wnd->GetDlgCtrlID());
    dis.itemAction = ODA_DRAWENTIRE;
    // A pressed button with the focus gives ODS_SELECTED | ODS_FOCUS, 0x01 | 0x10 = 0x11.
    dis.itemState = (isDown() ? ODS_SELECTED : 0) | (hasFocus() ? ODS_FOCUS : 0) |
                    (isEnabled() ? 0 : ODS_DISABLED);
    dis.hwndItem = wnd->GetSafeHwnd();
    dis.hDC = dc.GetSafeHdc();
    dis.rcItem = RECT{0, 0, width(), height()};
    HWND self = wnd->GetSafeHwnd();
    HWND parent = ::GetParent(self);
    LRESULT done =
        parent ? ::SendMessage(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis)) : 0;
    // The parent's handler may have done anything, so the handle must still lead to the same CWnd
    // before DrawItem is called on it. Having no parent counts as not handled.
    if (!done && CWnd::FromHandle(self) == wnd)
        if (auto* button = dynamic_cast<CButton*>(wnd))
            button->DrawItem(&dis);
    dc.SelectObject(old);
    QvGdiData* data = bmp.GetData();
    if (data && data->surface) {
        // Drawing on the surface ends before its image is read below.
        data->surface->End();
        QPainter p(this);
        p.drawImage(0, 0, data->surface->image);
    }
}

// The whole control takes the click, as on Windows (Qt takes only the box and the label).
class QvCheckBox : public QCheckBox {
public:
    explicit QvCheckBox(DWORD type) : m_type(type) {}

protected:
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
    // Qt calls this before it emits clicked, so a BN_CLICKED handler that sends BM_GETCHECK
    // already reads the new state.
    void nextCheckState() override {
        if (IsAuto(m_type))
            QCheckBox::nextCheckState();
    }

private:
    DWORD m_type;
};

class QvRadioButton : public QRadioButton {
public:
    // Qt's auto-exclusive mode would join all radio buttons of one parent widget into a single
    // group and would refuse to uncheck the checked one. Groups go by WS_GROUP here, so the mode
    // is off and ClearOtherRadios does the work.
    explicit QvRadioButton(DWORD type) : m_type(type) { setAutoExclusive(false); }

protected:
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
    void nextCheckState() override {
        if (!IsAuto(m_type))
            return;
        // Sets rather than toggles: a click on a radio button that is already checked leaves it
        // checked.
        setChecked(true);
        if (CWnd* wnd = qvctl::WindowOf(this))
            ClearOtherRadios(wnd);
    }

private:
    DWORD m_type;
};

QAbstractButton* MakeAbstractButton(DWORD type) {
    switch (type) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE: {
        auto* box = new QvCheckBox(type);
        box->setTristate(type == BS_3STATE || type == BS_AUTO3STATE);
        return box;
    }
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        return new QvRadioButton(type);
    // Every type without a case above becomes a push button, BS_OWNERDRAW included.
    default: {
        auto* push = new QvPushButton(type == BS_OWNERDRAW);
        // Inside a QDialog Qt makes push buttons auto-default, and the focused one would then take
        // the Enter key. The default button is the one with BS_DEFPUSHBUTTON instead.
        push->setAutoDefault(false);
        push->setDefault(type == BS_DEFPUSHBUTTON);
        return push;
    }
    }
}

} // namespace

QWidget* qvctl::MakeButtonWidget(CWnd*, const CREATESTRUCTW& cs) {
    DWORD type = DWORD(cs.style) & BS_TYPEMASK;
    QString text = ToQString(cs.lpszName);
    if (type == BS_GROUPBOX) {
        auto* group = new QGroupBox(text.replace(QStringLiteral("&&"), QStringLiteral("&")));
        // The frame covers the area of the controls it surrounds, so mouse events must pass
        // through it. It also returns before the clicked connection below, so it sends no
        // BN_CLICKED.
        group->setAttribute(Qt::WA_TransparentForMouseEvents);
        group->setFocusPolicy(Qt::NoFocus);
        qvctl::WatchCtlColor(group, WM_CTLCOLORSTATIC);
        return group;
    }
    QAbstractButton* button = MakeAbstractButton(type);
    button->setText(text);
    // The CWnd is looked up at each click, not captured when the widget is made. With the button
    // as context object, the connection ends when the button is destroyed.
    QObject::connect(button, &QAbstractButton::clicked, button,
                     [button] { qvctl::NotifyCommand(qvctl::WindowOf(button), BN_CLICKED); });
    qvctl::WatchCtlColor(button, type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON
                                     ? WM_CTLCOLORBTN
                                     : WM_CTLCOLORSTATIC);
    return button;
}

BOOL CButton::Create(LPCWSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    qvctl::EnsureControlClasses();
    return qvctl::FinishControl(
        this, CWnd::CreateEx(0, WC_BUTTONW, caption, style | WS_CHILD, rect, parent, id), style);
}

int CButton::GetCheck() const {
    return int(::SendMessage(m_hWnd, BM_GETCHECK, 0, 0));
}
void CButton::SetCheck(int check) {
    ::SendMessage(m_hWnd, BM_SETCHECK, WPARAM(check), 0);
}
UINT CButton::GetState() const {
    return UINT(::SendMessage(m_hWnd, BM_GETSTATE, 0, 0));
}
void CButton::SetState(BOOL highlight) {
    ::SendMessage(m_hWnd, BM_SETSTATE, WPARAM(highlight), 0);
}
UINT CButton::GetButtonStyle() const {
    // The low 16 bits hold the button's own style flags; the WS_ flags lie above them.
    return GetStyle() & 0xFFFFu;
}
void CButton::SetButtonStyle(UINT style, BOOL redraw) {
    ::SendMessage(m_hWnd, BM_SETSTYLE, WPARAM(style), LPARAM(redraw));
}
void CButton::Click() {
    ::SendMessage(m_hWnd, BM_CLICK, 0, 0);
}
// Does nothing by default; a derived class overrides it to draw when the parent answers
// WM_DRAWITEM with 0.
void CButton::DrawItem(LPDRAWITEMSTRUCT) {}

// The public methods send messages that end up here, so a raw SendMessage and a method call give
// the same result.
LRESULT CButton::DefWindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    QWidget* w = GetWidget();
    auto* button = qobject_cast<QAbstractButton*>(w);
    auto* box = qobject_cast<QCheckBox*>(w);
    switch (msg) {
    case BM_GETCHECK:
        if (box)
            return box->checkState() == Qt::PartiallyChecked
                       ? BST_INDETERMINATE
                       : (box->isChecked() ? BST_CHECKED : BST_UNCHECKED);
        // A push button is not checkable and always answers BST_UNCHECKED.
        return button && button->isCheckable() && button->isChecked() ? BST_CHECKED : BST_UNCHECKED;
    case BM_SETCHECK:
        // Setting the state emits no clicked signal, so the parent gets no BN_CLICKED. Other radio
        // buttons of the group are not cleared either; a caller sets each one, as DDX_Radio does.
        if (box)
            box->setCheckState(wp == BST_INDETERMINATE
                                   ? Qt::PartiallyChecked
                                   : (wp == BST_CHECKED ? Qt::Checked : Qt::Unchecked));
        else if (button && button->isCheckable())
            button->setChecked(wp == BST_CHECKED);
        return 0;
    case BM_GETSTATE:
        // The check state fills the low two bits and the flags lie above it: a checked box with
        // the focus gives 1 | 8 = 9.
        return LRESULT(DefWindowProc(BM_GETCHECK, 0, 0)) |
               (button && button->isDown() ? BST_PUSHED : 0) | (w && w->hasFocus() ? BST_FOCUS : 0);
    case BM_SETSTATE:
        if (button)
            button->setDown(wp != 0);
        return 0;
    case BM_CLICK:
        // Goes through the same path as a mouse click, nextCheckState included, so the state
        // changes and BN_CLICKED is sent. A disabled button ignores it.
        if (button && button->isEnabled())
            button->click();
        return 0;
    case BM_SETSTYLE:
        ModifyStyle(BS_TYPEMASK, DWORD(wp) & BS_TYPEMASK);
        if (auto* push = qobject_cast<QPushButton*>(w))
            push->setDefault((wp & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
        return 0;
    case WM_SETTEXT:
        if (button)
            button->setText(ToQString(reinterpret_cast<LPCWSTR>(lp)));
        else if (auto* group = qobject_cast<QGroupBox*>(w))
            group->setTitle(ToQString(reinterpret_cast<LPCWSTR>(lp)));
        return CWnd::DefWindowProc(msg, wp, lp);
    case WM_SETFONT:
        qvctl::ApplyFont(this, w, wp, lp);
        return 0;
    case WM_GETDLGCODE: {
        // DDX_Radio relies on DLGC_RADIOBUTTON to tell the radio buttons of a group from its other
        // controls.
        DWORD type = GetStyle() & BS_TYPEMASK;
        if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON)
            return DLGC_BUTTON | DLGC_RADIOBUTTON;
        if (type == BS_DEFPUSHBUTTON)
            return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        if (type == BS_PUSHBUTTON || type == BS_OWNERDRAW)
            return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        return type == BS_GROUPBOX ? DLGC_STATIC : DLGC_BUTTON;
    }
    case WM_SETREDRAW:
        SetRedraw(BOOL(wp));
        return 0;
    default:
        return CWnd::DefWindowProc(msg, wp, lp);
    }
}
