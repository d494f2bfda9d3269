// CProgressCtrl: the progress bar with a 32-bit range, position and step (default 0-100, step 10).
#pragma once

#include "platform/controls/ctrlconst.h"
#include "platform/window/CWnd.h"

class CProgressCtrl : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void SetRange(short lower, short upper);
    void SetRange32(int lower, int upper);
    void GetRange(int& lower, int& upper) const;
    int SetPos(int pos);
    int GetPos() const;
    int OffsetPos(int delta);
    int SetStep(int step);
    int StepIt();
    LRESULT DefWindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
};
