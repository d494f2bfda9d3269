// Result records: building the UTF-16 text of a result in two passes, and reading it.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "pgclient/pg_binding.h"
#include "pgclient/pg_client.h"
#include "pgclient/pg_internal.h"
#include "pgclient/pg_text.h"

namespace {

constexpr size_t kColumnNameBytes = 999;
constexpr size_t kParallelCells = 1 << 17; // from here on a result is converted by several threads
constexpr size_t kMaxThreads = 4;
const WCHAR kEmpty[] = u"";

void FreeArrays(PgDataset* ds) {
    std::free(ds->text_buf);
    std::free(ds->cells);
    std::free(ds->col_names);
    ds->text_buf = nullptr;
    ds->cells = nullptr;
    ds->col_names = nullptr;
    ds->rows = ds->cols = 0;
}

inline bool InRecord(const PgDataset* ds, int row, int col) {
    return ds && ds->cells && row >= 0 && row < ds->rows && col >= 0 && col < ds->cols;
}

} // namespace

PgDataset* pg_alloc_dataset(WCHAR* message) {
    PgDataset* ds = new (std::nothrow) PgDataset();
    if (!ds)
        MsgSet(message, kMsgNoMemory);
    return ds;
}

namespace {

// A share of the rows, measured and converted by one thread.
struct RowChunk {
    int rowBegin = 0, rowEnd = 0;
    size_t units = 0;      // room for its values: their UTF-8 bytes, terminators included
    WCHAR* text = nullptr; // where its values go in text_buf
};

// Runs work(chunk) for every chunk: the first on the caller's thread, the others on helper
// threads that are joined before this returns (a chunk whose thread cannot start runs here).
template <typename Work> void ForEachChunk(std::vector<RowChunk>& chunks, Work work) {
    std::vector<std::thread> helpers;
    for (size_t k = 1; k < chunks.size(); ++k) {
        try {
            helpers.emplace_back([&work, &chunks, k] { work(chunks[k]); });
        } catch (const std::exception&) {
            work(chunks[k]);
        }
    }
    work(chunks[0]);
    for (std::thread& t : helpers)
        t.join();
}

std::vector<RowChunk> SplitRows(int rows, size_t cellCount) {
    size_t n = 1;
    if (cellCount >= kParallelCells) {
        unsigned hw = std::thread::hardware_concurrency();
        n = std::min<size_t>(kMaxThreads, hw ? hw : 1);
    }
    std::vector<RowChunk> chunks(n);
    for (size_t k = 0; k < n; ++k) {
        chunks[k].rowBegin = int(size_t(rows) * k / n);
        chunks[k].rowEnd = int(size_t(rows) * (k + 1) / n);
    }
    return chunks;
}

// The two passes over one result. Pass one adds up the UTF-8 bytes of every text; pass two
// converts each text into its place in the text buffer and points its slot there. A text never
// has more UTF-16 units than UTF-8 bytes, so the bytes size the buffer; the part a text does not
// need is never touched and so costs address space only.
struct TwoPassBuild {
    explicit TwoPassBuild(PGresult* r) : res(r), rows(g_pq.PQntuples(r)), cols(g_pq.PQnfields(r)) {}
    PGresult* res;
    int rows, cols;
    const WCHAR** names = nullptr;
    const WCHAR** cells = nullptr;
    std::vector<RowChunk> chunks;
    size_t nameUnits = 0;

    const char* Name(int c) const {
        const char* n = g_pq.PQfname(res, c);
        return n ? n : "";
    }

    size_t Measure() {
        for (int c = 0; c < cols; ++c)
            nameUnits += std::strlen(Name(c)) + 1;
        ForEachChunk(chunks, [this](RowChunk& ch) {
            for (int r = ch.rowBegin; r < ch.rowEnd; ++r)
                for (int c = 0; c < cols; ++c)
                    ch.units += size_t(g_pq.PQgetlength(res, r, c)) + 1;
        });
        size_t units = nameUnits;
        for (const RowChunk& ch : chunks)
            units += ch.units;
        return units;
    }

    void Convert(WCHAR* text) {
        WCHAR* at = text;
        for (int c = 0; c < cols; ++c) {
            names[c] = at;
            at = Utf8ConvertTerminated(Name(c), at);
        }
        at = text + nameUnits;
        for (RowChunk& ch : chunks) {
            ch.text = at;
            at += ch.units;
        }
        ForEachChunk(chunks, [this](RowChunk& ch) {
            WCHAR* out = ch.text;
            size_t i = size_t(ch.rowBegin) * size_t(cols);
            for (int r = ch.rowBegin; r < ch.rowEnd; ++r) {
                for (int c = 0; c < cols; ++c, ++i) {
                    const char* v = g_pq.PQgetvalue(res, r, c);
                    cells[i] = out;
                    out = Utf8ConvertTerminated(v ? v : "", out);
                }
            }
        });
    }
};

} // namespace

// Three allocations (pointer arrays and text); a large result is handled by a few threads, each
// over its own rows (libpq allows reading one result from several threads at once).
int pg_fill_dataset(PgDataset* ds) {
    if (!ds)
        return RC_ERROR;
    if (!ds->result)
        return RC_OK;
    if (!PgLayerReady(nullptr))
        return RC_ERROR;
    FreeArrays(ds);
    TwoPassBuild b(ds->result);
    size_t cellCount = size_t(b.rows) * size_t(b.cols);
    try {
        b.chunks = SplitRows(b.rows, cellCount);
    } catch (const std::bad_alloc&) {
        return RC_ERROR;
    }
    b.names =
        static_cast<const WCHAR**>(std::malloc(sizeof(WCHAR*) * (b.cols ? size_t(b.cols) : 1)));
    b.cells = static_cast<const WCHAR**>(std::malloc(sizeof(WCHAR*) * (cellCount ? cellCount : 1)));
    WCHAR* text = nullptr;
    if (b.names && b.cells)
        text = static_cast<WCHAR*>(std::malloc(sizeof(WCHAR) * b.Measure()));
    if (!text) {
        std::free(b.names);
        std::free(b.cells);
        return RC_ERROR;
    }
    b.Convert(text);
    ds->rows = b.rows;
    ds->cols = b.cols;
    ds->cells = b.cells;
    ds->col_names = b.names;
    ds->text_buf = text;
    return RC_OK;
}

PgDataset* PgDatasetFromResult(PGresult* result, WCHAR* msg) {
    PgDataset* ds = pg_alloc_dataset(msg);
    if (!ds) {
        g_pq.PQclear(result);
        return nullptr;
    }
    ds->result = result;
    if (pg_fill_dataset(ds) != RC_OK) {
        pg_free_dataset(ds);
        MsgSet(msg, kMsgNoMemory);
        return nullptr;
    }
    return ds;
}

void pg_free_dataset(PgDataset* ds) {
    if (!ds)
        return;
    FreeArrays(ds);
    // Without the library the result cannot be released; it is left rather than misfreed.
    if (ds->result && g_pq.PQclear)
        g_pq.PQclear(ds->result);
    delete ds;
}

int pg_dataset_rows(const PgDataset* ds) {
    return ds ? ds->rows : 0;
}
int pg_dataset_cols(const PgDataset* ds) {
    return ds ? ds->cols : 0;
}

const WCHAR* pg_dataset_value(const PgDataset* ds, int row, int col) {
    return InRecord(ds, row, col) ? ds->cells[size_t(col) + size_t(row) * size_t(ds->cols)]
                                  : kEmpty;
}

const WCHAR* pg_dataset_value_by_name(const PgDataset* ds, int row, const WCHAR* name) {
    if (!ds || !ds->result || !name || !PgLayerReady(nullptr))
        return kEmpty;
    try {
        std::string utf8 = WideToUtf8(name);
        utf8.resize(Utf8PrefixBytes(utf8.data(), utf8.size(), kColumnNameBytes));
        int col = g_pq.PQfnumber(ds->result, utf8.c_str());
        return col < 0 ? kEmpty : pg_dataset_value(ds, row, col);
    } catch (const std::bad_alloc&) {
        return kEmpty;
    }
}

const WCHAR* pg_dataset_col_name(const PgDataset* ds, int col) {
    return (ds && ds->col_names && col >= 0 && col < ds->cols) ? ds->col_names[col] : kEmpty;
}

int pg_dataset_col_size(const PgDataset* ds, int col) {
    if (!ds || !ds->result || !PgLayerReady(nullptr) || col < 0 || col >= ds->cols)
        return 0;
    return g_pq.PQfsize(ds->result, col);
}

unsigned int pg_dataset_col_type(const PgDataset* ds, int col) {
    if (!ds || !ds->result || !PgLayerReady(nullptr) || col < 0 || col >= ds->cols)
        return 0;
    return g_pq.PQftype(ds->result, col);
}

int pg_dataset_is_null(const PgDataset* ds, int row, int col) {
    if (!InRecord(ds, row, col) || !ds->result || !PgLayerReady(nullptr))
        return 0;
    return g_pq.PQgetisnull(ds->result, row, col) ? 1 : 0;
}
