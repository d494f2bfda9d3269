// The program's own file and the current folder, read from the kernel without a length limit.
#include "platform/base/module.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

// Finds the program's file, the current folder and the data folders; paths that cannot be read
// come back empty. readlink neither terminates its result nor reports a cut one, so a result that
// fills the buffer is read again with double the room: a 256-byte path is read a second time into
// 512 bytes. The program's path then feeds both the Windows-style copy and the search for the
// read-only data.
std::string ReadLinkWhole(const char* path) {
    std::string buf(256, '\0');
    for (;;) {
        ssize_t n = readlink(path, buf.data(), buf.size());
        if (n < 0)
            return std::string();
        if (size_t(n) < buf.size()) {
            buf.resize(size_t(n));
            return buf;
        }
        buf.resize(buf.size() * 2);
    }
}

bool IsFolder(const CString& path) {
    struct stat st;
    return stat(path.ToUtf8().c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

CString GetModuleFilePath() {
    return CString::FromUtf8(ReadLinkWhole("/proc/self/exe"));
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size) {
    if (module != nullptr || buffer == nullptr || size == 0)
        return 0;
    CString path = GetModuleFilePath();
    DWORD len = DWORD(path.GetLength());
    // One unit is kept for the terminator: a path of 10 units with size 10 copies 9 and answers
    // 10, while size 11 copies all 10 and also answers 10, so a caller detects a cut by comparing
    // the answer with size.
    DWORD n = len < size ? len : size - 1;
    for (DWORD i = 0; i < n; ++i)
        buffer[i] = path[int(i)];
    buffer[n] = 0;
    return len < size ? len : size;
}

CString GetCurrentDirectoryPath() {
    std::string buf(256, '\0');
    for (;;) {
        if (getcwd(buf.data(), buf.size()) != nullptr) {
            buf.resize(std::char_traits<char>::length(buf.c_str()));
            return CString::FromUtf8(buf);
        }
        // Only ERANGE means that the buffer was too small; retrying on another error, such as a
        // deleted current folder, would loop without end.
        if (errno != ERANGE)
            return CString();
        buf.resize(buf.size() * 2);
    }
}

CString ProgramDataFolderFor(const CString& programPath) {
    int slash = programPath.ReverseFind(u'/');
    // An unknown program path is empty, has no slash and so gives an empty folder.
    if (slash < 0)
        return CString();
    CString folder = programPath.Left(slash + 1);
    CString beside = folder + u"data/";
    if (IsFolder(beside))
        return beside;
    CString installed = folder + u"../share/quorvin/";
    return IsFolder(installed) ? installed : beside;
}

CString GetProgramDataFolder() {
    return ProgramDataFolderFor(GetModuleFilePath());
}

CString GetUserDataFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    // An empty XDG_DATA_HOME fails the slash test and so counts as unset.
    if (data && data[0] == '/')
        return CString::FromUtf8(data) + u"/quorvin";
    const char* home = std::getenv("HOME");
    return CString::FromUtf8(home ? home : "") + u"/.local/share/quorvin";
}
