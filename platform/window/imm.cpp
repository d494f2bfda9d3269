// The input-method bridge: composition events to WM_IME_ messages, the composition window the
// layer shows, the composition position and font, open status, complete and cancel.
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QLabel>
#include <QPointer>
#include <cstring>

#include "platform/window/imm.h"
#include "platform/window/qt/QvGdi.h"
#include "platform/window/qt/QvHost.h"

namespace {

// Turns Qt input-method events into WM_IME_ messages and answers the Imm calls from state kept in
// the window's QvWndData. InputMethod opens or updates a composition and leaves its end to
// EndComposition, which ImmNotifyIME uses too. ShowComposition puts the open text in one label
// shared by the windows. A message handler may destroy the window, so its saved handle is looked
// up again before the code goes on using it.
QPointer<QLabel> g_compWindow;

CWnd* ContextWindow(HIMC imc) {
    return qvwnd::Lookup(reinterpret_cast<HWND>(imc));
}

// Goes from the stored LOGFONT to a Qt font through a temporary CFont; the QFont is copied out
// while that CFont still exists. Without a stored font, or when none comes of it, the default
// QFont is used.
QFont CompositionFont(QvWndData* d) {
    if (!d->hasCompFont)
        return QFont();
    CFont f;
    f.CreateFontIndirect(&d->compFont);
    QvFontData* fd = QvFontOf(&f);
    return fd ? fd->font : QFont();
}

// Client coordinates. Any style but CFS_DEFAULT takes ptCurrentPos, CFS_RECT included; the default
// follows the caret if this window owns it, else the client origin.
QPoint CompositionPoint(CWnd* w) {
    QvWndData* d = w->GetData();
    if (d->compForm.dwStyle != CFS_DEFAULT)
        return QPoint(d->compForm.ptCurrentPos.x, d->compForm.ptCurrentPos.y);
    qvwnd::CaretInfo c = qvwnd::GetCaretInfo();
    return c.owner == w->m_hWnd ? c.rect.topLeft() : QPoint(0, 0);
}

// Shows the open composition at the composition position, as the Windows input method does.
void ShowComposition(CWnd* w) {
    QvWndData* d = w->GetData();
    if (d->preedit.isEmpty() || !w->GetClientWidget()) {
        if (g_compWindow)
            g_compWindow->hide();
        return;
    }
    // The QPointer turns null if Qt deletes the label, and the next composition then makes a new
    // one.
    if (!g_compWindow) {
        g_compWindow = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
        // Activating the label would take the keyboard focus from the window being typed into.
        g_compWindow->setAttribute(Qt::WA_ShowWithoutActivating);
        // Otherwise a preedit such as "<b>" could be taken for markup.
        g_compWindow->setTextFormat(Qt::PlainText);
        g_compWindow->setStyleSheet(
            "QLabel { background: white; color: black; text-decoration: underline; }");
    }
    g_compWindow->setFont(CompositionFont(d));
    g_compWindow->setText(d->preedit);
    // The size comes from the font and the text, so both are set first.
    g_compWindow->adjustSize();
    g_compWindow->move(w->GetClientWidget()->mapToGlobal(CompositionPoint(w)));
    g_compWindow->show();
}

void SetOpen(CWnd* w, bool open) {
    QvWndData* d = w->GetData();
    if (d->imeOpen == open)
        return;
    // Stored before the message goes out, so a handler that calls ImmGetOpenStatus sees the new
    // state, and setting the same state again sends nothing.
    d->imeOpen = open;
    w->SendMessage(WM_IME_NOTIFY, IMN_SETOPENSTATUS, 0);
}

// Ends an open composition: its text (when committing) arrives as WM_IME_CHAR units.
void EndComposition(CWnd* w, const QString& result) {
    QvWndData* d = w->GetData();
    HWND h = w->m_hWnd;
    if (!result.isEmpty())
        d->lastResult = result;
    for (QChar c : result) {
        if (qvwnd::Lookup(h) != w)
            return;
        qvwnd::Dispatch(w, WM_IME_CHAR, c.unicode(), 1);
    }
    if (qvwnd::Lookup(h) != w)
        return;
    // Cleared after the loop because result can be a reference to this same string, as with
    // CPS_COMPLETE.
    d->preedit.clear();
    ShowComposition(w);
    if (d->composing) {
        // Reset before the message, so ImmNotifyIME called from its handler finds no composition
        // to end again.
        d->composing = false;
        qvwnd::Dispatch(w, WM_IME_ENDCOMPOSITION, 0, 0);
    }
}

} // namespace

void qvwnd::InputMethod(CWnd* w, QInputMethodEvent* e) {
    QvWndData* d = w->GetData();
    HWND h = w->m_hWnd;
    QString commit = e->commitString(), pre = e->preeditString();
    // A commit without any preedit also counts as a composition: one committed character gives
    // start, one WM_IME_CHAR and end.
    if (!d->composing && (!pre.isEmpty() || !commit.isEmpty())) {
        SetOpen(w, true);
        if (Lookup(h) != w)
            return;
        d->composing = true;
        Dispatch(w, WM_IME_STARTCOMPOSITION, 0, 0);
        if (Lookup(h) != w)
            return;
    }
    // Text may be committed while a new preedit begins. The composition then stays open, with no
    // end message, and wParam carries the last UTF-16 unit of the new preedit.
    if (!pre.isEmpty()) {
        for (QChar c : commit) {
            Dispatch(w, WM_IME_CHAR, c.unicode(), 1);
            if (Lookup(h) != w)
                return;
        }
        if (!commit.isEmpty())
            d->lastResult = commit;
        d->preedit = pre;
        Dispatch(w, WM_IME_COMPOSITION, pre.isEmpty() ? 0 : pre.back().unicode(), GCS_COMPSTR);
        if (Lookup(h) == w)
            ShowComposition(w);
        return;
    }
    EndComposition(w, commit);
}

QVariant qvwnd::InputMethodQuery(CWnd* w, Qt::InputMethodQuery query) {
    QvWndData* d = w->GetData();
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle:
    // Tells the input method where to put its candidate list: one pixel wide and as high as a line
    // of the composition font.
    case Qt::ImAnchorRectangle: {
        QFont f = CompositionFont(d);
        return QRect(CompositionPoint(w), QSize(1, QFontMetrics(f).height()));
    }
    case Qt::ImFont:
        return CompositionFont(d);
    case Qt::ImCursorPosition:
    case Qt::ImAnchorPosition:
        return 0;
    case Qt::ImSurroundingText:
    case Qt::ImCurrentSelection:
        return QString();
    case Qt::ImHints:
        return int(Qt::ImhNone);
    default:
        return QVariant();
    }
}

// The label is shared, so it is hidden just when this window has open text; otherwise it may be
// showing another window's.
void qvwnd::ImeOnDestroy(CWnd* w) {
    if (g_compWindow && !w->GetData()->preedit.isEmpty())
        g_compWindow->hide();
}

QWidget* qvwnd::ImeWidget() {
    return g_compWindow;
}

// The context is the window handle itself, so nothing is allocated and ImmReleaseContext has
// nothing to free.
HIMC ImmGetContext(HWND hwnd) {
    return qvwnd::Lookup(hwnd) ? reinterpret_cast<HIMC>(hwnd) : nullptr;
}
BOOL ImmReleaseContext(HWND, HIMC) {
    return TRUE;
}

BOOL ImmSetCompositionWindow(HIMC imc, const COMPOSITIONFORM* form) {
    CWnd* w = ContextWindow(imc);
    if (!w || !form)
        return FALSE;
    w->GetData()->compForm = *form;
    if (QGuiApplication::instance())
        QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle);
    // Moves the label at once when a composition is already open.
    if (!w->GetData()->preedit.isEmpty())
        ShowComposition(w);
    return TRUE;
}

BOOL ImmGetCompositionWindow(HIMC imc, LPCOMPOSITIONFORM form) {
    CWnd* w = ContextWindow(imc);
    if (!w || !form)
        return FALSE;
    *form = w->GetData()->compForm;
    return TRUE;
}

BOOL ImmSetCompositionFontW(HIMC imc, const LOGFONTW* font) {
    CWnd* w = ContextWindow(imc);
    if (!w || !font)
        return FALSE;
    w->GetData()->compFont = *font;
    w->GetData()->hasCompFont = true;
    if (QGuiApplication::instance())
        QGuiApplication::inputMethod()->update(Qt::ImFont);
    return TRUE;
}

BOOL ImmGetCompositionFontW(HIMC imc, LPLOGFONTW font) {
    CWnd* w = ContextWindow(imc);
    if (!w || !font || !w->GetData()->hasCompFont)
        return FALSE;
    *font = w->GetData()->compFont;
    return TRUE;
}

BOOL ImmGetOpenStatus(HIMC imc) {
    CWnd* w = ContextWindow(imc);
    return w && w->GetData()->imeOpen ? TRUE : FALSE;
}

BOOL ImmSetOpenStatus(HIMC imc, BOOL open) {
    CWnd* w = ContextWindow(imc);
    if (!w)
        return FALSE;
    SetOpen(w, open != FALSE);
    return TRUE;
}

BOOL ImmNotifyIME(HIMC imc, DWORD action, DWORD index, DWORD) {
    CWnd* w = ContextWindow(imc);
    if (!w || action != NI_COMPOSITIONSTR || !w->GetData()->composing)
        return FALSE;
    HWND h = w->m_hWnd;
    QInputMethod* im = QGuiApplication::inputMethod();
    if (index == CPS_COMPLETE) {
        im->commit(); // a platform input method answers with the committed text
        // Qt may have delivered the commit during the call above, and InputMethod then ended the
        // composition. Ending it here as well would send the text twice.
        if (qvwnd::Lookup(h) == w && w->GetData()->composing)
            EndComposition(w, w->GetData()->preedit);
        return TRUE;
    }
    if (index == CPS_CANCEL) {
        im->reset();
        // The empty result drops the text: no WM_IME_CHAR is sent and lastResult keeps the earlier
        // commit.
        if (qvwnd::Lookup(h) == w && w->GetData()->composing)
            EndComposition(w, QString());
        return TRUE;
    }
    return FALSE;
}

LONG ImmGetCompositionStringW(HIMC imc, DWORD index, LPVOID buffer, DWORD bufferSize) {
    CWnd* w = ContextWindow(imc);
    if (!w)
        return 0;
    const QString& s = index == GCS_RESULTSTR ? w->GetData()->lastResult : w->GetData()->preedit;
    LONG bytes = LONG(s.size() * 2);
    if (!buffer || bufferSize == 0)
        return bytes;
    // Rounded down to whole UTF-16 units: three units (6 bytes) into a 5-byte buffer copy 4 bytes.
    // No terminator is added.
    LONG n = std::min<LONG>(bytes, LONG(bufferSize) & ~1);
    std::memcpy(buffer, s.utf16(), size_t(n));
    return n;
}
