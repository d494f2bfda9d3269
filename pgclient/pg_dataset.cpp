// Result records: building the UTF-16 text of a result row by row, and reading it.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "pgclient/pg_binding.h"
#include "pgclient/pg_client.h"
#include "pgclient/pg_internal.h"
#include "pgclient/pg_text.h"
#include "platform/base/memmap.h"

namespace {

constexpr size_t kColumnNameBytes = 999;
constexpr size_t kFirstTextUnits = size_t(1) << 12;
constexpr size_t kFirstCells = size_t(1) << 10;
// How far ahead of the writing the pages of the text and the offsets are mapped.
constexpr size_t kMapAheadBytes = size_t(4) << 20;
// Offsets are 32-bit: a record holds at most this many units of text.
constexpr size_t kMaxTextUnits = size_t(0xFFFFFFFFu);
// The neutral text, as long as a record's pad, so that it reads like any value of a record.
const WCHAR kEmpty[1 + PG_DATASET_TEXT_PAD] = {};

inline bool InRecord(const PgDataset* ds, int row, int col) {
    return ds && ds->cells && row >= 0 && row < ds->rows && col >= 0 && col < ds->cols;
}

inline bool IsColumn(const PgDataset* ds, int col) {
    return ds && ds->columns && col >= 0 && col < ds->cols;
}

void FreeArrays(PgDataset* ds) {
    std::free(ds->text_buf);
    std::free(const_cast<unsigned int*>(ds->cells));
    std::free(ds->col_names); // the column descriptions share its block
    ds->text_buf = nullptr;
    ds->cells = nullptr;
    ds->col_names = nullptr;
    ds->columns = nullptr;
    ds->rows = ds->cols = 0;
}

// Grows a malloc'd array to hold at least `need` elements, doubling; false when memory ran out
// (the array is then unchanged). Large blocks are remapped by the allocator, not copied.
template <typename T> bool Reserve(T*& array, size_t& capacity, size_t need, size_t first) {
    if (need <= capacity)
        return true;
    size_t grown = capacity ? capacity : first;
    while (grown < need)
        grown *= 2;
    T* moved = static_cast<T*>(std::realloc(array, grown * sizeof(T)));
    if (!moved)
        return false;
    array = moved;
    capacity = grown;
    return true;
}

// How far ahead of the writing a block's pages are mapped by the writer itself; from
// kAheadFromBytes on, the pages kAheadBytes ahead are asked of the mapping thread instead, so
// that the conversion does not wait for them.
constexpr size_t kAheadFromBytes = size_t(8) << 20;
constexpr size_t kAheadBytes = size_t(2) << 20;

// Reserves room for `need` elements and maps the pages ahead of the writing when it nears the
// end of the part asked for (*mapped elements from the start). A block that moved starts its
// mapped part afresh at what it holds; the mapping thread is done with a block before it moves.
template <typename T>
bool ReserveMapped(T*& array, size_t& capacity, size_t& mapped, size_t used, size_t need,
                   size_t first, PrefaultAhead& ahead) {
    if (need > capacity)
        ahead.Drain();
    T* before = array;
    if (!Reserve(array, capacity, need, first))
        return false;
    if (array != before)
        mapped = used;
    if (capacity * sizeof(T) < kAheadFromBytes) {
        if (need > mapped) {
            size_t end = std::min(capacity, need + kMapAheadBytes / sizeof(T));
            PrefaultForWrite(array + mapped, (end - mapped) * sizeof(T));
            mapped = end;
        }
        return true;
    }
    const size_t chunk = kAheadBytes / sizeof(T);
    if (need + chunk > mapped && mapped < capacity) {
        size_t from = std::max(mapped, need);
        size_t end = std::min(capacity, need + 2 * chunk);
        if (end > from && !ahead.Request(array + from, (end - from) * sizeof(T)))
            PrefaultForWrite(array + from, (end - from) * sizeof(T));
        mapped = std::max(mapped, end);
    }
    return true;
}

// Gives the unused end of a block back; the block stays as it is when that fails.
template <typename T> void Shrink(T*& array, size_t used) {
    if (T* fitted = static_cast<T*>(std::realloc(array, (used ? used : 1) * sizeof(T))))
        array = fitted;
}

} // namespace

PgRecordBuilder::~PgRecordBuilder() {
    m_ahead.Drain();
    std::free(m_text);
    std::free(m_cells);
    std::free(m_nameBlock);
}

// The column names and descriptions of a result, and the NULL unit at the start of the text.
bool PgRecordBuilder::Begin(const PGresult* result) {
    m_cols = g_pq.PQnfields(result);
    size_t n = size_t(m_cols);
    m_nameBlock = std::malloc(n * sizeof(const WCHAR*) + n * sizeof(PgColumnInfo) + 1);
    if (!m_nameBlock || !ReserveText(2 + PG_DATASET_TEXT_PAD))
        return false;
    m_text[m_textUsed++] = 0; // PG_DATASET_NULL_AT
    m_text[m_textUsed++] = 0; // PG_DATASET_EMPTY_AT
    auto* info = reinterpret_cast<PgColumnInfo*>(static_cast<const WCHAR**>(m_nameBlock) + n);
    for (int c = 0; c < m_cols; ++c) {
        const char* name = g_pq.PQfname(result, c);
        name = name ? name : "";
        m_nameAt.push_back(m_textUsed);
        if (!AppendText(name, std::strlen(name)))
            return false;
        info[c].type = g_pq.PQftype(result, c);
        info[c].size = g_pq.PQfsize(result, c);
        info[c].mod = g_pq.PQfmod ? g_pq.PQfmod(result, c) : -1;
    }
    m_lengths.assign(n, 0);
    m_begun = true;
    return true;
}

bool PgRecordBuilder::ReserveText(size_t need) {
    return ReserveMapped(m_text, m_textCap, m_textMapped, m_textUsed, need, kFirstTextUnits,
                         m_ahead);
}

bool PgRecordBuilder::ReserveCells(size_t need) {
    return ReserveMapped(m_cells, m_cellCap, m_cellsMapped, m_cellsUsed, need, kFirstCells,
                         m_ahead);
}

// Converts one text (len bytes of UTF-8) to the end of the text, terminated.
bool PgRecordBuilder::AppendText(const char* utf8, size_t len) {
    // A text never has more UTF-16 units than UTF-8 bytes.
    if (m_textUsed + len + 1 > kMaxTextUnits ||
        !ReserveText(m_textUsed + len + 1 + PG_DATASET_TEXT_PAD))
        return false;
    WCHAR* end = Utf8ConvertInto(utf8, len, m_text + m_textUsed);
    *end++ = 0;
    m_textUsed = size_t(end - m_text);
    return true;
}

bool PgRecordBuilder::AddRows(const PGresult* result) {
    if (!m_begun && !Begin(result))
        return false;
    int rows = g_pq.PQntuples(result);
    if (rows <= 0 || m_cols <= 0) {
        m_rows += rows > 0 ? rows : 0;
        return true;
    }
    if (!ReserveCells(m_cellsUsed + size_t(rows) * size_t(m_cols)))
        return false;
    for (int r = 0; r < rows; ++r) {
        // One reservation a row: a value never has more UTF-16 units than UTF-8 bytes.
        size_t need = 0;
        for (int c = 0; c < m_cols; ++c) {
            m_lengths[size_t(c)] = g_pq.PQgetlength(result, r, c);
            need += size_t(m_lengths[size_t(c)]) + 1;
        }
        if (m_textUsed + need > kMaxTextUnits ||
            !ReserveText(m_textUsed + need + PG_DATASET_TEXT_PAD))
            return false;
        WCHAR* out = m_text + m_textUsed;
        for (int c = 0; c < m_cols; ++c) {
            int len = m_lengths[size_t(c)];
            unsigned int at;
            if (len > 0) {
                at = unsigned(out - m_text);
                out = Utf8ConvertInto(g_pq.PQgetvalue(result, r, c), size_t(len), out);
                *out++ = 0;
            } else { // only an empty value can be NULL
                at = g_pq.PQgetisnull(result, r, c) ? PG_DATASET_NULL_AT : PG_DATASET_EMPTY_AT;
            }
            m_cells[m_cellsUsed++] = at;
        }
        m_textUsed = size_t(out - m_text);
    }
    m_rows += rows;
    return true;
}

// Hands the text, offsets and names to the record; the builder is empty afterwards.
void PgRecordBuilder::Finish(PgDataset* ds) {
    m_ahead.Drain();
    FreeArrays(ds);
    if (m_text) { // every reservation left room for the pad
        std::memset(m_text + m_textUsed, 0, PG_DATASET_TEXT_PAD * sizeof(WCHAR));
        m_textUsed += PG_DATASET_TEXT_PAD;
    }
    Shrink(m_text, m_textUsed);
    if (m_cells)
        Shrink(m_cells, m_cellsUsed);
    auto** names = static_cast<const WCHAR**>(m_nameBlock);
    for (int c = 0; c < m_cols; ++c)
        names[c] = m_text + m_nameAt[size_t(c)];
    ds->rows = m_rows;
    ds->cols = m_cols;
    ds->text_buf = m_text;
    ds->cells = m_cells;
    ds->col_names = names;
    ds->columns = reinterpret_cast<PgColumnInfo*>(names + m_cols);
    m_text = nullptr;
    m_cells = nullptr;
    m_nameBlock = nullptr;
    m_textUsed = m_textCap = m_textMapped = m_cellsUsed = m_cellCap = m_cellsMapped = 0;
    m_rows = m_cols = 0;
    m_begun = false;
}

PgDataset* pg_alloc_dataset(WCHAR* message) {
    PgDataset* ds = new (std::nothrow) PgDataset();
    if (!ds)
        MsgSet(message, kMsgNoMemory);
    return ds;
}

int pg_fill_dataset(PgDataset* ds) {
    if (!ds)
        return RC_ERROR;
    if (!ds->result)
        return RC_OK;
    if (!PgLayerReady(nullptr))
        return RC_ERROR;
    try {
        PgRecordBuilder build;
        if (!build.AddRows(ds->result))
            return RC_ERROR;
        build.Finish(ds);
    } catch (const std::bad_alloc&) {
        return RC_ERROR;
    }
    g_pq.PQclear(ds->result);
    ds->result = nullptr;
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
    return InRecord(ds, row, col)
               ? ds->text_buf + ds->cells[size_t(col) + size_t(row) * size_t(ds->cols)]
               : kEmpty;
}

namespace {

// The name as libpq's PQfnumber reads it: a part in double quotes is taken as it stands (a
// doubled quote inside gives one), everything else is folded to lower case (ASCII letters).
std::u16string FoldColumnName(const std::u16string& name) {
    std::u16string out;
    bool quoted = false;
    for (size_t i = 0; i < name.size(); ++i) {
        char16_t c = name[i];
        if (c == u'"') {
            if (quoted && i + 1 < name.size() && name[i + 1] == u'"') {
                out += u'"';
                ++i;
            } else {
                quoted = !quoted;
            }
        } else if (!quoted && c >= u'A' && c <= u'Z') {
            out += char16_t(c - u'A' + u'a');
        } else {
            out += c;
        }
    }
    return out;
}

int ColumnByName(const PgDataset* ds, const WCHAR* name) {
    std::string utf8 = WideToUtf8(name);
    utf8.resize(Utf8PrefixBytes(utf8.data(), utf8.size(), kColumnNameBytes));
    std::u16string wanted = Utf8ToWide(utf8.c_str());
    if (wanted.empty())
        return -1;
    std::u16string folded = FoldColumnName(wanted);
    for (int c = 0; c < ds->cols; ++c)
        if (folded == ds->col_names[c])
            return c;
    return -1;
}

} // namespace

const WCHAR* pg_dataset_value_by_name(const PgDataset* ds, int row, const WCHAR* name) {
    if (!ds || !ds->col_names || !name)
        return kEmpty;
    try {
        int col = ColumnByName(ds, name);
        return col < 0 ? kEmpty : pg_dataset_value(ds, row, col);
    } catch (const std::bad_alloc&) {
        return kEmpty;
    }
}

const WCHAR* pg_dataset_col_name(const PgDataset* ds, int col) {
    return (ds && ds->col_names && col >= 0 && col < ds->cols) ? ds->col_names[col] : kEmpty;
}

int pg_dataset_col_size(const PgDataset* ds, int col) {
    return IsColumn(ds, col) ? ds->columns[col].size : 0;
}

unsigned int pg_dataset_col_type(const PgDataset* ds, int col) {
    return IsColumn(ds, col) ? ds->columns[col].type : 0;
}

int pg_dataset_col_mod(const PgDataset* ds, int col) {
    return IsColumn(ds, col) ? ds->columns[col].mod : -1;
}

int pg_dataset_is_null(const PgDataset* ds, int row, int col) {
    if (!InRecord(ds, row, col))
        return 0;
    return ds->cells[size_t(col) + size_t(row) * size_t(ds->cols)] == PG_DATASET_NULL_AT;
}

int pg_dataset_is_empty(const PgDataset* ds, int row, int col) {
    if (!InRecord(ds, row, col))
        return 0;
    return ds->cells[size_t(col) + size_t(row) * size_t(ds->cols)] == PG_DATASET_EMPTY_AT;
}
