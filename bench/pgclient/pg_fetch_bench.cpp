// Times fetching 1,000,000 rows x 9 columns, and 10,000 rows x 200 columns, through
// pg_create_dataset against one plain PQexec of the same query, and the export of the fetched rows
// (connect, fetch and pg_save_dataset) against psql running COPY (query) TO STDOUT (FORMAT csv)
// into a file, which does the same work.
//
// Usage: pgclient_fetch_bench [connection string]   (default: $QUORVIN_TEST_PG)
// Each measurement runs in a child process of its own, so each peak memory is its own; the two
// sides take turns for kRounds rounds and the medians are printed.
#include <cstdio>
#include <cstdlib>
#include <libpq-fe.h>
#include <string>
#include <vector>

#include "bench/common/bench_login.h"
#include "bench/common/bench_util.h"
#include "pgclient/pg_client.h"
#include "platform/base/textconv.h"

namespace {

using qvbench::BenchDatabase;
using qvbench::EnsureBenchRows;
using qvbench::EnsureBenchWide;
using qvbench::Exec;
using qvbench::InChild;
using qvbench::kRounds;
using qvbench::kWideRows;
using qvbench::Now;
using qvbench::Paired;
using qvbench::PeakKiB;

constexpr int kRows = 1000000;
const char* const kDatabase = "qv_pgclient_bench";
const char* const kQuery = "select * from bench_rows order by id";
const char* const kWideQuery = "select * from bench_wide order by id";

struct Sample {
    double seconds = 0;
    long peakKiB = 0;  // the child's peak resident size
    long startKiB = 0; // its resident size before the measured work
    long long rows = 0;
    double fetchSeconds = 0; // of an export: up to the end of the fetch (the rest is the write)
};

// Integers, numeric, Japanese text, timestamp, boolean and a mostly-NULL column.
bool PrepareTable(const std::string& conn) {
    PGconn* c = PQconnectdb(conn.c_str());
    if (PQstatus(c) != CONNECTION_OK) {
        std::fprintf(stderr, "%s", PQerrorMessage(c));
        return false;
    }
    bool ok = EnsureBenchRows(c, kRows) && EnsureBenchWide(c);
    PQfinish(c);
    return ok;
}

Sample PlainExec(const std::string& conn, const char* query) {
    Sample s;
    PGconn* c = PQconnectdb(conn.c_str());
    s.startKiB = PeakKiB();
    double t0 = Now();
    PGresult* r = PQexec(c, query);
    s.seconds = Now() - t0;
    s.rows = PQntuples(r);
    s.peakKiB = PeakKiB();
    PQclear(r);
    PQfinish(c);
    return s;
}

Sample LayerFetch(const std::string& conn, const char* sql) {
    Sample s;
    PgSession* session = qvbench::LayerLogin(conn);
    if (!session)
        return s;
    WCHAR msg[PG_MESSAGE_CAPACITY];
    std::u16string query = Utf8ToUtf16(sql);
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

// The export as the user waits for it: log in, fetch the rows, write the file.
Sample LayerExport(const std::string& conn, const std::string& path) {
    Sample s;
    double t0 = Now();
    PgSession* session = qvbench::LayerLogin(conn);
    if (!session)
        return s;
    WCHAR msg[PG_MESSAGE_CAPACITY];
    PgDataset* ds = pg_create_dataset(session, Utf8ToUtf16(kQuery).c_str(), msg);
    s.fetchSeconds = Now() - t0;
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
    rusage ru{};
    getrusage(RUSAGE_CHILDREN, &ru); // psql's own peak
    s.peakKiB = ru.ru_maxrss;
    return s;
}

// kRounds rounds of the two, taking turns so that a busy moment of the machine weighs on both
// alike; times and peaks are paired round by round.
template <typename WorkA, typename WorkB>
void Rounds(WorkA a, WorkB b, long long want, Paired* seconds, Paired* peaks, long long* rowsA,
            std::vector<double>* partA = nullptr) {
    for (int i = 0; i < kRounds; ++i) {
        Sample sa = InChild<Sample>(a), sb = InChild<Sample>(b);
        seconds->Add(sa.seconds, sb.seconds);
        if (partA)
            partA->push_back(sa.fetchSeconds);
        peaks->Add(double(sa.peakKiB), double(sb.peakKiB));
        if (i == 0 || sa.rows != want)
            *rowsA = sa.rows;
    }
}

void PrintFetch(const Paired& time, const Paired& peak, const char* goal) {
    std::printf("  PQexec             %7.3f s  peak %6.0f MiB\n", time.Theirs(),
                peak.Theirs() / 1024);
    std::printf("  pg_create_dataset  %7.3f s  peak %6.0f MiB\n", time.Mine(), peak.Mine() / 1024);
    std::printf("  time ratio         %7.3f    %s\n", time.Ratio(), goal);
    std::printf("  peak ratio         %7.3f\n", peak.Ratio());
}

} // namespace

int main(int argc, char** argv) {
    std::string conn = BenchDatabase(argc, argv, "pgclient_fetch_bench", kDatabase);
    if (conn.empty())
        return 2;
    if (!PrepareTable(conn))
        return 1;

    Paired fetch, fetchPeak;
    long long fetched = 0;
    Rounds([&] { return LayerFetch(conn, kQuery); }, [&] { return PlainExec(conn, kQuery); }, kRows,
           &fetch, &fetchPeak, &fetched);
    std::printf("fetch %lld rows x 9 columns (medians of %d interleaved rounds)\n", fetched,
                kRounds);
    PrintFetch(fetch, fetchPeak, "(goal <= 1.15)");
    // Per column: the same bytes in many short values, and libpq's description of every column
    // copied into each row's result.
    Paired wide, widePeak;
    long long wideFetched = 0;
    Rounds([&] { return LayerFetch(conn, kWideQuery); },
           [&] { return PlainExec(conn, kWideQuery); }, kWideRows, &wide, &widePeak, &wideFetched);
    std::printf("fetch %lld rows x 200 columns (medians of %d interleaved rounds)\n", wideFetched,
                kRounds);
    PrintFetch(wide, widePeak, "");

    std::string dir = "/tmp/qv_pgclient_bench_" + std::to_string(getpid());
    std::string mk = "mkdir -p '" + dir + "'";
    if (std::system(mk.c_str()) != 0)
        return 1;
    Paired exportTime, exportPeak;
    long long exported = 0;
    std::vector<double> exportFetch;
    Rounds([&] { return LayerExport(conn, dir + "/layer.csv"); },
           [&] { return PsqlCopy(conn, dir + "/psql.csv"); }, kRows, &exportTime, &exportPeak,
           &exported, &exportFetch);
    std::vector<double> exportWrite;
    for (size_t i = 0; i < exportFetch.size(); ++i)
        exportWrite.push_back(exportTime.mine[i] - exportFetch[i]);
    std::printf("export: connect, fetch and write a csv file (medians of %d interleaved rounds)\n",
                kRounds);
    std::printf("  psql COPY csv      %7.3f s\n", exportTime.Theirs());
    std::printf("  pg_save_dataset    %7.3f s  (connect and fetch %.3f s, write %.3f s)\n",
                exportTime.Mine(), qvbench::Median(exportFetch), qvbench::Median(exportWrite));
    std::printf("  ratio              %7.3f    (goal <= 1.2)\n", exportTime.Ratio());
    std::string rm = "rm -rf '" + dir + "'";
    return std::system(rm.c_str()) == 0 && fetched == kRows && wideFetched == kWideRows &&
                   exported == kRows
               ? 0
               : 1;
}
