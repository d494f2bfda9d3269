// Small window utilities over the common dialogs and the file system.
#include "textutil/winutil/winutil.h"

#include <filesystem>
#include <sys/stat.h>
#include <system_error>

#include "platform/base/module.h"
#include "platform/base/wformat.h"
#include "textutil/winutil/CPlacesBarFileDlg.h"

namespace {

// Folds just the two ranges CheckFileExt promises, so u'Ｂ' becomes u'ｂ' while an accented capital
// comes back unchanged and must match exactly.
WCHAR FoldCase(WCHAR c) {
    if (c >= u'A' && c <= u'Z')
        return WCHAR(c + (u'a' - u'A'));
    if (c >= u'Ａ' && c <= u'Ｚ')
        return WCHAR(c + (u'ａ' - u'Ａ'));
    return c;
}

// Form 0 ends in a fixed fourth part of 0; any other value gives major.minor, so callers check the
// form first.
CString VersionText(int form) {
    CString s;
    if (form == 0)
        s.Format(u"%u.%u.%u.%u", unsigned(QUORVIN_VERSION_MAJOR), unsigned(QUORVIN_VERSION_MINOR),
                 unsigned(QUORVIN_VERSION_PATCH), 0u);
    else
        s.Format(u"%u.%u", unsigned(QUORVIN_VERSION_MAJOR), unsigned(QUORVIN_VERSION_MINOR));
    return s;
}

} // namespace

int DoFileDialog(LPCWSTR title, int open, LPCWSTR defExt, LPCWSTR fileName, DWORD flags,
                 LPCWSTR filter, CWnd* parent, CString& out) {
    CPlacesBarFileDlg dlg(open ? TRUE : FALSE, defExt, fileName, flags, filter, parent);
    // Kept in a local because m_ofn takes a pointer to the text, which has to stay alive until
    // DoModal returns.
    CString initialDir = GetCurrentDirectoryPath();
    dlg.m_ofn.lpstrTitle = title;
    dlg.m_ofn.lpstrInitialDir = initialDir;
    if (dlg.DoModal() != IDOK)
        return 0;
    out = dlg.GetPathName();
    return 1;
}

int SelectFolder(CWnd* owner, CString& out, LPCWSTR initialFolder, LPCWSTR title) {
    CString folder;
    if (!BrowseForFolder(owner, CString(title), CString(initialFolder), folder))
        return 0;
    out = folder;
    return 1;
}

void StripTrailingBackslash(CString& path) {
    int n = path.GetLength();
    // The length test keeps the root "/" whole. One separator goes per call, so "/a//" becomes
    // "/a/".
    if (n > 1 && path[n - 1] == u'/')
        path.Delete(n - 1);
}

void StripTrailingBackslash(WCHAR* path) {
    if (path == nullptr)
        return;
    size_t n = std::char_traits<char16_t>::length(path);
    // Shortens the string in place, so the caller's buffer must be writable and end in a null.
    if (n > 1 && path[n - 1] == u'/')
        path[n - 1] = 0;
}

CString GetAppPath() {
    CString exe = GetModuleFilePath();
    int slash = exe.ReverseFind(u'/');
    if (slash < 0)
        return CString();
    // Keeps the slash: for "/opt/app/prog" it is at index 8, and Left(9) gives "/opt/app/".
    return exe.Left(slash + 1);
}

int IsFileExist(LPCWSTR path) {
    if (path == nullptr || path[0] == 0)
        return 0;
    std::string p = CString(path).ToUtf8();
    struct stat st;
    // stat follows symbolic links, so a link to a folder or to a missing target answers 0.
    if (stat(p.c_str(), &st) != 0)
        return 0;
    return S_ISDIR(st.st_mode) ? 0 : 1;
}

int CheckFileExt(LPCWSTR path, LPCWSTR ext) {
    CString p(path);
    CString e(ext);
    int slash = p.ReverseFind(u'/');
    int dot = p.ReverseFind(u'.');
    // A dot before the last slash belongs to a folder: "/a.b/c" has an empty extension, which
    // matches only an empty ext.
    CString own = dot > slash ? p.Mid(dot) : CString();
    // Equal lengths also keep e[i] within range in the loop below.
    if (own.GetLength() != e.GetLength())
        return 0;
    for (int i = 0; i < own.GetLength(); ++i)
        if (FoldCase(own[i]) != FoldCase(e[i]))
            return 0;
    return 1;
}

int GetFileVersionString(LPCWSTR fileName, CString& out, int form) {
    // Only the program's own file carries version information (as its build's version).
    std::error_code error; // a file that is not there is not the program
    // Compares the files themselves, not the path text, so another path or a link to the program
    // also matches.
    if (!fileName || !std::filesystem::equivalent(CString(fileName).ToUtf8(),
                                                  GetModuleFilePath().ToUtf8(), error))
        return 0;
    if (form == 0 || form == 1)
        out = VersionText(form);
    return 1;
}

CString GetAppVersionString() {
    return VersionText(0);
}
