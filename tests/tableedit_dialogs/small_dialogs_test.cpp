// The sort, insert-rows and number-sequence dialogs.
#include <QObject>
#include <QTimer>

#include "dialog_test_support.h"
#include "grid/CStrGridData.h"
#include "res/resource_griddlg.h"
#include "tableedit/CGridSortDlg.h"
#include "tableedit/CInputSequenceDlg.h"
#include "tableedit/CInsertRowsDlg.h"

namespace {

// Presses OK from inside the modal loop. A dialog that ended leaves its loop before the next
// round; one still open then is cancelled there and *stayedOpen is set. The timer belongs to
// scope, so it never outlives the test.
void PressOk(CDialog& dlg, QObject& scope, bool* stayedOpen) {
    // Posting the click before arming the timer matters: if OK ends the dialog, the loop exits
    // first and the pending call dies with scope; if OK is refused, the loop goes round again and
    // the call runs.
    ClickButton(dlg, IDOK);
    // The call holds dlg by reference, so callers declare dlg before scope: scope is then
    // destroyed first and takes a pending call with it. *stayedOpen is set to true here but not
    // reset, so it has to start as false.
    QTimer::singleShot(0, &scope, [&dlg, stayedOpen] {
        *stayedOpen = true;
        ClickButton(dlg, IDCANCEL);
    });
}

// Fixture with a model of seven columns, c0 to c6, which the two sort tests hand to their dialog.
// m_boxes, the recorded message boxes, is inherited.
class SmallDialogsTest : public ProfileTest {
protected:
    void SetUp() override {
        ProfileTest::SetUp();
        // A failed assertion here leaves SetUp, and googletest then skips the test body, so no
        // test runs on a half-built model.
        ASSERT_EQ(m_model.InitData(2, 7, 1), 0);
        for (int c = 0; c < 7; ++c) {
            CString name;
            name.Format(u"c%d", c);
            m_model.SetColumnName(c, name);
        }
    }
    // Reads the column number from the selected entry's item data, not from its position. The
    // empty entry carries -1, so -2 is kept for a list with no selection and the two cases fail
    // differently.
    static int SelectedColumn(CDialog& dlg, int listId) {
        CComboBox* list = ComboOf(dlg, listId);
        return list->GetCurSel() < 0 ? -2 : int(list->GetItemData(list->GetCurSel()));
    }
    CStrGridData m_model;
};

TEST_F(SmallDialogsTest, SortDialogShowsTheCallersKeysAscending) {
    // With a count of 2, columns 3 and 5 are the keys in use and -1 fills the third list. The two
    // 6s lie beyond the three lists the dialog has.
    int keys[5] = {3, 5, -1, 6, 6};
    int dirs[5] = {-1, -1, -1, -1, -1};
    int count = 2;
    CGridSortDlg dlg;
    dlg.SetSortData(&m_model, keys, dirs, &count);
    int shown[3] = {};
    bool ascending = true, okEnabled = false;
    int entries = 0;
    // The controls are read into locals while the dialog runs and judged after it has closed.
    INT_PTR result = RunModalWith(dlg, [&] {
        shown[0] = SelectedColumn(dlg, IDC_SORT_KEY1);
        shown[1] = SelectedColumn(dlg, IDC_SORT_KEY2);
        shown[2] = SelectedColumn(dlg, IDC_SORT_KEY3);
        entries = ComboOf(dlg, IDC_SORT_KEY1)->GetCount();
        for (int id : {IDC_SORT_KEY1_ASC, IDC_SORT_KEY2_ASC, IDC_SORT_KEY3_ASC})
            ascending = ascending && dlg.IsDlgButtonChecked(id) == BST_CHECKED;
        okEnabled = ItemEnabled(dlg, IDOK);
        // Only the second key is switched to descending, so the results show both directions: 1
        // for ascending and -1 for descending.
        dlg.CheckRadioButton(IDC_SORT_KEY2_ASC, IDC_SORT_KEY2_DESC, IDC_SORT_KEY2_DESC);
        ClickButton(dlg, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(shown[0], 3);
    EXPECT_EQ(shown[1], 5);
    EXPECT_EQ(shown[2], -1) << "a key of -1 leaves the empty entry";
    EXPECT_EQ(entries, 8) << "the empty entry and seven columns";
    EXPECT_TRUE(ascending) << "whatever the caller's directions";
    EXPECT_TRUE(okEnabled);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(keys[0], 3);
    // Passed in as -1 and not touched in the dialog, yet 1 comes back: OK writes what the buttons
    // show, not what the caller supplied.
    EXPECT_EQ(dirs[0], 1);
    EXPECT_EQ(keys[1], 5);
    EXPECT_EQ(dirs[1], -1);
}

TEST_F(SmallDialogsTest, SortKeysMoveUpAndNoKeyIsRefused) {
    int keys[5] = {-1, -1, -1, -1, -1};
    int dirs[5] = {1, 1, 1, 1, 1};
    int count = 0;
    CGridSortDlg dlg;
    dlg.SetSortData(&m_model, keys, dirs, &count);
    // Both flags start at the opposite of what is expected, so the test fails if the callback does
    // not run.
    bool okAtStart = true, okAfterChoice = false;
    size_t boxesAfterEnter = 0;
    INT_PTR result = RunModalWith(dlg, [&] {
        okAtStart = ItemEnabled(dlg, IDOK);
        // Enter with every list empty reaches OK, which refuses and stays open.
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        // Counted right after Enter, so the message is tied to the refused OK and not to the later
        // click that succeeds.
        boxesAfterEnter = m_boxes.size();
        // Entry 0 is the empty one, so entry 5 stands for column 5 - 1 = 4. The first two lists
        // stay empty, which leaves a gap for OK to close up.
        ChooseEntry(dlg, IDC_SORT_KEY3, 5); // column 4
        okAfterChoice = ItemEnabled(dlg, IDOK);
        ClickButton(dlg, IDOK);
    });
    EXPECT_FALSE(okAtStart);
    // Has to be fatal, because the next line indexes m_boxes[0].
    ASSERT_EQ(boxesAfterEnter, 1u);
    EXPECT_EQ(m_boxes[0].text, CString(u"ソート条件が無効です"));
    EXPECT_TRUE(okAfterChoice);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(keys[0], 4) << "the third list's key comes first";
    EXPECT_EQ(dirs[0], 1);
}

TEST_F(SmallDialogsTest, InsertRowsOpensWithOneAndGreysOkForZero) {
    // No count is set beforehand, so the 1 expected in the field is the dialog's own default.
    CInsertRowsDlg dlg;
    CString shown;
    bool okAtStart = false, okForZero = true, okForEmpty = true;
    INT_PTR result = RunModalWith(dlg, [&] {
        shown = ItemText(dlg, IDC_INSERT_ROWS_COUNT);
        okAtStart = ItemEnabled(dlg, IDOK);
        TypeInto(dlg, IDC_INSERT_ROWS_COUNT, u"0");
        okForZero = ItemEnabled(dlg, IDOK);
        TypeInto(dlg, IDC_INSERT_ROWS_COUNT, u"");
        okForEmpty = ItemEnabled(dlg, IDOK);
        TypeInto(dlg, IDC_INSERT_ROWS_COUNT, u"25");
        ClickButton(dlg, IDOK);
    });
    EXPECT_EQ(shown, CString(u"1"));
    EXPECT_TRUE(okAtStart);
    EXPECT_FALSE(okForZero);
    EXPECT_FALSE(okForEmpty);
    EXPECT_TRUE(m_boxes.empty()) << "typing an empty field on the way is no error";
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dlg.m_count, 25);
}

TEST_F(SmallDialogsTest, InsertRowsEnterWithZeroStaysOpen) {
    CInsertRowsDlg dlg;
    bool stillOpen = false;
    INT_PTR result = RunModalWith(dlg, [&] {
        TypeInto(dlg, IDC_INSERT_ROWS_COUNT, u"0");
        // The command goes straight to the dialog because 0 greys the OK button. SendMessage
        // returns after the handler has run, so the next line sees its outcome.
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        stillOpen = dlg.IsWindowVisible() != FALSE;
        // The refused OK leaves the modal loop running; without this cancel RunModalWith would not
        // return.
        ClickButton(dlg, IDCANCEL);
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(result, IDCANCEL);
}

// A large count is inserted only when the user confirms it; without, the dialog stays open.
TEST_F(SmallDialogsTest, InsertRowsAsksBeforeALargeCount) {
    struct Row {
        const char* name;
        const WCHAR* typed;
        int answer; // to the question, if one comes
        size_t questions;
        INT_PTR result;
        // Compared only when the result is IDOK; the 0 in the declined rows is a filler.
        int count;
    };
    // clang-format off
    const Row rows[] = {
        {"the bound itself is not asked", u"100000",     IDNO,  0, IDOK,     100000},
        {"one more, confirmed",           u"100001",     IDYES, 1, IDOK,     100001},
        {"one more, declined",            u"100001",     IDNO,  1, IDCANCEL, 0},
        {"the largest count, declined",   u"2147483647", IDNO,  1, IDCANCEL, 0},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<RecordedBox> questions;
        // The fixture's recorder is replaced because this test must choose the answer itself. The
        // call returns the previous hook, which is kept so that it can be put back.
        MessageBoxHook recording =
            SetMessageBoxHook([&](HWND, const CString& text, const CString& caption, UINT type) {
                questions.push_back(RecordedBox{text, caption, type});
                return row.answer;
            });
        CInsertRowsDlg dlg;
        QObject scope;
        bool openAfterOk = false;
        INT_PTR result = RunModalWith(dlg, [&] {
            TypeInto(dlg, IDC_INSERT_ROWS_COUNT, row.typed);
            PressOk(dlg, scope, &openAfterOk);
        });
        // Restored before the first assertion: a fatal failure leaves the test at once, and the
        // hook refers to locals of this loop round.
        SetMessageBoxHook(recording);
        ASSERT_EQ(questions.size(), row.questions);
        if (row.questions) {
            CString expected;
            // The number appears as typed, without digit grouping: 100001 gives a text that begins
            // with "100001 行".
            expected.Format(
                u"%s 行を追加します。時間がかかり、多くのメモリを使います。よろしいですか？",
                row.typed);
            EXPECT_EQ(questions[0].text, expected);
            // The low four bits hold the button set; icon and default-button flags are masked out
            // and may differ.
            EXPECT_EQ(questions[0].type & 0xF, UINT(MB_YESNO));
        }
        // IDCANCEL comes from PressOk's timer, not from the question. For 100001 answered with
        // IDNO the dialog is still open on the next round, so the flag is set and the cancel ends
        // it. For 100000 it has already closed with IDOK.
        EXPECT_EQ(openAfterOk, row.result == IDCANCEL);
        EXPECT_EQ(result, row.result);
        if (result == IDOK) {
            EXPECT_EQ(dlg.m_count, row.count);
        }
    }
}

// A number beyond the signed 64-bit range would make the sequence wrap round: OK refuses it
// with the range message and the dialog stays open.
TEST_F(SmallDialogsTest, SequenceNumbersBeyond64BitsAreRefused) {
    struct Row {
        const char* name;
        const WCHAR* start;
        const WCHAR* step;
        bool refused;
    };
    // clang-format off
    const Row rows[] = {
        {"the largest start",         u"9223372036854775807",  u"1", false},
        {"the smallest start",        u"-9223372036854775808", u"1", false},
        {"one above the largest",     u"9223372036854775808",  u"1", true},
        {"one below the smallest",    u"-9223372036854775809", u"1", true},
        {"twenty digits",             u"99999999999999999999", u"1", true},
        {"a step beyond the range",   u"1", u"9223372036854775808",  true},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The boxes gather across rows, and each refused row expects exactly one; without
        // clearing, the second refused row would count two.
        m_boxes.clear();
        CInputSequenceDlg dlg;
        // 5 differs from every start typed below, so a value stored in spite of the refusal would
        // show.
        dlg.m_start = 5;
        dlg.m_step = 1;
        QObject scope;
        bool openAfterOk = false;
        INT_PTR result = RunModalWith(dlg, [&] {
            TypeInto(dlg, IDC_SEQUENCE_START, row.start);
            TypeInto(dlg, IDC_SEQUENCE_STEP, row.step);
            PressOk(dlg, scope, &openAfterOk);
        });
        EXPECT_EQ(openAfterOk, row.refused);
        EXPECT_EQ(result, row.refused ? IDCANCEL : IDOK);
        if (row.refused) {
            ASSERT_EQ(m_boxes.size(), 1u);
            EXPECT_EQ(m_boxes[0].text,
                      CString(u"-9223372036854775808 から 9223372036854775807 までの整数を"
                              u"入力してください。"));
            EXPECT_EQ(dlg.m_start, 5) << "unchanged while refused";
        } else {
            EXPECT_TRUE(m_boxes.empty());
            // The expected value comes from the parser that the last test checks on its own,
            // including both limits used here.
            EXPECT_EQ(dlg.m_start, ParseInt64Prefix(row.start));
        }
    }
}

TEST_F(SmallDialogsTest, SequenceTextsAndValues) {
    struct Row {
        const char* name;
        // 5000000000 does not fit in 32 bits, so the first row fails if the value is narrowed on
        // its way into or out of the field.
        __int64 start, step;
        const WCHAR* typedStart; // null: keep what the dialog shows
        const WCHAR* typedStep;
        bool ok;
        // Looked at only in rows where ok is true.
        __int64 outStart, outStep;
    };
    // clang-format off
    const Row rows[] = {
        {"beyond 32 bits unchanged", 5000000000LL, 1, nullptr, nullptr, true, 5000000000LL, 1},
        {"a step of -1",             1, 1, nullptr, u"-1",  true, 1, -1},
        {"two minus signs refused",  1, 1, nullptr, u"--1", false, 0, 0},
        {"1 then a minus reads 1",   1, 1, nullptr, u"1-",  true, 1, 1},
        {"a fraction is cut off",    1, 1, u"2.5", nullptr, true, 2, 1},
        {"letters refused",          1, 1, u"12a", nullptr, false, 0, 0},
        {"an empty step refused",    1, 1, nullptr, u"",    false, 0, 0},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CInputSequenceDlg dlg;
        dlg.m_start = row.start;
        dlg.m_step = row.step;
        CString shownStart;
        bool okEnabled = false;
        INT_PTR result = RunModalWith(dlg, [&] {
            shownStart = ItemText(dlg, IDC_SEQUENCE_START);
            // The test is on the pointer, not the text: the empty-step row passes a non-null u"",
            // so the field really is emptied.
            if (row.typedStart)
                TypeInto(dlg, IDC_SEQUENCE_START, row.typedStart);
            if (row.typedStep)
                TypeInto(dlg, IDC_SEQUENCE_STEP, row.typedStep);
            okEnabled = ItemEnabled(dlg, IDOK);
            // Enter reaches OK even while it is greyed.
            dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            // A refused row needs the cancel to end the loop; in an accepted row the command above
            // has already closed the dialog.
            if (!row.ok)
                ClickButton(dlg, IDCANCEL);
        });
        CString expectedStart;
        expectedStart.Format(u"%I64d", row.start);
        EXPECT_EQ(shownStart, expectedStart);
        // The same flag is expected of the button and of the result below, so greying and the
        // check behind Enter must agree: "--1" is greyed and refused, while "1-" is enabled and
        // gives 1.
        EXPECT_EQ(okEnabled, row.ok);
        EXPECT_EQ(result, row.ok ? IDOK : IDCANCEL);
        if (row.ok) {
            EXPECT_EQ(dlg.m_start, row.outStart);
            EXPECT_EQ(dlg.m_step, row.outStep);
        }
    }
}

// The parser skips leading blanks, takes one sign and reads digits up to the first other
// character, so "12abc" gives 12 and "- 3" gives 0. Too large a number is clamped to the nearer
// limit, so the value alone does not tell 99999999999999999999 from 9223372036854775807.
TEST(ParseInt64Prefix, ReadsLikeTheRunTime) {
    struct Row {
        const WCHAR* text;
        // The smallest value is written as -9223372036854775807LL - 1 in the rows, because
        // 9223372036854775808 does not fit a signed 64-bit literal that could then be negated.
        __int64 value;
    };
    // clang-format off
    const Row rows[] = {
        {u"12abc", 12}, {u"abc", 0}, {u"", 0}, {u"  -7", -7}, {u"+8", 8}, {u"- 3", 0},
        {u"5000000000", 5000000000LL}, {u"9223372036854775807", 9223372036854775807LL},
        {u"99999999999999999999", 9223372036854775807LL},
        {u"-9223372036854775808", (-9223372036854775807LL - 1)},
        {u"-99999999999999999999", (-9223372036854775807LL - 1)},
    };
    // clang-format on
    for (const Row& row : rows) {
        // The rows have no name, so the input text itself labels a failure.
        SCOPED_TRACE(CString(row.text).ToUtf8());
        EXPECT_EQ(ParseInt64Prefix(row.text), row.value);
    }
}

} // namespace
