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

// Overwrites with '*', in the program's own argument memory, every password of the "LOGON="
// connection string (the arguments from the first one that begins with "LOGON="): "password"
// settings, also inside a "dbname" that is itself a connection string, and the password of a
// postgresql:// address. Other local users can read the arguments of a running process (ps,
// /proc/PID/cmdline) for its whole life; the program reads them first and then calls this.
void MaskLogonPasswords(int argc, char** argv);
