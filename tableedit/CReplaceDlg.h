// CReplaceDlg: the modeless replace dialog ("置換"). It writes both texts, the options and the
// scope into the view's SearchCondition and sends the view its search or replace message.
#pragma once

#include "tableedit/CFindDlgBase.h"

class CReplaceDlg : public CFindDlgBase {
public:
    CReplaceDlg();
    ~CReplaceDlg() override;

    // Targets the view, fills the dialog from the condition and shows it.
    void ShowReplaceDlg(CWnd* view, UINT searchMsg, UINT replaceMsg, SearchCondition* condition);

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wp, LPARAM lp) override;

protected:
    void GetSizingControls(const int** buttons, int* buttonCount, const int** combos,
                           int* comboCount) const override;

private:
    enum class Request { Next, Prev, ReplaceOne, ReplaceAll };
    void FillFromCondition();
    void ShowOptions();
    void ReadOptions();
    void UpdateButtons();
    void RunRequest(Request request);
    void OnHistoryChosen();

    UINT m_searchMsg = 0;
    UINT m_replaceMsg = 0;
    CString m_replaceText;
    int m_scope = 1; // 0 in selection, 1 whole grid
};
