// CEdit over QLineEdit (single line) or QPlainTextEdit (ES_MULTILINE; lines end in CR LF outside).
#include "platform/controls/CEdit.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QTextBlock>
#include <climits>

#include "platform/controls/QvControlFactories.h"
#include "platform/controls/QvControls.h"
#include "platform/controls/qtconv.h"

namespace {

// Implements the edit control by translating Windows edit messages into calls on a QLineEdit or a
// QPlainTextEdit, chosen once at creation by ES_MULTILINE. The CEdit methods mostly just send a
// message to their own window. DefWindowProc receives it and offers it in turn to TextMessage,
// StateMessage and EditingMessage, then handles fonts, focus and dialog codes itself, and passes
// the rest to CWnd. Multi-line text holds bare LF inside the widget and is converted to and from
// CR LF at the message boundary. Text changes come back from Qt signals as EN_CHANGE
// notifications.
QString FromWindowsLines(const QString& s) {
    QString t = s;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return t;
}

// Expects bare LF, as QPlainTextEdit returns it. Text that already had CR LF would come out with a
// doubled CR.
QString ToWindowsLines(const QString& s) {
    QString t = s;
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return t;
}

QWidget* MakeLineEdit(DWORD style, LPCWSTR text) {
    auto* edit = new QLineEdit;
    edit->setText(ToQString(text));
    // The pattern also matches the empty string, so the field can be cleared. The validator is a
    // child of the edit and is deleted with it.
    if (style & ES_NUMBER)
        edit->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    if (style & ES_PASSWORD)
        edit->setEchoMode(QLineEdit::Password);
    // setAlignment replaces the whole value, so vertical centring has to be repeated beside the
    // horizontal flag. ES_RIGHT wins when both styles are set.
    if (style & ES_RIGHT)
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    else if (style & ES_CENTER)
        edit->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    edit->setReadOnly((style & ES_READONLY) != 0);
    edit->setFrame(true);
    // Connected after the initial setText, so creating the control sends no EN_CHANGE. The owning
    // window is looked up when the signal fires, not now, while the widget is still being made.
    QObject::connect(edit, &QLineEdit::textChanged, edit,
                     [edit] { qvctl::NotifyCommand(qvctl::WindowOf(edit), EN_CHANGE); });
    return edit;
}

QWidget* MakeTextEdit(DWORD style, LPCWSTR text) {
    auto* edit = new QPlainTextEdit;
    edit->setPlainText(FromWindowsLines(ToQString(text)));
    edit->setReadOnly((style & ES_READONLY) != 0);
    // Either horizontal scrolling style turns wrapping off; otherwise lines wrap at the width of
    // the widget.
    edit->setLineWrapMode((style & WS_HSCROLL) || (style & ES_AUTOHSCROLL)
                              ? QPlainTextEdit::NoWrap
                              : QPlainTextEdit::WidgetWidth);
    // Tab leaves the control instead of inserting a tab character, in line with the dialog's
    // keyboard navigation.
    edit->setTabChangesFocus(true);
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit,
                     [edit] { qvctl::NotifyCommand(qvctl::WindowOf(edit), EN_CHANGE); });
    return edit;
}

// Selection as Windows gives it: (start, end) in UTF-16 units.
void GetSelection(QWidget* w, int* start, int* end) {
    if (auto* line = qobject_cast<QLineEdit*>(w)) {
        // Without a selection QLineEdit reports -1 for the start, so the caret position serves as
        // both ends. QTextCursor already does this by itself.
        if (line->hasSelectedText()) {
            *start = line->selectionStart();
            *end = line->selectionEnd();
        } else {
            *start = *end = line->cursorPosition();
        }
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(w)) {
        QTextCursor c = text->textCursor();
        *start = c.selectionStart();
        *end = c.selectionEnd();
    } else {
        *start = *end = 0;
    }
}

// Follows the EM_SETSEL conventions: a negative start removes the selection, and a negative or too
// large end means the end of the text. With 10 characters, (0, -1) selects 0 to 10 and (3, 50)
// selects 3 to 10. A start past the end is pulled back to it.
void SetSelection(QWidget* w, int start, int end) {
    if (auto* line = qobject_cast<QLineEdit*>(w)) {
        int len = int(line->text().size());
        if (start < 0) {
            line->deselect();
            return;
        }
        if (end < 0 || end > len)
            end = len;
        start = std::min(start, len);
        line->setSelection(start, end - start);
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(w)) {
        QTextCursor c = text->textCursor();
        // characterCount includes the final paragraph separator, so an empty document counts 1 and
        // gives a length of 0.
        int len = text->document()->characterCount() - 1;
        if (start < 0) {
            c.clearSelection();
        } else {
            if (end < 0 || end > len)
                end = len;
            // The first call sets the anchor and the second drags the caret away from it. In the
            // other order the selection would be lost.
            c.setPosition(std::min(start, len));
            c.setPosition(end, QTextCursor::KeepAnchor);
        }
        // textCursor returned a copy, so the widget shows nothing new until the cursor is handed
        // back.
        text->setTextCursor(c);
    }
}

QString WidgetText(QWidget* w) {
    if (auto* line = qobject_cast<QLineEdit*>(w))
        return line->text();
    if (auto* text = qobject_cast<QPlainTextEdit*>(w))
        return ToWindowsLines(text->toPlainText());
    return QString();
}

} // namespace

QWidget* qvctl::MakeEditWidget(CWnd*, const CREATESTRUCTW& cs) {
    DWORD style = DWORD(cs.style);
    QWidget* w = (style & ES_MULTILINE) ? MakeTextEdit(style, cs.lpszName)
                                        : MakeLineEdit(style, cs.lpszName);
    // A read-only edit asks its parent for colours as a static does, which is the Windows
    // behaviour. EM_SETREADONLY must keep this choice in step.
    qvctl::WatchCtlColor(w, (style & ES_READONLY) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
    return w;
}

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    // The window class has to be registered before CreateEx can name it.
    qvctl::EnsureControlClasses();
    return qvctl::FinishControl(
        this, CWnd::CreateEx(0, WC_EDITW, u"", style | WS_CHILD, rect, parent, id), style);
}

void CEdit::SetSel(int start, int end, BOOL) {
    ::SendMessage(m_hWnd, EM_SETSEL, WPARAM(start), LPARAM(end));
}
// Reads both ends through pointers, so it keeps positions that do not fit the 16-bit halves of the
// packed result.
void CEdit::GetSel(int& start, int& end) const {
    DWORD s = 0, e = 0;
    ::SendMessage(m_hWnd, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    start = int(s);
    end = int(e);
}
// The start is in the low word and the end in the high word, so only positions up to 65535
// survive. Longer text needs the overload with two references.
DWORD CEdit::GetSel() const {
    return DWORD(::SendMessage(m_hWnd, EM_GETSEL, 0, 0));
}
void CEdit::ReplaceSel(LPCWSTR text, BOOL canUndo) {
    ::SendMessage(m_hWnd, EM_REPLACESEL, WPARAM(canUndo), reinterpret_cast<LPARAM>(text));
}
BOOL CEdit::SetReadOnly(BOOL readOnly) {
    return BOOL(::SendMessage(m_hWnd, EM_SETREADONLY, WPARAM(readOnly), 0));
}
// A max of 0 lifts the limit on a single-line edit instead of blocking input.
void CEdit::LimitText(int max) {
    ::SendMessage(m_hWnd, EM_LIMITTEXT, WPARAM(max), 0);
}
UINT CEdit::GetLimitText() const {
    return UINT(::SendMessage(m_hWnd, EM_GETLIMITTEXT, 0, 0));
}
int CEdit::GetLineCount() const {
    return int(::SendMessage(m_hWnd, EM_GETLINECOUNT, 0, 0));
}
void CEdit::SetPasswordChar(WCHAR ch) {
    ::SendMessage(m_hWnd, EM_SETPASSWORDCHAR, WPARAM(ch), 0);
}
BOOL CEdit::GetModify() const {
    return BOOL(::SendMessage(m_hWnd, EM_GETMODIFY, 0, 0));
}
void CEdit::SetModify(BOOL modified) {
    ::SendMessage(m_hWnd, EM_SETMODIFY, WPARAM(modified), 0);
}
BOOL CEdit::CanUndo() const {
    return BOOL(::SendMessage(m_hWnd, EM_CANUNDO, 0, 0));
}
BOOL CEdit::Undo() {
    return BOOL(::SendMessage(m_hWnd, EM_UNDO, 0, 0));
}
void CEdit::EmptyUndoBuffer() {
    ::SendMessage(m_hWnd, EM_EMPTYUNDOBUFFER, 0, 0);
}
void CEdit::Clear() {
    ::SendMessage(m_hWnd, WM_CLEAR, 0, 0);
}
void CEdit::Copy() {
    ::SendMessage(m_hWnd, WM_COPY, 0, 0);
}
void CEdit::Cut() {
    ::SendMessage(m_hWnd, WM_CUT, 0, 0);
}
void CEdit::Paste() {
    ::SendMessage(m_hWnd, WM_PASTE, 0, 0);
}

namespace {

// Text and selection: WM_SETTEXT / WM_GETTEXT, EM_GETSEL / EM_SETSEL / EM_REPLACESEL.
LRESULT TextMessage(CWnd* wnd, QWidget* w, UINT msg, WPARAM wp, LPARAM lp, bool* handled) {
    auto* line = qobject_cast<QLineEdit*>(w);
    auto* text = qobject_cast<QPlainTextEdit*>(w);
    switch (msg) {
    case WM_SETTEXT: {
        QString s = ToQString(reinterpret_cast<LPCWSTR>(lp));
        // Calls the CWnd version by its qualified name. An unqualified call would be dispatched
        // back to CEdit::DefWindowProc and recurse without end.
        wnd->CWnd::DefWindowProc(msg, wp, lp);
        if (line)
            line->setText(s);
        else if (text)
            text->setPlainText(FromWindowsLines(s));
        return TRUE;
    }
    case WM_GETTEXT:
        return qvctl::CopyText(FromQString(WidgetText(w)), wp, lp);
    case WM_GETTEXTLENGTH:
        // Measures the converted text, so it agrees with what WM_GETTEXT delivers: two one-letter
        // lines give 4, not 3.
        return LRESULT(WidgetText(w).size());
    case EM_GETSEL: {
        int s = 0, e = 0;
        GetSelection(w, &s, &e);
        // Either pointer may be null; the packed return value is given in any case.
        if (wp)
            *reinterpret_cast<DWORD*>(wp) = DWORD(s);
        if (lp)
            *reinterpret_cast<DWORD*>(lp) = DWORD(e);
        return MAKELRESULT(s, e);
    }
    case EM_SETSEL:
        SetSelection(w, int(wp), int(lp));
        return 0;
    // Qt's insert calls replace the current selection, and with nothing selected they insert at
    // the caret.
    case EM_REPLACESEL: {
        QString s = ToQString(reinterpret_cast<LPCWSTR>(lp));
        if (line)
            line->insert(s);
        else if (text)
            text->insertPlainText(FromWindowsLines(s));
        return 0;
    }
    // Clearing the flag passes the message on to the next handler in CEdit::DefWindowProc.
    default:
        *handled = false;
        return 0;
    }
}

// State: read-only, limit, lines, password, modified flag.
LRESULT StateMessage(CWnd* wnd, QWidget* w, UINT msg, WPARAM wp, bool* handled) {
    auto* line = qobject_cast<QLineEdit*>(w);
    auto* text = qobject_cast<QPlainTextEdit*>(w);
    switch (msg) {
    case EM_SETREADONLY:
        // ModifyStyle takes the bits to remove first and the bits to add second, so exactly one of
        // the two arguments is ES_READONLY.
        wnd->ModifyStyle(wp ? 0 : ES_READONLY, wp ? ES_READONLY : 0);
        if (line)
            line->setReadOnly(wp != 0);
        else if (text)
            text->setReadOnly(wp != 0);
        // Switches the colour message to match the new state, the same choice MakeEditWidget
        // makes, and repaints so that it shows.
        w->setProperty("qvCtlColor", uint(wp ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT));
        w->update();
        return TRUE;
    case EM_LIMITTEXT:
        // Zero means no limit. The clamp keeps a very large WPARAM from turning into a negative
        // int. Qt cuts existing text that is longer than the new limit.
        if (line)
            line->setMaxLength(wp ? int(std::min<WPARAM>(wp, INT_MAX)) : INT_MAX);
        w->setProperty("qvLimit", qulonglong(wp));
        return 0;
    case EM_GETLIMITTEXT:
        return line ? LRESULT(line->maxLength()) : LRESULT(w->property("qvLimit").toULongLong());
    case EM_GETLINECOUNT:
        // An empty document still has one block, so the count is at least 1, as for a single line.
        return text ? LRESULT(text->document()->blockCount()) : 1;
    case EM_SETPASSWORDCHAR:
        if (line)
            line->setEchoMode(wp ? QLineEdit::Password : QLineEdit::Normal);
        return 0;
    case EM_GETMODIFY:
        // If the widget is of neither type, the text test fails first and the answer is 0.
        // EM_CANUNDO is built the same way.
        return line ? line->isModified() : text && text->document()->isModified();
    case EM_SETMODIFY:
        if (line)
            line->setModified(wp != 0);
        else if (text)
            text->document()->setModified(wp != 0);
        return 0;
    default:
        *handled = false;
        return 0;
    }
}

// Undo and the clipboard.
LRESULT EditingMessage(QWidget* w, UINT msg, bool* handled) {
    auto* line = qobject_cast<QLineEdit*>(w);
    auto* text = qobject_cast<QPlainTextEdit*>(w);
    switch (msg) {
    case EM_CANUNDO:
        return line ? line->isUndoAvailable() : text && text->document()->isUndoAvailable();
    case EM_UNDO:
    case WM_UNDO:
        if (line)
            line->undo();
        else if (text)
            text->undo();
        return TRUE;
    case EM_EMPTYUNDOBUFFER:
        if (text)
            text->document()->clearUndoRedoStacks();
        return 0;
    case WM_CUT:
        if (line)
            line->cut();
        else if (text)
            text->cut();
        return 0;
    case WM_COPY:
        if (line)
            line->copy();
        else if (text)
            text->copy();
        return 0;
    case WM_PASTE:
        if (line)
            line->paste();
        else if (text)
            text->paste();
        return 0;
    case WM_CLEAR:
        if (line)
            line->del();
        else if (text)
            text->textCursor().removeSelectedText();
        return 0;
    default:
        *handled = false;
        return 0;
    }
}

} // namespace

// Without a widget there is nothing to translate for, so the message goes straight to CWnd.
LRESULT CEdit::DefWindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    QWidget* w = GetWidget();
    if (w == nullptr)
        return CWnd::DefWindowProc(msg, wp, lp);
    bool handled = true;
    LRESULT r = TextMessage(this, w, msg, wp, lp, &handled);
    if (!handled) {
        // The handlers only ever clear the flag, so it must be set again before each one.
        // Otherwise a message that a later handler did process would still look unhandled.
        handled = true;
        r = StateMessage(this, w, msg, wp, &handled);
    }
    if (!handled) {
        handled = true;
        r = EditingMessage(w, msg, &handled);
    }
    if (handled)
        return r;
    switch (msg) {
    case WM_SETFONT:
        qvctl::ApplyFont(this, w, wp, lp);
        return 0;
    case WM_SETREDRAW:
        SetRedraw(BOOL(wp));
        return 0;
    case WM_SETFOCUS:
        // The base class processes the focus change before the parent is told, so the parent's
        // handler runs after it.
        CWnd::DefWindowProc(msg, wp, lp);
        qvctl::NotifyCommand(this, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        CWnd::DefWindowProc(msg, wp, lp);
        qvctl::NotifyCommand(this, EN_KILLFOCUS);
        return 0;
    case WM_GETDLGCODE: {
        LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        const MSG* m = reinterpret_cast<const MSG*>(lp);
        bool multi = qobject_cast<QPlainTextEdit*>(w) != nullptr;
        // Only Enter is claimed, and only when ES_WANTRETURN is set. The pointer may be null,
        // since CDialog::GotoDlgCtrl asks without a message. DLGC_HASSETSEL above makes that
        // method select all the text when the focus arrives.
        if (multi && (GetStyle() & ES_WANTRETURN) && m && m->message == WM_KEYDOWN &&
            m->wParam == VK_RETURN)
            code |= DLGC_WANTALLKEYS;
        return code;
    }
    default:
        return CWnd::DefWindowProc(msg, wp, lp);
    }
}
