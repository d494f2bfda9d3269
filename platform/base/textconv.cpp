// UTF-8/UTF-16 conversion by hand; the Japanese code pages through glibc iconv.
#include "platform/base/textconv.h"

#include <bit>
#include <cerrno>
#include <cstring>
#include <iconv.h>

#include "platform/base/threads.h"
#include "platform/base/winconst.h"
#include "platform/base/wstr.h"

namespace {

// Converts text between UTF-16, UTF-8 and the Japanese code pages. UTF-8 goes through one decoder
// and one encoder of single code points, shared by the length functions and the converting ones,
// so a measured length matches what is then written. The code pages go through iconv with UTF-16LE
// bytes as the other side, which are joined into units or split from them by hand. The
// Windows-style functions build the whole result first and only then compare it with the caller's
// capacity. Cp932Decoder instead keeps its own converter from call to call.
constexpr char32_t kReplacement = 0xFFFD;

// Decodes one UTF-8 sequence at s[i]; returns the code point (U+FFFD for an invalid or
// truncated sequence, consuming one byte) and its byte length in *len.
char32_t DecodeUtf8At(const unsigned char* s, size_t n, size_t i, int* len) {
    unsigned char b = s[i];
    if (b < 0x80) {
        *len = 1;
        return b;
    }
    int need;
    char32_t cp, min;
    // The lead byte gives the number of continuation bytes, its own payload bits and the smallest
    // code point that needs this length. E3 81 82 starts with need 2 and cp 3, which grows to 0xC1
    // and then to 0x3042.
    if ((b & 0xE0) == 0xC0)
        need = 1, cp = b & 0x1F, min = 0x80;
    else if ((b & 0xF0) == 0xE0)
        need = 2, cp = b & 0x0F, min = 0x800;
    else if ((b & 0xF8) == 0xF0)
        need = 3, cp = b & 0x07, min = 0x10000;
    else {
        *len = 1;
        return kReplacement;
    }
    // The last continuation byte sits at i + need, so that index must lie inside the text before
    // the loop reads it.
    if (i + size_t(need) >= n) {
        *len = 1;
        return kReplacement;
    }
    for (int k = 1; k <= need; ++k) {
        unsigned char c = s[i + size_t(k)];
        if ((c & 0xC0) != 0x80) {
            *len = 1;
            return kReplacement;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    // min rejects overlong forms: C0 80 decodes to 0, which is below 0x80. Only one byte is
    // consumed, so the 80 that follows is decoded on its own and gives a second U+FFFD.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        *len = 1;
        return kReplacement;
    }
    *len = need + 1;
    return cp;
}

int Utf8Units(char32_t cp) { return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4; }

// out needs room for Utf8Units(cp) bytes, and surrogates must have been replaced before. U+3042
// becomes E3 81 82.
int PutUtf8(char32_t cp, char* out) {
    if (cp < 0x80) {
        out[0] = char(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = char(0xC0 | (cp >> 6));
        out[1] = char(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = char(0xE0 | (cp >> 12));
        out[1] = char(0x80 | ((cp >> 6) & 0x3F));
        out[2] = char(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = char(0xF0 | (cp >> 18));
    out[1] = char(0x80 | ((cp >> 12) & 0x3F));
    out[2] = char(0x80 | ((cp >> 6) & 0x3F));
    out[3] = char(0x80 | (cp & 0x3F));
    return 4;
}

// A lone surrogate has no UTF-8 form and becomes U+FFFD.
char32_t EncodableCodePoint(char32_t cp) { return (cp >= 0xD800 && cp <= 0xDFFF) ? kReplacement : cp; }

// CP_ACP and CP_OEMCP mean Japanese here, whatever the system locale is. A null name makes the
// callers answer false for an unknown code page.
const char* IconvName(UINT cp) {
    switch (cp) {
    case CP_ACP:
    case CP_OEMCP:
    case CP_SJIS:
        return "CP932";
    case CP_EUCJP:
    case 51932:
        return "EUC-JP-MS";
    case CP_JIS:
    case 50221:
    case 50222:
        return "ISO-2022-JP";
    default:
        return nullptr;
    }
}

// Converts a whole buffer with iconv; an invalid or unconvertible unit becomes `bad` and is
// skipped (one byte of input when decoding, one code point when encoding).
bool IconvAll(const char* to, const char* from, const char* src, size_t len, std::string& out,
              const std::string& bad, size_t skipUnit, bool* hadBad) {
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1))
        return false;
    out.clear();
    char buf[4096];
    char* in = const_cast<char*>(src);
    size_t inLeft = len;
    for (;;) {
        // Each round starts with an empty buffer, and what iconv produced is appended even when it
        // stopped on an error. in and inLeft carry the position into the next round.
        char* o = buf;
        size_t oLeft = sizeof buf;
        size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
        out.append(buf, size_t(o - buf));
        if (r != size_t(-1)) {
            if (inLeft == 0)
                break;
            continue;
        }
        // A full output buffer is not bad input, so the next round goes on from where in now
        // points.
        if (errno == E2BIG)
            continue;
        // EILSEQ or EINVAL (truncated input at the end): back to the initial shift state
        // first, so the stand-in is not read as part of a double-byte run.
        if (hadBad)
            *hadBad = true;
        o = buf;
        oLeft = sizeof buf;
        iconv(cd, nullptr, nullptr, &o, &oLeft);
        out.append(buf, size_t(o - buf));
        out += bad;
        size_t step = skipUnit;
        if (skipUnit == 2 && inLeft >= 4) {
            unsigned hi = static_cast<unsigned char>(in[0]) | (static_cast<unsigned char>(in[1]) << 8);
            if (hi >= 0xD800 && hi <= 0xDBFF)
                step = 4;
        }
        // Keeps the unsigned inLeft from wrapping below zero.
        if (step > inLeft)
            step = inLeft;
        in += step;
        inLeft -= step;
        if (inLeft == 0)
            break;
    }
    // Return to the initial shift state (ISO-2022-JP ends in ESC ( B).
    char* o = buf;
    size_t oLeft = sizeof buf;
    iconv(cd, nullptr, nullptr, &o, &oLeft);
    out.append(buf, size_t(o - buf));
    iconv_close(cd);
    return true;
}

bool DecodeWith(UINT cp, std::string_view src, std::u16string& out, bool* hadBad) {
    const char* name = IconvName(cp);
    if (!name)
        return false;
    std::string bytes;
    const std::string fffd("\xFD\xFF", 2);
    // Naming the byte order in the target keeps iconv from putting a byte order mark in front of
    // the text.
    if (!IconvAll("UTF-16LE", name, src.data(), src.size(), bytes, fffd, 1, hadBad))
        return false;
    out.resize(bytes.size() / 2);
    // Joining the bytes by value works on a machine of either byte order: 42 30 becomes 0x3042.
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = WCHAR(static_cast<unsigned char>(bytes[2 * i]) |
                       (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    return true;
}

bool EncodeWith(UINT cp, std::u16string_view src, std::string& out, bool* hadBad) {
    const char* name = IconvName(cp);
    if (!name)
        return false;
    std::string bytes(src.size() * 2, '\0');
    for (size_t i = 0; i < src.size(); ++i) {
        bytes[2 * i] = char(src[i] & 0xFF);
        bytes[2 * i + 1] = char(src[i] >> 8);
    }
    return IconvAll(name, "UTF-16LE", bytes.data(), bytes.size(), out, "?", 2, hadBad);
}

} // namespace

char32_t DecodeUtf16At(const WCHAR* s, size_t len, size_t i, int* units) {
    WCHAR c = s[i];
    // The test of i + 1 keeps a high surrogate at the end from reading past the text. For D83D
    // DE00 the sum is 0x10000 + 0xF400 + 0x200, which is 0x1F600.
    if (IsHighSurrogate(c) && i + 1 < len && IsLowSurrogate(s[i + 1])) {
        *units = 2;
        return 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(s[i + 1]) - 0xDC00);
    }
    *units = 1;
    return c;
}

bool IsInvisibleCharacter(char32_t c) {
    // These three lie below 0x20 and must be let through before the range test.
    if (c == u'\t' || c == u'\n' || c == u'\r')
        return false;
    // The gap between 0xE00FF and 0xE01F0 leaves out the variation selectors there, which must not
    // count as invisible.
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xAD || c == 0x034F || c == 0x061C ||
           c == 0x115F || c == 0x1160 || c == 0x17B4 || c == 0x17B5 || c == 0x180E ||
           (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x206F) || c == 0x3164 || c == 0xFEFF || c == 0xFFA0 ||
           (c >= 0xFFF0 && c <= 0xFFFB) || (c >= 0x1BCA0 && c <= 0x1BCA3) ||
           (c >= 0x1D173 && c <= 0x1D17A) || (c >= 0xE0000 && c <= 0xE00FF) ||
           (c >= 0xE01F0 && c <= 0xE0FFF);
}

size_t Utf16LengthOfUtf8(const char* src, size_t srcLen) {
    auto s = reinterpret_cast<const unsigned char*>(src);
    size_t n = 0;
    for (size_t i = 0; i < srcLen;) {
        int len;
        // The same decoder as in Utf8ToUtf16, so an invalid byte counts as the one unit that is
        // later written for it.
        char32_t cp = DecodeUtf8At(s, srcLen, i, &len);
        n += cp >= 0x10000 ? 2 : 1;
        i += size_t(len);
    }
    return n;
}

size_t Utf8LengthOfUtf16(const WCHAR* src, size_t srcLen) {
    size_t n = 0;
    for (size_t i = 0; i < srcLen;) {
        int units;
        // A lone surrogate counts three bytes, the length of U+FFFD, which Utf16ToUtf8 writes in
        // its place.
        char32_t cp = EncodableCodePoint(DecodeUtf16At(src, srcLen, i, &units));
        n += size_t(Utf8Units(cp));
        i += size_t(units);
    }
    return n;
}

size_t Utf8ToUtf16(const char* src, size_t srcLen, WCHAR* dst, size_t dstCap, bool* complete) {
    auto s = reinterpret_cast<const unsigned char*>(src);
    if (complete)
        *complete = false;
    // Without this return, dstCap - 1 below would wrap to a huge capacity.
    if (dstCap == 0)
        return 0;
    size_t o = 0, i = 0;
    while (i < srcLen) {
        int len;
        char32_t cp = DecodeUtf8At(s, srcLen, i, &len);
        size_t need = cp >= 0x10000 ? 2 : 1;
        // A character is written whole or not at all, with one unit kept for the terminator. With
        // dstCap 3 a surrogate pair still fits, since 2 > 2 is false, and anything after it ends
        // the loop.
        if (o + need > dstCap - 1)
            break;
        if (need == 2) {
            // The two units carry the upper and lower ten bits: 0x1F600 less 0x10000 is 0xF600,
            // which splits into 0x3D and 0x200 and gives D83D DE00.
            dst[o++] = WCHAR(0xD800 + ((cp - 0x10000) >> 10));
            dst[o++] = WCHAR(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            dst[o++] = WCHAR(cp);
        }
        i += size_t(len);
    }
    dst[o] = 0;
    if (complete)
        *complete = i >= srcLen;
    return o;
}

size_t Utf16ToUtf8(const WCHAR* src, size_t srcLen, char* dst, size_t dstCap, bool* complete) {
    if (complete)
        *complete = false;
    if (dstCap == 0)
        return 0;
    size_t o = 0, i = 0;
    while (i < srcLen) {
        int units;
        char32_t cp = EncodableCodePoint(DecodeUtf16At(src, srcLen, i, &units));
        int need = Utf8Units(cp);
        // Counts bytes of the whole sequence, so a cut never leaves part of one behind.
        if (o + size_t(need) > dstCap - 1)
            break;
        o += size_t(PutUtf8(cp, dst + o));
        i += size_t(units);
    }
    dst[o] = 0;
    if (complete)
        *complete = i >= srcLen;
    return o;
}

std::u16string Utf8ToUtf16(std::string_view s) {
    std::u16string out(Utf16LengthOfUtf8(s.data(), s.size()), u'\0');
    // The capacity of size + 1 lets the terminator land on the string's own one, where writing a
    // zero is allowed. The length was measured first, so nothing is cut.
    Utf8ToUtf16(s.data(), s.size(), out.data(), out.size() + 1);
    return out;
}

std::string Utf16ToUtf8(std::u16string_view s) {
    std::string out(Utf8LengthOfUtf16(s.data(), s.size()), '\0');
    Utf16ToUtf8(s.data(), s.size(), out.data(), out.size() + 1);
    return out;
}

bool DecodeCodePage(UINT codePage, std::string_view src, std::u16string& out) {
    if (codePage == CP_UTF8) {
        out = Utf8ToUtf16(src);
        return true;
    }
    // Without a flag to fill, the caller is not told about replaced input; false means only that
    // no converter could be had.
    return DecodeWith(codePage, src, out, nullptr);
}

bool EncodeCodePage(UINT codePage, std::u16string_view src, std::string& out) {
    if (codePage == CP_UTF8) {
        out = Utf16ToUtf8(src);
        return true;
    }
    return EncodeWith(codePage, src, out, nullptr);
}

Cp932Decoder::~Cp932Decoder() {
    if (m_converter)
        iconv_close(iconv_t(m_converter));
}

// Lets iconv write straight into the string's memory, behind the text already there. Room is made
// first, grown on E2BIG and cut at the end to what was written.
bool Cp932Decoder::AppendDecoded(std::string_view src, std::u16string& out) {
    if (!m_converter) {
        // The units are written in place, so the byte order must be the machine's own, unlike in
        // DecodeWith.
        const char* to = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";
        iconv_t cd = iconv_open(to, "CP932");
        if (cd == iconv_t(-1))
            return false;
        m_converter = cd;
    }
    iconv_t cd = iconv_t(m_converter);
    size_t at = out.size();
    out.resize(at + src.size() + 1); // a CP932 byte or pair gives one unit
    char* in = const_cast<char*>(src.data());
    size_t inLeft = src.size();
    auto written = [&](char* o) { return size_t(o - reinterpret_cast<char*>(out.data())); };
    char* o = reinterpret_cast<char*>(out.data() + at);
    size_t oLeft = (out.size() - at) * sizeof(WCHAR);
    while (inLeft > 0 && iconv(cd, &in, &inLeft, &o, &oLeft) == size_t(-1)) {
        if (errno == E2BIG) {
            // Growing may move the string's memory, so the position is kept as a byte count and o
            // is rebuilt from it.
            size_t done = written(o);
            out.resize(out.size() + inLeft + 16);
            o = reinterpret_cast<char*>(out.data()) + done;
            oLeft = out.size() * sizeof(WCHAR) - done;
            continue;
        }
        // A character the table lacks (or a lone byte that starts none) is dropped.
        size_t step = inLeft >= 2 && IsSjisLeadByte(static_cast<unsigned char>(*in)) ? 2 : 1;
        in += step;
        inLeft -= step;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    // written counts bytes, so it is divided down to units before the unused room is cut off.
    out.resize(written(o) / sizeof(WCHAR));
    return true;
}

BOOL IsDBCSLeadByte(BYTE b) { return IsSjisLeadByte(b) ? TRUE : FALSE; }

int MultiByteToWideChar(UINT codePage, DWORD flags, const char* src, int srcLen, WCHAR* dst, int dstCap) {
    if (!src || dstCap < 0 || (dstCap > 0 && !dst)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // A negative length takes in the terminator, which is then converted and counted: "abc"
    // answers 4.
    size_t len = srcLen < 0 ? std::strlen(src) + 1 : size_t(srcLen);
    std::u16string out;
    bool bad = false;
    if (codePage == CP_UTF8) {
        out = Utf8ToUtf16(std::string_view(src, len));
        bad = out.find(u'\uFFFD') != std::u16string::npos &&
              std::string_view(src, len).find("\xEF\xBF\xBD") == std::string_view::npos;
    } else if (!DecodeWith(codePage, std::string_view(src, len), out, &bad)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (bad && (flags & MB_ERR_INVALID_CHARS)) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
    }
    if (dstCap == 0)
        return int(out.size());
    // A result that fills dst exactly is accepted; it ends in a terminator only if the source
    // length took one in.
    if (out.size() > size_t(dstCap)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(dst, out.data(), out.size() * sizeof(WCHAR));
    return int(out.size());
}

int WideCharToMultiByte(UINT codePage, DWORD, const WCHAR* src, int srcLen, char* dst, int dstCap,
                        const char*, BOOL* usedDefault) {
    if (!src || dstCap < 0 || (dstCap > 0 && !dst)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    size_t len = srcLen < 0 ? wcslen(src) + 1 : size_t(srcLen);
    std::string out;
    bool bad = false;
    if (codePage == CP_UTF8)
        out = Utf16ToUtf8(std::u16string_view(src, len));
    else if (!EncodeWith(codePage, std::u16string_view(src, len), out, &bad)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Set before the capacity checks, so a length query reports replaced characters too. With
    // CP_UTF8 the answer is FALSE.
    if (usedDefault)
        *usedDefault = bad ? TRUE : FALSE;
    if (dstCap == 0)
        return int(out.size());
    if (out.size() > size_t(dstCap)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(dst, out.data(), out.size());
    return int(out.size());
}
