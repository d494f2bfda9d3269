// CGridSortDlg: the sort dialog.
#include "tableedit/CGridSortDlg.h"

#include "grid/CGridData.h"
#include "platform/controls/CComboBox.h"
#include "platform/window/msgbox.h"
#include "res/resource_griddlg.h"

namespace {

// clang-format off
struct KeyControls {
    // Each row of kKeys ties a column list to its two radio buttons; the row order is the order in
    // which the keys are collected.
    int list;
    int ascending;
    int descending;
};
const KeyControls kKeys[3] = {
    {IDC_SORT_KEY1, IDC_SORT_KEY1_ASC, IDC_SORT_KEY1_DESC},
    {IDC_SORT_KEY2, IDC_SORT_KEY2_ASC, IDC_SORT_KEY2_DESC},
    {IDC_SORT_KEY3, IDC_SORT_KEY3_ASC, IDC_SORT_KEY3_DESC},
};
// clang-format on

} // namespace

CGridSortDlg::CGridSortDlg(CWnd* parent) : CDialog(IDD_GRID_SORT_DLG, parent) {}

CGridSortDlg::~CGridSortDlg() = default;

void CGridSortDlg::SetSortData(CGridData* model, int* keyCols, int* dirs, int* keyCount) {
    // Only pointers are kept, so the caller's arrays must live until the dialog has closed.
    m_model = model;
    m_keyCols = keyCols;
    m_dirs = dirs;
    m_keyCount = keyCount;
}

void CGridSortDlg::FillList(int listId, int selectedCol) {
    auto* list = dynamic_cast<CComboBox*>(GetDlgItem(listId));
    if (list == nullptr)
        return;
    list->ResetContent();
    // The blank entry, with -1 as its data, lets the user leave a key out. It is selected first
    // and stays so when selectedCol matches no column.
    int at = list->AddString(u"");
    list->SetItemData(at, DWORD_PTR(-1));
    list->SetCurSel(at);
    const int count = m_model ? m_model->GetColCount() : 0;
    for (int col = 0; col < count; ++col) {
        at = list->AddString(m_model->GetColName(col));
        if (at < 0)
            continue;
        list->SetItemData(at, DWORD_PTR(col));
        if (col == selectedCol)
            list->SetCurSel(at);
    }
}

BOOL CGridSortDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    for (int i = 0; i < 3; ++i) {
        // All three entries are read whatever the count says, so unused ones must hold -1.
        int key = (m_keyCols != nullptr && m_keyCount != nullptr) ? m_keyCols[i] : -1;
        FillList(kKeys[i].list, key);
        m_radio[i] = 0;
        CheckRadioButton(kKeys[i].ascending, kKeys[i].descending, kKeys[i].ascending);
    }
    // Must wait until all lists are filled: CollectKeys overwrites the key columns the loop reads.
    UpdateOk();
    return TRUE;
}

int CGridSortDlg::CollectKeys() {
    int n = 0;
    for (int i = 0; i < 3; ++i) {
        auto* list = dynamic_cast<CComboBox*>(GetDlgItem(kKeys[i].list));
        m_radio[i] = IsDlgButtonChecked(kKeys[i].ascending) == BST_CHECKED ? 0 : 1;
        if (list == nullptr || list->GetCurSel() < 0)
            continue;
        int col = int(list->GetItemData(list->GetCurSel()));
        if (col == -1)
            continue;
        if (m_keyCols != nullptr && m_dirs != nullptr) {
            // n advances only for a chosen column, which closes gaps. A blank first list, column 4
            // descending and column 2 ascending give columns 4, 2, directions -1, 1 and a count of
            // 2. Entries beyond the count keep old values.
            m_keyCols[n] = col;
            m_dirs[n] = m_radio[i] == 0 ? 1 : -1;
        }
        ++n;
    }
    if (m_keyCount != nullptr)
        *m_keyCount = n;
    return n;
}

void CGridSortDlg::UpdateOk() {
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->EnableWindow(CollectKeys() > 0);
}

void CGridSortDlg::OnOK() {
    // Collected once more because a click on a radio button does not run UpdateOk; a changed
    // direction would otherwise be lost.
    if (CollectKeys() == 0) {
        AfxMessageBox(u"ソート条件が無効です", MB_OK);
        return;
    }
    EndDialog(IDOK);
}

BOOL CGridSortDlg::OnCommand(WPARAM wp, LPARAM lp) {
    const int id = LOWORD(wp);
    for (const KeyControls& k : kKeys)
        if (id == k.list && HIWORD(wp) == CBN_SELCHANGE) {
            UpdateOk();
            return TRUE;
        }
    return CDialog::OnCommand(wp, lp);
}
