// Times the commands a user gives to the table view on bench_rows (1,000,000 rows x 9 columns)
// through the path the program takes: the document selects the table (the query runs on the
// query worker into the table's own model), the view's grid window shows it, and each command
// goes to the view as the menu, the keys or the find dialogs send it: Select All with the status
// bar's statistics (each calc type), the filter (a plain text and a regular expression on a
// text column, a regular expression on a number column, one that keeps most rows), a search
// that finds nothing (forwards and backwards, wrapping over every cell), and the filter taken
// off again. The window's repaint is part of each.
//
// Usage: view_commands_bench [connection string] [rounds] [select|filter|search]
//        (default: $QUORVIN_TEST_PG, 1 round, all three groups; one group for a profiler)
#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/common/bench_login.h"
#include "bench/common/bench_util.h"
#include "bench/common/bench_window.h"
#include "grid/CGridData_Filter.h"
#include "platform/framework/CView.h"
#include "platform/framework/frameconst.h"
#include "platform/window/seams.h"
#include "platform/window/window.h"
#include "res/ResDialogs.h"
#include "res/resource_commands.h"
#include "res/resource_frame.h"
#include "tableedit/AppSettings.h"
#include "tableedit/CQuorvinDoc.h"
#include "tableedit/CQuorvinView.h"
#include "tableedit/DocumentGlobals.h"
#include "tableedit/query_worker.h"

namespace {

using qvbench::Done;
using qvbench::Median;
using qvbench::Now;

const std::vector<CString> kColumns = {u"id",   u"qty",     u"amount", u"price", u"name",
                                       u"note", u"created", u"active", u"remark"};

// The table-selection dialog's part: the query of bench_rows with all its columns.
INT_PTR BenchTableDialog(CWnd*, TableSelectRequest& request) {
    QueryChoice choice;
    choice.tableText = CString(u"\"public\".\"bench_rows\"");
    choice.schema = CString(u"public");
    choice.tableName = CString(u"bench_rows");
    choice.alias = request.alias;
    choice.where = CString(u"order by id");
    choice.columns = kColumns;
    WCHAR error[PG_MESSAGE_CAPACITY] = {};
    if (RunQuery(nullptr, request.session, choice, error, &request.data, &request.keys,
                 &request.statement) != 0) {
        std::fprintf(stderr, "%s\n", Utf16ToUtf8(error).c_str());
        return IDCANCEL;
    }
    request.table = choice.tableText;
    request.alias = choice.alias;
    request.where = choice.where;
    request.columns = kColumns;
    request.owner = CString(u"postgres");
    return IDOK;
}

void Row(const char* what, const std::vector<double>& seconds, const std::string& note = "") {
    std::printf("%-52s %9.0f ms  %s\n", what, Median(seconds) * 1e3, note.c_str());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    RegisterDialogTemplates(AllDialogTemplates());
    SetMessageBoxHook([](HWND, const CString& text, const CString&, UINT) {
        std::fprintf(stderr, "message: %s\n", text.ToUtf8().c_str());
        return IDOK;
    });
    SetBeepHook([](UINT) {});
    const std::string conn =
        qvbench::BenchDatabase(argc, argv, "view_commands_bench", "qv_open_bench");
    if (conn.empty())
        return 2;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
    const std::string only = argc > 3 ? argv[3] : "";
    auto runs = [&](const char* group) { return only.empty() || only == group; };
    if (!qvbench::EnsureBenchRows(conn, 1000000))
        return 1;
    g_connection = qvbench::LayerLogin(conn);
    WCHAR msg[PG_MESSAGE_CAPACITY];
    if (!g_connection || pg_trans_start(g_connection, msg) != RC_OK)
        return 1;
    g_settings.DATA_LOCK = 0;
    g_settings.ADJUST_COL_WIDTH = 0;
    SetTableSelectDialog(&BenchTableDialog);

    auto* doc = new CQuorvinDoc;
    doc->m_bAutoDelete = FALSE;
    qvbench::BenchParentWnd parent;
    auto* view = new CQuorvinView; // deletes itself with its window
    doc->AddView(view);
    view->Create(nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 1200, 800), &parent,
                 AFX_IDW_PANE_FIRST);
    view->OnInitialUpdate();
    CGridCtrl& grid = view->GetGridCtrl();

    std::printf("%-52s %12s   (median of %d)\n", "command (1,000,000 rows x 9 columns)", "time",
                rounds);
    double t0 = Now();
    if (doc->SelectTable(0, nullptr) != 0 || !doc->HasTable())
        return 1;
    Row("select the table and show it", {Done(t0)});

    auto command = [&](UINT id) { view->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr); };
    auto clearSelection = [&] {
        grid.ClearSelection(TRUE);
        grid.SetCursorCell(0, 0);
        QCoreApplication::processEvents();
    };

    static const char* const kCalc[] = {"sum", "average", "maximum", "minimum", "row count"};
    for (int type = 0; type < 5 && runs("select"); type++) {
        g_settings.GRID_CALC_TYPE = type;
        std::vector<double> times;
        for (int i = 0; i < rounds; i++) {
            clearSelection();
            t0 = Now();
            command(ID_EDIT_SELECT_ALL);
            times.push_back(Done(t0));
        }
        Row((std::string("Select All, statistics: ") + kCalc[type]).c_str(), times,
            g_selectionSummaryText.ToUtf8());
    }
    g_settings.GRID_CALC_TYPE = 0;
    clearSelection();

    struct Filter {
        const char* what;
        int col;
        const char16_t* pattern;
        int regex;
    };
    const Filter filters[] = {
        {"filter: plain text on the name column", 4, u"名12", 0},
        {"filter: 5テスト$ on the name column", 4, u"5テスト$", 1},
        {"filter: 5$ on the qty column", 1, u"5$", 1},
        {"filter: . on the note column (every row)", 5, u".", 1},
    };
    SearchCondition& cond = view->GetSearchCondition();
    for (const Filter& f : filters) {
        if (!runs("filter"))
            break;
        std::vector<double> on, off;
        int shown = 0;
        for (int i = 0; i < rounds; i++) {
            cond.searchText = CString(f.pattern);
            cond.regex = f.regex;
            cond.matchCase = 0;
            cond.matchWidth = 0;
            t0 = Now();
            if (view->SendMessage(WM_VIEW_APPLY_FILTER, WPARAM(f.col), 0) != 0)
                return 1;
            on.push_back(Done(t0));
            shown = doc->GetCurrentGridData()->GetRowCount();
            t0 = Now();
            view->SendMessage(WM_VIEW_CLEAR_FILTER, 0, 0);
            off.push_back(Done(t0));
        }
        Row(f.what, on, std::to_string(shown) + " rows shown");
        Row("  the filter off again", off);
    }

    for (int direction : {1, -1}) {
        if (!runs("search"))
            break;
        std::vector<double> times;
        for (int i = 0; i < rounds; i++) {
            clearSelection();
            cond.searchText = CString(u"見つからない");
            cond.regex = 0;
            cond.direction = direction;
            t0 = Now();
            view->SendMessage(WM_VIEW_SEARCH, 0, 0);
            times.push_back(Done(t0));
        }
        Row(direction == 1 ? "a search that finds nothing, forwards"
                           : "a search that finds nothing, backwards",
            times);
    }

    view->DestroyWindow(); // the view leaves the document as it goes
    delete doc;
    pg_logout(g_connection);
    g_connection = nullptr;
    return 0;
}
