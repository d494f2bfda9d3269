// Repaints a 1920 x 1080 grid window over a 1,000,000-row model at row 0 and at row 999,950,
// and a QTableView of the same data and size at the same rows, and prints milliseconds per
// frame of each: the grid should cost the same at both rows and no more than the table view.
#include <QAbstractTableModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QTableView>
#include <cstdio>
#include <cstdlib>

#include "grid/CGridCtrl.h"
#include "platform/base/wformat.h"
#include "platform/window/window.h"

namespace {

const int kRows = 1000000, kCols = 12, kFrames = 40;

// The cell text of both models, of one length on every row (so that both positions draw the
// same): row and column as a short text, every fourth column a number.
void CellText(int row, int col, WCHAR* out, int size) {
    if (col % 4 == 3)
        swprintf_s(out, size_t(size), u"%09d", row * 7 + col);
    else
        swprintf_s(out, size_t(size), u"r%07d c%02d データ", row, col);
}

class MillionRows : public CGridData {
public:
    int GetColCount() override { return kCols; }
    int GetRowCount() override { return kRows; }
    const WCHAR* GetCellText(int row, int col) override {
        WCHAR* slot = m_ring[m_next++ % 64];
        CellText(row, col, slot, 64);
        return slot;
    }
    int IsTextCell(int, int col) override { return col % 4 == 3 ? 0 : 1; }
    const WCHAR* GetColName(int col) override {
        swprintf_s(m_name, 32, u"column%d", col);
        return m_name;
    }
    int GetRowHeaderWidth() override { return 7; }

private:
    WCHAR m_ring[64][64] = {};
    unsigned m_next = 0;
    WCHAR m_name[32] = {};
};

class MillionRowsQt : public QAbstractTableModel {
public:
    int rowCount(const QModelIndex&) const override { return kRows; }
    int columnCount(const QModelIndex&) const override { return kCols; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::TextAlignmentRole && index.column() % 4 == 3)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (role != Qt::DisplayRole)
            return {};
        WCHAR text[64];
        CellText(index.row(), index.column(), text, 64);
        return QString::fromUtf16(text);
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (role != Qt::DisplayRole)
            return {};
        return o == Qt::Horizontal ? QString("column%1").arg(section) : QString::number(section + 1);
    }
};

double GridFrame(CGridCtrl& grid) {
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < kFrames; i++) {
        grid.Invalidate(FALSE);
        grid.UpdateWindow();
    }
    return double(t.nsecsElapsed()) / 1e6 / kFrames;
}

double TableFrame(QTableView& view) {
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < kFrames; i++)
        view.viewport()->repaint();
    return double(t.nsecsElapsed()) / 1e6 / kFrames;
}

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);

    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"QvBenchParent";
    AfxRegisterClass(&wc);
    CWnd parent;
    parent.CreateEx(0, u"QvBenchParent", u"", WS_VISIBLE, CRect(0, 0, 1920, 1080), nullptr, 0);
    MillionRows model;
    CGridCtrl grid;
    grid.SetGridStyle(0x2080B, FALSE);
    grid.Create(nullptr, u"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL,
                CRect(0, 0, 1920, 1080), &parent, 1);
    grid.SetGridData(&model);
    for (int i = 0; i < 5; i++)
        app.processEvents();
    GridFrame(grid); // warm the width cache
    double gridTop = GridFrame(grid);
    grid.ScrollBy(0, 999950, FALSE);
    double gridBottom = GridFrame(grid);
    int bottomRow = grid.GetScrollPosition(SB_VERT);

    MillionRowsQt qtModel;
    QTableView view;
    view.setModel(&qtModel);
    view.verticalHeader()->setDefaultSectionSize(grid.GetRowHeight());
    view.horizontalHeader()->setDefaultSectionSize(100);
    view.resize(1920, 1080);
    view.show();
    for (int i = 0; i < 5; i++)
        app.processEvents();
    TableFrame(view);
    double tableTop = TableFrame(view);
    view.scrollTo(qtModel.index(999950, 0), QAbstractItemView::PositionAtTop);
    app.processEvents();
    double tableBottom = TableFrame(view);

    std::printf("grid       row 0: %7.2f ms/frame   row %d: %7.2f ms/frame   (bottom/top %.2f)\n",
                gridTop, bottomRow, gridBottom, gridBottom / gridTop);
    std::printf("QTableView row 0: %7.2f ms/frame   row 999950: %7.2f ms/frame\n", tableTop,
                tableBottom);
    std::printf("grid / QTableView: %.2f at the top, %.2f at the bottom\n", gridTop / tableTop,
                gridBottom / tableBottom);
    return 0;
}
