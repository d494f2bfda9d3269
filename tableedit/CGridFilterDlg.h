// CGridFilterDlg: the modeless filter dialog ("検索結果をフィルタ"). It writes the text and
// options into the view's SearchCondition and asks the view to filter one column of the model
// (WM_VIEW_APPLY_FILTER) or to remove the filter (WM_VIEW_CLEAR_FILTER).
#pragma once

#include "tableedit/CFindDlgBase.h"

class CGridData;

class CGridFilterDlg : public CFindDlgBase {
public:
    CGridFilterDlg();
    ~CGridFilterDlg() override;

    // Targets the view, lists the model's columns with column preselected (-1: none), fills the
    // dialog from the condition and shows it.
    void ShowFilterDlg(CWnd* view, SearchCondition* condition, CGridData* model, int column);
    // The item data of the selected column entry, -1 when none is selected.
    int GetSelectedColumn() const;

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wp, LPARAM lp) override;

protected:
    void GetSizingControls(const int** buttons, int* buttonCount, const int** combos,
                           int* comboCount) const override;

private:
    void FillFromCondition();
    void FillColumns();
    void UpdateButtons();
    void RunFilter();
    void ClearFilter();
    void OnHistoryChosen();

    CGridData* m_model = nullptr; // not owned: the document's editable model
    int m_column = -1;
};
