// RunQuery under the query progress dialog: the dialog runs around every query and shows only for
// a slow one, a query cancelled through it leaves the session usable, and failures are shown once.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include "platform/controls/ctrlconst.h"
#include "platform/window/CWnd.h"
#include "platform/window/seams.h"
#include "tableedit/query_worker.h"
#include "tableedit/sql_text.h"
#include "tests/tableedit_query/QueryTestSupport.h"

const char* const kQueryTestDatabase = "qv_qry_dialog_test";

namespace {

// Counts the progress dialogs made (each is titled as it is made) and shown; optionally acts on
// the dialog once it is shown.
class DialogWatch : public QObject {
public:
    std::function<void(QWidget*)> onShown;
    int made = 0;
    int shown = 0;

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override {
        auto* w = qobject_cast<QWidget*>(obj);
        if (w && w->isWindow() && w->windowTitle() == QString::fromUtf8("実行中")) {
            if (ev->type() == QEvent::WindowTitleChange) {
                ++made;
            } else if (ev->type() == QEvent::Show) {
                ++shown;
                if (onShown)
                    onShown(w);
            }
        }
        return false;
    }
};

struct Box {
    std::string text, caption;
};

} // namespace

class QueryDialogTest : public QueryDbTest {
protected:
    void SetUp() override {
        QueryDbTest::SetUp();
        qApp->installEventFilter(&m_watch);
        SetMessageBoxHook([this](HWND, const CString& text, const CString& caption, UINT) {
            m_boxes.push_back(Box{text.ToUtf8(), caption.ToUtf8()});
            return caption == u"確認" ? IDYES : IDOK;
        });
    }
    void TearDown() override {
        SetMessageBoxHook(nullptr);
        qApp->removeEventFilter(&m_watch);
        pg_free_dataset(m_data);
        pg_free_dataset(m_keys);
        QueryDbTest::TearDown();
    }
    int Run(QueryChoice& choice) {
        return RunQuery(nullptr, m_session, choice, m_msg, &m_data, &m_keys, &m_statement);
    }
    QueryChoice Choice(const WCHAR* where) {
        QueryChoice c;
        c.schema = u"qd";
        c.tableName = u"t";
        c.tableText = MakeTableText(u"qd", u"t");
        c.columns = {CString(u"v")};
        c.where = where;
        return c;
    }

    DialogWatch m_watch;
    std::vector<Box> m_boxes;
    PgDataset* m_data = nullptr;
    PgDataset* m_keys = nullptr;
    CString m_statement;
};

TEST_F(QueryDialogTest, AQuickQueryRunsUnderTheDialogAndShowsNoWindow) {
    Exec("drop schema if exists qd cascade; create schema qd;"
         "create table qd.t (k int primary key, v text); insert into qd.t values (1, 'x'), (2, "
         "'y');");
    QueryChoice choice = Choice(u"order by k");
    ASSERT_EQ(Run(choice), 0) << MsgText();
    EXPECT_EQ(m_watch.made, 2)
        << "the key columns and the row version, then the query, each under the dialog";
    EXPECT_EQ(m_watch.shown, 0) << "a query that ends within the delay shows no window";
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(choice.alias, u"a");
    EXPECT_EQ(U8(m_statement.str()),
              "select a.\"v\", a.\"k\", a.xmin \nfrom \"qd\".\"t\" a \norder by k");
    ASSERT_NE(m_data, nullptr);
    EXPECT_EQ(pg_dataset_rows(m_data), 2);
    EXPECT_EQ(pg_dataset_cols(m_data), 3); // the rows' version last
    ASSERT_NE(m_keys, nullptr);
    EXPECT_EQ(U8(pg_dataset_value(m_keys, 0, 0)), "k");
}

TEST_F(QueryDialogTest, CancelThroughTheDialogLeavesTheSessionUsable) {
    Exec("drop schema if exists qd cascade; create schema qd;"
         "create table qd.t (k int primary key, v text); insert into qd.t values (1, 'x');");
    QueryChoice choice = Choice(u"where pg_sleep(30) is not null");
    bool pressed = false;
    m_watch.onShown = [&](QWidget* dialog) {
        auto* poll = new QTimer(dialog);
        QObject::connect(poll, &QTimer::timeout, [&, dialog, poll] {
            // An earlier progress dialog (the key-column read) may outlive its run hidden: only
            // the one on screen runs the query.
            if (!dialog->isVisible()) {
                poll->stop();
                return;
            }
            // Other test programs sleep on the same server at the same time: only this
            // database's statement counts.
            auto rows = Rows("select count(*) from pg_stat_activity where state = 'active' "
                             "and datname = current_database() "
                             "and query like '%pg_sleep(30)%' and pid <> pg_backend_pid()");
            if (!pressed && !rows.empty() && rows[0] != "0") {
                pressed = true;
                poll->stop();
                // The Cancel button is pressed.
                CWnd* wnd = CWnd::FromWidget(dialog);
                ASSERT_NE(wnd, nullptr);
                ::SendMessage(wnd->m_hWnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                              reinterpret_cast<LPARAM>(::GetDlgItem(wnd->m_hWnd, IDCANCEL)));
            }
        });
        poll->start(20);
    };
    EXPECT_EQ(Run(choice), RC_CANCELLED);
    EXPECT_TRUE(pressed);
    EXPECT_EQ(m_data, nullptr);
    EXPECT_EQ(m_keys, nullptr);
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[0].caption, "確認");
    EXPECT_EQ(m_boxes[0].text, "キャンセルしますか？");
    EXPECT_EQ(m_boxes[1].caption, "ERROR");
    EXPECT_EQ(m_boxes[1].text, "キャンセルされました。");
    // The next query, after the rollback the table-selection dialog runs first, works.
    ASSERT_EQ(pg_rollback(m_session, m_msg), RC_OK) << MsgText();
    m_watch.onShown = nullptr;
    QueryChoice again = Choice(u"");
    ASSERT_EQ(Run(again), 0) << MsgText();
    EXPECT_EQ(pg_dataset_rows(m_data), 1);
}

TEST_F(QueryDialogTest, FailuresAreShownOnceAndKeepNoRecords) {
    Exec("drop schema if exists qd cascade; create schema qd;"
         "create table qd.t (k int primary key, v text); insert into qd.t values (1, 'x');"
         "create table qd.heap (v text);");
    struct Case {
        const char* name;
        const WCHAR* table;
        const WCHAR* where;
        int rc;
        const char* text; // the start of the box's text
        int dialogs; // the key columns are read under one, the query under another
    };
    const Case cases[] = {
        {"no key", u"heap", u"", 1, "OIDまたはPrimary Keyの存在しないテーブルでは利用できません",
         1},
        {"second statement", u"t", u"; delete from qd.t", RC_ERROR, "ERROR:", 2},
        {"bad where", u"t", u"where nosuch = 1", RC_ERROR, "ERROR:", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_boxes.clear();
        m_watch.made = 0;
        m_watch.shown = 0;
        QueryChoice choice = Choice(c.where);
        choice.tableName = c.table;
        choice.tableText = MakeTableText(u"qd", c.table);
        EXPECT_EQ(Run(choice), c.rc);
        EXPECT_EQ(m_data, nullptr);
        EXPECT_EQ(m_keys, nullptr);
        EXPECT_EQ(m_watch.made, c.dialogs);
        EXPECT_EQ(m_watch.shown, 0) << "a quick failure shows no progress window";
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0].caption, "ERROR");
        EXPECT_EQ(m_boxes[0].text.rfind(c.text, 0), 0u) << m_boxes[0].text;
        ASSERT_EQ(pg_rollback(m_session, m_msg), RC_OK);
    }
    EXPECT_EQ(Rows("select count(*) from qd.t"), (std::vector<std::string>{"1"}));
}
