// CSpinButtonCtrl: the up-down control without a buddy: UDN_DELTAPOS, then WM_VSCROLL to the
// parent.
//
// The default range runs from 100 (lower) to 0 (upper), as on Windows: the up arrow then moves
// the position down and proposes a delta of -1.
#pragma once

#include "platform/controls/ctrlconst.h"
#include "platform/window/CWnd.h"

class CSpinButtonCtrl : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void SetRange(short lower, short upper);
    void SetRange32(int lower, int upper);
    void GetRange32(int& lower, int& upper) const;
    int SetPos(int pos);
    int GetPos() const;
    int SetPos32(int pos) { return SetPos(pos); }
    int GetPos32() const { return GetPos(); }
    LRESULT DefWindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
};
