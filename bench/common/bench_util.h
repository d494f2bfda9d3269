// Helpers shared by the timing programs that talk to PostgreSQL: a clock, one statement, a
// measurement in a child process of its own, the program's own database, the 1,000,000-row
// fetch table and the 10,000 x 200 wide table.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <libpq-fe.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace qvbench {

inline double Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The process's peak resident size so far, in KiB.
inline long PeakKiB() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss;
}

// The process's resident size now, in KiB (/proc/self/statm).
inline long ResidentKiB() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Every ratio and time is printed as the median of interleaved rounds: single best-of runs on a
// shared machine straddle the goals.
constexpr int kRounds = 7;

inline double Median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// One measured quantity over the rounds of two sides taking turns: the medians of each side
// and the median of the per-round ratios (mine / theirs).
struct Paired {
    std::vector<double> mine, theirs, ratios;
    void Add(double a, double b) {
        mine.push_back(a);
        theirs.push_back(b);
        ratios.push_back(b > 0 ? a / b : 0);
    }
    double Mine() const { return Median(mine); }
    double Theirs() const { return Median(theirs); }
    double Ratio() const { return Median(ratios); }
};

inline bool Exec(PGconn* conn, const std::string& sql) {
    PGresult* r = PQexec(conn, sql.c_str());
    bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    if (!ok)
        std::fprintf(stderr, "%s: %s", sql.c_str(), PQresultErrorMessage(r));
    PQclear(r);
    return ok;
}

// Runs work() in a forked child and returns the Sample (a plain struct) it wrote back, or a
// default Sample when the child did not deliver one; so each child's peak memory is its own.
template <typename Sample, typename Work> Sample InChild(Work work) {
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

// The connection string of the program's own database, created when missing, from the
// administrative connection in argv[1] or $QUORVIN_TEST_PG; empty, after printing the usage,
// when neither gives one.
inline std::string BenchDatabase(int argc, char** argv, const char* program, const char* database) {
    const char* env = std::getenv("QUORVIN_TEST_PG");
    std::string admin = argc > 1 ? argv[1] : env ? env : "";
    if (admin.empty()) {
        std::fprintf(stderr, "usage: %s <connection string> (or set QUORVIN_TEST_PG)\n", program);
        return {};
    }
    PGconn* a = PQconnectdb(admin.c_str());
    if (PQstatus(a) == CONNECTION_OK)
        Exec(a, std::string("create database ") + database + " encoding 'UTF8' template template0");
    PQfinish(a); // "already exists" is fine: the tables are reused when they are complete
    return admin + " dbname=" + database;
}

// (Re)creates bench_rows with `rows` rows: integers, numeric, Japanese text, timestamp, boolean
// and a mostly-NULL column.
inline bool CreateBenchRows(PGconn* c, int rows) {
    return Exec(c, "drop table if exists bench_rows") &&
           Exec(c, "create table bench_rows (id int primary key, qty int, amount numeric(12,2), "
                   "price bigint, name text, note text, created timestamp, active boolean, "
                   "remark text)") &&
           Exec(c, "insert into bench_rows select g, g % 1000, (g * 1.37)::numeric(12,2), "
                   "g::bigint * 1000, '商品名' || g || 'テスト', 'note ' || md5(g::text), "
                   "timestamp '2024-01-01' + g * interval '1 second', g % 2 = 0, "
                   "case when g % 97 = 0 then '備考あり' || g end "
                   "from generate_series(1, " +
                       std::to_string(rows) + ") g") &&
           Exec(c, "analyze bench_rows");
}

// bench_rows with exactly `rows` rows: kept when it has them, else made anew.
inline bool EnsureBenchRows(PGconn* c, int rows) {
    PGresult* r = PQexec(c, "select count(*) from bench_rows");
    bool ready = PQresultStatus(r) == PGRES_TUPLES_OK && std::atoi(PQgetvalue(r, 0, 0)) == rows;
    PQclear(r);
    return ready || CreateBenchRows(c, rows);
}

// The same over a connection of its own to conn, closed again.
inline bool EnsureBenchRows(const std::string& conn, int rows) {
    PGconn* c = PQconnectdb(conn.c_str());
    bool ok = PQstatus(c) == CONNECTION_OK && EnsureBenchRows(c, rows);
    if (PQstatus(c) != CONNECTION_OK)
        std::fprintf(stderr, "%s", PQerrorMessage(c));
    PQfinish(c);
    return ok;
}

constexpr int kWideColumns = 200;
constexpr int kWideRows = 10000;

inline std::string WideColumn(int i) { // i = 1 .. kWideColumns - 1
    char name[8];
    std::snprintf(name, sizeof name, "c%03d", i);
    return name;
}

inline std::vector<std::string> WideColumns() {
    std::vector<std::string> list = {"id"};
    for (int i = 1; i < kWideColumns; ++i)
        list.push_back(WideColumn(i));
    return list;
}

// (Re)creates bench_wide, 10,000 rows x 200 columns of three kinds in turn: an integer, a short
// text, a numeric.
inline bool CreateBenchWide(PGconn* c) {
    std::string create = "create table bench_wide (id int primary key";
    std::string select = "select g";
    for (int i = 1; i < kWideColumns; ++i) {
        std::string n = WideColumn(i), k = std::to_string(i);
        switch (i % 3) {
        case 0:
            create += ", " + n + " int";
            select += ", g * " + k;
            break;
        case 1:
            create += ", " + n + " text";
            select += ", 'v' || g || '_" + k + "'";
            break;
        default:
            create += ", " + n + " numeric(12,2)";
            select += ", (g * " + k + " * 0.01)::numeric(12,2)";
            break;
        }
    }
    return Exec(c, "drop table if exists bench_wide") && Exec(c, create + ")") &&
           Exec(c, "insert into bench_wide " + select + " from generate_series(1, " +
                       std::to_string(kWideRows) + ") g") &&
           Exec(c, "analyze bench_wide");
}

inline bool HasRowCount(PGconn* c, const std::string& sql, long want) {
    PGresult* r = PQexec(c, sql.c_str());
    bool ok = PQresultStatus(r) == PGRES_TUPLES_OK && std::atol(PQgetvalue(r, 0, 0)) == want;
    PQclear(r);
    return ok;
}

// bench_wide as CreateBenchWide makes it: kept when it has its rows and columns.
inline bool EnsureBenchWide(PGconn* c) {
    return (HasRowCount(c, "select count(*) from bench_wide", kWideRows) &&
            HasRowCount(c,
                        "select count(*) from information_schema.columns "
                        "where table_name = 'bench_wide'",
                        kWideColumns)) ||
           CreateBenchWide(c);
}

} // namespace qvbench
