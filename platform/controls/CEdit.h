// CEdit: the single-line and multi-line edit control (ES_NUMBER, ES_RIGHT, ES_READONLY,
// ES_PASSWORD).
//
// EN_CHANGE reaches the parent after every change of the text, by the user or by WM_SETTEXT.
#pragma once

#include "platform/controls/ctrlconst.h"
#include "platform/window/CWnd.h"

class CEdit : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void SetSel(int start, int end, BOOL noScroll = FALSE);
    void GetSel(int& start, int& end) const;
    DWORD GetSel() const;
    void ReplaceSel(LPCWSTR text, BOOL canUndo = FALSE);
    BOOL SetReadOnly(BOOL readOnly = TRUE);
    void LimitText(int max = 0);
    void SetLimitText(UINT max) { LimitText(int(max)); }
    UINT GetLimitText() const;
    int GetLineCount() const;
    void SetPasswordChar(WCHAR ch);
    BOOL GetModify() const;
    void SetModify(BOOL modified = TRUE);
    BOOL CanUndo() const;
    BOOL Undo();
    void EmptyUndoBuffer();
    void Clear();
    void Copy();
    void Cut();
    void Paste();
    LRESULT DefWindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
};
