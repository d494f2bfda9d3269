// CStatic over QLabel (texts) or a plain frame widget (rectangles and lines).
#include "platform/controls/CStatic.h"

#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>

#include "platform/controls/QvControlFactories.h"
#include "platform/controls/QvControls.h"
#include "platform/controls/qtconv.h"
#include "platform/window/sysmetrics.h"

namespace {

// Builds a Qt label for the static window class and routes window messages to it. CStatic::Create
// makes sure the class is registered; window creation then gets its widget from MakeStaticWidget,
// which turns the style bits into a frame, a fill, an icon or a text. Later messages reach
// CStatic::DefWindowProc, which finds the label again through GetWidget. The text set at creation
// and the one set by WM_SETTEXT both go through LabelText, so '&' is treated alike each time.
class QvStaticLabel : public QLabel {
public:
    explicit QvStaticLabel(DWORD style) : m_notify((style & SS_NOTIFY) != 0) {}

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        QLabel::mouseReleaseEvent(e);
        if (m_notify && e->button() == Qt::LeftButton)
            qvctl::NotifyCommand(qvctl::WindowOf(this), STN_CLICKED);
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        QLabel::mouseDoubleClickEvent(e);
        if (m_notify && e->button() == Qt::LeftButton)
            qvctl::NotifyCommand(qvctl::WindowOf(this), STN_DBLCLK);
    }

private:
    bool m_notify;
};

// The vertical part comes from SS_CENTERIMAGE and the horizontal part from the type bits, so the
// two combine freely; types other than centre and right fall to the left.
Qt::Alignment StaticAlignment(DWORD style) {
    Qt::Alignment v = (style & SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop;
    switch (style & SS_TYPEMASK) {
    case SS_CENTER:
        return v | Qt::AlignHCenter;
    case SS_RIGHT:
        return v | Qt::AlignRight;
    default:
        return v | Qt::AlignLeft;
    }
}

QString LabelText(LPCWSTR text, DWORD style) {
    QString s = ToQString(text);
    if (style & SS_NOPREFIX)
        return s;
    // '&' marks a mnemonic; "&&" is a plain '&'. The mark is not drawn.
    QString out;
    for (int i = 0; i < s.size(); ++i) {
        // Skipping the '&' and then appending the character after it handles both cases: "&Open"
        // gives "Open" and "A&&B" gives "A&B". A '&' at the very end has nothing to mark and is
        // kept.
        if (s[i] == QLatin1Char('&') && i + 1 < s.size())
            ++i;
        out += s[i];
    }
    return out;
}

} // namespace

QWidget* qvctl::MakeStaticWidget(CWnd*, const CREATESTRUCTW& cs) {
    DWORD style = DWORD(cs.style);
    auto* label = new QvStaticLabel(style);
    DWORD type = style & SS_TYPEMASK;
    if (type == SS_ETCHEDHORZ || type == SS_ETCHEDVERT || type == SS_ETCHEDFRAME ||
        type == SS_BLACKFRAME) {
        label->setFrameStyle(QFrame::Box | QFrame::Sunken);
    } else if (type == SS_BLACKRECT || type == SS_GRAYRECT || type == SS_WHITERECT) {
        label->setAutoFillBackground(true);
    } else if (type == SS_ICON) {
        // The program's icon (its only icon resource), at the size of a Windows icon.
        int size = GetSystemMetrics(SM_CXICON) > 0 ? GetSystemMetrics(SM_CXICON) : 32;
        label->setPixmap(QApplication::windowIcon().pixmap(size, size));
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    } else {
        label->setText(LabelText(cs.lpszName, style));
        label->setAlignment(StaticAlignment(style));
        // SS_CENTERIMAGE turns wrapping off just as SS_LEFTNOWORDWRAP does, whatever the
        // horizontal alignment.
        label->setWordWrap(type != SS_LEFTNOWORDWRAP && !(style & SS_CENTERIMAGE));
    }
    // Comes after the type branches because it replaces a frame style set there.
    if (style & SS_SUNKEN)
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Qt would otherwise guess the format and render a text that looks like HTML as markup.
    label->setTextFormat(Qt::PlainText);
    // Without SS_NOTIFY a static is transparent to the mouse, as on Windows: its parent gets
    // the moves and clicks over it.
    if (!(style & SS_NOTIFY))
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    qvctl::WatchCtlColor(label, WM_CTLCOLORSTATIC);
    return label;
}

BOOL CStatic::Create(LPCWSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    qvctl::EnsureControlClasses();
    return qvctl::FinishControl(
        this, CWnd::CreateEx(0, WC_STATICW, text, style | WS_CHILD, rect, parent, id), style);
}

LRESULT CStatic::DefWindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    auto* label = qobject_cast<QLabel*>(GetWidget());
    switch (msg) {
    case WM_SETTEXT:
        if (label)
            label->setText(LabelText(reinterpret_cast<LPCWSTR>(lp), GetStyle()));
        // The base class gets the message too, with the raw text, '&' marks included; only the
        // label takes the stripped form.
        return CWnd::DefWindowProc(msg, wp, lp);
    case WM_SETFONT:
        qvctl::ApplyFont(this, label, wp, lp);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_SETREDRAW:
        SetRedraw(BOOL(wp));
        return 0;
    default:
        return CWnd::DefWindowProc(msg, wp, lp);
    }
}
