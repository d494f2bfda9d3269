// CGridData: selection statistics, number formatting and the per-cell conversions.
#include "grid/CGridData.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <vector>

#include "grid/CDecimalSum.h"
#include "grid/GridNumber.h"
#include "grid/GridProgress.h"
#include "platform/base/wformat.h"
#include "platform/base/wstr.h"
#include "textutil/CharWidth.h"

CString FormatNumberText(int precision, double value, const WCHAR* text) {
    CString work = text ? CString(text) : CString(FormatString(u"%.*f", precision, value));
    const WCHAR* p = work.GetString();
    CString out;
    if (*p == u'-' || *p == u'+') // a typed "+123" is a number too, its sign no digit
        out += *p++;
    const WCHAR* point = wcschr(p, u'.');
    int intLen = point ? int(point - p) : int(wcslen(p));
    for (int i = 0; i < intLen; i++) {
        if (i > 0 && (intLen - i) % 3 == 0)
            out += u',';
        out += p[i];
    }
    if (point)
        out += point;
    return out;
}

namespace {
constexpr int kNoPlace = INT_MAX;

// How a number text is written, as the text-to-double conversion reads it. place: the decimal
// place of its last digit, -2 for "1.50", 0 for "12", -5 for "1e-05", 4 for
// "1.2345678901234568e+20", kNoPlace for a text without digits ("NaN", "Infinity"). plain: the
// text is a sign, digits and a fraction and nothing else.
struct NumberShape {
    int place;
    bool plain;
};

NumberShape ShapeOfNumber(const WCHAR* text) {
    const WCHAR* p = text;
    while (*p == u' ' || *p == u'\t')
        p++;
    const WCHAR* start = p;
    if (*p == u'-' || *p == u'+')
        p++;
    int digits = 0, fraction = 0;
    bool leading = IsAsciiDigit(*p);
    for (; IsAsciiDigit(*p); p++)
        digits++;
    if (*p == u'.')
        for (p++; IsAsciiDigit(*p); p++, digits++)
            fraction++;
    if (digits == 0)
        return {kNoPlace, false};
    bool plain = start == text && leading && *p == 0;
    long exponent = 0;
    if (*p == u'e' || *p == u'E') {
        const WCHAR* e = p + 1;
        bool negative = *e == u'-';
        if (*e == u'-' || *e == u'+')
            e++;
        for (; IsAsciiDigit(*e); e++)
            exponent = std::min(exponent * 10 + (*e - u'0'), 100000L);
        if (negative)
            exponent = -exponent;
    }
    return {int(exponent) - fraction, plain};
}

// The decimal exponent of a finite double other than 0, as its exponent form shows it.
int DecimalExponent(double v) {
    char text[40];
    std::snprintf(text, sizeof text, "%.16e", v);
    const char* e = std::strchr(text, 'e');
    return e ? std::atoi(e + 1) : 0;
}

// A sign, digits and a fraction: the text whose digits take thousands separators. Another
// number text ("1e+20", "Infinity", as floating-point columns read) is shown as it stands.
bool IsPlainDecimalText(const WCHAR* text) {
    const WCHAR* p = text;
    if (*p == u'-' || *p == u'+')
        p++;
    if (!IsAsciiDigit(*p))
        return false;
    while (IsAsciiDigit(*p))
        p++;
    if (*p == u'.')
        for (p++; IsAsciiDigit(*p); p++) {
        }
    return *p == 0;
}

// a > b with NaN after every number, as the server and the sort order it.
bool NumberAfter(double a, double b) {
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && !std::isnan(b);
    return a > b;
}

// The sign of a - b for two plain decimals that read as the same double (numeric values with
// more digits than a double keeps); 0 when they are equal or either is not a plain decimal.
// A numeric beyond a double's range reads as an infinity too, yet an infinity is past it.
int CompareTiedDecimals(const WCHAR* a, const WCHAR* b) {
    int infA = InfinitySign(a), infB = InfinitySign(b);
    if (infA != infB)
        return infA < infB ? -1 : 1;
    if (infA != 0)
        return 0;
    CDecimalSum difference;
    CString negated = *b == u'-' ? CString(b + 1) : CString(u"-") + (*b == u'+' ? b + 1 : b);
    if (!difference.Add(a) || !difference.Add(negated))
        return 0;
    CString text = difference.GetText(0);
    if (text[0] == u'-')
        return -1;
    for (int i = 0; i < text.GetLength(); i++)
        if (text[i] != u'0' && text[i] != u'.')
            return 1;
    return 0;
}
} // namespace

CString FormatDoubleStatistic(double value, int place, int morePlaces) {
    if (std::isnan(value))
        return CString(u"NaN");
    if (std::isinf(value))
        return CString(value < 0 ? u"-Infinity" : u"Infinity");
    if (place == kNoPlace)
        place = 0;
    const int exponent = value == 0 ? 0 : DecimalExponent(value);
    if (exponent < -4 || exponent >= 15) {
        const int digits = std::clamp(exponent - place + morePlaces + 1, 1, 17);
        char text[40];
        std::snprintf(text, sizeof text, "%.*e", digits - 1, value);
        return CString(std::u16string(text, text + std::strlen(text)));
    }
    const int fraction = std::max(0, -place) + morePlaces;
    return FormatNumberText(std::clamp(fraction, 0, 16 - exponent), value, nullptr);
}

double CGridData::CalcStatistic(int calcType, int firstCol, int firstRow, int lastCol, int lastRow,
                                POINT* cell, int* fractionDigits) {
    int place = kNoPlace;
    double v = CalcStatisticExact(calcType, firstCol, firstRow, lastCol, lastRow, cell, &place,
                                  nullptr, nullptr);
    if (fractionDigits)
        *fractionDigits = place == kNoPlace ? 0 : std::max(0, -place);
    return v;
}

double CGridData::CalcStatisticExact(int calcType, int firstCol, int firstRow, int lastCol,
                                     int lastRow, POINT* cell, int* lastPlace, CDecimalSum* exact,
                                     bool* allPlain, CGridProgressScope* progress,
                                     long long* countedCells) {
    if (allPlain)
        *allPlain = true;
    if (countedCells)
        *countedCells = 0;
    if (calcType == GRID_CALC_NONE)
        return double(lastRow - firstRow + 1);
    double sum = 0, maxValue = -DBL_MAX, minValue = DBL_MAX;
    bool anyMax = false;
    POINT maxCell{firstCol, firstRow}, minCell{firstCol, firstRow};
    long long counted = 0;
    int place = kNoPlace;
    long long visited = 0;
    for (int col = firstCol; col <= lastCol; col++) {
        for (int row = firstRow; row <= lastRow; row++) {
            if (progress && !progress->Go(++visited))
                return DBL_MAX;
            if (IsTextCell(row, col) != 0 || IsNull(row, col))
                continue;
            const WCHAR* text = GetCellText(row, col);
            if (!text)
                text = u"";
            // An exact sum holds only plain decimals (not an exponent, NaN or Infinity), whose
            // sum only a double can give; it is read before any other cell is.
            NumberShape shape = ShapeOfNumber(text);
            if (allPlain && *allPlain && !(exact ? exact->Add(text) : shape.plain))
                *allPlain = false;
            double v = ReadCellNumber(text);
            place = std::min(place, shape.place);
            counted++;
            sum += v;
            // Equal doubles may stand for different numeric values: their digits decide (only
            // the maximum and the minimum name a cell).
            int tieMax = 0, tieMin = 0;
            if (anyMax && (calcType == GRID_CALC_MAX || calcType == GRID_CALC_MIN) &&
                (v == maxValue || v == minValue)) {
                CString current(text); // the next reads may reuse the text's buffer
                if (v == maxValue)
                    tieMax = CompareTiedDecimals(current, GetCellText(maxCell.y, maxCell.x));
                if (v == minValue)
                    tieMin = CompareTiedDecimals(current, GetCellText(minCell.y, minCell.x));
            }
            if (!anyMax || NumberAfter(v, maxValue) || tieMax > 0) {
                maxValue = v;
                maxCell = POINT{col, row};
                anyMax = true;
            }
            if (counted == 1 || NumberAfter(minValue, v) || tieMin < 0) {
                minValue = v;
                minCell = POINT{col, row};
            }
        }
    }
    if (lastPlace)
        *lastPlace = place;
    if (countedCells)
        *countedCells = counted;
    if (counted == 0)
        return DBL_MAX;
    switch (calcType) {
    case GRID_CALC_SUM:
        return sum;
    case GRID_CALC_AVERAGE:
        return sum / double(counted);
    case GRID_CALC_MAX:
        if (cell)
            *cell = maxCell;
        return maxValue;
    case GRID_CALC_MIN:
        if (cell)
            *cell = minCell;
        return minValue;
    default:
        return 0;
    }
}

namespace {
const WCHAR* StatLabel(int calcType) {
    switch (calcType) {
    case GRID_CALC_SUM:
        return u"合計";
    case GRID_CALC_AVERAGE:
        return u"平均";
    case GRID_CALC_MAX:
        return u"最大値";
    case GRID_CALC_MIN:
        return u"最小値";
    default:
        return nullptr;
    }
}
} // namespace

// The largest (or smallest) text of the rectangle's non-NULL cells by UTF-16 units, the first
// visited keeping the place among equals; false when every cell is NULL.
bool CGridData::TextExtreme(bool largest, int c1, int r1, int c2, int r2, CString& winner,
                            CGridProgressScope* progress) {
    bool found = false;
    long long visited = 0;
    for (int c = c1; c <= c2; c++) {
        for (int r = r1; r <= r2; r++) {
            if (progress && !progress->Go(++visited))
                return false;
            if (IsNull(r, c))
                continue;
            const WCHAR* t = GetDispText(r, c);
            if (!t)
                t = u"";
            int cmp = found ? wcscmp(t, winner.GetString()) : 0;
            if (!found || (largest ? cmp > 0 : cmp < 0)) {
                winner = t; // copied: the text may live in a buffer later reads overwrite
                found = true;
            }
        }
    }
    return found;
}

CString CGridData::CalcSelectionStatistics(int calcType, int col1, int row1, int col2, int row2,
                                           CGridProgress* progress, bool* stopped) {
    if (stopped)
        *stopped = false;
    const int c1 = std::min(col1, col2), c2 = std::max(col1, col2);
    const int r1 = std::min(row1, row2), r2 = std::max(row1, row2);
    if (calcType == GRID_CALC_NONE)
        return CString(
            FormatString(u"行数:%s", FormatNumberText(0, r2 - r1 + 1, nullptr).GetString()));
    const WCHAR* label = StatLabel(calcType);
    if (!label)
        return CString();
    bool numeric = false;
    int colDigits = 0;
    for (int c = c1; c <= c2; c++) {
        if (IsTextCell(0, c) != 0)
            continue;
        numeric = true;
        colDigits = std::max(colDigits, GetColDecimals(c));
        if (colDigits == 129)
            colDigits = 0;
    }
    if (!numeric && calcType != GRID_CALC_MAX && calcType != GRID_CALC_MIN)
        return CString();
    CGridProgressScope scope(progress, u"集計しています...",
                             (long long)(c2 - c1 + 1) * (long long)(r2 - r1 + 1));
    auto none = [&] {
        if (stopped)
            *stopped = scope.Stopped();
        return CString();
    };
    if (!numeric) {
        CString winner;
        if (!TextExtreme(calcType == GRID_CALC_MAX, c1, r1, c2, r2, winner, &scope))
            return none();
        return CString(FormatString(u"%s:%s", label, winner.GetString()));
    }
    POINT cell{c1, r1};
    int place = kNoPlace;
    CDecimalSum exact;
    bool plain = false;
    long long counted = 0;
    const bool summed = calcType == GRID_CALC_SUM || calcType == GRID_CALC_AVERAGE;
    double v = CalcStatisticExact(calcType, c1, r1, c2, r2, &cell, &place,
                                  summed ? &exact : nullptr, &plain, &scope, &counted);
    if (counted == 0 || scope.Stopped())
        return none();
    // The column's scale, when it has one, counts as a place of every value.
    if (colDigits > 0)
        place = std::min(place, -colDigits);
    const int digits = place == kNoPlace ? 0 : std::max(0, -place);
    CString number;
    if (calcType == GRID_CALC_SUM && plain)
        number = FormatNumberText(0, 0, exact.GetText(digits).GetString());
    else if (calcType == GRID_CALC_AVERAGE && plain)
        number = FormatNumberText(
            0, 0, exact.GetMeanText((unsigned long long)counted, digits + 1).GetString());
    else if (calcType == GRID_CALC_SUM)
        number = FormatDoubleStatistic(v, place, 0);
    else if (calcType == GRID_CALC_AVERAGE)
        number = FormatDoubleStatistic(v, place, 1);
    else {
        const WCHAR* shown = GetDispText(cell.y, cell.x);
        if (!shown)
            shown = u"";
        number = IsPlainDecimalText(shown) ? FormatNumberText(0, 0, shown) : CString(shown);
    }
    return CString(FormatString(u"%s:%s", label, number.GetString()));
}

bool CGridData::GetUpdateRange(int& r1, int& r2, int& c1, int& c2) {
    if (!IsEditable())
        return false;
    const int rows = GetRowCount(), cols = GetColCount();
    if (m_cursorRow < 0 || m_cursorRow >= rows || m_cursorCol < 0 || m_cursorCol >= cols)
        return false;
    r1 = r2 = m_cursorRow;
    c1 = c2 = m_cursorCol;
    if (HasRangeSelection()) {
        r1 = m_selRow1;
        r2 = m_selRow2;
        c1 = std::min(m_selCol1, m_selCol2);
        c2 = std::max(m_selCol1, m_selCol2);
    }
    return true;
}

int CGridData::RunUpdateProcess(CGridUpdateProcess* process, CGridProgress* progress) {
    m_updateMessage.Empty(); // a conversion that does not run has nothing to tell
    int r1 = 0, r2 = -1, c1 = 0, c2 = -1;
    if (!GetUpdateRange(r1, r2, c1, c2))
        return 0;
    bool grouped = false;
    int changed = 0;
    // A cell that refuses its new text (a column too short for it) keeps its text; the
    // first one is told with the count, as a paste tells its refused fields.
    PasteLosses refused;
    // A conversion over a large range may be stopped: its edits run in a deferred group that
    // a stop takes back whole.
    CGridProgressScope scope(progress, u"変換しています...",
                             (long long)(r2 - r1 + 1) * (long long)(c2 - c1 + 1));
    long long visited = 0;
    for (int r = r1; r <= r2 && !scope.Stopped(); r++) {
        for (int c = c1; c <= c2; c++) {
            if (!scope.Go(++visited))
                break;
            if (!IsCellEditable(r, c))
                continue;
            const WCHAR* old = GetCopyText(r, c);
            CString oldText(old ? old : u"");
            CString newText = process->Process(oldText);
            if (newText == oldText)
                continue;
            if (!grouped) {
                if (progress)
                    BeginStoppableGroup();
                else
                    BeginUndoGroup();
                grouped = true;
            }
            if (SetCellText(r, c, newText, -1) == 0)
                changed++;
            else
                LoseField(r, c, GetErrorMessage(), refused);
        }
    }
    if (scope.Stopped()) {
        if (grouped)
            DiscardUndoGroup();
        return 0;
    }
    if (grouped)
        EndUndoGroup();
    if (refused.refused > 0)
        m_updateMessage = DescribeRefusals(refused, u"個のセルを変更できませんでした。", u"セル");
    return changed;
}

int CGridData::ToUpper(CGridProgress* progress) {
    class MakeUpperProcess : public CGridUpdateProcess {
        CString Process(const WCHAR* oldText) override {
            CString s(oldText);
            for (int i = 0; i < s.GetLength(); i++)
                if (!IsHighSurrogate(s[i]) && !IsLowSurrogate(s[i]))
                    s.SetAt(i, WCHAR(std::towupper(wint_t(s[i]))));
            return s;
        }
    } process;
    return RunUpdateProcess(&process, progress);
}

int CGridData::ToLower(CGridProgress* progress) {
    class MakeLowerProcess : public CGridUpdateProcess {
        CString Process(const WCHAR* oldText) override {
            CString s(oldText);
            for (int i = 0; i < s.GetLength(); i++)
                if (!IsHighSurrogate(s[i]) && !IsLowSurrogate(s[i]))
                    s.SetAt(i, WCHAR(std::towlower(wint_t(s[i]))));
            return s;
        }
    } process;
    return RunUpdateProcess(&process, progress);
}

int CGridData::ToHankaku(int ascii, int kana, CGridProgress* progress) {
    class MakeToHankakuProcess : public CGridUpdateProcess {
    public:
        MakeToHankakuProcess(int a, int k) : m_ascii(a), m_kana(k) {}
        CString Process(const WCHAR* oldText) override {
            std::vector<WCHAR> buf(wcslen(oldText) * 2 + 1);
            StrToHalfWidth(oldText, buf.data(), m_ascii, m_kana);
            return CString(buf.data());
        }
        int m_ascii, m_kana;
    } process(ascii, kana);
    return RunUpdateProcess(&process, progress);
}

int CGridData::ToZenkaku(int ascii, int kana, CGridProgress* progress) {
    class MakeToZenkakuProcess : public CGridUpdateProcess {
    public:
        MakeToZenkakuProcess(int a, int k) : m_ascii(a), m_kana(k) {}
        CString Process(const WCHAR* oldText) override {
            std::vector<WCHAR> buf(wcslen(oldText) * 2 + 1);
            StrToFullWidth(oldText, buf.data(), m_ascii, m_kana);
            return CString(buf.data());
        }
        int m_ascii, m_kana;
    } process(ascii, kana);
    return RunUpdateProcess(&process, progress);
}

int CGridData::InputSequence(__int64 start, __int64 step, CGridProgress* progress) {
    class InputSequenceProcess : public CGridUpdateProcess {
    public:
        InputSequenceProcess(__int64 s, __int64 d) : m_next(s), m_step(d) {}
        CString Process(const WCHAR*) override {
            CString s(FormatString(u"%I64d", m_next));
            // The number after the last cell's may pass the range; it is never used.
            m_next = __int64(uint64_t(m_next) + uint64_t(m_step));
            return s;
        }
        __int64 m_next, m_step;
    } process(start, step);
    // Every editable cell of the range takes a number, so the last is start + (count - 1) *
    // step: checked before any cell is written.
    m_updateMessage.Empty();
    int r1 = 0, r2 = -1, c1 = 0, c2 = -1;
    if (!GetUpdateRange(r1, r2, c1, c2))
        return 0;
    long long count = 0;
    for (int r = r1; r <= r2; r++)
        for (int c = c1; c <= c2; c++)
            if (IsCellEditable(r, c))
                count++;
    long long span = 0, last = 0;
    if (count > 0 && (__builtin_mul_overflow(count - 1, step, &span) ||
                      __builtin_add_overflow(start, span, &last)))
        return -1;
    return RunUpdateProcess(&process, progress);
}
