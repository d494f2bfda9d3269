// CGridFilterDlg: the filter dialog.
#include "tableedit/CGridFilterDlg.h"

#include "grid/CGridData.h"
#include "platform/window/cursor.h"
#include "res/resource_griddlg.h"

namespace {

// Gathers a text, options and a column and has the target view do the filtering through
// synchronous messages. ShowFilterDlg stores the target and refreshes a window that already
// exists, while OnInitDialog fills a new one through the same FillFromCondition. OnCommand leads
// the controls' notifications to RunFilter, ClearFilter, OnHistoryChosen or UpdateButtons. The
// view may destroy the dialog while it handles a request, so the window is tested again before it
// is touched.
const WCHAR kSection[] = u"GRID_FILTER_DLG";
constexpr int kMinWidth = 450;
const int kButtons[] = {IDC_FILTER_RUN, IDC_FILTER_CLEAR, IDCANCEL};
// The column list ends with the text combo box, so that a narrow dialog does not run it into
// the buttons.
const int kCombos[] = {IDC_SEARCH_TEXT, IDC_FILTER_COLUMN};

} // namespace

CGridFilterDlg::CGridFilterDlg() : CFindDlgBase(IDD_GRID_FILTER_DLG, kSection, kMinWidth) {}

CGridFilterDlg::~CGridFilterDlg() = default;

void CGridFilterDlg::GetSizingControls(const int** buttons, int* buttonCount, const int** combos,
                                       int* comboCount) const {
    *buttons = kButtons;
    *buttonCount = 3;
    *combos = kCombos;
    *comboCount = 2;
}

void CGridFilterDlg::ShowFilterDlg(CWnd* view, SearchCondition* condition, CGridData* model,
                                   int column) {
    // The 0 marks the dialog as modeless, which makes OnCancel destroy the window.
    SetTargetView(view, condition, 0);
    m_model = model;
    m_column = column;
    // With no window yet, the stored values wait for OnInitDialog.
    if (m_hWnd == nullptr)
        return;
    FillFromCondition();
    ShowWindow(SW_SHOWNORMAL);
}

BOOL CGridFilterDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    FillFromCondition();
    if (!m_caption.IsEmpty())
        SetWindowText(m_caption);
    // FALSE keeps the focus FillFromCondition has set; TRUE would let the dialog manager move it.
    return FALSE;
}

void CGridFilterDlg::FillColumns() {
    CComboBox* list = Combo(IDC_FILTER_COLUMN);
    if (list == nullptr)
        return;
    list->ResetContent();
    const int count = m_model ? m_model->GetColCount() : 0;
    for (int col = 0; col < count; ++col) {
        int at = list->AddString(m_model->GetColName(col));
        // The column number travels as item data, so the selection does not depend on where the
        // list places the entry.
        if (at >= 0)
            list->SetItemData(at, DWORD_PTR(col));
        if (col == m_column)
            list->SetCurSel(at);
    }
    // An unknown column leaves nothing selected; GetSelectedColumn then answers -1 and RunFilter
    // does nothing.
    if (m_column < 0 || m_column >= count)
        list->SetCurSel(-1);
}

int CGridFilterDlg::GetSelectedColumn() const {
    CComboBox* list = Combo(IDC_FILTER_COLUMN);
    if (list == nullptr || list->GetCurSel() < 0)
        return -1;
    return int(list->GetItemData(list->GetCurSel()));
}

void CGridFilterDlg::FillFromCondition() {
    ComputeHeight();
    if (!m_hasCondition || m_condition == nullptr)
        return;
    FillColumns();
    CComboBox* combo = TakeCondition();
    if (combo != nullptr)
        combo->SetFocus();
    SelectComboText(combo, m_text, 1);
    // Has to follow TakeCondition, which may have replaced the options with those of the newest
    // history entry.
    ShowCheckOptions(IDC_SEARCH_MATCHWIDTH);
    UpdateButtons();
    ApplyStoredSize();
}

void CGridFilterDlg::UpdateButtons() {
    CString text;
    // A last argument of 0 reads the box into the string, 1 shows the string in the box. The local
    // string keeps m_text unchanged while the user types.
    SelectComboText(Combo(IDC_SEARCH_TEXT), text, 0);
    EnableItem(IDC_FILTER_RUN, !text.IsEmpty());
    EnableItem(IDC_FILTER_CLEAR, m_model != nullptr && m_model->IsFiltering());
}

void CGridFilterDlg::RunFilter() {
    if (TargetGone())
        return;
    CWaitCursor wait;
    CComboBox* combo = Combo(IDC_SEARCH_TEXT);
    SelectComboText(combo, m_text, 0);
    ReadCheckOptions(IDC_SEARCH_MATCHWIDTH);
    m_column = GetSelectedColumn();
    // Enter arrives here through OnOK without regard to the run button's state, so the input is
    // tested again.
    if (m_text.IsEmpty() || m_column == -1 || m_condition == nullptr)
        return;
    // The condition must be complete before the message goes out, since the message itself carries
    // only the column.
    PutCondition(1);
    // Copied beforehand, because members may not be read once the dialog has been destroyed.
    HWND dialog = m_hWnd;
    ::SendMessage(m_targetWnd, WM_VIEW_APPLY_FILTER, WPARAM(m_column), 0);
    if (!::IsWindow(dialog))
        return;
    RememberText(combo);
    UpdateButtons();
    if (combo != nullptr)
        combo->SetFocus();
}

void CGridFilterDlg::ClearFilter() {
    if (TargetGone())
        return;
    HWND dialog = m_hWnd;
    ::SendMessage(m_targetWnd, WM_VIEW_CLEAR_FILTER, 0, 0);
    if (::IsWindow(dialog))
        UpdateButtons();
}

void CGridFilterDlg::OnHistoryChosen() {
    const int picked = PickHistoryText();
    if (picked < 0)
        return;
    // At 0 the history does not know the text, and the check boxes keep their state.
    if (picked > 0)
        ShowCheckOptions(IDC_SEARCH_MATCHWIDTH);
    UpdateButtons();
}

void CGridFilterDlg::OnOK() {
    // The base class is not called, so Enter filters and leaves the dialog open.
    RunFilter();
}

BOOL CGridFilterDlg::OnCommand(WPARAM wp, LPARAM lp) {
    const UINT code = HIWORD(wp);
    switch (LOWORD(wp)) {
    case IDC_FILTER_RUN:
        if (code == BN_CLICKED)
            RunFilter();
        return TRUE;
    case IDC_FILTER_CLEAR:
        if (code == BN_CLICKED)
            ClearFilter();
        return TRUE;
    case IDC_SEARCH_TEXT:
        if (code == CBN_EDITCHANGE)
            UpdateButtons();
        else if (code == CBN_SELENDOK)
            OnHistoryChosen();
        return TRUE;
    default:
        return CFindDlgBase::OnCommand(wp, lp);
    }
}
