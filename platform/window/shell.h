// Opening a link: only http, https, ftp and mailto addresses are opened, with the desktop's
// handler.
#pragma once

#include "platform/window/winuser.h"

#define SE_ERR_FNF 2
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_NOASSOC 31

// verb, parameters and folder are ignored. Answers a value above 32 on success,
// SE_ERR_ACCESSDENIED for an address of another kind, SE_ERR_NOASSOC when it did not open.
HINSTANCE ShellExecuteW(HWND owner, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters,
                        LPCWSTR directory, int showCmd);
