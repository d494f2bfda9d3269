// Timings of the grid's in-place editor over one long cell: opening the editor on the cell,
// keystrokes typed at the end and in the middle of its text, and committing it. The cell is
// one line of 100,000 units, or 2,000 lines of 50 units; the figures compare with the edit
// window's own typing timing (editctrl_window_bench) over a text of about 1 MB.
#include <QApplication>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "editctrl/CEditCtrl.h"
#include "editctrl/CEditData.h"
#include "grid/CGridCtrl.h"
#include "platform/window/window.h"

namespace {

double Ms(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since)
        .count();
}

// One editable column of three rows; row 1 holds the long text.
class LongCellData : public CGridData {
public:
    // EnsureColWidths is called here and not left to the base constructor, because virtual calls
    // reach this class's overrides only once the base part is built.
    explicit LongCellData(std::u16string text) {
        m_texts[1] = std::move(text);
        EnsureColWidths();
    }
    int GetColCount() override { return 1; }
    int GetRowCount() override { return 3; }
    // The pointer is into the stored string and holds until SetCellText assigns that row again.
    const WCHAR* GetCellText(int row, int) override {
        return row >= 0 && row < 3 ? m_texts[row].c_str() : u"";
    }
    int IsEditable() override { return 1; }
    int IsCellEditable(int, int) override { return 1; }
    int GetMaxTextLen(int, int) override { return INT_MAX; }
    // Copies exactly len units, so the text need not be terminated there. The row is not checked
    // and must be 0 to 2.
    int SetCellText(int row, int, const WCHAR* text, int len) override {
        m_texts[row].assign(text, size_t(len));
        return 0;
    }
    std::u16string m_texts[3];
};

// Runs the whole sequence on one cell: attach, open, type, commit, destroy. The typing steps build
// on each other, so their order affects the text length each one meets. data is declared before
// grid and so outlives it.
void Run(CWnd& parent, const char* name, std::u16string text) {
    LongCellData data(std::move(text));
    CGridCtrl grid;
    grid.SetGridStyle(GCS_COLHEADER | GCS_ROWHEADER, FALSE);
    grid.Create(nullptr, u"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL,
                CRect(0, 0, 800, 600), &parent, 1);
    grid.SetGridData(&data);
    data.SetColWidth(0, 600);
    // The point is column, then row: this selects row 1, the one with the long text.
    grid.MoveCursor(CPoint(0, 1), TRUE, FALSE);
    for (int i = 0; i < 5; i++)
        QCoreApplication::processEvents();

    auto t0 = std::chrono::steady_clock::now();
    grid.StartEditing(FALSE, TRUE);
    // Inside the timing, so events queued by opening the editor count towards its cost.
    for (int i = 0; i < 5; i++)
        QCoreApplication::processEvents();
    std::printf("%s: open the editor on the cell: %.1f ms\n", name, Ms(t0));
    CEditCtrl* editor = grid.GetEditor();
    CEditData* d = editor->GetEditData();

    const int keys = 1000;
    int last = d->GetLineCount() - 1;
    d->MoveCursorTo(last, d->GetLineLength(last));
    t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < keys; i++)
        editor->SendMessage(WM_CHAR, u'a' + i % 26, 0);
    std::printf("%s: %d characters typed at the end: %.3f ms each\n", name, keys, Ms(t0) / keys);

    d->MoveCursorTo(last / 2, d->GetLineLength(last / 2) / 2);
    t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < keys; i++)
        editor->SendMessage(WM_CHAR, u'a' + i % 26, 0);
    std::printf("%s: %d characters typed in the middle: %.3f ms each\n", name, keys,
                Ms(t0) / keys);

    t0 = std::chrono::steady_clock::now();
    // A tenth of the keys, since each one also forces a paint; the division below uses the same
    // count. Typing goes on from the middle position.
    for (int i = 0; i < keys / 10; i++) {
        editor->SendMessage(WM_CHAR, u'a' + i % 26, 0);
        editor->UpdateWindow();
    }
    std::printf("%s: %d characters typed with a repaint each: %.3f ms each\n", name, keys / 10,
                Ms(t0) / (keys / 10));

    // The size printed is that of the stored cell, so it shows whether the edit arrived: 100,000
    // units on one line become 102,100 after 1,000 + 1,000 + 100 keys.
    t0 = std::chrono::steady_clock::now();
    grid.EndEditing();
    std::printf("%s: commit (%zu units): %.1f ms\n", name, data.m_texts[1].size(), Ms(t0));
    grid.SetGridData(&data); // stays attached until the window goes
    grid.DestroyWindow();
}

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const int units = argc > 1 ? std::atoi(argv[1]) : 100000;
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"QvBenchParent";
    AfxRegisterClass(&wc);
    // Both runs share this parent. Each destroys its grid before returning, so child id 1 is free
    // again for the second.
    CWnd parent;
    parent.CreateEx(0, u"QvBenchParent", u"", WS_VISIBLE, CRect(0, 0, 800, 600), nullptr, 0);

    std::u16string oneLine;
    for (int i = 0; int(oneLine.size()) < units; i++)
        oneLine += std::u16string(1, char16_t(u'a' + i % 26));
    Run(parent, "one line", oneLine);

    std::u16string lines;
    // A line is 5 + 43 units and a two-unit break, 50 in all, so 100,000 units make 2,000 lines.
    // Other sizes round up to a whole line: 120 gives 150.
    for (int i = 0; int(lines.size()) < units; i++)
        lines += u"line " + std::u16string(43, char16_t(u'a' + i % 26)) + u"\r\n";
    Run(parent, "50-unit lines", lines);
    return 0;
}
