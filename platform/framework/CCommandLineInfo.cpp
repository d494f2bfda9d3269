// CCommandLineInfo: arguments to the shell command.
#include "platform/framework/CCommandLineInfo.h"

// Takes one argument per call and leaves the result in the members. Switches are matched without
// regard to case and unknown ones are ignored, as is a plain argument after the file name is set.
void CCommandLineInfo::ParseParam(const WCHAR* param, BOOL flag, BOOL) {
    if (flag) {
        CString p(param);
        if (p.CompareNoCase(u"unregister") == 0 || p.CompareNoCase(u"unregserver") == 0)
            m_nShellCommand = AppUnregister;
        else if (p.CompareNoCase(u"nologo") == 0)
            m_bShowSplash = FALSE;
        return;
    }
    if (m_strFileName.IsEmpty()) {
        m_strFileName = CString(param);
        m_nShellCommand = FileOpen;
    }
}
