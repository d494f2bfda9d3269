// Loading and unloading libpq and binding its entry points.
#include <cstddef>
#include <cstring>

#include "pgclient/pg_binding.h"
#include "pgclient/pg_client.h"
#include "pgclient/pg_text.h"
#include "platform/base/dynload.h"

PgBinding g_pq;

namespace {

// The library's name for the system's search; never a relative path.
constexpr char16_t kLibraryName[] = PG_LIBRARY_NAME;

struct EntryPoint {
    const char* name;
    size_t offset;
    PgEntryKind kind;
};

// clang-format off
#define QV_PQ_ROW(name, kind) {#name, offsetof(PgBinding, name), PgEntryKind::kind},
const EntryPoint kEntryPoints[] = {QV_PQ_ENTRY_POINTS(QV_PQ_ROW)};
#undef QV_PQ_ROW
// clang-format on

void StorePointer(const EntryPoint& e, void* symbol) {
    // The slot is a function pointer; dlsym's contract makes the object pointer convertible.
    std::memcpy(reinterpret_cast<char*>(&g_pq) + e.offset, &symbol, sizeof symbol);
}

} // namespace

int pg_init_library(WCHAR* message) {
    return pg_init_library_at(kLibraryName, message);
}

int pg_init_library_at(const WCHAR* library, WCHAR* message) {
    if (g_pq.module)
        return RC_OK;
    HMODULE module = LoadLibraryW(library);
    if (!module) {
        MsgSet(message, kMsgLibNotFound);
        return RC_LIB_NOT_FOUND;
    }
    for (const EntryPoint& e : kEntryPoints) {
        void* symbol = GetProcAddress(module, e.name);
        if (!symbol && e.kind != PgEntryKind::Optional) {
            g_pq = PgBinding();
            FreeLibrary(module);
            MsgSet(message, kMsgLibInitError);
            return RC_LIB_INIT_ERROR;
        }
        StorePointer(e, symbol);
    }
    g_pq.module = module;
    return RC_OK;
}

int pg_free_library(WCHAR* message) {
    if (!g_pq.module)
        return RC_OK;
    HMODULE module = g_pq.module;
    g_pq = PgBinding(); // no entry point survives the library, released or not
    if (!FreeLibrary(module)) {
        MsgSet(message, kMsgLibFreeError);
        return RC_LIB_FREE_ERROR;
    }
    return RC_OK;
}

int pg_library_loaded() {
    return g_pq.module ? 1 : 0;
}
