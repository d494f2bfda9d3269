// The table-selection dialog against the test server: lists, filter, chosen columns, OK and its
// query, run-at-once mode, search-condition files, layout and the stored size.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/CSQLStrToken.h"
#include "pgclient/pg_client.h"
#include "platform/controls/commdlg.h"
#include "platform/framework/CWinApp.h"
#include "platform/window/CDC.h"
#include "platform/window/seams.h"
#include "res/resource_tablelist.h"
#include "tableedit/CCancelDlg.h"
#include "tableedit/CTableListDlg.h"
#include "tests/support/dialog_fit.h"
#include "tests/support/file_limit.h"
#include "tests/support/pg_fixture.h"
#include "textutil/CStrToken.h"

namespace {

const char kDatabase[] = "qv_tsel_test";
const char kOtherOwner[] = "qv_tsel_other";
// A stored size just above the smallest the dialog takes from the profile: it opens at the
// size its controls need.
constexpr int kMinStoredWidth = 201;
// How far a dialog's centre may be from where it is meant to be: the window manager's frame
// around it (a caption and edges, 26 pixels high as the system metrics tell it) is what is
// centred and kept inside the work area.
constexpr int kFrameSlack = 32;

const char kSchemaSql[] = R"sql(
create schema ts;
create domain ts."LONG RAW" as bytea;
create table ts.orders (id int primary key, customer text not null, amount numeric(10,2),
    qty numeric(8), note varchar(20), free numeric, neg numeric(5,-2));
comment on column ts.orders.customer is 'who';
insert into ts.orders values (1, 'a', 1.5, 1, 'x', 1, 100), (2, 'b', 2.5, 2, 'y', 2, 200),
    (3, 'c', 3.5, 3, 'z', 3, 300);
create table ts."Order_lines" (a int, b int, primary key (a, b));
create view ts.ordinal_view as select id from ts.orders;
create table ts.items (k int primary key, v text);
insert into ts.items values (1, 'one');
create table ts.raw (k int primary key, r ts."LONG RAW");
do $$ begin
  if not exists (select 1 from pg_roles where rolname = 'qv_tsel_other') then
    create role qv_tsel_other login;
  end if;
end $$;
create table ts.other_t (k int primary key, w text);
alter table ts.other_t owner to qv_tsel_other;
)sql";

struct Box {
    std::string text, caption;
};

std::string U8(const CString& s) {
    return s.ToUtf8();
}

std::vector<std::string> ListColumn(const CListCtrl& list, int sub = 0) {
    std::vector<std::string> out;
    for (int i = 0; i < list.GetItemCount(); ++i)
        out.push_back(U8(list.GetItemText(i, sub)));
    return out;
}

std::vector<std::string> Selected(const CListCtrl& list) {
    std::vector<std::string> out;
    for (int i = list.GetNextItem(-1, LVNI_SELECTED); i >= 0;
         i = list.GetNextItem(i, LVNI_SELECTED))
        out.push_back(U8(list.GetItemText(i, 0)));
    return out;
}

std::vector<std::string> Names(const std::vector<CString>& v) {
    std::vector<std::string> out;
    for (const CString& s : v)
        out.push_back(U8(s));
    return out;
}

int FindRow(const CListCtrl& list, const char* name) {
    for (int i = 0; i < list.GetItemCount(); ++i)
        if (U8(list.GetItemText(i, 0)) == name)
            return i;
    return -1;
}

// Writes a file's bytes as they are; false when it cannot be written.
bool WriteBytes(const std::string& path, const std::string& bytes) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool written = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return fclose(f) == 0 && written;
}

void Click(CTableListDlg& dlg, int id) {
    CWnd* w = dlg.GetDlgItem(id);
    ASSERT_NE(w, nullptr) << "no control " << id;
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(w->m_hWnd));
}

bool Enabled(CTableListDlg& dlg, int id) {
    CWnd* w = dlg.GetDlgItem(id);
    return w && w->IsWindowEnabled();
}

void SelectRow(CListCtrl& list, int row, bool on = true) {
    list.SetItemState(row, on ? LVIS_SELECTED : 0u, LVIS_SELECTED);
}

void ChooseOwner(CTableListDlg& dlg, const char* owner) {
    int index = dlg.m_ownerBox.FindStringExact(-1, CString::FromUtf8(owner));
    ASSERT_GE(index, 0) << owner;
    dlg.m_ownerBox.SetCurSel(index);
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TL_OWNER, CBN_SELCHANGE),
                    reinterpret_cast<LPARAM>(dlg.m_ownerBox.m_hWnd));
}

void Move(CTableListDlg& dlg, int delta) {
    NMUPDOWN nm{};
    nm.hdr.hwndFrom = dlg.m_moveButton.m_hWnd;
    nm.hdr.idFrom = IDC_TL_MOVE;
    nm.hdr.code = UDN_DELTAPOS;
    nm.iDelta = delta;
    dlg.SendMessage(WM_NOTIFY, IDC_TL_MOVE, reinterpret_cast<LPARAM>(&nm));
}

CRect ClientRectOf(CTableListDlg& dlg, int id) {
    CRect rc;
    CWnd* w = id == IDC_TL_WHERE ? &dlg.m_whereEdit : dlg.GetDlgItem(id);
    w->GetWindowRect(&rc);
    dlg.ScreenToClient(&rc);
    return rc;
}

} // namespace

class TableSelectTest : public PgTestFixture {
protected:
    static void SetUpTestSuite() {
        WCHAR msg[PG_MESSAGE_CAPACITY];
        if (pg_init_library(msg) != RC_OK || QvTestConnString().empty())
            return;
        s_conn = QvTestFreshDatabase(kDatabase);
        if (!s_conn.empty()) {
            std::string err = QvTestExec(kSchemaSql, nullptr, s_conn);
            if (!err.empty()) {
                ADD_FAILURE() << err;
                s_conn.clear();
            }
        }
    }

    void SetUp() override {
        PgTestFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_FALSE(s_conn.empty()) << "the test database could not be made";
        ASSERT_TRUE(m_home.isValid());
        qputenv("XDG_CONFIG_HOME", m_home.path().toUtf8());
        m_app.SetRegistryKey(u"VANTEK\\POSTGRESQL");
        WCHAR msg[PG_MESSAGE_CAPACITY];
        m_session = pg_login(CString::FromUtf8(s_conn), msg);
        ASSERT_NE(m_session, nullptr) << U8(CString(msg));
        ASSERT_EQ(pg_trans_start(m_session, msg), RC_OK);
        m_user = U8(CString(pg_session_user(m_session)));
        SetMessageBoxHook([this](HWND, const CString& text, const CString& caption, UINT) {
            m_boxes.push_back(Box{U8(text), U8(caption)});
            return caption == u"確認" ? m_confirmAnswer : IDOK;
        });
        SetFileDialogHook([this](const FileDialogRequest& request, CString& path) {
            m_fileRequests.push_back(request);
            path = m_nextPath;
            return m_nextPath.IsEmpty() ? FALSE : TRUE;
        });
    }

    void TearDown() override {
        SetMessageBoxHook(nullptr);
        SetFileDialogHook(nullptr);
        for (PgDataset* d : m_records)
            pg_free_dataset(d);
        pg_logout(m_session);
    }

    // A dialog as the document fills it: the orders table with two of its columns.
    void Prepare(CTableListDlg& dlg) {
        dlg.m_session = m_session;
        dlg.m_owner = CString::FromUtf8(m_user);
        dlg.m_tableText = u"\"ts\".\"orders\"";
        dlg.m_columns = {CString(u"amount"), CString(u"id")};
        dlg.m_token = &m_token;
    }

    // Runs the dialog; action runs inside its modal loop. The records of an IDOK are freed later.
    INT_PTR Run(CTableListDlg& dlg, std::function<void()> action) {
        bool ran = false;
        // The action runs once the dialog is up and waits for the user: its initialisation
        // reads the catalog under progress dialogs of its own, whose loops come first. The
        // timer belongs to this call.
        QTimer ready;
        QObject::connect(&ready, &QTimer::timeout, &ready, [&] {
            if (!dlg.m_hWnd || !dlg.IsWindowVisible() ||
                QApplication::activeModalWidget() != dlg.GetWidget())
                return;
            ready.stop();
            ran = true;
            action();
        });
        if (action)
            ready.start(5);
        INT_PTR result = dlg.DoModal();
        if (action) {
            EXPECT_TRUE(ran) << "the dialog ended before the test acted";
        }
        m_records.push_back(dlg.m_data);
        m_records.push_back(dlg.m_keys);
        return result;
    }

    std::vector<std::string> Rows(const std::string& sql) {
        std::vector<std::string> rows;
        EXPECT_EQ(QvTestExec(sql, &rows, s_conn), "") << sql;
        return rows;
    }

    std::string TempPath(const char* name) { return m_home.filePath(name).toStdString(); }
    // A condition file of the orders table's id with the WHERE text given.
    CString OrdersFileWithWhere(const char* name, const std::string& where) {
        const std::string path = TempPath(name);
        EXPECT_TRUE(WriteBytes(path, "x\r\n--- DO NOT EDIT THIS FILE ---\r\n[OWNER_NAME]\r\n" +
                                         m_user +
                                         "\r\n[TABLE_NAME]\r\n\"ts\".\"orders\"\r\n"
                                         "[COLUMN_NAME]\r\nid\r\n[WHERE]\r\n" +
                                         where + "\r\n"));
        return CString::FromUtf8(path);
    }

    static std::string s_conn;
    QTemporaryDir m_home;
    CWinApp m_app{u"quorvin"};
    PgSession* m_session = nullptr;
    std::string m_user;
    CSQLStrToken m_token; // the WHERE editor's tokenizer, as the program gives it
    std::vector<Box> m_boxes;
    int m_confirmAnswer = IDNO; // the answer to a question captioned "確認"
    std::vector<FileDialogRequest> m_fileRequests;
    CString m_nextPath;
    std::vector<PgDataset*> m_records;
};

std::string TableSelectTest::s_conn;

TEST_F(TableSelectTest, OpensOnTheOwnerTableAndKnownInputColumns) {
    CTableListDlg dlg;
    Prepare(dlg);
    dlg.m_columns = {CString(u"amount"), CString(u"gone"), CString(u"id")};
    dlg.m_where = u"where id > 1";
    INT_PTR result = Run(dlg, [&] {
        CString owner;
        dlg.m_ownerBox.GetLBText(dlg.m_ownerBox.GetCurSel(), owner);
        EXPECT_EQ(U8(owner), m_user);
        EXPECT_EQ(Selected(dlg.m_objectList), std::vector<std::string>{"orders"});
        // Only the login user's objects, ordered by name (names sort bytewise); the other owner's
        // table is not there.
        EXPECT_EQ(
            ListColumn(dlg.m_objectList),
            (std::vector<std::string>{"Order_lines", "items", "orders", "ordinal_view", "raw"}));
        EXPECT_EQ(ListColumn(dlg.m_objectList, 1),
                  (std::vector<std::string>{"table", "table", "table", "view", "table"}));
        EXPECT_EQ(ListColumn(dlg.m_objectList, 2)[0], "ts");
        EXPECT_EQ(ListColumn(dlg.m_columnList).size(), 7u);
        EXPECT_TRUE(Selected(dlg.m_columnList).empty());
        EXPECT_EQ(ListColumn(dlg.m_chosenList), (std::vector<std::string>{"amount", "id"}));
        EXPECT_EQ(U8(dlg.m_whereData.GetAllText()), "where id > 1");
        EXPECT_EQ(dlg.m_whereData.GetStrToken(), &m_token);
        EXPECT_TRUE(Enabled(dlg, IDOK));
        EXPECT_TRUE(Enabled(dlg, IDC_TL_SAVE));
        // The WHERE editor follows the chosen-columns list in the tab order.
        EXPECT_EQ(dlg.m_chosenList.GetWindow(GW_HWNDNEXT), &dlg.m_whereEdit);
        Click(dlg, IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(dlg.m_data, nullptr);
    EXPECT_EQ(Names(dlg.m_columns), (std::vector<std::string>{"amount", "gone", "id"}));
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(TableSelectTest, OkRunsTheChoiceAfterReleasingEarlierLocks) {
    WCHAR msg[PG_MESSAGE_CAPACITY];
    PgDataset* pid = pg_create_dataset(m_session, u"select pg_backend_pid()", msg);
    ASSERT_NE(pid, nullptr);
    std::string backend = U8(CString(pg_dataset_value(pid, 0, 0)));
    pg_free_dataset(pid);
    PgDataset* locked = pg_create_dataset(m_session, u"select * from ts.items for update", msg);
    ASSERT_NE(locked, nullptr);
    pg_free_dataset(locked);
    const std::string itemLocks = "select count(*) from pg_locks where pid = " + backend +
                                  " and relation = 'ts.items'::regclass";
    ASSERT_NE(Rows(itemLocks), std::vector<std::string>{"0"});

    CTableListDlg dlg;
    Prepare(dlg);
    dlg.m_where = u"where id > 1\norder by id";
    dlg.m_lock = 1;
    INT_PTR result = Run(dlg, [&] { Click(dlg, IDOK); });
    ASSERT_EQ(result, IDOK);
    EXPECT_TRUE(m_boxes.empty()) << m_boxes[0].text;
    EXPECT_EQ(U8(dlg.m_statement),
              "select a.\"amount\", a.\"id\", a.\"id\", a.xmin \nfrom \"ts\".\"orders\" a \n"
              "where id > 1\r\norder by id\n for update \n");
    EXPECT_EQ(U8(dlg.m_alias), "a");
    EXPECT_EQ(U8(dlg.m_owner), m_user);
    EXPECT_EQ(U8(dlg.m_tableText), "\"ts\".\"orders\"");
    EXPECT_EQ(Names(dlg.m_columns), (std::vector<std::string>{"amount", "id"}));
    ASSERT_NE(dlg.m_data, nullptr);
    EXPECT_EQ(pg_dataset_rows(dlg.m_data), 2);
    ASSERT_NE(dlg.m_keys, nullptr);
    EXPECT_EQ(U8(CString(pg_dataset_value(dlg.m_keys, 0, 0))), "id");
    // The value settings the server does not report, as the query ran under them.
    PgDataset* now = pg_create_dataset(m_session,
                                       u"select current_setting('extra_float_digits'), "
                                       u"current_setting('bytea_output'), "
                                       u"current_setting('lc_monetary')",
                                       msg);
    ASSERT_NE(now, nullptr);
    ASSERT_EQ(dlg.m_readSettings.size(), 3u);
    const char* names[] = {"extra_float_digits", "bytea_output", "lc_monetary"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(U8(dlg.m_readSettings[i].first), names[i]);
        EXPECT_EQ(dlg.m_readSettings[i].second, CString(pg_dataset_value(now, 0, i)));
    }
    pg_free_dataset(now);
    // The rollback before the query let go of the earlier rows; the new ones are locked.
    EXPECT_EQ(Rows(itemLocks), std::vector<std::string>{"0"});
    EXPECT_NE(Rows("select count(*) from pg_locks where pid = " + backend +
                   " and relation = 'ts.orders'::regclass"),
              std::vector<std::string>{"0"});
}

TEST_F(TableSelectTest, OkWithoutChosenColumnsTakesTheSelectedOnesOrIsDisabled) {
    CTableListDlg dlg;
    Prepare(dlg);
    dlg.m_columns.clear();
    INT_PTR result = Run(dlg, [&] {
        EXPECT_FALSE(Enabled(dlg, IDOK)) << "no column chosen or selected";
        EXPECT_FALSE(Enabled(dlg, IDC_TL_SAVE));
        EXPECT_FALSE(Enabled(dlg, IDC_TL_ADD));
        EXPECT_FALSE(Enabled(dlg, IDC_TL_CLEAR));
        SelectRow(dlg.m_columnList, FindRow(dlg.m_columnList, "note"));
        SelectRow(dlg.m_columnList, FindRow(dlg.m_columnList, "customer"));
        EXPECT_TRUE(Enabled(dlg, IDOK));
        EXPECT_TRUE(Enabled(dlg, IDC_TL_ADD));
        Click(dlg, IDOK);
    });
    ASSERT_EQ(result, IDOK);
    // List order, not the order of selecting.
    EXPECT_EQ(Names(dlg.m_columns), (std::vector<std::string>{"customer", "note"}));
    EXPECT_EQ(pg_dataset_rows(dlg.m_data), 3);
}

TEST_F(TableSelectTest, ColumnListShowsTypesLengthsAndNumbers) {
    struct Case {
        const char* type;
        const char* length;
        const char* shown;
    };
    // clang-format off
    const Case cases[] = {
        {"numeric", "655362",   "10,2"},  // numeric(10,2)
        {"numeric", "524288",   "8"},     // numeric(8)
        {"numeric", "-1",       "-1"},    // numeric without precision
        {"numeric", "329726",   "5,-2"},  // numeric(5,-2): the scale is signed
        {"varchar", "20",       "20"},
        {"int4",    "4",        "4"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.length);
        EXPECT_EQ(U8(CTableListDlg::FormatColumnLength(CString::FromUtf8(c.type),
                                                       CString::FromUtf8(c.length))),
                  c.shown);
    }
    CTableListDlg dlg;
    Prepare(dlg);
    Run(dlg, [&] {
        EXPECT_EQ(
            ListColumn(dlg.m_columnList),
            (std::vector<std::string>{"id", "customer", "amount", "qty", "note", "free", "neg"}));
        EXPECT_EQ(ListColumn(dlg.m_columnList, 1),
                  (std::vector<std::string>{"int4", "text", "numeric", "numeric", "varchar",
                                            "numeric", "numeric"}));
        EXPECT_EQ(ListColumn(dlg.m_columnList, 2),
                  (std::vector<std::string>{"4", "-1", "10,2", "8", "20", "-1", "5,-2"}));
        // "nullable": the key and the not-null column refuse NULL, the others take it.
        EXPECT_EQ(ListColumn(dlg.m_columnList, 3),
                  (std::vector<std::string>{"f", "f", "t", "t", "t", "t", "t"}));
        EXPECT_EQ(ListColumn(dlg.m_columnList, 4)[1], "who");
        EXPECT_EQ(ListColumn(dlg.m_columnList, 5),
                  (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7"}));
        Click(dlg, IDCANCEL);
    });
}

TEST_F(TableSelectTest, EveryListHeadingIsReadableInFull) {
    CTableListDlg dlg;
    Prepare(dlg);
    Run(dlg, [&] {
        for (CListCtrl* list : {&dlg.m_objectList, &dlg.m_columnList, &dlg.m_chosenList}) {
            auto* tree = qobject_cast<QTreeWidget*>(list->GetWidget());
            ASSERT_NE(tree, nullptr);
            QHeaderView* header = tree->header();
            QFontMetrics fm(header->font());
            int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
            for (int c = 0; c < list->GetColumnCount(); ++c) {
                QString heading = tree->headerItem()->text(c);
                SCOPED_TRACE(heading.toStdString());
                EXPECT_GE(list->GetColumnWidth(c), fm.horizontalAdvance(heading) + 2 * margin);
            }
        }
        // Columns wider than their headings keep their widths.
        EXPECT_EQ(dlg.m_objectList.GetColumnWidth(0), 200);
        EXPECT_EQ(dlg.m_columnList.GetColumnWidth(0), 120);
        Click(dlg, IDCANCEL);
    });
}

TEST_F(TableSelectTest, FilterMatchesNamesIgnoringCaseAndAnInvalidOneShowsAll) {
    CTableListDlg dlg;
    Prepare(dlg);
    Run(dlg, [&] {
        dlg.m_filterEdit.SetWindowText(u"^ord");
        EXPECT_EQ(dlg.m_filterValid, 1);
        EXPECT_EQ(ListColumn(dlg.m_objectList),
                  (std::vector<std::string>{"Order_lines", "orders", "ordinal_view"}));
        EXPECT_EQ(Selected(dlg.m_objectList), std::vector<std::string>{"orders"});

        dlg.m_filterEdit.SetWindowText(u"ord[");
        EXPECT_EQ(dlg.m_filterValid, 0);
        EXPECT_EQ(ListColumn(dlg.m_objectList).size(), 5u);
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        dc.SetTextColor(RGB(0, 0, 0));
        dlg.OnCtlColor(&dc, &dlg.m_filterEdit, CTLCOLOR_EDIT);
        EXPECT_EQ(dc.GetTextColor(), RGB(255, 0, 0));

        Click(dlg, IDC_TL_FILTER_CLEAR);
        EXPECT_EQ(dlg.m_filterValid, 1);
        dc.SetTextColor(RGB(0, 0, 0));
        dlg.OnCtlColor(&dc, &dlg.m_filterEdit, CTLCOLOR_EDIT);
        EXPECT_EQ(dc.GetTextColor(), RGB(0, 0, 0));
        Click(dlg, IDCANCEL);
    });
}

TEST_F(TableSelectTest, FilterRefillKeepsTheChosenColumnsOfTheSameTable) {
    CTableListDlg dlg;
    Prepare(dlg);
    Run(dlg, [&] {
        dlg.m_filterEdit.SetWindowText(u"or");
        dlg.m_filterEdit.SetWindowText(u"orde");
        EXPECT_EQ(Selected(dlg.m_objectList), std::vector<std::string>{"orders"});
        EXPECT_EQ(ListColumn(dlg.m_chosenList), (std::vector<std::string>{"amount", "id"}));
        // A filter that hides the table empties both column lists; OK goes off.
        dlg.m_filterEdit.SetWindowText(u"items");
        EXPECT_TRUE(Selected(dlg.m_objectList).empty());
        EXPECT_EQ(dlg.m_columnList.GetItemCount(), 0);
        EXPECT_EQ(dlg.m_chosenList.GetItemCount(), 0);
        EXPECT_FALSE(Enabled(dlg, IDOK));
        Click(dlg, IDCANCEL);
    });
}

TEST_F(TableSelectTest, ChoosingAnotherTableEmptiesChosenAndSelectsAllItsColumns) {
    CTableListDlg dlg;
    Prepare(dlg);
    INT_PTR result = Run(dlg, [&] {
        SelectRow(dlg.m_objectList, FindRow(dlg.m_objectList, "Order_lines"));
        EXPECT_EQ(Selected(dlg.m_objectList), std::vector<std::string>{"Order_lines"});
        EXPECT_EQ(ListColumn(dlg.m_columnList), (std::vector<std::string>{"a", "b"}));
        EXPECT_EQ(Selected(dlg.m_columnList), (std::vector<std::string>{"a", "b"}));
        EXPECT_EQ(dlg.m_chosenList.GetItemCount(), 0);
        Click(dlg, IDOK);
    });
    ASSERT_EQ(result, IDOK);
    EXPECT_EQ(U8(dlg.m_tableText), "\"ts\".\"Order_lines\"");
    // Both key columns follow the chosen ones, in index order, and the rows' version last.
    EXPECT_EQ(
        U8(dlg.m_statement),
        "select a.\"a\", a.\"b\", a.\"a\", a.\"b\", a.xmin \nfrom \"ts\".\"Order_lines\" a \n");
}

TEST_F(TableSelectTest, ChosenColumnsAreAddedRemovedAndMoved) {
    CTableListDlg dlg;
    Prepare(dlg);
    dlg.m_columns.clear();
    Run(dlg, [&] {
        Click(dlg, IDC_TL_ALL);
        EXPECT_EQ(Selected(dlg.m_columnList).size(), 7u);
        Click(dlg, IDC_TL_ADD);
        EXPECT_EQ(ListColumn(dlg.m_chosenList).size(), 7u);
        // Adding again selects the entries that are there instead of doubling them.
        Click(dlg, IDC_TL_ADD);
        EXPECT_EQ(ListColumn(dlg.m_chosenList).size(), 7u);
        EXPECT_FALSE(dlg.m_moveButton.IsWindowEnabled()) << "seven chosen entries selected";

        for (int i = 0; i < 7; ++i)
            SelectRow(dlg.m_chosenList, i, i == 2 || i == 4);
        Click(dlg, IDC_TL_DEL);
        EXPECT_EQ(ListColumn(dlg.m_chosenList),
                  (std::vector<std::string>{"id", "customer", "qty", "free", "neg"}));
        EXPECT_FALSE(Enabled(dlg, IDC_TL_DEL));

        SelectRow(dlg.m_chosenList, 1);
        EXPECT_TRUE(dlg.m_moveButton.IsWindowEnabled());
        Move(dlg, 1);
        Move(dlg, 1);
        EXPECT_EQ(ListColumn(dlg.m_chosenList),
                  (std::vector<std::string>{"id", "qty", "free", "customer", "neg"}));
        EXPECT_EQ(Selected(dlg.m_chosenList), std::vector<std::string>{"customer"});
        Move(dlg, -1);
        Move(dlg, -1);
        Move(dlg, -1);
        Move(dlg, -1); // at the top: nothing to exchange with
        EXPECT_EQ(ListColumn(dlg.m_chosenList),
                  (std::vector<std::string>{"customer", "id", "qty", "free", "neg"}));

        // A double click on the all-columns list adds its selection at the end.
        for (int i = 0; i < dlg.m_columnList.GetItemCount(); ++i)
            SelectRow(dlg.m_columnList, i, i == 2);
        NMITEMACTIVATE nm{};
        nm.hdr.hwndFrom = dlg.m_columnList.m_hWnd;
        nm.hdr.idFrom = IDC_TL_COLUMNS;
        nm.hdr.code = NM_DBLCLK;
        nm.iItem = 2;
        dlg.SendMessage(WM_NOTIFY, IDC_TL_COLUMNS, reinterpret_cast<LPARAM>(&nm));
        EXPECT_EQ(ListColumn(dlg.m_chosenList).back(), "amount");
        EXPECT_EQ(Selected(dlg.m_chosenList), std::vector<std::string>{"amount"});

        Click(dlg, IDC_TL_CLEAR);
        EXPECT_EQ(dlg.m_chosenList.GetItemCount(), 0);
        EXPECT_FALSE(Enabled(dlg, IDC_TL_CLEAR));
        Click(dlg, IDCANCEL);
    });
}

TEST_F(TableSelectTest, UnsupportedTypeOrFailingQueryKeepsTheDialogOpen) {
    CTableListDlg dlg;
    Prepare(dlg);
    dlg.m_tableText = u"\"ts\".\"raw\"";
    dlg.m_columns = {CString(u"k"), CString(u"r")};
    INT_PTR result = Run(dlg, [&] {
        Click(dlg, IDOK);
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0].text, "LONG RAWはサポートされていません");
        EXPECT_EQ(m_boxes[0].caption, "ERROR");
        EXPECT_TRUE(dlg.IsWindowVisible());

        SelectRow(dlg.m_objectList, FindRow(dlg.m_objectList, "items"));
        dlg.SetWhereText(u"where nosuch = 1");
        Click(dlg, IDOK);
        ASSERT_EQ(m_boxes.size(), 2u);
        EXPECT_EQ(m_boxes[1].caption, "ERROR");
        EXPECT_NE(m_boxes[1].text.find("nosuch"), std::string::npos) << m_boxes[1].text;
        EXPECT_TRUE(dlg.IsWindowVisible());
        EXPECT_EQ(dlg.m_data, nullptr);
        // The choice is still there for another try: OK took the selected columns.
        EXPECT_EQ(ListColumn(dlg.m_chosenList), (std::vector<std::string>{"k", "v"}));
        dlg.SetWhereText(u"where k = 1");
        Click(dlg, IDOK);
    });
    ASSERT_EQ(result, IDOK);
    EXPECT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(pg_dataset_rows(dlg.m_data), 1);
}

// A failed query used to leave the session "idle in transaction (aborted)": every later
// catalog query, the next dialog and the next save failed. OK's rollback also let the rows on
// show go, so another session could change them under the grid.
TEST_F(TableSelectTest, FailedQueryRollsBackAndLocksTheShownRowsAgain) {
    struct Row {
        const char* name;
        const char* table;
        const char16_t* where;
    };
    const Row rows[] = {
        {"a WHERE with an error", "items", u"where nosuch = 1"},
        {"a table without a key", "ordinal_view", u""},
    };
    const char16_t kShownRows[] = u"select a.\"k\" \nfrom \"ts\".\"items\" a \n\n for update \n";
    const std::string lockedElsewhere = "select k from ts.items for update nowait";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_boxes.clear();
        WCHAR msg[PG_MESSAGE_CAPACITY];
        ASSERT_EQ(pg_rollback(m_session, msg), RC_OK);
        PgDataset* shown = pg_create_dataset(m_session, kShownRows, msg);
        ASSERT_NE(shown, nullptr);
        pg_free_dataset(shown);
        ASSERT_NE(QvTestExec(lockedElsewhere, nullptr, s_conn), "")
            << "the rows on show are locked";

        CTableListDlg dlg;
        Prepare(dlg);
        dlg.m_relockStatement = kShownRows;
        bool failedOnce = false;
        INT_PTR result = Run(dlg, [&] {
            SelectRow(dlg.m_objectList, FindRow(dlg.m_objectList, row.table));
            dlg.SetWhereText(row.where);
            Click(dlg, IDOK);
            failedOnce = m_boxes.size() == 1 && m_boxes[0].caption == "ERROR";
            EXPECT_FALSE(pg_transaction_failed(m_session)) << "the failure was rolled back";
            // The catalog works again: another table's columns load without a message.
            SelectRow(dlg.m_objectList, FindRow(dlg.m_objectList, "items"), false);
            SelectRow(dlg.m_objectList, FindRow(dlg.m_objectList, "orders"));
            EXPECT_EQ(ListColumn(dlg.m_columnList).size(), 7u);
            Click(dlg, IDCANCEL);
        });
        EXPECT_EQ(result, IDCANCEL);
        EXPECT_TRUE(failedOnce);
        EXPECT_EQ(m_boxes.size(), 1u) << m_boxes.back().text;
        EXPECT_EQ(dlg.m_locksLost, 0);
        EXPECT_NE(QvTestExec(lockedElsewhere, nullptr, s_conn), "")
            << "the rows on show are locked again";
        EXPECT_EQ(pg_exec_sql(m_session, u"select 1", msg), RC_OK) << U8(CString(msg));
    }
}

// A cancel confirmed after the SELECT ... FOR UPDATE had finished on the server showed
// "キャンセルされました。" and left every row of the table locked until the next choice: only a
// failed transaction was rolled back. A query not shown now takes its locks with it, and the
// rows on show are locked again.
TEST_F(TableSelectTest, ACancelConfirmedAfterTheLockingQueryFinishedLetsItsLocksGo) {
    WCHAR msg[PG_MESSAGE_CAPACITY];
    PgDataset* pid = pg_create_dataset(m_session, u"select pg_backend_pid()", msg);
    ASSERT_NE(pid, nullptr);
    const std::string backend = U8(CString(pg_dataset_value(pid, 0, 0)));
    pg_free_dataset(pid);
    const char16_t kShownRows[] = u"select a.\"k\" \nfrom \"ts\".\"items\" a \n\n for update \n";
    ASSERT_EQ(pg_rollback(m_session, msg), RC_OK);
    PgDataset* shown = pg_create_dataset(m_session, kShownRows, msg);
    ASSERT_NE(shown, nullptr);
    pg_free_dataset(shown);
    const std::string activity = "select state from pg_stat_activity where pid = " + backend;
    auto waitForState = [&](const char* state) {
        for (int i = 0; i < 1000 && Rows(activity) != std::vector<std::string>{state}; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return Rows(activity) == std::vector<std::string>{state};
    };
    // The question is answered Yes only once the query is done on the server.
    bool answeredAfterTheEnd = false;
    bool freeWhileTold = false; // the rows are let go before the user reads the message
    SetMessageBoxHook([&](HWND, const CString& text, const CString& caption, UINT type) {
        m_boxes.push_back(Box{U8(text), U8(caption)});
        if (!(type & MB_YESNO)) {
            freeWhileTold =
                QvTestExec("select id from ts.orders for update nowait", nullptr, s_conn).empty();
            return IDOK;
        }
        answeredAfterTheEnd = waitForState("idle in transaction");
        return IDYES;
    });
    CTableListDlg dlg;
    QTimer person; // presses Cancel in the progress dialog of the table's query
    bool pressed = false;
    QObject::connect(&person, &QTimer::timeout, &person, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* progress = dynamic_cast<CCancelDlg*>(CWnd::FromWidget(w));
            if (pressed || !progress || !w->isVisible() ||
                Rows(activity) != std::vector<std::string>{"active"})
                continue;
            pressed = true;
            progress->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            return;
        }
    });
    Prepare(dlg);
    dlg.m_relockStatement = kShownRows;
    dlg.m_lock = 1;
    dlg.m_where = u"where pg_sleep(1) is not null";
    INT_PTR result = Run(dlg, [&] {
        person.start(20);
        Click(dlg, IDOK);
        person.stop();
        Click(dlg, IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(pressed);
    EXPECT_TRUE(answeredAfterTheEnd) << "the cancel came after the query had finished";
    ASSERT_GE(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[0].text, "キャンセルしますか？");
    EXPECT_EQ(m_boxes[1].text, "キャンセルされました。");
    EXPECT_TRUE(freeWhileTold) << "the cancelled query's locks were held under its message";
    EXPECT_EQ(QvTestExec("select id from ts.orders for update nowait", nullptr, s_conn), "")
        << "the cancelled query's rows are not locked";
    EXPECT_NE(QvTestExec("select k from ts.items for update nowait", nullptr, s_conn), "")
        << "the rows on show are locked again";
    EXPECT_EQ(dlg.m_locksLost, 0);
    EXPECT_FALSE(pg_transaction_failed(m_session));
}

TEST_F(TableSelectTest, RowsThatCannotBeLockedAgainAreReportedUnlocked) {
    CTableListDlg dlg;
    Prepare(dlg);
    dlg.m_relockStatement = u"select k from ts.gone for update";
    INT_PTR result = Run(dlg, [&] {
        dlg.SetWhereText(u"where nosuch = 1");
        Click(dlg, IDOK);
        Click(dlg, IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[0].caption, "ERROR");
    EXPECT_EQ(m_boxes[1].text.rfind("表示中の行のロックを取得し直せませんでした。表示中の行は"
                                    "ロックされていません。\n",
                                    0),
              0u)
        << m_boxes[1].text;
    EXPECT_EQ(dlg.m_locksLost, 1);
    EXPECT_FALSE(pg_transaction_failed(m_session));
}

// The catalog queries ran on the user-interface thread without a cancel: with the server stuck
// the window froze for as long as it lasted.
TEST_F(TableSelectTest, AStuckCatalogQueryCanBeCancelledFromItsProgressDialog) {
    // Another session holds the comments' catalog, which the column list reads.
    WCHAR msg[PG_MESSAGE_CAPACITY];
    PgSession* blocker = pg_login(CString::FromUtf8(s_conn), msg);
    ASSERT_NE(blocker, nullptr) << U8(CString(msg));
    ASSERT_EQ(pg_exec_sql(blocker, u"begin", msg), RC_OK);
    ASSERT_EQ(
        pg_exec_sql(blocker, u"lock table pg_catalog.pg_description in access exclusive mode", msg),
        RC_OK)
        << U8(CString(msg));
    // The lock goes when the dialog has ended, or without a cancel after a while, so that the
    // test ends either way.
    std::mutex lock;
    std::condition_variable ended;
    bool dialogEnded = false;
    std::thread release([&] {
        std::unique_lock<std::mutex> hold(lock);
        ended.wait_for(hold, std::chrono::seconds(8), [&] { return dialogEnded; });
        WCHAR m[PG_MESSAGE_CAPACITY];
        pg_exec_sql(blocker, u"rollback", m);
    });
    SetMessageBoxHook([this](HWND, const CString& text, const CString& caption, UINT type) {
        m_boxes.push_back(Box{U8(text), U8(caption)});
        return (type & MB_YESNO) ? IDYES : IDOK; // yes, cancel
    });
    // A person presses Cancel in each progress dialog whose query waits for the lock.
    std::vector<HWND> cancelled;
    CTableListDlg dlg;
    QTimer person;
    QObject::connect(&person, &QTimer::timeout, &person, [&] {
        if (dlg.m_hWnd && dlg.IsWindowVisible() &&
            QApplication::activeModalWidget() == dlg.GetWidget()) {
            dlg.EndDialog(IDABORT); // it opened: the wait was not cancelled
            return;
        }
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* progress = dynamic_cast<CCancelDlg*>(CWnd::FromWidget(w));
            if (!progress || !w->isVisible() ||
                std::find(cancelled.begin(), cancelled.end(), progress->m_hWnd) != cancelled.end())
                continue;
            if (Rows("select count(*) from pg_stat_activity where wait_event_type = 'Lock'"
                     " and datname = current_database()") == std::vector<std::string>{"0"})
                return;
            cancelled.push_back(progress->m_hWnd);
            progress->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            return;
        }
    });
    person.start(20);
    auto start = std::chrono::steady_clock::now();
    Prepare(dlg);
    INT_PTR result = dlg.DoModal(); // opening reads the columns of the chosen table
    auto waited = std::chrono::steady_clock::now() - start;
    person.stop();
    {
        std::lock_guard<std::mutex> hold(lock);
        dialogEnded = true;
    }
    ended.notify_one();
    release.join();
    pg_logout(blocker);
    EXPECT_FALSE(cancelled.empty()) << "the column list ran under a progress dialog";
    EXPECT_LT(waited, std::chrono::seconds(7)) << "each cancel ended its wait";
    EXPECT_EQ(result, IDCANCEL) << "the dialog cannot open without its column list";
    ASSERT_EQ(m_boxes.size(), 2 * cancelled.size());
    for (size_t i = 0; i < m_boxes.size(); i += 2) {
        EXPECT_EQ(m_boxes[i].text, "キャンセルしますか？");
        EXPECT_EQ(m_boxes[i + 1].text, "キャンセルされました。");
    }
    EXPECT_FALSE(pg_transaction_failed(m_session));
    EXPECT_EQ(pg_exec_sql(m_session, u"select 1", msg), RC_OK) << U8(CString(msg));
}

// Counts the times one window was shown.
class ShowCounter : public QObject {
public:
    explicit ShowCounter(CWnd& wnd) : m_wnd(wnd) { qApp->installEventFilter(this); }
    ~ShowCounter() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && m_wnd.GetWidget() == watched)
            ++shown;
        return false;
    }
    int shown = 0;

private:
    CWnd& m_wnd;
};

TEST_F(TableSelectTest, RunAtOnceRunsWithoutAPersonAndClosesOnFailure) {
    {
        CTableListDlg dlg;
        Prepare(dlg);
        dlg.m_runAtOnce = 1;
        dlg.m_swap = 1;
        ShowCounter counter(dlg);
        ASSERT_EQ(Run(dlg, nullptr), IDOK);
        EXPECT_EQ(counter.shown, 0) << "a dialog that runs its choice by itself shows no window";
        EXPECT_EQ(dlg.m_runAtOnce, 0);
        EXPECT_EQ(dlg.m_swap, 1);
        EXPECT_EQ(pg_dataset_rows(dlg.m_data), 3);
        EXPECT_TRUE(m_boxes.empty());
    }
    // Nobody saw the dialog, so nobody gave it a size: the first start stored none.
    EXPECT_EQ(m_app.GetProfileInt(u"TABLE_DLG", u"WIDTH", 0), 0u);
    EXPECT_EQ(m_app.GetProfileInt(u"TABLE_DLG", u"HEIGHT", 0), 0u);
    {
        // A view without key is refused; the message is shown and the dialog closes.
        CTableListDlg dlg;
        Prepare(dlg);
        dlg.m_tableText = u"\"ts\".\"ordinal_view\"";
        dlg.m_columns = {CString(u"id")};
        dlg.m_runAtOnce = 1;
        EXPECT_EQ(Run(dlg, nullptr), IDCANCEL);
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0].text, "OIDまたはPrimary Keyの存在しないテーブルでは利用できません");
        EXPECT_EQ(m_boxes[0].caption, "ERROR");
        EXPECT_EQ(dlg.m_data, nullptr);
        EXPECT_EQ(dlg.m_keys, nullptr);
    }
}

TEST_F(TableSelectTest, SearchConditionFileRoundTrip) {
    const std::string path = TempPath("orders.qvn");
    {
        CTableListDlg dlg;
        Prepare(dlg);
        dlg.m_columns = {CString(u"note"), CString(u"id"), CString(u"amount")};
        dlg.m_where = u"where note <> '検索'\r\norder by id";
        m_nextPath = CString::FromUtf8(path);
        Run(dlg, [&] {
            Click(dlg, IDC_TL_SAVE);
            Click(dlg, IDCANCEL);
        });
        ASSERT_EQ(m_fileRequests.size(), 1u);
        EXPECT_FALSE(m_fileRequests[0].open);
        EXPECT_EQ(U8(m_fileRequests[0].defExt), "qvn");
        EXPECT_TRUE(m_boxes.empty()) << m_boxes[0].text;
    }
    // Loading it into a dialog on another table restores table, columns in order and WHERE.
    CTableListDlg dlg;
    Prepare(dlg);
    dlg.m_tableText = u"\"ts\".\"items\"";
    dlg.m_columns = {CString(u"v")};
    m_nextPath = CString::FromUtf8(path);
    Run(dlg, [&] {
        dlg.CheckDlgButton(IDC_TL_LOCK, BST_CHECKED);
        Click(dlg, IDC_TL_LOAD);
        EXPECT_TRUE(m_boxes.empty()) << m_boxes[0].text;
        EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_TL_LOCK), UINT(BST_CHECKED))
            << "the user's lock choice stays";
        EXPECT_EQ(Selected(dlg.m_objectList), std::vector<std::string>{"orders"});
        EXPECT_EQ(ListColumn(dlg.m_chosenList), (std::vector<std::string>{"note", "id", "amount"}));
        EXPECT_TRUE(Selected(dlg.m_columnList).empty());
        EXPECT_EQ(U8(dlg.m_whereData.GetAllText()), "where note <> '検索'\r\norder by id");
        EXPECT_TRUE(Enabled(dlg, IDOK));
        Click(dlg, IDCANCEL);
    });
    // The same file read again over the same table replaces the chosen columns.
    CTableListDlg again;
    Prepare(again);
    again.m_columns = {CString(u"qty")};
    again.m_filePath = CString::FromUtf8(path);
    Run(again, [&] {
        EXPECT_EQ(ListColumn(again.m_chosenList),
                  (std::vector<std::string>{"note", "id", "amount"}));
        Click(again, IDCANCEL);
    });
}

// A WHERE text of a file that the editor cannot show whole (a run of empty lines pushing the
// rest out of sight) runs only after the user has seen all of it and said yes; a text that
// fits, and a typed one, run at once.
TEST_F(TableSelectTest, AHiddenWhereTextOfAFileRunsOnlyOnceTheUserSawItAll) {
    std::string gap;
    for (int i = 0; i < 40; ++i)
        gap += "\r\n";
    const CString hidden = OrdersFileWithWhere("hidden.qvn", "where id = 1" + gap + "or id = 3");
    const CString plain = OrdersFileWithWhere("plain.qvn", "where id = 1 or id = 3");
    auto questions = [&] {
        std::vector<Box> asked;
        for (const Box& b : m_boxes)
            if (b.caption == "確認")
                asked.push_back(b);
        return asked;
    };
    {
        CTableListDlg dlg;
        Prepare(dlg);
        m_nextPath = hidden;
        bool stayed = false;
        INT_PTR result = Run(dlg, [&] {
            Click(dlg, IDC_TL_LOAD);
            m_confirmAnswer = IDNO;
            Click(dlg, IDOK);
            stayed = dlg.m_data == nullptr && dlg.IsWindowVisible();
            m_confirmAnswer = IDYES;
            Click(dlg, IDOK);
        });
        EXPECT_TRUE(stayed) << "a declined text must not run";
        ASSERT_EQ(result, IDOK);
        std::vector<Box> asked = questions();
        ASSERT_EQ(asked.size(), 2u) << "asked before each run until the user said yes";
        EXPECT_NE(asked[0].text.find("where id = 1\n〔空行 39 行〕\nor id = 3"), std::string::npos)
            << asked[0].text;
        EXPECT_EQ(pg_dataset_rows(dlg.m_data), 2);
    }
    for (bool runAtOnce : {false, true}) {
        SCOPED_TRACE(runAtOnce ? "run at once" : "interactive");
        m_boxes.clear();
        // Typed (or handed back by the document): runs as it stands.
        CTableListDlg typed;
        Prepare(typed);
        typed.m_where = CString::FromUtf8("where id = 1" + gap + "or id = 3");
        typed.m_runAtOnce = runAtOnce;
        INT_PTR result = Run(
            typed, runAtOnce ? std::function<void()>() : [&] { Click(typed, IDOK); });
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(pg_dataset_rows(typed.m_data), 2);
        // A file's text that the editor shows whole runs without a question.
        CTableListDlg fits;
        Prepare(fits);
        fits.m_filePath = plain;
        fits.m_runAtOnce = runAtOnce;
        result = Run(
            fits, runAtOnce ? std::function<void()>() : [&] { Click(fits, IDOK); });
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(pg_dataset_rows(fits.m_data), 2);
        EXPECT_TRUE(questions().empty()) << questions()[0].text;
    }
    // Run at once from a hidden file: asked first; declined, nothing runs and the dialog closes.
    m_boxes.clear();
    m_confirmAnswer = IDNO;
    CTableListDlg atOnce;
    Prepare(atOnce);
    atOnce.m_filePath = hidden;
    atOnce.m_runAtOnce = 1;
    EXPECT_EQ(Run(atOnce, nullptr), IDCANCEL);
    EXPECT_EQ(questions().size(), 1u);
    EXPECT_EQ(atOnce.m_data, nullptr);
}

// A file's WHERE text is asked about when the editor colours as a comment what the session's
// server runs, and only then: a comment line of its own runs at once, while a string that takes
// a backslash escape (on a session without standard_conforming_strings, or an escape string
// continued on the next line) is asked about.
TEST_F(TableSelectTest, AFilesWhereIsAskedAboutWhenTheEditorShowsAsACommentWhatRuns) {
    auto questions = [&] {
        return std::count_if(m_boxes.begin(), m_boxes.end(),
                             [](const Box& b) { return b.caption == "確認"; });
    };
    struct Case {
        const char* where;
        bool conformingStrings;
        bool asked; // declined, nothing runs; else the ids 1 and 3 are read
    };
    const Case cases[] = {
        {"where id = 1 -- the first\r\nor id = 3", true, false},
        {"where id = 1 /* the first\r\nand the third */ or id = 3", true, false},
        {"where id = 1 and 'a\\' -- ' <> '' or id = 3", false, true},
        {"where id = 1 and E'a'\r\n'\\' -- ' <> '' or id = 3", true, true},
    };
    WCHAR msg[PG_MESSAGE_CAPACITY];
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.where) + (c.conformingStrings ? "" : " (backslash escapes)"));
        const CString sql = c.conformingStrings ? u"set standard_conforming_strings = on"
                                                : u"set standard_conforming_strings = off";
        ASSERT_EQ(pg_exec_sql(m_session, sql, msg), RC_OK) << U8(CString(msg));
        ASSERT_EQ(pg_exec_sql(m_session, u"commit", msg), RC_OK) << U8(CString(msg));
        ASSERT_EQ(pg_trans_start(m_session, msg), RC_OK) << U8(CString(msg));
        m_boxes.clear();
        m_confirmAnswer = IDNO;
        CTableListDlg dlg;
        Prepare(dlg);
        dlg.m_filePath = OrdersFileWithWhere("comment.qvn", c.where);
        dlg.m_runAtOnce = 1;
        const INT_PTR result = Run(dlg, nullptr);
        EXPECT_EQ(questions(), c.asked ? 1 : 0);
        if (c.asked) {
            EXPECT_EQ(result, IDCANCEL);
            EXPECT_EQ(dlg.m_data, nullptr);
        } else {
            EXPECT_EQ(result, IDOK);
            EXPECT_EQ(pg_dataset_rows(dlg.m_data), 2);
        }
    }
    ASSERT_EQ(pg_exec_sql(m_session, u"set standard_conforming_strings = on", msg), RC_OK);
}

TEST_F(TableSelectTest, LoadFollowsATableToItsOwnerAndStopsAtAMissingColumn) {
    const std::string moved = TempPath("moved.qvn");
    FILE* f = fopen(moved.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::string text =
        "x\r\n--- DO NOT EDIT THIS FILE ---\r\n[OWNER_NAME]\r\n" + m_user +
        "\r\n[TABLE_NAME]\r\n\"ts\".\"other_t\"\r\n[COLUMN_NAME]\r\nw\r\nk\r\n[WHERE]\r\n";
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
    const std::string missing = TempPath("missing.qvn");
    f = fopen(missing.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    text = "[TABLE_NAME]\r\n\"ts\".\"orders\"\r\n[COLUMN_NAME]\r\nqty\r\nnope\r\nid\r\n[WHERE]\r\n";
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);

    CTableListDlg dlg;
    Prepare(dlg);
    Run(dlg, [&] {
        m_nextPath = CString::FromUtf8(moved);
        Click(dlg, IDC_TL_LOAD);
        EXPECT_TRUE(m_boxes.empty()) << m_boxes[0].text;
        CString owner;
        dlg.m_ownerBox.GetLBText(dlg.m_ownerBox.GetCurSel(), owner);
        EXPECT_EQ(U8(owner), kOtherOwner);
        EXPECT_EQ(ListColumn(dlg.m_objectList), std::vector<std::string>{"other_t"});
        EXPECT_EQ(Selected(dlg.m_objectList), std::vector<std::string>{"other_t"});
        EXPECT_EQ(ListColumn(dlg.m_chosenList), (std::vector<std::string>{"w", "k"}));

        m_nextPath = CString::FromUtf8(missing); // no owner section: the current owner applies
        ChooseOwner(dlg, m_user.c_str());
        Click(dlg, IDC_TL_LOAD);
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0].text, "カラムが見つかりません");
        EXPECT_EQ(m_boxes[0].caption, "ERROR");
        EXPECT_EQ(Selected(dlg.m_objectList), std::vector<std::string>{"orders"});
        EXPECT_EQ(ListColumn(dlg.m_chosenList), std::vector<std::string>{"qty"});
        Click(dlg, IDCANCEL);
    });
    // A file that cannot be loaded at start closes the dialog.
    m_boxes.clear();
    CTableListDlg bad;
    Prepare(bad);
    bad.m_filePath = CString::FromUtf8(missing);
    EXPECT_EQ(Run(bad, nullptr), IDCANCEL);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, "カラムが見つかりません");
}

// Loading a file fills and selects the lists item by item with the buttons held; once it is
// through, every button says what the lists now hold.
TEST_F(TableSelectTest, ButtonsFollowTheListsAfterAWideTableIsLoaded) {
    // Made here and dropped at the end: the other tests count the tables of the schema.
    ASSERT_EQ(QvTestExec("do $$ begin execute 'create table ts.wide (k int primary key, ' || "
                         "(select string_agg(format('w%s int', g), ', ') "
                         "from generate_series(1, 199) g) || ')'; end $$",
                         nullptr, s_conn),
              "");
    std::vector<std::string> all = {"k"};
    for (int i = 1; i < 200; ++i)
        all.push_back("w" + std::to_string(i));
    struct Case {
        const char* name;
        std::vector<std::string> columns; // as the file names them
        std::vector<std::string> chosen;
        bool moveEnabled;
    };
    std::vector<std::string> reversed(all.rbegin(), all.rend());
    const Case cases[] = {
        {"every column", all, all, false},
        {"every column, last first", reversed, reversed, false},
        {"one column", {"w7"}, {"w7"}, true},
        {"a name given twice is chosen once", {"w3", "k", "w3"}, {"w3", "k"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = TempPath("wide.qvn");
        std::string text =
            "x\r\n--- DO NOT EDIT THIS FILE ---\r\n[TABLE_NAME]\r\n\"ts\".\"wide\"\r\n"
            "[COLUMN_NAME]\r\n";
        for (const std::string& column : c.columns)
            text += column + "\r\n";
        text += "[WHERE]\r\n";
        ASSERT_TRUE(WriteBytes(path, text));
        CTableListDlg dlg;
        Prepare(dlg);
        Run(dlg, [&] {
            m_nextPath = CString::FromUtf8(path);
            Click(dlg, IDC_TL_LOAD);
            EXPECT_TRUE(m_boxes.empty()) << m_boxes[0].text;
            EXPECT_EQ(ListColumn(dlg.m_columnList), all);
            EXPECT_EQ(ListColumn(dlg.m_chosenList), c.chosen);
            EXPECT_EQ(Selected(dlg.m_chosenList), c.chosen);
            EXPECT_TRUE(Enabled(dlg, IDOK));
            EXPECT_TRUE(Enabled(dlg, IDC_TL_SAVE));
            EXPECT_FALSE(Enabled(dlg, IDC_TL_ADD)) << "no column of the list is selected";
            EXPECT_TRUE(Enabled(dlg, IDC_TL_DEL));
            EXPECT_TRUE(Enabled(dlg, IDC_TL_CLEAR));
            EXPECT_EQ(dlg.m_moveButton.IsWindowEnabled() != FALSE, c.moveEnabled);
            Click(dlg, IDC_TL_ALL);
            EXPECT_EQ(Selected(dlg.m_columnList), all);
            EXPECT_TRUE(Enabled(dlg, IDC_TL_ADD));
            Click(dlg, IDC_TL_CLEAR);
            EXPECT_FALSE(Enabled(dlg, IDC_TL_DEL));
            EXPECT_FALSE(Enabled(dlg, IDC_TL_CLEAR));
            Click(dlg, IDCANCEL);
        });
    }
    EXPECT_EQ(QvTestExec("drop table ts.wide", nullptr, s_conn), "");
}

// Counts the catalog reads of the dialog by the progress dialogs they make (each is titled as it
// is made; a quick read's is never shown).
class ProgressCounter : public QObject {
public:
    ProgressCounter() { qApp->installEventFilter(this); }
    ~ProgressCounter() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* w = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::WindowTitleChange && w && w->isWindow() &&
            w->windowTitle() == QString::fromUtf8("実行中"))
            ++made;
        return false;
    }
    int made = 0;
};

// A file read by the initialisation finds the owners, the objects and the columns it read a
// moment before; only what the file changes is read again.
TEST_F(TableSelectTest, FileAtTheStartReadsOnlyWhatItChanges) {
    struct Case {
        const char* name;
        std::string file; // after the header lines
        int reads;        // owners, objects, columns of the start, then the file's own
        const char* owner;
        const char* table;
        std::vector<std::string> chosen;
    };
    const std::string ownerLine = "[OWNER_NAME]\r\n" + m_user + "\r\n";
    const Case cases[] = {
        {"the table on show",
         ownerLine + "[TABLE_NAME]\r\n\"ts\".\"orders\"\r\n[COLUMN_NAME]\r\nqty\r\nid\r\n",
         3,
         m_user.c_str(),
         "orders",
         {"qty", "id"}},
        {"another table, no owner",
         "[TABLE_NAME]\r\n\"ts\".\"items\"\r\n[COLUMN_NAME]\r\nv\r\n",
         4,
         m_user.c_str(),
         "items",
         {"v"}},
        {"a table of another owner",
         ownerLine + "[TABLE_NAME]\r\n\"ts\".\"other_t\"\r\n[COLUMN_NAME]\r\nw\r\n",
         6,
         kOtherOwner,
         "other_t",
         {"w"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = TempPath("start.qvn");
        std::string text = "x\r\n--- DO NOT EDIT THIS FILE ---\r\n" + c.file + "[WHERE]\r\n";
        ASSERT_TRUE(WriteBytes(path, text));
        CTableListDlg dlg;
        Prepare(dlg);
        dlg.m_filePath = CString::FromUtf8(path);
        ProgressCounter counter;
        Run(dlg, [&] {
            EXPECT_EQ(counter.made, c.reads);
            EXPECT_TRUE(m_boxes.empty()) << m_boxes[0].text;
            CString owner;
            dlg.m_ownerBox.GetLBText(dlg.m_ownerBox.GetCurSel(), owner);
            EXPECT_EQ(U8(owner), c.owner);
            EXPECT_EQ(Selected(dlg.m_objectList), std::vector<std::string>{c.table});
            EXPECT_EQ(ListColumn(dlg.m_chosenList), c.chosen);
            EXPECT_TRUE(Selected(dlg.m_columnList).empty());
            Click(dlg, IDCANCEL);
        });
    }
}

TEST_F(TableSelectTest, OwnerChoiceAndTheOtherOwnerSetting) {
    CTableListDlg dlg;
    Prepare(dlg);
    Run(dlg, [&] {
        SelectRow(dlg.m_objectList, FindRow(dlg.m_objectList, "items"));
        ChooseOwner(dlg, kOtherOwner);
        EXPECT_EQ(U8(dlg.m_owner), kOtherOwner);
        EXPECT_EQ(ListColumn(dlg.m_objectList), std::vector<std::string>{"other_t"});
        EXPECT_TRUE(Selected(dlg.m_objectList).empty());
        EXPECT_EQ(dlg.m_columnList.GetItemCount(), 0);
        EXPECT_FALSE(Enabled(dlg, IDOK));
        // Back at the first owner, the table picked last is the one selected again.
        ChooseOwner(dlg, m_user.c_str());
        EXPECT_EQ(Selected(dlg.m_objectList), std::vector<std::string>{"items"});
        EXPECT_EQ(ListColumn(dlg.m_columnList), (std::vector<std::string>{"k", "v"}));
        Click(dlg, IDCANCEL);
    });
    CTableListDlg all;
    Prepare(all);
    all.m_editOtherOwner = 1;
    Run(all, [&] {
        EXPECT_EQ(ListColumn(all.m_objectList).size(), 6u);
        EXPECT_GE(FindRow(all.m_objectList, "other_t"), 0);
        ChooseOwner(all, kOtherOwner);
        // Every owner's objects stay listed, so the table stays chosen with its columns.
        EXPECT_EQ(Selected(all.m_objectList), std::vector<std::string>{"orders"});
        EXPECT_EQ(ListColumn(all.m_chosenList), (std::vector<std::string>{"amount", "id"}));
        // So does a table picked in the dialog, with the columns chosen for it.
        SelectRow(all.m_objectList, FindRow(all.m_objectList, "orders"), false);
        SelectRow(all.m_objectList, FindRow(all.m_objectList, "items"));
        SelectRow(all.m_columnList, FindRow(all.m_columnList, "k"), false);
        Click(all, IDC_TL_ADD);
        ASSERT_EQ(ListColumn(all.m_chosenList), std::vector<std::string>{"v"});
        ChooseOwner(all, m_user.c_str());
        EXPECT_EQ(Selected(all.m_objectList), std::vector<std::string>{"items"});
        EXPECT_EQ(ListColumn(all.m_chosenList), std::vector<std::string>{"v"});
        Click(all, IDCANCEL);
    });
}

TEST_F(TableSelectTest, LayoutFollowsTheClientSizeAndTheSizeIsKept) {
    CTableListDlg dlg;
    Prepare(dlg);
    CRect window, initial;
    Run(dlg, [&] {
        dlg.GetWindowRect(&initial);
        dlg.SetWindowPos(nullptr, 0, 0, 780, 700, SWP_NOMOVE | SWP_NOZORDER);
        CRect client;
        dlg.GetClientRect(&client);
        const int W = client.Width(), H = client.Height();
        const int l = ClientRectOf(dlg, IDC_TL_COLUMN_LABEL).Width() + 10;
        const CRect owner = ClientRectOf(dlg, IDC_TL_OWNER);
        EXPECT_EQ(owner.TopLeft(), CPoint(l, 10));
        const int y = 10 + 2 * (owner.Height() + 5);
        CRect okClient;
        dlg.GetDlgItem(IDOK)->GetClientRect(&okClient);
        const int d = (H - okClient.Height() - y - 20) / 3;
        const CRect filter = ClientRectOf(dlg, IDC_TL_FILTER);
        EXPECT_EQ(filter, CRect(l, 10 + owner.Height() + 5, W - 15 - owner.Width(),
                                10 + 2 * owner.Height() + 5));
        EXPECT_EQ(ClientRectOf(dlg, IDC_TL_TABLES), CRect(l, y, W - 10, y + d));
        const int y2 = y + d + 5, e = (W - l) / 5 * 3;
        EXPECT_EQ(ClientRectOf(dlg, IDC_TL_COLUMNS), CRect(l, y2, l + e, y2 + d));
        const CRect add = ClientRectOf(dlg, IDC_TL_ADD);
        EXPECT_EQ(add.TopLeft(), CPoint(l + e + 5, y2 + 5));
        EXPECT_EQ(ClientRectOf(dlg, IDC_TL_CLEAR).top, y2 + 5 + 2 * (add.Height() + 5));
        EXPECT_EQ(ClientRectOf(dlg, IDC_TL_CHOSEN),
                  CRect(l + e + add.Width() + 10, y2, W - 10, y2 + d));
        const int w = y2 + d + 5;
        EXPECT_EQ(ClientRectOf(dlg, IDC_TL_WHERE), CRect(60, w, W - 10, w + d));
        const CRect ok = ClientRectOf(dlg, IDOK);
        EXPECT_EQ(ok.TopLeft(), CPoint(W / 2 - ok.Width() - 5, w + d + 5));
        EXPECT_EQ(ClientRectOf(dlg, IDCANCEL).left, W / 2 + 5);
        EXPECT_EQ(ClientRectOf(dlg, IDC_TL_LOCK).left, W / 2 + ok.Width() + 10);
        EXPECT_EQ(ClientRectOf(dlg, IDC_TL_LOAD).left,
                  10 + ClientRectOf(dlg, IDC_TL_SAVE).Width() + 5);
        dlg.GetWindowRect(&window);
        Click(dlg, IDCANCEL);
    });
    EXPECT_EQ(int(m_app.GetProfileInt(u"TABLE_DLG", u"WIDTH", 0)), window.Width());
    EXPECT_EQ(int(m_app.GetProfileInt(u"TABLE_DLG", u"HEIGHT", 0)), window.Height());

    // The size kept as it was is not written again (every write renews the whole file).
    const QByteArray profilePath =
        QFile::encodeName(m_home.filePath("VANTEK/POSTGRESQL/quorvin.ini"));
    struct stat before {
    }, after{};
    ASSERT_EQ(::stat(profilePath.constData(), &before), 0);
    CTableListDlg next;
    Prepare(next);
    Run(next, [&] {
        CRect rc;
        next.GetWindowRect(&rc);
        EXPECT_EQ(rc.Size(), window.Size());
        Click(next, IDCANCEL);
    });
    ASSERT_EQ(::stat(profilePath.constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the unchanged size rewrote the profile";
    // A stored size of 200 or less is not taken.
    m_app.WriteProfileInt(u"TABLE_DLG", u"WIDTH", 150);
    CTableListDlg small;
    Prepare(small);
    Run(small, [&] {
        CRect rc;
        small.GetWindowRect(&rc);
        EXPECT_EQ(rc.Size(), initial.Size()) << "neither value is taken";
        Click(small, IDCANCEL);
    });
}

// The size stored when the dialog last closed opens with the whole dialog on the screen, its
// buttons included: grown where it was centred at its first size, its bottom fell off the
// screen. A size stored on a larger screen is cut to this one.
TEST_F(TableSelectTest, AStoredSizeOpensWithTheWholeDialogOnTheScreen) {
    const CRect work = dialog_fit::WorkArea();
    const struct {
        int width, height;
        bool fits; // the stored size is kept
    } sizes[] = {
        {work.Width() - 60, work.Height() - 60, true},
        {work.Width() * 2, work.Height() * 3, false}, // stored on a larger screen
    };
    for (const auto& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
        m_app.WriteProfileInt(u"TABLE_DLG", u"WIDTH", size.width);
        m_app.WriteProfileInt(u"TABLE_DLG", u"HEIGHT", size.height);
        CTableListDlg dlg;
        Prepare(dlg);
        Run(dlg, [&] {
            dialog_fit::ExpectOnWorkArea(dlg, IDOK);
            CRect rc;
            dlg.GetWindowRect(&rc);
            if (size.fits) {
                EXPECT_EQ(rc.Size(), CSize(size.width, size.height));
            }
            Click(dlg, IDCANCEL);
        });
    }
}

// Opened over the main window, the dialog is centred on it with a stored size as without one,
// on the main window's screen, inside that screen's work area: the stored size did not move it
// to the middle of the first screen.
TEST_F(TableSelectTest, AStoredSizeOpensOverTheOwnerOnItsScreen) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    ASSERT_FALSE(screens.isEmpty());
    const QRect work = screens.back()->availableGeometry(); // a second screen's where there is one
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, u"", WS_OVERLAPPED, CRect(0, 0, 100, 100), nullptr, 0));
    const struct {
        const char* name;
        QRect owner;
        int storedWidth; // 0: none stored
    } cases[] = {
        {"no stored size",
         QRect(work.left() + work.width() / 4, work.top() + work.height() / 4, work.width() * 3 / 4,
               work.height() * 3 / 4),
         0},
        {"a stored size",
         QRect(work.left() + work.width() / 4, work.top() + work.height() / 4, work.width() * 3 / 4,
               work.height() * 3 / 4),
         kMinStoredWidth},
        {"owner off the bottom right", QRect(work.right() - 100, work.bottom() - 100, 400, 400),
         kMinStoredWidth},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        owner.MoveWindow(c.owner.x(), c.owner.y(), c.owner.width(), c.owner.height());
        m_app.WriteProfileInt(u"TABLE_DLG", u"WIDTH", c.storedWidth);
        m_app.WriteProfileInt(u"TABLE_DLG", u"HEIGHT", c.storedWidth);
        CTableListDlg dlg(&owner);
        Prepare(dlg);
        Run(dlg, [&] {
            CRect rc, ok;
            dlg.GetWindowRect(&rc);
            EXPECT_GE(rc.left, work.left());
            EXPECT_GE(rc.top, work.top());
            EXPECT_LE(rc.right, work.right() + 1);
            EXPECT_LE(rc.bottom, work.bottom() + 1);
            dlg.GetDlgItem(IDOK)->GetWindowRect(&ok);
            EXPECT_LE(ok.bottom, work.bottom() + 1) << "OK is below the screen";
            // Centred on the owner as far as the work area lets it be, within the frame, which
            // is not centred with the inside.
            const int halfW = rc.Width() / 2, halfH = rc.Height() / 2;
            const int cx =
                std::clamp(c.owner.center().x(), work.left() + halfW, work.right() + 1 - halfW);
            const int cy =
                std::clamp(c.owner.center().y(), work.top() + halfH, work.bottom() + 1 - halfH);
            EXPECT_NEAR(rc.CenterPoint().x, cx, kFrameSlack);
            EXPECT_NEAR(rc.CenterPoint().y, cy, kFrameSlack);
            Click(dlg, IDCANCEL);
        });
    }
    owner.DestroyWindow();
}

// A size that cannot be stored is told in one box as the dialog closes; the old profile stays.
TEST_F(TableSelectTest, ASizeThatCannotBeStoredIsToldOnce) {
    m_app.WriteProfileInt(u"TABLE_DLG", u"WIDTH", 777);
    m_app.WriteProfileInt(u"TABLE_DLG", u"HEIGHT", 555);
    QFile profile(m_home.filePath("VANTEK/POSTGRESQL/quorvin.ini"));
    ASSERT_TRUE(profile.open(QIODevice::ReadOnly));
    const QByteArray before = profile.readAll();
    profile.close();
    CTableListDlg dlg;
    Prepare(dlg);
    {
        FileSizeLimit limit(16);
        Run(dlg, [&] {
            dlg.SetWindowPos(nullptr, 0, 0, 900, 700, SWP_NOMOVE | SWP_NOZORDER);
            Click(dlg, IDCANCEL);
        });
    }
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, "ダイアログの大きさを保存できませんでした");
    EXPECT_EQ(m_boxes[0].caption, "Error");
    ASSERT_TRUE(profile.open(QIODevice::ReadOnly));
    EXPECT_EQ(profile.readAll(), before);
}

// At first start, and from a stored size smaller than the template in this machine's font,
// the dialog holds all its controls.
TEST_F(TableSelectTest, FirstStartAndASmallStoredSizeHoldEveryControl) {
    CRect first;
    CTableListDlg dlg;
    Prepare(dlg);
    Run(dlg, [&] {
        dlg.GetWindowRect(&first);
        dialog_fit::ExpectControlsFit(dlg);
        Click(dlg, IDCANCEL);
    });
    m_app.WriteProfileInt(u"TABLE_DLG", u"WIDTH", 260);
    m_app.WriteProfileInt(u"TABLE_DLG", u"HEIGHT", first.Height() + 40);
    CTableListDlg small;
    Prepare(small);
    Run(small, [&] {
        CRect rc;
        small.GetWindowRect(&rc);
        EXPECT_EQ(rc.Width(), first.Width()) << "widened to the first-start width";
        EXPECT_EQ(rc.Height(), first.Height() + 40) << "a larger stored height is taken";
        dialog_fit::ExpectControlsFit(small);
        Click(small, IDCANCEL);
    });
}

TEST_F(TableSelectTest, WithoutASessionTheDialogTellsAndCloses) {
    CTableListDlg dlg;
    Prepare(dlg);
    dlg.m_session = nullptr; // a search-condition file opened while not logged in
    dlg.m_filePath = u"/nonexistent/never-read.qvn";
    WCHAR ownerText[PG_MESSAGE_CAPACITY] = {};
    dlg.m_ownerErrorText = ownerText;
    m_app.WriteProfileInt(u"TABLE_DLG", u"WIDTH", 777);
    EXPECT_EQ(Run(dlg, nullptr), IDCANCEL);
    EXPECT_EQ(int(m_app.GetProfileInt(u"TABLE_DLG", u"WIDTH", 0)), 777) << "the stored size stays";
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, "socket is not open.");
    EXPECT_EQ(m_boxes[0].caption, "Error");
    EXPECT_EQ(U8(CString(ownerText)), "socket is not open.");
    EXPECT_EQ(dlg.m_data, nullptr);
}

TEST_F(TableSelectTest, EnterInTheWhereEditorBreaksTheLineInsteadOfPressingOk) {
    CTableListDlg dlg;
    Prepare(dlg);
    dlg.m_where = u"where id > 1";
    INT_PTR result = Run(dlg, [&] {
        dlg.m_whereEdit.SetFocus();
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(focus, Qt::Key_Return);
        QTest::keyClicks(focus, "and id < 3");
        EXPECT_TRUE(dlg.IsWindowVisible());
        EXPECT_EQ(U8(dlg.m_whereData.GetAllText()), "where id > 1\r\nand id < 3");
        Click(dlg, IDOK);
    });
    ASSERT_EQ(result, IDOK);
    EXPECT_EQ(U8(dlg.m_where), "where id > 1\r\nand id < 3");
    EXPECT_EQ(pg_dataset_rows(dlg.m_data), 1);
}

// A filter typed in the dialog narrows the list it shows; a file naming a table the filter hides
// still loads that table, of the current owner or of another, and the filter gives way.
TEST_F(TableSelectTest, AFileLoadsATableTheFilterHides) {
    struct Row {
        const char* table;
        const char* column;
        const char* owner;
    } rows[] = {{"items", "v", nullptr}, {"other_t", "w", kOtherOwner}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.table);
        const std::string path = TempPath("hidden_by_filter.qvn");
        ASSERT_TRUE(WriteBytes(path, "x\r\n--- DO NOT EDIT THIS FILE ---\r\n[OWNER_NAME]\r\n" +
                                         m_user + "\r\n[TABLE_NAME]\r\n\"ts\".\"" + row.table +
                                         "\"\r\n[COLUMN_NAME]\r\n" + row.column +
                                         "\r\n[WHERE]\r\nwhere true\r\n"));
        m_boxes.clear();
        CTableListDlg dlg;
        Prepare(dlg);
        Run(dlg, [&] {
            dlg.m_filterEdit.SetWindowText(u"ord");
            ASSERT_EQ(FindRow(dlg.m_objectList, row.table), -1) << "the filter hides the table";
            m_nextPath = CString::FromUtf8(path);
            Click(dlg, IDC_TL_LOAD);
            EXPECT_TRUE(m_boxes.empty()) << m_boxes[0].text;
            EXPECT_EQ(Selected(dlg.m_objectList), std::vector<std::string>{row.table});
            EXPECT_EQ(ListColumn(dlg.m_chosenList), std::vector<std::string>{row.column});
            EXPECT_EQ(U8(dlg.m_whereData.GetAllText()), "where true");
            CString filter;
            dlg.m_filterEdit.GetWindowText(filter);
            EXPECT_EQ(U8(filter), "");
            CString owner;
            dlg.m_ownerBox.GetLBText(dlg.m_ownerBox.GetCurSel(), owner);
            EXPECT_EQ(U8(owner), row.owner ? row.owner : m_user);
            Click(dlg, IDCANCEL);
        });
    }
}

// A file naming an owner that is gone still loads its table where every owner's tables are
// listed; saved again, it names the table's owner and so loads back.
TEST_F(TableSelectTest, AChoiceLoadedFromAGoneOwnerSavesAFileThatLoadsBack) {
    const std::string gone = TempPath("gone_owner.qvn");
    ASSERT_TRUE(WriteBytes(gone, "x\r\n--- DO NOT EDIT THIS FILE ---\r\n[OWNER_NAME]\r\n"
                                 "qv_tsel_no_such_user\r\n[TABLE_NAME]\r\n\"ts\".\"orders\"\r\n"
                                 "[COLUMN_NAME]\r\nnote\r\nid\r\n[WHERE]\r\nwhere id = 1\r\n"));
    const std::string saved = TempPath("saved_again.qvn");
    CTableListDlg dlg;
    Prepare(dlg);
    dlg.m_editOtherOwner = 1;
    Run(dlg, [&] {
        m_nextPath = CString::FromUtf8(gone);
        Click(dlg, IDC_TL_LOAD);
        ASSERT_TRUE(m_boxes.empty()) << m_boxes[0].text;
        ASSERT_EQ(dlg.m_ownerBox.GetCurSel(), -1) << "the file's owner is not in the box";
        m_nextPath = CString::FromUtf8(saved);
        Click(dlg, IDC_TL_SAVE);
        Click(dlg, IDC_TL_CLEAR);
        dlg.m_whereData.SetAllText(u"");
        Click(dlg, IDC_TL_LOAD);
        EXPECT_TRUE(m_boxes.empty()) << m_boxes[0].text;
        EXPECT_EQ(Selected(dlg.m_objectList), std::vector<std::string>{"orders"});
        EXPECT_EQ(ListColumn(dlg.m_chosenList), (std::vector<std::string>{"note", "id"}));
        EXPECT_EQ(U8(dlg.m_whereData.GetAllText()), "where id = 1");
        Click(dlg, IDCANCEL);
    });
    std::vector<std::string> lines;
    QFile f(QString::fromStdString(saved));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    for (const QByteArray& line : f.readAll().split('\n'))
        lines.push_back(line.trimmed().toStdString());
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[2], "[OWNER_NAME]");
    EXPECT_EQ(lines[3], m_user) << "the table's owner";
}

// A file naming a table the filter already shows loads it without taking the user's filter away.
TEST_F(TableSelectTest, AFileLoadsATableTheFilterShowsAndKeepsTheFilter) {
    const std::string path = TempPath("shown_by_filter.qvn");
    ASSERT_TRUE(WriteBytes(path, "x\r\n--- DO NOT EDIT THIS FILE ---\r\n[OWNER_NAME]\r\n" + m_user +
                                     "\r\n[TABLE_NAME]\r\n\"ts\".\"orders\"\r\n[COLUMN_NAME]\r\n"
                                     "note\r\n[WHERE]\r\nwhere true\r\n"));
    CTableListDlg dlg;
    Prepare(dlg);
    Run(dlg, [&] {
        dlg.m_filterEdit.SetWindowText(u"ord");
        ASSERT_NE(FindRow(dlg.m_objectList, "orders"), -1) << "the filter shows the table";
        ASSERT_EQ(FindRow(dlg.m_objectList, "items"), -1) << "the filter hides another";
        m_nextPath = CString::FromUtf8(path);
        Click(dlg, IDC_TL_LOAD);
        EXPECT_TRUE(m_boxes.empty()) << m_boxes[0].text;
        EXPECT_EQ(Selected(dlg.m_objectList), std::vector<std::string>{"orders"});
        CString filter;
        dlg.m_filterEdit.GetWindowText(filter);
        EXPECT_EQ(U8(filter), "ord");
        EXPECT_EQ(FindRow(dlg.m_objectList, "items"), -1) << "the list is still filtered";
        Click(dlg, IDCANCEL);
    });
}

// Opened on a screen smaller than the stored size, the dialog is cut to it; closed without the
// user resizing it, the size stored for the larger screen stays.
TEST_F(TableSelectTest, ASizeCutToTheScreenIsNotStoredOverTheLargerOne) {
    RECT work{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    const int width = (work.right - work.left) * 2, height = (work.bottom - work.top) * 2;
    m_app.WriteProfileInt(u"TABLE_DLG", u"WIDTH", width);
    m_app.WriteProfileInt(u"TABLE_DLG", u"HEIGHT", height);
    CTableListDlg dlg;
    Prepare(dlg);
    Run(dlg, [&] {
        CRect rc;
        dlg.GetWindowRect(&rc);
        ASSERT_LT(rc.Width(), width) << "cut to the screen";
        Click(dlg, IDCANCEL);
    });
    EXPECT_EQ(int(m_app.GetProfileInt(u"TABLE_DLG", u"WIDTH", 0)), width);
    EXPECT_EQ(int(m_app.GetProfileInt(u"TABLE_DLG", u"HEIGHT", 0)), height);
}
