// CGridSortDlg: the sort dialog ("Gridのソート"): up to three key columns of a model, each
// ascending or descending.
#pragma once

#include "platform/controls/CDialog.h"

class CGridData;

class CGridSortDlg : public CDialog {
public:
    CGridSortDlg(CWnd* parent = nullptr);
    ~CGridSortDlg() override;

    // Before DoModal: the model whose columns are listed, the caller's key columns and
    // directions (at least five entries each; -1 = no column) and key count. The keys are
    // collected into them while the dialog runs; on IDOK they hold 1 to 3 keys in dialog order
    // with direction 1 ascending, -1 descending.
    void SetSortData(CGridData* model, int* keyCols, int* dirs, int* keyCount);

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wp, LPARAM lp) override;

private:
    void FillList(int listId, int selectedCol);
    // Reads the three lists and radio pairs into the caller's arrays; answers the key count.
    int CollectKeys();
    void UpdateOk();

    int m_radio[3] = {-1, -1, -1}; // 0 ascending, 1 descending
    CGridData* m_model = nullptr;
    int* m_keyCols = nullptr;
    int* m_dirs = nullptr;
    int* m_keyCount = nullptr;
};
