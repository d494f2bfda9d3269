// Loading a shared library at run time and binding its entry points by name.
//
// Only the system's library search is used: a bare name ("libpq.so.5") is found through
// the dynamic linker's own search; a name with a path must be absolute. A relative path
// ("./libpq.so.5", "lib/x.so") is refused, so the current folder is never searched. The
// library and its dependencies bind to one another first, as on Windows (outside sanitizer
// builds): a symbol the program or a library loaded before defines too does not replace theirs.
#pragma once

#include "platform/base/wintypes.h"

// 1 where LoadLibrary binds a library to its own dependencies first; 0 in sanitizer builds,
// whose runtimes refuse that binding.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QV_LOADLIBRARY_OWN_BINDING 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
#define QV_LOADLIBRARY_OWN_BINDING 0
#endif
#endif
#ifndef QV_LOADLIBRARY_OWN_BINDING
#define QV_LOADLIBRARY_OWN_BINDING 1
#endif

HMODULE LoadLibraryW(const WCHAR* name);
HMODULE LoadLibraryA(const char* name);
void* GetProcAddress(HMODULE module, const char* name);
BOOL FreeLibrary(HMODULE module);
// The dynamic linker's text for the last failure of this thread's LoadLibrary/GetProcAddress.
const char* GetLastLoadError();
