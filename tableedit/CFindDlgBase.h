// CFindDlgBase: what the search, replace and filter dialogs share: a target view with its
// SearchCondition, the search-history option bits, a fixed height from a hidden marker, a width
// kept in the profile, resizing in width only, and closing by hiding and destroying the window.
#pragma once

#include "platform/controls/CComboBox.h"
#include "platform/controls/CDialog.h"
#include "tableedit/SearchCondition.h"
#include "tableedit/search_history.h"

class CFindDlgBase : public CDialog {
public:
    // section: the profile section of "DLG_WIDTH"; minWidth: the narrowest width in pixels.
    CFindDlgBase(UINT idTemplate, const WCHAR* section, int minWidth);
    ~CFindDlgBase() override;

    const CString& GetCaptionText() const { return m_caption; }
    void SetCaptionText(const WCHAR* caption) { m_caption = caption; }
    HWND GetTargetWnd() const { return m_targetWnd; }
    int GetFixedHeight() const { return m_height; }
    // The width "DLG_WIDTH" holds, at least the minimum width.
    int GetStoredWidth() const;
    // The fixed minimum, or the template's width in this machine's dialog font when that is
    // wider (narrower, the buttons moved to the right edge would cover the check boxes).
    int GetMinWidth() const;

    void OnGetMinMaxInfo(MINMAXINFO* mmi) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnShowWindow(BOOL show, UINT status) override;
    void OnCancel() override;
    // The window went: the target is forgotten, so that the next window made for this object
    // fills itself only from the next Show call's condition.
    void OnDestroy() override;

protected:
    // The window height that shows everything down to the hidden marker, plus 10 pixels; and
    // the template's window width in this font.
    void ComputeHeight();
    // Gives the window the stored width and the fixed height; its position stays.
    void ApplyStoredSize();
    // Writes the width to the profile when it differs from the stored value.
    void SaveWidth();
    // Hides the dialog and answers true when the target view's window is gone.
    bool TargetGone();
    // The controls that follow the right edge, and the combo boxes stretched up to them.
    virtual void GetSizingControls(const int** buttons, int* buttonCount, const int** combos,
                                   int* comboCount) const = 0;
    // The combo box that takes the focus when the dialog is shown.
    virtual int GetFocusComboId() const { return 1900; }
    // Fills the combo box from the "SEARCH_TEXT" history and keeps its texts and option bits.
    int LoadTextHistory(CComboBox* combo);
    // The options of the history entry whose text is text; false when no entry has it.
    bool TakeHistoryOptions(const CString& text);
    // The view that gets the requests and the condition they carry.
    void SetTargetView(CWnd* view, SearchCondition* condition, int modal);
    // The condition's text and options, then the search-text box filled from the history, whose
    // newest entry (with its options) stands in for an empty text; answers the box.
    CComboBox* TakeCondition();
    // The text and options back into the condition, to search in direction.
    void PutCondition(int direction);
    // After a request: the text goes to the history and the refilled box shows it again.
    void RememberText(CComboBox* combo);
    // The text chosen in the search-text box's list: -1 when none is, 1 when the history gave
    // its options too, else 0.
    int PickHistoryText();
    // The match-case and regular-expression boxes and the match-width box widthId.
    void ShowCheckOptions(int widthId);
    void ReadCheckOptions(int widthId);
    CComboBox* Combo(int id) const;
    void EnableItem(int id, BOOL enable);
    int IsChecked(int id) const { return IsDlgButtonChecked(id) == BST_CHECKED ? 1 : 0; }
    void SetChecked(int id, int on) { CheckDlgButton(id, on ? BST_CHECKED : BST_UNCHECKED); }

    CString m_caption;
    int m_hasCondition = 0;
    int m_modal = 0;
    HWND m_targetWnd = nullptr;
    SearchCondition* m_condition = nullptr;
    int m_historyBits[SEARCH_HISTORY_COUNT] = {};
    CString m_historyTexts[SEARCH_HISTORY_COUNT];
    int m_historyCount = 0;
    CString m_text;
    int m_matchCase = 0;
    int m_regex = 0;
    int m_matchWidth = 1;
    int m_height = 0;

private:
    const WCHAR* m_section;
    int m_minWidth;
    int m_templateWidth = 0; // the window width of the template in pixels (ComputeHeight)
};
