// CInputSequenceDlg: the number-sequence dialog.
#include "tableedit/CInputSequenceDlg.h"

#include <climits>

#include "platform/controls/CDataExchange.h"
#include "platform/window/msgbox.h"
#include "res/resource_griddlg.h"
#include "textutil/CharWidth.h"

// Asks for the start and step of a sequence, holding them as text while they are edited.
// OnInitDialog formats the numbers into the fields, UpdateOk tests the fields on each change, and
// OnOK parses both texts with ParseInt64Prefix before it stores either number. The parser builds
// an unsigned magnitude and stops at the limit, so it never overflows, and it reports the excess
// through its flag.
__int64 ParseInt64Prefix(const WCHAR* text, bool* beyondRange) {
    if (beyondRange)
        *beyondRange = false;
    if (text == nullptr)
        return 0;
    const WCHAR* p = text;
    while (*p == u' ' || *p == u'\t' || *p == u'\n' || *p == u'\r' || *p == u'\v' || *p == u'\f')
        ++p;
    bool negative = false;
    if (*p == u'+' || *p == u'-')
        negative = *p++ == u'-';
    unsigned long long magnitude = 0;
    // The negative side reaches one further than the positive, so the limit depends on the sign.
    const unsigned long long limit = negative ? 0x8000000000000000ull : 0x7FFFFFFFFFFFFFFFull;
    for (; *p >= u'0' && *p <= u'9'; ++p) {
        unsigned digit = unsigned(*p - u'0');
        // Tested before multiplying, so the product cannot overflow. After 922337203685477580, a
        // positive number may end in 7, which gives exactly the limit, while an 8 lowers the right
        // side to 922337203685477579 and is refused.
        if (magnitude > (limit - digit) / 10) {
            magnitude = limit;
            if (beyondRange)
                *beyondRange = true;
            break;
        }
        magnitude = magnitude * 10 + digit;
    }
    // The lowest value has no positive counterpart in a signed 64-bit number, so it is returned
    // directly instead of being negated.
    if (negative)
        return magnitude == 0x8000000000000000ull ? LLONG_MIN : -(long long)magnitude;
    return (long long)magnitude;
}

void ReportSequenceRange() {
    CString text;
    text.Format(u"%I64d から %I64d までの整数を入力してください。", LLONG_MIN, LLONG_MAX);
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

CInputSequenceDlg::CInputSequenceDlg(CWnd* parent) : CDialog(IDD_INPUT_SEQUENCE_DLG, parent) {}

CInputSequenceDlg::~CInputSequenceDlg() = default;

void CInputSequenceDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    // Exchanged as text, which leaves parsing and the range test to OnOK.
    DDX_Text(dx, IDC_SEQUENCE_START, m_startText);
    DDX_Text(dx, IDC_SEQUENCE_STEP, m_stepText);
}

BOOL CInputSequenceDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_startText.Format(u"%I64d", m_start);
    m_stepText.Format(u"%I64d", m_step);
    // The fields must be filled before UpdateOk, which reads the controls and not the members.
    UpdateData(FALSE);
    UpdateOk();
    return TRUE;
}

namespace {

bool SequenceTextsValid(const CString& start, const CString& step) {
    return !start.IsEmpty() && !step.IsEmpty() && IsNumericStr(start) && IsNumericStr(step);
}

} // namespace

void CInputSequenceDlg::UpdateOk() {
    CString start, step;
    GetDlgItemText(IDC_SEQUENCE_START, start);
    GetDlgItemText(IDC_SEQUENCE_STEP, step);
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->EnableWindow(SequenceTextsValid(start, step));
}

// Enter reaches here also while OK is greyed: the texts must pass the same test.
void CInputSequenceDlg::OnOK() {
    if (!UpdateData(TRUE) || !SequenceTextsValid(m_startText, m_stepText))
        return;
    // A number held at the 64-bit limit would make the sequence wrap round: refused.
    bool startBeyond = false, stepBeyond = false;
    __int64 start = ParseInt64Prefix(m_startText, &startBeyond);
    __int64 step = ParseInt64Prefix(m_stepText, &stepBeyond);
    if (startBeyond || stepBeyond) {
        ReportSequenceRange();
        // When both numbers are out of range, the start field gets the focus first.
        if (CWnd* edit = GetDlgItem(startBeyond ? IDC_SEQUENCE_START : IDC_SEQUENCE_STEP))
            edit->SetFocus();
        return;
    }
    // Assigned only after both numbers have passed, so a refused entry leaves the caller's values
    // alone.
    m_start = start;
    m_step = step;
    EndDialog(IDOK);
}

BOOL CInputSequenceDlg::OnCommand(WPARAM wp, LPARAM lp) {
    const int id = LOWORD(wp);
    if ((id == IDC_SEQUENCE_START || id == IDC_SEQUENCE_STEP) && HIWORD(wp) == EN_CHANGE) {
        UpdateOk();
        return TRUE;
    }
    return CDialog::OnCommand(wp, lp);
}
