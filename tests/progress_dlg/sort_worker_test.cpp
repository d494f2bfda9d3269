// The sort of a large table under the progress dialog: the window's loop runs meanwhile, the
// order is the sort's, and the Cancel question stops it with no row moved.
#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "grid/CEditableGridData.h"
#include "platform/base/threads.h"
#include "platform/window/seams.h"
#include "tableedit/sort_worker.h"

namespace {

// One text column; while the gate is closed, the sort's first look at the model waits, so the
// test can act while the worker is known to be inside the sort.
class GatedModel : public CEditableGridData {
public:
    explicit GatedModel(int rows) {
        for (int i = 0; i < rows; i++) {
            std::string digits = std::to_string((i * 7919LL) % 100003);
            m_texts.push_back(u"k" + std::u16string(digits.begin(), digits.end()));
        }
        EXPECT_EQ(InitData(rows, 1), 0);
    }
    int GetColCount() override { return 1; }
    int GetKeyColumnCount() override { return 0; }
    const WCHAR* GetOrgText(int row, int) override {
        int data = GetDataRow(row);
        return data < 0 ? u"" : m_texts[size_t(data)].c_str();
    }
    int IsTextCell(int, int) override {
        m_reached = true;
        QElapsedTimer clock;
        clock.start();
        while (!m_open && clock.elapsed() < 10000)
            Sleep(1);
        return 1;
    }
    std::vector<std::u16string> m_texts;
    std::atomic<bool> m_reached{false};
    std::atomic<bool> m_open{false};
};

void SpinUntil(const std::function<bool()>& done, int ms = 10000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        Sleep(1);
    }
}

// The progress dialog on the screen, or none.
QWidget* ShownProgressDialog() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == QString::fromUtf8("実行中"))
            return w;
    return nullptr;
}

std::vector<std::u16string> FirstTexts(CGridData& m, int count) {
    std::vector<std::u16string> out;
    for (int r = 0; r < count; r++)
        out.push_back(m.GetCellText(r, 0));
    return out;
}

TEST(SortWorker, LargeSortRunsUnderTheDialogWhileTheWindowLoopRuns) {
    GatedModel m(150000);
    int key = 0, dir = -1;
    std::vector<int> expect;
    m.m_open = true;
    ASSERT_TRUE(m.ComputeSortOrder(&key, &dir, 1, m.GetRowCount(), expect));
    m.m_open = false;
    bool dialogShown = false;
    QObject guard; // the step below belongs to this test alone
    QTimer::singleShot(1, &guard, [&] {
        SpinUntil([&] { return m.m_reached.load(); });
        // the dialog shows once the sort has run for its delay
        SpinUntil([&] { return ShownProgressDialog() != nullptr; });
        dialogShown = ShownProgressDialog() != nullptr;
        m.m_open = true;
    });
    std::vector<int> order;
    EXPECT_EQ(RunSortWorker(nullptr, &m, &key, &dir, 1, &order), RC_OK);
    EXPECT_TRUE(dialogShown) << "the progress dialog stood while the worker sorted";
    EXPECT_EQ(order, expect);
    m.SortInOrder(order);
    EXPECT_EQ(m.GetCellText(0, 0), m.m_texts[size_t(expect[0])]);
    EXPECT_TRUE(m.IsModified());
}

TEST(SortWorker, CancelStopsTheSortAndNoRowMoves) {
    GatedModel m(150000);
    std::vector<std::u16string> before = FirstTexts(m, 5);
    std::vector<CString> asked;
    MessageBoxHook old = SetMessageBoxHook([&](HWND, const CString& text, const CString&, UINT) {
        asked.push_back(text);
        return IDYES;
    });
    QObject guard;
    // A timer, not a zero-time single shot: that one arrives as a posted event, and while it
    // runs, the worker's message to the dialog (posted too) waits for it to end.
    bool insideTheSort = false;
    QTimer::singleShot(1, &guard, [&] {
        SpinUntil([&] { return m.m_reached.load(); });
        insideTheSort = m.m_reached.load();
        SpinUntil([&] { return ShownProgressDialog() != nullptr; });
        QWidget* dlg = ShownProgressDialog();
        if (QAbstractButton* cancel = dlg ? dlg->findChild<QAbstractButton*>() : nullptr)
            QTest::mouseClick(cancel, Qt::LeftButton);
        m.m_open = true;
    });
    int key = 0, dir = 1;
    std::vector<int> order;
    EXPECT_EQ(RunSortWorker(nullptr, &m, &key, &dir, 1, &order), RC_CANCELLED);
    SetMessageBoxHook(old);
    EXPECT_TRUE(insideTheSort) << "the cancel came before the worker reached the sort";
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], CString(u"キャンセルしますか"));
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(FirstTexts(m, 5), before);
    EXPECT_FALSE(m.IsModified());
}

} // namespace
