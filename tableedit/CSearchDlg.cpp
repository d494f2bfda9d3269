// CSearchDlg: the search dialog and the column-name search.
#include "tableedit/CSearchDlg.h"

#include "platform/window/cursor.h"
#include "res/resource_griddlg.h"

namespace {

// Runs the search dialog, modeless or modal, over a SearchCondition shared with the target view.
// Both ways of opening store the target first, and FillFromCondition then loads the controls. The
// buttons and OnOK lead to Request, which writes the text, options and direction into the
// condition and sends the view a message without parameters.
const WCHAR kSection[] = u"SEARCH_DLG";
constexpr int kMinWidth = 450;
const int kButtons[] = {IDC_SEARCH_NEXT, IDC_SEARCH_PREV, IDCANCEL};
const int kCombos[] = {IDC_SEARCH_TEXT};

} // namespace

CSearchDlg::CSearchDlg() : CFindDlgBase(IDD_SEARCH_DLG, kSection, kMinWidth) {}

CSearchDlg::~CSearchDlg() = default;

// The literal counts must follow the arrays above: 3 buttons and 1 combo.
void CSearchDlg::GetSizingControls(const int** buttons, int* buttonCount, const int** combos,
                                   int* comboCount) const {
    *buttons = kButtons;
    *buttonCount = 3;
    *combos = kCombos;
    *comboCount = 1;
}

void CSearchDlg::SetTarget(CWnd* view, UINT requestMsg, SearchCondition* condition, int modal) {
    SetTargetView(view, condition, modal);
    m_requestMsg = requestMsg;
}

void CSearchDlg::ShowSearchDlg(CWnd* view, UINT requestMsg, SearchCondition* condition) {
    SetTarget(view, requestMsg, condition, 0);
    // With no window yet, the stored target waits for OnInitDialog to fill the controls.
    if (m_hWnd == nullptr)
        return;
    FillFromCondition();
    ShowWindow(SW_SHOWNORMAL);
}

INT_PTR CSearchDlg::RunSearchDlgModal(CWnd* view, UINT requestMsg, SearchCondition* condition) {
    SetTarget(view, requestMsg, condition, 1);
    // A parent given earlier is kept; otherwise the view's top-level window becomes the owner,
    // which DoModal disables while the dialog runs.
    if (view != nullptr && m_pParentWnd == nullptr)
        m_pParentWnd = view->GetTopLevelParent();
    return DoModal();
}

BOOL CSearchDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    FillFromCondition();
    return FALSE; // the focus is set
}

void CSearchDlg::FillFromCondition() {
    ComputeHeight();
    if (!m_hasCondition || m_condition == nullptr)
        return;
    if (!m_caption.IsEmpty())
        SetWindowText(m_caption);
    CComboBox* combo = TakeCondition();
    if (combo != nullptr)
        combo->SetFocus();
    SelectComboText(combo, m_text, 1);
    ShowCheckOptions(IDC_SEARCH_MATCHWIDTH);
    // Reads the combo's text, so it must follow the SelectComboText call that fills it.
    UpdateButtons();
    ApplyStoredSize();
}

void CSearchDlg::UpdateButtons() {
    CString text;
    SelectComboText(Combo(IDC_SEARCH_TEXT), text, 0);
    EnableItem(IDC_SEARCH_NEXT, !text.IsEmpty());
    EnableItem(IDC_SEARCH_PREV, !text.IsEmpty());
}

// Takes 1 for forwards and -1 for backwards. An empty text or a missing condition ends it before
// anything is written or sent.
void CSearchDlg::Request(int direction) {
    if (TargetGone())
        return;
    CWaitCursor wait;
    CComboBox* combo = Combo(IDC_SEARCH_TEXT);
    SelectComboText(combo, m_text, 0);
    ReadCheckOptions(IDC_SEARCH_MATCHWIDTH);
    if (m_text.IsEmpty() || m_condition == nullptr)
        return;
    PutCondition(direction);
    // The view handles the message before SendMessage returns and may close the dialog. The local
    // handle lets the check below run without touching a member.
    HWND dialog = m_hWnd;
    ::SendMessage(m_targetWnd, m_requestMsg, 0, 0);
    if (!::IsWindow(dialog))
        return;
    RememberText(combo);
    UpdateButtons();
    if (combo != nullptr)
        combo->SetFocus();
}

// A negative pick is ignored, and 0 leaves the check options as they are.
void CSearchDlg::OnHistoryChosen() {
    const int picked = PickHistoryText();
    if (picked < 0)
        return;
    if (picked > 0)
        ShowCheckOptions(IDC_SEARCH_MATCHWIDTH);
    UpdateButtons();
}

// Enter searches forwards and leaves the dialog open, as the base OnOK is not called.
void CSearchDlg::OnOK() {
    Request(1);
}

BOOL CSearchDlg::OnCommand(WPARAM wp, LPARAM lp) {
    switch (LOWORD(wp)) {
    case IDC_SEARCH_NEXT:
        if (HIWORD(wp) == BN_CLICKED)
            Request(1);
        return TRUE;
    case IDC_SEARCH_PREV:
        if (HIWORD(wp) == BN_CLICKED)
            Request(-1);
        return TRUE;
    case IDC_SEARCH_TEXT:
        // Choosing a list entry sends no CBN_EDITCHANGE, so CBN_SELENDOK needs its own branch.
        if (HIWORD(wp) == CBN_EDITCHANGE)
            UpdateButtons();
        else if (HIWORD(wp) == CBN_SELENDOK)
            OnHistoryChosen();
        return TRUE;
    default:
        return CFindDlgBase::OnCommand(wp, lp);
    }
}
