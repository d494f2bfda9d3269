// CDecimalSum: exact decimal addition over base-10^9 limbs.
#include "grid/CDecimalSum.h"

#include <algorithm>
#include <string>

#include "platform/base/wstr.h"

namespace {

// Sums decimal texts without rounding. Positive and negative inputs collect in two separate
// magnitudes, each a vector of base 10^9 limbs with the lowest first, and both count units of
// 10^-m_scale. Add parses a text, widens the scale when it brings more fraction digits, and adds
// the digits to one magnitude. Only GetText and GetMeanText bring the two together, subtracting
// the smaller from the larger and setting the sign. Zero is the empty vector.
const uint32_t kBase = 1000000000u;
const uint32_t kPow10[9] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

// Limbs may hold any 32-bit value on entry, so the carry is at most 4 and one extra limb is
// enough. Dropping high zero limbs matters to Compare, which decides by size first.
void Normalize(std::vector<uint32_t>& m) {
    uint32_t carry = 0;
    for (uint32_t& limb : m) {
        uint64_t v = uint64_t(limb) + carry;
        limb = uint32_t(v % kBase);
        carry = uint32_t(v / kBase);
    }
    if (carry)
        m.push_back(carry);
    while (!m.empty() && m.back() == 0)
        m.pop_back();
}

// An empty vector stays empty, so zero needs no special case.
void MultiplyBy(std::vector<uint32_t>& m, uint32_t factor) {
    uint64_t carry = 0;
    for (uint32_t& limb : m) {
        uint64_t v = uint64_t(limb) * factor + carry;
        limb = uint32_t(v % kBase);
        carry = v / kBase;
    }
    while (carry) {
        m.push_back(uint32_t(carry % kBase));
        carry /= kBase;
    }
}

// -1, 0 or 1 as a is smaller than, equal to or larger than b (both normalized).
int Compare(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    for (size_t i = a.size(); i-- > 0;)
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    return 0;
}

// a - b for a >= b.
std::vector<uint32_t> Subtract(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    std::vector<uint32_t> out(a);
    int64_t borrow = 0;
    for (size_t i = 0; i < out.size(); i++) {
        int64_t v = int64_t(out[i]) - borrow - (i < b.size() ? int64_t(b[i]) : 0);
        // A negative limb borrows one from the next: {0, 1} - {1} gives 999999999 and then 0,
        // which Normalize strips.
        borrow = v < 0;
        out[i] = uint32_t(v < 0 ? v + kBase : v);
    }
    Normalize(out);
    return out;
}

std::u16string Digits(const std::vector<uint32_t>& m) {
    if (m.empty())
        return u"0";
    std::u16string out;
    for (size_t i = m.size(); i-- > 0;) {
        std::u16string limb;
        for (uint32_t v = m[i]; v; v /= 10)
            limb.insert(limb.begin(), char16_t(u'0' + v % 10));
        // Every limb but the highest is padded to nine digits, so {5, 1} reads "1000000005".
        if (i + 1 < m.size())
            limb.insert(limb.begin(), 9 - limb.size(), u'0');
        out += limb;
    }
    return out.empty() ? u"0" : out;
}

} // namespace

// Accepts an optional sign and digits with an optional point, so "5." and ".5" pass while "", "."
// and "1e5" fail. A rejected text leaves the sum untouched.
bool CDecimalSum::Add(const WCHAR* text) {
    const WCHAR* p = text ? text : u"";
    bool negative = *p == u'-';
    if (*p == u'-' || *p == u'+')
        p++;
    const WCHAR* intDigits = p;
    while (IsAsciiDigit(*p))
        p++;
    int intLen = int(p - intDigits);
    const WCHAR* fracDigits = p;
    int fracLen = 0;
    if (*p == u'.') {
        fracDigits = ++p;
        while (IsAsciiDigit(*p))
            p++;
        fracLen = int(p - fracDigits);
    }
    if (*p != 0 || intLen + fracLen == 0)
        return false;
    // Trailing zeros would only raise the scale: "1.500" needs one fraction digit, not three.
    while (fracLen > 0 && fracDigits[fracLen - 1] == u'0')
        fracLen--;
    if (fracLen > m_scale)
        Rescale(fracLen);
    AddDigits(negative ? m_negative : m_positive, intDigits, intLen, fracDigits, fracLen, m_scale);
    return true;
}

// Multiplies both magnitudes so that they keep their values at the new scale. kPow10 ends at 10^8,
// hence the steps: from scale 2 to 12 it multiplies by 10^8, then by 10^2. m_scale changes last
// because both loops read it.
void CDecimalSum::Rescale(int scale) {
    for (Magnitude* m : {&m_positive, &m_negative})
        for (int k = scale - m_scale; k > 0; k -= 8)
            MultiplyBy(*m, kPow10[std::min(k, 8)]);
    m_scale = scale;
}

// Adds the scaled integer intDigits.fracDigits * 10^scale (fracLen <= scale) to `to`.
void CDecimalSum::AddDigits(Magnitude& to, const WCHAR* intDigits, int intLen,
                            const WCHAR* fracDigits, int fracLen, int scale) {
    // The digit at position k has weight 10^k and goes to limb k / 9. At scale 2, "1.5" puts 5 at
    // position 1 and 1 at position 2, adding 150.
    size_t positions = size_t(scale) + size_t(intLen);
    if (to.size() < positions / 9 + 1)
        to.resize(positions / 9 + 1, 0);
    // Within one limb the digits add up to at most 999,999,999: with the limb's old value the
    // sum stays below 2^32, and one normalisation carries it on.
    for (int i = 0; i < fracLen; i++) {
        size_t k = size_t(scale - 1 - i);
        to[k / 9] += uint32_t(fracDigits[i] - u'0') * kPow10[k % 9];
    }
    for (int j = 0; j < intLen; j++) {
        size_t k = size_t(scale) + size_t(j);
        to[k / 9] += uint32_t(intDigits[intLen - 1 - j] - u'0') * kPow10[k % 9];
    }
    Normalize(to);
}

// fractionDigits is a minimum: zeros are added to reach it, but no digit of the exact sum is cut.
CString CDecimalSum::GetText(int fractionDigits) const {
    int sign = Compare(m_positive, m_negative);
    Magnitude diff =
        sign >= 0 ? Subtract(m_positive, m_negative) : Subtract(m_negative, m_positive);
    std::u16string digits = Digits(diff);
    // Keeps at least one digit before the point: 5 at scale 2 becomes "005" and then "0.05".
    if (digits.size() < size_t(m_scale) + 1)
        digits.insert(digits.begin(), size_t(m_scale) + 1 - digits.size(), u'0');
    std::u16string out = sign < 0 ? u"-" : u"";
    out += digits.substr(0, digits.size() - size_t(m_scale));
    std::u16string fraction = digits.substr(digits.size() - size_t(m_scale));
    if (int(fraction.size()) < fractionDigits)
        fraction.append(size_t(fractionDigits) - fraction.size(), u'0');
    if (!fraction.empty())
        out += u"." + fraction;
    return CString(std::move(out));
}

// Rounds half away from zero, since it works on the magnitude and adds the sign last. A sum of 2
// over 3 with two digits divides 2000 by 3, giving 666; the last 6 rounds 66 up to 67, shown as
// "0.67". A count of 0 is taken as 1.
CString CDecimalSum::GetMeanText(unsigned long long count, int fractionDigits) const {
    if (count == 0)
        count = 1;
    fractionDigits = std::max(fractionDigits, 0);
    int sign = Compare(m_positive, m_negative);
    Magnitude diff =
        sign >= 0 ? Subtract(m_positive, m_negative) : Subtract(m_negative, m_positive);
    // The magnitude times 10^(fractionDigits + 1) over 10^m_scale, divided by count digit by
    // digit: the quotient's last digit decides the rounding.
    std::u16string numerator = Digits(diff);
    const int extra = fractionDigits + 1 - m_scale;
    if (extra >= 0)
        numerator.append(size_t(extra), u'0');
    else
        numerator.erase(numerator.size() - std::min(numerator.size(), size_t(-extra)));
    std::u16string quotient;
    unsigned long long remainder = 0;
    for (char16_t d : numerator) {
        // remainder < count, so remainder * 10 + 9 stays far below 2^64 for any cell count
        remainder = remainder * 10 + unsigned(d - u'0');
        char16_t q = char16_t(u'0' + remainder / count);
        remainder %= count;
        if (!quotient.empty() || q != u'0')
            quotient += q;
    }
    // Round on the last digit, then drop it.
    bool up = !quotient.empty() && quotient.back() >= u'5';
    if (!quotient.empty())
        quotient.pop_back();
    if (up) {
        size_t i = quotient.size();
        // The carry runs through trailing nines: "99" becomes "00" and gains a leading 1. An
        // emptied quotient, as for a mean of 0.5 with no fraction digits, becomes "1".
        while (i > 0 && quotient[i - 1] == u'9')
            quotient[--i] = u'0';
        if (i == 0)
            quotient.insert(quotient.begin(), u'1');
        else
            quotient[i - 1]++;
    }
    if (quotient.size() < size_t(fractionDigits) + 1)
        quotient.insert(quotient.begin(), size_t(fractionDigits) + 1 - quotient.size(), u'0');
    // A negative mean that rounds to zero loses its sign: -0.001 with two digits gives "0.00".
    bool zero = quotient.find_first_not_of(u'0') == std::u16string::npos;
    std::u16string out = sign < 0 && !zero ? u"-" : u"";
    out += quotient.substr(0, quotient.size() - size_t(fractionDigits));
    if (fractionDigits > 0)
        out += u"." + quotient.substr(quotient.size() - size_t(fractionDigits));
    return CString(std::move(out));
}
