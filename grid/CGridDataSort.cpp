// CGridData: the row sort by key columns, and moving rows into a sorted order.
//
// Each key is read once per row: a text column as its UTF-16 text, a numeric column as a number
// (NULL after every value). A plain integer is read exactly as a 64-bit integer; any other
// numeric text ("1.5", "1e+20", "-1.5E3") as a floating-point number. Both are compared as one
// long double, which holds every 64-bit integer exactly, so the order is a strict weak order
// and equal texts ("1.0", "1.00") are equal keys. Rows equal on every key keep their order.
#include "grid/CGridData.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <new>
#include <string_view>

#include "grid/GridNumber.h"
#include "platform/base/threads.h"
#include "platform/base/wstr.h"

namespace {

struct NumKey {
    long double value;
    bool null;
    bool nan; // NaN sorts after every number and before NULL, as the server orders it
};

struct SortKey {
    bool text = true;
    int dir = 1;
    std::vector<std::u16string_view> texts;
    // The first four units of each text, packed so that comparing the numbers compares the
    // units in order (a shorter text pads with 0, which no text holds); most comparisons end
    // here without reading the texts.
    std::vector<uint64_t> prefixes;
    std::vector<NumKey> nums;
};

bool IsPlainInteger(const WCHAR* s) {
    while (IsAsciiSpace(*s))
        s++;
    if (*s == u'-' || *s == u'+')
        s++;
    if (!IsAsciiDigit(*s))
        return false;
    while (IsAsciiDigit(*s))
        s++;
    return *s == 0;
}

long double NumericValue(const WCHAR* s) {
    if (IsPlainInteger(s))
        return static_cast<long double>(wcstoll(s, nullptr, 10));
    return static_cast<long double>(ReadCellNumber(s));
}

constexpr int kRowsPerCancelLook = 1 << 16;  // keys read between two looks at the cancel word
constexpr size_t kSortRun = size_t(1) << 12; // rows sorted in one step before the merges

bool ReadKey(CGridData& model, int col, int rowCount, SortKey& key, GridCancelWord* cancel) {
    key.text = model.IsTextCell(0, col) != 0;
    if (key.text) {
        key.texts.resize(size_t(rowCount));
        key.prefixes.resize(size_t(rowCount));
        for (int r = 0; r < rowCount; r++) {
            if (r % kRowsPerCancelLook == 0 && GridCancelRequested(cancel))
                return false;
            const WCHAR* t = model.GetCellText(r, col);
            std::u16string_view v = t ? std::u16string_view(t) : std::u16string_view();
            key.texts[size_t(r)] = v;
            uint64_t p = 0;
            for (size_t i = 0; i < 4; i++)
                p = (p << 16) | (i < v.size() ? uint64_t(v[i]) : 0);
            key.prefixes[size_t(r)] = p;
        }
        return true;
    }
    key.nums.resize(size_t(rowCount));
    for (int r = 0; r < rowCount; r++) {
        if (r % kRowsPerCancelLook == 0 && GridCancelRequested(cancel))
            return false;
        NumKey& k = key.nums[size_t(r)];
        k.null = model.IsNull(r, col) != 0;
        const WCHAR* t = model.GetCellText(r, col);
        k.value = k.null ? 0 : NumericValue(t ? t : u"");
        k.nan = std::isnan(k.value);
    }
    return true;
}

// Negative when row a sorts before row b by this key alone, before the direction is applied.
int CompareKey(const SortKey& key, int a, int b) {
    if (key.text) {
        uint64_t pa = key.prefixes[size_t(a)], pb = key.prefixes[size_t(b)];
        if (pa != pb)
            return pa < pb ? -1 : 1;
        int c = key.texts[size_t(a)].compare(key.texts[size_t(b)]);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    const NumKey& x = key.nums[size_t(a)];
    const NumKey& y = key.nums[size_t(b)];
    if (x.null || y.null)
        return int(x.null) - int(y.null);
    if (x.nan || y.nan)
        return int(x.nan) - int(y.nan);
    return x.value < y.value ? -1 : (x.value > y.value ? 1 : 0);
}

// A stable sort in steps, with a look at the cancel word before each: runs of kSortRun rows are
// sorted, then merged pairwise, pass after pass, through a second buffer. False when stopped.
template <typename Less>
bool StableSortInSteps(std::vector<int>& rows, Less less, GridCancelWord* cancel) {
    const size_t n = rows.size();
    for (size_t lo = 0; lo < n; lo += kSortRun) {
        if (GridCancelRequested(cancel))
            return false;
        std::stable_sort(rows.begin() + lo, rows.begin() + std::min(lo + kSortRun, n), less);
    }
    if (n <= kSortRun)
        return true;
    std::vector<int> other(n);
    int* from = rows.data();
    int* to = other.data();
    for (size_t width = kSortRun; width < n; width *= 2) {
        for (size_t lo = 0; lo < n; lo += 2 * width) {
            if (GridCancelRequested(cancel))
                return false;
            size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
            std::merge(from + lo, from + mid, from + mid, from + hi, to + lo, less);
        }
        std::swap(from, to);
    }
    if (from != rows.data())
        std::copy(from, from + n, rows.data());
    return true;
}

} // namespace

bool CGridData::ComputeSortOrder(const int* keyCols, const int* dirs, int keyCount, int rowCount,
                                 std::vector<int>& order, GridCancelWord* cancel) {
    order.resize(size_t(std::max(rowCount, 0)));
    for (int i = 0; i < rowCount; i++)
        order[size_t(i)] = i;
    const int cols = GetColCount();
    std::vector<SortKey> keys;
    for (int k = 0; k < keyCount; k++) {
        if (keyCols[k] < 0 || keyCols[k] >= cols)
            continue; // a key outside the table tells no rows apart
        keys.emplace_back();
        keys.back().dir = dirs[k] < 0 ? -1 : 1;
        if (!ReadKey(*this, keyCols[k], rowCount, keys.back(), cancel))
            return false;
    }
    if (keys.empty() || rowCount < 2)
        return true;
    return StableSortInSteps(
        order,
        [&keys](int a, int b) {
            for (const SortKey& key : keys) {
                int d = CompareKey(key, a, b);
                if (d != 0)
                    return d * key.dir < 0;
            }
            return false;
        },
        cancel);
}

void CGridData::SortRows(const int* keyCols, const int* dirs, int keyCount, int rowCount) {
    std::vector<int> order;
    try {
        ComputeSortOrder(keyCols, dirs, keyCount, rowCount, order);
        MoveRowsBySwaps(order);
    } catch (const std::bad_alloc&) {
        return; // no memory to sort: the rows stay
    }
}

void CGridData::MoveRowsBySwaps(const std::vector<int>& order) {
    // Follow the permutation with swaps: place i receives order[i] (at most n - 1 swaps).
    const size_t n = order.size();
    std::vector<int> rowAt(n), placeOf(n);
    for (size_t i = 0; i < n; i++)
        rowAt[i] = placeOf[i] = int(i);
    for (size_t i = 0; i < n; i++) {
        int want = order[i];
        int from = placeOf[size_t(want)];
        if (from == int(i))
            continue;
        SwapRows(int(i), from);
        int displaced = rowAt[i];
        rowAt[size_t(from)] = displaced;
        placeOf[size_t(displaced)] = from;
        rowAt[i] = want;
        placeOf[size_t(want)] = int(i);
    }
}
