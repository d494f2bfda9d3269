// LoadLibrary over dlopen, restricted to the system search and absolute paths.
#include "platform/base/dynload.h"

#include <dlfcn.h>
#include <string>

#include "platform/base/textconv.h"
#include "platform/base/threads.h"
#include "platform/base/winconst.h"
#include "platform/base/wstr.h"

namespace {

thread_local std::string t_loadError;

// A bare name goes to the dynamic linker's search; a name with a folder must be absolute.
bool AcceptableName(const std::string& name) {
    if (name.empty())
        return false;
    if (name.find('/') == std::string::npos)
        return true;
    return name[0] == '/';
}

// A library binds the symbols it and its dependencies define before anything the program has
// loaded, as a Windows module binds to the modules it imports from. It also loads in half the
// time: each of its relocations is looked up among its own few dependencies instead of first
// through every library of the program (libpq's ten thousand, against Qt's fifty libraries,
// took 8 ms). The sanitizers' runtimes refuse that binding, so their builds keep the plain one.
constexpr int kOwnBinding = QV_LOADLIBRARY_OWN_BINDING ? RTLD_DEEPBIND : 0;

} // namespace

HMODULE LoadLibraryA(const char* name) {
    std::string n = name ? name : "";
    if (!AcceptableName(n)) {
        t_loadError = "refused library path (not a bare name or absolute path): " + n;
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    dlerror();
    void* h = dlopen(n.c_str(), RTLD_NOW | RTLD_LOCAL | kOwnBinding);
    if (!h) {
        const char* e = dlerror();
        t_loadError = e ? e : "dlopen failed";
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return static_cast<HMODULE>(h);
}

HMODULE LoadLibraryW(const WCHAR* name) {
    std::string n = name ? Utf16ToUtf8(std::u16string_view(name, wcslen(name))) : "";
    return LoadLibraryA(n.c_str());
}

void* GetProcAddress(HMODULE module, const char* name) {
    if (!module || !name)
        return nullptr;
    dlerror();
    void* p = dlsym(module, name);
    if (!p) {
        const char* e = dlerror();
        t_loadError = e ? e : std::string("symbol not found: ") + name;
        SetLastError(ERROR_PROC_NOT_FOUND);
    }
    return p;
}

BOOL FreeLibrary(HMODULE module) {
    if (!module)
        return FALSE;
    return dlclose(module) == 0 ? TRUE : FALSE;
}

const char* GetLastLoadError() { return t_loadError.c_str(); }
