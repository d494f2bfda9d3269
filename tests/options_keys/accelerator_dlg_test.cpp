// The key-assignment dialog: categories, commands and their keys, the key edit, assigning,
// removing and going back to the defaults.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include "app/CAcceleratorDlg.h"
#include "options_keys_support.h"
#include "res/resource_options.h"
#include "tests/support/file_limit.h"

namespace {

// Drives the key-assignment dialog as a user would and checks its lists, buttons, texts and key
// table after each step. The fixture holds one modeless dialog: a test calls Open, then picks a
// category, a command and a key in that order, since each choice fills the next list. Key presses
// go to the edit's widget as Qt events, button clicks to the dialog as WM_COMMAND. The last two
// tests run the whole command modally instead, with a timer set beforehand to change the dialog's
// table and close it.
class AcceleratorDlgTest : public ProfileTest {
protected:
    void Open() {
        // Filled before Create, so the commands show the default keys that the tests compare with.
        m_dlg.m_accel.SetDefaultAccelTable();
        // A failed ASSERT in a helper returns from the helper, not from the test that called it.
        ASSERT_TRUE(m_dlg.Create(IDD_ACCELERATOR_DLG));
        m_dlg.ShowWindow(SW_SHOW);
    }
    void TearDown() override {
        // A test whose dialog was not created has no window to destroy.
        if (m_dlg.m_hWnd)
            m_dlg.DestroyWindow();
        ProfileTest::TearDown();
    }
    void Click(int id) {
        // Sends the button's notification straight to the dialog. The button's enabled state is
        // not consulted, so a test that cares about it checks Enabled first.
        m_dlg.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                          LPARAM(m_dlg.GetDlgItem(id)->m_hWnd));
    }
    CString Text(int id) {
        CString s;
        m_dlg.GetDlgItemText(id, s);
        return s;
    }
    BOOL Enabled(int id) { return m_dlg.GetDlgItem(id)->IsWindowEnabled(); }
    static void Select(CListCtrl& list, int row) {
        // The same flags serve as state and mask, so the row becomes both selected and focused;
        // the dialog reacts to the change by filling the dependent list.
        list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    // The row of the command list that holds cmd, or -1.
    int CommandRow(UINT cmd) {
        for (int r = 0; r < m_dlg.m_commandList.GetItemCount(); ++r)
            if (m_dlg.m_commandList.GetItemData(r) == cmd)
                return r;
        return -1;
    }
    std::vector<CString> Column(CListCtrl& list, int col) {
        std::vector<CString> v;
        for (int r = 0; r < list.GetItemCount(); ++r)
            v.push_back(list.GetItemText(r, col));
        return v;
    }
    void SelectCommand(int categoryRow, UINT cmd) {
        // The category goes first because it decides which commands are listed; the row of cmd can
        // be looked up only after that.
        Select(m_dlg.m_categoryList, categoryRow);
        int row = CommandRow(cmd);
        ASSERT_GE(row, 0);
        Select(m_dlg.m_commandList, row);
    }
    void Key(int qtKey, Qt::KeyboardModifiers mods, const QString& text = QString()) {
        QKeyEvent down(QEvent::KeyPress, qtKey, mods, text);
        // sendEvent delivers before it returns, so a test can check the edit's text on its next
        // line.
        QApplication::sendEvent(m_dlg.m_keyEdit.GetWidget(), &down);
    }
    void Release(int qtKey, Qt::KeyboardModifiers modsLeft) {
        // modsLeft names the modifiers still held after this release, for instance Control after
        // Shift went up.
        QKeyEvent up(QEvent::KeyRelease, qtKey, modsLeft, QString());
        QApplication::sendEvent(m_dlg.m_keyEdit.GetWidget(), &up);
    }

    CAcceleratorDlg m_dlg;
};

TEST_F(AcceleratorDlgTest, CategoriesCommandsAndTheirKeys) {
    Open();
    ASSERT_EQ(m_dlg.m_categoryList.GetItemCount(), 6);
    EXPECT_EQ(
        Column(m_dlg.m_categoryList, 0),
        (std::vector<CString>{u"ファイル", u"編集", u"データ", u"表示", u"ツール", u"ヘルプ"}));
    // The ids have gaps, so a row number is not a category id: row 2 carries id 3 and row 5
    // carries id 7.
    const int ids[] = {0, 1, 3, 4, 5, 7};
    const int counts[] = {5, 30, 13, 3, 3, 1};
    for (int r = 0; r < 6; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(int(m_dlg.m_categoryList.GetItemData(r)), ids[r]);
        Select(m_dlg.m_categoryList, r);
        EXPECT_EQ(m_dlg.m_commandList.GetItemCount(), counts[r]);
    }
    EXPECT_EQ(m_dlg.m_commandList.GetColumnCount(), 3);

    Select(m_dlg.m_categoryList, 0);
    EXPECT_EQ(m_dlg.m_commandList.GetItemText(0, 0), u"テーブル選択...");
    EXPECT_EQ(m_dlg.m_commandList.GetItemText(0, 1), u"データベースからデータを取得する");
    EXPECT_EQ(m_dlg.m_commandList.GetItemText(0, 2), u"");

    Select(m_dlg.m_categoryList, 1);
    int undo = CommandRow(57643);
    ASSERT_EQ(undo, 0);
    EXPECT_EQ(m_dlg.m_commandList.GetItemText(undo, 2), u"Ctrl+Z, Alt+BACK");
    EXPECT_FALSE(Enabled(IDC_ACCEL_ASSIGN));
    Select(m_dlg.m_commandList, undo);
    EXPECT_EQ(Column(m_dlg.m_keyList, 0), (std::vector<CString>{u"Ctrl+Z", u"Alt+BACK"}));
    // A selected command is not enough for removing; a row of the key list must be selected as
    // well.
    EXPECT_FALSE(Enabled(IDC_ACCEL_REMOVE));
    Select(m_dlg.m_keyList, 1);
    EXPECT_TRUE(Enabled(IDC_ACCEL_REMOVE));

    // Another category empties the commands and their keys.
    Select(m_dlg.m_categoryList, 2);
    // The keys of the undo command must not stay listed once its category is left.
    EXPECT_EQ(m_dlg.m_keyList.GetItemCount(), 0);
    EXPECT_FALSE(Enabled(IDC_ACCEL_REMOVE));
}

TEST_F(AcceleratorDlgTest, KeyEditTakesCombinationsNotText) {
    Open();
    SelectCommand(0, 32776);
    m_dlg.m_keyEdit.SetFocus();
    Key(Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(Text(IDC_ACCEL_KEY_EDIT), u"Ctrl+");
    EXPECT_FALSE(Enabled(IDC_ACCEL_ASSIGN)) << "a bare modifier is not a key";
    Key(Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Text(IDC_ACCEL_KEY_EDIT), u"Ctrl+Shift+");
    Key(Qt::Key_F5, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Text(IDC_ACCEL_KEY_EDIT), u"Ctrl+Shift+F5");
    EXPECT_TRUE(Enabled(IDC_ACCEL_ASSIGN));
    Release(Qt::Key_Shift, Qt::ControlModifier);
    Release(Qt::Key_Control, Qt::NoModifier);

    Key(Qt::Key_A, Qt::NoModifier, "a");
    EXPECT_EQ(Text(IDC_ACCEL_KEY_EDIT), u"A") << "the character is not typed";
    Key(Qt::Key_Semicolon, Qt::NoModifier, ";");
    EXPECT_EQ(Text(IDC_ACCEL_KEY_EDIT), u";");
    EXPECT_TRUE(Enabled(IDC_ACCEL_ASSIGN)) << "one character is a whole key";
    Key(Qt::Key_Tab, Qt::NoModifier, "\t");
    EXPECT_EQ(Text(IDC_ACCEL_KEY_EDIT), u"TAB") << "Tab stays in the edit";

    // A key of another command names it.
    Key(Qt::Key_F3, Qt::NoModifier);
    EXPECT_EQ(Text(IDC_ACCEL_CURRENT_ASSIGN), u"現在の割り当て：次を検索");
    // F4 belongs to no command, so the text left by F3 must be cleared.
    Key(Qt::Key_F4, Qt::NoModifier);
    EXPECT_EQ(Text(IDC_ACCEL_CURRENT_ASSIGN), u"");
}

TEST_F(AcceleratorDlgTest, AssigningMovesTheKeyAndRemovingDropsIt) {
    Open();
    SelectCommand(1, 32790); // 置換
    // Text set by the program takes the same path as a key press: the present owner is named and
    // the assign button is enabled.
    m_dlg.m_keyEdit.SetWindowText(u"Ctrl+F");
    EXPECT_EQ(Text(IDC_ACCEL_CURRENT_ASSIGN), u"現在の割り当て：検索");
    ASSERT_TRUE(Enabled(IDC_ACCEL_ASSIGN));
    Click(IDC_ACCEL_ASSIGN);
    EXPECT_EQ(Text(IDC_ACCEL_KEY_EDIT), u"");
    EXPECT_EQ(Text(IDC_ACCEL_CURRENT_ASSIGN), u"");
    EXPECT_FALSE(Enabled(IDC_ACCEL_ASSIGN));
    EXPECT_EQ(Column(m_dlg.m_keyList, 0), (std::vector<CString>{u"Ctrl+H", u"Ctrl+F"}));
    EXPECT_EQ(m_dlg.m_commandList.GetItemText(CommandRow(32790), 2), u"Ctrl+H, Ctrl+F");
    // A key belongs to one command at a time, so giving Ctrl+F to 32790 leaves 32783 without any.
    EXPECT_EQ(m_dlg.m_commandList.GetItemText(CommandRow(32783), 2), u"");
    EXPECT_EQ(m_dlg.m_accel.FindKeyCommand(u"Ctrl+F"), 32790);

    // Row 0 is Ctrl+H, the command's older key; Ctrl+F must survive its removal.
    Select(m_dlg.m_keyList, 0);
    Click(IDC_ACCEL_REMOVE);
    EXPECT_EQ(Column(m_dlg.m_keyList, 0), (std::vector<CString>{u"Ctrl+F"}));
    EXPECT_EQ(m_dlg.m_commandList.GetItemText(CommandRow(32790), 2), u"Ctrl+F");
    EXPECT_EQ(m_dlg.m_accel.FindKeyCommand(u"Ctrl+H"), -1);
    EXPECT_FALSE(Enabled(IDC_ACCEL_REMOVE));
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(AcceleratorDlgTest, DefaultsOnlyWhenConfirmed) {
    Open();
    SelectCommand(1, 57634);
    m_dlg.m_keyEdit.SetWindowText(u"F9");
    Click(IDC_ACCEL_ASSIGN);
    // The 17 defaults and F9. Nothing had F9 before, so the table grows instead of a key moving.
    ASSERT_EQ(m_dlg.m_accel.GetCount(), 18);

    // With the question cancelled, the table and both lists must still hold F9.
    m_boxAnswer = IDCANCEL;
    Click(IDC_ACCEL_DEFAULT);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, u"キー割り当てをデフォルトの設定に戻します。\nよろしいですか？");
    EXPECT_EQ(m_boxes[0].caption, u"確認");
    EXPECT_EQ(m_boxes[0].type, UINT(MB_OKCANCEL | MB_ICONQUESTION));
    EXPECT_EQ(m_dlg.m_accel.GetCount(), 18);
    EXPECT_EQ(m_dlg.m_commandList.GetItemText(CommandRow(57634), 2), u"Ctrl+C, Ctrl+INSERT, F9");
    EXPECT_EQ(m_dlg.m_keyList.GetItemCount(), 3);

    m_boxAnswer = IDOK;
    Click(IDC_ACCEL_DEFAULT);
    EXPECT_EQ(m_dlg.m_accel.GetCount(), 17);
    EXPECT_EQ(m_dlg.m_accel.FindKeyCommand(u"F9"), -1);
    EXPECT_EQ(m_dlg.m_categoryList.GetItemCount(), 6);
    // After the reset the categories are listed again with no commands or keys shown, so no row
    // refers to the old table.
    EXPECT_EQ(m_dlg.m_commandList.GetItemCount(), 0);
    EXPECT_EQ(m_dlg.m_keyList.GetItemCount(), 0);
    EXPECT_FALSE(Enabled(IDC_ACCEL_ASSIGN));
}

// The command: the dialog works on a copy, and only OK takes it back and stores it.
TEST_F(ProfileTest, KeyAssignCommandStoresOnlyOnOk) {
    AccelTable table;
    table.SetDefaultAccelTable();
    // Cancel has to run first: it must find Ctrl+Z in the table and no stored count, and the OK
    // run changes both.
    for (int answer : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(answer);
        QObject steps; // a timer not yet fired is dropped with this scope
        // Set before the dialog opens, because RunKeyAssignDialog does not return until the dialog
        // is closed; the timer fires inside its event loop.
        QTimer::singleShot(1, &steps, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* dlg = dynamic_cast<CAcceleratorDlg*>(CWnd::FromWidget(w));
                if (!dlg || !w->isVisible())
                    continue;
                // Changes the dialog's own table. The caller's table must differ only if the
                // answer is IDOK.
                dlg->m_accel.RemoveAccelKeyText(u"Ctrl+Z");
                dlg->SendMessage(WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED), 0);
            }
        });
        EXPECT_EQ(RunKeyAssignDialog(nullptr, table), answer);
        EXPECT_EQ(table.FindKeyCommand(u"Ctrl+Z"), answer == IDOK ? -1 : 57643);
        // OK stores 17 - 1 = 16 records; after Cancel the read falls back to its default of -5, as
        // no count was written.
        EXPECT_EQ(ProfileInt(u"ACCELERATOR", u"ACCEL_CNT", -5), answer == IDOK ? 16 : -5);
    }
}

// A key assignment that cannot be stored stays in effect and is told in one box, however many
// records the save writes; the old profile stays as it was.
TEST_F(ProfileTest, KeyAssignCommandTellsAFailedStoreInOneBox) {
    AccelTable table;
    table.SetDefaultAccelTable();
    ASSERT_TRUE(table.SaveAccelTable());
    const std::string before = ProfileBytes();
    // The stored profile must be longer than the 16 given to FileSizeLimit below, or a save could
    // fit and the failure would not happen.
    ASSERT_GT(before.size(), 16u);
    QObject steps; // a timer not yet fired is dropped with this scope
    QTimer::singleShot(1, &steps, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dlg = dynamic_cast<CAcceleratorDlg*>(CWnd::FromWidget(w));
            if (!dlg || !w->isVisible())
                continue;
            dlg->m_accel.RemoveAccelKeyText(u"Ctrl+Z");
            dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        }
    });
    {
        // Scoped so that the limit covers the command alone and not the checks after it.
        FileSizeLimit limit(16);
        EXPECT_EQ(RunKeyAssignDialog(nullptr, table), IDOK);
    }
    // The caller's table has taken the removal although the profile has not.
    EXPECT_EQ(table.FindKeyCommand(u"Ctrl+Z"), -1);
    EXPECT_EQ(ProfileBytes(), before);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, CString(u"キー割り当てを保存できませんでした"));
    EXPECT_EQ(m_boxes[0].caption, CString(u"Error"));
    EXPECT_EQ(m_boxes[0].type, UINT(MB_OK | MB_ICONEXCLAMATION));
}

} // namespace
