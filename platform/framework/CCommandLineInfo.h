// CCommandLineInfo: the command line parsed into the shell command (new document or a file to
// open).
#pragma once

#include "platform/base/CString.h"
#include "platform/window/CCmdTarget.h"

class CCommandLineInfo : public CObject {
public:
    enum {
        FileNew,
        FileOpen,
        FilePrint,
        FilePrintTo,
        FileDDE,
        AppRegister,
        AppUnregister,
        FileNothing = -1
    };

    // One argument; flag: it began with '-' or '/', which is cut off. The first plain
    // argument is the file to open.
    virtual void ParseParam(const WCHAR* param, BOOL flag, BOOL last);

    BOOL m_bShowSplash = TRUE;
    int m_nShellCommand = FileNew;
    CString m_strFileName;
};
