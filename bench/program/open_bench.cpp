// Times the whole program opening a table as a user waits for it, measured from outside in one X
// server: from the process's start (--run, a search-condition file and a LOGON= connection) to
// its main window painted with the rows, with and without the row lock, for a one-row table,
// for bench_rows (1,000,000 rows x 9 columns) and for bench_wide (10,000 rows x 200 columns).
// Each open is interleaved with one PQexec of the program's statement and with psql running it
// (to /dev/null), and each round opens a bare Qt program (a QMainWindow with a one-row
// QTableView) in the same X server: the floor of start-up. Every timed run follows a run of the
// same statement (an untimed PQexec before the program and the bare window), so that no side
// is timed right after another table's heavy run.
//
// Usage: program_open_bench [connection string] [rounds] [program]
//        (defaults: $QUORVIN_TEST_PG, 5, the program of this build; another build of the program,
//        such as one from before a change, can be timed the same way)
// The X server is $DISPLAY when set, else an Xvfb of the benchmark's own (with openbox when it is
// installed). The program writes the time of its first paint with the rows on show to the file
// in QUORVIN_SHOWN_MARK and ends; its peak is the kernel's peak resident size of the process.
// Every measurement is printed with the machine's load (1-minute average) beside it; the
// summary gives medians of the rounds and the medians of the per-round ratios.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <libpq-fe.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "bench/common/bench_util.h"

namespace {

using qvbench::BenchDatabase;
using qvbench::EnsureBenchRows;
using qvbench::EnsureBenchWide;
using qvbench::Exec;
using qvbench::HasRowCount;
using qvbench::InChild;
using qvbench::kWideRows;
using qvbench::Median;
using qvbench::Now;
using qvbench::Paired;
using qvbench::PeakKiB;
using qvbench::WideColumns;

constexpr int kDefaultRounds = 5;
constexpr double kRunLimit = 600; // seconds an open may take before it counts as failed
const char* const kDatabase = "qv_open_bench";

// One table the benchmark opens.
struct Shape {
    const char* label;
    const char* table;
    long rows;
    std::vector<std::string> columns; // all of them, the key "id" first
};

std::vector<std::string> NineColumns() {
    return {"id", "qty", "amount", "price", "name", "note", "created", "active", "remark"};
}

bool PrepareTables(const std::string& conn) {
    PGconn* c = PQconnectdb(conn.c_str());
    if (PQstatus(c) != CONNECTION_OK) {
        std::fprintf(stderr, "%s", PQerrorMessage(c));
        PQfinish(c);
        return false;
    }
    bool ok = EnsureBenchRows(c, 1000000);
    if (ok && !HasRowCount(c, "select count(*) from bench_one", 1))
        ok = Exec(c, "drop table if exists bench_one") &&
             Exec(c, "create table bench_one as select * from bench_rows where id = 1") &&
             Exec(c, "alter table bench_one add primary key (id)");
    ok = ok && EnsureBenchWide(c);
    PQfinish(c);
    return ok;
}

// The statement the program builds for every column with the key and the row version appended.
std::string ProgramSelect(const Shape& shape, bool lock) {
    std::string list;
    for (const std::string& c : shape.columns)
        list += std::string(list.empty() ? "" : ", ") + "a.\"" + c + "\"";
    list += ", a.\"id\", a.xmin"; // the key again, and the row's version
    return "select " + list + " \nfrom \"public\".\"" + shape.table + "\" a \norder by id" +
           (lock ? "\n for update \n" : "");
}

double Load() {
    std::ifstream f("/proc/loadavg");
    double one = -1;
    f >> one;
    return one;
}

struct Sample {
    double seconds = -1;
    long peakKiB = 0;
    long shownKiB = 0; // resident with the rows on show (the program and the bare Qt program)
    long long rows = -1;
};

Sample PlainExec(const std::string& conn, const std::string& sql, bool lock) {
    Sample s;
    PGconn* c = PQconnectdb(conn.c_str());
    if (PQstatus(c) != CONNECTION_OK || (lock && !Exec(c, "begin"))) {
        PQfinish(c);
        return s;
    }
    double t0 = Now();
    PGresult* r = PQexec(c, sql.c_str());
    s.seconds = Now() - t0;
    s.rows = PQresultStatus(r) == PGRES_TUPLES_OK ? PQntuples(r) : -1;
    s.peakKiB = PeakKiB();
    PQclear(r);
    PQfinish(c);
    return s;
}

// Runs argv with env (PATH kept), stdout and stderr to log (/dev/null when empty); waits for
// its end, at most kRunLimit seconds. Returns the exit status (-1 when killed), the peak in
// *peakKiB.
int RunProcess(std::vector<std::string> argv, std::vector<std::string> env, long* peakKiB,
               bool search = false, const std::string& log = std::string()) {
    if (const char* path = std::getenv("PATH"))
        env.push_back(std::string("PATH=") + path);
    pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> args, envp;
        for (std::string& a : argv)
            args.push_back(a.data());
        args.push_back(nullptr);
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        int out = log.empty() ? open("/dev/null", O_WRONLY)
                              : open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, 1);
        dup2(out, 2);
        if (search)
            execvpe(args[0], args.data(), envp.data());
        else
            execve(args[0], args.data(), envp.data());
        _exit(127);
    }
    double t0 = Now();
    int status = 0;
    rusage ru{};
    for (;;) {
        if (wait4(pid, &status, WNOHANG, &ru) == pid)
            break;
        if (Now() - t0 > kRunLimit) {
            kill(pid, SIGKILL);
            wait4(pid, &status, 0, &ru);
            return -1;
        }
        usleep(2000);
    }
    if (peakKiB)
        *peakKiB = ru.ru_maxrss;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Sample Psql(const std::string& conn, const std::string& sql, bool lock) {
    Sample s;
    std::vector<std::string> argv = {"psql", "-X", "-q", "-At", "-v", "ON_ERROR_STOP=1",
                                     "-d",   conn};
    if (lock)
        argv.insert(argv.end(), {"-c", "begin"});
    argv.insert(argv.end(), {"-c", sql});
    if (lock)
        argv.insert(argv.end(), {"-c", "rollback"});
    double t0 = Now();
    int rc = RunProcess(argv, {}, &s.peakKiB, true);
    if (rc == 0) {
        s.seconds = Now() - t0;
        s.rows = 0;
    }
    return s;
}

// A folder of the program's own: settings with the lock choice, the search-condition file.
struct ProgramHome {
    std::string dir, qvn, mark;
    ProgramHome(const Shape& shape, bool lock) {
        dir = "/tmp/qv_open_bench_" + std::to_string(getpid()) + "_" + shape.table +
              (lock ? "_lock" : "_plain");
        std::string mk = "mkdir -p '" + dir + "/config/VANTEK/POSTGRESQL' '" + dir + "/data' '" +
                         dir + "/runtime' && chmod 700 '" + dir + "/runtime'";
        if (std::system(mk.c_str()) != 0)
            std::fprintf(stderr, "cannot make %s\n", dir.c_str());
        std::ofstream(dir + "/config/VANTEK/POSTGRESQL/quorvin.ini")
            << "[SESSION]\nDATA_LOCK=" << (lock ? 1 : 0) << "\n";
        qvn = dir + "/bench.qvn";
        std::ofstream f(qvn, std::ios::binary);
        f << "\xEF\xBB\xBFHalvex 検索条件設定ファイル\r\n--- DO NOT EDIT THIS FILE ---\r\n"
          << "[OWNER_NAME]\r\npostgres\r\n[TABLE_NAME]\r\n"
          << shape.table << "\r\n[COLUMN_NAME]\r\n";
        for (const std::string& c : shape.columns)
            f << c << "\r\n";
        f << "[WHERE]\r\norder by id\r\n";
        mark = dir + "/shown";
    }
    ~ProgramHome() {
        std::string rm = "rm -rf '" + dir + "'";
        if (std::system(rm.c_str()) != 0)
            std::fprintf(stderr, "cannot remove %s\n", dir.c_str());
    }
    std::vector<std::string> Env(const std::string& display) const {
        return {"DISPLAY=" + display,
                "QT_QPA_PLATFORM=xcb",
                "QUORVIN_SHOWN_MARK=" + mark,
                "XDG_CONFIG_HOME=" + dir + "/config",
                "XDG_DATA_HOME=" + dir + "/data",
                "XDG_RUNTIME_DIR=" + dir + "/runtime",
                "HOME=" + dir};
    }
};

// The start-to-painted time of a process that writes the shown mark, and its memory.
Sample Shown(const std::vector<std::string>& argv, const std::vector<std::string>& env,
             const std::string& mark) {
    Sample s;
    std::remove(mark.c_str());
    double t0 = Now();
    long peak = 0;
    std::string log = mark + ".log";
    int rc = RunProcess(argv, env, &peak, false, log);
    double at = -1;
    long resident = 0;
    if (FILE* f = std::fopen(mark.c_str(), "r")) {
        if (std::fscanf(f, "%lf %ld", &at, &resident) != 2)
            at = -1;
        std::fclose(f);
    }
    if (rc == 0 && at > t0) {
        s.seconds = at - t0;
        s.peakKiB = peak;
        s.shownKiB = resident;
        s.rows = 0;
    } else {
        std::fprintf(stderr, "%s: exit status %d, %s; its output:\n", argv[0].c_str(), rc,
                     at > t0 ? "rows painted" : "no paint with rows");
        std::string tail = "tail -n 5 '" + log + "' >&2";
        if (std::system(tail.c_str()) != 0)
            std::fprintf(stderr, "(none)\n");
    }
    std::remove(log.c_str());
    return s;
}

// The X server all runs share.
struct Display {
    std::string name;
    pid_t xvfb = 0, wm = 0;
    bool Start() {
        if (const char* d = std::getenv("DISPLAY"); d && d[0]) {
            name = d;
            return true;
        }
        int fds[2];
        if (pipe(fds) != 0)
            return false;
        xvfb = fork();
        if (xvfb == 0) {
            close(fds[0]);
            int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, 1);
            dup2(devnull, 2);
            std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x1000x24",
                   "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        char buf[32] = {};
        ssize_t n = read(fds[0], buf, sizeof buf - 1);
        close(fds[0]);
        if (n <= 0)
            return false;
        name = ":" + std::to_string(std::atoi(buf));
        if (std::system("command -v openbox > /dev/null 2>&1") == 0) {
            wm = fork();
            if (wm == 0) {
                setenv("DISPLAY", name.c_str(), 1);
                int devnull = open("/dev/null", O_WRONLY);
                dup2(devnull, 1);
                dup2(devnull, 2);
                execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
                _exit(127);
            }
            std::string ready = "DISPLAY=" + name +
                                " xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | "
                                "grep -q 'window id'";
            for (int i = 0; i < 600 && std::system(ready.c_str()) != 0; ++i)
                usleep(100000);
        }
        return true;
    }
    ~Display() {
        for (pid_t p : {wm, xvfb})
            if (p > 0) {
                kill(p, SIGTERM);
                waitpid(p, nullptr, 0);
            }
    }
};

// The three sides' samples of one shape under one lock choice, round by round.
struct Series {
    std::vector<Sample> program, plain, psql;
    std::vector<double> load;
};

void PrintRound(int round, const char* lock, const Shape& shape, const Sample& program,
                const Sample& plain, const Sample& psql, double load) {
    std::printf("round %d %-12s %-16s program %7.3f s (peak %5ld MiB)  PQexec %7.3f s "
                "(peak %5ld MiB)  psql %7.3f s  load %5.2f\n",
                round, lock, shape.label, program.seconds, program.peakKiB / 1024, plain.seconds,
                plain.peakKiB / 1024, psql.seconds, load);
    std::fflush(stdout);
}

template <typename F> std::vector<double> Of(const std::vector<Sample>& v, F f) {
    std::vector<double> out;
    for (const Sample& s : v)
        out.push_back(f(s));
    return out;
}

double Seconds(const Sample& s) {
    return s.seconds;
}

void LoadRange(const std::vector<double>& load, double* lo, double* hi) {
    *lo = 1e9;
    *hi = -1;
    for (double l : load) {
        *lo = std::min(*lo, l);
        *hi = std::max(*hi, l);
    }
}

// The rows' own cost: each round's open of the table less that round's open of the one-row
// table, for the program and for PQexec (and psql), and the median of the per-round ratios.
void ReportRowsCost(const Series& table, const Series& one, const Shape& shape) {
    Paired cost, psqlCost;
    for (size_t i = 0; i < table.program.size() && i < one.program.size(); ++i) {
        cost.Add(table.program[i].seconds - one.program[i].seconds,
                 table.plain[i].seconds - one.plain[i].seconds);
        psqlCost.Add(table.program[i].seconds - one.program[i].seconds,
                     table.psql[i].seconds - one.psql[i].seconds);
    }
    double lo, hi;
    LoadRange(table.load, &lo, &hi);
    std::printf("  %-16s rows' cost: program %7.3f s, PQexec %7.3f s, ratio %5.2f (goal <= 1.2); "
                "psql %7.3f s, ratio %5.2f  [load %.1f to %.1f]\n",
                shape.label, cost.Mine(), cost.Theirs(), cost.Ratio(), psqlCost.Theirs(),
                psqlCost.Ratio(), lo, hi);
}

void ReportSeries(const char* title, const std::vector<Shape>& shapes,
                  const std::vector<Series>& series, const std::vector<Sample>& bare,
                  const std::vector<double>& bareLoad) {
    size_t rounds = series[0].program.size();
    std::printf("\n%s: medians of %zu interleaved rounds\n", title, rounds);
    for (size_t k = 0; k < shapes.size(); ++k) {
        double lo, hi;
        LoadRange(series[k].load, &lo, &hi);
        std::printf("  %-16s program %7.3f s  PQexec %7.3f s  psql %7.3f s  [load %.1f to %.1f]\n",
                    shapes[k].label, Median(Of(series[k].program, Seconds)),
                    Median(Of(series[k].plain, Seconds)), Median(Of(series[k].psql, Seconds)), lo,
                    hi);
    }
    for (size_t k = 1; k < shapes.size(); ++k)
        ReportRowsCost(series[k], series[0], shapes[k]);
    Paired start;
    for (size_t i = 0; i < rounds && i < bare.size(); ++i)
        start.Add(series[0].program[i].seconds, bare[i].seconds);
    double lo, hi;
    LoadRange(bareLoad, &lo, &hi);
    std::printf("  start-up to the one-row table painted: program %7.3f s, bare Qt %7.3f s, "
                "ratio %5.2f (goal <= 1.5)  [load %.1f to %.1f]\n",
                start.Mine(), start.Theirs(), start.Ratio(), lo, hi);
    for (size_t k = 1; k < shapes.size(); ++k) {
        Paired peak, shown;
        for (size_t i = 0; i < rounds; ++i) {
            peak.Add(double(series[k].program[i].peakKiB), double(series[k].plain[i].peakKiB));
            shown.Add(double(series[k].program[i].shownKiB), double(series[k].plain[i].peakKiB));
        }
        std::printf("  %-16s peak: program %6.0f MiB, PQexec %6.0f MiB, ratio %5.2f (goal <= "
                    "1.2 at 1,000,000 x 9); with the rows shown %6.0f MiB, ratio %5.2f\n",
                    shapes[k].label, peak.Mine() / 1024, peak.Theirs() / 1024, peak.Ratio(),
                    shown.Mine() / 1024, shown.Ratio());
    }
}

bool Complete(const Sample& s, bool counted, long rows) {
    return s.seconds > 0 && (!counted || s.rows == rows);
}

} // namespace

int main(int argc, char** argv) {
    std::string conn = BenchDatabase(argc, argv, "program_open_bench", kDatabase);
    if (conn.empty())
        return 2;
    int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : kDefaultRounds;
    std::string programPath = argc > 3 ? argv[3] : QV_PROGRAM_PATH;
    if (!PrepareTables(conn))
        return 1;
    Display display;
    if (!display.Start()) {
        std::fprintf(stderr, "no X server: set DISPLAY or install Xvfb\n");
        return 2;
    }
    std::printf("X server %s, program %s\n", display.name.c_str(), programPath.c_str());
    const std::vector<Shape> shapes = {
        {"one row", "bench_one", 1, NineColumns()},
        {"1,000,000 x 9", "bench_rows", 1000000, NineColumns()},
        {"10,000 x 200", "bench_wide", kWideRows, WideColumns()},
    };
    std::string bareMark = "/tmp/qv_open_bench_" + std::to_string(getpid()) + "_bare";
    std::vector<std::string> bareEnv = {"DISPLAY=" + display.name, "QT_QPA_PLATFORM=xcb",
                                        "QUORVIN_SHOWN_MARK=" + bareMark};
    std::vector<Sample> bare;
    std::vector<double> bareLoad;
    std::vector<Series> series[2] = {std::vector<Series>(shapes.size()),
                                     std::vector<Series>(shapes.size())};
    bool ok = true;
    for (int round = 1; round <= rounds; ++round) {
        for (int lock = 0; lock <= 1; ++lock) {
            for (size_t k = 0; k < shapes.size(); ++k) {
                const Shape& shape = shapes[k];
                ProgramHome home(shape, lock != 0);
                std::string sql = ProgramSelect(shape, lock != 0);
                // Every timed run follows a run of the same statement: the program an untimed
                // PQexec, PQexec the program (and the bare window, the same PQexec). Right
                // after the previous table's psql (a million rows written out) a run was slower
                // by a tenth to a quarter, PQexec's by less than the program's, and it was
                // always the program's turn then.
                (void)InChild<Sample>([&] { return PlainExec(conn, sql, lock != 0); });
                if (k == 0 && lock == 0) {
                    bareLoad.push_back(Load());
                    bare.push_back(Shown({QV_BARE_TABLE_PATH}, bareEnv, bareMark));
                    std::printf("round %d %-12s %-16s bare Qt %7.3f s  load %5.2f\n", round, "",
                                "one row", bare.back().seconds, bareLoad.back());
                    ok = ok && bare.back().seconds > 0;
                }
                double load = Load();
                std::string logon = "LOGON=" + conn;
                Sample program = Shown({programPath, "--run", home.qvn, logon},
                                       home.Env(display.name), home.mark);
                Sample plain = InChild<Sample>([&] { return PlainExec(conn, sql, lock != 0); });
                Sample viaPsql = Psql(conn, sql, lock != 0);
                Series& s = series[lock][k];
                s.program.push_back(program);
                s.plain.push_back(plain);
                s.psql.push_back(viaPsql);
                s.load.push_back(load);
                ok = ok && Complete(program, false, 0) && Complete(plain, true, shape.rows) &&
                     Complete(viaPsql, false, 0);
                PrintRound(round, lock ? "row lock" : "no lock", shape, program, plain, viaPsql,
                           load);
            }
        }
        std::remove(bareMark.c_str());
    }
    ReportSeries("without the row lock", shapes, series[0], bare, bareLoad);
    ReportSeries("with the row lock", shapes, series[1], bare, bareLoad);
    if (!ok)
        std::printf("\nSOME RUNS FAILED (a time of -1 above)\n");
    return ok ? 0 : 1;
}
