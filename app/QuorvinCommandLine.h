// The program's command line: the file to open, the switch that runs its query at once, and the
// arguments that belong to a "LOGON=" connection string.
#pragma once

#include "platform/framework/CCommandLineInfo.h"

class CQuorvinCommandLineInfo : public CCommandLineInfo {
public:
    // "--run": the file's query runs at once, without the user pressing OK. Only a person or a
    // script types it; the shell's file-type registration never passes it.
    void ParseParam(const WCHAR* param, BOOL flag, BOOL last) override;

    BOOL m_bRunQuery = FALSE;

private:
    // An argument beginning with "LOGON=" was seen: it and every argument after it are the
    // connection string, never a file or a switch.
    BOOL m_bLogonSeen = FALSE;
};

// path as given on the command line, made absolute against folder (the folder the program was
// started from) when it is relative; an empty path stays empty.
CString ResolveCommandLinePath(const CString& folder, const CString& path);
