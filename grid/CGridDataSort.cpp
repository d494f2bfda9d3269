// CGridData: the row sort by key columns, and moving rows into a sorted order.
//
// Each key is read once per row: a text column as its UTF-16 text, a numeric column as a number
// (NULL after every value). When every value of a numeric column is a plain decimal ("-12.50",
// as the server writes numeric and integer values) or NaN or an infinity, the decimals are
// compared exactly, digit by digit, so numeric values of any precision keep their order;
// -Infinity comes before every number, Infinity after, and NaN after both, as the server orders
// them. A column holding any other number text ("1e+20") is read as floating-point numbers
// instead: a plain integer as a long double (exact for every 64-bit integer, in order beyond),
// anything else through the C library, compared as one long double with NaN after every
// number. Either way the order is a strict weak order and equal values ("1.0", "1.00") are
// equal keys. Rows equal on every key keep their order.
#include "grid/CGridData.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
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

// A plain decimal read in place: its sign and its digits without leading zeros in the
// integer part and trailing zeros in the fraction (the fraction starts one unit after the
// integer digits), and its nearest double. Rounding keeps the order (a < b gives
// double(a) <= double(b)), so different doubles order two decimals at once and only equal
// ones need their digits.
struct DecKey {
    enum Kind : uint8_t { NEG_INF, FINITE, POS_INF, NOT_A_NUMBER, NULL_VALUE };
    double value;
    const WCHAR* digits;
    int32_t intLen;
    int32_t fracLen;
    Kind kind;
    int8_t sign; // -1, 0 (zero) or 1
};

struct SortKey {
    bool text = true;
    bool exact = false; // a numeric key read as decimals (decs), else as numbers (nums)
    int dir = 1;
    std::vector<std::u16string_view> texts;
    // The first four units of each text, packed so that comparing the numbers compares the
    // units in order (a shorter text pads with 0, which no text holds); most comparisons end
    // here without reading the texts.
    std::vector<uint64_t> prefixes;
    std::vector<NumKey> nums;
    std::vector<DecKey> decs;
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

// False when the text is neither a plain decimal nor NaN nor an infinity.
bool ReadDecimal(const WCHAR* s, DecKey* key) {
    if (int infinity = InfinitySign(s)) {
        key->kind = infinity < 0 ? DecKey::NEG_INF : DecKey::POS_INF;
        return true;
    }
    bool negative = *s == u'-';
    if (*s == u'-' || *s == u'+')
        s++;
    if (IsNumberWord(s, "nan")) {
        key->kind = DecKey::NOT_A_NUMBER;
        return !negative;
    }
    const WCHAR* p = s;
    while (IsAsciiDigit(*p))
        p++;
    const WCHAR* intEnd = p;
    const WCHAR* fracEnd = p;
    if (*p == u'.') {
        for (p++; IsAsciiDigit(*p); p++) {
            if (*p != u'0')
                fracEnd = p + 1;
        }
    }
    if (*p != 0 || p == s || (p == s + 1 && *s == u'.'))
        return false;
    while (s < intEnd && *s == u'0')
        s++;
    key->kind = DecKey::FINITE;
    key->digits = s;
    key->intLen = int32_t(intEnd - s);
    key->fracLen = fracEnd > intEnd ? int32_t(fracEnd - intEnd - 1) : 0;
    key->sign = int8_t(key->intLen + key->fracLen == 0 ? 0 : (negative ? -1 : 1));
    return true;
}

// The order of two finite decimals' magnitudes.
int CompareMagnitude(const DecKey& x, const DecKey& y) {
    if (x.intLen != y.intLen)
        return x.intLen < y.intLen ? -1 : 1;
    for (int i = 0; i < x.intLen; i++) {
        if (x.digits[i] != y.digits[i])
            return x.digits[i] < y.digits[i] ? -1 : 1;
    }
    const WCHAR* xf = x.digits + x.intLen + 1;
    const WCHAR* yf = y.digits + y.intLen + 1;
    int common = std::min(x.fracLen, y.fracLen);
    for (int i = 0; i < common; i++) {
        if (xf[i] != yf[i])
            return xf[i] < yf[i] ? -1 : 1;
    }
    // Without trailing zeros the longer fraction has a digit more above zero.
    return x.fracLen == y.fracLen ? 0 : (x.fracLen < y.fracLen ? -1 : 1);
}

int CompareDecimal(const DecKey& x, const DecKey& y) {
    if (x.kind != y.kind)
        return x.kind < y.kind ? -1 : 1;
    if (x.kind != DecKey::FINITE)
        return 0;
    if (x.value != y.value)
        return x.value < y.value ? -1 : 1;
    if (x.sign != y.sign)
        return x.sign < y.sign ? -1 : 1;
    int m = x.sign == 0 ? 0 : CompareMagnitude(x, y);
    return x.sign < 0 ? -m : m;
}

// A plain integer of up to 18 digits is read exactly as a 64-bit integer; a longer one (a
// numeric column holds integers of any length) as a long double, which keeps their order where
// a 64-bit reading would stop at its limit.
long double NumericValue(const WCHAR* s) {
    if (!IsPlainInteger(s))
        return static_cast<long double>(ReadCellNumber(s));
    int digits = 0;
    for (const WCHAR* p = s; *p; p++)
        digits += IsAsciiDigit(*p);
    if (digits <= 18)
        return static_cast<long double>(wcstoll(s, nullptr, 10));
    std::string ascii;
    for (; *s; s++)
        ascii += char(*s);
    return std::strtold(ascii.c_str(), nullptr);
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
    key.decs.resize(size_t(rowCount));
    key.exact = true;
    for (int r = 0; r < rowCount && key.exact; r++) {
        if (r % kRowsPerCancelLook == 0 && GridCancelRequested(cancel))
            return false;
        DecKey& k = key.decs[size_t(r)];
        const WCHAR* t = model.GetCellText(r, col);
        if (model.IsNull(r, col) != 0)
            k.kind = DecKey::NULL_VALUE;
        else if (!ReadDecimal(t ? t : u"", &k))
            key.exact = false;
        else if (k.kind == DecKey::FINITE)
            k.value = ReadCellNumber(t);
    }
    if (key.exact)
        return true;
    std::vector<DecKey>().swap(key.decs);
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
    if (key.exact)
        return CompareDecimal(key.decs[size_t(a)], key.decs[size_t(b)]);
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
