// Dialog data exchange between a dialog's fields and its controls, in the class library's words.
#include "platform/controls/CDataExchange.h"

#include <climits>

#include "platform/controls/CDialog.h"
#include "platform/window/msgbox.h"

namespace {

void Report(CDataExchange* dx, const CString& text) {
    // The message box comes first, since Fail moves the focus to the control and the box would
    // take it away again.
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    dx->Fail();
}

// A handle without a CWnd reads as empty text.
CString ControlText(HWND h) {
    CWnd* w = CWnd::FromHandle(h);
    CString s;
    if (w)
        w->GetWindowText(s);
    return s;
}

void SetControlText(HWND h, const CString& text) {
    CWnd* w = CWnd::FromHandle(h);
    if (w == nullptr)
        return;
    CString cur;
    w->GetWindowText(cur);
    if (cur != text) // an unchanged text sends no change notification
        w->SetWindowText(text);
}

// Returns false without a message when the control does not exist. Bad text or a value out of
// range is reported and fails the exchange. The output is written only on success, so the caller's
// field keeps its old value.
bool IntInRange(CDataExchange* dx, int id, long long lo, long long hi, long long* out) {
    HWND h = dx->PrepareEditCtrl(id);
    if (h == nullptr)
        return false;
    long long v = 0;
    if (!QvParseInt(ControlText(h), &v) || v < lo || v > hi) {
        Report(dx, QV_MSG_PARSE_INT);
        return false;
    }
    *out = v;
    return true;
}

// A number in an edit control: shown with fmt, read back as an integer within [lo, hi].
template <typename T>
void TextNumber(CDataExchange* dx, int id, T& value, const char16_t* fmt, long long lo,
                long long hi) {
    // After a failure the rest of the exchange does nothing, so the user gets one message and the
    // focus stays on the first bad control.
    if (dx->m_bFailed)
        return;
    if (!dx->m_bSaveAndValidate) {
        CString s;
        s.Format(fmt, value);
        if (HWND h = dx->PrepareEditCtrl(id))
            SetControlText(h, s);
        return;
    }
    long long v = 0;
    if (IntInRange(dx, id, lo, hi, &v))
        value = T(v);
}

// An int the control answers to getMsg and takes with setMsg (a check state, a list index).
void ExchangeByMessages(CDataExchange* dx, int id, int& value, UINT getMsg, UINT setMsg) {
    if (dx->m_bFailed)
        return;
    HWND h = dx->PrepareCtrl(id);
    if (h == nullptr)
        return;
    if (dx->m_bSaveAndValidate)
        value = int(::SendMessage(h, getMsg, 0, 0));
    else
        ::SendMessage(h, setMsg, WPARAM(value), 0);
}

} // namespace

bool QvParseInt(const CString& text, long long* out) {
    int i = 0, n = text.GetLength();
    auto blank = [](WCHAR c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
    while (i < n && blank(text[i]))
        ++i;
    bool neg = false;
    if (i < n && (text[i] == u'-' || text[i] == u'+'))
        neg = text[i++] == u'-';
    int digits = 0;
    long long v = 0;
    while (i < n && text[i] >= u'0' && text[i] <= u'9') {
        // Stops while v * 10 + 9 still fits in a long long, so the next line can't overflow, and
        // neither can the change of sign at the end.
        if (v > (LLONG_MAX - 9) / 10)
            return false;
        v = v * 10 + (text[i++] - u'0');
        ++digits;
    }
    while (i < n && blank(text[i]))
        ++i;
    // " -12 " gives -12. An empty text or a lone "-" has no digits, and "1 2" or "12a" leaves
    // characters over; all of these are refused.
    if (digits == 0 || i != n)
        return false;
    *out = neg ? -v : v;
    return true;
}

// Remembers the control for what follows: Fail puts the focus on it and DDV_MaxChars sends it the
// limit. A DDV call must therefore come right after the DDX call of its field.
HWND CDataExchange::PrepareCtrl(int id) {
    CWnd* c = m_pDlgWnd ? m_pDlgWnd->GetDlgItem(id) : nullptr;
    m_hWndLastControl = c ? c->m_hWnd : nullptr;
    m_bEditLastControl = FALSE;
    return m_hWndLastControl;
}

HWND CDataExchange::PrepareEditCtrl(int id) {
    HWND h = PrepareCtrl(id);
    // Set after PrepareCtrl, which resets it.
    m_bEditLastControl = TRUE;
    return h;
}

void CDataExchange::Fail() {
    m_bFailed = TRUE;
    CWnd* w = CWnd::FromHandle(m_hWndLastControl);
    // A failure while the controls are being filled only sets the flag; the focus moves only when
    // the user's input is read.
    if (w == nullptr || !m_bSaveAndValidate)
        return;
    w->SetFocus();
    if (m_bEditLastControl)
        w->SendMessage(EM_SETSEL, 0, -1);
}

void DDX_Text(CDataExchange* dx, int id, CString& value) {
    if (dx->m_bFailed)
        return;
    HWND h = dx->PrepareEditCtrl(id);
    if (h == nullptr)
        return;
    if (dx->m_bSaveAndValidate)
        value = ControlText(h);
    else
        SetControlText(h, value);
}

void DDX_Text(CDataExchange* dx, int id, int& value) {
    TextNumber(dx, id, value, u"%d", INT_MIN, INT_MAX);
}

void DDX_Text(CDataExchange* dx, int id, UINT& value) {
    TextNumber(dx, id, value, u"%u", 0, UINT_MAX);
}

void DDX_Text(CDataExchange* dx, int id, long long& value) {
    TextNumber(dx, id, value, u"%I64d", LLONG_MIN + 1, LLONG_MAX);
}

void DDX_Check(CDataExchange* dx, int id, int& value) {
    ExchangeByMessages(dx, id, value, BM_GETCHECK, BM_SETCHECK);
}

// The value is the position of the checked button among the radio buttons from id up to the next
// WS_GROUP control, or -1 if none is checked.
void DDX_Radio(CDataExchange* dx, int id, int& value) {
    if (dx->m_bFailed)
        return;
    HWND h = dx->PrepareCtrl(id);
    CWnd* first = CWnd::FromHandle(h);
    if (first == nullptr)
        return;
    if (dx->m_bSaveAndValidate)
        value = -1;
    int index = 0;
    for (CWnd* w = first; w; w = w->GetWindow(GW_HWNDNEXT)) {
        if (w != first && (w->GetStyle() & WS_GROUP))
            break;
        UINT code = UINT(w->SendMessage(WM_GETDLGCODE, 0, 0));
        // Other controls in the group are skipped and not counted: with radio, radio, label,
        // radio, the last one has index 2.
        if (!(code & DLGC_RADIOBUTTON))
            continue;
        if (dx->m_bSaveAndValidate) {
            // The test for value < 0 keeps the first checked button if several are checked.
            if (w->SendMessage(BM_GETCHECK, 0, 0) == BST_CHECKED && value < 0)
                value = index;
        } else {
            // Every button is set, so the others are cleared here; a value of -1 clears them all.
            w->SendMessage(BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
        }
        ++index;
    }
}

void DDX_CBIndex(CDataExchange* dx, int id, int& index) {
    // CB_ERR is -1, so no selection is read as -1, and writing -1 clears the selection again.
    ExchangeByMessages(dx, id, index, CB_GETCURSEL, CB_SETCURSEL);
}

void DDX_CBString(CDataExchange* dx, int id, CString& value) {
    if (dx->m_bFailed)
        return;
    HWND h = dx->PrepareCtrl(id);
    if (h == nullptr)
        return;
    if (dx->m_bSaveAndValidate) {
        value = ControlText(h);
        return;
    }
    // Selects the first entry that begins with the value, searching from the top. If there is
    // none, the value is set as window text.
    if (::SendMessage(h, CB_SELECTSTRING, WPARAM(-1),
                      reinterpret_cast<LPARAM>(value.GetString())) == CB_ERR)
        SetControlText(h, value);
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
    // With a binding list present, the pair is only recorded and nothing is attached.
    if (dx->m_pBindings) {
        if (control.m_hWnd == nullptr)
            dx->m_pBindings->emplace_back(id, &control);
        return;
    }
    // A control that already has a window is left alone, so repeating the exchange does not attach
    // it twice.
    if (dx->m_bFailed || control.m_hWnd != nullptr || dx->m_pDlgWnd == nullptr)
        return;
    dx->m_pDlgWnd->SubclassDlgItem(UINT(id), control);
}

void DDV_MaxChars(CDataExchange* dx, const CString& value, int maxChars) {
    if (dx->m_bFailed)
        return;
    // When filling the controls, the limit is given to the control itself; when reading, the
    // length is checked.
    if (!dx->m_bSaveAndValidate) {
        if (dx->m_hWndLastControl)
            ::SendMessage(dx->m_hWndLastControl, EM_LIMITTEXT, WPARAM(maxChars), 0);
        return;
    }
    if (value.GetLength() > maxChars) {
        CString text;
        text.Format(u"%d 文字以内で入力してください。", maxChars);
        Report(dx, text);
    }
}

void DDV_MinMaxInt(CDataExchange* dx, int value, int minVal, int maxVal) {
    if (dx->m_bFailed || !dx->m_bSaveAndValidate)
        return;
    // Both bounds are allowed values.
    if (value < minVal || value > maxVal) {
        CString text;
        text.Format(u"%d から %d までの整数を入力してください。", minVal, maxVal);
        Report(dx, text);
    }
}
