// Message boxes with Japanese button texts, the beep and the application title of AfxMessageBox.
//
// Buttons read はい, いいえ, OK, キャンセル, 中止, 再試行, 無視. The box runs a modal loop
// (messages sent from other threads are answered meanwhile). With the message-box seam
// installed (seams.h) the hook answers instead and nothing is shown.
#pragma once

#include "platform/base/CString.h"
#include "platform/window/winuser.h"

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
// The class library's box: owner the active window, caption the application title.
int AfxMessageBox(LPCWSTR text, UINT type = MB_OK, UINT helpId = 0);
void AfxSetAppTitle(LPCWSTR title);
CString AfxGetAppTitle();
BOOL MessageBeep(UINT type);
