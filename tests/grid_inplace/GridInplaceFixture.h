// The in-place editing tests' fixture: the grid window fixture with an editable table that
// counts and can refuse its writes, recorded message boxes and helpers to drive the editor.
#pragma once

#include <QApplication>
#include <QKeyEvent>

#include "../grid_model/GridTestSupport.h"
#include "../grid_window/GridWindowFixture.h"
#include "editctrl/CEditCtrl.h"
#include "editctrl/CEditData.h"
#include "platform/window/seams.h"

// An editable table over fetched texts: counts SetCellText and refuses it while refuse is set.
class CountingData : public TestEditableData {
public:
    using TestEditableData::TestEditableData;
    int SetCellText(int row, int col, const WCHAR* text, int len) override {
        writes++;
        if (refuse)
            return 1;
        return TestEditableData::SetCellText(row, col, text, len);
    }
    int GetMaxTextLen(int, int) override { return maxLen; }
    CString GetErrorMessage() override { return refuse ? CString(error.c_str()) : CString(); }
    int maxLen = 1024;
    int writes = 0;
    int refuse = 0;
    U16 error;
};

class GridInplaceTest : public GridWindowTest {
protected:
    void SetUp() override {
        GridWindowTest::SetUp();
        m_oldBox =
            SetMessageBoxHook([this](HWND, const CString& text, const CString& caption, UINT) {
                boxes.push_back(text.str() + u"|" + caption.str());
                return IDOK;
            });
    }
    void TearDown() override {
        grid.SetGridData(model.get()); // the window leaves the editable model before it goes
        SetMessageBoxHook(m_oldBox);
        GridWindowTest::TearDown();
    }
    // The grid over an editable table of rows x 3 texts "r<row>c<col>", cursor on (1, 1).
    void MakeData(int rows = 4) {
        Make(rows, 3);
        std::vector<std::vector<U16>> texts;
        for (int r = 0; r < rows; r++) {
            texts.emplace_back();
            for (int c = 0; c < 3; c++)
                texts.back().push_back(u"r" + U16(1, char16_t(u'0' + r % 10)) + u"c" +
                                       U16(1, char16_t(u'0' + c)));
        }
        data = std::make_unique<CountingData>(std::vector<U16>{u"a", u"b", u"c"}, texts);
        data->EnsureColWidths();
        grid.SetGridData(data.get());
        grid.SetFocus();
        grid.MoveCursor(CPoint(1, 1), TRUE, FALSE);
        PumpEvents();
    }
    // The cursor of the model the grid shows.
    CPoint Cursor() {
        CGridData* m = grid.GetGridData();
        return CPoint(m->m_cursorCol, m->m_cursorRow);
    }
    CEditCtrl* Editor() { return grid.GetEditor(); }
    U16 EditorText() { return grid.GetEditorText().str(); }
    // A key pressed in the open editor: the editor takes it, then the grid.
    void EditorKey(UINT vk, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        qvkeys::TrackModifiers(mods);
        Editor()->SendMessage(WM_KEYDOWN, vk, 1);
        PumpEvents();
        qvkeys::TrackModifiers(Qt::NoModifier);
    }
    void Type(WCHAR ch) {
        grid.SendMessage(WM_CHAR, ch, 1);
        PumpEvents();
    }
    U16 Text(int row, int col) { return Cell(*data, row, col); }
    // Keys typed faster than events are processed: each goes to the window that has the focus
    // when it is delivered, with nothing posted processed in between, as the window system
    // hands over a burst. Letters, \b (Backspace), \t (Tab), \r (Enter) and \x7f (Delete).
    void TypeBurst(const char16_t* keys) {
        for (const char16_t* k = keys; *k; k++) {
            int key = *k == u'\b'   ? Qt::Key_Backspace
                      : *k == u'\t' ? Qt::Key_Tab
                      : *k == u'\r' ? Qt::Key_Return
                      : *k == 0x7f  ? Qt::Key_Delete
                                    : Qt::Key_A + (*k | 0x20) - u'a';
            QString text = *k == 0x7f ? QString() : QString(QChar(*k));
            CWnd* focus = CWnd::FromHandle(::GetFocus());
            ASSERT_NE(focus, nullptr);
            QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
            QApplication::sendEvent(focus->GetClientWidget(), &down);
            QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
            QApplication::sendEvent(focus->GetClientWidget(), &up);
        }
    }

    std::unique_ptr<CountingData> data;
    std::vector<U16> boxes;

private:
    MessageBoxHook m_oldBox;
};
