// The timing programs' login through the program's own client layer (libpq loaded at run time).
#pragma once

#include <cstdio>
#include <string>

#include "pgclient/pg_client.h"
#include "platform/base/textconv.h"

namespace qvbench {

// A session on conn, or nullptr with the reason printed.
inline PgSession* LayerLogin(const std::string& conn) {
    WCHAR msg[PG_MESSAGE_CAPACITY];
    if (pg_init_library(msg) != RC_OK)
        return nullptr;
    PgSession* s = pg_login(Utf8ToUtf16(conn).c_str(), msg);
    if (!s)
        std::fprintf(stderr, "%s\n", Utf16ToUtf8(msg).c_str());
    return s;
}

} // namespace qvbench
