// Accelerator tables: ACCEL records, their handles and the match of a key against them.
//
// The application matches keys before the focused window sees them (CWinApp's input
// filter, through CFrameWnd::PreTranslateMessage), only for keys typed into the frame's own
// window tree, so a modal dialog running its own loop never triggers the frame's keys.
#pragma once

#include "platform/base/wintypes.h"
#include "platform/framework/frameconst.h"
#include "platform/window/winuser.h"

struct ACCEL {
    BYTE fVirt; // FVIRTKEY | FNOINVERT plus FSHIFT, FCONTROL, FALT
    WORD key;   // virtual key (with FVIRTKEY) or character code
    WORD cmd;
};
typedef ACCEL* LPACCEL;

HACCEL CreateAcceleratorTableW(const ACCEL* records, int count);
BOOL DestroyAcceleratorTable(HACCEL table);
// Copies at most count records into out (out null: answers the number of records).
int CopyAcceleratorTableW(HACCEL table, ACCEL* out, int count);
#define CreateAcceleratorTable CreateAcceleratorTableW
#define CopyAcceleratorTable CopyAcceleratorTableW

// The command of the first record for a virtual key with exactly these modifiers, or -1.
int MatchAccelerator(HACCEL table, UINT vk, BOOL alt, BOOL ctrl, BOOL shift);
// On WM_KEYDOWN / WM_SYSKEYDOWN of msg with a matching record (modifiers from GetKeyState),
// sends WM_COMMAND (id, 1) to window and answers TRUE.
int TranslateAcceleratorW(HWND window, HACCEL table, LPMSG msg);
#define TranslateAccelerator TranslateAcceleratorW
