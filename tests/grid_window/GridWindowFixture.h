// The grid window tests' fixture: a table model, a parent that records notifications, one grid.
#pragma once

#include <QCoreApplication>
#include <QImage>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "grid/CGridCtrl.h"
#include "platform/window/qt/QvKeys.h"
#include "platform/window/qt/QvWndData.h"
#include "platform/window/window.h"

using U16 = std::u16string;

// A table of texts; cells listed in nulls are NULL, columns listed in numeric read as numbers.
class TableModel : public CGridData {
public:
    // Column names use only the last digit of the index, so they repeat after ten columns: column
    // 12 is named c2, just like column 2.
    TableModel(int rows, int cols) : m_rows(rows), m_cols(cols) {
        for (int c = 0; c < cols; c++)
            m_names.push_back(u"c" + U16(1, char16_t(u'0' + c % 10)));
        EnsureColWidths();
    }
    int GetColCount() override { return m_cols; }
    int GetRowCount() override { return m_rows; }
    // The pointer leads into the stored string, so it holds only until that cell's text is set
    // again. A cell without an entry reads as empty text, and m_nulls is not consulted here.
    const WCHAR* GetCellText(int row, int col) override {
        auto it = m_texts.find({row, col});
        return it == m_texts.end() ? u"" : it->second.c_str();
    }
    int IsNull(int row, int col) override { return m_nulls.count({row, col}) ? 1 : 0; }
    // An index outside the columns yields an empty name, so m_names is never read out of range.
    const WCHAR* GetColName(int col) override {
        return col >= 0 && col < m_cols ? m_names[size_t(col)].c_str() : u"";
    }
    int IsTextCell(int, int col) override { return m_numeric.count(col) ? 0 : 1; }
    int IsEditable() override { return m_editable; }
    // A row in m_readOnly refuses edits even while the model as a whole is editable.
    int IsCellEditable(int row, int) override { return m_editable && !m_readOnly.count(row); }
    int IsRowInserted(int row) override { return m_inserted.count(row) ? 1 : 0; }
    int IsRowDeleted(int row) override { return m_deleted.count(row) ? 1 : 0; }
    int IsCellModified(int row, int col) override { return m_modified.count({row, col}) ? 1 : 0; }
    int IsCellUnfilled(int row, int col) override { return m_unfilled.count({row, col}) ? 1 : 0; }
    // The length is taken from len, not from a terminator. m_nulls and m_modified are left as they
    // are, so a test that needs those states sets them itself.
    int SetCellText(int row, int col, const WCHAR* text, int len) override {
        m_texts[{row, col}] = U16(text, size_t(len));
        return 0;
    }
    void Set(int row, int col, const U16& text) { m_texts[{row, col}] = text; }

    int m_rows, m_cols;
    // Starts at 0, so a test of editing must switch it on first.
    int m_editable = 0;
    std::map<std::pair<int, int>, U16> m_texts;
    std::set<std::pair<int, int>> m_nulls;
    // Row and cell states, read while the model is editable.
    std::set<int> m_inserted, m_deleted, m_readOnly;
    std::set<std::pair<int, int>> m_modified, m_unfilled;
    std::set<int> m_numeric;
    std::vector<U16> m_names;
};

// A plain parent window that keeps every GCN_ notification it gets.
class GridParent : public CWnd {
public:
    struct Note {
        UINT code;
        WPARAM wp;
        LPARAM lp;
    };
    std::vector<Note> notes;
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
        // The range check relies on the GCN_ codes lying together between these two. Recorded
        // messages still go on to CWnd.
        if (msg >= GCN_CURSORMOVED && msg <= GCN_DBLCLK)
            notes.push_back({msg, wp, lp});
        return CWnd::WindowProc(msg, wp, lp);
    }
    int Count(UINT code) const {
        int n = 0;
        for (const Note& note : notes)
            n += note.code == code ? 1 : 0;
        return n;
    }
};

inline void PumpEvents() {
    // Handling one event may post another, so several rounds are run; the fixed number ends the
    // loop even if events keep coming.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// The monospaced Japanese font of the tests: 16 pixels, 8 pixels per half-width character.
inline void SetTestFont(CGridCtrl& grid) {
    // Zeroing the structure also terminates the face name, because copy() below writes the
    // characters without a terminator.
    LOGFONTW lf{};
    // A negative height asks for the character height, without the internal leading a positive one
    // would include.
    lf.lfHeight = -16;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    lf.lfPitchAndFamily = FIXED_PITCH;
    U16 face = u"ＭＳ ゴシック";
    face.copy(lf.lfFaceName, face.size());
    CFont font;
    font.CreateFontIndirect(&lf);
    grid.SetFont(&font);
}

inline COLORREF ProbeWnd(CWnd& wnd, int x, int y) {
    // Only invalid areas are painted here, so a caller that wants a fresh picture invalidates the
    // window first, as Probe does.
    wnd.UpdateWindow();
    const QImage* img = qvwnd::SurfaceImage(&wnd);
    // CLR_INVALID has bits set above the three colour bytes, so it can't be mistaken for a real
    // RGB value.
    if (!img || !img->rect().contains(x, y))
        return CLR_INVALID;
    // The two formats order their channels differently: the pixel 0xFF2F5FA8 becomes the COLORREF
    // 0x00A85F2F.
    QRgb px = img->pixel(x, y);
    return RGB(qRed(px), qGreen(px), qBlue(px));
}

// A test calls Make first, sends input through Key, SysKey or Mouse, and then reads the outcome
// from the model, the parent's notes or the pixels.
class GridWindowTest : public ::testing::Test {
protected:
    static constexpr DWORD kStyle = GCS_COLHEADER | GCS_ROWHEADER | GCS_ROWHEADERSELECT;

    void SetUp() override {
        WNDCLASSW wc{};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = u"QvGridTestParent";
        AfxRegisterClass(&wc);
        ASSERT_TRUE(parent.CreateEx(0, u"QvGridTestParent", u"", WS_VISIBLE, CRect(0, 0, 800, 600),
                                    nullptr, 0));
    }
    // Modifier state lives outside the fixture, so it is cleared here to keep one test's keys from
    // reaching the next.
    void TearDown() override { qvkeys::TrackModifiers(Qt::NoModifier); }

    // Creates the grid over the model: columns 80 pixels wide unless given.
    void Make(int rows, int cols, DWORD style = kStyle, int width = 600, int height = 400,
              int colWidth = 80) {
        model = std::make_unique<TableModel>(rows, cols);
        for (int c = 0; c < cols; c++)
            model->SetColWidth(c, colWidth);
        grid.SetGridStyle(style, FALSE);
        // A failed ASSERT returns from Make only; the calling test runs on.
        ASSERT_TRUE(grid.Create(nullptr, u"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL,
                                CRect(0, 0, width, height), &parent, 1));
        SetTestFont(grid);
        grid.SetGridData(model.get());
        PumpEvents(); // the window is exposed
        // Creation and attaching the data may already notify the parent. Clearing leaves only what
        // the test itself causes.
        parent.notes.clear();
    }
    void Key(UINT vk, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        // The key message carries no Shift or Ctrl state, so it is set beside it. SendMessage
        // returns after the handling, which makes the reset below safe to do at once.
        qvkeys::TrackModifiers(mods);
        grid.SendMessage(WM_KEYDOWN, vk, 0);
        qvkeys::TrackModifiers(Qt::NoModifier);
    }
    void SysKey(UINT vk) {
        // Windows delivers keys pressed with Alt as WM_SYSKEYDOWN, hence the separate helper.
        qvkeys::TrackModifiers(Qt::AltModifier);
        grid.SendMessage(WM_SYSKEYDOWN, vk, 0);
        qvkeys::TrackModifiers(Qt::NoModifier);
    }
    void Mouse(UINT msg, CPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        qvkeys::TrackModifiers(mods);
        // Messages other than button-up count as sent with the left button held, so a WM_MOUSEMOVE
        // acts as a drag. Ctrl reaches the grid only through the tracked modifiers, not through
        // these flags.
        UINT flags = msg == WM_LBUTTONUP ? 0 : MK_LBUTTON;
        if (mods & Qt::ShiftModifier)
            flags |= MK_SHIFT;
        grid.SendMessage(msg, flags, MAKELPARAM(p.x, p.y));
        qvkeys::TrackModifiers(Qt::NoModifier);
    }
    // The middle of a cell on screen.
    CPoint CellPoint(int col, int row) {
        CRect r;
        // The grid takes the column first, the reverse of the model's methods.
        grid.GetCellRect(col, row, &r);
        return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    CPoint Cursor() const { return CPoint(model->m_cursorCol, model->m_cursorRow); }
    CRect Selection() const {
        // The rectangle holds cell indexes, not pixels. No selection gives -1 throughout, since
        // all zeros would mean the cell at row 0, column 0.
        if (!model->HasRangeSelection())
            return CRect(-1, -1, -1, -1);
        return CRect(model->m_selCol1, model->m_selRow1, model->m_selCol2, model->m_selRow2);
    }
    COLORREF Probe(int x, int y) {
        grid.Invalidate(FALSE);
        return ProbeWnd(grid, x, y);
    }
    COLORREF Color(int index) const { return model->GetDispData()->color[index]; }

    // Members are destroyed in reverse order: the grid goes first, then the model, and the parent
    // last.
    GridParent parent;
    std::unique_ptr<TableModel> model; // outlives the window, which detaches from it
    CGridCtrl grid;
};
