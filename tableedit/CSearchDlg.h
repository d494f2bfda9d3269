// CSearchDlg: the search dialog ("検索"): modeless for the grid search, modal for the
// column-name search. It writes the user's text and options into the view's SearchCondition
// and sends the view its request message; the view searches.
#pragma once

#include "tableedit/CFindDlgBase.h"

class CSearchDlg : public CFindDlgBase {
public:
    CSearchDlg();
    ~CSearchDlg() override;

    // Modeless: targets the view, fills the dialog from the condition and shows it.
    void ShowSearchDlg(CWnd* view, UINT requestMsg, SearchCondition* condition);
    // Modal: the same, then runs the dialog until it is closed (IDCANCEL).
    INT_PTR RunSearchDlgModal(CWnd* view, UINT requestMsg, SearchCondition* condition);

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wp, LPARAM lp) override;

protected:
    void GetSizingControls(const int** buttons, int* buttonCount, const int** combos,
                           int* comboCount) const override;

private:
    void SetTarget(CWnd* view, UINT requestMsg, SearchCondition* condition, int modal);
    void FillFromCondition();
    void UpdateButtons();
    void Request(int direction);
    void OnHistoryChosen();

    UINT m_requestMsg = 0;
};
