// Loading a shared library at run time and binding its entry points by name.
//
// Only the system's library search is used: a bare name ("libpq.so.5") is found through
// the dynamic linker's own search; a name with a path must be absolute. A relative path
// ("./libpq.so.5", "lib/x.so") is refused, so the current folder is never searched. The
// library and its dependencies bind to one another first, as on Windows (outside sanitizer
// builds): a symbol the program or a library loaded before defines too does not replace theirs.
#pragma once

#include "platform/base/wintypes.h"

HMODULE LoadLibraryW(const WCHAR* name);
HMODULE LoadLibraryA(const char* name);
void* GetProcAddress(HMODULE module, const char* name);
BOOL FreeLibrary(HMODULE module);
// The dynamic linker's text for the last failure of this thread's LoadLibrary/GetProcAddress.
const char* GetLastLoadError();
