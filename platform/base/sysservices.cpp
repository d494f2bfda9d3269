// Process services of start-up and shutdown: sockets start-up, current folder, thread input.
#include "platform/base/sysservices.h"

#include <malloc.h>
#include <unistd.h>

#include "platform/base/CString.h"
#include "platform/base/msgroute.h"
#include "platform/base/threads.h"

// Answers Windows process calls with what a Linux process offers: chdir for the folder, the window
// table for thread queries and a fixed success for sockets. The requested version is echoed as the
// highest one too, and a null record is accepted.
int WSAStartup(WORD versionRequested, LPWSADATA data) {
    if (data) {
        data->wVersion = versionRequested;
        data->wHighVersion = versionRequested;
    }
    return 0;
}

int WSACleanup() {
    return 0;
}

BOOL SetCurrentDirectoryW(LPCWSTR path) {
    if (!path || !path[0])
        return FALSE;
    return ::chdir(CString(path).ToUtf8().c_str()) == 0;
}

DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId) {
    // A handle that is no longer registered gives 0 and leaves *processId untouched.
    if (!IsWindow(hwnd))
        return 0;
    if (processId)
        *processId = DWORD(::getpid());
    return GetCurrentThreadId();
}

BOOL AttachThreadInput(DWORD idAttach, DWORD idAttachTo, BOOL) {
    // The third argument is ignored, so attaching and detaching give the same answer.
    return idAttach != 0 && idAttachTo != 0 && idAttach != idAttachTo;
}

void ReturnFreedMemory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}
