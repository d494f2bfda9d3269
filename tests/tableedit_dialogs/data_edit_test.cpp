// The data edit dialog: line-end code and wrap flag with their profile values, the keys of its
// editor, the plain OK of Enter outside the editor, and its minimum size.
#include <QTest>
#include <QTimer>
#include <QWidget>

#include "dialog_test_support.h"
#include "editctrl/CEditData.h"
#include "res/resource_griddlg.h"
#include "tableedit/CDataEditDlg.h"
#include "tests/support/dialog_fit.h"
#include "tests/support/file_limit.h"

namespace {

class DataEditTest : public ProfileTest {
protected:
    void SetUp() override {
        ProfileTest::SetUp();
        for (int i = 0; i < 16; ++i)
            m_colors[i] = RGB(i, 2 * i, 3 * i);
        ASSERT_TRUE(m_font.CreatePointFont(100, u"ＭＳ ゴシック"));
    }
    // A text prepared as the data-edit command prepares it.
    void Prepare(const WCHAR* text, int lineEnd) {
        m_data.SetUndoLevels(0x7FFFFFFF);
        m_data.ClearAll();
        if (lineEnd != 0)
            m_data.SetLineFeedType(lineEnd);
        m_data.SetAllText(text);
        m_data.ClearUndo();
        m_dlg.SetEditData(&m_data, lineEnd, &m_font, 0x100000, 0, m_colors);
    }
    QWidget* Editor() { return m_dlg.GetEditCtrl().GetClientWidget(); }
    CString SelectedLineEnd() { return ItemText(m_dlg, IDC_DATAEDIT_LINEEND); }

    COLORREF m_colors[16] = {};
    CFont m_font;
    CEditData m_data;
    CDataEditDlg m_dlg;
};

// A text column holds LF: a cell without line ends opens with LF whatever was chosen for
// another cell (it once took the stored code, CR+LF on first use); a cell with line ends keeps
// its own.
TEST_F(DataEditTest, ACellWithoutLineEndsTakesLF) {
    struct Row {
        const char* name;
        int stored; // -1: nothing stored
        int given;
        int expected;
        const WCHAR* shown;
    };
    // clang-format off
    const Row rows[] = {
        {"first use gives LF",          -1, 0, 2, u"LF(\\n)"},
        {"a stored CR+LF is not taken",   1, 0, 2, u"LF(\\n)"},
        {"an unknown stored code",        9, 0, 2, u"LF(\\n)"},
        {"the cell's own LF",             3, 2, 2, u"LF(\\n)"},
        {"the cell's own CR+LF",          2, 1, 1, u"CR+LF(\\r\\n)"},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        App().DelRegTree(u"DATA_EDIT");
        if (row.stored >= 0)
            WriteInt(u"DATA_EDIT", u"LINE_TYPE", row.stored);
        CEditData data;
        if (row.given != 0)
            data.SetLineFeedType(row.given);
        data.SetAllText(u"abc");
        CDataEditDlg dlg;
        dlg.SetEditData(&data, row.given, &m_font, 0, 0, m_colors);
        CString shown;
        RunModalWith(dlg, [&] {
            shown = ItemText(dlg, IDC_DATAEDIT_LINEEND);
            ClickButton(dlg, IDCANCEL);
        });
        EXPECT_EQ(dlg.GetLineEndType(), row.expected);
        EXPECT_EQ(data.GetLineFeedType(), row.expected);
        EXPECT_EQ(shown, CString(row.shown));
    }
}

TEST_F(DataEditTest, EditorGetsStyleColoursAndFocus) {
    Prepare(u"x", 1);
    UINT style = 0;
    COLORREF bg = 0, text = 0, mark = 0, sel = 0;
    bool focused = false;
    RunModalWith(m_dlg, [&] {
        CEditCtrl& edit = m_dlg.GetEditCtrl();
        style = edit.GetEditStyle();
        bg = m_data.GetDispData().GetColor(3);
        text = m_data.GetDispData().GetColor(0);
        mark = m_data.GetDispData().GetColor(4);
        sel = m_data.GetDispData().GetColor(7);
        // The widget that has (or, in an inactive window, will get) the focus.
        QWidget* focus = m_dlg.GetWidget()->window()->focusWidget();
        focused = focus != nullptr && CWnd::FromWidget(focus) == &edit;
        ClickButton(m_dlg, IDCANCEL);
    });
    EXPECT_EQ(style, 0x100000u | 0x90u);
    EXPECT_EQ(bg, m_colors[0]);
    EXPECT_EQ(text, m_colors[8]);
    EXPECT_EQ(mark, m_colors[10]);
    EXPECT_EQ(sel, m_colors[3]);
    EXPECT_TRUE(focused);
}

TEST_F(DataEditTest, FirstStartAndTheSmallestSizeHoldEveryControl) {
    Prepare(u"x", 1);
    RunModalWith(m_dlg, [&] {
        {
            SCOPED_TRACE("first start");
            dialog_fit::ExpectControlsFit(m_dlg);
        }
        m_dlg.MoveWindow(0, 0, 100, 100); // held at the smallest size the dialog allows
        SCOPED_TRACE("smallest");
        dialog_fit::ExpectControlsFit(m_dlg);
        ClickButton(m_dlg, IDCANCEL);
    });
}

TEST_F(DataEditTest, ChangingTheCodeAndCancellingStoresTheCode) {
    Prepare(u"a\nb", 2);
    INT_PTR result = RunModalWith(m_dlg, [&] {
        ChooseEntry(m_dlg, IDC_DATAEDIT_LINEEND, 2); // CR
        ClickButton(m_dlg, IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(ReadInt(u"DATA_EDIT", u"LINE_TYPE"), 3);
    EXPECT_EQ(ReadInt(u"SHOW_DATA_DLG", u"LINE_MODE_RIGHT"), 0);
    EXPECT_EQ(m_data.GetAllText(), CString(u"a\rb")) << "the text joins with the chosen code";
}

// Choices that cannot be stored are told in one box; the dialog still ends as asked and the old
// profile stays as it was.
TEST_F(DataEditTest, ChoicesThatCannotBeStoredAreToldOnce) {
    WriteInt(u"DATA_EDIT", u"LINE_TYPE", 1);
    const QByteArray before = ProfileBytes();
    Prepare(u"a\nb", 2);
    INT_PTR result;
    {
        FileSizeLimit limit(16);
        result = RunModalWith(m_dlg, [&] {
            ChooseEntry(m_dlg, IDC_DATAEDIT_LINEEND, 2); // CR
            ClickButton(m_dlg, IDCANCEL);
        });
    }
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(ProfileBytes(), before);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, CString(u"データ編集の設定を保存できませんでした"));
    EXPECT_EQ(m_boxes[0].caption, CString(u"Error"));
}

TEST_F(DataEditTest, KeysOfTheEditor) {
    struct Row {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        INT_PTR result;
    };
    const Row rows[] = {
        {"Esc closes as Cancel", Qt::Key_Escape, Qt::NoModifier, IDCANCEL},
        {"Alt+Enter closes as OK", Qt::Key_Return, Qt::AltModifier, IDOK},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        App().DelRegTree(u"DATA_EDIT");
        CEditData data;
        data.SetAllText(u"abc");
        CDataEditDlg dlg;
        dlg.SetEditData(&data, 1, &m_font, 0, 0, m_colors);
        QObject ender; // the deadline below never outlives this row's dialog
        INT_PTR result = RunModalWith(dlg, [&] {
            dlg.CheckDlgButton(IDC_DATAEDIT_WRAP, BST_CHECKED);
            ClickButton(dlg, IDC_DATAEDIT_WRAP);
            dlg.GetEditCtrl().SetFocus();
            QTest::keyClick(dlg.GetEditCtrl().GetClientWidget(), row.key, row.modifiers);
            // A key closes the dialog through a posted message, which a loaded machine may take
            // a while to deliver; a key that did not close it fails the row at this deadline.
            QTimer::singleShot(30000, &ender, [&dlg] {
                if (dlg.m_hWnd)
                    dlg.EndDialog(-5);
            });
        });
        EXPECT_EQ(result, row.result);
        EXPECT_EQ(data.GetAllText(), CString(u"abc")) << "the key is not typed";
        EXPECT_EQ(ReadInt(u"DATA_EDIT", u"LINE_TYPE"), 1) << "both values are stored";
        EXPECT_EQ(ReadInt(u"SHOW_DATA_DLG", u"LINE_MODE_RIGHT"), 1);
    }
}

TEST_F(DataEditTest, PlainEnterInTheEditorInsertsALineEnd) {
    Prepare(u"ab", 1);
    bool open = false;
    RunModalWith(m_dlg, [&] {
        m_dlg.GetEditCtrl().SetFocus();
        QTest::keyClick(Editor(), Qt::Key_Return);
        open = m_dlg.IsWindowVisible() != FALSE;
        ClickButton(m_dlg, IDC_DATAEDIT_OK);
    });
    EXPECT_TRUE(open);
    EXPECT_EQ(m_data.GetLineCount(), 2);
}

TEST_F(DataEditTest, TheStoredWrapFlagAppliesToTheNextOpening) {
    WriteInt(u"SHOW_DATA_DLG", u"LINE_MODE_RIGHT", 1);
    Prepare(u"text", 1);
    int mode = -1;
    UINT checked = 0;
    RunModalWith(m_dlg, [&] {
        mode = m_data.GetDispData().m_lineMode;
        checked = m_dlg.IsDlgButtonChecked(IDC_DATAEDIT_WRAP);
        m_dlg.CheckDlgButton(IDC_DATAEDIT_WRAP, BST_UNCHECKED);
        ClickButton(m_dlg, IDC_DATAEDIT_WRAP);
        ClickButton(m_dlg, IDC_DATAEDIT_OK);
    });
    EXPECT_EQ(mode, EC_LINEMODE_WINDOW);
    EXPECT_EQ(checked, 1u);
    EXPECT_EQ(m_data.GetDispData().m_lineMode, EC_LINEMODE_NOWRAP);
    EXPECT_EQ(ReadInt(u"SHOW_DATA_DLG", u"LINE_MODE_RIGHT"), 0);
}

TEST_F(DataEditTest, EnterOutsideTheEditorIsThePlainOk) {
    Prepare(u"text", 1);
    INT_PTR result = RunModalWith(m_dlg, [&] {
        m_dlg.GetDlgItem(IDC_DATAEDIT_WRAP)->SetFocus();
        m_dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(ReadInt(u"DATA_EDIT", u"LINE_TYPE"), -99) << "nothing is stored";
}

TEST_F(DataEditTest, SizingKeepsTheMinimumAndLaysOutTheBottomRow) {
    Prepare(u"text", 1);
    struct Layout {
        CRect client, ok, cancel, list, label, edit;
    };
    auto measure = [this](int width, int height) {
        Layout l;
        m_dlg.MoveWindow(0, 0, width, height);
        m_dlg.GetClientRect(&l.client);
        for (auto [id, rc] : {std::pair<int, CRect*>{IDC_DATAEDIT_OK, &l.ok},
                              {IDCANCEL, &l.cancel},
                              {IDC_DATAEDIT_LINEEND, &l.list},
                              {IDC_DATAEDIT_LINEEND_LABEL, &l.label}}) {
            m_dlg.GetDlgItem(id)->GetWindowRect(rc);
            m_dlg.ScreenToClient(rc);
        }
        m_dlg.GetEditCtrl().GetWindowRect(&l.edit);
        m_dlg.ScreenToClient(&l.edit);
        return l;
    };
    CRect small;
    Layout wide, narrow;
    RunModalWith(m_dlg, [&] {
        m_dlg.MoveWindow(0, 0, 100, 100);
        m_dlg.GetWindowRect(&small);
        wide = measure(900, 400);
        narrow = measure(400, 300);
        ClickButton(m_dlg, IDCANCEL);
    });
    EXPECT_GE(small.Width(), 400);
    EXPECT_GE(small.Height(), 200);
    // Wide: the buttons stand 10 pixels either side of the centre, the list at the right.
    EXPECT_EQ(wide.cancel.left, 900 / 2 + 10);
    EXPECT_EQ(wide.ok.right, 900 / 2 - 10);
    EXPECT_EQ(wide.list.left, 900 - wide.list.Width() - 20);
    EXPECT_EQ(wide.label.right, wide.list.left - 2);
    EXPECT_EQ(wide.ok.bottom, wide.client.bottom - 15);
    EXPECT_EQ(wide.edit.left, 5);
    EXPECT_EQ(wide.edit.right, wide.client.right - 5);
    EXPECT_EQ(wide.edit.bottom, wide.ok.top - 5);
    // Narrow: the buttons move left of the list's label instead of running into it.
    EXPECT_LE(narrow.cancel.right, narrow.label.left - 20);
    EXPECT_LE(narrow.ok.right, narrow.cancel.left);
    EXPECT_EQ(narrow.edit.bottom, narrow.ok.top - 5);
}

} // namespace
