// CDecimalSum: exact decimal addition over base-10^9 limbs.
#include "grid/CDecimalSum.h"

#include <algorithm>
#include <string>

#include "platform/base/wstr.h"

namespace {

const uint32_t kBase = 1000000000u;
const uint32_t kPow10[9] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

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
        if (i + 1 < m.size())
            limb.insert(limb.begin(), 9 - limb.size(), u'0');
        out += limb;
    }
    return out.empty() ? u"0" : out;
}

} // namespace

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
    while (fracLen > 0 && fracDigits[fracLen - 1] == u'0')
        fracLen--;
    if (fracLen > m_scale)
        Rescale(fracLen);
    AddDigits(negative ? m_negative : m_positive, intDigits, intLen, fracDigits, fracLen, m_scale);
    return true;
}

void CDecimalSum::Rescale(int scale) {
    for (Magnitude* m : {&m_positive, &m_negative})
        for (int k = scale - m_scale; k > 0; k -= 8)
            MultiplyBy(*m, kPow10[std::min(k, 8)]);
    m_scale = scale;
}

// Adds the scaled integer intDigits.fracDigits * 10^scale (fracLen <= scale) to `to`.
void CDecimalSum::AddDigits(Magnitude& to, const WCHAR* intDigits, int intLen,
                            const WCHAR* fracDigits, int fracLen, int scale) {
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

CString CDecimalSum::GetText(int fractionDigits) const {
    int sign = Compare(m_positive, m_negative);
    Magnitude diff =
        sign >= 0 ? Subtract(m_positive, m_negative) : Subtract(m_negative, m_positive);
    std::u16string digits = Digits(diff);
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
