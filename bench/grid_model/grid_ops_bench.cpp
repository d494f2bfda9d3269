// Timings of three operations of the table's own model (CEditablePgGridData over a fetched
// record held in memory, no server) on 1,000,000 rows of 6 columns: the status bar's statistics
// of a Select All, a filter by a regular expression, and the Delete key over a whole column and
// over the whole table (with its undo and the memory its undo step takes).
//
// Usage: grid_ops_bench [rows] [rounds] [stats|filter|delete]   (a timing program, not run by
// the tests; without the third argument it runs all three)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "grid/CGridData.h"
#include "grid/CGridData_Filter.h"
#include "pgclient/pg_client.h"
#include "platform/base/wformat.h"
#include "tableedit/CEditablePgGridData.h"
#include "textutil/CUndoHistory.h"

namespace {

const int kShown = 6; // the key column "id" follows them

struct ColumnSpec {
    const char16_t* name;
    unsigned type;
    int mod;
};
// int4, numeric(12,2), int8, text, varchar(40), float8; the key int4.
const ColumnSpec kColumns[] = {
    {u"n", 23, -1},      {u"amount", 1700, ((12 << 16) | 2) + 4},
    {u"big", 20, -1},    {u"city", 25, -1},
    {u"note", 1043, 44}, {u"ratio", 701, -1},
    {u"id", 23, -1},
};
const int kCols = int(sizeof(kColumns) / sizeof(kColumns[0]));

// A fetched record built in memory as the client layer lays it out: the NULL unit, the empty
// unit, the names, then the values, reached through 32-bit offsets. About one cell in 40 is NULL,
// one text in 50 is empty, the float column has a few NaN and Infinity texts.
struct MemoryRecord {
    PgDataset data, keys;
    std::u16string text;
    std::vector<unsigned> cells;
    std::vector<const WCHAR*> names;
    std::vector<PgColumnInfo> columns;
    std::u16string keyText;
    std::vector<unsigned> keyCells;
    std::vector<const WCHAR*> keyNames;
    std::vector<PgColumnInfo> keyColumns;

    explicit MemoryRecord(int rows) {
        std::mt19937 rng(12345);
        const char16_t* words[] = {u"東京",  u"大阪",   u"alpha", u"beta",  u"gamma",
                                   u"delta", u"名古屋", u"札幌",  u"omega", u"kappa"};
        text.push_back(0); // PG_DATASET_NULL_AT
        text.push_back(0); // PG_DATASET_EMPTY_AT
        std::vector<size_t> nameAt;
        for (const ColumnSpec& c : kColumns) {
            nameAt.push_back(text.size());
            text += c.name;
            text.push_back(0);
        }
        cells.reserve(size_t(rows) * kCols);
        text.reserve(size_t(rows) * 64);
        for (int r = 0; r < rows; r++) {
            for (int c = 0; c < kCols; c++) {
                if (c != 0 && c != kShown && rng() % 40 == 0) {
                    cells.push_back(PG_DATASET_NULL_AT);
                    continue;
                }
                std::u16string cell;
                switch (c) {
                case 0:
                case kShown:
                    cell = FormatString(u"%d", r + 1);
                    break;
                case 1:
                    cell =
                        FormatString(u"%.2f", double(int(rng() % 2000000001) - 1000000000) / 100.0);
                    break;
                case 2:
                    cell = FormatString(u"%lld", (long long)(rng()) * 4096 - 8000000000000LL);
                    break;
                case 3:
                    cell = rng() % 50 == 0 ? std::u16string()
                                           : words[rng() % 10] +
                                                 FormatString(u"%06u", unsigned(rng() % 1000000));
                    break;
                case 4:
                    cell = FormatString(u"row %d note", int(rng() % 50000));
                    break;
                default: {
                    unsigned k = rng() % 1000;
                    cell = k == 0   ? std::u16string(u"NaN")
                           : k == 1 ? std::u16string(u"Infinity")
                                    : FormatString(u"%.15g", double(rng()) / 7.0);
                    break;
                }
                }
                if (cell.empty()) { // every empty text shares one offset, as in a fetched record
                    cells.push_back(PG_DATASET_EMPTY_AT);
                    continue;
                }
                cells.push_back(unsigned(text.size()));
                text += cell;
                text.push_back(0);
            }
        }
        for (const ColumnSpec& c : kColumns)
            columns.push_back(PgColumnInfo{c.type, c.type == 20 ? 8 : 4, c.mod});
        for (size_t at : nameAt)
            names.push_back(text.data() + at);
        data.rows = rows;
        data.cols = kCols;
        data.cells = cells.data();
        data.col_names = names.data();
        data.columns = columns.data();
        data.text_buf = text.data();
        // The key record: one row naming the key column.
        keyText = std::u16string(1, u'\0') + u"attname" + u'\0' + u"id" + u'\0';
        keyCells = {9};
        keyNames = {keyText.data() + 1};
        keyColumns = {PgColumnInfo{19, 64, -1}};
        keys.rows = 1;
        keys.cols = 1;
        keys.cells = keyCells.data();
        keys.col_names = keyNames.data();
        keys.columns = keyColumns.data();
        keys.text_buf = keyText.data();
    }
    ~MemoryRecord() {
        // The record's arrays belong to the vectors above, not to pg_free_dataset.
        data = PgDataset();
        keys = PgDataset();
    }
};

double Ms(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since)
        .count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

size_t UndoStepBytes(CGridData& model) {
    CUndoHistory* h = model.GetUndoHistory();
    size_t bytes = 0;
    for (CUndoRecord* r = h->SlotRecord(h->CurrentSlot()); r; r = r->m_next)
        bytes += sizeof(CUndoRecord) + r->m_textCap;
    return bytes;
}

} // namespace

int main(int argc, char** argv) {
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    const char* only = argc > 3 ? argv[3] : nullptr;
    auto runs = [only](const char* part) { return !only || std::strcmp(only, part) == 0; };
    std::printf("table model, %d rows x %d columns (and the key), medians of %d rounds\n", rows,
                kShown, rounds);
    MemoryRecord record(rows);
    CEditablePgGridData model;
    if (model.SetPgResult(nullptr, &record.data, &record.keys, u"public", u"bench", u"", 0) != 0) {
        std::fprintf(stderr, "no memory for %d rows\n", rows);
        return 1;
    }

    // Select All: the status bar's text for each calc type over every cell.
    const char* calcNames[] = {"sum", "average", "maximum", "minimum"};
    for (int type = GRID_CALC_SUM; type <= GRID_CALC_MIN && runs("stats"); type++) {
        std::vector<double> t;
        CString text;
        for (int i = 0; i < rounds; i++) {
            auto t0 = std::chrono::steady_clock::now();
            text = model.CalcSelectionStatistics(type, 0, 0, kShown - 1, rows - 1);
            t.push_back(Ms(t0));
        }
        std::printf("select all, %-8s %9.1f ms   %s\n", calcNames[type], Median(t),
                    text.ToUtf8().c_str());
    }
    if (runs("stats")) {
        std::vector<double> t;
        CString text;
        for (int i = 0; i < rounds; i++) {
            auto t0 = std::chrono::steady_clock::now();
            text = model.CalcSelectionStatistics(GRID_CALC_MAX, 3, 0, 4, rows - 1);
            t.push_back(Ms(t0));
        }
        std::printf("text columns, maximum %9.1f ms   %s\n", Median(t), text.ToUtf8().c_str());
    }

    // The filter dialog's regular expressions, each set and then cleared (the clearing is an
    // undo step of its own, as in the program).
    struct FilterCase {
        int col;
        const char16_t* pattern;
        int matchCase, matchWidth, regex;
        const char* what;
    } filters[] = {
        {0, u"5$", 1, 1, 1, "n, regex 5$"},
        {3, u"5$", 1, 1, 1, "city, regex 5$"},
        {3, u"5$", 0, 0, 1, "city, regex 5$ ignoring case and width"},
        {4, u"note", 0, 0, 0, "note, plain text"},
        {3, u"^(東京|alpha)0[0-4]", 1, 1, 1, "city, regex ^(東京|alpha)0[0-4]"},
    };
    for (const FilterCase& f : filters) {
        if (!runs("filter"))
            break;
        std::vector<double> t;
        int matched = 0;
        CString error;
        for (int i = 0; i < rounds; i++) {
            auto t0 = std::chrono::steady_clock::now();
            int failed = model.SetFilter(f.col, f.pattern, f.matchCase, f.matchWidth, f.regex,
                                         &matched, &error, 1);
            t.push_back(Ms(t0));
            if (failed)
                std::printf("  failed: %s\n", error.ToUtf8().c_str());
            model.ClearFilter();
        }
        std::printf("filter %-40s %9.1f ms   %d rows\n", f.what, Median(t), matched);
    }

    // The Delete key over a selection: one column, then the whole table; each undone again.
    struct FillCase {
        int c1, c2;
        const char* what;
    } fills[] = {{3, 3, "one column (city)"}, {0, kShown - 1, "the whole table"}};
    for (const FillCase& f : fills) {
        if (!runs("delete"))
            break;
        std::vector<double> fill, undo;
        size_t bytes = 0;
        for (int i = 0; i < rounds; i++) {
            auto t0 = std::chrono::steady_clock::now();
            model.FillRange(POINT{f.c1, 0}, POINT{f.c2, rows - 1}, u"", 0);
            fill.push_back(Ms(t0));
            bytes = UndoStepBytes(model);
            t0 = std::chrono::steady_clock::now();
            model.Undo();
            undo.push_back(Ms(t0));
        }
        const double cells = double(rows) * (f.c2 - f.c1 + 1);
        std::printf("delete %-20s %9.1f ms   undo %9.1f ms   undo step %.1f bytes/cell\n", f.what,
                    Median(fill), Median(undo), double(bytes) / cells);
    }
    return 0;
}
