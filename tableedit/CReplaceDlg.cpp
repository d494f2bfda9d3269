// CReplaceDlg: the replace dialog.
#include "tableedit/CReplaceDlg.h"

#include "platform/window/cursor.h"
#include "res/resource_griddlg.h"

namespace {

// Fills the replace dialog from the SearchCondition it shares with the target view and turns its
// buttons into messages to that view. ShowReplaceDlg stores the target and both message numbers,
// and FillFromCondition loads the controls. OnCommand and OnOK lead to RunRequest, which writes
// the controls back into the condition before it sends a message. The messages carry no data, so
// the condition must be complete by then.
const WCHAR kSection[] = u"REPLACE_DLG";
constexpr int kMinWidth = 500;
const int kButtons[] = {IDC_SEARCH_NEXT, IDC_SEARCH_PREV, IDC_REPLACE_ONE, IDC_REPLACE_ALL,
                        IDCANCEL};
const int kCombos[] = {IDC_SEARCH_TEXT, IDC_REPLACE_TEXT};

} // namespace

CReplaceDlg::CReplaceDlg() : CFindDlgBase(IDD_REPLACE_DLG, kSection, kMinWidth) {}

CReplaceDlg::~CReplaceDlg() = default;

// The counts are written out and must match the arrays above, 5 buttons and 2 combos. The arrays
// are static, so the pointers stay valid after the call.
void CReplaceDlg::GetSizingControls(const int** buttons, int* buttonCount, const int** combos,
                                    int* comboCount) const {
    *buttons = kButtons;
    *buttonCount = 5;
    *combos = kCombos;
    *comboCount = 2;
}

void CReplaceDlg::ShowReplaceDlg(CWnd* view, UINT searchMsg, UINT replaceMsg,
                                 SearchCondition* condition) {
    SetTargetView(view, condition, 0);
    m_searchMsg = searchMsg;
    m_replaceMsg = replaceMsg;
    // Without a window only the target and the message numbers are kept; OnInitDialog fills the
    // controls once the window exists.
    if (m_hWnd == nullptr)
        return;
    FillFromCondition();
    ShowWindow(SW_SHOWNORMAL);
}

BOOL CReplaceDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    FillFromCondition();
    // FALSE keeps the focus FillFromCondition set; TRUE would let the dialog manager choose the
    // focused control.
    return FALSE;
}

void CReplaceDlg::FillFromCondition() {
    ComputeHeight();
    if (!m_hasCondition || m_condition == nullptr)
        return;
    CComboBox* search = TakeCondition();
    m_replaceText = m_condition->replaceText;
    // The two fields run opposite ways: inSelection 1 gives scope 0, and any other value gives
    // scope 1, the whole grid.
    m_scope = m_condition->inSelection == 1 ? 0 : 1;
    CComboBox* replace = Combo(IDC_REPLACE_TEXT);
    int replacements =
        LoadSearchHistory(replace, REPLACE_HISTORY_SECTION, SEARCH_HISTORY_COUNT, nullptr);
    // An empty replacement text is filled from entry 0 of the replacement history; a text already
    // in the condition wins.
    if (replacements > 0 && m_replaceText.IsEmpty() && replace != nullptr)
        replace->GetLBText(0, m_replaceText);
    if (search != nullptr)
        search->SetFocus();
    SelectComboText(search, m_text, 1);
    SelectComboText(replace, m_replaceText, 1);
    // The radio buttons must be set before UpdateButtons, which reads the scope from the controls
    // and not from m_scope.
    ShowOptions();
    UpdateButtons();
    ApplyStoredSize();
}

void CReplaceDlg::ShowOptions() {
    ShowCheckOptions(IDC_REPLACE_MATCHWIDTH);
    CheckRadioButton(IDC_REPLACE_IN_SELECTION, IDC_REPLACE_WHOLE,
                     m_scope == 0 ? IDC_REPLACE_IN_SELECTION : IDC_REPLACE_WHOLE);
}

void CReplaceDlg::ReadOptions() {
    ReadCheckOptions(IDC_REPLACE_MATCHWIDTH);
    m_scope = IsChecked(IDC_REPLACE_IN_SELECTION) ? 0 : 1;
}

// Reads the live controls, so it also works while the user types. Searching and single replacement
// need a text and the whole-grid scope; replacing all needs only a text. With "abc" typed and the
// selection scope checked, only IDC_REPLACE_ALL is enabled.
void CReplaceDlg::UpdateButtons() {
    CString text;
    SelectComboText(Combo(IDC_SEARCH_TEXT), text, 0);
    const BOOL hasText = !text.IsEmpty();
    const BOOL whole = !IsChecked(IDC_REPLACE_IN_SELECTION);
    EnableItem(IDC_REPLACE_ALL, hasText);
    EnableItem(IDC_SEARCH_NEXT, hasText && whole);
    EnableItem(IDC_SEARCH_PREV, hasText && whole);
    EnableItem(IDC_REPLACE_ONE, hasText && whole);
}

void CReplaceDlg::RunRequest(Request request) {
    if (TargetGone())
        return;
    CWaitCursor wait;
    CComboBox* search = Combo(IDC_SEARCH_TEXT);
    CComboBox* replace = Combo(IDC_REPLACE_TEXT);
    SelectComboText(search, m_text, 0);
    SelectComboText(replace, m_replaceText, 0);
    ReadOptions();
    if (m_text.IsEmpty() || m_condition == nullptr)
        return;
    // Only Prev goes backwards with -1; Next and both replace requests use 1.
    PutCondition(request == Request::Prev ? -1 : 1);
    m_condition->replaceText = m_replaceText;
    m_condition->inSelection = m_scope == 0 ? 1 : 0;
    UINT msg = m_searchMsg;
    if (request == Request::ReplaceOne || request == Request::ReplaceAll) {
        // Written for replace requests only; a search leaves the earlier value in the condition.
        m_condition->replaceAll = request == Request::ReplaceAll ? 1 : 0;
        msg = m_replaceMsg;
    }
    // SendMessage returns after the view has handled the request, and the dialog may be destroyed
    // meanwhile. The handle is kept in a local so that the check below needs no member.
    HWND dialog = m_hWnd;
    ::SendMessage(m_targetWnd, msg, 0, 0);
    if (!::IsWindow(dialog))
        return;
    // These copies feed the histories and are put back into the combos after their lists are
    // reloaded.
    CString text = m_text, replacement = m_replaceText;
    // Both histories are tried; a failure of either is told once.
    BOOL saved = SaveSearchHistory(SEARCH_HISTORY_SECTION, SEARCH_HISTORY_COUNT, text, 1,
                                   SearchOptionBits(m_regex, m_matchCase, m_matchWidth));
    if (!SaveSearchHistory(REPLACE_HISTORY_SECTION, SEARCH_HISTORY_COUNT, replacement, 0, 0))
        saved = FALSE;
    if (!saved)
        ReportHistoryNotSaved(m_hWnd);
    LoadTextHistory(search);
    LoadSearchHistory(replace, REPLACE_HISTORY_SECTION, SEARCH_HISTORY_COUNT, nullptr);
    SelectComboText(search, text, 1);
    SelectComboText(replace, replacement, 1);
    UpdateButtons();
    if (request == Request::ReplaceOne && search != nullptr)
        search->SetFocus();
}

// A negative pick changes nothing, 0 only refreshes the buttons, and a positive one also shows the
// check options again.
void CReplaceDlg::OnHistoryChosen() {
    const int picked = PickHistoryText();
    if (picked < 0)
        return;
    if (picked > 0)
        ShowCheckOptions(IDC_REPLACE_MATCHWIDTH);
    UpdateButtons();
}

void CReplaceDlg::OnOK() {
    // The dialog's OK request acts as "置換", and only while that button can be pressed.
    CWnd* one = GetDlgItem(IDC_REPLACE_ONE);
    // The base OnOK is not called, so Enter never closes the dialog.
    if (one != nullptr && one->IsWindowEnabled())
        RunRequest(Request::ReplaceOne);
}

// The IDs listed here return TRUE for every notification code, handled or not; other IDs, such as
// IDCANCEL, go to the base class.
BOOL CReplaceDlg::OnCommand(WPARAM wp, LPARAM lp) {
    const UINT code = HIWORD(wp);
    switch (LOWORD(wp)) {
    case IDC_SEARCH_NEXT:
        if (code == BN_CLICKED)
            RunRequest(Request::Next);
        return TRUE;
    case IDC_SEARCH_PREV:
        if (code == BN_CLICKED)
            RunRequest(Request::Prev);
        return TRUE;
    case IDC_REPLACE_ONE:
        if (code == BN_CLICKED && GetDlgItem(IDC_REPLACE_ONE)->IsWindowEnabled())
            RunRequest(Request::ReplaceOne);
        return TRUE;
    case IDC_REPLACE_ALL:
        if (code == BN_CLICKED)
            RunRequest(Request::ReplaceAll);
        return TRUE;
    case IDC_REPLACE_IN_SELECTION:
    case IDC_REPLACE_WHOLE:
        if (code == BN_CLICKED)
            UpdateButtons();
        return TRUE;
    case IDC_SEARCH_TEXT:
        if (code == CBN_EDITCHANGE)
            UpdateButtons();
        else if (code == CBN_SELENDOK)
            OnHistoryChosen();
        return TRUE;
    case IDC_REPLACE_TEXT:
        if (code == CBN_EDITCHANGE)
            UpdateButtons();
        return TRUE;
    default:
        return CFindDlgBase::OnCommand(wp, lp);
    }
}
