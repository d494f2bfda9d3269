// UTF-8/UTF-16 conversion and message-buffer writes of the client layer.
#include "pgclient/pg_text.h"

#include <cstring>
#include <new>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "pgclient/pg_client.h"

namespace {

// Converts text between UTF-8 and UTF-16 and writes messages into a caller's buffer of
// PG_MESSAGE_CAPACITY units. Decoding takes two passes: Utf8UnitsOf measures, then Utf8ConvertInto
// writes without checking the room, so both must count each sequence alike. DecodeSequence
// validates the multi-byte sequences for them. Message text, from either encoding, ends up in
// MsgAppend, which finds the end of the present text and enforces the capacity.
constexpr char16_t kReplacement = 0xFFFD;
constexpr uint64_t kHighBits = 0x8080808080808080ull;

inline bool IsCont(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

// Decodes one sequence at s[i] (not ASCII); returns the code point or -1 for a malformed
// byte, and the bytes taken in *used.
inline int32_t DecodeSequence(const unsigned char* s, size_t n, size_t i, size_t* used) {
    // The && chains test from left to right, so a later byte is read only once those before it
    // fit. C0 and C1 are refused because they could only encode ASCII in two bytes. E3 81 82 gives
    // 0x3000 | 0x40 | 0x02 = U+3042.
    unsigned char b = s[i];
    size_t left = n - i;
    if (b >= 0xC2 && b <= 0xDF) {
        if (left >= 2 && IsCont(s[i + 1])) {
            *used = 2;
            return ((b & 0x1F) << 6) | (s[i + 1] & 0x3F);
        }
    } else if (b >= 0xE0 && b <= 0xEF) {
        // After E0 a second byte below A0 would be an overlong form, and after ED one above 9F
        // would encode a surrogate; both are refused.
        unsigned char lo = b == 0xE0 ? 0xA0 : 0x80, hi = b == 0xED ? 0x9F : 0xBF;
        if (left >= 3 && s[i + 1] >= lo && s[i + 1] <= hi && IsCont(s[i + 2])) {
            *used = 3;
            return ((b & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F);
        }
    } else if (b >= 0xF0 && b <= 0xF4) {
        // F0 needs at least 90 to avoid an overlong form, and F4 at most 8F to stay within
        // U+10FFFF.
        unsigned char lo = b == 0xF0 ? 0x90 : 0x80, hi = b == 0xF4 ? 0x8F : 0xBF;
        if (left >= 4 && s[i + 1] >= lo && s[i + 1] <= hi && IsCont(s[i + 2]) && IsCont(s[i + 3])) {
            *used = 4;
            return ((b & 0x07) << 18) | ((s[i + 1] & 0x3F) << 12) | ((s[i + 2] & 0x3F) << 6) |
                   (s[i + 3] & 0x3F);
        }
    }
    *used = 1;
    // Just the lead byte is consumed, so decoding resumes at the next one: E3 81 41 gives two
    // U+FFFD and then A.
    return -1;
}

// One decoder for both passes, so measuring and converting can never disagree.
template <bool Write> size_t Decode(const unsigned char* s, size_t n, char16_t* out) {
    size_t i = 0, units = 0;
    while (i < n) {
        while (i + 8 <= n) {
            uint64_t v;
            std::memcpy(&v, s + i, 8);
            // A set top bit means a non-ASCII byte somewhere in the eight; the mask is the same
            // for each byte, so byte order does not matter.
            if (v & kHighBits)
                break;
            if constexpr (Write)
                for (int k = 0; k < 8; ++k)
                    out[units + k] = s[i + k];
            i += 8;
            units += 8;
        }
        if (i >= n)
            break;
        if (s[i] < 0x80) {
            if constexpr (Write)
                out[units] = s[i];
            ++i, ++units;
            continue;
        }
        size_t used;
        int32_t cp = DecodeSequence(s, n, i, &used);
        i += used;
        if (cp >= 0x10000) {
            if constexpr (Write) {
                cp -= 0x10000;
                out[units] = char16_t(0xD800 + (cp >> 10));
                out[units + 1] = char16_t(0xDC00 + (cp & 0x3FF));
            }
            units += 2;
        } else {
            if constexpr (Write)
                out[units] = cp < 0 ? kReplacement : char16_t(cp);
            ++units;
        }
    }
    return units;
}

} // namespace

size_t Utf8UnitsOf(const char* src, size_t len) {
    return Decode<false>(reinterpret_cast<const unsigned char*>(src), len, nullptr);
}

// The decoder of Decode<true>, with runs of ASCII copied 16 bytes at a time: most values of a
// result are ASCII, and this routine converts every value of every fetched row.
WCHAR* Utf8ConvertInto(const char* src, size_t len, WCHAR* dst) {
    // dst needs room for Utf8UnitsOf(src, len) units. The block stores stay within it, because
    // each writes exactly as many units as the ASCII bytes just checked.
    const unsigned char* s = reinterpret_cast<const unsigned char*>(src);
    size_t i = 0;
    while (i < len) {
#ifdef __SSE2__
        const __m128i zero = _mm_setzero_si128();
        while (i + 16 <= len) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
            if (_mm_movemask_epi8(v))
                break;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_unpacklo_epi8(v, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 8), _mm_unpackhi_epi8(v, zero));
            i += 16;
            dst += 16;
        }
        if (i + 8 <= len) { // eight ASCII bytes at once: the rest of a run shorter than 16
            __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + i));
            if (!(_mm_movemask_epi8(v) & 0xFF)) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_unpacklo_epi8(v, zero));
                i += 8;
                dst += 8;
            }
        }
#endif
        while (i + 8 <= len) {
            uint64_t v;
            std::memcpy(&v, s + i, 8);
            if (v & kHighBits)
                break;
            for (int k = 0; k < 8; ++k)
                dst[k] = s[i + k];
            i += 8;
            dst += 8;
        }
        while (i < len && s[i] < 0x80)
            *dst++ = s[i++];
        if (i >= len)
            break;
        // Kana and kanji: three bytes whose lead byte allows every continuation byte.
        unsigned char b = s[i];
        // E0 and ED limit their second byte, so they are left to DecodeSequence, as is a sequence
        // cut short by len.
        if (b >= 0xE1 && b <= 0xEF && b != 0xED && i + 3 <= len && IsCont(s[i + 1]) &&
            IsCont(s[i + 2])) {
            *dst++ = char16_t(((b & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F));
            i += 3;
            continue;
        }
        size_t used;
        int32_t cp = DecodeSequence(s, len, i, &used);
        i += used;
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600: the upper ten bits, 0x3D, give D83D and the lower ten, 0x200,
            // give DE00.
            cp -= 0x10000;
            *dst++ = char16_t(0xD800 + (cp >> 10));
            *dst++ = char16_t(0xDC00 + (cp & 0x3FF));
        } else {
            *dst++ = cp < 0 ? kReplacement : char16_t(cp);
        }
    }
    return dst;
}

WCHAR* Utf8ConvertTerminated(const char* src, WCHAR* dst) {
    const unsigned char* s = reinterpret_cast<const unsigned char*>(src);
    for (size_t i = 0;;) {
        unsigned char b = s[i];
        if (b < 0x80) {
            *dst++ = b;
            if (!b)
                return dst;
            ++i;
            continue;
        }
        // The terminator is no continuation byte, so no check reads past it.
        size_t used;
        // The length is unknown here, so i + 4 allows the longest sequence and the continuation
        // checks do the stopping: E3 right before the terminator fails on its second byte and
        // gives U+FFFD.
        int32_t cp = DecodeSequence(s, i + 4, i, &used);
        i += used;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            *dst++ = char16_t(0xD800 + (cp >> 10));
            *dst++ = char16_t(0xDC00 + (cp & 0x3FF));
        } else {
            *dst++ = cp < 0 ? kReplacement : char16_t(cp);
        }
    }
}

std::u16string Utf8ToWide(const char* src, size_t maxBytes) {
    if (!src)
        return std::u16string();
    size_t len = std::strlen(src);
    // The cut falls on a sequence boundary, so that it does not add a U+FFFD of its own to the
    // result.
    if (len > maxBytes)
        len = Utf8PrefixBytes(src, len, maxBytes);
    std::u16string out(Utf8UnitsOf(src, len), u'\0');
    Utf8ConvertInto(src, len, out.data());
    return out;
}

std::string WideToUtf8(const WCHAR* src) {
    std::string out;
    if (!src)
        return out;
    size_t n = 0;
    while (src[n])
        ++n;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        uint32_t c = src[i];
        if (c < 0x80) {
            out += char(c);
            continue;
        }
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && src[i + 1] >= 0xDC00 &&
            src[i + 1] <= 0xDFFF) {
            // ++i takes the low surrogate along, so the loop does not meet it again as a lone one.
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (src[++i] - 0xDC00);
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = kReplacement;
        }
        if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
        }
        out += char(0x80 | (c & 0x3F));
    }
    return out;
}

size_t WidePrefixUnits(const char16_t* s, size_t len, size_t maxUnits) {
    if (len <= maxUnits)
        return len;
    // Checking the last kept unit is enough: a, b, D83D, DE00 cut at 3 would end in D83D, so 2 is
    // returned.
    size_t n = maxUnits;
    if (n > 0 && s[n - 1] >= 0xD800 && s[n - 1] <= 0xDBFF)
        --n; // never keep a high surrogate without its partner
    return n;
}

size_t Utf8PrefixBytes(const char* s, size_t len, size_t maxBytes) {
    if (len <= maxBytes)
        return len;
    // s[n] is the first byte dropped; if it is a continuation byte, the cut lies inside a sequence
    // and moves back to its lead byte. E3 81 82 cut at 2 goes back to 0. Three steps suffice, as
    // no valid sequence has more continuation bytes.
    size_t n = maxBytes;
    for (int back = 0; back < 3 && n > 0 && IsCont(static_cast<unsigned char>(s[n])); ++back)
        --n;
    return n;
}

int pg_utf8_to_wide(const char* text, WCHAR* buffer, int capacity) {
    if (!buffer || capacity < 1)
        return 0;
    try {
        std::u16string w = Utf8ToWide(text ? text : "");
        // One unit is held back for the terminator, and the result counts it: an empty or null
        // text returns 1, while 0 means no usable buffer or no memory.
        size_t n = WidePrefixUnits(w.data(), w.size(), size_t(capacity) - 1);
        std::memcpy(buffer, w.data(), n * sizeof(WCHAR));
        buffer[n] = 0;
        return int(n) + 1;
    } catch (const std::bad_alloc&) {
        buffer[0] = 0;
        return 0;
    }
}

void MsgClear(WCHAR* msg) {
    if (msg)
        msg[0] = 0;
}

void MsgAppend(WCHAR* msg, std::u16string_view text, size_t maxChars) {
    if (!msg)
        return;
    size_t have = 0;
    // The scan stops at the last unit even without a NUL, so a full buffer leaves room 0 and just
    // gets its terminator rewritten. The buffer must hold a terminated text beforehand; MsgSet
    // ensures that by clearing it first.
    while (have < size_t(PG_MESSAGE_CAPACITY) - 1 && msg[have])
        ++have;
    size_t room = size_t(PG_MESSAGE_CAPACITY) - 1 - have;
    if (maxChars < room)
        room = maxChars;
    size_t n = WidePrefixUnits(text.data(), text.size(), room);
    std::memcpy(msg + have, text.data(), n * sizeof(WCHAR));
    msg[have + n] = 0;
}

void MsgSet(WCHAR* msg, std::u16string_view text, size_t maxChars) {
    // text must not view msg itself, since its first unit is zeroed before the copy.
    MsgClear(msg);
    MsgAppend(msg, text, maxChars);
}

void MsgAppendUtf8(WCHAR* msg, const char* text, size_t maxChars, size_t maxBytes) {
    if (!msg)
        return;
    // A unit takes at most three bytes, so this many bytes give every unit the buffer can hold;
    // converting on the stack keeps the message free of allocation.
    constexpr size_t kMaxBytes = 3 * size_t(PG_MESSAGE_CAPACITY) + 3;
    // Decoding never yields more units than bytes, so an array as long as the byte limit cannot
    // overflow.
    WCHAR units[kMaxBytes];
    text = text ? text : "";
    size_t len = std::strlen(text);
    len = Utf8PrefixBytes(text, len, maxBytes < kMaxBytes ? maxBytes : kMaxBytes);
    size_t n = size_t(Utf8ConvertInto(text, len, units) - units);
    MsgAppend(msg, std::u16string_view(units, n), maxChars);
}

void MsgSetUtf8(WCHAR* msg, const char* text, size_t maxChars, size_t maxBytes) {
    MsgClear(msg);
    MsgAppendUtf8(msg, text, maxChars, maxBytes);
}
