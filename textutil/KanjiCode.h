// Encoding codes of Japanese text files, their detection from a sample, and line-end types.
#pragma once

#include <cstddef>

#include "platform/base/wintypes.h"

// clang-format off
enum KanjiCode {
    KANJI_SJIS          = 1,
    KANJI_EUC           = 2,
    KANJI_JIS           = 3,  // ISO-2022-JP
    KANJI_UNICODE       = 5,  // UTF-16 little-endian with signature
    KANJI_UTF8          = 6,  // with signature
    KANJI_UNICODE_NOSIG = 7,
    KANJI_UTF8_NOSIG    = 8,
    KANJI_UNKNOWN       = 9,  // undecided; also a file opened for writing
    KANJI_UTF16BE       = 10, // with signature
    KANJI_UTF16BE_NOSIG = 11,
};

enum LineEndType {
    LINE_FEED_NONE = 0,
    LINE_FEED_CRLF = 1,
    LINE_FEED_LF   = 2,
    LINE_FEED_CR   = 3,
};
// clang-format on

// Bytes of the sample DetectKanjiCode reads from a file's start.
inline constexpr size_t kKanjiSampleSize = 65536;

// Decides the encoding of a sample (a file's first bytes): signatures, ISO-2022-JP escapes in
// ASCII text, UTF-16 without signature in ASCII-like text, else the scorers. An empty or pure
// ASCII sample is KANJI_SJIS; an undecided one KANJI_EUC.
int DetectKanjiCode(const BYTE* sample, size_t count);

// Scores the sample as Shift_JIS, UTF-8 and EUC-JP (hiragana, katakana, half-width katakana
// and frequent characters) and returns the best valid one: KANJI_SJIS, KANJI_UTF8_NOSIG,
// KANJI_EUC, or KANJI_UNKNOWN when none scores above 0. Equal scores keep the earlier.
int DetectKanjiCodeByScore(const BYTE* bytes, size_t count);

// The display name of a code ("SJIS", "UTF8(no signature)", ...); "" for KANJI_UNKNOWN and
// anything else.
const WCHAR* GetKanjiCodeName(int code);

// The line end of the first line end among the first count units: CR LF, a lone LF, a lone CR,
// or LINE_FEED_NONE. A CR at the last of the count units counts as a lone CR.
int GetLineEndType(const WCHAR* text, int count);
// The same over a terminated text.
int GetStrLineEndType(const WCHAR* text);
// "CR+LF(\r\n)", "LF(\n)", "CR(\r)"; "" for LINE_FEED_NONE.
const WCHAR* GetLineEndTypeName(int type);
