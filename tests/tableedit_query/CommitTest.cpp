// A save whose session is lost between its commit and the next "begin" is still a saved one;
// one lost during the commit is reported as possibly saved.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include "tableedit/CEditablePgGridData.h"
#include "tableedit/catalog_query.h"
#include "tableedit/query_worker.h"
#include "tableedit/sql_text.h"
#include "tests/tableedit_query/QueryTestSupport.h"

// Saves edits from the grid model while the client library under the session drops the connection
// at a chosen statement. Each test reads one row into the model, edits it, arms the loss and
// saves, then checks the result code, the message and what the model or the table holds. The loss
// is armed just before the save, because it strikes the next matching statement. The model works
// on datasets the test owns, so it is detached from them before they are freed.
const char* const kQueryTestDatabase = "qv_qry_commit_test";

class CommitTest : public QueryDbTest {};

TEST_F(CommitTest, CommittedSaveIsReportedSavedWhenTheNextBeginFails) {
    Exec("drop schema if exists cm cascade; create schema cm;"
         "create table cm.t (k int primary key, v text); insert into cm.t values (1, 'x');");
    // RTLD_NOLOAD gives a handle only if the library is already in the process, so null means the
    // session runs over another one and the loss could not be staged.
    void* shim = dlopen(QV_QRY_PQ_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(shim, nullptr) << "the session must run over the test's client library";
    auto loseNextBegin = reinterpret_cast<void (*)()>(dlsym(shim, "QvShimLoseNextBegin"));
    ASSERT_NE(loseNextBegin, nullptr);

    PgDataset* keys = CreateKeyColumnList(m_session, u"t", u"cm", m_msg);
    ASSERT_NE(keys, nullptr) << MsgText();
    QueryChoice choice;
    choice.tableText = MakeTableText(u"cm", u"t");
    choice.columns = {CString(u"v")};
    CString sql = BuildSelectStatement(choice, keys);
    PgDataset* data = nullptr;
    ASSERT_EQ(RunSelectStatement(m_session, sql, m_msg, nullptr, nullptr, &data), RC_OK)
        << MsgText();
    CEditablePgGridData model;
    ASSERT_EQ(model.SetPgResult(m_session, data, keys, u"", choice.tableText, sql, 0), 0);
    // Column 0 is v, the only chosen column; the key k follows it in the SELECT.
    ASSERT_EQ(model.SetCellText(0, 0, u"saved", -1), 0);

    loseNextBegin();
    SaveFailCell fail;
    // The commit went through, so the result is success even though the session cannot go on.
    EXPECT_EQ(model.SaveEditedData(m_session, &fail, m_msg, nullptr), RC_OK) << MsgText();
    // Finding the report at position 0 means the message starts with it: one update, no inserts or
    // deletes. The failed begin is told after it.
    std::string report = "編集結果を保存しました。\n    delete: 0\n    insert 0\n    update 1";
    EXPECT_EQ(MsgText().rfind(report, 0), 0u) << MsgText();
    EXPECT_NE(MsgText().find("次のトランザクションを開始できませんでした。"), std::string::npos)
        << MsgText();
    // No cell is to blame, so no row is marked.
    EXPECT_EQ(fail.row, -1);
    EXPECT_EQ(Rows("select v from cm.t"), (std::vector<std::string>{"saved"}));

    model.SetPgResult(nullptr, nullptr, nullptr, u"", u"", u"", 0);
    pg_free_dataset(data);
    pg_free_dataset(keys);
    dlclose(shim);
}

// The server may have committed before the connection went: the report must not read as a plain
// failure (a save repeated after reconnecting would apply the inserts twice), nothing is rolled
// back or locked on the dead session, and the edits stay in the model.
TEST_F(CommitTest, ConnectionLostDuringTheCommitIsReportedAsPossiblySaved) {
    Exec("drop schema if exists cm2 cascade; create schema cm2;"
         "create table cm2.t (k int primary key, v text); insert into cm2.t values (1, 'x');");
    void* shim = dlopen(QV_QRY_PQ_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(shim, nullptr) << "the session must run over the test's client library";
    auto loseNextCommit = reinterpret_cast<void (*)()>(dlsym(shim, "QvShimLoseNextCommit"));
    ASSERT_NE(loseNextCommit, nullptr);

    PgDataset* keys = CreateKeyColumnList(m_session, u"t", u"cm2", m_msg);
    ASSERT_NE(keys, nullptr) << MsgText();
    QueryChoice choice;
    choice.tableText = MakeTableText(u"cm2", u"t");
    // The key is chosen as well, so that the inserted row can be given a value for it in column 0.
    choice.columns = {CString(u"k"), CString(u"v")};
    CString sql = BuildSelectStatement(choice, keys);
    PgDataset* data = nullptr;
    ASSERT_EQ(RunSelectStatement(m_session, sql, m_msg, nullptr, nullptr, &data), RC_OK)
        << MsgText();
    CEditablePgGridData model;
    ASSERT_EQ(model.SetPgResult(m_session, data, keys, u"", choice.tableText, sql, 1), 0);
    ASSERT_EQ(model.SetCellText(0, 1, u"changed", -1), 0);
    // The new row goes after the last one, so it is the last row afterwards.
    model.InsertRows(model.GetRowCount() - 1, 1);
    const int added = model.GetRowCount() - 1;
    ASSERT_EQ(model.SetCellText(added, 0, u"2", -1), 0);
    ASSERT_EQ(model.SetCellText(added, 1, u"new", -1), 0);

    loseNextCommit();
    SaveFailCell fail;
    // An unknown outcome is no success, so the code is an error and the message has to tell it
    // apart from a plain failure.
    EXPECT_EQ(model.SaveEditedData(m_session, &fail, m_msg, nullptr), RC_ERROR) << MsgText();
    // The text says that the edits may have been saved, and that saving stays blocked until
    // reconnecting has settled whether they were.
    const std::string lead = "コミット中にデータベースとの接続が切れました。"
                             "編集結果は保存された可能性があります。\n"
                             "保存されたかどうかが分かるまで、編集中のデータは保存できません。"
                             "再接続すると、保存されたかどうかをサーバーに確かめます。\n";
    EXPECT_EQ(MsgText().rfind(lead, 0), 0u) << MsgText();
    EXPECT_GT(MsgText().size(), lead.size()) << "the connection's own reason follows";
    EXPECT_EQ(MsgText().find("fatal error"), std::string::npos) << MsgText();
    EXPECT_EQ(fail.row, -1);
    EXPECT_NE(pg_connection_lost(m_session), 0);
    // The update and the insert keep their marks and their texts, so the edits are still there
    // once the outcome is known.
    EXPECT_EQ(model.IsRowUpdated(0), 1);
    EXPECT_EQ(U8(model.GetCellText(0, 1)), "changed");
    EXPECT_EQ(model.IsRowInserted(added), 1);
    EXPECT_EQ(U8(model.GetCellText(added, 1)), "new");
    EXPECT_TRUE(model.IsCommitOutcomeUnknown());

    // Passing nulls detaches the model from the datasets, which are freed next.
    model.SetPgResult(nullptr, nullptr, nullptr, u"", u"", u"", 0);
    pg_free_dataset(data);
    pg_free_dataset(keys);
    dlclose(shim);
}
