// One request end to end: the program started as a user starts it, a table selected through the
// table-selection dialog and the query worker, cells and rows edited in the grid, and the save.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "app/AppGlobals.h"
#include "app/CLoginDlg.h"
#include "app/CMainFrame.h"
#include "app/CQuorvinApp.h"
#include "app/TableSelectDialog.h"
#include "editctrl/CEditCtrl.h"
#include "grid/CGridCtrl.h"
#include "platform/window/qt/QvKeys.h"
#include "platform/window/clipboard.h"
#include "platform/window/qt/QvWndData.h"
#include "platform/window/seams.h"
#include "res/resource_frame.h"
#include "tableedit/AppSettings.h"
#include "tableedit/CDataEditDlg.h"
#include "tableedit/CGridSortDlg.h"
#include "tableedit/CQuorvinDoc.h"
#include "tableedit/CQuorvinView.h"
#include "tests/support/pg_fixture.h"

namespace {

const char kDatabase[] = "qv_e2e_test";
const char16_t kTableText[] = u"\"e2e\".\"stock\"";
const char kSaveQuestion[] = "編集結果を保存します。\nよろしいですか？";

// The box after a save that went through, with its counts, asking whether to search again.
std::string SavedAskingToSearchAgain(int deleted, int inserted, int updated) {
    return "編集結果を保存しました。\n    delete: " + std::to_string(deleted) + "\n    insert " +
           std::to_string(inserted) + "\n    update " + std::to_string(updated) +
           "\n再検索しますか？";
}

// What the user chose in the table-selection dialog the first time; the dialog itself runs
// (in its run-at-once mode, as for a search-condition file) with the program's own runner.
TableSelectDialogFn g_programDialog = nullptr;
int g_dialogRuns = 0;

// Another first choice than the stock table, when a test sets one.
struct TableChoice {
    const char16_t* table;
    std::vector<CString> columns;
    const char16_t* where;
};
const TableChoice* g_otherChoice = nullptr;

INT_PTR ChooseStockTable(CWnd* parent, TableSelectRequest& request) {
    g_dialogRuns++;
    if (request.table.IsEmpty() && g_otherChoice) {
        request.table = g_otherChoice->table;
        request.columns = g_otherChoice->columns;
        request.where = g_otherChoice->where;
        request.runAtOnce = 1;
    } else if (request.table.IsEmpty()) {
        request.table = kTableText;
        request.columns = {CString(u"shop"), CString(u"code"), CString(u"name"),
                           CString(u"note"), CString(u"qty")};
        request.where = u"order by code, shop collate \"C\"";
        request.runAtOnce = 1;
    }
    return g_programDialog(parent, request);
}

struct ShownBox {
    std::string text, caption;
};

std::string U8(const WCHAR* text) {
    return text ? CString(text).ToUtf8() : std::string("<NULL>");
}

class RequestRoadTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_home.isValid());
        ASSERT_FALSE(QvTestConnString().empty()) << "QUORVIN_TEST_PG is not set";
        qputenv("XDG_CONFIG_HOME", (m_home.path() + "/config").toUtf8());
        qputenv("XDG_DATA_HOME", (m_home.path() + "/data").toUtf8());
        m_conn = QvTestFreshDatabase(kDatabase);
        ASSERT_FALSE(m_conn.empty());
        ASSERT_EQ(Exec("create schema e2e;"
                       "create table e2e.stock (shop text, code int, name text, note text,"
                       " qty int, primary key (shop, code));"
                       "insert into e2e.stock values"
                       " ('東京', 1, 'りんご', 'あか', 3), ('東京', 2, 'みかん', null, 5),"
                       " ('大阪', 1, '梨', '', 7), ('大阪', 2, '柿', 'あき', null);"),
                  "");
        m_oldBox = SetMessageBoxHook([this](HWND, const CString& text, const CString& caption,
                                            UINT) {
            m_boxes.push_back({text.ToUtf8(), caption.ToUtf8()});
            if (m_answers.empty())
                return IDOK;
            int answer = m_answers.front();
            m_answers.erase(m_answers.begin());
            return answer;
        });
        m_app = std::make_unique<CQuorvinApp>();
        ASSERT_TRUE(Start());
        ASSERT_NE(Frame(), nullptr);
        ASSERT_NE(g_connection, nullptr);
        ASSERT_TRUE(m_boxes.empty()) << m_boxes[0].text;
        g_programDialog = SetTableSelectDialog(&ChooseStockTable);
        ASSERT_EQ(g_programDialog, &RunTableListDialog) << "start-up installs the real dialog";
        g_dialogRuns = 0;
    }

    void TearDown() override {
        if (g_programDialog)
            SetTableSelectDialog(g_programDialog);
        g_programDialog = nullptr;
        g_otherChoice = nullptr;
        if (m_started) {
            if (m_app->m_pMainWnd)
                m_app->m_pMainWnd->DestroyWindow();
            QCoreApplication::processEvents();
            m_app->ExitInstance();
        }
        m_app.reset();
        SetMessageBoxHook(m_oldBox);
        g_connectString.Empty();
        g_connectText.Empty();
        g_selectionSummaryText.Empty();
    }

    // The program started with "LOGON=" and the fresh database's connection string.
    BOOL Start() {
        std::string line = "LOGON=" + m_conn;
        for (size_t start = 0; start < line.size();) {
            size_t blank = line.find(' ', start);
            if (blank == std::string::npos)
                blank = line.size();
            if (blank > start)
                m_args.push_back(line.substr(start, blank - start));
            start = blank + 1;
        }
        std::vector<char*> argv{const_cast<char*>("quorvin")};
        for (std::string& a : m_args)
            argv.push_back(a.data());
        m_app->SetCommandLine(int(argv.size()), argv.data());
        m_started = true;
        return m_app->InitInstance();
    }

    CMainFrame* Frame() const { return dynamic_cast<CMainFrame*>(m_app->m_pMainWnd); }
    CQuorvinView* View() const { return dynamic_cast<CQuorvinView*>(Frame()->GetActiveView()); }
    CQuorvinDoc* Doc() const {
        return Frame() ? dynamic_cast<CQuorvinDoc*>(Frame()->GetActiveDocument()) : nullptr;
    }
    CGridCtrl& Grid() const { return View()->GetGridCtrl(); }
    CEditablePgGridData* Model() const { return Doc()->GetGridData(); }

    void Command(UINT id) {
        Frame()->SendMessage(WM_COMMAND, id, 0);
        Settle();
    }
    void Settle() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        m_app->OnIdle(0);
    }
    void MoveTo(int col, int row) {
        Grid().MoveCursor(CPoint(col, row), FALSE, FALSE);
        Settle();
    }
    // Types text into the cell through the grid's in-place editor and leaves the editor open.
    void TypeLeavingEditorOpen(int col, int row, const char16_t* text) {
        MoveTo(col, row);
        Grid().SetFocus();
        for (const char16_t* p = text; *p; ++p) {
            Grid().SendMessage(WM_CHAR, *p, 1);
            Settle();
        }
        ASSERT_TRUE(Grid().IsEditorShown());
    }
    // The same, then Enter.
    void TypeIntoCell(int col, int row, const char16_t* text) {
        TypeLeavingEditorOpen(col, row, text);
        if (HasFatalFailure())
            return;
        Grid().GetEditor()->SendMessage(WM_KEYDOWN, VK_RETURN, 1);
        Settle();
        ASSERT_FALSE(Grid().IsEditorShown());
    }
    void SetCell(int col, int row, const char16_t* text) {
        ASSERT_EQ(Model()->SetCellText(row, col, text, int(std::char_traits<char16_t>::length(text))),
                  0);
    }

    // The grid's rows as "a|b|c" texts, NULL as "<NULL>".
    std::vector<std::string> ModelRows() {
        std::vector<std::string> rows;
        CEditablePgGridData* m = Model();
        for (int r = 0; r < m->GetRowCount(); r++) {
            std::string row;
            for (int c = 0; c < m->GetColCount(); c++) {
                row += c ? "|" : "";
                row += m->IsNull(r, c) ? "<NULL>" : U8(m->GetCellText(r, c));
            }
            rows.push_back(row);
        }
        return rows;
    }
    std::vector<std::string> ServerRows() {
        std::vector<std::string> rows;
        EXPECT_EQ(QvTestExec("select shop, code, name, note, qty from e2e.stock"
                             " order by code, shop collate \"C\"",
                             &rows, m_conn),
                  "");
        return rows;
    }
    std::string Exec(const std::string& sql) { return QvTestExec(sql, nullptr, m_conn); }

    // Selects the table through the menu command and checks the four rows on show.
    void SelectStock() {
        Command(ID_SELECT_TABLE);
        ASSERT_EQ(g_dialogRuns, 1);
        ASSERT_TRUE(m_boxes.empty()) << m_boxes[0].text;
        ASSERT_TRUE(Doc()->HasTable());
        EXPECT_EQ(Doc()->GetTableText(), CString(kTableText));
        ASSERT_EQ(Grid().GetGridData(), Model()) << "the grid shows the editable model";
        ASSERT_EQ(ModelRows(), (std::vector<std::string>{"大阪|1|梨||7", "東京|1|りんご|あか|3",
                                                         "大阪|2|柿|あき|<NULL>",
                                                         "東京|2|みかん|<NULL>|5"}));
        EXPECT_EQ(Model()->GetKeyColumnCount(), 2);
        EXPECT_FALSE(Model()->IsModified());
    }

    QTemporaryDir m_home;
    std::string m_conn;
    std::vector<std::string> m_args;
    std::unique_ptr<CQuorvinApp> m_app;
    bool m_started = false;
    std::vector<ShownBox> m_boxes;
    std::vector<int> m_answers;
    MessageBoxHook m_oldBox;
};

TEST_F(RequestRoadTest, EditsInsertsDeletesNullAndEmptyReachTheServerOnSave) {
    g_settings.DATA_LOCK = 1;
    SelectStock();
    if (HasFatalFailure())
        return;
    EXPECT_NE(Model()->GetLockStatement().Find(u"for update"), -1);
    EXPECT_NE(Exec("select 1 from e2e.stock where code = 1 for update nowait"), "")
        << "the fetched rows are locked against other sessions";

    TypeIntoCell(2, 1, u"ふじ");        // 東京/1: name through the in-place editor
    MoveTo(3, 0);                        // 大阪/1: '' becomes NULL with Delete
    Grid().SendMessage(WM_KEYDOWN, VK_DELETE, 1);
    Settle();
    MoveTo(3, 3);                        // 東京/2: NULL becomes ''
    Command(ID_SET_BLANK_STR);
    MoveTo(0, 2);                        // 大阪/2 goes
    Command(ID_DELETE_ROW);
    MoveTo(0, 3);                        // a new row after 東京/2
    Command(ID_INSERT_ROW);
    ASSERT_EQ(Model()->GetRowCount(), 5);
    ASSERT_TRUE(Model()->IsRowInserted(4));
    SetCell(0, 4, u"京都");
    SetCell(1, 4, u"3");
    SetCell(2, 4, u"ぶどう");
    MoveTo(3, 4);
    Command(ID_SET_BLANK_STR); // '' in a new row; its qty stays NULL

    EXPECT_TRUE(Model()->IsRowUpdated(1));
    EXPECT_TRUE(Model()->IsRowDeleted(2));
    EXPECT_EQ(ModelRows(), (std::vector<std::string>{"大阪|1|梨|<NULL>|7", "東京|1|ふじ|あか|3",
                                                     "大阪|2|柿|あき|<NULL>",
                                                     "東京|2|みかん||5", "京都|3|ぶどう||<NULL>"}));
    EXPECT_EQ(ServerRows().size(), 4u) << "nothing reaches the server before the save";

    // The last text is still in the open editor when the save starts: the save takes it.
    TypeLeavingEditorOpen(4, 1, u"4");
    ASSERT_EQ(U8(Model()->GetCellText(1, 4)), "3");
    m_answers = {IDYES, IDYES};
    Command(ID_SAVE_COMMIT);
    EXPECT_FALSE(Grid().IsEditorShown());
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[0].text, kSaveQuestion);
    EXPECT_EQ(m_boxes[1].text, SavedAskingToSearchAgain(1, 1, 3));

    const std::vector<std::string> expected{"大阪|1|梨|<NULL>|7", "東京|1|ふじ|あか|4",
                                            "東京|2|みかん||5", "京都|3|ぶどう||<NULL>"};
    EXPECT_EQ(ServerRows(), expected);
    // Yes to the second question: the same choice ran again at once and shows the saved rows.
    EXPECT_EQ(g_dialogRuns, 2);
    ASSERT_TRUE(Doc()->HasTable());
    EXPECT_EQ(ModelRows(), expected);
    EXPECT_FALSE(Model()->IsModified());
    EXPECT_TRUE(Model()->IsExplicitEmpty(2, 3)) << "the '' fetched back is not NULL";
    EXPECT_TRUE(Model()->IsExplicitEmpty(3, 3));
    EXPECT_NE(Exec("select 1 from e2e.stock where code = 1 for update nowait"), "")
        << "the selection run again locks the saved rows again";
}

TEST_F(RequestRoadTest, ASaveFailingAtARowCommitsNothingAndKeepsEveryEditForARetry) {
    g_settings.DATA_LOCK = 0;
    SelectStock();
    if (HasFatalFailure())
        return;
    TypeIntoCell(2, 1, u"ふじ"); // 東京/1
    MoveTo(0, 0);
    Command(ID_DELETE_ROW); // 大阪/1: deleted first, then rolled back
    MoveTo(0, 3);
    Command(ID_INSERT_ROW);
    SetCell(0, 4, u"京都");
    SetCell(1, 4, u"3");
    const std::vector<std::string> edited{"大阪|1|梨||7", "東京|1|ふじ|あか|3",
                                          "大阪|2|柿|あき|<NULL>", "東京|2|みかん|<NULL>|5",
                                          "京都|3|<NULL>|<NULL>|<NULL>"};
    ASSERT_EQ(ModelRows(), edited);

    // Choosing a table again with edits pending asks first; No keeps them and runs no dialog.
    m_answers = {IDNO};
    Command(ID_SELECT_TABLE);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, "編集中のデータは保存されません。よろしいですか？");
    EXPECT_EQ(g_dialogRuns, 1);
    ASSERT_EQ(ModelRows(), edited);
    m_boxes.clear();

    // Meanwhile another session takes the new row's key: the new row fails, after the DELETE
    // and the UPDATE have run.
    ASSERT_EQ(Exec("insert into e2e.stock values ('京都', 3, 'もも', null, 1)"), "");

    m_answers = {IDYES};
    Command(ID_SAVE_COMMIT);
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[0].text, kSaveQuestion);
    EXPECT_EQ(m_boxes[1].caption, "ERROR");
    EXPECT_NE(m_boxes[1].text.find("stock_pkey"), std::string::npos) << m_boxes[1].text;
    EXPECT_EQ(ServerRows(), (std::vector<std::string>{
                                "大阪|1|梨||7", "東京|1|りんご|あか|3", "大阪|2|柿|あき|<NULL>",
                                "東京|2|みかん|<NULL>|5", "京都|3|もも|<NULL>|1"}))
        << "the delete of 大阪/1 and the update of 東京/1 were rolled back, nothing was inserted";
    // Every edit is still there, and the view stands on the failing row.
    EXPECT_EQ(ModelRows(), edited);
    EXPECT_TRUE(Model()->IsModified());
    EXPECT_TRUE(Model()->IsRowDeleted(0));
    EXPECT_TRUE(Model()->IsRowUpdated(1));
    EXPECT_TRUE(Model()->IsRowInserted(4));
    EXPECT_EQ(Model()->m_cursorRow, 4);
    EXPECT_EQ(Model()->m_cursorCol, 0);
    EXPECT_EQ(g_dialogRuns, 1);

    // The key is free again: the same edits saved again go through, and No empties the grid.
    ASSERT_EQ(Exec("delete from e2e.stock where shop = '京都'"), "");
    m_boxes.clear();
    m_answers = {IDYES, IDNO};
    Command(ID_SAVE_COMMIT);
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[1].text, SavedAskingToSearchAgain(1, 1, 1));
    EXPECT_EQ(ServerRows(), (std::vector<std::string>{"東京|1|ふじ|あか|3", "大阪|2|柿|あき|<NULL>",
                                                      "東京|2|みかん|<NULL>|5",
                                                      "京都|3|<NULL>|<NULL>|<NULL>"}));
    EXPECT_FALSE(Doc()->HasTable());
    EXPECT_EQ(g_dialogRuns, 1);
}

// Reconnecting lost the text of an open cell editor without a question, and No to the question
// did not stop the reconnect.
TEST_F(RequestRoadTest, ReconnectAsksAboutTheEditorsTextAndNoKeepsSessionAndEdits) {
    SelectStock();
    if (HasFatalFailure())
        return;
    // Any login dialog that shows is cancelled, as a person would; the timer is this test's.
    int loginDialogs = 0;
    QTimer canceller;
    QObject::connect(&canceller, &QTimer::timeout, &canceller, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dlg = dynamic_cast<CLoginDlg*>(CWnd::FromWidget(w)); dlg && w->isVisible()) {
                ++loginDialogs;
                dlg->EndDialog(IDCANCEL);
            }
    });
    canceller.start(20);
    PgSession* session = g_connection;
    TypeLeavingEditorOpen(2, 1, u"ふじ");

    m_answers = {IDNO};
    Command(ID_RECONNECT);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, "編集中のデータは保存されません。よろしいですか？");
    EXPECT_EQ(loginDialogs, 0) << "No stops the reconnect";
    EXPECT_EQ(g_connection, session);
    EXPECT_FALSE(Grid().IsEditorShown());
    ASSERT_TRUE(Doc()->HasTable());
    EXPECT_EQ(U8(Model()->GetCellText(1, 2)), "ふじ");

    m_answers = {IDYES};
    Command(ID_RECONNECT);
    EXPECT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(loginDialogs, 1);
    EXPECT_EQ(g_connection, session) << "the login was cancelled: the old session stays";
    EXPECT_FALSE(Doc()->HasTable());
    EXPECT_EQ(ServerRows().size(), 4u);
}

// A row read with a NULL key (the WHERE text joins another table and the row has no partner)
// was saved with "k" = '' against another row. Its deletion and its edit are refused through the
// grid with the reason, and the rest of the selection is deleted as asked.
TEST_F(RequestRoadTest, ARowReadWithANullKeyIsNeitherEditedNorDeletedThroughTheGrid) {
    ASSERT_EQ(Exec("create table e2e.tag (code int, label text);"
                   "insert into e2e.tag values (1, 'one'), (9, 'nine');"),
              "");
    const TableChoice joined{kTableText,
                             {CString(u"shop"), CString(u"code"), CString(u"name")},
                             u"right join e2e.tag t on t.code = a.code and a.shop = '東京' "
                             u"order by t.code"};
    g_otherChoice = &joined;
    g_settings.DATA_LOCK = 0; // a row of the nullable side of a join cannot be locked
    Command(ID_SELECT_TABLE);
    ASSERT_TRUE(Doc()->HasTable());
    ASSERT_EQ(Model()->GetRowCount(), 2);
    ASSERT_EQ(Model()->HasNullKey(1), 1);
    const std::string refused =
        "この行はキーの値がNULLのため、サーバー上の行を特定できません。編集も削除もできません。";
    MoveTo(0, 1); // on the row itself the command is not offered
    Command(ID_DELETE_ROW);
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_FALSE(Model()->IsRowDeleted(1));
    qvkeys::TrackModifiers(Qt::ShiftModifier); // a selection of both rows, from the other one
    Grid().SendMessage(WM_KEYDOWN, VK_UP, 1);
    qvkeys::TrackModifiers(Qt::NoModifier);
    Command(ID_DELETE_ROW);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].caption, "Error");
    EXPECT_EQ(m_boxes[0].text, refused);
    EXPECT_TRUE(Model()->IsRowDeleted(0));
    EXPECT_FALSE(Model()->IsRowDeleted(1));
    Grid().ClearSelection(TRUE);
    TypeLeavingEditorOpen(2, 1, u"x");
    Grid().GetEditor()->SendMessage(WM_KEYDOWN, VK_RETURN, 1);
    Settle();
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[1].text, refused);
    EXPECT_FALSE(Model()->IsRowUpdated(1));
    Grid().DiscardEditing(); // the refused text stays in the editor until the user drops it
    m_boxes.clear();
    m_answers = {IDYES, IDNO};
    Command(ID_SAVE_COMMIT);
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[1].text, SavedAskingToSearchAgain(1, 0, 0));
    EXPECT_EQ(ServerRows(), (std::vector<std::string>{"大阪|1|梨||7", "大阪|2|柿|あき|<NULL>",
                                                      "東京|2|みかん|<NULL>|5"}));
}

TEST_F(RequestRoadTest, NewRowsTakeTheDefaultsAndAChangeMadeMeanwhileIsNotOverwritten) {
    g_settings.DATA_LOCK = 0;
    ASSERT_EQ(Exec("alter table e2e.stock alter qty set default 1"), "");
    SelectStock();
    if (HasFatalFailure())
        return;
    // A new row of which only the key and the name are filled: qty takes its default, the
    // untouched note stays NULL.
    MoveTo(0, 3);
    Command(ID_INSERT_ROW);
    ASSERT_TRUE(Model()->IsRowInserted(4));
    TypeIntoCell(0, 4, u"京都");
    TypeIntoCell(1, 4, u"3");
    TypeIntoCell(2, 4, u"ぶどう");
    m_answers = {IDYES, IDYES};
    Command(ID_SAVE_COMMIT);
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[1].text.rfind("編集結果を保存しました。", 0), 0u) << m_boxes[1].text;
    const std::vector<std::string> saved{"大阪|1|梨||7", "東京|1|りんご|あか|3",
                                         "大阪|2|柿|あき|<NULL>", "東京|2|みかん|<NULL>|5",
                                         "京都|3|ぶどう|<NULL>|1"};
    EXPECT_EQ(ServerRows(), saved);
    ASSERT_EQ(g_dialogRuns, 2);
    ASSERT_EQ(ModelRows(), saved);

    // 東京/1's name is edited here while another session changes it.
    TypeIntoCell(2, 1, u"ふじ");
    ASSERT_EQ(Exec("update e2e.stock set name = 'つがる' where shop = '東京' and code = 1"), "");
    m_boxes.clear();
    m_answers = {IDYES};
    Command(ID_SAVE_COMMIT);
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[1].caption, "ERROR");
    EXPECT_EQ(m_boxes[1].text.rfind("この行は他のセッションで変更されたため、", 0), 0u)
        << m_boxes[1].text;
    std::vector<std::string> changed = saved;
    changed[1] = "東京|1|つがる|あか|3";
    EXPECT_EQ(ServerRows(), changed) << "the other session's change stays";
    EXPECT_EQ(Model()->m_cursorRow, 1);
    EXPECT_TRUE(Model()->IsRowUpdated(1)) << "the edit stays for the user to decide";
}

// Long, length-limited and multi-line cells go through the in-place editor, the data-edit
// dialog, replace-all and the save, and the server holds exactly what was meant: nothing cut,
// no break changed, nothing refused that the column takes.
TEST_F(RequestRoadTest, LongLimitedAndMultiLineCellsComeBackFromTheServerExactly) {
    ASSERT_EQ(Exec("create table e2e.cells (id int primary key, t3k text, t100k text,"
                   " v10 varchar(10), lf text, crlf text);"
                   "insert into e2e.cells values (1, repeat('a', 3000), repeat('b', 100000),"
                   " 'abcdefghij', E'one\\ntwo\\nthree', E'one\\r\\ntwo\\r\\nthree');"),
              "");
    const TableChoice cells{
        u"\"e2e\".\"cells\"",
        {CString(u"t3k"), CString(u"t100k"), CString(u"v10"), CString(u"lf"), CString(u"crlf")},
        u"order by id"};
    g_otherChoice = &cells;
    g_settings.DATA_LOCK = 0;
    Command(ID_SELECT_TABLE);
    ASSERT_TRUE(Doc()->HasTable());
    ASSERT_EQ(Model()->GetColCount(), 5);
    ASSERT_EQ(Model()->GetCellText(0, 1), std::u16string(100000, u'b'));

    // In place: the last character becomes Z (Backspace, then Z), committed with Enter.
    for (int col = 0; col < 5; col++) {
        SCOPED_TRACE(col);
        MoveTo(col, 0);
        Command(ID_CELL_EDIT);
        ASSERT_TRUE(Grid().IsEditorShown());
        Grid().GetEditor()->SendMessage(WM_KEYDOWN, VK_BACK, 1);
        Grid().GetEditor()->SendMessage(WM_CHAR, u'Z', 1);
        Grid().GetEditor()->SendMessage(WM_KEYDOWN, VK_RETURN, 1);
        Settle();
        ASSERT_FALSE(Grid().IsEditorShown());
    }
    EXPECT_TRUE(m_boxes.empty()) << m_boxes[0].text;

    // In the data-edit dialog: the first character becomes D (Delete, then D), closed with OK.
    for (int col = 0; col < 5; col++) {
        SCOPED_TRACE(col);
        Grid().ClearSelection(TRUE);
        MoveTo(col, 0);
        bool ran = false;
        QObject guard; // the timer goes with this round, never into a later dialog
        QTimer::singleShot(0, &guard, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* dlg = dynamic_cast<CDataEditDlg*>(CWnd::FromWidget(w));
                    dlg && w->isVisible()) {
                    ran = true;
                    dlg->GetEditCtrl().SendMessage(WM_KEYDOWN, VK_DELETE, 1);
                    dlg->GetEditCtrl().SendMessage(WM_CHAR, u'D', 1);
                    dlg->PostMessage(WM_DATAEDIT_OK, 0, 0);
                }
        });
        Command(ID_DATA_EDIT);
        ASSERT_TRUE(ran) << "no data-edit dialog";
    }
    EXPECT_TRUE(m_boxes.empty()) << m_boxes[0].text;

    // Replace all: D becomes R in every cell.
    SearchCondition& condition = View()->GetSearchCondition();
    condition.searchText = u"D";
    condition.replaceText = u"R";
    condition.matchCase = 1;
    condition.replaceAll = 1;
    View()->SendMessage(WM_VIEW_REPLACE_TEXT, 0, 0);
    Settle();

    m_answers = {IDYES, IDYES};
    Command(ID_SAVE_COMMIT);
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[1].text, SavedAskingToSearchAgain(0, 0, 1));
    std::vector<std::string> rows;
    ASSERT_EQ(QvTestExec("select t3k = 'R' || repeat('a', 2998) || 'Z',"
                         " t100k = 'R' || repeat('b', 99998) || 'Z', v10 = 'RbcdefghiZ',"
                         " lf = E'Rne\\ntwo\\nthreZ', crlf = E'Rne\\r\\ntwo\\r\\nthreZ',"
                         " length(t3k), length(t100k), v10, replace(lf, E'\\n', '/'),"
                         " replace(replace(crlf, E'\\r', '<CR>'), E'\\n', '<LF>') from e2e.cells",
                         &rows, m_conn),
              "");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0],
              "t|t|t|t|t|3000|100000|RbcdefghiZ|Rne/two/threZ|Rne<CR><LF>two<CR><LF>threZ");
    // Searched again at once: the grid shows what the server holds.
    ASSERT_TRUE(Doc()->HasTable());
    EXPECT_EQ(Model()->GetCellText(0, 4), std::u16string(u"Rne\r\ntwo\r\nthreZ"));
    EXPECT_EQ(Model()->GetCellText(0, 1), u"R" + std::u16string(99998, u'b') + u"Z");
}


// Delete over a selection in the transposed view cleared nothing when the selection's columns
// (the table's rows) ran right to left: every selected cell must become NULL, and the save
// must write exactly those.
TEST_F(RequestRoadTest, DeleteOverATransposedSelectionClearsEveryCellWhicheverWayItWasMade) {
    g_settings.DATA_LOCK = 0;
    SelectStock();
    if (HasFatalFailure())
        return;
    Command(ID_SWAP_ROW_COL);
    ASSERT_EQ(Grid().GetGridData()->GetRowCount(), 5) << "a row per column";
    struct Case {
        const char* name;
        CPoint start;
        std::vector<UINT> keys; // each pressed with Shift
    };
    const Case cases[] = {
        {"left to right", CPoint(1, 2), {VK_DOWN, VK_RIGHT}},
        {"right to left", CPoint(2, 2), {VK_DOWN, VK_LEFT}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MoveTo(c.start.x, c.start.y);
        qvkeys::TrackModifiers(Qt::ShiftModifier);
        for (UINT key : c.keys)
            Grid().SendMessage(WM_KEYDOWN, key, 1);
        qvkeys::TrackModifiers(Qt::NoModifier);
        Settle();
        ASSERT_TRUE(Grid().HasSelection());
        Grid().SendMessage(WM_KEYDOWN, VK_DELETE, 1);
        Settle();
        // Transposed row 2 is the name, row 3 the note; columns 1 and 2 are 東京/1 and 大阪/2.
        EXPECT_EQ(ModelRows(), (std::vector<std::string>{"大阪|1|梨||7", "東京|1|<NULL>|<NULL>|3",
                                                         "大阪|2|<NULL>|<NULL>|<NULL>",
                                                         "東京|2|みかん|<NULL>|5"}));
        Command(ID_EDIT_UNDO);
        ASSERT_FALSE(Model()->IsModified());
    }
    Grid().ClearSelection(TRUE);
    MoveTo(2, 2);
    qvkeys::TrackModifiers(Qt::ShiftModifier);
    Grid().SendMessage(WM_KEYDOWN, VK_DOWN, 1);
    Grid().SendMessage(WM_KEYDOWN, VK_LEFT, 1);
    qvkeys::TrackModifiers(Qt::NoModifier);
    Grid().SendMessage(WM_KEYDOWN, VK_DELETE, 1);
    Settle();
    m_answers = {IDYES, IDNO};
    Command(ID_SAVE_COMMIT);
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[1].text, SavedAskingToSearchAgain(0, 0, 2));
    EXPECT_EQ(ServerRows(), (std::vector<std::string>{"大阪|1|梨||7", "東京|1|<NULL>|<NULL>|3",
                                                      "大阪|2|<NULL>|<NULL>|<NULL>",
                                                      "東京|2|みかん|<NULL>|5"}));
}

// The filter dialog is modeless: a filter applied while a cell was open in the editor moved
// the cursor first, and the editor's text was then stored into the first row's cell of the
// filter's column (a key) instead of the cell it was typed into.
TEST_F(RequestRoadTest, AFilterAppliedWhileACellIsEditedStoresTheTextInThatCell) {
    g_settings.DATA_LOCK = 0;
    SelectStock();
    if (HasFatalFailure())
        return;
    TypeLeavingEditorOpen(2, 3, u"ZZ"); // 東京/2's name
    SearchCondition& condition = View()->GetSearchCondition();
    condition.searchText = u"東京";
    condition.matchCase = 1;
    condition.regex = 0;
    EXPECT_EQ(View()->SendMessage(WM_VIEW_APPLY_FILTER, 0, 0), 0);
    Settle();
    EXPECT_FALSE(Grid().IsEditorShown());
    ASSERT_TRUE(Doc()->IsFiltering());
    EXPECT_EQ(Grid().GetGridData()->GetRowCount(), 2);
    const std::vector<std::string> edited{"大阪|1|梨||7", "東京|1|りんご|あか|3",
                                          "大阪|2|柿|あき|<NULL>", "東京|2|ZZ|<NULL>|5"};
    EXPECT_EQ(ModelRows(), edited);
    m_answers = {IDYES, IDNO};
    Command(ID_SAVE_COMMIT);
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[1].text, SavedAskingToSearchAgain(0, 0, 1));
    EXPECT_EQ(ServerRows(), edited);
}

// Splitting the window adds a pane whose grid started the shared model's cursor and selection
// afresh: a cell open in the editor of the first pane lost its cell (the text typed there was
// dropped on Enter and on save), and the cursor and the selection were gone.
TEST_F(RequestRoadTest, SplittingKeepsTheOpenEditTheCursorAndTheSelection) {
    g_settings.DATA_LOCK = 0;
    SelectStock();
    if (HasFatalFailure())
        return;
    CGridCtrl* first = &Grid();
    TypeLeavingEditorOpen(2, 3, u"SP"); // 東京/2's name
    ASSERT_TRUE(Frame()->GetSplitter()->SplitRow(150));
    Settle();
    ASSERT_EQ(Frame()->GetSplitter()->GetRowCount(), 2);
    EXPECT_FALSE(first->IsEditorShown());
    EXPECT_EQ(U8(Model()->GetCellText(3, 2)), "SP");
    EXPECT_EQ(Model()->m_cursorRow, 3);
    EXPECT_EQ(Model()->m_cursorCol, 2);

    MoveTo(1, 1);
    qvkeys::TrackModifiers(Qt::ShiftModifier);
    first->SendMessage(WM_KEYDOWN, VK_DOWN, 1);
    first->SendMessage(WM_KEYDOWN, VK_RIGHT, 1);
    qvkeys::TrackModifiers(Qt::NoModifier);
    Settle();
    ASSERT_TRUE(Model()->HasRangeSelection());
    ASSERT_TRUE(Frame()->GetSplitter()->SplitColumn(200));
    Settle();
    ASSERT_EQ(Frame()->GetSplitter()->GetColumnCount(), 2);
    EXPECT_TRUE(Model()->HasRangeSelection());
    EXPECT_EQ(CRect(Model()->m_selCol1, Model()->m_selRow1, Model()->m_selCol2,
                    Model()->m_selRow2),
              CRect(1, 1, 2, 2));
    EXPECT_EQ(Model()->m_cursorRow, 2);
    EXPECT_EQ(Model()->m_cursorCol, 2);

    m_answers = {IDYES, IDNO};
    Command(ID_SAVE_COMMIT);
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(ServerRows(), (std::vector<std::string>{"大阪|1|梨||7", "東京|1|りんご|あか|3",
                                                      "大阪|2|柿|あき|<NULL>",
                                                      "東京|2|SP|<NULL>|5"}));
}

// With the window split, a cell edited in the second pane and saved at once: every pane is
// asked to end its editing, and the first pane must not count the second's open editor (which
// stores its text a moment later) as a text its cell refused, which stopped the save.
TEST_F(RequestRoadTest, ASaveWhileTheSecondPaneEditsStoresTheTextAndSaves) {
    g_settings.DATA_LOCK = 0;
    SelectStock();
    if (HasFatalFailure())
        return;
    CWheelSplitterWnd* splitter = Frame()->GetSplitter();
    ASSERT_TRUE(splitter->SplitRow(150));
    Settle();
    ASSERT_EQ(splitter->GetRowCount(), 2);
    auto* second = dynamic_cast<CQuorvinView*>(splitter->GetPane(1, 0));
    ASSERT_NE(second, nullptr);
    Frame()->SetActiveView(second);
    Settle();
    ASSERT_EQ(View(), second);
    TypeLeavingEditorOpen(2, 3, u"P2"); // 東京/2's name, in the second pane
    if (HasFatalFailure())
        return;
    m_answers = {IDYES, IDNO};
    Command(ID_SAVE_COMMIT);
    EXPECT_EQ(ServerRows(), (std::vector<std::string>{"大阪|1|梨||7", "東京|1|りんご|あか|3",
                                                      "大阪|2|柿|あき|<NULL>",
                                                      "東京|2|P2|<NULL>|5"}));
    std::string boxes;
    for (const auto& b : m_boxes)
        boxes += "[" + b.text + "] ";
    ASSERT_EQ(m_boxes.size(), 2u) << boxes;
    EXPECT_EQ(m_boxes[1].text, SavedAskingToSearchAgain(0, 0, 1));
}

// Splitting a scrolled window showed the new pane's rows from the first one: the pane's scroll
// bar was given the old pane's position, but the grid in it kept the picture it had drawn at
// the top of the table.
TEST_F(RequestRoadTest, SplittingAScrolledWindowShowsTheSameRowsAndColumnsInTheNewPanes) {
    ASSERT_EQ(Exec("create table e2e.many (id int primary key, a text, b text, c text, d text,"
                   " e text, f text, g text, h text, i text, j text, k text, l text);"
                   "insert into e2e.many select n, repeat('a', 30), repeat('b', 30), 'c', 'd',"
                   " 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l' from generate_series(1, 300) n;"),
              "");
    const TableChoice many{u"\"e2e\".\"many\"",
                           {CString(u"id"), CString(u"a"), CString(u"b"), CString(u"c"),
                            CString(u"d"), CString(u"e"), CString(u"f"), CString(u"g"),
                            CString(u"h"), CString(u"i"), CString(u"j"), CString(u"k"),
                            CString(u"l")},
                           u"order by id"};
    g_otherChoice = &many;
    g_settings.DATA_LOCK = 0;
    Frame()->MoveWindow(0, 0, 500, 600);
    Command(ID_SELECT_TABLE);
    ASSERT_TRUE(Doc()->HasTable());
    ASSERT_EQ(Model()->GetRowCount(), 300);
    Settle();
    Grid().SetFocus();
    qvkeys::TrackModifiers(Qt::ControlModifier);
    Grid().SendMessage(WM_KEYDOWN, VK_END, 1);
    qvkeys::TrackModifiers(Qt::NoModifier);
    Settle();
    const int vPos = Grid().GetScrollPosition(SB_VERT), hPos = Grid().GetScrollPosition(SB_HORZ);
    ASSERT_GT(vPos, 200);
    ASSERT_GT(hPos, 0);

    CWheelSplitterWnd* splitter = Frame()->GetSplitter();
    auto grid = [&](int row, int col) -> CGridCtrl& {
        return dynamic_cast<CQuorvinView*>(splitter->GetPane(row, col))->GetGridCtrl();
    };
    // What the grid shows is what a full repaint draws at its scroll position.
    auto showsItsPosition = [](CGridCtrl& g) {
        g.UpdateWindow();
        const QImage shown = qvwnd::SurfaceImage(&g)->copy();
        g.Invalidate(TRUE);
        g.UpdateWindow();
        return shown == *qvwnd::SurfaceImage(&g);
    };
    ASSERT_TRUE(splitter->SplitRow(250));
    Settle();
    ASSERT_EQ(splitter->GetRowCount(), 2);
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(grid(row, 0).GetScrollPosition(SB_VERT), vPos);
        EXPECT_EQ(grid(row, 0).GetScrollPosition(SB_HORZ), hPos);
        EXPECT_TRUE(showsItsPosition(grid(row, 0)));
    }
    ASSERT_TRUE(splitter->SplitColumn(250));
    Settle();
    ASSERT_EQ(splitter->GetColumnCount(), 2);
    for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 2; ++col) {
            SCOPED_TRACE(testing::Message() << row << "," << col);
            EXPECT_EQ(grid(row, col).GetScrollPosition(SB_VERT), vPos);
            EXPECT_EQ(grid(row, col).GetScrollPosition(SB_HORZ), hPos);
            EXPECT_TRUE(showsItsPosition(grid(row, col)));
        }
    }
}

// "空の文字列にする" run from a key while a cell is open in the editor set the cell to the empty
// string, and closing the edit then wrote the editor's text over it.
TEST_F(RequestRoadTest, EmptyStringFromAKeyWhileTheCellIsEditedIsTheLastWord) {
    g_settings.DATA_LOCK = 0;
    SelectStock();
    if (HasFatalFailure())
        return;
    TypeLeavingEditorOpen(3, 3, u"YY"); // 東京/2's note, NULL
    Command(ID_SET_BLANK_STR);
    EXPECT_FALSE(Grid().IsEditorShown());
    EXPECT_TRUE(Model()->IsExplicitEmpty(3, 3));
    Grid().SendMessage(WM_KEYDOWN, VK_RETURN, 1);
    Settle();
    EXPECT_TRUE(Model()->IsExplicitEmpty(3, 3));

    m_answers = {IDYES, IDNO};
    Command(ID_SAVE_COMMIT);
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[1].text, SavedAskingToSearchAgain(0, 0, 1));
    EXPECT_EQ(ServerRows(), (std::vector<std::string>{"大阪|1|梨||7", "東京|1|りんご|あか|3",
                                                      "大阪|2|柿|あき|<NULL>",
                                                      "東京|2|みかん||5"}));
}

// Changing the cells of a selection (Delete, a paste, a number sequence) left the status bar's
// sum of the values before the change, and Delete over a range left the rows' state marks
// unpainted in the row headers until something else repainted them.
TEST_F(RequestRoadTest, ChangingASelectionsCellsUpdatesItsSumAndItsRowMarks) {
    g_settings.DATA_LOCK = 0;
    const int calcType = g_settings.GRID_CALC_TYPE;
    g_settings.GRID_CALC_TYPE = GRID_CALC_SUM;
    SelectStock();
    if (HasFatalFailure())
        return;
    auto selectQty = [this] { // qty of every row: 7, 3, NULL, 5
        MoveTo(4, 0);
        qvkeys::TrackModifiers(Qt::ShiftModifier);
        for (int i = 0; i < 3; i++)
            Grid().SendMessage(WM_KEYDOWN, VK_DOWN, 1);
        qvkeys::TrackModifiers(Qt::NoModifier);
        Settle();
    };
    selectQty();
    EXPECT_EQ(g_selectionSummaryText.ToUtf8(), "合計:15");
    Grid().UpdateWindow();
    Grid().SendMessage(WM_KEYDOWN, VK_DELETE, 1);
    Settle();
    EXPECT_EQ(g_selectionSummaryText.ToUtf8(), "") << "no number left to add";
    ASSERT_TRUE(Model()->IsRowUpdated(0));
    Grid().UpdateWindow();
    const QImage afterDelete = qvwnd::SurfaceImage(&Grid())->copy();
    Grid().Invalidate(TRUE);
    Grid().UpdateWindow();
    EXPECT_TRUE(afterDelete == *qvwnd::SurfaceImage(&Grid()))
        << "the grid after Delete is what a full repaint draws, row marks included";

    Command(ID_EDIT_UNDO);
    selectQty();
    EXPECT_EQ(g_selectionSummaryText.ToUtf8(), "合計:15");
    ASSERT_TRUE(OpenClipboard(Grid().m_hWnd));
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 2 * sizeof(WCHAR));
    auto* text = static_cast<WCHAR*>(GlobalLock(block));
    text[0] = u'1';
    text[1] = 0;
    GlobalUnlock(block);
    SetClipboardData(CF_UNICODETEXT, block);
    CloseClipboard();
    Command(ID_EDIT_PASTE); // one value repeated over the selection
    ASSERT_TRUE(Model()->HasRangeSelection());
    EXPECT_EQ(g_selectionSummaryText.ToUtf8(), "合計:4");
    Grid().InputSequence(10, 1); // what "連番を入力..." does on OK
    Settle();
    EXPECT_EQ(g_selectionSummaryText.ToUtf8(), "合計:46") << "10 to 13";
    g_settings.GRID_CALC_TYPE = calcType;
}

// A sort keeps the selection's place, where other rows come to lie: the status bar went on
// showing the sum of the rows that were there before.
TEST_F(RequestRoadTest, ASortUnderASelectionShowsTheSumOfTheRowsNowSelected) {
    g_settings.DATA_LOCK = 0;
    const int calcType = g_settings.GRID_CALC_TYPE;
    g_settings.GRID_CALC_TYPE = GRID_CALC_SUM;
    SelectStock();
    if (HasFatalFailure())
        return;
    MoveTo(4, 0); // qty of the first two rows: 7 and 3
    qvkeys::TrackModifiers(Qt::ShiftModifier);
    Grid().SendMessage(WM_KEYDOWN, VK_DOWN, 1);
    qvkeys::TrackModifiers(Qt::NoModifier);
    Settle();
    EXPECT_EQ(g_selectionSummaryText.ToUtf8(), "合計:10");
    bool sorted = false;
    {
        QObject guard; // the timer goes with this command, never into a later dialog
        QTimer::singleShot(0, &guard, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* dlg = dynamic_cast<CGridSortDlg*>(CWnd::FromWidget(w));
                    dlg && w->isVisible()) {
                    sorted = true;
                    dlg->OnOK(); // the selected column, ascending
                }
        });
        Command(ID_GRID_SORT);
    }
    ASSERT_TRUE(sorted) << "no sort dialog";
    ASSERT_TRUE(Model()->HasRangeSelection());
    int sum = 0;
    for (int row = 0; row < 2; row++)
        if (!Model()->IsNull(row, 4))
            sum += std::stoi(U8(Model()->GetCellText(row, 4)));
    ASSERT_NE(sum, 10) << "the sort brought other rows under the selection";
    EXPECT_EQ(g_selectionSummaryText.ToUtf8(), "合計:" + std::to_string(sum));
    g_settings.GRID_CALC_TYPE = calcType;
}

} // namespace
