// CComboBox over QComboBox: list items with item data, the edit of a drop-down combo,
// notifications.
#include "platform/controls/CComboBox.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>

#include "platform/controls/QvControlFactories.h"
#include "platform/controls/QvControls.h"
#include "platform/controls/qtconv.h"

namespace {

// Adds the combo box notifications that hang on the popup, and the fixed closed height. It
// declares no Q_OBJECT, which is why Combo uses dynamic_cast.
class QvComboBox : public QComboBox {
public:
    // Set by a user's change of the current entry, cleared once the parent has been told.
    bool m_userChange = false;

    // The height a window gives a combo box counts its dropped list too: the box itself keeps
    // its closed height, whatever rectangle it is created or moved with.
    void KeepClosedHeight() { setFixedHeight(sizeHint().height()); }

    void showPopup() override {
        // Sent before the list opens, so a handler that fills the list at CBN_DROPDOWN has its
        // entries shown at once.
        qvctl::NotifyCommand(qvctl::WindowOf(this), CBN_DROPDOWN);
        QComboBox::showPopup();
    }
    void hidePopup() override {
        // Read before the base call hides the view. hidePopup can also be called on a closed list,
        // and then no CBN_CLOSEUP must go out.
        bool wasOpen = view() && view()->isVisible();
        QComboBox::hidePopup();
        if (wasOpen)
            qvctl::NotifyCommand(qvctl::WindowOf(this), CBN_CLOSEUP);
    }

protected:
    void changeEvent(QEvent* e) override {
        QComboBox::changeEvent(e);
        // The size hint follows the font and the style, so the fixed height must be taken again
        // when either changes.
        if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange)
            KeepClosedHeight();
    }
};

// Gives null for a null widget or for one of another class; callers test for it.
QvComboBox* Combo(QWidget* w) {
    return dynamic_cast<QvComboBox*>(w);
}

// Typing in the edit of a closed combo box leaves no list entry selected, as on Windows, so that
// the selection and the edit text never disagree.
void ClearSelectionKeepingText(QvComboBox* box, QLineEdit* edit) {
    if (box->currentIndex() < 0)
        return;
    // Setting the index to -1 makes Qt empty the edit as well, so text and cursor are saved first.
    // If the entry "ab" is selected and the user types "x", the index becomes -1 while "abx" stays
    // with the cursor at 3.
    QString text = edit->text();
    int pos = edit->cursorPosition();
    {
        // Blocked so that dropping the selection does not count as a user's change and lead to
        // CBN_SELCHANGE later.
        QSignalBlocker block(box);
        box->setCurrentIndex(-1);
    }
    // setText emits textChanged but not textEdited, so this does not call the handler that led
    // here a second time.
    edit->setText(text);
    edit->setCursorPosition(pos);
    box->m_userChange = false;
}

// Must run after setEditable, because lineEdit() is null until then and the edit notifications
// would not be connected.
void Connect(QvComboBox* box) {
    // Fires for changes made by the program too; SetCurrent clears the flag again for those.
    QObject::connect(box, &QComboBox::currentIndexChanged, box,
                     [box] { box->m_userChange = true; });
    // Qt emits activated only for a user's choice, and also when the same entry is picked again.
    // In that case the flag is not set, so CBN_SELENDOK goes out without CBN_SELCHANGE.
    QObject::connect(box, &QComboBox::activated, box, [box](int) {
        CWnd* wnd = qvctl::WindowOf(box);
        if (box->m_userChange)
            qvctl::NotifyCommand(wnd, CBN_SELCHANGE);
        box->m_userChange = false;
        // The handler of the first notification may have changed things, so the second goes out
        // only if the box still belongs to the same window.
        if (qvctl::WindowOf(box) == wnd)
            qvctl::NotifyCommand(wnd, CBN_SELENDOK);
    });
    if (QLineEdit* edit = box->lineEdit())
        QObject::connect(edit, &QLineEdit::textEdited, box, [box, edit] {
            ClearSelectionKeepingText(box, edit);
            CWnd* wnd = qvctl::WindowOf(box);
            qvctl::NotifyCommand(wnd, CBN_EDITUPDATE);
            if (qvctl::WindowOf(box) == wnd)
                qvctl::NotifyCommand(wnd, CBN_EDITCHANGE);
        });
}

// Returns the index of the first entry greater than text, case ignored, or the count if there is
// none. Equal entries stay ahead of the new one: "pear" added to "Apple", "Pear", "Plum" goes to
// 2. The list must already be in order for the result to keep it so.
int SortedPosition(QComboBox* box, const QString& text) {
    int i = 0;
    while (i < box->count() && box->itemText(i).compare(text, Qt::CaseInsensitive) <= 0)
        ++i;
    return i;
}

// CB_FINDSTRING / CB_FINDSTRINGEXACT: after startAfter, wrapping round; case ignored.
int Find(QComboBox* box, int startAfter, const QString& text, bool exact) {
    int n = box->count();
    if (n == 0)
        return CB_ERR;
    // With 5 entries and startAfter 3 the order is 4, 0, 1, 2, 3, so the start entry itself is
    // tried last. A startAfter of -1 or beyond the list begins at 0.
    int first = (startAfter < 0 || startAfter >= n) ? 0 : startAfter + 1;
    for (int k = 0; k < n; ++k) {
        int i = (first + k) % n;
        QString item = box->itemText(i);
        bool hit = exact ? item.compare(text, Qt::CaseInsensitive) == 0
                         : item.startsWith(text, Qt::CaseInsensitive);
        if (hit)
            return i;
    }
    return CB_ERR;
}

// Selection by the program. The index change sets m_userChange through the connected signal, so
// the flag is cleared last; otherwise the next activated signal would send CBN_SELCHANGE for a
// change the user did not make. Index -1 clears the selection and the edit text.
void SetCurrent(QvComboBox* box, int index) {
    box->setCurrentIndex(index);
    if (index < 0 && box->isEditable())
        box->setEditText(QString());
    box->m_userChange = false;
}

LRESULT ListMessage(QvComboBox* box, UINT msg, WPARAM wp, LPARAM lp, bool* handled);
LRESULT ListQuery(QvComboBox* box, UINT msg, WPARAM wp, LPARAM lp, bool* handled);

} // namespace

QWidget* qvctl::MakeComboWidget(CWnd*, const CREATESTRUCTW& cs) {
    auto* box = new QvComboBox;
    DWORD type = DWORD(cs.style) & CBS_TYPEMASK;
    // Every type but CBS_DROPDOWNLIST gets an edit.
    box->setEditable(type != CBS_DROPDOWNLIST);
    // By default Qt adds the typed text to the list on Enter; the list must change only through
    // messages.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setDuplicatesEnabled(true);
    box->setMaxVisibleItems(12);
    if (box->isEditable()) {
        // Qt's built-in completer would extend the text while the user types.
        box->setCompleter(nullptr);
        box->setEditText(ToQString(cs.lpszName));
    }
    // Kept on the widget for CB_ADDSTRING, which reads it to choose between sorted position and
    // end of list.
    box->setProperty("qvSort", (cs.style & CBS_SORT) != 0);
    box->KeepClosedHeight();
    Connect(box);
    qvctl::WatchCtlColor(box, WM_CTLCOLOREDIT);
    return box;
}

BOOL CComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    // CreateEx makes the window by class name, so the control classes have to be set up before it.
    qvctl::EnsureControlClasses();
    return qvctl::FinishControl(
        this, CWnd::CreateEx(0, WC_COMBOBOXW, u"", style | WS_CHILD, rect, parent, id), style);
}

int CComboBox::AddString(LPCWSTR text) {
    return int(::SendMessage(m_hWnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
}
int CComboBox::InsertString(int index, LPCWSTR text) {
    return int(
        ::SendMessage(m_hWnd, CB_INSERTSTRING, WPARAM(index), reinterpret_cast<LPARAM>(text)));
}
int CComboBox::DeleteString(UINT index) {
    return int(::SendMessage(m_hWnd, CB_DELETESTRING, index, 0));
}
void CComboBox::ResetContent() {
    ::SendMessage(m_hWnd, CB_RESETCONTENT, 0, 0);
}
int CComboBox::GetCount() const {
    return int(::SendMessage(m_hWnd, CB_GETCOUNT, 0, 0));
}
int CComboBox::GetCurSel() const {
    return int(::SendMessage(m_hWnd, CB_GETCURSEL, 0, 0));
}
int CComboBox::SetCurSel(int index) {
    return int(::SendMessage(m_hWnd, CB_SETCURSEL, WPARAM(index), 0));
}
// The buffer must hold GetLBTextLen(index) + 1 characters; no size is passed along and none is
// checked.
int CComboBox::GetLBText(int index, LPWSTR text) const {
    return int(::SendMessage(m_hWnd, CB_GETLBTEXT, WPARAM(index), reinterpret_cast<LPARAM>(text)));
}
// Reads the widget directly and needs no buffer. An index out of range gives an empty string, not
// an error.
void CComboBox::GetLBText(int index, CString& text) const {
    auto* box = Combo(GetWidget());
    text =
        box && index >= 0 && index < box->count() ? FromQString(box->itemText(index)) : CString();
}
int CComboBox::GetLBTextLen(int index) const {
    return int(::SendMessage(m_hWnd, CB_GETLBTEXTLEN, WPARAM(index), 0));
}
int CComboBox::FindString(int startAfter, LPCWSTR text) const {
    return int(
        ::SendMessage(m_hWnd, CB_FINDSTRING, WPARAM(startAfter), reinterpret_cast<LPARAM>(text)));
}
int CComboBox::FindStringExact(int startAfter, LPCWSTR text) const {
    return int(::SendMessage(m_hWnd, CB_FINDSTRINGEXACT, WPARAM(startAfter),
                             reinterpret_cast<LPARAM>(text)));
}
int CComboBox::SelectString(int startAfter, LPCWSTR text) {
    return int(
        ::SendMessage(m_hWnd, CB_SELECTSTRING, WPARAM(startAfter), reinterpret_cast<LPARAM>(text)));
}
DWORD_PTR CComboBox::GetItemData(int index) const {
    return DWORD_PTR(::SendMessage(m_hWnd, CB_GETITEMDATA, WPARAM(index), 0));
}
int CComboBox::SetItemData(int index, DWORD_PTR data) {
    return int(::SendMessage(m_hWnd, CB_SETITEMDATA, WPARAM(index), LPARAM(data)));
}
BOOL CComboBox::LimitText(int max) {
    return BOOL(::SendMessage(m_hWnd, CB_LIMITTEXT, WPARAM(max), 0));
}
void CComboBox::ShowDropDown(BOOL show) {
    ::SendMessage(m_hWnd, CB_SHOWDROPDOWN, WPARAM(show), 0);
}
BOOL CComboBox::GetDroppedState() const {
    return BOOL(::SendMessage(m_hWnd, CB_GETDROPPEDSTATE, 0, 0));
}
BOOL CComboBox::SetEditSel(int start, int end) {
    // Both positions travel as 16-bit words. SetEditSel(0, -1) puts 0xFFFF in the high word, which
    // the handler reads back as -1, meaning the end of the text.
    return BOOL(::SendMessage(m_hWnd, CB_SETEDITSEL, 0, MAKELPARAM(start, end)));
}
DWORD CComboBox::GetEditSel() const {
    return DWORD(::SendMessage(m_hWnd, CB_GETEDITSEL, 0, 0));
}

namespace {

// Handles the messages that change the list or the selection and passes the rest to ListQuery. The
// flag handled starts as true, and only ListQuery's default case sets it to false, which sends the
// message on to DefWindowProc's own switch.
LRESULT ListMessage(QvComboBox* box, UINT msg, WPARAM wp, LPARAM lp, bool* handled) {
    *handled = true;
    switch (msg) {
    case CB_ADDSTRING:
    case CB_INSERTSTRING: {
        QString s = ToQString(reinterpret_cast<LPCWSTR>(lp));
        int at = msg == CB_ADDSTRING
                     ? (box->property("qvSort").toBool() ? SortedPosition(box, s) : box->count())
                     : int(wp);
        // CB_INSERTSTRING takes 0 to count, and -1 for the end. With 3 entries, 3 and -1 both
        // append, while 4 and -2 give CB_ERR.
        if (at < 0 || at > box->count())
            at = msg == CB_INSERTSTRING && int(wp) == -1 ? box->count() : -1;
        if (at < 0)
            return CB_ERR;
        QSignalBlocker block(box); // an insertion is no selection change
        bool editable = box->isEditable();
        // Whatever the insertion does to the current entry, the text in the edit is put back
        // afterwards.
        QString keep = editable ? box->currentText() : QString();
        int cur = box->currentIndex();
        // Item data starts as 0, so CB_GETITEMDATA has a defined answer before CB_SETITEMDATA is
        // sent.
        box->insertItem(at, s, QVariant(qulonglong(0)));
        if (cur < 0 && box->currentIndex() >= 0)
            box->setCurrentIndex(
                -1); // Qt selects the first item of an empty list; Windows does not
        if (editable)
            box->setEditText(keep);
        return at;
    }
    case CB_DELETESTRING:
        if (int(wp) < 0 || int(wp) >= box->count())
            return CB_ERR;
        {
            // Removing the current entry moves Qt's current index; blocked, this is not taken for
            // a user's change.
            QSignalBlocker block(box);
            box->removeItem(int(wp));
        }
        // The answer is the number of entries left, not an index.
        return box->count();
    case CB_RESETCONTENT: {
        QSignalBlocker block(box);
        box->clear();
        if (box->isEditable())
            box->setEditText(QString());
        return 0;
    }
    case CB_SETCURSEL:
        // An index out of range clears the selection as well as failing. An index of -1 clears it
        // on purpose and also answers CB_ERR, so a caller can't tell the two apart by the result.
        if (int(wp) < -1 || int(wp) >= box->count()) {
            SetCurrent(box, -1);
            return CB_ERR;
        }
        SetCurrent(box, int(wp));
        return int(wp) < 0 ? CB_ERR : LRESULT(wp);
    case CB_SELECTSTRING: {
        // Matches by prefix. Without a match the selection stays as it was.
        int i = Find(box, int(wp), ToQString(reinterpret_cast<LPCWSTR>(lp)), false);
        if (i != CB_ERR)
            SetCurrent(box, i);
        return i;
    }
    case CB_SETITEMDATA:
        if (int(wp) < 0 || int(wp) >= box->count())
            return CB_ERR;
        box->setItemData(int(wp), QVariant(qulonglong(lp)));
        return 0;
    default:
        return ListQuery(box, msg, wp, lp, handled);
    }
}

// Answers queries and handles the popup and the edit field. wp is an index for only some of these
// messages, so valid is used just by those.
LRESULT ListQuery(QvComboBox* box, UINT msg, WPARAM wp, LPARAM lp, bool* handled) {
    int n = box->count();
    bool valid = int(wp) >= 0 && int(wp) < n;
    switch (msg) {
    case CB_GETCOUNT:
        return n;
    case CB_GETCURSEL:
        return box->currentIndex() < 0 ? CB_ERR : box->currentIndex();
    case CB_GETLBTEXTLEN:
        return valid ? LRESULT(box->itemText(int(wp)).size()) : CB_ERR;
    case CB_GETLBTEXT: {
        if (!valid)
            return CB_ERR;
        QString s = box->itemText(int(wp));
        // A null buffer is allowed and only returns the length, which leaves out the closing zero.
        if (auto* buf = reinterpret_cast<LPWSTR>(lp)) {
            std::copy(s.utf16(), s.utf16() + s.size(), buf);
            buf[s.size()] = 0;
        }
        return LRESULT(s.size());
    }
    case CB_GETITEMDATA:
        return valid ? LRESULT(box->itemData(int(wp)).toULongLong()) : CB_ERR;
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
        return Find(box, int(wp), ToQString(reinterpret_cast<LPCWSTR>(lp)),
                    msg == CB_FINDSTRINGEXACT);
    case CB_GETDROPPEDSTATE:
        return box->view() && box->view()->isVisible() ? TRUE : FALSE;
    case CB_SHOWDROPDOWN:
        if (wp)
            box->showPopup();
        else
            box->hidePopup();
        return TRUE;
    case CB_LIMITTEXT:
        if (QLineEdit* e = box->lineEdit())
            e->setMaxLength(wp ? int(wp) : 32767);
        return TRUE;
    case CB_SETEDITSEL:
        if (QLineEdit* e = box->lineEdit()) {
            // Read as signed words, so that 0xFFFF becomes -1. A negative start removes the
            // selection and a negative end means the end of the text.
            int s = short(LOWORD(lp)), t = short(HIWORD(lp));
            int len = int(e->text().size());
            if (s < 0)
                e->deselect();
            else
                e->setSelection(std::min(s, len),
                                (t < 0 ? len : std::min(t, len)) - std::min(s, len));
            return TRUE;
        }
        return CB_ERR;
    case CB_GETEDITSEL:
        if (QLineEdit* e = box->lineEdit()) {
            // Without a selection both words hold the cursor position.
            int s = e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
            int t = e->hasSelectedText() ? e->selectionEnd() : s;
            return MAKELRESULT(s, t);
        }
        return CB_ERR;
    default:
        *handled = false;
        return 0;
    }
}

} // namespace

LRESULT CComboBox::DefWindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    QvComboBox* box = Combo(GetWidget());
    if (box == nullptr)
        return CWnd::DefWindowProc(msg, wp, lp);
    bool handled = false;
    // List messages come first; the switch below sees only what ListMessage and ListQuery left
    // unhandled.
    LRESULT r = ListMessage(box, msg, wp, lp, &handled);
    if (handled)
        return r;
    switch (msg) {
    case WM_CREATE:
        // The edit is a child widget with events of its own, so it is watched in addition to the
        // box.
        if (box->lineEdit())
            qvwnd::WatchWidget(this, box->lineEdit());
        return CWnd::DefWindowProc(msg, wp, lp);
    case WM_SETTEXT: {
        CWnd::DefWindowProc(msg, wp, lp);
        QString s = ToQString(reinterpret_cast<LPCWSTR>(lp));
        if (box->isEditable()) {
            box->setEditText(s);
            return TRUE;
        }
        // A drop-down list can only show one of its entries, so the text selects the entry equal
        // to it, case ignored. Without a match Find returns CB_ERR, which is -1, and SetCurrent
        // clears the selection with it.
        int i = Find(box, -1, s, true);
        SetCurrent(box, i);
        return i == CB_ERR ? CB_ERR : TRUE;
    }
    case WM_GETTEXT:
        // The text comes from the widget, as the user's typing and picking change it there.
        return qvctl::CopyText(FromQString(box->currentText()), wp, lp);
    case WM_GETTEXTLENGTH:
        return LRESULT(box->currentText().size());
    case WM_SETFONT:
        qvctl::ApplyFont(this, box, wp, lp);
        return 0;
    case WM_SETFOCUS:
        CWnd::DefWindowProc(msg, wp, lp);
        // A combo box selects the text of its edit field when it gets the focus, as on
        // Windows: what is typed next replaces it (a search box opens on its last pattern).
        if (QLineEdit* edit = box->lineEdit())
            edit->selectAll();
        qvctl::NotifyCommand(this, CBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        CWnd::DefWindowProc(msg, wp, lp);
        qvctl::NotifyCommand(this, CBN_KILLFOCUS);
        return 0;
    case WM_GETDLGCODE:
        // Asks the dialog to leave characters and arrow keys to the box; only a box with an edit
        // has text to select.
        return DLGC_WANTCHARS | DLGC_WANTARROWS | (box->isEditable() ? DLGC_HASSETSEL : 0);
    case WM_SETREDRAW:
        SetRedraw(BOOL(wp));
        return 0;
    default:
        return CWnd::DefWindowProc(msg, wp, lp);
    }
}
