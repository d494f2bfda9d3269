// The edit window tests' fixture: a parent that records notifications, a text and one pane.
#pragma once

#include <QCoreApplication>
#include <QImage>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "editctrl/CEditCtrl.h"
#include "platform/window/qt/QvKeys.h"
#include "platform/window/qt/QvWndData.h"
#include "platform/window/seams.h"
#include "platform/window/window.h"

// A plain parent window that keeps every ECN_ notification it gets.
class NotifyParent : public CWnd {
public:
    struct Note {
        UINT code;
        WPARAM wp;
        LPARAM lp;
    };
    std::vector<Note> notes;
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
        // The notification code is the message number itself. The range test relies on the codes
        // lying between these two ends, so a code outside them would go unrecorded.
        if (msg >= ECN_WORDDBLCLK && msg <= ECN_SELCLEARED)
            notes.push_back({msg, wp, lp});
        // Recorded messages are still passed on, so recording does not change how the parent
        // answers.
        return CWnd::WindowProc(msg, wp, lp);
    }
    int Count(UINT code) const {
        int n = 0;
        for (const Note& note : notes)
            n += note.code == code ? 1 : 0;
        return n;
    }
};

// Several passes let events posted while others are handled be delivered too. The fixed count
// keeps the wait bounded.
inline void PumpEvents() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

class EditWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSW wc{};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = u"QvEditTestParent";
        AfxRegisterClass(&wc);
        ASSERT_TRUE(parent.CreateEx(0, u"QvEditTestParent", u"", WS_VISIBLE, CRect(0, 0, 640, 480),
                                    nullptr, 0));
        // Stands in for the modal box, which would otherwise wait for a user. Each box is kept as
        // "text|caption", and boxAnswer is read when the box appears, so a test may change it
        // midway.
        m_oldBox =
            SetMessageBoxHook([this](HWND, const CString& text, const CString& caption, UINT) {
                boxes.push_back(text.str() + u"|" + caption.str());
                return boxAnswer;
            });
    }
    // The hook captures this fixture, so it must be gone before the fixture is. The tracked
    // modifiers outlive a test and are reset for the next one.
    void TearDown() override {
        SetMessageBoxHook(m_oldBox);
        qvkeys::TrackModifiers(Qt::NoModifier);
    }

    // Loads the text (LF between lines), attaches it and creates the pane with a 16-pixel
    // monospaced font: 8 pixels per half-width character.
    void Make(const std::u16string& text, UINT style = 0, int width = 400, int height = 200,
              DWORD ws = WS_VSCROLL | WS_HSCROLL) {
        data.SetUndoLevels(1000);
        data.SetLineFeedType(LINE_FEED_LF);
        // Tests write "\n", but the text is loaded with "\r" between lines: "ab\ncd" goes in as
        // "ab\rcd".
        std::u16string crText;
        for (char16_t c : text)
            crText += c == u'\n' ? u'\r' : c;
        data.SetAllText(crText.c_str());
        // Loading must not be undoable, so that an Undo in a test reaches only the test's own
        // edits.
        data.ClearUndo();
        data.MoveCursorTo(0, 0);
        edit.SetEditData(&data);
        ASSERT_TRUE(
            edit.Create(WS_CHILD | WS_VISIBLE | ws, CRect(0, 0, width, height), &parent, 1));
        LOGFONTW lf{};
        lf.lfHeight = -16;
        lf.lfWeight = FW_NORMAL;
        lf.lfCharSet = SHIFTJIS_CHARSET;
        lf.lfPitchAndFamily = FIXED_PITCH;
        std::u16string face = u"ＭＳ ゴシック";
        // No terminator is copied; the zeroed structure supplies it.
        face.copy(lf.lfFaceName, face.size());
        edit.SetFont(&lf);
        edit.SetEditStyle(style, 0);
        edit.ResetLayout(FALSE);
        // Cleared last, so notifications sent during the setup are not counted.
        parent.notes.clear();
    }

    // Reverses the conversion in Make: lines are joined with "\n", and an empty last line shows as
    // a trailing "\n".
    std::u16string Text() const {
        std::u16string s;
        for (int i = 0; i < data.GetLineCount(); i++) {
            if (i)
                s += u'\n';
            s.append(data.GetLineText(i), size_t(data.GetLineLength(i)));
        }
        return s;
    }
    std::u16string Selected() {
        CEditDispData& d = data.GetDispData();
        if (!edit.HasSelection())
            return u"";
        // The size is in bytes, hence the halving to get units. The buffer is then cut at its
        // first terminator.
        int bytes = data.GetRangeSize(d.m_selStart, d.m_selEnd);
        std::u16string s(size_t(bytes / 2), u'\0');
        data.CopyRange(d.m_selStart, d.m_selEnd, s.data());
        s.resize(std::char_traits<char16_t>::length(s.c_str()));
        return s;
    }
    // WM_KEYDOWN carries no modifier state, so it is set around the call. SendMessage returns only
    // after the key is handled, so the reset cannot come too early.
    void Key(UINT vk, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        qvkeys::TrackModifiers(mods);
        edit.SendMessage(WM_KEYDOWN, vk, 0);
        qvkeys::TrackModifiers(Qt::NoModifier);
    }
    void Char(UINT ch, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        qvkeys::TrackModifiers(mods);
        edit.SendMessage(WM_CHAR, ch, 0);
        qvkeys::TrackModifiers(Qt::NoModifier);
    }
    void Type(const std::u16string& s) {
        // Enter arrives as "\r" in WM_CHAR, so "\n" is sent as that.
        for (char16_t c : s)
            Char(c == u'\n' ? u'\r' : c);
    }
    // The client point of a position (the middle of its cell's left half).
    CPoint PointOf(int column, int line) {
        CPoint p = edit.PosToPoint({column, line}, FALSE);
        // Two pixels into an 8-pixel cell stays in its left half, so a click picks this column and
        // not the next one.
        return CPoint(p.x + 2, p.y + edit.GetRowHeight() / 2);
    }
    void Mouse(UINT msg, CPoint p, UINT flags = 0) {
        edit.SendMessage(msg, flags, MAKELPARAM(p.x, p.y));
    }
    void Select(EditPos anchor, EditPos cursor) { edit.SelectRange(anchor, cursor, FALSE); }
    EditPos Cursor() const { return data.GetCursor(); }

    COLORREF Probe(int x, int y) {
        // The pane is repainted at once before its surface is read, otherwise the pixel could be
        // from an older state. A missing surface or a point outside it gives CLR_INVALID.
        PumpEvents();
        edit.Invalidate(FALSE);
        edit.UpdateWindow();
        const QImage* img = qvwnd::SurfaceImage(&edit);
        if (!img || !img->rect().contains(x, y))
            return CLR_INVALID;
        QRgb px = img->pixel(x, y);
        return RGB(qRed(px), qGreen(px), qBlue(px));
    }

    // The order matters: members are destroyed from last to first, so edit goes before the data
    // and the parent it was given.
    NotifyParent parent;
    CEditData data;
    CEditCtrl edit;
    std::vector<std::u16string> boxes;
    int boxAnswer = IDOK;

private:
    MessageBoxHook m_oldBox;
};
