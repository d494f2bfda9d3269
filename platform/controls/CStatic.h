// CStatic: a static text control (SS_LEFT / SS_CENTER / SS_RIGHT, SS_NOTIFY gives STN_CLICKED).
//
// Without SS_NOTIFY the control is transparent to the mouse: moves and clicks over it reach
// the parent window, as on Windows.
#pragma once

#include "platform/controls/ctrlconst.h"
#include "platform/window/CWnd.h"

class CStatic : public CWnd {
public:
    BOOL Create(LPCWSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF);
    LRESULT DefWindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
};
