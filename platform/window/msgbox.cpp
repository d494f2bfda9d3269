// Message boxes with Japanese buttons, the beep, opening links; the seams that answer them in
// tests.
#include <QApplication>
#include <QDesktopServices>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QUrl>
#include <algorithm>

#include "platform/window/msgbox.h"
#include "platform/window/qt/QvWndData.h"
#include "platform/window/seams.h"
#include "platform/window/shell.h"

namespace {

MessageBoxHook& BoxHook() {
    static MessageBoxHook h;
    return h;
}
BeepHook& TheBeepHook() {
    static BeepHook h;
    return h;
}
UrlOpenHook& UrlHook() {
    static UrlOpenHook h;
    return h;
}
CString& AppTitle() {
    static CString t(u"Quorvin");
    return t;
}

QString ToQ(LPCWSTR s) {
    return s ? QString::fromUtf16(s) : QString();
}

struct ButtonDef {
    int id;
    const char16_t* text;
    QMessageBox::ButtonRole role;
};

// The buttons of each MB_ type, in order.
std::vector<ButtonDef> ButtonsOf(UINT type) {
    const ButtonDef ok{IDOK, u"OK", QMessageBox::AcceptRole};
    const ButtonDef cancel{IDCANCEL, u"キャンセル", QMessageBox::RejectRole};
    const ButtonDef yes{IDYES, u"はい", QMessageBox::YesRole};
    const ButtonDef no{IDNO, u"いいえ", QMessageBox::NoRole};
    switch (type & 0x0F) {
    case MB_OKCANCEL:
        return {ok, cancel};
    case MB_ABORTRETRYIGNORE:
        return {{IDABORT, u"中止", QMessageBox::RejectRole},
                {IDRETRY, u"再試行", QMessageBox::AcceptRole},
                {IDIGNORE, u"無視", QMessageBox::AcceptRole}};
    case MB_YESNOCANCEL:
        return {yes, no, cancel};
    case MB_YESNO:
        return {yes, no};
    case MB_RETRYCANCEL:
        return {{IDRETRY, u"再試行", QMessageBox::AcceptRole}, cancel};
    default:
        return {ok};
    }
}

QMessageBox::Icon IconOf(UINT type) {
    switch (type & 0xF0) {
    case MB_ICONHAND:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case MB_ICONASTERISK:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// The answer when the box is closed without a button (Esc, the close box).
int EscapeAnswer(UINT type) {
    switch (type & 0x0F) {
    case MB_OK:
        return IDOK;
    case MB_YESNO:
    case MB_ABORTRETRYIGNORE:
        return 0;
    default:
        return IDCANCEL;
    }
}

// A box's label wraps only between words and is as tall as its text: a word wider than a box
// may get (a condition without blanks, a key value in a server's message) is cut at its edge,
// and more lines than the screen holds push the rest of the text and the buttons off it. Such
// a text shows instead in a read-only view in the label's place, which wraps anywhere and
// scrolls, so that all of it can be read before a button is chosen.
void ShowWholeIfTheLabelCannot(QMessageBox* box, QWidget* parent, const QString& text) {
    QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QFontMetrics fm(box->font());
    // Qt's box grows to min(screen - 480, 1000) pixels at most (the whole width of a screen up
    // to 1024 wide) and wraps its label at min(screen / 2, 500); the icon's column and the
    // margins take about 120 of them.
    const int boxWidest =
        area.width() <= 1024 ? area.width() : std::min(area.width() - 480, 1000);
    const int widest = std::max(200, boxWidest - 120);
    const int wrapsAt = std::max(100, std::min(area.width() / 2, 500) - 120);
    bool tooWide = false;
    int lines = 0;
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        lines += 1 + fm.horizontalAdvance(line) / wrapsAt;
        for (const QString& word : line.split(blanks, Qt::SkipEmptyParts))
            tooWide = tooWide || fm.horizontalAdvance(word) > widest;
    }
    const int tallest = std::max(fm.lineSpacing() * 5, area.height() / 2);
    if (!tooWide && lines * fm.lineSpacing() <= tallest)
        return;
    auto* grid = qobject_cast<QGridLayout*>(box->layout());
    auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    const int index = grid && label ? grid->indexOf(label) : -1;
    if (index < 0)
        return;
    int row = 0, column = 0, rows = 1, columns = 1;
    grid->getItemPosition(index, &row, &column, &rows, &columns);
    auto* view = new QPlainTextEdit(box);
    view->setReadOnly(true);
    view->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    view->setPlainText(text);
    const int frame = 2 * view->frameWidth() + 2 * int(view->document()->documentMargin());
    view->setMinimumSize(widest, std::min(tallest, lines * fm.lineSpacing() + frame));
    label->hide();
    grid->addWidget(view, row, column, rows, columns);
}

} // namespace

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook) {
    return std::exchange(BoxHook(), std::move(hook));
}
BeepHook SetBeepHook(BeepHook hook) {
    return std::exchange(TheBeepHook(), std::move(hook));
}
UrlOpenHook SetUrlOpenHook(UrlOpenHook hook) {
    return std::exchange(UrlHook(), std::move(hook));
}

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    CString t(text ? text : u""), c(caption ? caption : u"エラー");
    if (BoxHook())
        return BoxHook()(owner, t, c, type);
    if (!QApplication::instance())
        return 0;
    CWnd* ownerWnd = CWnd::FromHandle(owner);
    QWidget* parent = ownerWnd && ownerWnd->GetWidget() ? ownerWnd->GetWidget()->window()
                                                        : QApplication::activeWindow();
    if (parent && !parent->isVisible())
        parent = nullptr; // a window on its way out must not take the box with it
    // On the heap: should the owner go while the box is open, it deletes the box with it.
    QPointer<QMessageBox> box =
        new QMessageBox(IconOf(type), ToQ(c), QString(), QMessageBox::NoButton, parent);
    // A box shows server messages, names and file contents: never as markup, never as links.
    box->setTextFormat(Qt::PlainText);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    box->setText(ToQ(t));
    for (QLabel* label : box->findChildren<QLabel*>())
        label->setOpenExternalLinks(false); // a box's own label opens links unless told
    std::vector<ButtonDef> defs = ButtonsOf(type);
    std::vector<QPushButton*> buttons;
    for (const ButtonDef& d : defs)
        buttons.push_back(box->addButton(QString::fromUtf16(d.text), d.role));
    size_t def = (type & MB_DEFBUTTON3) ? 2 : (type & MB_DEFBUTTON2) ? 1 : 0;
    box->setDefaultButton(buttons[std::min(def, buttons.size() - 1)]);
    int escape = EscapeAnswer(type);
    for (size_t i = 0; i < defs.size(); ++i)
        if (defs[i].id == escape)
            box->setEscapeButton(buttons[i]);
    ShowWholeIfTheLabelCannot(box, parent, ToQ(t));
    box->exec();
    if (!box)
        return escape ? escape : defs.back().id;
    QAbstractButton* clicked = box->clickedButton();
    delete box;
    for (size_t i = 0; i < buttons.size(); ++i)
        if (clicked == buttons[i])
            return defs[i].id;
    return escape ? escape : defs.back().id;
}

int AfxMessageBox(LPCWSTR text, UINT type, UINT) {
    QWidget* active = QApplication::instance() ? QApplication::activeWindow() : nullptr;
    CWnd* owner = CWnd::FromWidget(active);
    return MessageBoxW(owner ? owner->m_hWnd : nullptr, text, AppTitle().GetString(), type);
}

void AfxSetAppTitle(LPCWSTR title) {
    AppTitle() = CString(title ? title : u"");
}
CString AfxGetAppTitle() {
    return AppTitle();
}

BOOL MessageBeep(UINT type) {
    if (TheBeepHook()) {
        TheBeepHook()(type);
        return TRUE;
    }
    if (QApplication::instance())
        QApplication::beep();
    return TRUE;
}

HINSTANCE ShellExecuteW(HWND, LPCWSTR, LPCWSTR file, LPCWSTR, LPCWSTR, int) {
    auto answer = [](uintptr_t v) { return reinterpret_cast<HINSTANCE>(v); };
    QUrl url(ToQ(file), QUrl::StrictMode);
    QString scheme = url.scheme().toLower();
    bool allowed = url.isValid() &&
                   (scheme == "http" || scheme == "https" || scheme == "ftp" || scheme == "mailto");
    if (!allowed)
        return answer(SE_ERR_ACCESSDENIED);
    bool opened = UrlHook() ? UrlHook()(CString(file)) != FALSE : QDesktopServices::openUrl(url);
    return answer(opened ? 42 : SE_ERR_NOASSOC);
}
