// The table document against the test server: taking results, the changed flag of a new
// result, the save with its questions and failures, the export's separators, swap and filter.
#include <chrono>
#include <cstdio>
#include <dlfcn.h>
#include <thread>

#include "platform/framework/CCmdUI.h"
#include "tests/document_view/DocViewFixture.h"
#include "tests/support/temp_dir.h"

const char* const kQueryTestDatabase = "qv_document_view_test";

TEST_F(DocumentTest, NewResultTellsWhetherTableOrColumnsChanged) {
    SelectOnce();
    EXPECT_EQ(m_doc->GetTitle(), u"\"docv\".\"items\"");
    EXPECT_EQ(m_doc->GetGridData()->GetRowCount(), 3);
    EXPECT_EQ(m_doc->GetGridData()->GetColCount(), 3);
    ASSERT_NE(m_view.Last(HINT_NEW_RESULT), nullptr);
    EXPECT_EQ(m_view.Last(HINT_NEW_RESULT)->object, 1);

    SelectOnce(); // the same table and columns again: the widths stay
    EXPECT_EQ(m_view.Last(HINT_NEW_RESULT)->object, 0);

    m_script.columns = {CString(u"id"), CString(u"qty")};
    SelectOnce();
    EXPECT_EQ(m_view.Last(HINT_NEW_RESULT)->object, 1);
    EXPECT_EQ(m_doc->GetGridData()->GetColCount(), 2);

    m_script.columns = {CString(u"qty"), CString(u"id")}; // same names, other order
    SelectOnce();
    EXPECT_EQ(m_view.Last(HINT_NEW_RESULT)->object, 1);
}

TEST_F(DocumentTest, CancelledSelectionKeepsThePreviousResult) {
    SelectOnce();
    PgDataset* before = m_doc->GetDataset();
    m_script.cancel = 1;
    EXPECT_EQ(m_doc->SelectTable(0, nullptr), 1);
    EXPECT_EQ(m_doc->GetDataset(), before);
    EXPECT_EQ(m_doc->GetGridData()->GetRowCount(), 3);
}

TEST_F(DocumentTest, SavingNothingReportsZeroCountsAndNoEmptiesTheTable) {
    SelectOnce();
    m_answers = {IDYES, IDNO}; // save? yes; search again? no
    m_doc->OnSaveCommit();
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[0].text, "編集結果を保存します。\nよろしいですか？");
    EXPECT_NE(m_boxes[1].text.find("delete: 0"), std::string::npos) << m_boxes[1].text;
    EXPECT_NE(m_boxes[1].text.find("insert 0"), std::string::npos);
    EXPECT_NE(m_boxes[1].text.find("update 0"), std::string::npos);
    EXPECT_NE(m_boxes[1].text.find("\n再検索しますか？"), std::string::npos);
    EXPECT_EQ(m_boxes[1].type, UINT(MB_YESNO | MB_ICONINFORMATION));
    EXPECT_FALSE(m_doc->HasTable());
    EXPECT_EQ(m_doc->GetTitle(), u"");
    EXPECT_EQ(m_doc->GetGridData()->GetRowCount(), 0);
    EXPECT_GE(m_view.Count(HINT_END_CELL_EDIT), 1);

    // The owner was emptied: the next choice proposes the login user.
    m_doc->SelectTable(0, nullptr);
    EXPECT_EQ(m_script.ownerGiven, CString(pg_session_user(m_session)));
}

TEST_F(DocumentTest, SavedEditReachesTheServerAndYesSearchesAgainAtOnce) {
    SelectOnce();
    CEditablePgGridData* model = m_doc->GetGridData();
    ASSERT_EQ(model->SetCellText(1, 1, u"plum", -1), 0);
    m_answers = {IDYES, IDYES};
    m_doc->OnSaveCommit();
    EXPECT_EQ(Rows("select name from docv.items where id = 2"), std::vector<std::string>{"plum"});
    EXPECT_EQ(m_script.runAtOnce, 1);
    EXPECT_TRUE(m_doc->HasTable());
    EXPECT_STREQ(U8(m_doc->GetGridData()->GetCellText(1, 1)).c_str(), "plum");
    EXPECT_FALSE(m_doc->GetGridData()->IsModified());
}

// After a committed save the edits stayed pending when the search again failed: a second save
// inserted the rows again.
TEST_F(DocumentTest, ACommittedSaveHoldsNoPendingEditWhenTheSearchAgainFails) {
    g_settings.DATA_LOCK = 1;
    SelectOnce();
    CEditablePgGridData* model = m_doc->GetGridData();
    ASSERT_EQ(model->InsertRows(3, 1), 0);
    ASSERT_EQ(model->SetCellText(3, 0, u"4", -1), 0);
    ASSERT_EQ(model->SetCellText(3, 1, u"lime", -1), 0);
    m_script.cancel = 1; // the search again does not come back
    m_answers = {IDYES, IDYES};
    m_doc->OnSaveCommit();
    EXPECT_EQ(Rows("select name from docv.items where id = 4"), std::vector<std::string>{"lime"});
    EXPECT_EQ(m_script.runAtOnce, 1);
    EXPECT_EQ(m_script.relockGiven, CString()) << "the commit let the old rows go";
    EXPECT_FALSE(m_doc->HasTable());
    EXPECT_FALSE(model->IsModified());

    m_boxes.clear();
    m_answers = {IDYES, IDNO};
    m_doc->OnSaveCommit(); // nothing to save any more
    EXPECT_EQ(Rows("select count(*) from docv.items where id = 4"), std::vector<std::string>{"1"});
}

TEST_F(DocumentTest, TheRowsOnShowAreLockedAgainOnlyWhileTheyHoldLocks) {
    g_settings.DATA_LOCK = 1;
    SelectOnce();
    CString lock = m_doc->GetGridData()->GetLockStatement();
    ASSERT_NE(lock.Find(u"for update"), -1);
    SelectOnce();
    EXPECT_EQ(m_script.relockGiven, lock);
    g_settings.DATA_LOCK = 0;
    SelectOnce();
    SelectOnce();
    EXPECT_EQ(m_script.relockGiven, CString()) << "rows read without locking hold none";
}

TEST_F(DocumentTest, AnsweringNoToTheSaveQuestionSavesNothing) {
    SelectOnce();
    m_doc->GetGridData()->SetCellText(0, 1, u"kiwi", -1);
    m_answers = {IDNO};
    m_doc->OnSaveCommit();
    EXPECT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(Rows("select name from docv.items where id = 1"), std::vector<std::string>{"apple"});
    EXPECT_TRUE(m_doc->GetGridData()->IsModified());
}

TEST_F(DocumentTest, FailedSaveShowsTheErrorAndPointsAtTheRow) {
    SelectOnce();
    m_doc->GetGridData()->SetCellText(2, 2, u"9", -1);
    Exec("delete from docv.items where id = 3");
    m_answers = {IDYES};
    m_doc->OnSaveCommit();
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[1].caption, "ERROR");
    EXPECT_NE(m_boxes[1].text.find("rollback"), std::string::npos) << m_boxes[1].text;
    const Hint* failed = m_view.Last(HINT_SAVE_FAILED);
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->cell.col, 0);
    EXPECT_EQ(failed->cell.row, 2);
    EXPECT_TRUE(m_doc->HasTable());
    EXPECT_TRUE(m_doc->GetGridData()->IsModified()); // the edits stay for another try
}

TEST_F(DocumentTest, PendingEditsAreAskedForBeforeAnotherTableOrReconnect) {
    SelectOnce();
    m_doc->GetGridData()->SetCellText(0, 1, u"kiwi", -1);
    int calls = m_script.calls;
    m_answers = {IDNO};
    m_doc->OnSelectTable();
    EXPECT_EQ(m_script.calls, calls); // No: the dialog is not opened
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, "編集中のデータは保存されません。よろしいですか？");

    m_answers = {IDNO};
    EXPECT_EQ(m_doc->ConfirmDiscard(), 0);
    EXPECT_TRUE(m_doc->HasTable());
    m_answers = {IDYES};
    EXPECT_EQ(m_doc->ConfirmDiscard(), 1);
    EXPECT_FALSE(m_doc->HasTable());

    // Closing: nothing pending allows it without a question.
    m_boxes.clear();
    EXPECT_TRUE(m_doc->SaveModified());
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(DocumentTest, ClosingWithPendingEditsAsks) {
    SelectOnce();
    m_doc->GetGridData()->SetCellText(0, 1, u"kiwi", -1);
    m_answers = {IDNO};
    EXPECT_FALSE(m_doc->SaveModified());
    m_answers = {IDYES};
    EXPECT_TRUE(m_doc->SaveModified());
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[0].text,
              "アプリケーションを終了します。\n編集中のデータは保存されません。よろしいですか？");
}

TEST_F(DocumentTest, ExportSeparatorFollowsTheExtensionAndTheFileHoldsFetchedRows) {
    SelectOnce();
    m_doc->GetGridData()->SetCellText(0, 1, u"edited", -1); // not exported: rows as fetched
    TestTempDir dir("qv-export");
    ASSERT_TRUE(dir.Ok());
    struct Case {
        const char* name;
        int header;
        const char* firstLine;
    } cases[] = {
        {"DATA.TXT", 0, "\"1\"\t\"apple\"\t\"3\"\t"},
        {"data.csv", 0, "\"1\",\"apple\",\"3\","},
        {"named.csv", 1, "\"id\",\"name\",\"qty\","},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir.File(c.name); // a new file: no overwrite question
        g_settings.PUT_COLUMN_NAME = c.header;
        SetFileDialogHook([&](const FileDialogRequest& request, CString& out) {
            EXPECT_FALSE(request.open);
            out = CString(U16(path).c_str());
            return TRUE;
        });
        m_doc->OnSaveDataFile();
        SetFileDialogHook(nullptr);
        std::ifstream in(path, std::ios::binary);
        std::string line;
        std::getline(in, line);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        EXPECT_EQ(line, c.firstLine);
    }
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(DocumentTest, SwapShowsTheTransposedViewAndFilterOffNeedsAFilter) {
    SelectOnce();
    EXPECT_EQ(m_doc->GetCurrentGridData(), m_doc->GetGridData());
    m_doc->OnSwapRowCol();
    EXPECT_EQ(m_doc->GetSwapFlag(), 1);
    EXPECT_EQ(m_doc->GetCurrentGridData(), m_doc->GetSwapGridData());
    EXPECT_EQ(m_doc->GetCurrentGridData()->GetRowCount(), 3); // three columns become rows
    EXPECT_EQ(m_view.Count(HINT_SWAP_ROWCOL), 1);

    // A new result while swapped is shown transposed too.
    m_script.columns = {CString(u"id"), CString(u"name")};
    SelectOnce();
    EXPECT_EQ(m_doc->GetCurrentGridData()->GetRowCount(), 2);
    EXPECT_EQ(m_doc->GetCurrentGridData()->GetColCount(), 3);
    m_doc->OnSwapRowCol();
    EXPECT_EQ(m_doc->GetSwapFlag(), 0);

    int before = m_view.Count(HINT_FILTER_OFF);
    m_doc->OnFilterOff();
    EXPECT_EQ(m_view.Count(HINT_FILTER_OFF), before);

    CString error;
    int matched = 0;
    ASSERT_EQ(m_doc->GetGridData()->SetFilter(1, u"p", 0, 0, 0, &matched, &error, 1), 0);
    EXPECT_EQ(m_doc->GetCurrentGridData(), m_doc->GetGridData()->GetFilterView());
    m_doc->OnFilterOff();
    EXPECT_EQ(m_view.Count(HINT_FILTER_OFF), before + 1);
}

namespace {

class DocProbeCmdUI : public CCmdUI {
public:
    BOOL enabled = -1;
    int checked = -1;
    CString text;
    void Enable(BOOL on) override { enabled = on; }
    void SetCheck(int check) override { checked = check; }
    void SetText(LPCWSTR t) override { text = CString(t); }
};

} // namespace

TEST_F(DocumentTest, CommandStatesFollowTableLoginSwapAndFilter) {
    auto probe = [&](UINT id) {
        DocProbeCmdUI ui;
        ui.m_nID = id;
        m_doc->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui, nullptr);
        return ui;
    };
    EXPECT_FALSE(probe(ID_SAVE_COMMIT).enabled);
    EXPECT_FALSE(probe(ID_SAVE_DATA_FILE).enabled);
    EXPECT_FALSE(probe(ID_SWAP_ROW_COL).enabled);
    EXPECT_TRUE(probe(ID_SELECT_TABLE).enabled);
    PgSession* session = g_connection;
    g_connection = nullptr;
    EXPECT_FALSE(probe(ID_SELECT_TABLE).enabled);
    g_connection = session;

    g_settings.DATA_LOCK = 1;
    EXPECT_EQ(probe(ID_INDICATOR_DATALOCK).text, u""); // no table yet
    SelectOnce();
    EXPECT_EQ(probe(ID_INDICATOR_DATALOCK).text, u"Data Lock");
    g_settings.DATA_LOCK = 0;
    EXPECT_EQ(probe(ID_INDICATOR_DATALOCK).text, u"");

    EXPECT_TRUE(probe(ID_SAVE_COMMIT).enabled);
    EXPECT_EQ(probe(ID_SWAP_ROW_COL).checked, 0);
    m_doc->OnSwapRowCol();
    EXPECT_EQ(probe(ID_SWAP_ROW_COL).checked, 1);
    m_doc->OnSwapRowCol();

    EXPECT_TRUE(probe(ID_FILTER_RESULT).enabled);
    EXPECT_FALSE(probe(ID_FILTER_OFF).enabled);
    CString error;
    int matched = 0;
    ASSERT_EQ(m_doc->GetGridData()->SetFilter(1, u"fig", 0, 0, 0, &matched, &error, 1), 0);
    EXPECT_TRUE(probe(ID_FILTER_OFF).enabled);
}

// The rows of a lost session are locked no more: the pane stopped saying so only after a
// commit or a failed re-lock, and then, after a session the server ended while it sat idle,
// still said "Data Lock" until the next statement. Now the pane's own update reads the idle
// session's socket; and the next fetch's failure says how to connect again.
TEST_F(DocumentTest, DataLockPaneGoesOutWhenTheServerEndsTheIdleSession) {
    auto lockText = [&] {
        DocProbeCmdUI ui;
        ui.m_nID = ID_INDICATOR_DATALOCK;
        m_doc->OnCmdMsg(ID_INDICATOR_DATALOCK, CN_UPDATE_COMMAND_UI, &ui, nullptr);
        return ui.text;
    };
    struct Case {
        const char* name;
        bool idleTimeout; // else pg_terminate_backend
    } cases[] = {{"idle_in_transaction_session_timeout", true}, {"terminated", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.idleTimeout) {
            ASSERT_EQ(
                pg_exec_sql(m_session, u"set idle_in_transaction_session_timeout = 300", m_msg),
                RC_OK)
                << MsgText();
        }
        g_settings.DATA_LOCK = 1;
        SelectOnce();
        ASSERT_EQ(lockText(), u"Data Lock");
        PgDataset* pid = pg_create_dataset(m_session, u"select pg_backend_pid()", m_msg);
        ASSERT_NE(pid, nullptr) << MsgText();
        const std::string backend = U8(pg_dataset_value(pid, 0, 0));
        pg_free_dataset(pid);
        if (!c.idleTimeout)
            Exec("select pg_terminate_backend(" + backend + ")");
        for (int i = 0; i < 1000 && Rows("select count(*) from pg_stat_activity where pid = " +
                                         backend) != std::vector<std::string>{"0"};
             ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // No statement runs: the pane's own update (each idle pass) learns of the end, as soon
        // as the session's last words have arrived.
        for (int i = 0; i < 1000 && lockText() != u""; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(lockText(), u"");
        EXPECT_TRUE(pg_connection_lost(m_session));
        EXPECT_TRUE(m_doc->HasTable()) << "the rows stay on show";

        m_boxes.clear();
        EXPECT_EQ(m_doc->SelectTable(0, nullptr), 1);
        ASSERT_FALSE(m_boxes.empty());
        EXPECT_NE(m_boxes.back().text.find("「接続先を変更...」で接続し直してください"),
                  std::string::npos)
            << m_boxes.back().text;
        pg_logout(m_session);
        m_session = Login();
        g_connection = m_session;
        m_doc->SetQuery(nullptr, nullptr, u"", u"", u"", 1);
    }
}

// A statement_timeout during a save showed only the server's text; other failures said that
// the save was rolled back and the edits kept. Every failed save says it now.
TEST_F(DocumentTest, EveryFailedSaveSaysWhatBecameOfTheEdits) {
    Exec("create function docv.slow() returns trigger language plpgsql as"
         " $$ begin perform pg_sleep(2); return new; end $$;"
         "create trigger slow before update on docv.items for each row"
         " execute function docv.slow();"
         "alter table docv.items add constraint qty_small check (qty < 100);"
         "create function docv.refuse() returns trigger language plpgsql as"
         " $$ begin if new.name = 'boom' then raise exception 'boom is refused (rollback)';"
         " end if; return new; end $$;"
         "create trigger refuse before update on docv.items for each row"
         " execute function docv.refuse();");
    // The server's own text decides nothing: one that happens to hold "(rollback)" is told
    // about as every other.
    struct Case {
        const char* name;
        int col;
        const WCHAR* value;
        const char* serverText;
    } cases[] = {
        {"statement_timeout", 1, u"plum", "statement timeout"},
        {"a check the server refuses", 2, u"500", "qty_small"},
        {"a trigger's text holding \"(rollback)\"", 1, u"boom", "boom is refused (rollback)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(pg_exec_sql(m_session, u"set statement_timeout = 100", m_msg), RC_OK);
        SelectOnce();
        ASSERT_EQ(m_doc->GetGridData()->SetCellText(1, c.col, c.value, -1), 0);
        m_boxes.clear();
        m_answers = {IDYES};
        m_doc->OnSaveCommit();
        ASSERT_EQ(m_boxes.size(), 2u);
        EXPECT_EQ(m_boxes[1].caption, "ERROR");
        EXPECT_NE(m_boxes[1].text.find(c.serverText), std::string::npos) << m_boxes[1].text;
        EXPECT_NE(m_boxes[1].text.find("取り消されました(rollback)。編集中のデータはそのまま残って"
                                       "います。"),
                  std::string::npos)
            << m_boxes[1].text;
        EXPECT_TRUE(m_doc->GetGridData()->IsModified());
        ASSERT_EQ(pg_exec_sql(m_session, u"set statement_timeout = 0", m_msg), RC_OK);
        ASSERT_EQ(pg_rollback(m_session, m_msg), RC_OK);
        if (std::string(c.name) == "statement_timeout")
            Exec("drop trigger slow on docv.items");
    }
}

// A server message that fills the message buffer (one that quotes a long value, as the
// server's refusal of a text for a number column does) left no room for what the save did: the
// box showed the server's text alone and said nothing of the rollback nor of the edits kept.
TEST_F(DocumentTest, ALongServerMessageStillSaysWhatBecameOfTheEdits) {
    struct Case {
        const char* name;
        size_t length; // of the text typed into the number column
    } cases[] = {
        {"a short text", 20},
        {"a text longer than the message buffer", size_t(PG_MESSAGE_CAPACITY) + 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SelectOnce();
        const std::u16string text(c.length, u'x');
        ASSERT_EQ(m_doc->GetGridData()->SetCellText(1, 2, text.c_str(), -1), 0);
        m_boxes.clear();
        m_answers = {IDYES};
        m_doc->OnSaveCommit();
        ASSERT_EQ(m_boxes.size(), 2u);
        const std::string& shown = m_boxes[1].text;
        EXPECT_EQ(m_boxes[1].caption, "ERROR");
        EXPECT_EQ(shown.rfind("ERROR:  invalid input syntax for type integer", 0), 0u) << shown;
        EXPECT_NE(shown.find("取り消されました(rollback)。編集中のデータはそのまま残っています。"),
                  std::string::npos)
            << shown.substr(shown.size() > 200 ? shown.size() - 200 : 0);
        EXPECT_TRUE(m_doc->GetGridData()->IsModified());
        EXPECT_EQ(Rows("select qty from docv.items where id = 2"), (std::vector<std::string>{"5"}));
    }
}

// A file opened from outside never runs its condition unseen: the dialog is given the file to
// fill itself from and waits for OK, unless the program's explicit switch asked for a run.
TEST_F(DocumentTest, OpeningAFileHandsItToTheDialogWithoutRunningItAtOnce) {
    struct Row {
        const char* name;
        int runSwitch;
        int expected;
    };
    const Row rows[] = {{"opened", 0, 0}, {"opened with the run switch", 1, 1}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        SetOpenDocumentRunsQuery(r.runSwitch);
        m_script.runAtOnce = -1;
        EXPECT_TRUE(m_doc->OnOpenDocument(u"/tmp/cond.qvn"));
        SetOpenDocumentRunsQuery(0);
        EXPECT_EQ(m_script.runAtOnce, r.expected);
    }
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(DocumentTest, OpeningAFileWithoutASessionAsksForALoginAndStaysEmpty) {
    SelectOnce();
    int calls = m_script.calls;
    g_connection = nullptr;
    EXPECT_FALSE(m_doc->OnOpenDocument(u"/tmp/cond.qvn"));
    EXPECT_EQ(m_script.calls, calls) << "no dialog without a session";
    EXPECT_FALSE(m_doc->HasTable());
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_NE(m_boxes[0].text.find("ログイン"), std::string::npos) << m_boxes[0].text;
    g_connection = m_session;
}

// A save cut off by a lost connection saved nothing and keeps the edits; reconnecting offers to
// keep them, and once connected again to the same database the same edits are saved there.
TEST_F(DocumentTest, EditsKeptOverAReconnectAfterALostConnectionAreSavedOnTheNewSession) {
    SelectOnce();
    ASSERT_EQ(m_doc->GetGridData()->SetCellText(0, 1, u"kiwi", -1), 0);
    TerminateOwnBackend();
    ASSERT_FALSE(HasFatalFailure());

    m_answers = {IDYES};
    m_doc->OnSaveCommit();
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[1].caption, "ERROR");
    EXPECT_EQ(m_boxes[1].text.rfind("データベースとの接続が切れたため、保存できませんでした。", 0),
              0u)
        << m_boxes[1].text;
    EXPECT_TRUE(m_doc->GetGridData()->IsModified());

    m_boxes.clear();
    m_answers = {IDYES};
    EXPECT_EQ(m_doc->ConfirmDiscard(), 2);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_NE(m_boxes[0].text.find("編集中のデータを残して再接続しますか？"), std::string::npos)
        << m_boxes[0].text;
    EXPECT_NE(m_boxes[0].text.find("もう一度保存できます"), std::string::npos) << m_boxes[0].text;
    ASSERT_TRUE(m_doc->HasTable());

    // The reconnect: a new session on the same database becomes current.
    LogInAgain();
    m_doc->AfterReconnect();
    EXPECT_EQ(m_doc->GetGridData()->GetSession(), m_session);
    m_boxes.clear();
    m_answers = {IDYES, IDNO};
    m_doc->OnSaveCommit();
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[1].text.rfind("編集結果を保存しました。", 0), 0u) << m_boxes[1].text;
    EXPECT_EQ(Rows("select name from docv.items where id = 1"), (std::vector<std::string>{"kiwi"}));
}

namespace {

// The two ways a commit's answer is lost, by the test client library's switch for the next
// commit.
struct LostCommit {
    const char* name;
    const char* arm;
    bool committed; // the server has the commit
};
const LostCommit kLostCommits[] = {
    {"committed on the server", "QvShimCommitThenLoseNext", true},
    {"lost before the server had it", "QvShimLoseNextCommit", false},
};

} // namespace

// A commit whose answer was lost with the connection: the model recorded nothing, the reconnect
// question said the edits were not saved yet, and saving them again inserted the new row a
// second time. Now the save reads the transaction's id before the commit, nothing more is saved
// while the outcome is unknown, and after the next login the server tells what happened.
TEST_F(DocumentTest, ACommitWhoseAnswerWasLostIsAskedAboutAfterTheNextLogin) {
    void* shim = dlopen(QV_QRY_PQ_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(shim, nullptr) << "the session must run over the test's client library";
    for (const LostCommit& c : kLostCommits) {
        SCOPED_TRACE(c.name);
        auto arm = reinterpret_cast<void (*)()>(dlsym(shim, c.arm));
        ASSERT_NE(arm, nullptr);
        Exec("delete from docv.items where id = 4");
        m_boxes.clear();
        SelectOnce();
        CEditablePgGridData* model = m_doc->GetGridData();
        ASSERT_EQ(model->InsertRows(3, 1), 0);
        ASSERT_EQ(model->SetCellText(3, 0, u"4", -1), 0);
        ASSERT_EQ(model->SetCellText(3, 1, u"kiwi", -1), 0);

        arm();
        m_answers = {IDYES};
        m_doc->OnSaveCommit();
        ASSERT_EQ(m_boxes.size(), 2u);
        EXPECT_EQ(m_boxes[1].caption, "ERROR");
        EXPECT_NE(m_boxes[1].text.find("保存された可能性があります"), std::string::npos)
            << m_boxes[1].text;
        EXPECT_TRUE(model->IsCommitOutcomeUnknown());
        EXPECT_FALSE(model->GetUnknownCommitId().IsEmpty()) << "the id was read before";

        // Saving again before anybody knows is refused: it could insert the row twice.
        m_answers = {IDYES};
        m_doc->OnSaveCommit();
        ASSERT_EQ(m_boxes.size(), 4u);
        EXPECT_NE(m_boxes[3].text.find("前回のコミットの結果が分からないため、保存できません"),
                  std::string::npos)
            << m_boxes[3].text;

        m_boxes.clear();
        m_answers = {IDYES};
        EXPECT_EQ(m_doc->ConfirmDiscard(), 2);
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0].text.find("まだ保存されていません"), std::string::npos)
            << m_boxes[0].text;
        EXPECT_NE(m_boxes[0].text.find("保存された可能性があります"), std::string::npos)
            << m_boxes[0].text;

        LogInAgain();
        m_boxes.clear();
        m_doc->AfterReconnect();
        ASSERT_EQ(m_boxes.size(), 1u);
        if (c.committed) {
            EXPECT_EQ(m_boxes[0].text.rfind("前回のコミットは完了していました。", 0), 0u)
                << m_boxes[0].text;
            EXPECT_FALSE(m_doc->HasTable()) << "the saved edits are not offered again";
        } else {
            EXPECT_EQ(m_boxes[0].text.rfind("前回のコミットは完了していませんでした。", 0), 0u)
                << m_boxes[0].text;
            ASSERT_TRUE(m_doc->HasTable());
            EXPECT_FALSE(model->IsCommitOutcomeUnknown());
            EXPECT_EQ(Rows("select count(*) from docv.items where id = 4"),
                      std::vector<std::string>{"0"});
            m_answers = {IDYES, IDNO};
            m_doc->OnSaveCommit(); // the retry the user kept the edits for
        }
        EXPECT_FALSE(pg_transaction_failed(m_session));
        EXPECT_EQ(Rows("select count(*) from docv.items where id = 4"),
                  std::vector<std::string>{"1"});
        m_doc->SetQuery(nullptr, nullptr, u"", u"", u"", 1);
    }
    dlclose(shim);
}

// A commit whose answer was lost left the grid editable while the connection was gone. An edit
// made then was no part of that commit, yet once the server told that the commit had gone
// through, the grid was closed with it and the box said the edits were saved. Until the outcome
// is known the rows on show stay as they were sent; once it is known to have failed they are
// edited again.
TEST_F(DocumentTest, NothingIsEditedWhileACommitsOutcomeIsUnknown) {
    void* shim = dlopen(QV_QRY_PQ_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(shim, nullptr) << "the session must run over the test's client library";
    for (const LostCommit& c : kLostCommits) {
        SCOPED_TRACE(c.name);
        auto arm = reinterpret_cast<void (*)()>(dlsym(shim, c.arm));
        ASSERT_NE(arm, nullptr);
        Exec("update docv.items set name = 'apple' where id = 1");
        SelectOnce();
        CEditablePgGridData* model = m_doc->GetGridData();
        ASSERT_EQ(model->SetCellText(0, 1, u"kiwi", -1), 0);
        arm();
        m_answers = {IDYES};
        m_doc->OnSaveCommit();
        ASSERT_TRUE(model->IsCommitOutcomeUnknown());

        // Every kind of change is refused, and says why.
        EXPECT_EQ(model->IsCellEditable(1, 1), 0);
        EXPECT_NE(model->SetCellText(1, 1, u"plum", -1), 0);
        EXPECT_NE(U8(model->GetErrorMessage()).find("前回のコミットの結果が分からない"),
                  std::string::npos);
        EXPECT_EQ(U8(model->GetCellText(1, 1)), "pear");
        EXPECT_EQ(model->CanInsertRows(), 0);
        EXPECT_NE(model->InsertRows(2, 1), 0);
        EXPECT_EQ(model->CanDeleteRow(2), 0);
        EXPECT_NE(model->ToggleRowDelete(2), 0);
        EXPECT_EQ(model->CanUndo(), 0);
        EXPECT_NE(model->Undo(), 0);
        EXPECT_EQ(U8(model->GetCellText(0, 1)), "kiwi");
        EXPECT_EQ(model->GetRowCount(), 3);
        EXPECT_FALSE(model->IsRowDeleted(2));

        m_boxes.clear();
        m_answers = {IDYES};
        EXPECT_EQ(m_doc->ConfirmDiscard(), 2);
        LogInAgain();
        m_boxes.clear();
        m_doc->AfterReconnect();
        ASSERT_EQ(m_boxes.size(), 1u);
        if (c.committed) {
            EXPECT_FALSE(m_doc->HasTable());
        } else {
            ASSERT_TRUE(m_doc->HasTable());
            EXPECT_EQ(model->IsCellEditable(1, 1), 1);
            EXPECT_EQ(model->SetCellText(1, 1, u"plum", -1), 0);
            EXPECT_EQ(model->CanUndo(), 1);
            m_answers = {IDYES, IDNO};
            m_doc->OnSaveCommit();
        }
        EXPECT_EQ(Rows("select name from docv.items where id = 1"),
                  std::vector<std::string>{"kiwi"});
        EXPECT_EQ(Rows("select name from docv.items where id = 2"),
                  std::vector<std::string>{c.committed ? "pear" : "plum"});
        m_doc->SetQuery(nullptr, nullptr, u"", u"", u"", 1);
        Exec("update docv.items set name = 'pear' where id = 2");
    }
    dlclose(shim);
}

// When the server cannot tell (the old session still holds its transaction open), the edits stay
// but cannot be saved until the rows are read again, and the messages say exactly that.
TEST_F(DocumentTest, ACommitNobodyCanTellAboutKeepsTheEditsUnsaveableUntilASearchAgain) {
    void* shim = dlopen(QV_QRY_PQ_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(shim, nullptr) << "the session must run over the test's client library";
    auto hold = reinterpret_cast<void (*)()>(dlsym(shim, "QvShimHoldNextCommit"));
    auto release = reinterpret_cast<void (*)()>(dlsym(shim, "QvShimReleaseHeld"));
    ASSERT_NE(hold, nullptr);
    ASSERT_NE(release, nullptr);
    SelectOnce();
    ASSERT_EQ(m_doc->GetGridData()->SetCellText(0, 1, u"kiwi", -1), 0);
    hold();
    m_answers = {IDYES};
    m_doc->OnSaveCommit();
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_NE(m_boxes[1].text.find("保存された可能性があります"), std::string::npos)
        << m_boxes[1].text;
    m_answers = {IDYES};
    ASSERT_EQ(m_doc->ConfirmDiscard(), 2);

    LogInAgain();
    m_boxes.clear();
    m_doc->AfterReconnect(); // the old transaction stays "in progress" on the server
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_NE(m_boxes[0].text.find("テーブルを検索し直すまで保存できません"), std::string::npos)
        << m_boxes[0].text;
    ASSERT_TRUE(m_doc->HasTable());
    EXPECT_TRUE(m_doc->GetGridData()->IsCommitOutcomeUnknown());

    m_boxes.clear();
    m_answers = {IDYES};
    m_doc->OnSaveCommit();
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_NE(m_boxes[1].text.find("前回のコミットの結果が分からないため、保存できません"),
              std::string::npos)
        << m_boxes[1].text;
    m_boxes.clear();
    m_answers = {IDNO};
    EXPECT_EQ(m_doc->ConfirmDiscard(), 0);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text.find("保存されません"), std::string::npos) << m_boxes[0].text;
    EXPECT_NE(m_boxes[0].text.find("保存されたかどうか分かりません"), std::string::npos)
        << m_boxes[0].text;

    release();    // the old session ends; its transaction is rolled back
    SelectOnce(); // read again: the rows as the server has them, saveable again
    EXPECT_FALSE(m_doc->GetGridData()->IsCommitOutcomeUnknown());
    EXPECT_EQ(U8(m_doc->GetGridData()->GetCellText(0, 1)), "apple");
    dlclose(shim);
}

// Kept edits moved to any new login of the same user, host, port and database: under another
// DateStyle the date typed as 01/02/2024 (1 February, day first) was saved as 2 January. The
// new session is set back to the settings the rows were read with before the edits move.
TEST_F(DocumentTest, EditsKeptOverAReconnectAreSavedUnderTheSettingsTheRowsWereReadWith) {
    Exec("alter table docv.items add column d date");
    m_script.columns.push_back(CString(u"d"));
    ASSERT_EQ(pg_exec_sql(m_session, u"set DateStyle to 'SQL, DMY'", m_msg), RC_OK) << MsgText();
    SelectOnce();
    ASSERT_EQ(m_doc->GetGridData()->SetCellText(0, 3, u"01/02/2024", -1), 0);
    LoseSessionKeepingEdits();
    ASSERT_FALSE(HasFatalFailure());

    LogInAgain(); // the server's own DateStyle: ISO, MDY
    WCHAR style[64];
    ASSERT_TRUE(pg_parameter_status(m_session, u"DateStyle", style, 64));
    ASSERT_NE(CString(style), CString(u"SQL, DMY"));
    m_boxes.clear();
    m_doc->AfterReconnect();
    EXPECT_TRUE(m_boxes.empty()) << m_boxes[0].text;
    ASSERT_EQ(m_doc->GetGridData()->GetSession(), m_session);
    ASSERT_TRUE(pg_parameter_status(m_session, u"DateStyle", style, 64));
    EXPECT_EQ(CString(style), CString(u"SQL, DMY"));

    m_answers = {IDYES, IDNO};
    m_doc->OnSaveCommit();
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[1].text.rfind("編集結果を保存しました。", 0), 0u) << m_boxes[1].text;
    EXPECT_EQ(Rows("select to_char(d, 'YYYY-MM-DD') from docv.items where id = 1"),
              std::vector<std::string>{"2024-02-01"});
    // A failed save's rollback does not take the settings back: they were committed.
    EXPECT_EQ(pg_rollback(m_session, m_msg), RC_OK);
    ASSERT_TRUE(pg_parameter_status(m_session, u"DateStyle", style, 64));
    EXPECT_EQ(CString(style), CString(u"SQL, DMY"));
}

// The settings the server does not report (extra_float_digits, bytea_output, lc_monetary) are
// read with the rows; the kept edits move to a new login only once it has them too, or they are
// dropped with a message naming those it could not be given.
TEST_F(DocumentTest, EditsKeptOverAReconnectMoveOnlyUnderTheUnreportedSettingsTheRowsWereReadWith) {
    void* shim = dlopen(QV_QRY_PQ_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(shim, nullptr) << "the session must run over the test's client library";
    Exec("alter table docv.items add column f float8, add column b bytea, add column m money;"
         "update docv.items set f = 1 / 3.0, b = 'ab', m = 12.5");
    for (const char* c : {"f", "b", "m"})
        m_script.columns.push_back(CString::FromUtf8(c));
    auto settings = [this] { // as the document's session has them
        PgDataset* ds = pg_create_dataset(m_session,
                                          u"select current_setting('extra_float_digits') || '|' || "
                                          u"current_setting('bytea_output') || '|' || "
                                          u"current_setting('lc_monetary')",
                                          m_msg);
        EXPECT_NE(ds, nullptr) << MsgText();
        std::string out = ds ? U8(pg_dataset_value(ds, 0, 0)) : "";
        pg_free_dataset(ds);
        return out;
    };
    const std::string readWith = "0|escape|C";
    struct Case {
        const char* name;
        const char* arm; // the shim's switch for the commit that sets the settings back
    } cases[] = {{"set back", nullptr}, {"setting back fails", "QvShimLoseNextCommit"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(pg_exec_sql(m_session,
                              u"set extra_float_digits to 0; set bytea_output to 'escape';"
                              u"set lc_monetary to 'C'",
                              m_msg),
                  RC_OK)
            << MsgText();
        ASSERT_EQ(settings(), readWith);
        SelectOnce();
        CEditablePgGridData* model = m_doc->GetGridData();
        EXPECT_EQ(U8(model->GetCellText(0, 3)), "0.333333333333333"); // as read: 15 digits
        EXPECT_EQ(U8(model->GetCellText(0, 4)), "ab");
        ASSERT_EQ(model->SetCellText(0, 3, u"0.25", -1), 0);
        ASSERT_EQ(model->SetCellText(0, 4, u"xy", -1), 0);
        ASSERT_EQ(model->SetCellText(0, 5, u"$7.25", -1), 0);
        LoseSessionKeepingEdits();
        ASSERT_FALSE(HasFatalFailure());

        LogInAgain(); // the server's own: 1, hex, C.UTF-8
        ASSERT_NE(settings(), readWith);
        m_boxes.clear();
        if (c.arm) {
            auto arm = reinterpret_cast<void (*)()>(dlsym(shim, c.arm));
            ASSERT_NE(arm, nullptr);
            arm();
            m_doc->AfterReconnect();
            EXPECT_FALSE(m_doc->HasTable());
            ASSERT_EQ(m_boxes.size(), 1u);
            EXPECT_NE(m_boxes[0].text.find("(extra_float_digits, bytea_output, lc_monetary)"),
                      std::string::npos)
                << m_boxes[0].text;
            EXPECT_NE(m_boxes[0].text.find("破棄しました"), std::string::npos) << m_boxes[0].text;
            continue;
        }
        m_doc->AfterReconnect();
        EXPECT_TRUE(m_boxes.empty()) << m_boxes[0].text;
        ASSERT_EQ(m_doc->GetGridData()->GetSession(), m_session);
        EXPECT_EQ(settings(), readWith);

        m_answers = {IDYES, IDNO};
        m_doc->OnSaveCommit();
        ASSERT_EQ(m_boxes.size(), 2u);
        EXPECT_EQ(m_boxes[1].text.rfind("編集結果を保存しました。", 0), 0u) << m_boxes[1].text;
        EXPECT_EQ(Rows("select f || '|' || encode(b, 'hex') || '|' || m::numeric "
                       "from docv.items where id = 1"),
                  std::vector<std::string>{"0.25|7879|7.25"});
        // A later rollback does not take them back: they were committed.
        EXPECT_EQ(pg_rollback(m_session, m_msg), RC_OK);
        EXPECT_EQ(settings(), readWith);
        Exec("update docv.items set f = 1 / 3.0, b = 'ab', m = 12.5 where id = 1");
    }
}
