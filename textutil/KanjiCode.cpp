// Detection of the encoding of Japanese text by signatures, escapes and scoring; line ends.
#include "textutil/KanjiCode.h"

namespace {

// A scorer's findings: valid is cleared at the first sequence the encoding does not allow.
struct Score {
    // DetectKanjiCodeByScore ignores the counts of a score whose valid is false, however high they
    // are.
    bool valid = true;
    int hiragana = 0; // a
    int katakana = 0; // b
    // A sum of weights rather than a count: a character of kFrequent adds 3, any other scored one
    // adds 1 or 2 depending on the scorer.
    int frequent = 0; // c
    // Can fall below zero in ScoreSjis, which also subtracts.
    int halfKana = 0; // d
    // The factor is in tenths, and 0 leaves the sum as it is: two hiragana give 10, and with
    // factor 15 they give 10 * 15 / 10 = 15. A listed frequent character is worth 3 * 3 = 9
    // points.
    int Total(int factor) const {
        int s = 5 * hiragana + 2 * katakana + 3 * frequent + halfKana;
        return factor > 0 ? s * factor / 10 : s;
    }
};

// clang-format off
// Frequent characters in each encoding: 。、，〜日人一見事本年時分大小上下高低.
struct Frequent { BYTE sjis[2]; BYTE euc[2]; BYTE utf8[3]; };
// Each row is one character in the three encodings. IsFrequent compares exactly two, two and three
// bytes, so a new row needs forms of those lengths.
constexpr Frequent kFrequent[] = {
    {{0x81, 0x42}, {0xA1, 0xA3}, {0xE3, 0x80, 0x82}}, {{0x81, 0x41}, {0xA1, 0xA2}, {0xE3, 0x80, 0x81}},
    {{0x81, 0x43}, {0xA1, 0xA4}, {0xEF, 0xBC, 0x8C}}, {{0x81, 0x60}, {0xA1, 0xC1}, {0xE3, 0x80, 0x9C}},
    {{0x93, 0xFA}, {0xC6, 0xFC}, {0xE6, 0x97, 0xA5}}, {{0x90, 0x6C}, {0xBF, 0xCD}, {0xE4, 0xBA, 0xBA}},
    {{0x88, 0xEA}, {0xB0, 0xEC}, {0xE4, 0xB8, 0x80}}, {{0x8C, 0xA9}, {0xB8, 0xAB}, {0xE8, 0xA6, 0x8B}},
    {{0x8E, 0x96}, {0xBB, 0xF6}, {0xE4, 0xBA, 0x8B}}, {{0x96, 0x7B}, {0xCB, 0xDC}, {0xE6, 0x9C, 0xAC}},
    {{0x94, 0x4E}, {0xC7, 0xAF}, {0xE5, 0xB9, 0xB4}}, {{0x8E, 0x9E}, {0xBB, 0xFE}, {0xE6, 0x99, 0x82}},
    {{0x95, 0xAA}, {0xCA, 0xAC}, {0xE5, 0x88, 0x86}}, {{0x91, 0xE5}, {0xC2, 0xE7}, {0xE5, 0xA4, 0xA7}},
    {{0x8F, 0xAC}, {0xBE, 0xAE}, {0xE5, 0xB0, 0x8F}}, {{0x8F, 0xE3}, {0xBE, 0xE5}, {0xE4, 0xB8, 0x8A}},
    {{0x89, 0xBA}, {0xB2, 0xBC}, {0xE4, 0xB8, 0x8B}}, {{0x8D, 0x82}, {0xB9, 0xE2}, {0xE9, 0xAB, 0x98}},
    {{0x92, 0xE1}, {0xC4, 0xE3}, {0xE4, 0xBD, 0x8E}},
};
// clang-format on
constexpr int kFrequentWeight = 3;

enum class Enc { Sjis, Euc, Utf8 };

// Reads up to two bytes from p, or three for UTF-8; the caller has already checked that they are
// there.
bool IsFrequent(Enc enc, const BYTE* p) {
    for (const Frequent& f : kFrequent) {
        const BYTE* bytes = enc == Enc::Sjis ? f.sjis : enc == Enc::Euc ? f.euc : f.utf8;
        int len = enc == Enc::Utf8 ? 3 : 2;
        bool same = true;
        for (int i = 0; i < len && same; ++i)
            same = p[i] == bytes[i];
        if (same)
            return true;
    }
    return false;
}

bool In(BYTE b, int lo, int hi) {
    return b >= lo && b <= hi;
}

Score ScoreSjis(const BYTE* s, size_t n) {
    Score sc;
    size_t i = 0;
    // The last four bytes are never scored, so a character cut off at the sample's end cannot
    // clear valid. A step is at most four bytes, so i stays below n and the unsigned n - i cannot
    // wrap. A zero byte ends the scoring as well.
    while (n - i > 4 && s[i]) {
        BYTE b = s[i];
        if (b < 0x80) {
            ++i;
        } else if (In(b, 0xA0, 0xDF)) {
            // EF BD and EF BE begin half-width katakana in UTF-8. The pair was just passed over as
            // one double-byte character, so this third byte earns no point as Shift_JIS katakana.
            bool afterUtf8Kana =
                i >= 2 && s[i - 2] == 0xEF && (s[i - 1] == 0xBD || s[i - 1] == 0xBE);
            if (!afterUtf8Kana)
                ++sc.halfKana;
            // Takes back the point for 0xA1 to 0xA5, which include the EUC-JP lead bytes of kana.
            // The EUC pair A4 AB thus gives 1 point here (0 for A4, 1 for AB) against 5 in
            // ScoreEuc.
            if (In(b, 0xA1, 0xA5))
                --sc.halfKana;
            ++i;
        } else if ((In(b, 0x81, 0x9F) || In(b, 0xE0, 0xFC)) &&
                   (In(s[i + 1], 0x40, 0x7E) || In(s[i + 1], 0x80, 0xFC))) {
            BYTE t = s[i + 1];
            if (b == 0x82 && In(t, 0x9F, 0xF1))
                ++sc.hiragana;
            else if (b == 0x83 && In(t, 0x40, 0x96))
                ++sc.katakana;
            else if (!(b == 0xEF && (t == 0xBD || t == 0xBE)))
                sc.frequent += IsFrequent(Enc::Sjis, s + i) ? kFrequentWeight : 1;
            i += 2;
        } else {
            sc.valid = false;
            break;
        }
    }
    return sc;
}

// Sorts a three-byte sequence by its ranges: U+3041 to U+309E hiragana, U+30A1 to U+30F6 katakana,
// U+FF61 to U+FF9F half-width katakana. Anything else, kanji included, weighs at least 2, where
// the two-byte encodings give 1.
void ScoreUtf8Triple(const BYTE* p, Score& sc) {
    BYTE b = p[0], t1 = p[1], t2 = p[2];
    if (b == 0xE3 && ((t1 == 0x81 && In(t2, 0x81, 0xBF)) || (t1 == 0x82 && In(t2, 0x80, 0x9E))))
        ++sc.hiragana;
    else if (b == 0xE3 &&
             ((t1 == 0x82 && In(t2, 0xA1, 0xBF)) || (t1 == 0x83 && In(t2, 0x80, 0xB6))))
        ++sc.katakana;
    else if (b == 0xEF &&
             ((t1 == 0xBD && In(t2, 0xA1, 0xBF)) || (t1 == 0xBE && In(t2, 0x80, 0x9F))))
        ++sc.halfKana;
    else
        sc.frequent += IsFrequent(Enc::Utf8, p) ? kFrequentWeight : 2;
}

Score ScoreUtf8(const BYTE* s, size_t n) {
    Score sc;
    size_t i = 0;
    auto cont = [&](size_t k) { return In(s[k], 0x80, 0xBF); };
    while (n - i > 4 && s[i]) {
        BYTE b = s[i];
        if (b < 0x80) {
            ++i;
        } else if (In(b, 0xC0, 0xDF) && cont(i + 1)) {
            // Two-byte sequences are accepted but add no points, so text with no longer sequences
            // totals 0 as UTF-8.
            i += 2;
        } else if (In(b, 0xE0, 0xEF) && cont(i + 1) && cont(i + 2)) {
            ScoreUtf8Triple(s + i, sc);
            i += 3;
        } else if (b >= 0xF0 && cont(i + 1) && cont(i + 2)) {
            i += 4;
        } else {
            sc.valid = false;
            break;
        }
    }
    return sc;
}

Score ScoreEuc(const BYTE* s, size_t n) {
    Score sc;
    size_t i = 0;
    while (n - i > 4 && s[i]) {
        BYTE b = s[i];
        if (b <= 0x80) {
            ++i;
        } else if (b == 0x8E && In(s[i + 1], 0xA1, 0xFE)) {
            ++sc.halfKana;
            i += 2;
        } else if (b == 0x8F && In(s[i + 1], 0xA1, 0xFE) && In(s[i + 2], 0xA1, 0xFE)) {
            // Three-byte characters are accepted without points.
            i += 3;
        } else if (In(b, 0xA1, 0xFE) && In(s[i + 1], 0xA1, 0xFE)) {
            BYTE t = s[i + 1];
            if (b == 0xA4 && In(t, 0xA1, 0xF3))
                ++sc.hiragana;
            else if (b == 0xA5 && In(t, 0xA1, 0xF6))
                ++sc.katakana;
            else
                sc.frequent += IsFrequent(Enc::Euc, s + i) ? kFrequentWeight : 1;
            i += 2;
        } else {
            // Reached by 0x81 to 0x8D and 0x90 to 0xA0 at a character's start, among others; a
            // Shift_JIS hiragana, with lead byte 0x82, rules out EUC-JP this way.
            sc.valid = false;
            break;
        }
    }
    return sc;
}

// Zero bytes do not count, so ASCII text in UTF-16, such as 41 00 42 00, has no pair.
bool HasAsciiPair(const BYTE* s, size_t n) {
    for (size_t i = 0; i + 1 < n; ++i)
        if (In(s[i], 0x01, 0x7F) && In(s[i + 1], 0x01, 0x7F))
            return true;
    return false;
}

} // namespace

int DetectKanjiCodeByScore(const BYTE* bytes, size_t count) {
    // The scorers look up to three bytes ahead of a sequence only while more than four remain.
    struct Candidate {
        int code;
        Score score;
        // Tenths for Score::Total. It matters because UTF-8 kana also read as Shift_JIS: E3 81 82
        // E3 81 84 scores 5 + 3 + 3 = 11 there, and as UTF-8 10 unscaled but 15 with the factor.
        int factor;
    } candidates[] = {
        {KANJI_SJIS, ScoreSjis(bytes, count), 0},
        {KANJI_UTF8_NOSIG, ScoreUtf8(bytes, count), 15},
        {KANJI_EUC, ScoreEuc(bytes, count), 0},
    };
    int best = KANJI_UNKNOWN;
    int bestScore = 0;
    for (const Candidate& c : candidates) {
        int total = c.score.Total(c.factor);
        // The strict comparison keeps the earlier candidate on a tie and never lets a total of 0
        // or less win.
        if (c.score.valid && total > bestScore) {
            best = c.code;
            bestScore = total;
        }
    }
    return best;
}

int DetectKanjiCode(const BYTE* s, size_t n) {
    if (n == 0)
        return KANJI_SJIS;
    // Signatures come first because the scan below would take their high bytes for ordinary text.
    if (n >= 2 && s[0] == 0xFF && s[1] == 0xFE)
        return KANJI_UNICODE;
    if (n >= 2 && s[0] == 0xFE && s[1] == 0xFF)
        return KANJI_UTF16BE;
    if (n >= 3 && s[0] == 0xEF && s[1] == 0xBB && s[2] == 0xBF)
        return KANJI_UTF8;
    bool asciiPair = HasAsciiPair(s, n);
    bool allAscii = true;
    for (size_t i = 0; i < n; ++i) {
        BYTE b = s[i];
        // The escape counts only while no byte of 0x80 or above has come before it.
        if (allAscii && b == 0x1B && i + 1 < n && s[i + 1] == '$')
            return KANJI_JIS;
        if (b >= 0x80)
            allAscii = false;
        else if (!asciiPair && i + 1 < n && s[i + 1] == 0)
            return i % 2 == 0 ? KANJI_UNICODE_NOSIG : KANJI_UTF16BE_NOSIG;
    }
    if (allAscii)
        return KANJI_SJIS;
    // A sample of four bytes or fewer gets no points from any scorer and ends up as KANJI_EUC.
    int code = DetectKanjiCodeByScore(s, n);
    return code == KANJI_UNKNOWN ? KANJI_EUC : code;
}

// Returns string literals, so the caller must not free them.
const WCHAR* GetKanjiCodeName(int code) {
    switch (code) {
    case KANJI_SJIS:
        return u"SJIS";
    case KANJI_EUC:
        return u"EUC";
    case KANJI_JIS:
        return u"JIS";
    case KANJI_UNICODE:
        return u"UNICODE";
    case KANJI_UTF8:
        return u"UTF8";
    case KANJI_UNICODE_NOSIG:
        return u"UNICODE(no signature)";
    case KANJI_UTF8_NOSIG:
        return u"UTF8(no signature)";
    case KANJI_UTF16BE:
        return u"UTF16BE";
    case KANJI_UTF16BE_NOSIG:
        return u"UTF16BE(no signature)";
    default:
        return u"";
    }
}

int GetLineEndType(const WCHAR* text, int count) {
    // A zero unit ends the scan before count is reached.
    for (int i = 0; i < count && text[i]; ++i) {
        if (text[i] == u'\n')
            return LINE_FEED_LF;
        // The bound is tested before the next unit is read, so nothing at or beyond count is
        // touched.
        if (text[i] == u'\r')
            return i + 1 < count && text[i + 1] == u'\n' ? LINE_FEED_CRLF : LINE_FEED_CR;
    }
    return LINE_FEED_NONE;
}

int GetStrLineEndType(const WCHAR* text) {
    for (const WCHAR* p = text; *p; ++p) {
        if (*p == u'\n')
            return LINE_FEED_LF;
        // Reading p[1] needs no bound: after a final CR it is the terminator, which gives
        // LINE_FEED_CR.
        if (*p == u'\r')
            return p[1] == u'\n' ? LINE_FEED_CRLF : LINE_FEED_CR;
    }
    return LINE_FEED_NONE;
}

const WCHAR* GetLineEndTypeName(int type) {
    switch (type) {
    case LINE_FEED_CRLF:
        // The doubled backslashes make the escapes visible text instead of control characters.
        return u"CR+LF(\\r\\n)";
    case LINE_FEED_LF:
        return u"LF(\\n)";
    case LINE_FEED_CR:
        return u"CR(\\r)";
    default:
        return u"";
    }
}
