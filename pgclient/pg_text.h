// Text helpers of the client layer: UTF-8/UTF-16 conversion and the caller's message buffer.
#pragma once

#include <cstddef>
#include <string>

#include "pgclient/pg_client.h"
#include "platform/base/wintypes.h"

// clang-format off
// The layer's own message texts.
inline constexpr char16_t kMsgNoMemory[]      = u"memory allocation error.";
inline constexpr char16_t kMsgSocketNotOpen[] = u"socket is not open.";
inline constexpr char16_t kMsgSelectError[]   = u"socket select error.";
inline constexpr char16_t kMsgCancelled[]     = u"キャンセルされました。";
inline constexpr char16_t kMsgLibNotFound[]   = PG_LIBRARY_NAME u"が見つかりません";
inline constexpr char16_t kMsgLibInitError[]  = PG_LIBRARY_NAME u"の初期化に失敗しました。\n" PG_LIBRARY_NAME u"のバージョンが古い可能性があります。";
inline constexpr char16_t kMsgLibFreeError[]  = PG_LIBRARY_NAME u"の開放に失敗しました。";
inline constexpr char16_t kMsgLoginFailed[]   = u"ログインできませんでした。";
inline constexpr char16_t kMsgSqlExecuted[]   = u"SQLが実行されました。";
inline constexpr char16_t kMsgCopyUnsupported[] = u"COPY is not supported.";
inline constexpr char16_t kMsgShowingResult[] = u"検索結果表示中";
// clang-format on

// Exact decoding shared by measuring and converting: malformed bytes become one U+FFFD each.
size_t Utf8UnitsOf(const char* src, size_t len);                 // UTF-16 units of the text
WCHAR* Utf8ConvertInto(const char* src, size_t len, WCHAR* dst); // writes Utf8UnitsOf units
// Converts a NUL-terminated text with the same decoding (Utf8UnitsOf(src, strlen(src)) units,
// never more than its bytes) and terminates it; returns the place after the terminator.
WCHAR* Utf8ConvertTerminated(const char* src, WCHAR* dst);
std::u16string Utf8ToWide(const char* src, size_t maxBytes = static_cast<size_t>(-1));
// UTF-8 form of a UTF-16 text; a lone surrogate becomes U+FFFD.
std::string WideToUtf8(const WCHAR* src);
// The length of the longest prefix of at most maxUnits units that does not split a pair.
size_t WidePrefixUnits(const char16_t* s, size_t len, size_t maxUnits);
// The length of the longest prefix of at most maxBytes bytes that does not split a sequence.
size_t Utf8PrefixBytes(const char* s, size_t len, size_t maxBytes);

// Message buffer writes: nothing when msg is null; at most PG_MESSAGE_CAPACITY - 1 characters
// (or maxChars when smaller), cut on a character boundary.
void MsgClear(WCHAR* msg);
void MsgSet(WCHAR* msg, std::u16string_view text, size_t maxChars = static_cast<size_t>(-1));
void MsgAppend(WCHAR* msg, std::u16string_view text, size_t maxChars = static_cast<size_t>(-1));
// Writes or appends a libpq text (UTF-8), cut at maxBytes of UTF-8 and maxChars characters,
// without allocating.
void MsgSetUtf8(WCHAR* msg, const char* text, size_t maxChars,
                size_t maxBytes = static_cast<size_t>(-1));
void MsgAppendUtf8(WCHAR* msg, const char* text, size_t maxChars = static_cast<size_t>(-1),
                   size_t maxBytes = static_cast<size_t>(-1));
