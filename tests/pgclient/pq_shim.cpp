// A client library over the real libpq that also offers the two entry points a standard build
// lacks: PQcurrentNtuples answers how many times input was consumed (so a test can tell reads
// and reports apart), and PQsetErrIgnoreFlg makes the next result after a cancel a fixed set of
// two kept rows. Every other entry point is libpq's own, found through this library's
// dependency on it.
#include <atomic>
#include <dlfcn.h>
#include <libpq-fe.h>

namespace {

std::atomic<int> g_reads{0};
std::atomic<int> g_ignoreErrors{0};

template <typename Fn> Fn Real(const char* name) {
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

PGresult* KeptRows(PGconn* conn) {
    PGresult* r = PQmakeEmptyPGresult(conn, PGRES_TUPLES_OK);
    PGresAttDesc attr{};
    attr.name = const_cast<char*>("kept");
    attr.typid = 25;
    attr.typlen = -1;
    attr.atttypmod = -1;
    PQsetResultAttrs(r, 1, &attr);
    PQsetvalue(r, 0, 0, const_cast<char*>("行1"), 4);
    PQsetvalue(r, 1, 0, const_cast<char*>("行2"), 4);
    return r;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) int PQconsumeInput(PGconn* conn) {
    static auto real = Real<int (*)(PGconn*)>("PQconsumeInput");
    ++g_reads;
    return real(conn);
}

__attribute__((visibility("default"))) PGresult* PQgetResult(PGconn* conn) {
    static auto real = Real<PGresult* (*)(PGconn*)>("PQgetResult");
    if (!g_ignoreErrors.load())
        return real(conn);
    while (PGresult* r = real(conn)) // the cancel's error result is replaced by the kept rows
        PQclear(r);
    return KeptRows(conn);
}

__attribute__((visibility("default"))) int PQcurrentNtuples(PGconn*) {
    return g_reads.load();
}

__attribute__((visibility("default"))) void PQsetErrIgnoreFlg(PGconn*, int on) {
    g_ignoreErrors = on;
}

// For the test itself: reads so far.
__attribute__((visibility("default"))) int QvShimReads() {
    return g_reads.load();
}

} // extern "C"
