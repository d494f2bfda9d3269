// Result records: building the UTF-16 text of a result in two passes, and reading it.
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "pgclient/pg_binding.h"
#include "pgclient/pg_client.h"
#include "pgclient/pg_internal.h"
#include "pgclient/pg_text.h"

namespace {

constexpr size_t kColumnNameBytes = 999;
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

// A slot array that first holds each source text's pointer and then its converted text's; both
// are read and written through memcpy, so the change of pointer type is well defined.
struct Slots {
    void* block;
    const char* Source(size_t i) const {
        const char* p;
        std::memcpy(&p, static_cast<char*>(block) + i * sizeof p, sizeof p);
        return p;
    }
    void SetSource(size_t i, const char* p) { std::memcpy(static_cast<char*>(block) + i * sizeof p, &p, sizeof p); }
    void SetText(size_t i, const WCHAR* p) { std::memcpy(static_cast<char*>(block) + i * sizeof p, &p, sizeof p); }
};

} // namespace

// Pass one keeps each source text's pointer in its slot and adds up the UTF-16 units; pass two
// converts each text into its place in text_buf and points the slot there. Three allocations.
int pg_fill_dataset(PgDataset* ds) {
    if (!ds)
        return RC_ERROR;
    if (!ds->result)
        return RC_OK;
    if (!PgLayerReady(nullptr))
        return RC_ERROR;
    FreeArrays(ds);
    PGresult* res = ds->result;
    int rows = g_pq.PQntuples(res), cols = g_pq.PQnfields(res);
    size_t cellCount = size_t(rows) * size_t(cols);
    Slots names{std::malloc(sizeof(void*) * (cols ? size_t(cols) : 1))};
    Slots cells{std::malloc(sizeof(void*) * (cellCount ? cellCount : 1))};
    WCHAR* text = nullptr;
    size_t units = 0;
    if (names.block && cells.block) {
        for (int c = 0; c < cols; ++c) {
            const char* n = g_pq.PQfname(res, c);
            names.SetSource(size_t(c), n ? n : "");
            units += Utf8UnitsOf(n ? n : "", n ? std::strlen(n) : 0) + 1;
        }
        size_t i = 0;
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < cols; ++c, ++i) {
                const char* v = g_pq.PQgetvalue(res, r, c);
                cells.SetSource(i, v ? v : "");
                units += (v ? Utf8UnitsOf(v, size_t(g_pq.PQgetlength(res, r, c))) : 0) + 1;
            }
        }
        text = static_cast<WCHAR*>(std::malloc(sizeof(WCHAR) * units));
    }
    if (!text) {
        std::free(names.block);
        std::free(cells.block);
        return RC_ERROR;
    }
    WCHAR* at = text;
    for (int c = 0; c < cols; ++c) {
        const char* n = names.Source(size_t(c));
        names.SetText(size_t(c), at);
        at = Utf8ConvertInto(n, std::strlen(n), at);
        *at++ = 0;
    }
    size_t i = 0;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c, ++i) {
            const char* v = cells.Source(i);
            cells.SetText(i, at);
            at = Utf8ConvertInto(v, *v ? size_t(g_pq.PQgetlength(res, r, c)) : 0, at);
            *at++ = 0;
        }
    }
    ds->rows = rows;
    ds->cols = cols;
    ds->cells = static_cast<const WCHAR**>(cells.block);
    ds->col_names = static_cast<const WCHAR**>(names.block);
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

int pg_dataset_rows(const PgDataset* ds) { return ds ? ds->rows : 0; }
int pg_dataset_cols(const PgDataset* ds) { return ds ? ds->cols : 0; }

const WCHAR* pg_dataset_value(const PgDataset* ds, int row, int col) {
    return InRecord(ds, row, col) ? ds->cells[size_t(col) + size_t(row) * size_t(ds->cols)] : kEmpty;
}

const WCHAR* pg_dataset_value_by_name(const PgDataset* ds, int row, const WCHAR* name) {
    if (!ds || !ds->result || !name || !PgLayerReady(nullptr))
        return kEmpty;
    std::string utf8 = WideToUtf8(name);
    utf8.resize(Utf8PrefixBytes(utf8.data(), utf8.size(), kColumnNameBytes));
    int col = g_pq.PQfnumber(ds->result, utf8.c_str());
    return col < 0 ? kEmpty : pg_dataset_value(ds, row, col);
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
