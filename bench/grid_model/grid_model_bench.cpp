// Timings of the editable grid model on 1,000,000 rows of 6 columns: sort against std::stable_sort
// of the same keys, regular-expression filter, undo memory of a sort, whole-column statistics.
//
// Usage: grid_model_bench [rows]   (a timing program, not run by the tests)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "grid/CEditableGridData.h"
#include "grid/CGridData_Filter.h"
#include "platform/base/wformat.h"
#include "platform/base/wstr.h"
#include "textutil/CUndoHistory.h"

namespace {

const int kCols = 6;

// Fetched cells as terminated texts in one buffer.
class BenchData : public CEditableGridData {
public:
    // The seed is fixed, so each model built with the same row count in a run holds the same
    // cells, and the sort cases and the filter work on equal data.
    explicit BenchData(int rows) {
        std::mt19937 rng(12345);
        const char16_t* words[] = {u"東京",  u"大阪",   u"alpha", u"beta",  u"gamma",
                                   u"delta", u"名古屋", u"札幌",  u"omega", u"kappa"};
        m_offsets.reserve(size_t(rows) * kCols);
        for (int r = 0; r < rows; r++) {
            for (int c = 0; c < kCols; c++) {
                // The offset is taken before the text is appended. Offsets are stored, not
                // pointers, because m_text reallocates as it grows. With row 0 starting "1",
                // column 0 is at 0 and column 1 at 2, after the digit and its terminator.
                m_offsets.push_back(uint32_t(m_text.size()));
                std::u16string cell;
                switch (c) {
                case 0:
                    cell = FormatString(u"%d", r + 1);
                    break;
                case 1:
                    cell = words[rng() % 10] + FormatString(u"%06u", unsigned(rng() % 1000000));
                    break;
                case 2:
                    // The cast to int comes before the subtraction; in unsigned arithmetic the
                    // lower half would wrap to huge values. The range is -1000000 to 1000000.
                    cell = FormatString(u"%d", int(rng() % 2000001) - 1000000);
                    break;
                case 3:
                    cell = FormatString(u"%.2f", double(rng() % 10000000) / 100.0);
                    break;
                case 4:
                    // Only 50,000 different texts, so a large table has many equal values in this
                    // column.
                    cell = FormatString(u"row %d note", int(rng() % 50000));
                    break;
                default:
                    cell = words[rng() % 10];
                    break;
                }
                m_text.append(cell);
                m_text.push_back(0);
            }
        }
        m_canInsertRows = m_canDeleteRows = 1;
        if (InitData(rows, kCols) != 0) {
            std::fprintf(stderr, "no memory for %d rows\n", rows);
            std::exit(1);
        }
    }
    int GetColCount() override { return kCols; }
    const WCHAR* GetColName(int) override { return u"c"; }
    // Columns 2 and 3 are the numeric ones. The numeric flag passed to SortCase has to agree with
    // this, or the baseline would sort by another kind of key than the model.
    int IsTextCell(int, int col) override { return (col == 2 || col == 3) ? 0 : 1; }
    // Takes a row as the model currently orders it and maps it to the fetched row; a negative
    // result or a bad column gives an empty text. The pointer stays valid because m_text does not
    // change after construction.
    const WCHAR* GetOrgText(int row, int col) override {
        int data = GetDataRow(row);
        if (data < 0 || col < 0 || col >= kCols)
            return u"";
        return m_text.data() + m_offsets[size_t(data) * kCols + size_t(col)];
    }
    int GetKeyColumnCount() override { return 0; }
    // Skips the row mapping, so it reads fetched order even while the model is sorted. There is no
    // range check: dataRow must be below the row count and col below kCols. Row 2, column 3 is
    // entry 2 * 6 + 3 = 15.
    const WCHAR* FetchedText(int dataRow, int col) const {
        return m_text.data() + m_offsets[size_t(dataRow) * kCols + size_t(col)];
    }

private:
    std::u16string m_text;
    std::vector<uint32_t> m_offsets;
};

double Ms(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since)
        .count();
}

// std::stable_sort of the same keys as the model sorts, read the same way (texts as views,
// numbers parsed once), so the ratio shows what the model adds around the sort itself.
double BaselineSortMs(BenchData& data, int col, int rows, bool numeric) {
    // The clock starts before the keys are built, so reading and parsing the cells counts as part
    // of the baseline, not just the sort call.
    auto t0 = std::chrono::steady_clock::now();
    std::vector<int> order(static_cast<size_t>(rows));
    std::iota(order.begin(), order.end(), 0);
    if (numeric) {
        std::vector<long double> keys(static_cast<size_t>(rows));
        for (int r = 0; r < rows; r++)
            keys[size_t(r)] = wcstod(data.FetchedText(r, col), nullptr);
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return keys[size_t(a)] < keys[size_t(b)]; });
    } else {
        // The views point into the model's text buffer and copy nothing. They compare by code
        // unit, with no locale rules.
        std::vector<std::u16string_view> keys(static_cast<size_t>(rows));
        for (int r = 0; r < rows; r++)
            keys[size_t(r)] = data.FetchedText(r, col);
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return keys[size_t(a)] < keys[size_t(b)]; });
    }
    return Ms(t0);
}

// Works on its own copy, so the caller's round order is kept. Needs at least one value. An odd
// count gives the middle one (index 2 of 5), an even count the mean of the two middle ones.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The sort as the view runs a large one: the order computed with a cancel word (as the sort
// worker does), then put in place as one undo step. Five rounds, taking turns with the baseline;
// each round's sort is undone before the next.
void SortCase(const char* name, int col, int rows, bool numeric) {
    BenchData data(rows);
    int dir = 1;
    std::vector<double> model, base, ratios;
    size_t undoBytes = 0;
    double undoMs = 0;
    for (int round = 0; round < 5; round++) {
        // Nothing here sets the cancel word after this, so the computation is not interrupted. A
        // new word and an empty order are used in each round.
        GridCancelWord running{0};
        std::vector<int> order;
        auto t0 = std::chrono::steady_clock::now();
        // The column and direction are passed as arrays of length 1, hence the addresses.
        data.GetSortModel()->ComputeSortOrder(&col, &dir, 1, data.GetRowCount(), order, &running);
        data.SortInOrder(order);
        model.push_back(Ms(t0));
        // The model is still sorted at this point, but the baseline reads through FetchedText and
        // so starts from the unsorted rows too. Each ratio pairs two timings of the same round,
        // which keeps a slow spell of the machine from hitting only one side.
        base.push_back(BaselineSortMs(data, col, rows, numeric));
        ratios.push_back(model.back() / base.back());
        CUndoHistory* h = data.GetUndoHistory();
        // Has to be measured before Undo, while the sort is still the current step. The sum takes
        // each record's struct plus its text capacity, not the length in use.
        undoBytes = 0;
        for (CUndoRecord* r = h->SlotRecord(h->CurrentSlot()); r; r = r->m_next)
            undoBytes += sizeof(CUndoRecord) + r->m_textCap;
        t0 = std::chrono::steady_clock::now();
        data.Undo();
        // Overwritten in each round, so the printed undo time is that of the last round, unlike
        // the medians above it.
        undoMs = Ms(t0);
    }
    std::printf("sort by %-8s %9.1f ms   std::stable_sort %8.1f ms   ratio %.2f (goal <= 2.5)   "
                "undo %.2f bytes/row   (medians of 5 rounds)\n",
                name, Median(model), Median(base), Median(ratios), double(undoBytes) / rows);
    std::printf("  undo of the sort %9.1f ms\n", undoMs);
}

} // namespace

int main(int argc, char** argv) {
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    std::printf("grid model, %d rows x %d columns\n", rows, kCols);
    SortCase("text", 1, rows, false);
    SortCase("number", 3, rows, true);

    // A new model, so the filter starts from unsorted rows and an undo history without the sorts.
    BenchData data(rows);
    CString error;
    int matched = 0;
    auto t0 = std::chrono::steady_clock::now();
    // Column 1 is a word and six digits. The pattern takes two of the ten words and numbers 000000
    // to 049999, one in twenty, so about 1% of the rows match: roughly 10,000 of a million.
    int failed = data.SetFilter(1, u"^(東京|alpha)0[0-4]", 1, 1, 1, &matched, &error, 1);
    std::printf("filter by a regular expression %9.1f ms   %d rows matched%s%s\n", Ms(t0), matched,
                failed ? "   failed: " : "", failed ? error.ToUtf8().c_str() : "");

    t0 = std::chrono::steady_clock::now();
    // The range is given as column, row, column, row, both ends included.
    CString sum = data.CalcSelectionStatistics(GRID_CALC_SUM, 3, 0, 3, rows - 1);
    double statMs = Ms(t0);
    std::printf("statistics over a whole column %9.1f ms (goal < 100)   %s\n", statMs,
                sum.ToUtf8().c_str());
    t0 = std::chrono::steady_clock::now();
    // Column 1 holds texts, so this maximum compares strings where the sum above adds numbers.
    CString max = data.CalcSelectionStatistics(GRID_CALC_MAX, 1, 0, 1, rows - 1);
    std::printf("text maximum over a whole column %7.1f ms   %s\n", Ms(t0), max.ToUtf8().c_str());
    return 0;
}
