// Shared pieces of the standard controls: parent notifications, fonts, WM_CTLCOLOR, class registry.
#include "platform/controls/QvControls.h"

#include <QEvent>
#include <QPalette>
#include <algorithm>

#include "platform/controls/QvControlFactories.h"
#include "platform/window/CDC.h"
#include "platform/window/CGdiObject.h"
#include "platform/window/qt/QvGdi.h"
#include "platform/window/sysmetrics.h"

namespace {

// Before each paint of a watched widget, the parent is asked for the colours.
class CtlColorFilter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            if (auto* w = qobject_cast<QWidget*>(watched))
                AskColours(w);
        return false;
    }

private:
    // Lends the parent a scratch memory DC for the WM_CTLCOLOR message, then reads the answer from
    // two places: the text colour from the DC and the background from the returned brush. Both are
    // carried into the widget's palette.
    static void AskColours(QWidget* w) {
        CWnd* ctl = qvctl::WindowOf(w);
        CWnd* parent = ctl ? ctl->GetParent() : nullptr;
        if (parent == nullptr)
            return;
        UINT msg = w->property("qvCtlColor").toUInt();
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        // Defaults for a parent that sets no colours: the text colour read back below is then the
        // system one.
        dc.SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
        dc.SetBkColor(GetSysColor(msg == WM_CTLCOLOREDIT ? COLOR_WINDOW : COLOR_BTNFACE));
        LRESULT brush = parent->SendMessage(msg, reinterpret_cast<WPARAM>(dc.GetSafeHdc()),
                                            reinterpret_cast<LPARAM>(ctl->GetSafeHwnd()));
        QPalette pal = w->palette();
        QColor text = QvColor(dc.GetTextColor());
        QPalette::ColorRole textRole =
            msg == WM_CTLCOLOREDIT
                ? QPalette::Text
                : (msg == WM_CTLCOLORBTN ? QPalette::ButtonText : QPalette::WindowText);
        // The text colour is that of an enabled control: a disabled one keeps the style's
        // greyed text, as Windows draws it whatever the parent answers.
        bool changed = false;
        for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
            changed = changed || pal.color(g, textRole) != text;
            pal.setColor(g, textRole, text);
        }
        // A null or non-solid brush leaves the palette's background as it is.
        if (CBrush* b = brush ? CBrush::FromHandle(reinterpret_cast<HBRUSH>(brush)) : nullptr) {
            LOGBRUSH lb{};
            if (b->GetLogBrush(&lb) && lb.lbStyle == BS_SOLID) {
                QPalette::ColorRole bgRole =
                    msg == WM_CTLCOLOREDIT ? QPalette::Base : QPalette::Window;
                QColor bg = QvColor(lb.lbColor);
                // A disabled edit keeps its greyed field; other backgrounds hold in every state.
                for (QPalette::ColorGroup g :
                     {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
                    if (g == QPalette::Disabled && bgRole == QPalette::Base)
                        continue;
                    changed = changed || pal.color(g, bgRole) != bg;
                    pal.setColor(g, bgRole, bg);
                }
            }
        }
        // setPalette itself schedules a repaint, so setting an unchanged palette on each paint
        // would keep the widget repainting without end.
        if (changed)
            w->setPalette(pal);
    }
};

// The standard classes exist from start-up, so that CWnd::Create with "BUTTON" and the like
// makes the control even before any control class ran.
const bool kClassesRegistered = (qvctl::EnsureControlClasses(), true);

// One filter serves all watched widgets: it holds no state, as the message to send is kept in each
// widget's qvCtlColor property.
CtlColorFilter* TheCtlColorFilter() {
    static auto* f = new CtlColorFilter;
    return f;
}

} // namespace

namespace qvctl {

// The flag makes repeated calls cheap, so a Create method such as CStatic's can call this without
// knowing whether start-up already did.
void EnsureControlClasses() {
    static bool done = false;
    if (done)
        return;
    done = true;
    QvRegisterWidgetClass(WC_BUTTONW, &MakeButtonWidget);
    QvRegisterWidgetClass(WC_STATICW, &MakeStaticWidget);
    QvRegisterWidgetClass(WC_EDITW, &MakeEditWidget);
    QvRegisterWidgetClass(WC_COMBOBOXW, &MakeComboWidget);
    QvRegisterWidgetClass(WC_LISTVIEWW, &MakeListWidget);
    QvRegisterWidgetClass(PROGRESS_CLASSW, &MakeProgressWidget);
    QvRegisterWidgetClass(UPDOWN_CLASSW, &MakeUpDownWidget);
}

BOOL FinishControl(CWnd* ctl, BOOL created, DWORD style) {
    if (created && !(style & WS_VISIBLE) && ctl->GetWidget())
        ctl->GetWidget()->hide(); // explicitly, so that showing the parent does not show it
    return created;
}

// Climbs from the widget to the nearest ancestor with a qv_window property, so an inner part of a
// control finds the control's window. The climb goes no further than the top-level widget. A
// property that is set but holds null ends it as well and gives nullptr.
CWnd* WindowOf(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        QVariant v = w->property("qv_window");
        if (v.isValid())
            return static_cast<CWnd*>(v.value<void*>());
        if (w->isWindow())
            break;
    }
    return nullptr;
}

void NotifyCommand(CWnd* ctl, UINT code) {
    if (ctl == nullptr || ctl->GetSafeHwnd() == nullptr)
        return;
    HWND parent = ::GetParent(ctl->GetSafeHwnd());
    // The id goes in the low word and the code in the high word: id 10 with code 1 makes
    // 0x0001000A. The message is sent, not posted, so the parent has handled it when this returns.
    if (parent != nullptr)
        ::SendMessage(parent, WM_COMMAND, MAKEWPARAM(ctl->GetDlgCtrlID(), code),
                      reinterpret_cast<LPARAM>(ctl->GetSafeHwnd()));
}

// hdr may be the first member of a larger struct, such as NMLISTVIEW, which the parent casts back
// to. The caller keeps ownership; the message is sent synchronously, so a local struct will do.
LRESULT NotifyParent(CWnd* ctl, UINT code, NMHDR* hdr) {
    if (ctl == nullptr || ctl->GetSafeHwnd() == nullptr)
        return 0;
    hdr->hwndFrom = ctl->GetSafeHwnd();
    hdr->idFrom = UINT_PTR(ctl->GetDlgCtrlID());
    hdr->code = code;
    HWND parent = ::GetParent(ctl->GetSafeHwnd());
    return parent ? ::SendMessage(parent, WM_NOTIFY, hdr->idFrom, reinterpret_cast<LPARAM>(hdr))
                  : 0;
}

bool FontOf(HFONT font, QFont* out) {
    QvFontData* d = QvFontOf(font ? CFont::FromHandle(font) : nullptr);
    if (d == nullptr)
        return false;
    *out = d->font;
    return true;
}

void ApplyFont(CWnd* ctl, QWidget* widget, WPARAM wp, LPARAM lp) {
    QFont f;
    if (widget != nullptr && FontOf(reinterpret_cast<HFONT>(wp), &f))
        widget->setFont(f);
    // The qualified call bypasses the virtual override: CStatic's, for one, answers WM_SETFONT by
    // calling ApplyFont and would recurse without end.
    ctl->CWnd::DefWindowProc(WM_SETFONT, wp, lp);
}

void WatchCtlColor(QWidget* widget, UINT ctlColorMsg) {
    widget->setProperty("qvCtlColor", ctlColorMsg);
    widget->installEventFilter(TheCtlColorFilter());
}

LRESULT CopyText(const CString& text, WPARAM wp, LPARAM lp) {
    auto* buf = reinterpret_cast<LPWSTR>(lp);
    int max = int(wp);
    if (buf == nullptr || max <= 0)
        return 0;
    // wp counts the terminator: with wp 5 and a text of 7 characters, 4 are copied, buf[4] becomes
    // 0 and 4 is returned.
    int n = std::min(max - 1, text.GetLength());
    std::copy(text.GetString(), text.GetString() + n, buf);
    buf[n] = 0;
    return n;
}

} // namespace qvctl
