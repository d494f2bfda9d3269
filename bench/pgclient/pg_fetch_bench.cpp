// Times fetching 1,000,000 rows x 9 columns through pg_create_dataset against one plain PQexec of
// the same query, and pg_save_dataset against psql's COPY ... TO STDOUT (FORMAT csv) into a file.
//
// Usage: pgclient_fetch_bench [connection string]   (default: $QUORVIN_TEST_PG)
// Each measurement runs in a child process of its own, so each peak memory is its own.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <libpq-fe.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "pgclient/pg_client.h"
#include "platform/base/textconv.h"

namespace {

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

double Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

bool Exec(PGconn* conn, const std::string& sql) {
    PGresult* r = PQexec(conn, sql.c_str());
    bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    if (!ok)
        std::fprintf(stderr, "%s: %s", sql.c_str(), PQresultErrorMessage(r));
    PQclear(r);
    return ok;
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
    bool ok =
        ready ||
        (Exec(c, "drop table if exists bench_rows") &&
         Exec(c, "create table bench_rows (id int primary key, qty int, amount numeric(12,2), "
                 "price bigint, name text, note text, created timestamp, active boolean, "
                 "remark text)") &&
         Exec(c, "insert into bench_rows select g, g % 1000, (g * 1.37)::numeric(12,2), "
                 "g::bigint * 1000, '商品名' || g || 'テスト', 'note ' || md5(g::text), "
                 "timestamp '2024-01-01' + g * interval '1 second', g % 2 = 0, "
                 "case when g % 97 = 0 then '備考あり' || g end "
                 "from generate_series(1, " +
                     std::to_string(kRows) + ") g") &&
         Exec(c, "analyze bench_rows"));
    PQfinish(c);
    return ok;
}

template <typename Work> Sample InChild(Work work) {
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        Sample s = work();
        ssize_t n = write(fds[1], &s, sizeof s);
        _exit(n == ssize_t(sizeof s) ? 0 : 1);
    }
    close(fds[1]);
    Sample s;
    if (read(fds[0], &s, sizeof s) != ssize_t(sizeof s))
        s = Sample();
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    return s;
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
        Sample sa = InChild(a), sb = InChild(b);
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
    const char* env = std::getenv("QUORVIN_TEST_PG");
    std::string admin = argc > 1 ? argv[1] : env ? env : "";
    if (admin.empty()) {
        std::fprintf(stderr,
                     "usage: pgclient_fetch_bench <connection string> (or set QUORVIN_TEST_PG)\n");
        return 2;
    }
    PGconn* a = PQconnectdb(admin.c_str());
    if (PQstatus(a) == CONNECTION_OK)
        Exec(a,
             std::string("create database ") + kDatabase + " encoding 'UTF8' template template0");
    PQfinish(a); // "already exists" is fine: the table is reused when it is complete
    std::string conn = admin + " dbname=" + kDatabase;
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
