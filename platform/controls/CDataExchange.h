// Dialog data exchange: CDataExchange and the DDX_ / DDV_ functions between fields and controls.
//
// A failed field (an int that does not parse, a text too long) is reported to the user in the
// class library's words, gets the focus back, and stops the exchange: the following DDX_ calls
// of that DoDataExchange do nothing and UpdateData answers FALSE.
#pragma once

#include <utility>
#include <vector>

#include "platform/base/CString.h"
#include "platform/window/winuser.h"

class CWnd;
class CDialog;

class CDataExchange {
public:
    CDataExchange(CDialog* dlg, BOOL saveAndValidate)
        : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dlg) {}
    // The control with this id, remembered as the one a failure returns to; null when missing.
    HWND PrepareCtrl(int id);
    HWND PrepareEditCtrl(int id);
    // Marks the exchange failed and gives the last prepared control the focus.
    void Fail();

    BOOL m_bSaveAndValidate;
    CDialog* m_pDlgWnd;
    // Set for the pass the dialog makes before its controls exist, to learn which member each
    // control is bound to: DDX_Control notes its id and member here and every other exchange
    // stands still (the pass also has m_bFailed set).
    std::vector<std::pair<int, CWnd*>>* m_pBindings = nullptr;
    HWND m_hWndLastControl = nullptr;
    BOOL m_bEditLastControl = FALSE;
    BOOL m_bFailed = FALSE;
};

// The class library's message for a text that is not an integer.
#define QV_MSG_PARSE_INT u"整数を入力してください。"

void DDX_Text(CDataExchange* dx, int id, CString& value);
void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Text(CDataExchange* dx, int id, UINT& value);
void DDX_Text(CDataExchange* dx, int id, long long& value);
void DDX_Check(CDataExchange* dx, int id, int& value);
// The group of radio buttons starting at id (a WS_GROUP control) up to the next WS_GROUP:
// value is the index of the checked one, -1 when none.
void DDX_Radio(CDataExchange* dx, int id, int& value);
// The combo box's selected index / text.
void DDX_CBIndex(CDataExchange* dx, int id, int& index);
void DDX_CBString(CDataExchange* dx, int id, CString& value);
// Binds a control object to the template's control with this id.
void DDX_Control(CDataExchange* dx, int id, CWnd& control);
// At most maxChars characters: limits the edit when loading, refuses a longer text when saving.
void DDV_MaxChars(CDataExchange* dx, const CString& value, int maxChars);
void DDV_MinMaxInt(CDataExchange* dx, int value, int minVal, int maxVal);

// Parses an integer as the class library does: blanks around it, an optional sign, digits.
bool QvParseInt(const CString& text, long long* out);
