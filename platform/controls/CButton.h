// CButton: push buttons, check boxes, radio buttons, group boxes and owner-drawn buttons.
//
// BN_CLICKED reaches the parent on every click and on BM_CLICK. Auto check boxes and auto radio
// buttons change their own state; an auto radio button clears the other radio buttons of its
// group (the siblings from the previous WS_GROUP control to the next). An owner-drawn button
// sends WM_DRAWITEM to its parent at each paint; when the parent does not handle it, the
// button's own DrawItem draws.
#pragma once

#include "platform/controls/ctrlconst.h"
#include "platform/window/CWnd.h"

class CButton : public CWnd {
public:
    BOOL Create(LPCWSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int GetCheck() const;
    void SetCheck(int check);
    UINT GetState() const;
    void SetState(BOOL highlight);
    UINT GetButtonStyle() const;
    void SetButtonStyle(UINT style, BOOL redraw = TRUE);
    void Click();
    virtual void DrawItem(LPDRAWITEMSTRUCT dis);
    LRESULT DefWindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
};
