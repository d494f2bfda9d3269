// CDialog messages: the dialog's window procedure, keyboard navigation, the dialog item calls.
#include <QWidget>
#include <climits>
#include <vector>

#include "platform/controls/CButton.h"
#include "platform/controls/CDataExchange.h"
#include "platform/controls/CDialog.h"
#include "platform/window/CDC.h"
#include "platform/window/input.h"
#include "platform/window/msgbox.h"
#include "platform/window/sysmetrics.h"

namespace {

// Runs a dialog's messages and keyboard. WindowProc turns messages into calls of the dialog's
// handlers, while DefWindowProc supplies closing and background painting. PreTranslateMessage
// hands key presses to Navigate, which asks the focused control what it wants before moving the
// focus or sending a WM_COMMAND for OnCommand to act on. Tab movement collects the stops afresh on
// every step, so controls hidden or disabled meanwhile drop out. SetDefID, GetDefID and
// PressDefault share the default button id in m_defId. The item calls look a control up by id and
// do nothing, or return zero or empty text, when there is none.
bool IsTabStop(CWnd* w) {
    return (w->GetStyle() & WS_TABSTOP) && w->IsWindowVisible() && w->IsWindowEnabled();
}

// The tab order: the children in order, descending into child dialogs (property pages).
void CollectTabStops(CWnd* parent, std::vector<CWnd*>& out) {
    for (CWnd* c = parent->GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT)) {
        // A child dialog is not a stop itself, only its controls are. When it is hidden its whole
        // subtree is passed over, so Tab cannot land on a page that is not showing.
        if (dynamic_cast<CDialog*>(c) != nullptr) {
            if (c->IsWindowVisible())
                CollectTabStops(c, out);
        } else if (IsTabStop(c)) {
            out.push_back(c);
        }
    }
}

// The child of the tab list that holds the focus window (a control's inner widget included).
int TabIndexOf(const std::vector<CWnd*>& stops, CWnd* focus) {
    for (size_t i = 0; i < stops.size(); ++i)
        if (stops[i] == focus || (focus && stops[i]->IsChild(focus)))
            return int(i);
    // NextDlgCtrl and PrevDlgCtrl turn -1 into the first and the last stop.
    return -1;
}

} // namespace

LRESULT CDialog::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_INITDIALOG:
        return OnInitDialog();
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        // The CTLCOLOR messages are consecutive, so the subtraction gives the zero-based control
        // type that OnCtlColor takes: 0 for a message box, 1 for an edit, up to 6 for a static.
        return reinterpret_cast<LRESULT>(OnCtlColor(CDC::FromHandle(reinterpret_cast<HDC>(wp)),
                                                    CWnd::FromHandle(reinterpret_cast<HWND>(lp)),
                                                    msg - WM_CTLCOLORMSGBOX));
    case WM_GETMINMAXINFO:
        OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lp));
        return 0;
    case WM_DRAWITEM:
        OnDrawItem(int(wp), reinterpret_cast<LPDRAWITEMSTRUCT>(lp));
        return TRUE;
    case DM_GETDEFID:
        return GetDefID();
    case DM_SETDEFID:
        SetDefID(UINT(wp));
        return TRUE;
    case WM_NEXTDLGCTL:
        // With a nonzero low word in lp, wp is the handle of the control to focus. Otherwise wp
        // only picks the direction, nonzero meaning back.
        if (LOWORD(lp))
            GotoDlgCtrl(CWnd::FromHandle(reinterpret_cast<HWND>(wp)));
        else if (wp)
            PrevDlgCtrl();
        else
            NextDlgCtrl();
        return 0;
    case WM_SHOWWINDOW: {
        // The base class handles the change of visibility first; ApplyMinMax then runs only when
        // the dialog is being shown, not when it is hidden.
        LRESULT r = CWnd::WindowProc(msg, wp, lp);
        if (wp)
            ApplyMinMax();
        return r;
    }
    case WM_DESTROY: {
        LRESULT r = CWnd::WindowProc(msg, wp, lp);
        if (m_modal)
            EndDialog(m_result); // a modal loop ends with its window
        return r;
    }
    default:
        return CWnd::WindowProc(msg, wp, lp);
    }
}

LRESULT CDialog::DefWindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_CLOSE:
        // Closing the window sends the same IDCANCEL command as Escape does in Navigate, so an
        // override of OnCancel sees both.
        SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                    reinterpret_cast<LPARAM>(::GetDlgItem(m_hWnd, IDCANCEL)));
        return 0;
    case WM_ERASEBKGND:
        if (CDC* dc = CDC::FromHandle(reinterpret_cast<HDC>(wp))) {
            CRect rc;
            GetClientRect(&rc);
            // The DC's background colour is saved and put back, so erasing does not change the
            // colour that later drawing on this DC starts with.
            COLORREF keep = dc->GetBkColor();
            dc->FillSolidRect(&rc, GetSysColor(COLOR_BTNFACE));
            dc->SetBkColor(keep);
            return TRUE;
        }
        return FALSE;
    default:
        return CWnd::DefWindowProc(msg, wp, lp);
    }
}

BOOL CDialog::OnCommand(WPARAM wp, LPARAM lp) {
    if (CWnd::OnCommand(wp, lp))
        return TRUE;
    // Other notifications carry a nonzero high word. Without this test, one from a control with
    // the id IDOK or IDCANCEL would close the dialog.
    if (HIWORD(wp) != BN_CLICKED)
        return FALSE;
    switch (LOWORD(wp)) {
    case IDOK:
        OnOK();
        return TRUE;
    case IDCANCEL:
        OnCancel();
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL CDialog::PreTranslateMessage(MSG* msg) {
    if (GetStyle() & WS_CHILD)
        return FALSE; // a child dialog (a property page) is navigated by its top-level dialog
    if (msg->message != WM_KEYDOWN)
        return FALSE;
    return Navigate(msg);
}

BOOL CDialog::Navigate(MSG* msg) {
    UINT vk = UINT(msg->wParam);
    if (vk != VK_TAB && vk != VK_RETURN && vk != VK_ESCAPE)
        return FALSE;
    CWnd* focus = CWnd::GetFocus();
    // With no focus window the keys still act on the dialog, but a focus outside the dialog keeps
    // its own keys.
    if (focus != nullptr && focus != this && !IsChild(focus))
        return FALSE;
    // The message travels in lp so that the control can answer for this very key. A multi-line
    // CEdit with ES_WANTRETURN claims Enter this way and still leaves Tab and Escape to the
    // dialog.
    UINT code =
        focus ? UINT(focus->SendMessage(WM_GETDLGCODE, vk, reinterpret_cast<LPARAM>(msg))) : 0;
    if (code & DLGC_WANTALLKEYS)
        return FALSE;
    HWND self = m_hWnd;
    switch (vk) {
    case VK_TAB:
        if ((code & DLGC_WANTTAB) || (GetKeyState(VK_CONTROL) & 0x8000))
            return FALSE;
        if (GetKeyState(VK_SHIFT) & 0x8000)
            PrevDlgCtrl();
        else
            NextDlgCtrl();
        return TRUE;
    case VK_RETURN:
        PressDefault(focus, code);
        return TRUE;
    default:
        SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                    reinterpret_cast<LPARAM>(::GetDlgItem(self, IDCANCEL)));
        return TRUE;
    }
}

// Picks the button for Enter in three steps: the focused push button if enabled, then the default
// id if its control exists and is enabled, then IDOK. With m_defId 7 and control 7 disabled, the
// command carries IDOK. It is sent even when no IDOK control exists, with a null handle.
void CDialog::PressDefault(CWnd* focus, UINT code) {
    UINT id = IDOK;
    HWND button = ::GetDlgItem(m_hWnd, IDOK);
    if (focus && (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) && focus->IsWindowEnabled()) {
        id = UINT(
            focus->GetDlgCtrlID()); // a focused push button is the default while it has the focus
        button = focus->m_hWnd;
    } else if (DWORD def = GetDefID(); HIWORD(def) == DC_HASDEFID) {
        HWND h = ::GetDlgItem(m_hWnd, LOWORD(def));
        if (h && ::IsWindowEnabled(h)) {
            id = LOWORD(def);
            button = h;
        }
    }
    SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

void CDialog::GotoDlgCtrl(CWnd* ctl) {
    if (ctl == nullptr || !ctl->m_hWnd)
        return;
    ctl->SetFocus();
    // No key is involved here, so lp is 0 and the control must cope with a null message pointer,
    // as CEdit does.
    UINT code = UINT(ctl->SendMessage(WM_GETDLGCODE, 0, 0));
    if (code & DLGC_HASSETSEL) {
        CString cls;
        ctl->GetClassName(cls);
        // Both branches select the whole text. A combo box takes start and end packed into one
        // LPARAM, an edit takes them as two parameters, and an end of -1 means up to the last
        // character.
        if (cls.CompareNoCase(u"COMBOBOX") == 0)
            ctl->SendMessage(CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
        else
            ctl->SendMessage(EM_SETSEL, 0, -1);
    }
}

void CDialog::NextDlgCtrl() {
    std::vector<CWnd*> stops;
    CollectTabStops(this, stops);
    if (stops.empty())
        return;
    int i = TabIndexOf(stops, CWnd::GetFocus());
    // Wraps at the end: with 3 stops, index 2 leads to 0. An index of -1 also gives 0.
    GotoDlgCtrl(stops[size_t((i + 1) % int(stops.size()))]);
}

void CDialog::PrevDlgCtrl() {
    std::vector<CWnd*> stops;
    CollectTabStops(this, stops);
    if (stops.empty())
        return;
    int i = TabIndexOf(stops, CWnd::GetFocus());
    int n = int(stops.size());
    // Adding n keeps the remainder from going negative: with 3 stops, index 0 gives (0 + 2) % 3 =
    // 2. The unknown index -1 needs its own case, as the formula would give 1.
    GotoDlgCtrl(stops[size_t(i < 0 ? n - 1 : (i + n - 1) % n)]);
}

// Moves the default look from the old button to the new one. Only plain and default push buttons
// are restyled, so other button types keep theirs. The old button is reset before m_defId is
// overwritten, because that field is the only record of it.
void CDialog::SetDefID(UINT id) {
    if (CButton* old = dynamic_cast<CButton*>(GetDlgItem(int(m_defId))))
        if ((old->GetButtonStyle() & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            old->SetButtonStyle(BS_PUSHBUTTON);
    m_defId = id;
    if (CButton* b = dynamic_cast<CButton*>(GetDlgItem(int(id))))
        if ((b->GetButtonStyle() & BS_TYPEMASK) == BS_PUSHBUTTON)
            b->SetButtonStyle(BS_DEFPUSHBUTTON);
}

DWORD CDialog::GetDefID() const {
    return m_defId ? DWORD(MAKELONG(m_defId, DC_HASDEFID)) : 0;
}

// ---- dialog items ------------------------------------------------------------------------

void CDialog::SetDlgItemText(int id, LPCWSTR text) {
    if (CWnd* c = GetDlgItem(id))
        c->SetWindowText(text);
}

int CDialog::GetDlgItemText(int id, CString& text) const {
    // Emptied first, so a missing control leaves no stale text and the length returned is 0.
    text.Empty();
    if (CWnd* c = GetDlgItem(id))
        c->GetWindowText(text);
    return text.GetLength();
}

UINT CDialog::GetDlgItemInt(int id, BOOL* translated, BOOL isSigned) const {
    CString text;
    GetDlgItemText(id, text);
    long long v = 0;
    // The range is checked on the 64-bit value before it is narrowed. A parsed -5 passes as signed
    // and returns the bits of -5, but fails as unsigned. Failure returns 0, which only the
    // translated flag tells apart from a real zero.
    bool ok = QvParseInt(text, &v) &&
              (isSigned ? (v >= INT_MIN && v <= INT_MAX) : (v >= 0 && v <= UINT_MAX));
    if (translated)
        *translated = ok ? TRUE : FALSE;
    return ok ? UINT(v) : 0;
}

void CDialog::SetDlgItemInt(int id, UINT value, BOOL isSigned) {
    CString s;
    if (isSigned)
        s.Format(u"%d", int(value));
    else
        s.Format(u"%u", value);
    SetDlgItemText(id, s);
}

void CDialog::CheckDlgButton(int id, UINT check) {
    SendDlgItemMessage(id, BM_SETCHECK, check, 0);
}
UINT CDialog::IsDlgButtonChecked(int id) const {
    CWnd* c = GetDlgItem(id);
    return c ? UINT(c->SendMessage(BM_GETCHECK, 0, 0)) : 0;
}

// Both ends of the id range are included. A checkId outside it leaves the whole group unchecked.
void CDialog::CheckRadioButton(int firstId, int lastId, int checkId) {
    for (int id = firstId; id <= lastId; ++id)
        SendDlgItemMessage(id, BM_SETCHECK, id == checkId ? BST_CHECKED : BST_UNCHECKED, 0);
}

int CDialog::GetCheckedRadioButton(int firstId, int lastId) const {
    for (int id = firstId; id <= lastId; ++id)
        if (IsDlgButtonChecked(id) == BST_CHECKED)
            return id;
    return 0;
}

LRESULT CDialog::SendDlgItemMessage(int id, UINT msg, WPARAM wp, LPARAM lp) {
    CWnd* c = GetDlgItem(id);
    return c ? c->SendMessage(msg, wp, lp) : 0;
}

BOOL SetDlgItemTextW(HWND dlg, int id, LPCWSTR text) {
    HWND h = ::GetDlgItem(dlg, id);
    return h ? BOOL(::SendMessage(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text))) : FALSE;
}

UINT GetDlgItemTextW(HWND dlg, int id, LPWSTR text, int max) {
    HWND h = ::GetDlgItem(dlg, id);
    return h ? UINT(::SendMessage(h, WM_GETTEXT, WPARAM(max), reinterpret_cast<LPARAM>(text))) : 0;
}

LRESULT SendDlgItemMessageW(HWND dlg, int id, UINT msg, WPARAM wp, LPARAM lp) {
    HWND h = ::GetDlgItem(dlg, id);
    return h ? ::SendMessage(h, msg, wp, lp) : 0;
}

BOOL CheckDlgButton(HWND dlg, int id, UINT check) {
    // A missing control also yields 0 from the send, so the second lookup is what separates
    // success from absence.
    return SendDlgItemMessageW(dlg, id, BM_SETCHECK, check, 0) == 0 && ::GetDlgItem(dlg, id)
               ? TRUE
               : FALSE;
}

UINT IsDlgButtonChecked(HWND dlg, int id) {
    return UINT(SendDlgItemMessageW(dlg, id, BM_GETCHECK, 0, 0));
}

BOOL EndDialog(HWND dlg, INT_PTR result) {
    // Works only for handles that belong to a CDialog object; for others it returns FALSE and ends
    // nothing.
    auto* d = dynamic_cast<CDialog*>(CWnd::FromHandle(dlg));
    if (d == nullptr)
        return FALSE;
    d->EndDialog(int(result));
    return TRUE;
}
