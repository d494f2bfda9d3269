// The program's command line: "--run", the "LOGON=" arguments and relative file arguments.
#include "app/QuorvinCommandLine.h"

void CQuorvinCommandLineInfo::ParseParam(const WCHAR* param, BOOL flag, BOOL last) {
    if (m_bLogonSeen)
        return;
    CString p(param);
    if (flag && p == u"-run") { // "--run" with its first '-' taken off
        m_bRunQuery = TRUE;
        return;
    }
    if (!flag && p.Find(u"LOGON=") == 0)
        m_bLogonSeen = TRUE; // still offered below: a first argument "LOGON=" is the file rule's
    CCommandLineInfo::ParseParam(param, flag, last);
}

CString ResolveCommandLinePath(const CString& folder, const CString& path) {
    if (path.IsEmpty() || path.GetAt(0) == u'/' || folder.IsEmpty())
        return path;
    CString base = folder;
    if (base.Right(1) != u"/")
        base += u'/';
    return base + path;
}
