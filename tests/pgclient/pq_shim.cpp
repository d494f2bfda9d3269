// A client library over the real libpq that also offers the two entry points a standard build
// lacks: PQcurrentNtuples answers how many times input was consumed (so a test can tell reads
// and reports apart), and PQsetErrIgnoreFlg makes the next result after a cancel a fixed set of
// two kept rows. It also counts the results it hands out against the results cleared, so a test
// can tell that none was left behind. Every other entry point is libpq's own, found through this
// library's dependency on it.
#include <atomic>
#include <dlfcn.h>
#include <libpq-fe.h>

namespace {

std::atomic<int> g_reads{0};
std::atomic<int> g_ignoreErrors{0};
std::atomic<long> g_liveResults{0}; // handed out by PQgetResult, not yet cleared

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
    PGresult* r = nullptr;
    if (!g_ignoreErrors.load()) {
        r = real(conn);
    } else {
        while (PGresult* e = real(conn)) // the cancel's error result is replaced by the kept rows
            Real<void (*)(PGresult*)>("PQclear")(e);
        r = KeptRows(conn);
    }
    if (r)
        ++g_liveResults;
    return r;
}

__attribute__((visibility("default"))) void PQclear(PGresult* r) {
    static auto real = Real<void (*)(PGresult*)>("PQclear");
    if (r)
        --g_liveResults;
    real(r);
}

__attribute__((visibility("default"))) int PQcurrentNtuples(PGconn*) {
    return g_reads.load();
}

__attribute__((visibility("default"))) void PQsetErrIgnoreFlg(PGconn*, int on) {
    g_ignoreErrors = on;
}

// For the test itself: results handed out and not yet cleared.
__attribute__((visibility("default"))) long QvShimLiveResults() {
    return g_liveResults.load();
}

// For the test itself: reads so far.
__attribute__((visibility("default"))) int QvShimReads() {
    return g_reads.load();
}

} // extern "C"
