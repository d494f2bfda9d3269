// CInputSequenceDlg: asks for the start number and the step of a number sequence ("連番を入力").
#pragma once

#include "platform/controls/CDialog.h"

class CInputSequenceDlg : public CDialog {
public:
    CInputSequenceDlg(CWnd* parent = nullptr);
    ~CInputSequenceDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnCommand(WPARAM wp, LPARAM lp) override;

    // Set by the caller before DoModal, read after IDOK.
    __int64 m_start = 0;
    __int64 m_step = 1;
    CString m_startText;
    CString m_stepText;

private:
    void UpdateOk();
};

// Reads a signed decimal number: leading white space skipped, an optional sign, then digits up
// to the first other character; no digits give 0. A value beyond 64 bits is held at the limit
// and sets *beyondRange (when given).
__int64 ParseInt64Prefix(const WCHAR* text, bool* beyondRange = nullptr);
// Tells the user that a number of the sequence must lie within the signed 64-bit range.
void ReportSequenceRange();
