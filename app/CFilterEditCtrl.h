// CFilterEditCtrl: the login list's filter, a drop-down combo box of regular expressions with a
// history file, drawn red while its text is not a valid pattern.
#pragma once

#include "platform/controls/CComboBox.h"
#include "textutil/regex/Regex.h"

class CDC;

class CFilterEditCtrl : public CComboBox {
public:
    // Makes the visible combo box and loads the history (a missing file gives none). While
    // historyPath does not exist, the history is read from oldHistoryPath when one is given (a
    // file an earlier version kept elsewhere); it is always written to historyPath.
    BOOL Create(LPCWSTR historyPath, const RECT& rect, CWnd* parent, UINT id,
                LPCWSTR oldHistoryPath = nullptr);
    // Empty while the control is hidden, else its text.
    CString GetFilterText() const;
    // The text compiled ignoring case, or null when the text is empty or invalid; the caller
    // frees it (RegexFree). An invalid text turns the control red until a valid one compiles.
    RegexProgram* GetFilterRegex();
    void AddHistory(LPCWSTR text);
    void RemoveHistory(LPCWSTR text);
    // The colours of the text: the parent's WM_CTLCOLOR for this control passes through here.
    void OnFilterCtlColor(CDC* dc) const;
    BOOL IsFilterValid() const { return m_valid; }
    const CString& GetHistoryPath() const { return m_historyPath; }

    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

    // History limits: entries kept and written, longest entry added.
    static constexpr int kMaxHistory = 20;
    static constexpr int kMaxEntryChars = 256;

private:
    void LoadHistory();
    // Writes the history file as a whole (its folder made when missing); FALSE when it could
    // not be written, the old file then stays.
    BOOL SaveHistory() const;
    void ShowContextMenu(CPoint screenPoint);
    void ClearSelectedText();
    // The first of the kept entries equal to text, or -1.
    int FindKeptEntry(LPCWSTR text) const;

    int m_valid = 1;
    int m_modified = 0;
    CString m_historyPath;
    CString m_oldHistoryPath;
};

// Whether the pattern matches the field text anywhere (the text is lower-cased first).
BOOL MatchFilter(RegexProgram* filter, LPCWSTR text);
