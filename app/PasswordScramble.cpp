// Password scrambling of the saved connections and its alphabet setting.
#include "app/PasswordScramble.h"

#include <array>
#include <random>
#include <string>

#include "platform/base/textconv.h"
#include "platform/base/winconst.h"
#include "platform/framework/CWinApp.h"

namespace {

using Alphabet = std::array<WCHAR, kScrambleAlphabetSize>;
using AlphabetTable = std::array<Alphabet, kScrambleAlphabetCount>;

// Characters that read back unchanged from every profile and INI file.
constexpr char16_t kBase[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Alphabet n takes the base characters in the order (i * (2n + 5) + 11n) mod 64: an odd step
// visits every position once.
AlphabetTable BuiltInTable() {
    // Alphabet 0 has step 5 and offset 0 and starts A, F, K (positions 0, 5, 10); alphabet 1 has
    // step 7 and offset 11 and starts L, S, Z (11, 18, 25).
    AlphabetTable t{};
    for (int n = 0; n < kScrambleAlphabetCount; ++n)
        for (int i = 0; i < kScrambleAlphabetSize; ++i)
            t[size_t(n)][size_t(i)] = kBase[(i * (2 * n + 5) + 11 * n) % kScrambleAlphabetSize];
    return t;
}

// The one table that encoding and decoding share, built on first use and replaced in place by the
// two setting functions. A text scrambled under one table generally does not decode under another,
// so a change affects passwords already saved.
AlphabetTable& Table() {
    static AlphabetTable table = BuiltInTable();
    return table;
}

// On false, out may be partly filled, so callers parse into a table of their own and not into the
// live one.
bool ParseTable(const CString& text, AlphabetTable& out) {
    if (text.GetLength() != kScrambleAlphabetCount * kScrambleAlphabetSize)
        return false;
    for (int n = 0; n < kScrambleAlphabetCount; ++n)
        for (int i = 0; i < kScrambleAlphabetSize; ++i) {
            WCHAR c = text[n * kScrambleAlphabetSize + i];
            if (c == 0)
                return false;
            // Only the same alphabet is searched: a character may recur in other alphabets, but
            // twice in one it would make ValueOf answer the first position for both.
            for (int k = 0; k < i; ++k)
                if (out[size_t(n)][size_t(k)] == c)
                    return false;
            out[size_t(n)][size_t(i)] = c;
        }
    return true;
}

// An unknown character or a missing alphabet counts as 0 instead of failing, which is why decoding
// always yields something.
int ValueOf(const Alphabet* alphabet, WCHAR c) {
    if (alphabet == nullptr)
        return 0;
    for (int i = 0; i < kScrambleAlphabetSize; ++i)
        if ((*alphabet)[size_t(i)] == c)
            return i;
    return 0;
}

CString Encode(const std::string& bytes, int alphabetNumber) {
    const Alphabet& a = Table()[size_t(alphabetNumber)];
    CString out(WCHAR(u'a' + alphabetNumber));
    // Three bytes become four characters, with missing bytes taken as zero. The single byte 0x41
    // gives the values 16, 16, 0, 0; it decodes to 0x41, 0, 0, and UnscramblePassword cuts at the
    // first zero.
    for (size_t i = 0; i < bytes.size(); i += 3) {
        unsigned b0 = static_cast<unsigned char>(bytes[i]);
        unsigned b1 = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0;
        unsigned b2 = i + 2 < bytes.size() ? static_cast<unsigned char>(bytes[i + 2]) : 0;
        unsigned v = (b0 << 16) | (b1 << 8) | b2;
        for (int k = 3; k >= 0; --k)
            out += a[(v >> (6 * k)) & 0x3F];
    }
    return out;
}

int RandomAlphabetNumber() {
    static std::mt19937 gen{std::random_device{}()};
    return int(gen() % 10);
}

} // namespace

CString UnscramblePassword(LPCWSTR scrambled) {
    if (scrambled == nullptr || scrambled[0] == 0)
        return CString();
    // The unsigned subtraction wraps for characters below 'a', so one comparison admits just 'a'
    // to 'k'.
    unsigned n = unsigned(scrambled[0]) - unsigned(u'a');
    const Alphabet* a = n < unsigned(kScrambleAlphabetCount) ? &Table()[n] : nullptr;
    std::string bytes;
    const WCHAR* p = scrambled + 1;
    for (;;) {
        int got = 0;
        unsigned v = 0;
        // The test for the terminator stops the group before anything beyond the end of the text
        // is read; a short group keeps zeros in its low bits.
        for (; got < 4 && p[got]; ++got)
            v |= unsigned(ValueOf(a, p[got])) << (6 * (3 - got));
        // A group of 4, 3 or 2 characters holds 3, 2 or 1 whole bytes; a lone character holds
        // none.
        for (int k = 0; k < got - 1; ++k)
            bytes.push_back(char((v >> (16 - 8 * k)) & 0xFF));
        if (got < 4)
            break;
        p += 4;
    }
    size_t zero = bytes.find('\0');
    if (zero != std::string::npos)
        bytes.resize(zero);
    std::u16string plain;
    DecodeCodePage(CP_ACP, bytes, plain);
    if (plain.size() > size_t(kMaxScrambledChars))
        plain.resize(size_t(kMaxScrambledChars));
    return CString(plain);
}

BOOL ScramblePassword(LPCWSTR plain, CString& out) {
    out.Empty();
    CString password(plain ? plain : u"");
    if (password.IsEmpty())
        return TRUE;
    BOOL usedDefault = FALSE;
    // This call only measures the bytes and notes whether some character had to be replaced by a
    // default one, which could not be read back.
    int need = WideCharToMultiByte(CP_ACP, 0, password, password.GetLength(), nullptr, 0, nullptr,
                                   &usedDefault);
    // 189 bytes make 63 groups, so 1 + 63 * 4 = 253 characters, within the 255 allowed; 190 bytes
    // would need 257.
    if (need <= 0 || need > kMaxPasswordBytes || usedDefault)
        return FALSE;
    std::string bytes(size_t(need), '\0');
    WideCharToMultiByte(CP_ACP, 0, password, password.GetLength(), bytes.data(), need, nullptr,
                        nullptr);
    // Any alphabet gives the same bytes back; the check guards a table that was changed.
    for (int attempt = 0; attempt < 10; ++attempt) {
        // Each attempt draws an alphabet at random, possibly the same one again; out is filled
        // only after the text has been decoded back to the password.
        CString text = Encode(bytes, RandomAlphabetNumber());
        if (text.GetLength() <= kMaxScrambledChars && UnscramblePassword(text) == password) {
            out = text;
            return TRUE;
        }
    }
    return FALSE;
}

CString DefaultScrambleAlphabets() {
    CString s;
    // The length is passed because an alphabet is a bare array without a terminating zero.
    for (const Alphabet& a : BuiltInTable())
        s += CString(a.data(), kScrambleAlphabetSize);
    return s;
}

BOOL SetScrambleAlphabets(LPCWSTR text) {
    // Parsed aside first, so that a text refused halfway leaves the live table untouched.
    AlphabetTable t{};
    if (!ParseTable(CString(text ? text : u""), t))
        return FALSE;
    Table() = t;
    return TRUE;
}

void RefreshScrambleAlphabets() {
    CWinApp* app = AfxGetApp();
    CString setting = app ? app->GetProfileString(u"SETUP", u"PASSWORD_ALPHABETS", u"") : CString();
    // A bad setting resets the table to the built-in one, even if an earlier valid setting was in
    // effect.
    if (setting.IsEmpty() || !SetScrambleAlphabets(setting))
        Table() = BuiltInTable();
}
