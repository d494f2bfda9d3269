// Times fetching 1,000,000 rows x 9 columns through pg_create_dataset against one plain PQexec of
// the same query, and pg_save_dataset against psql's COPY ... TO STDOUT (FORMAT csv) into a file.
//
// Usage: pgclient_fetch_bench [connection string]   (default: $QUORVIN_TEST_PG)
// Each measurement runs in a child process of its own, so each peak memory is its own.
#include <cstdio>
#include <cstdlib>
#include <libpq-fe.h>
#include <string>
#include <sys/resource.h>

#include "bench/common/bench_util.h"
#include "pgclient/pg_client.h"
#include "platform/base/textconv.h"

namespace {

using qvbench::BenchDatabase;
using qvbench::CreateBenchRows;
using qvbench::Exec;
using qvbench::InChild;
using qvbench::Now;

constexpr int kRows = 1000000;
constexpr int kRepeats = 5;
const char* const kDatabase = "qv_pgclient_bench";
const char* const kQuery = "select * from bench_rows order by id";

struct Sample {
    double seconds = 0;
    long peakKiB = 0;  // the child's peak resident size
    long startKiB = 0; // its resident size before the measured work
    long long rows = 0;
};

long PeakKiB() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss;
}

// Integers, numeric, Japanese text, timestamp, boolean and a mostly-NULL column.
bool PrepareTable(const std::string& conn) {
    PGconn* c = PQconnectdb(conn.c_str());
    if (PQstatus(c) != CONNECTION_OK) {
        std::fprintf(stderr, "%s", PQerrorMessage(c));
        return false;
    }
    PGresult* r = PQexec(c, "select count(*) from bench_rows");
    bool ready = PQresultStatus(r) == PGRES_TUPLES_OK && std::atoi(PQgetvalue(r, 0, 0)) == kRows;
    PQclear(r);
    bool ok = ready || CreateBenchRows(c, kRows);
    PQfinish(c);
    return ok;
}

Sample PlainExec(const std::string& conn) {
    Sample s;
    PGconn* c = PQconnectdb(conn.c_str());
    s.startKiB = PeakKiB();
    double t0 = Now();
    PGresult* r = PQexec(c, kQuery);
    s.seconds = Now() - t0;
    s.rows = PQntuples(r);
    s.peakKiB = PeakKiB();
    PQclear(r);
    PQfinish(c);
    return s;
}

PgSession* Login(const std::string& conn) {
    WCHAR msg[PG_MESSAGE_CAPACITY];
    if (pg_init_library(msg) != RC_OK)
        return nullptr;
    PgSession* s = pg_login(Utf8ToUtf16(conn).c_str(), msg);
    if (!s)
        std::fprintf(stderr, "%s\n", Utf16ToUtf8(msg).c_str());
    return s;
}

Sample LayerFetch(const std::string& conn) {
    Sample s;
    PgSession* session = Login(conn);
    if (!session)
        return s;
    WCHAR msg[PG_MESSAGE_CAPACITY];
    std::u16string query = Utf8ToUtf16(kQuery);
    s.startKiB = PeakKiB();
    double t0 = Now();
    PgDataset* ds = pg_create_dataset(session, query.c_str(), msg);
    s.seconds = Now() - t0;
    s.rows = pg_dataset_rows(ds);
    s.peakKiB = PeakKiB();
    pg_free_dataset(ds);
    pg_logout(session);
    return s;
}

Sample LayerSave(const std::string& conn, const std::string& path) {
    Sample s;
    PgSession* session = Login(conn);
    if (!session)
        return s;
    WCHAR msg[PG_MESSAGE_CAPACITY];
    PgDataset* ds = pg_create_dataset(session, Utf8ToUtf16(kQuery).c_str(), msg);
    s.startKiB = PeakKiB();
    double t0 = Now();
    int rc = pg_save_dataset(Utf8ToUtf16(path).c_str(), ds, 1, msg, pg_dataset_cols(ds), u',');
    s.seconds = Now() - t0;
    s.rows = rc == RC_OK ? pg_dataset_rows(ds) : -1;
    s.peakKiB = PeakKiB();
    pg_free_dataset(ds);
    pg_logout(session);
    return s;
}

Sample PsqlCopy(const std::string& conn, const std::string& path) {
    Sample s;
    std::string cmd = "psql -X -q '" + conn + "' -c 'COPY (" + kQuery +
                      ") TO STDOUT (FORMAT csv, HEADER)' > '" + path + "'";
    double t0 = Now();
    int rc = std::system(cmd.c_str());
    s.seconds = Now() - t0;
    s.rows = rc == 0 ? kRows : -1;
    return s;
}

// The best of kRepeats runs of each, the two taking turns so that a busy moment of the machine
// weighs on both alike.
template <typename WorkA, typename WorkB>
void BestOfTurns(WorkA a, WorkB b, Sample* bestA, Sample* bestB) {
    for (int i = 0; i < kRepeats; ++i) {
        Sample sa = InChild<Sample>(a), sb = InChild<Sample>(b);
        if (i == 0 || sa.seconds < bestA->seconds)
            *bestA = sa;
        if (i == 0 || sb.seconds < bestB->seconds)
            *bestB = sb;
    }
}

double BytesPerRow(const Sample& s) {
    return s.rows > 0 ? (s.peakKiB - s.startKiB) * 1024.0 / s.rows : 0;
}

} // namespace

int main(int argc, char** argv) {
    std::string conn = BenchDatabase(argc, argv, "pgclient_fetch_bench", kDatabase);
    if (conn.empty())
        return 2;
    if (!PrepareTable(conn))
        return 1;

    Sample plain, layer;
    BestOfTurns([&] { return PlainExec(conn); }, [&] { return LayerFetch(conn); }, &plain, &layer);
    std::printf("fetch %lld rows x 9 columns (best of %d)\n", layer.rows, kRepeats);
    std::printf("  PQexec             %7.3f s  %6.0f bytes/row peak\n", plain.seconds,
                BytesPerRow(plain));
    std::printf("  pg_create_dataset  %7.3f s  %6.0f bytes/row peak\n", layer.seconds,
                BytesPerRow(layer));
    std::printf("  ratio              %7.3f    (goal <= 1.15)\n", layer.seconds / plain.seconds);

    std::string dir = "/tmp/qv_pgclient_bench_" + std::to_string(getpid());
    std::string mk = "mkdir -p '" + dir + "'";
    if (std::system(mk.c_str()) != 0)
        return 1;
    Sample save, copy;
    BestOfTurns([&] { return LayerSave(conn, dir + "/layer.csv"); },
                [&] { return PsqlCopy(conn, dir + "/psql.csv"); }, &save, &copy);
    std::printf("export\n");
    std::printf("  psql COPY csv      %7.3f s\n", copy.seconds);
    std::printf("  pg_save_dataset    %7.3f s\n", save.seconds);
    std::printf("  ratio              %7.3f    (goal <= 1.5)\n", save.seconds / copy.seconds);
    std::string rm = "rm -rf '" + dir + "'";
    return std::system(rm.c_str()) == 0 && layer.rows == kRows && save.rows == kRows ? 0 : 1;
}
