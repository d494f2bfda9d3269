// Times the document commands of a long session on bench_rows (1,000,000 rows x 9 columns) the
// way the program runs them: the rows fetched from the server into the document, shown by the
// table view, and each command given to the document or the view as the menu gives it:
// transposing and turning back; Delete over one column (and its undo) and over the whole table,
// with the resident bytes each emptied cell costs; and closing the document with those edits, or
// those of a replace all over a column, pending (the question answered Yes, the view and the
// document destroyed). Resident sizes are read from /proc/self/statm.
//
// Usage: document_commands_bench [connection string]   (default: $QUORVIN_TEST_PG; offscreen)
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/common/bench_login.h"
#include "bench/common/bench_util.h"
#include "bench/common/bench_window.h"
#include "grid/CGridCtrl.h"
#include "pgclient/pg_client.h"
#include "platform/framework/frameconst.h"
#include "platform/window/seams.h"
#include "platform/window/window.h"
#include "tableedit/AppSettings.h"
#include "tableedit/CQuorvinDoc.h"
#include "tableedit/CQuorvinView.h"
#include "tableedit/DocumentGlobals.h"

namespace {

using qvbench::Now;
using qvbench::ResidentKiB;

// The command's repaint and notifications are part of it: three passes over the waiting events
// before the clock stops.
double Done(double t0) { return qvbench::Done(t0, 3); }

void Row(const char* what, double seconds, const std::string& note = "") {
    std::printf("%-44s %9.0f ms  %5ld MiB  %s\n", what, seconds * 1e3, ResidentKiB() / 1024,
                note.c_str());
    std::fflush(stdout);
}

// A new document over a fresh fetch of bench_rows, shown by a table view in parent.
struct Shown {
    CQuorvinDoc* doc = nullptr;
    CQuorvinView* view = nullptr;
};

Shown Open(PgSession* s, CWnd& parent) {
    const char16_t* select = u"select a.id, a.qty, a.amount, a.price, a.name, a.note, a.created, "
                             u"a.active, a.remark, a.id \nfrom \"public\".\"bench_rows\" a \n"
                             u"order by id";
    WCHAR msg[PG_MESSAGE_CAPACITY];
    PgDataset* data = pg_create_dataset(s, select, msg);
    PgDataset* keys = pg_create_dataset(s, u"select 'id'::name as attname", msg);
    if (!data || !keys) {
        std::fprintf(stderr, "%s\n", Utf16ToUtf8(msg).c_str());
        return {};
    }
    Shown shown;
    shown.doc = new CQuorvinDoc;   // deletes itself when closed
    shown.view = new CQuorvinView; // deletes itself with its window
    shown.doc->AddView(shown.view);
    shown.view->Create(nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 1200, 800), &parent,
                       AFX_IDW_PANE_FIRST);
    shown.view->OnInitialUpdate();
    shown.doc->SetQuery(data, keys, u"public", u"\"public\".\"bench_rows\"", u"", 1);
    Done(0);
    return shown;
}

// Closes the document as the frame's close does: the question (answered Yes), then the view's
// window goes, and with the last view the document closes and deletes itself.
void Close(Shown& shown) {
    shown.doc->SaveModified();
    shown.view->DestroyWindow();
    shown = {};
}

void Transpose(Shown& shown) {
    double t0 = Now();
    shown.doc->OnSwapRowCol();
    Row("transpose", Done(t0));
    t0 = Now();
    shown.doc->OnSwapRowCol();
    Row("  and back", Done(t0));
}

// Empties the selection with Delete; the resident growth per emptied cell.
void Delete(Shown& shown, const char* what, long long cells) {
    CGridCtrl& grid = shown.view->GetGridCtrl();
    const long before = ResidentKiB();
    double t0 = Now();
    grid.ClearCells();
    double t = Done(t0);
    const long after = ResidentKiB();
    char note[64];
    std::snprintf(note, sizeof note, "%.1f bytes a cell", (after - before) * 1024.0 / cells);
    Row(what, t, note);
}

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    SetMessageBoxHook([](HWND, const CString&, const CString&, UINT) { return IDYES; });
    const std::string conn =
        qvbench::BenchDatabase(argc, argv, "document_commands_bench", "qv_open_bench");
    if (conn.empty())
        return 2;
    if (!qvbench::EnsureBenchRows(conn, 1000000))
        return 1;
    g_connection = qvbench::LayerLogin(conn);
    if (!g_connection)
        return 1;
    g_settings.DATA_LOCK = 0;
    qvbench::BenchParentWnd parent;
    std::printf("%-44s %12s  %9s\n", "command (1,000,000 rows x 9 columns)", "time", "resident");

    Shown shown = Open(g_connection, parent);
    if (!shown.doc)
        return 1;
    Row("fetch and show", 0);
    Transpose(shown);
    double t0 = Now();
    Close(shown);
    Row("close without edits", Done(t0));

    shown = Open(g_connection, parent);
    if (!shown.doc)
        return 1;
    shown.view->GetGridCtrl().SelectColumn(4);
    Delete(shown, "Delete over a column (name)", 1000000);
    t0 = Now();
    shown.view->GetGridCtrl().UndoEdit();
    Row("  its undo", Done(t0));
    Close(shown);

    // Each Delete on a fresh table, so that its bytes are its own and not blocks freed before.
    shown = Open(g_connection, parent);
    if (!shown.doc)
        return 1;
    shown.view->GetGridCtrl().SelectAll();
    Delete(shown, "Delete over the whole table", 9000000);
    shown.view->GetGridCtrl().SelectColumn(4);
    Transpose(shown);
    t0 = Now();
    Close(shown);
    Row("close after the Delete (answered Yes)", Done(t0));

    // Closing after a replace all over a column: a million edits of their own to free.
    shown = Open(g_connection, parent);
    if (!shown.doc)
        return 1;
    shown.view->GetGridCtrl().SelectColumn(4);
    int count = 0;
    t0 = Now();
    shown.view->GetGridCtrl().ReplaceAllCells(u"テスト", u"試験", TRUE, TRUE, FALSE, TRUE, &count);
    Row("replace all over a column (name)", Done(t0), std::to_string(count) + " cells");
    t0 = Now();
    Close(shown);
    Row("close after it (answered Yes)", Done(t0));

    pg_logout(g_connection);
    g_connection = nullptr;
    return 0;
}
