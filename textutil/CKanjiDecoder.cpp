// CKanjiDecoder: Shift_JIS (CP932), EUC-JP, ISO-2022-JP, UTF-8 and UTF-16 with carries.
#include "textutil/CKanjiDecoder.h"

#include "platform/base/textconv.h"
#include "platform/base/winconst.h"
#include "textutil/KanjiCode.h"

namespace {

bool In(BYTE b, int lo, int hi) {
    return b >= lo && b <= hi;
}
bool IsSjisTrail(BYTE b) {
    return In(b, 0x40, 0x7E) || In(b, 0x80, 0xFC);
}

// JIS X 0208 row/cell bytes (0x21-0x7E each) to their Shift_JIS pair.
void JisPairToSjis(BYTE j1, BYTE j2, std::string& out) {
    BYTE s1 = BYTE(((j1 + 1) >> 1) + (j1 <= 0x5E ? 0x70 : 0xB0));
    BYTE s2 = BYTE((j1 & 1) ? j2 + (j2 < 0x60 ? 0x1F : 0x20) : j2 + 0x7E);
    out += char(s1);
    out += char(s2);
}

} // namespace

CKanjiDecoder::CKanjiDecoder(int code) : m_code(code) {}

void CKanjiDecoder::Decode(const BYTE* bytes, size_t count, std::u16string& out) {
    if (m_carry.empty()) {
        DecodeAll(bytes, count, false, out);
        return;
    }
    std::string joined;
    joined.swap(m_carry);
    joined.append(reinterpret_cast<const char*>(bytes), count);
    DecodeAll(reinterpret_cast<const BYTE*>(joined.data()), joined.size(), false, out);
}

void CKanjiDecoder::Finish(std::u16string& out) {
    std::string rest;
    rest.swap(m_carry);
    DecodeAll(reinterpret_cast<const BYTE*>(rest.data()), rest.size(), true, out);
}

// Decodes s and keeps in the carry what could only be decoded with bytes still to come.
void CKanjiDecoder::DecodeAll(const BYTE* s, size_t n, bool final, std::u16string& out) {
    size_t used = SkipSignature(s, n, final);
    if (!m_signatureChecked) {
        // A new string moved in, not assign(): s never points into the carry (the callers
        // move the carry out first), but assign() must allow for it, and GCC 12 at -O3 warns
        // about that overlapping copy (-Wrestrict).
        m_carry = std::string(reinterpret_cast<const char*>(s), n);
        return;
    }
    s += used;
    n -= used;
    size_t done = n;
    switch (m_code) {
    case KANJI_SJIS:
        done = DecodeSjis(s, n, final, out);
        break;
    case KANJI_EUC:
    case KANJI_JIS: {
        m_work.clear();
        done =
            m_code == KANJI_EUC ? EucToSjis(s, n, final, m_work) : JisToSjis(s, n, final, m_work);
        DecodeSjis(reinterpret_cast<const BYTE*>(m_work.data()), m_work.size(), true, out);
        break;
    }
    case KANJI_UTF8:
    case KANJI_UTF8_NOSIG:
        done = DecodeUtf8(s, n, final, out);
        break;
    case KANJI_UNICODE:
    case KANJI_UNICODE_NOSIG:
        done = DecodeUtf16(s, n, final, false, out);
        break;
    case KANJI_UTF16BE:
    case KANJI_UTF16BE_NOSIG:
        done = DecodeUtf16(s, n, final, true, out);
        break;
    default:
        break; // nothing is decoded
    }
    m_carry.assign(reinterpret_cast<const char*>(s + done), n - done);
}

// The signature of a UTF-16 or UTF-8 stream is skipped once at its start. Returns the bytes
// it took; leaves m_signatureChecked false while too few bytes have come to tell.
size_t CKanjiDecoder::SkipSignature(const BYTE* s, size_t n, bool final) {
    if (m_signatureChecked)
        return 0;
    const char* sig = nullptr;
    switch (m_code) {
    case KANJI_UNICODE:
    case KANJI_UNICODE_NOSIG:
        sig = "\xFF\xFE";
        break;
    case KANJI_UTF16BE:
    case KANJI_UTF16BE_NOSIG:
        sig = "\xFE\xFF";
        break;
    case KANJI_UTF8:
    case KANJI_UTF8_NOSIG:
        sig = "\xEF\xBB\xBF";
        break;
    default:
        m_signatureChecked = true;
        return 0;
    }
    size_t len = std::char_traits<char>::length(sig);
    if (n < len && !final)
        return 0;
    m_signatureChecked = true;
    if (n < len)
        return 0;
    for (size_t i = 0; i < len; ++i)
        if (s[i] != BYTE(sig[i]))
            return 0;
    return len;
}

// Decodes whole characters; returns the bytes used (a lead byte at the end waits unless final).
// A lead byte whose next byte cannot be a trail byte is dropped and the next byte stands for
// itself; the characters are then converted in one pass of the stream's converter, which drops
// those the table lacks.
size_t CKanjiDecoder::DecodeSjis(const BYTE* s, size_t n, bool final, std::u16string& out) {
    std::string& clean = m_clean;
    clean.clear();
    bool ascii = true;
    size_t i = 0;
    for (; i < n; ++i) {
        BYTE b = s[i];
        if (b < 0x80) {
            clean += char(b);
            continue;
        }
        ascii = false;
        if (!IsSjisLeadByte(b)) {
            clean += char(b);
        } else if (i + 1 >= n) {
            if (!final)
                break;
        } else if (IsSjisTrail(s[i + 1])) {
            clean += char(b);
            clean += char(s[++i]);
        }
    }
    if (ascii) {
        out.append(clean.begin(), clean.end());
        return i;
    }
    if (!m_sjis.AppendDecoded(clean, out)) { // no table: only the ASCII is kept
        for (char c : clean)
            if (BYTE(c) < 0x80)
                out += WCHAR(c);
    }
    return i;
}

// EUC-JP to Shift_JIS bytes: two-byte JIS X 0208 by the JIS arithmetic, 8E xx to the single
// half-width katakana byte. JIS X 0212 (8F xx xx) has no Shift_JIS form and is dropped, as are
// bytes that start no character. Returns the bytes used.
size_t CKanjiDecoder::EucToSjis(const BYTE* s, size_t n, bool final, std::string& sjis) {
    size_t i = 0;
    while (i < n) {
        BYTE b = s[i];
        if (b < 0x80) {
            sjis += char(b);
            ++i;
            continue;
        }
        size_t need = b == 0x8F ? 3 : (b == 0x8E || In(b, 0xA1, 0xFE)) ? 2 : 1;
        if (i + need > n) {
            if (!final)
                return i;
            ++i; // the lead of an incomplete character at the end is dropped
            continue;
        }
        if (b == 0x8E && In(s[i + 1], 0xA1, 0xDF)) {
            sjis += char(s[i + 1]);
        } else if (b == 0x8F && In(s[i + 1], 0xA1, 0xFE) && In(s[i + 2], 0xA1, 0xFE)) {
            // no Shift_JIS character
        } else if (In(b, 0xA1, 0xFE) && In(s[i + 1], 0xA1, 0xFE)) {
            JisPairToSjis(BYTE(b - 0x80), BYTE(s[i + 1] - 0x80), sjis);
        } else {
            need = 1; // the byte is dropped, the next one starts afresh
        }
        i += need;
    }
    return n;
}

// ISO-2022-JP to Shift_JIS bytes. ESC $ x: JIS X 0208; ESC ( I: half-width katakana; ESC (
// with another letter: one-byte mode; SO and SI switch half-width katakana on and off; other
// escapes are dropped. The mode lasts across chunks; an escape or a two-byte character cut
// by the chunk end waits in the carry. Returns the bytes used.
size_t CKanjiDecoder::JisToSjis(const BYTE* s, size_t n, bool final, std::string& sjis) {
    size_t i = 0;
    while (i < n) {
        BYTE b = s[i];
        size_t need = 1;
        if (b == 0x1B) {
            need = (i + 1 < n && s[i + 1] == '$' && i + 2 < n && s[i + 2] == '(') ? 4
                   : (i + 1 < n && (s[i + 1] == '$' || s[i + 1] == '('))          ? 3
                                                                                  : 2;
        } else if (m_jisMode == JisMode::Kanji && !m_jisShiftOut && In(b, 0x21, 0x7E)) {
            need = 2;
        }
        if (i + need > n) {
            if (!final)
                return i;
            ++i; // the ESC or first byte of an incomplete escape or character is dropped
            continue;
        }
        if (b == 0x1B) {
            BYTE c = s[i + 1];
            if (c == '$')
                m_jisMode = JisMode::Kanji;
            else if (c == '(')
                m_jisMode = s[i + 2] == 'I' ? JisMode::Kana : JisMode::Ascii;
            else if (c < 0x20)
                need = 1; // a lone ESC is dropped; the control after it stays
        } else if (b == 0x0E || b == 0x0F) {
            m_jisShiftOut = b == 0x0E;
        } else if (b < 0x21 || b >= 0x7F) {
            sjis += char(b);
        } else if (m_jisShiftOut || m_jisMode == JisMode::Kana) {
            sjis += char(b <= 0x5F ? b + 0x80 : b);
        } else if (m_jisMode == JisMode::Kanji) {
            if (In(s[i + 1], 0x21, 0x7E))
                JisPairToSjis(b, s[i + 1], sjis);
            else
                need = 1;
        } else {
            sjis += char(b);
        }
        i += need;
    }
    return n;
}

namespace {

// Length of the UTF-8 sequence a lead byte starts, or 0 for a byte that starts none.
int Utf8SequenceLength(BYTE b) {
    if (b < 0x80)
        return 1;
    if (In(b, 0xC2, 0xDF))
        return 2;
    if (In(b, 0xE0, 0xEF))
        return 3;
    if (In(b, 0xF0, 0xF4))
        return 4;
    return 0;
}

// Whether byte k (1-based) of the sequence led by lead may be c: no overlong forms, no
// surrogates, nothing above U+10FFFF.
bool Utf8ContinuationFits(BYTE lead, int k, BYTE c) {
    if (k == 1) {
        if (lead == 0xE0)
            return In(c, 0xA0, 0xBF);
        if (lead == 0xED)
            return In(c, 0x80, 0x9F);
        if (lead == 0xF0)
            return In(c, 0x90, 0xBF);
        if (lead == 0xF4)
            return In(c, 0x80, 0x8F);
    }
    return In(c, 0x80, 0xBF);
}

void AppendCodePoint(char32_t cp, std::u16string& out) {
    if (cp < 0x10000) {
        out += WCHAR(cp);
    } else {
        cp -= 0x10000;
        out += WCHAR(0xD800 + (cp >> 10));
        out += WCHAR(0xDC00 + (cp & 0x3FF));
    }
}

} // namespace

// Sequences of 1 to 4 bytes; 4-byte ones become surrogate pairs; an invalid byte becomes '?'.
// An incomplete sequence at the end waits unless final. Returns the bytes used.
size_t CKanjiDecoder::DecodeUtf8(const BYTE* s, size_t n, bool final, std::u16string& out) {
    size_t i = 0;
    while (i < n) {
        BYTE b = s[i];
        if (b < 0x80) {
            out += WCHAR(b);
            ++i;
            continue;
        }
        int len = Utf8SequenceLength(b);
        int k = 1;
        while (len > 0 && k < len && i + k < n && Utf8ContinuationFits(b, k, s[i + k]))
            ++k;
        if (len > 0 && k < len && i + k == n && !final)
            return i; // the rest of the sequence is still to come
        if (len == 0 || k < len) {
            out += u'?';
            ++i;
            continue;
        }
        char32_t cp = len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        for (int j = 1; j < len; ++j)
            cp = (cp << 6) | (s[i + j] & 0x3F);
        AppendCodePoint(cp, out);
        i += size_t(len);
    }
    return n;
}

// Units of two bytes; an odd byte or a high surrogate at the end waits unless final (an odd
// last byte of the file is dropped). Returns the bytes used.
size_t CKanjiDecoder::DecodeUtf16(const BYTE* s, size_t n, bool final, bool bigEndian,
                                  std::u16string& out) {
    size_t whole = n & ~size_t(1);
    size_t i = 0;
    for (; i < whole; i += 2) {
        WCHAR unit = bigEndian ? WCHAR((s[i] << 8) | s[i + 1]) : WCHAR(s[i] | (s[i + 1] << 8));
        if (!final && i + 2 >= whole && unit >= 0xD800 && unit <= 0xDBFF)
            return i;
        out += unit;
    }
    return final ? n : i;
}
