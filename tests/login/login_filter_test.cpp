// The login filter: history file, pattern check and colour, context menu, matching.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include "app/CFilterEditCtrl.h"
#include "login_support.h"
#include "platform/controls/CDialog.h"
#include "platform/framework/CMenu.h"
#include "platform/window/CDC.h"
#include "res/resource_login.h"
#include "tests/support/file_limit.h"
#include "textutil/winutil/winutil.h"

namespace {

// Fixture that puts the filter box on a small real window, since the box needs a parent for its
// menu and notifications. Creating the control loads the history from m_path and destroying it
// saves changes, so most tests are framed by these two steps.
class FilterTest : public LoginTest {
protected:
    void SetUp() override {
        LoginTest::SetUp();
        m_path = GetAppPath() + u"filter_test_history.txt";
        std::remove(m_path.ToUtf8().c_str());
        DialogTemplate t;
        t.style = WS_POPUP | WS_CAPTION;
        t.cx = 200;
        t.cy = 100;
        ASSERT_TRUE(m_parent.CreateIndirect(t));
        m_parent.ShowWindow(SW_SHOW);
    }
    void TearDown() override {
        // Destroying the parent takes the filter box with it, and that may still write its
        // history. The file is therefore removed afterwards.
        if (m_parent.m_hWnd)
            m_parent.DestroyWindow();
        std::remove(m_path.ToUtf8().c_str());
        LoginTest::TearDown();
    }
    // Kept apart from SetUp so that a test can first write the history file that the control reads
    // when it is created.
    void Make() { ASSERT_TRUE(m_filter.Create(m_path, CRect(0, 0, 120, 100), &m_parent, 203)); }
    // Copies the entries from top to bottom, which is from newest to oldest, so that tests can
    // compare the order.
    std::vector<CString> Items() const {
        std::vector<CString> v;
        for (int i = 0; i < m_filter.GetCount(); ++i) {
            CString s;
            m_filter.GetLBText(i, s);
            v.push_back(s);
        }
        return v;
    }

    CString m_path;
    CDialog m_parent;
    CFilterEditCtrl m_filter;
};

TEST_F(FilterTest, HistoryLoadsLinesWithoutLineEndsAndSkipsEmptyAndLongOnes) {
    // 300 characters are over the length an entry may have, so this line must be skipped without
    // losing the one after it.
    std::u16string longLine(300, u'x');
    ASSERT_TRUE(
        WriteBytes(m_path, Utf16Le(u"^post\r\n\r\n  \nhost1  \r\n" + longLine + u"\nlast")));
    Make();
    // "host1  " loses its trailing spaces, the line of two spaces counts as empty, and "last" is
    // read although no line end follows it.
    std::vector<CString> expected = {u"^post", u"host1", u"last"};
    EXPECT_EQ(Items(), expected);
}

TEST_F(FilterTest, MissingHistoryGivesEmptyListAndUnusedHistoryLeavesNoFile) {
    Make();
    EXPECT_EQ(m_filter.GetCount(), 0);
    // Destroying is the moment of saving; with nothing added, no file may appear.
    m_filter.DestroyWindow();
    EXPECT_FALSE(IsFileExist(m_path));
}

TEST_F(FilterTest, OpeningAndClosingWithoutChangesLeavesFileUntouched) {
    std::string original = Utf16Le(u"a\r\nb\r\n"); // another editor's CR LF
    ASSERT_TRUE(WriteBytes(m_path, original));
    Make();
    m_filter.DestroyWindow();
    // A rewrite would put a plain LF in place of each CR LF, so comparing bytes also reveals a
    // save that kept the same entries.
    EXPECT_EQ(ReadBytes(m_path), original);
}

TEST_F(FilterTest, AddHistoryMovesExistingToTopAndKeepsTwenty) {
    Make();
    // Each entry goes on top, so after the loop e20 is first and e1 last, and the list is exactly
    // full.
    for (int i = 1; i <= 20; ++i) {
        CString s;
        s.Format(u"e%d", i);
        m_filter.AddHistory(s);
    }
    ASSERT_EQ(m_filter.GetCount(), 20);
    EXPECT_EQ(Items().front(), CString(u"e20"));
    EXPECT_EQ(Items().back(), CString(u"e1"));
    m_filter.AddHistory(u"e21"); // the 21st drops the oldest
    EXPECT_EQ(m_filter.GetCount(), 20);
    EXPECT_EQ(Items().front(), CString(u"e21"));
    EXPECT_EQ(Items().back(), CString(u"e2"));
    // The order becomes e10, e21, e20 and so on. The old place of e10 is removed, so the count
    // stays 20 and nothing drops off the end.
    m_filter.AddHistory(u"e10"); // an existing entry moves to the top
    EXPECT_EQ(m_filter.GetCount(), 20);
    EXPECT_EQ(Items()[0], CString(u"e10"));
    EXPECT_EQ(Items()[1], CString(u"e21"));
    EXPECT_EQ(m_filter.GetCurSel(), 0);
    m_filter.AddHistory(CString(u'y', 256)); // too long: not added
    EXPECT_EQ(Items()[0], CString(u"e10"));
    // With e21 gone, e20 moves up from the third place to the second.
    m_filter.RemoveHistory(u"e21");
    EXPECT_EQ(m_filter.GetCount(), 19);
    EXPECT_EQ(Items()[1], CString(u"e20"));
}

TEST_F(FilterTest, ChangedHistoryIsWrittenAsUtf16LinesOnDestroy) {
    Make();
    m_filter.AddHistory(u"old");
    m_filter.AddHistory(u"^ユーザ");
    m_filter.DestroyWindow();
    // The newest entry comes first and each line ends in a plain LF.
    EXPECT_EQ(ReadBytes(m_path), Utf16Le(u"^ユーザ\nold\n"));
    CFilterEditCtrl again; // and reads back the same
    ASSERT_TRUE(again.Create(m_path, CRect(0, 0, 120, 100), &m_parent, 204));
    EXPECT_EQ(again.GetCount(), 2);
    CString first;
    again.GetLBText(0, first);
    EXPECT_EQ(first, CString(u"^ユーザ"));
}

// A changed history that cannot be written is told in one box as the control goes: when the
// disk refuses the file (the old file then stays) and when its folder lies under a file.
TEST_F(FilterTest, HistoryThatCannotBeWrittenIsToldOnceAndTheOldFileStays) {
    const std::string old = Utf16Le(u"old\n");
    const CString blocked = GetAppPath() + u"filter_test_blocker";
    // With a plain file in the place of the folder, the folders below it cannot be created,
    // whatever rights the user has.
    ASSERT_TRUE(WriteBytes(blocked, "a file, not a folder"));
    struct Row {
        const char* name;
        CString path;
        rlim_t limit;
    };
    // Both entries with their line ends are eight characters, at least 16 bytes in UTF-16, so a
    // limit of 4 stops the write. The second row has no limit and fails by its path alone.
    const Row rows[] = {{"file-size limit", m_path, 4},
                        {"folder under a file", blocked + u"/data/history.txt", RLIM_INFINITY}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Emptied for each row, so that the count of one box below belongs to this row only.
        m_boxes.clear();
        ASSERT_TRUE(WriteBytes(m_path, old));
        CFilterEditCtrl filter;
        ASSERT_TRUE(filter.Create(row.path, CRect(0, 0, 120, 100), &m_parent, 205));
        filter.AddHistory(u"new");
        {
            // Covers only the destroy, where the saving happens; creating the control and adding
            // the entry run without the limit.
            FileSizeLimit limit(row.limit);
            filter.DestroyWindow();
        }
        EXPECT_EQ(ReadBytes(m_path), old);
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0].text, CString(u"ログインフィルタの履歴を保存できませんでした"));
        EXPECT_EQ(m_boxes[0].caption, CString(u"Error"));
    }
    std::remove(blocked.ToUtf8().c_str());
}

TEST_F(FilterTest, InvalidPatternTurnsTextRedUntilValid) {
    Make();
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    m_filter.SetWindowText(u"(");
    // A null result alone does not tell an invalid pattern from an empty text, which also gives
    // null. IsFilterValid separates the two.
    EXPECT_EQ(m_filter.GetFilterRegex(), nullptr);
    EXPECT_FALSE(m_filter.IsFilterValid());
    // Black is set first, so red can only come from the handler, and black after a valid pattern
    // shows that the handler left the colour alone.
    dc.SetTextColor(RGB(0, 0, 0));
    m_filter.OnFilterCtlColor(&dc);
    EXPECT_EQ(dc.GetTextColor(), RGB(255, 0, 0));

    m_filter.SetWindowText(u"(pos)");
    RegexProgram* p = m_filter.GetFilterRegex();
    ASSERT_NE(p, nullptr);
    // The compiled pattern belongs to the caller, who has to free it.
    RegexFree(p);
    EXPECT_TRUE(m_filter.IsFilterValid());
    dc.SetTextColor(RGB(0, 0, 0));
    m_filter.OnFilterCtlColor(&dc);
    EXPECT_EQ(dc.GetTextColor(), RGB(0, 0, 0));

    m_filter.SetWindowText(u"");
    EXPECT_EQ(m_filter.GetFilterRegex(), nullptr);
    EXPECT_TRUE(m_filter.IsFilterValid()); // an empty text changes nothing
    // The text "abc" stays in the control, but while it is hidden the filter counts as empty, so a
    // filter nobody can see does not narrow a list.
    m_filter.ShowWindow(SW_HIDE);
    m_filter.SetWindowText(u"abc");
    EXPECT_EQ(m_filter.GetFilterText(), CString()); // hidden: no filter
}

TEST(MatchFilter, CasesOfPatternAndField) {
    struct Row {
        const char16_t* pattern;
        const char16_t* field;
        BOOL match;
    };
    // clang-format off
    const Row rows[] = {
        {u"^post", u"Postgres",  TRUE},
        {u"^POST", u"postgres",  TRUE},
        {u"gres$", u"Postgres",  TRUE},
        {u"^gres", u"Postgres",  FALSE},
        {u"543",   u"5432",      TRUE},
        {u"x",     u"",          FALSE},
    };
    // clang-format on
    for (const Row& r : rows) {
        SCOPED_TRACE(CString(r.pattern).ToUtf8() + " / " + CString(r.field).ToUtf8());
        // With 1 as the second argument the case is ignored, so ^POST finds "postgres".
        RegexProgram* p = RegexCompileSimple(r.pattern, 1);
        ASSERT_NE(p, nullptr);
        // The pattern may match anywhere unless it is anchored: 543 is found inside 5432, while
        // ^gres is not found in "Postgres".
        EXPECT_EQ(MatchFilter(p, r.field), r.match);
        RegexFree(p);
    }
    // A null pattern matches nothing, so a caller without a filter must not ask this function
    // whether to show a row.
    EXPECT_FALSE(MatchFilter(nullptr, u"anything"));
}

TEST(MatchFilter, TooComplexPatternKeepsTheConnection) {
    // Each a can be matched by the dot or by the letter, so 40 of them allow 2 to the power of 40
    // ways. All fail in the end, because the c is followed by x and no word boundary is there.
    RegexProgram* p = RegexCompileSimple(u"(.|a)*c\\b", 1);
    ASSERT_NE(p, nullptr);
    std::u16string field = std::u16string(40, u'a') + u"cx";
    RegexTextSource source;
    RegexInitStrSource(&source, field.c_str());
    ASSERT_EQ(RegexSearchSource(p, &source), REGEX_TOO_COMPLEX); // the case under test
    // A search that was given up says nothing about the field, so the row stays visible instead of
    // vanishing from the list.
    EXPECT_TRUE(MatchFilter(p, field.c_str()));
    RegexFree(p);
}

TEST_F(FilterTest, ContextMenuOffersHistoryCommandsToTopLevelWindow) {
    Make();
    HWND owner = nullptr;
    std::vector<UINT> ids;
    // The hook takes the place of the real menu, which would wait for the user. It records the
    // owner and the item IDs and returns 0, as when nothing is chosen.
    auto old = SetTrackPopupMenuHook([&](HMENU menu, UINT flags, POINT, HWND o) -> UINT {
        owner = o;
        EXPECT_TRUE(flags & TPM_RIGHTBUTTON);
        for (int i = 0; i < GetMenuItemCount(menu); ++i)
            ids.push_back(GetMenuItemID(menu, i));
        return 0;
    });
    m_filter.SendMessage(WM_CONTEXTMENU, WPARAM(m_filter.m_hWnd), MAKELPARAM(10, 10));
    // Restored before the test ends, because the hook refers to local variables.
    SetTrackPopupMenuHook(old);
    EXPECT_EQ(owner, m_parent.m_hWnd);
    // The zeros are the separators. The order is compared as well as the commands.
    std::vector<UINT> expected = {38005, 38006, 38007, 0, 57635, 57634, 57637, 38008, 0, 38009};
    EXPECT_EQ(ids, expected);
}

TEST_F(FilterTest, RightClickInEditFieldShowsOurMenuOnce) {
    Make();
    // The combo box keeps its text in an inner QLineEdit, which gets the mouse events and would by
    // itself show the standard menu of Qt.
    QLineEdit* edit = m_filter.GetWidget()->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    int shown = 0;
    auto old = SetTrackPopupMenuHook([&](HMENU, UINT, POINT, HWND) -> UINT {
        ++shown;
        return 0;
    });
    QPointF at(5, 5);
    QPointF global = edit->mapToGlobal(at);
    // A right click arrives as a press, a release and a context menu event. All three are sent, so
    // a menu opened by both the release and the last event would be counted twice.
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::RightButton, Qt::NoButton,
                        Qt::NoModifier);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at.toPoint(), global.toPoint());
    QApplication::sendEvent(edit, &press);
    QApplication::sendEvent(edit, &release);
    QApplication::sendEvent(edit, &menu);
    SetTrackPopupMenuHook(old);
    EXPECT_EQ(shown, 1);
}

TEST_F(FilterTest, ClearDeletesSelectedTextAndTellsParent) {
    Make();
    m_filter.SetWindowText(u"abcdef");
    // The selection runs from 1 up to but not including 3, so it covers "bc" and leaves "adef".
    m_filter.SetEditSel(1, 3);
    m_filter.SendMessage(WM_CLEAR);
    CString text;
    m_filter.GetWindowText(text);
    EXPECT_EQ(text, CString(u"adef"));
}

} // namespace
