// Times the grid commands of a long session on bench_rows (1,000,000 rows x 9 columns) the way
// the program runs them: the rows fetched from the server into the table's own model
// (CEditablePgGridData), shown in a grid window, and each command called on that window as the
// view's command handler calls it: replace all over a column, copying every row (tab-separated
// and fixed width), Delete over a column (each with its undo), a search that finds nothing, and
// loading another table after them (which frees the model's undo history). Then the undo
// history of a replace all over 300,000 rows, one in 30 with a 300-character value: freeing it,
// and a single edit after its undo. Resident sizes are read from /proc/self/statm.
//
// Usage: grid_commands_bench [connection string]   (default: $QUORVIN_TEST_PG; offscreen)
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <libpq-fe.h>
#include <string>

#include "bench/common/bench_login.h"
#include "bench/common/bench_util.h"
#include "bench/common/bench_window.h"
#include "grid/CGridCtrl.h"
#include "pgclient/pg_client.h"
#include "platform/window/seams.h"
#include "platform/window/window.h"
#include "tableedit/CEditablePgGridData.h"

namespace {

using qvbench::Done;
using qvbench::Exec;
using qvbench::Now;

// A table fetched as the program fetches it: its columns and then its key column again.
struct Fetched {
    PgDataset* data = nullptr;
    PgDataset* keys = nullptr;
};

Fetched Fetch(PgSession* s, const char16_t* select, const char16_t* keyName) {
    WCHAR msg[PG_MESSAGE_CAPACITY];
    Fetched f;
    f.data = pg_create_dataset(s, select, msg);
    f.keys = pg_create_dataset(
        s, (u"select '" + std::u16string(keyName) + u"'::name as attname").c_str(), msg);
    if (!f.data || !f.keys)
        std::fprintf(stderr, "%s\n", Utf16ToUtf8(msg).c_str());
    return f;
}

void Row(const char* what, double seconds, const char* note = "") {
    std::printf("%-44s %9.0f ms  %5ld MiB  %s\n", what, seconds * 1e3, qvbench::ResidentKiB() / 1024, note);
    std::fflush(stdout);
}

bool MakeLongTable(PGconn* c) {
    return Exec(c, "drop table if exists bench_long") &&
           Exec(c, "create table bench_long (id int primary key, v text)") &&
           Exec(c, "insert into bench_long select g, case when g % 30 = 0 then repeat('x', 300) "
                   "else 'v' || g end from generate_series(1, 300000) g") &&
           Exec(c, "analyze bench_long");
}

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    SetMessageBoxHook([](HWND, const CString&, const CString&, UINT) { return IDOK; });
    const std::string conn =
        qvbench::BenchDatabase(argc, argv, "grid_commands_bench", "qv_open_bench");
    if (conn.empty())
        return 2;
    {
        PGconn* c = PQconnectdb(conn.c_str());
        bool ok = PQstatus(c) == CONNECTION_OK && qvbench::EnsureBenchRows(c, 1000000) &&
                  MakeLongTable(c);
        PQfinish(c);
        if (!ok)
            return 1;
    }
    PgSession* session = qvbench::LayerLogin(conn);
    if (!session)
        return 1;
    std::printf("%-44s %12s  %9s\n", "command (1,000,000 rows x 9 columns)", "time", "resident");
    const char16_t* select = u"select a.id, a.qty, a.amount, a.price, a.name, a.note, a.created, "
                             u"a.active, a.remark, a.id \nfrom \"public\".\"bench_rows\" a \n"
                             u"order by id";
    double t0 = Now();
    Fetched rows = Fetch(session, select, u"id");
    if (!rows.data)
        return 1;
    CEditablePgGridData model;
    model.SetPgResult(session, rows.data, rows.keys, u"public", u"\"public\".\"bench_rows\"",
                      select, 0);
    qvbench::BenchParentWnd parent;
    CGridCtrl grid;
    grid.SetGridStyle(GCS_COLHEADER | GCS_ROWHEADER | GCS_ROWHEADERSELECT, FALSE);
    grid.Create(nullptr, u"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL,
                CRect(0, 0, 1200, 800), &parent, 1);
    grid.SetGridData(&model);
    Row("fetch and show", Done(t0));
    const long shownMiB = qvbench::ResidentKiB() / 1024;

    const int nameCol = 4;
    int count = 0;
    grid.SelectColumn(nameCol);
    t0 = Now();
    grid.ReplaceAllCells(u"テスト", u"試験", TRUE, TRUE, FALSE, TRUE, &count);
    Row("replace all over a column (name)", Done(t0), (std::to_string(count) + " cells").c_str());
    t0 = Now();
    grid.UndoEdit();
    Row("  its undo", Done(t0));

    grid.SelectAll();
    t0 = Now();
    grid.CopyGridText(GRID_COPY_TAB, 0);
    Row("copy all rows, tab-separated", Done(t0));
    t0 = Now();
    grid.CopyGridText(GRID_COPY_FIXED, 0);
    Row("copy all rows, fixed width", Done(t0));
    if (OpenClipboard(grid.m_hWnd)) { // the text leaves before the next command
        EmptyClipboard();
        CloseClipboard();
    }

    grid.SelectColumn(nameCol);
    t0 = Now();
    grid.ClearCells();
    Row("Delete over a column (name)", Done(t0));
    t0 = Now();
    grid.UndoEdit();
    Row("  its undo", Done(t0));

    grid.MoveCursor(CPoint(0, 0), TRUE, FALSE);
    int wrapped = 0;
    t0 = Now();
    grid.SearchNext(u"見つからない", TRUE, TRUE, FALSE, &wrapped);
    Row("a search that finds nothing", Done(t0));

    // The edits of a replace all, then a new table in its place (the history is freed).
    grid.SelectColumn(nameCol);
    grid.ReplaceAllCells(u"テスト", u"試験", TRUE, TRUE, FALSE, TRUE, &count);
    const char16_t* longSelect =
        u"select a.id, a.v, a.id \nfrom \"public\".\"bench_long\" a \norder by id";
    Fetched longRows = Fetch(session, longSelect, u"id");
    t0 = Now();
    model.SetPgResult(session, longRows.data, longRows.keys, u"public",
                      u"\"public\".\"bench_long\"", longSelect, 0);
    grid.SetGridData(&model);
    pg_free_dataset(rows.data);
    pg_free_dataset(rows.keys);
    Row("load another table after a replace all", Done(t0),
        ("shown before: " + std::to_string(shownMiB) + " MiB").c_str());

    std::printf("\n%-44s %12s  %9s\n", "undo history (300,000 rows, 1 in 30 long)", "time",
                "resident");
    grid.SelectColumn(1);
    t0 = Now();
    grid.ReplaceAllCells(u"^", u"z", TRUE, TRUE, TRUE, TRUE, &count);
    Row("replace all over the column", Done(t0), (std::to_string(count) + " cells").c_str());
    t0 = Now();
    grid.UndoEdit();
    Row("  its undo", Done(t0));
    t0 = Now();
    grid.SetCellText(0, 1, u"one edit", 8);
    Row("one edit after the undo (frees the step)", Done(t0));
    grid.UndoEdit();
    grid.ReplaceAllCells(u"^", u"z", TRUE, TRUE, TRUE, TRUE, &count);
    t0 = Now();
    model.SetPgResult(nullptr, nullptr, nullptr, u"", u"", u"", 0);
    grid.SetGridData(&model);
    Row("freeing its undo history (new table, quit)", Done(t0));
    pg_free_dataset(longRows.data);
    pg_free_dataset(longRows.keys);
    grid.DestroyWindow();
    pg_logout(session);
    return 0;
}
