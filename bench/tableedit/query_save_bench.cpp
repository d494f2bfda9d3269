// Times fetching 1,000,000 rows through the query worker into CEditablePgGridData against one
// plain PQexec of the same SELECT, saving 10,000 updated rows through SaveEditedData against
// psql running the same statements from a file in one transaction, and deleting 1,000 rows that
// each hold a 100 KB text against psql running a DELETE by key for each. psql's own start-up and
// connect, timed in the same round with an empty file, are taken off its time, so both sides
// count the statements and the commit on a session that is already open.
//
// Usage: tableedit_query_bench [connection string [save]]   (default: $QUORVIN_TEST_PG)
// With "save" only the two saves are timed.
// Each measurement runs in a child process of its own; the sides take turns for kRounds rounds
// and the medians are printed.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <libpq-fe.h>
#include <string>

#include "bench/common/bench_login.h"
#include "bench/common/bench_util.h"
#include "platform/base/textconv.h"
#include "platform/base/threads.h"
#include "tableedit/CEditablePgGridData.h"
#include "tableedit/catalog_query.h"
#include "tableedit/query_worker.h"
#include "tableedit/sql_text.h"

namespace {

using qvbench::BenchDatabase;
using qvbench::EnsureBenchRows;
using qvbench::Exec;
using qvbench::InChild;
using qvbench::kRounds;
using qvbench::Now;
using qvbench::Paired;
using qvbench::PeakKiB;

constexpr int kFetchRows = 1000000;
constexpr int kSaveRows = 10000;
constexpr int kDeleteRows = 1000;
constexpr int kDeleteValueChars = 102400; // 100 KB of ASCII a row
const char* const kDatabase = "qv_qry_bench";

struct Sample {
    double seconds = -1;
    long long count = 0;
    long peakKiB = 0;
};

bool ExecOn(const std::string& conn, const std::string& sql) {
    PGconn* c = PQconnectdb(conn.c_str());
    bool ok = PQstatus(c) == CONNECTION_OK && Exec(c, sql);
    PQfinish(c);
    return ok;
}

bool PrepareTables(const std::string& conn) {
    PGconn* c = PQconnectdb(conn.c_str());
    if (PQstatus(c) != CONNECTION_OK) {
        std::fprintf(stderr, "%s", PQerrorMessage(c));
        return false;
    }
    bool ok = EnsureBenchRows(c, kFetchRows) && Exec(c, "drop table if exists save_rows") &&
              Exec(c, "create table save_rows (id int primary key, n int, s text)");
    PQfinish(c);
    return ok;
}

bool ResetSaveRows(const std::string& conn) {
    return ExecOn(conn, "truncate save_rows; insert into save_rows select g, g, 'before ' || g "
                        "from generate_series(1, " +
                            std::to_string(kSaveRows) + ") g") &&
           ExecOn(conn, "vacuum analyze save_rows");
}

// The rows to delete; the value is not compressible, so each row holds its 100 KB.
bool ResetDeleteRows(const std::string& conn) {
    const std::string repeats = std::to_string(kDeleteValueChars / 32);
    return ExecOn(conn, "drop table if exists delete_rows;"
                        "create table delete_rows (id int primary key, big text);"
                        "alter table delete_rows alter big set storage external;"
                        "insert into delete_rows select g, (select string_agg(md5(g::text || '.' "
                        "|| i::text), '') from generate_series(1, " +
                            repeats + ") i) from generate_series(1, " +
                            std::to_string(kDeleteRows) + ") g") &&
           ExecOn(conn, "vacuum analyze delete_rows");
}

PgSession* Login(const std::string& conn) {
    WCHAR msg[PG_MESSAGE_CAPACITY];
    PgSession* s = qvbench::LayerLogin(conn);
    if (!s)
        return nullptr;
    if (pg_trans_start(s, msg) != RC_OK) {
        std::fprintf(stderr, "%s\n", Utf16ToUtf8(msg).c_str());
        pg_logout(s);
        return nullptr;
    }
    return s;
}

// The statement RunQuery builds for every column of a table and its key.
CString TableSelect(PgSession* session, const WCHAR* table, PgDataset** keys) {
    WCHAR msg[PG_MESSAGE_CAPACITY];
    *keys = CreateKeyColumnList(session, table, u"public", msg);
    PgDataset* cols = CreateColumnList(session, table, u"public", msg);
    QueryChoice choice;
    choice.tableText = MakeTableText(u"public", table);
    for (int r = 0; r < pg_dataset_rows(cols); ++r)
        choice.columns.push_back(CString(pg_dataset_value_by_name(cols, r, u"ATTNAME")));
    choice.where = u"order by id";
    choice.rowVersion = ReadRowVersion(session, table, u"public", msg) > 0;
    pg_free_dataset(cols);
    return BuildSelectStatement(choice, *keys);
}

Sample WorkerFetch(const std::string& conn) {
    Sample s;
    PgSession* session = Login(conn);
    if (!session)
        return s;
    PgDataset* keys = nullptr;
    WCHAR msg[PG_MESSAGE_CAPACITY];
    QueryThreadParam param;
    param.session = session;
    param.statement = TableSelect(session, u"bench_rows", &keys);
    param.errorText = msg;
    CancelState cancel{CANCEL_STATE_NONE};
    param.cancel = &cancel;
    CEditablePgGridData model;
    double t0 = Now();
    HANDLE h = reinterpret_cast<HANDLE>(
        _beginthreadex(nullptr, 0, QueryThreadProc, &param, CREATE_SUSPENDED, nullptr));
    ResumeThread(h);
    WaitForSingleObject(h, INFINITE);
    CloseHandle(h);
    if (param.resultCode == RC_OK &&
        model.SetPgResult(session, param.result, keys, u"", u"\"public\".\"bench_rows\"",
                          param.statement, 0) == 0) {
        s.seconds = Now() - t0;
        s.count = model.GetRowCount();
        s.peakKiB = PeakKiB();
    }
    model.SetPgResult(nullptr, nullptr, nullptr, u"", u"", u"", 0);
    pg_free_dataset(param.result);
    pg_free_dataset(keys);
    pg_logout(session);
    return s;
}

Sample PlainFetch(const std::string& conn) {
    Sample s;
    PgSession* session = Login(conn); // only to build the same statement text
    if (!session)
        return s;
    PgDataset* keys = nullptr;
    std::string sql = TableSelect(session, u"bench_rows", &keys).ToUtf8();
    pg_free_dataset(keys);
    pg_logout(session);
    PGconn* c = PQconnectdb(conn.c_str());
    double t0 = Now();
    PGresult* r = PQexec(c, sql.c_str());
    s.seconds = Now() - t0;
    s.count = PQntuples(r);
    s.peakKiB = PeakKiB();
    PQclear(r);
    PQfinish(c);
    return s;
}

// Opens save_rows in a model with every row's text changed.
bool EditAllRows(PgSession* session, CEditablePgGridData& model, PgDataset** data,
                 PgDataset** keys) {
    WCHAR msg[PG_MESSAGE_CAPACITY];
    CString sql = TableSelect(session, u"save_rows", keys);
    if (RunSelectStatement(session, sql, msg, nullptr, nullptr, data) != RC_OK ||
        model.SetPgResult(session, *data, *keys, u"", u"\"public\".\"save_rows\"", sql, 0) != 0)
        return false;
    for (int r = 0; r < model.GetRowCount(); ++r) {
        CString text = CString(u"after ") + model.GetCellText(r, 0) + u" O'Neil";
        if (model.SetCellText(r, 2, text, text.GetLength()) != 0)
            return false;
    }
    return true;
}

// Writes the statements the save would run, one per line, to a file for psql.
bool WriteStatements(const std::string& conn, const std::string& path) {
    PgSession* session = Login(conn);
    CEditablePgGridData model;
    PgDataset *data = nullptr, *keys = nullptr;
    bool ok = session && EditAllRows(session, model, &data, &keys);
    std::ofstream out(path, std::ios::binary);
    for (int r = 0; ok && r < model.GetRowCount(); ++r)
        out << model.MakeUpdateStatement(r).ToUtf8() << ";\n";
    model.SetPgResult(nullptr, nullptr, nullptr, u"", u"", u"", 0);
    pg_free_dataset(data);
    pg_free_dataset(keys);
    pg_logout(session);
    return ok && out.good();
}

// Opens delete_rows in a model with every row marked deleted.
bool DeleteAllRows(PgSession* session, CEditablePgGridData& model, PgDataset** data,
                   PgDataset** keys) {
    WCHAR msg[PG_MESSAGE_CAPACITY];
    CString sql = TableSelect(session, u"delete_rows", keys);
    if (RunSelectStatement(session, sql, msg, nullptr, nullptr, data) != RC_OK ||
        model.SetPgResult(session, *data, *keys, u"", u"\"public\".\"delete_rows\"", sql, 0) != 0 ||
        model.GetRowCount() != kDeleteRows)
        return false;
    model.DeleteRows(0, model.GetRowCount() - 1);
    return model.GetDeletedCount() == kDeleteRows;
}

// Times SaveEditedData of the edits `edit` made on a fresh login; the sample counts the rows
// saved (updated and deleted).
typedef bool (*EditRows)(PgSession*, CEditablePgGridData&, PgDataset**, PgDataset**);
Sample TimedSave(const std::string& conn, EditRows edit) {
    Sample s;
    PgSession* session = Login(conn);
    CEditablePgGridData model;
    PgDataset *data = nullptr, *keys = nullptr;
    if (session && edit(session, model, &data, &keys)) {
        WCHAR msg[PG_MESSAGE_CAPACITY];
        SaveFailCell fail;
        double t0 = Now();
        int rc = model.SaveEditedData(session, &fail, msg, nullptr);
        s.seconds = Now() - t0;
        s.count = rc == RC_OK ? model.GetUpdatedCount() + model.GetDeletedCount() : -1;
        if (rc != RC_OK)
            std::fprintf(stderr, "%s\n", Utf16ToUtf8(msg).c_str());
    }
    model.SetPgResult(nullptr, nullptr, nullptr, u"", u"", u"", 0);
    pg_free_dataset(data);
    pg_free_dataset(keys);
    pg_logout(session);
    return s;
}

// The same rows deleted by key, one statement each, for psql.
bool WriteDeleteStatements(const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    for (int id = 1; id <= kDeleteRows; ++id)
        out << "delete from \"public\".\"delete_rows\" where \"id\" = '" << id << "';\n";
    return out.good();
}

double PsqlRun(const std::string& conn, const std::string& path, int* rc) {
    std::string cmd =
        "psql -X -q -1 -v ON_ERROR_STOP=1 '" + conn + "' -f '" + path + "' > /dev/null";
    double t0 = Now();
    *rc = std::system(cmd.c_str());
    return Now() - t0;
}

// The rows of save_rows that hold an edited text.
long long CountEditedRows(const std::string& conn) {
    PGconn* c = PQconnectdb(conn.c_str());
    long long n = -1;
    if (PQstatus(c) == CONNECTION_OK) {
        PGresult* r = PQexec(c, "select count(*) from save_rows where s like 'after %'");
        if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1)
            n = std::atoll(PQgetvalue(r, 0, 0));
        PQclear(r);
    }
    PQfinish(c);
    return n;
}

// The statements from the file, less what psql takes to start, connect, begin, commit an empty
// file and end.
Sample PsqlSave(const std::string& conn, const std::string& path, int statements) {
    Sample s;
    int rcEmpty = 0, rc = 0;
    double startup = PsqlRun(conn, "/dev/null", &rcEmpty);
    double whole = PsqlRun(conn, path, &rc);
    s.seconds = whole - startup;
    s.count = rc == 0 && rcEmpty == 0 ? statements : -1;
    return s;
}

// psql running the save's statements for the rows as they are now. Each UPDATE names the
// version the row was read with, so the file is written anew after every reset of the table
// (which gives every row a new version): a file of an earlier round would match no row and time
// 10,000 statements that change nothing. The count is of the rows psql changed.
Sample PsqlUpdate(const std::string& conn, const std::string& path) {
    if (!WriteStatements(conn, path))
        return Sample{};
    Sample s = PsqlSave(conn, path, kSaveRows);
    if (s.count >= 0)
        s.count = CountEditedRows(conn);
    return s;
}

// kRounds rounds of the two, taking turns so that a busy moment weighs on both alike; before
// sets the table up again before each run.
template <typename A, typename B, typename Before>
void Rounds(A a, B b, Before before, Paired* seconds, Paired* peaks, long long* countA,
            long long* countB) {
    for (int i = 0; i < kRounds; ++i) {
        before();
        Sample sa = InChild<Sample>(a);
        before();
        Sample sb = InChild<Sample>(b);
        seconds->Add(sa.seconds, sb.seconds);
        peaks->Add(double(sa.peakKiB), double(sb.peakKiB));
        *countA = (i == 0 || sa.count == *countA) ? sa.count : -1;
        *countB = (i == 0 || sb.count == *countB) ? sb.count : -1;
    }
}

} // namespace

int main(int argc, char** argv) {
    std::string conn = BenchDatabase(argc, argv, "tableedit_query_bench", kDatabase);
    if (conn.empty())
        return 2;
    if (!PrepareTables(conn))
        return 1;
    const bool savesOnly = argc > 2 && std::string(argv[2]) == "save";

    Paired fetch, fetchPeak;
    long long worker = savesOnly ? kFetchRows : 0, plain = worker;
    if (!savesOnly) {
        Rounds([&] { return WorkerFetch(conn); }, [&] { return PlainFetch(conn); }, [] {}, &fetch,
               &fetchPeak, &worker, &plain);
        std::printf("fetch %lld rows x 9 columns and the key (medians of %d interleaved rounds)\n",
                    worker, kRounds);
        std::printf("  PQexec                          %7.3f s  peak %6.0f MiB\n", fetch.Theirs(),
                    fetchPeak.Theirs() / 1024);
        std::printf("  query worker + editable model   %7.3f s  peak %6.0f MiB\n", fetch.Mine(),
                    fetchPeak.Mine() / 1024);
        std::printf("  time ratio                      %7.3f    (goal <= 1.2)\n", fetch.Ratio());
        std::printf("  peak ratio                      %7.3f\n", fetchPeak.Ratio());
    }

    std::string path = "/tmp/qv_qry_bench_" + std::to_string(getpid()) + ".sql";
    Paired save, savePeak;
    long long saved = 0, psql = 0;
    Rounds([&] { return TimedSave(conn, EditAllRows); }, [&] { return PsqlUpdate(conn, path); },
           [&] { ResetSaveRows(conn); }, &save, &savePeak, &saved, &psql);
    std::printf(
        "save %d updated rows, psql's start-up left out (medians of %d interleaved rounds)\n",
        kSaveRows, kRounds);
    std::printf("  psql -1 -f                      %7.3f s\n", save.Theirs());
    std::printf("  SaveEditedData                  %7.3f s\n", save.Mine());
    std::printf("  ratio                           %7.3f    (goal <= 1.2)\n", save.Ratio());

    if (!WriteDeleteStatements(path))
        return 1;
    Paired del, delPeak;
    long long deleted = 0, psqlDeleted = 0;
    Rounds([&] { return TimedSave(conn, DeleteAllRows); },
           [&] { return PsqlSave(conn, path, kDeleteRows); }, [&] { ResetDeleteRows(conn); }, &del,
           &delPeak, &deleted, &psqlDeleted);
    std::printf("delete %d rows of %d KB, psql's start-up left out (medians of %d interleaved "
                "rounds)\n",
                kDeleteRows, kDeleteValueChars / 1024, kRounds);
    std::printf("  psql -1 -f, by key              %7.3f s\n", del.Theirs());
    std::printf("  SaveEditedData                  %7.3f s\n", del.Mine());
    std::printf("  ratio                           %7.3f    (goal <= 1.5)\n", del.Ratio());
    std::remove(path.c_str());
    return worker == kFetchRows && plain == kFetchRows && saved == kSaveRows && psql == kSaveRows &&
                   deleted == kDeleteRows && psqlDeleted == kDeleteRows
               ? 0
               : 1;
}
