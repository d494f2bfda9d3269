// CComboBox: drop-down combo box with an edit (CBS_DROPDOWN) or a drop-down list
// (CBS_DROPDOWNLIST).
//
// Notifications as on Windows: CBN_SELCHANGE, then CBN_SELENDOK and CBN_CLOSEUP when the user
// picks an entry (not for CB_SETCURSEL); CBN_EDITCHANGE when the user types in the edit;
// CBN_DROPDOWN when the list opens; CBN_SETFOCUS / CBN_KILLFOCUS.
#pragma once

#include "platform/controls/ctrlconst.h"
#include "platform/window/CWnd.h"

class CComboBox : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int AddString(LPCWSTR text);
    int InsertString(int index, LPCWSTR text);
    int DeleteString(UINT index);
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int index);
    int GetLBText(int index, LPWSTR text) const;
    void GetLBText(int index, CString& text) const;
    int GetLBTextLen(int index) const;
    int FindString(int startAfter, LPCWSTR text) const;
    int FindStringExact(int startAfter, LPCWSTR text) const;
    int SelectString(int startAfter, LPCWSTR text);
    DWORD_PTR GetItemData(int index) const;
    int SetItemData(int index, DWORD_PTR data);
    BOOL LimitText(int max);
    void ShowDropDown(BOOL show = TRUE);
    BOOL GetDroppedState() const;
    BOOL SetEditSel(int start, int end);
    DWORD GetEditSel() const;
    LRESULT DefWindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
};
