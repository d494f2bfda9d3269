// The fixture of the document and view tests: a table on the test server, a recording view,
// a scripted table-selection dialog running the real query, and answered message boxes.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "grid/CGridData_Filter.h"
#include "platform/controls/commdlg.h"
#include "platform/framework/CView.h"
#include "platform/window/seams.h"
#include "tableedit/AppSettings.h"
#include "tableedit/CQuorvinDoc.h"
#include "tableedit/DocumentGlobals.h"
#include "tableedit/query_worker.h"
#include "tableedit/sql_text.h"
#include "tests/tableedit_query/QueryTestSupport.h"

namespace docview_test {

struct Hint {
    LPARAM hint;
    intptr_t object;
    SaveFailCell cell; // for HINT_SAVE_FAILED
};

// A view that only records the hints it is given.
class RecordingView : public CView {
public:
    std::vector<Hint> hints;
    void OnDraw(CDC*) override {}
    void OnUpdate(CView*, LPARAM hint, CObject* object) override {
        Hint h{hint, reinterpret_cast<intptr_t>(object), {}};
        if (hint == HINT_SAVE_FAILED && object)
            h.cell = *reinterpret_cast<SaveFailCell*>(object);
        hints.push_back(h);
    }
    int Count(LPARAM hint) const {
        int n = 0;
        for (const Hint& h : hints)
            n += h.hint == hint;
        return n;
    }
    const Hint* Last(LPARAM hint) const {
        for (auto it = hints.rbegin(); it != hints.rend(); ++it) {
            if (it->hint == hint)
                return &*it;
        }
        return nullptr;
    }
};

// The table-selection dialog stand-in: runs the real query of the chosen table and columns.
struct DialogScript {
    int calls = 0;
    int runAtOnce = -1;
    CString ownerGiven;
    CString table = CString(u"\"docv\".\"items\"");
    std::vector<CString> columns;
    int cancel = 0;
    CString relockGiven; // the statement the last call was given to lock the rows on show
};
inline DialogScript* g_script = nullptr;

inline INT_PTR ScriptedTableDialog(CWnd*, TableSelectRequest& request) {
    DialogScript& s = *g_script;
    s.calls++;
    s.runAtOnce = request.runAtOnce;
    s.ownerGiven = request.owner;
    s.relockGiven = request.relockStatement;
    if (s.cancel)
        return IDCANCEL;
    QueryChoice choice;
    choice.tableText = s.table;
    choice.schema = CString(u"docv");
    choice.tableName = CString(u"items");
    choice.alias = request.alias;
    choice.where = CString(u"order by id");
    choice.columns = s.columns;
    choice.lock = request.lock;
    WCHAR error[PG_MESSAGE_CAPACITY] = {};
    if (RunQuery(nullptr, request.session, choice, error, &request.data, &request.keys,
                 &request.statement) != 0)
        return IDCANCEL;
    request.readSettings = choice.settings;
    request.table = s.table;
    request.alias = choice.alias;
    request.where = choice.where;
    request.columns = s.columns;
    request.owner = CString(u"postgres");
    return IDOK;
}

struct Box {
    std::string text, caption;
    UINT type;
};

} // namespace docview_test

using namespace docview_test;

class DocumentTest : public QueryDbTest {
protected:
    void SetUp() override {
        QueryDbTest::SetUp();
        if (HasFatalFailure())
            return;
        Exec("drop schema if exists docv cascade; create schema docv;"
             "create table docv.items (id int primary key, name text, qty int);"
             "insert into docv.items values (1, 'apple', 3), (2, 'pear', 5), (3, 'fig', 7);");
        g_connection = m_session;
        g_settings.DATA_LOCK = 0;
        g_settings.PUT_COLUMN_NAME = 0;
        m_script.columns = {CString(u"id"), CString(u"name"), CString(u"qty")};
        g_script = &m_script;
        m_oldDialog = SetTableSelectDialog(&ScriptedTableDialog);
        SetMessageBoxHook([this](HWND, const CString& text, const CString& caption, UINT type) {
            m_boxes.push_back(Box{text.ToUtf8(), caption.ToUtf8(), type});
            if (!m_answers.empty()) {
                int a = m_answers.front();
                m_answers.erase(m_answers.begin());
                return a;
            }
            return IDOK;
        });
        m_doc = new CQuorvinDoc;
        m_doc->m_bAutoDelete = FALSE;
        m_doc->AddView(&m_view);
    }
    // Ends this test's own session on the server, as a lost connection does, and waits until
    // the server has let it go; the program learns of it with its next statement.
    void TerminateOwnBackend() {
        PgDataset* pid = pg_create_dataset(m_session, u"select pg_backend_pid()", m_msg);
        ASSERT_NE(pid, nullptr) << MsgText();
        const std::string backend = U8(pg_dataset_value(pid, 0, 0));
        pg_free_dataset(pid);
        Exec("select pg_terminate_backend(" + backend + ")");
        for (int i = 0; i < 1000 && Rows("select count(*) from pg_stat_activity where pid = " +
                                         backend) != std::vector<std::string>{"0"};
             ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The session is lost with edits pending, and the user keeps them for the next login.
    void LoseSessionKeepingEdits() {
        TerminateOwnBackend();
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_NE(pg_exec_sql(m_session, u"select 1", m_msg), RC_OK);
        m_answers = {IDYES};
        ASSERT_EQ(m_doc->ConfirmDiscard(), 2);
    }
    // The reconnect: a new session on the same database becomes current, the old one goes.
    void LogInAgain() {
        PgSession* lost = m_session;
        m_session = Login();
        pg_logout(lost);
        g_connection = m_session;
    }
    void TearDown() override {
        if (m_doc) {
            m_doc->RemoveView(&m_view);
            delete m_doc;
        }
        SetMessageBoxHook(nullptr);
        SetTableSelectDialog(m_oldDialog);
        g_script = nullptr;
        g_connection = nullptr;
        QueryDbTest::TearDown();
    }
    void SelectOnce() {
        ASSERT_EQ(m_doc->SelectTable(0, nullptr), 0);
        ASSERT_TRUE(m_doc->HasTable());
    }

    DialogScript m_script;
    TableSelectDialogFn m_oldDialog = nullptr;
    std::vector<Box> m_boxes;
    std::vector<int> m_answers;
    CQuorvinDoc* m_doc = nullptr;
    RecordingView m_view;
};
