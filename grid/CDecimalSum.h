// CDecimalSum: the exact sum of numbers written as plain decimals ("-1234.50"), for the
// statistics of numeric columns, whose values a double would round.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/CString.h"

class CDecimalSum {
public:
    // Adds a value; false (nothing added) for a text that is not a plain decimal: an optional
    // sign, digits, and optionally a point followed by digits (at least one digit in all).
    bool Add(const WCHAR* text);
    // The sum with at least fractionDigits digits after the point ("0" or "0.00" for none).
    CString GetText(int fractionDigits) const;
    // The sum divided by count (1 or more), rounded half away from zero to exactly
    // fractionDigits digits after the point, as the server rounds a numeric.
    CString GetMeanText(unsigned long long count, int fractionDigits) const;

private:
    typedef std::vector<uint32_t> Magnitude; // base 10^9, least significant limb first

    void Rescale(int scale);
    static void AddDigits(Magnitude& to, const WCHAR* intDigits, int intLen,
                          const WCHAR* fracDigits, int fracLen, int scale);

    Magnitude m_positive; // the positive values and the negative ones apart, each scaled by
    Magnitude m_negative; // 10^m_scale, so that no subtraction is needed until the end
    int m_scale = 0;
};
