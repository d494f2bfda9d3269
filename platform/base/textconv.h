// Conversions between UTF-16 and UTF-8 and the Japanese code pages (CP932, EUC-JP, ISO-2022-JP).
//
// Capacities count units of the output including room for the terminator where the function
// writes one. A conversion that must cut the text cuts only on a character boundary: never
// inside a surrogate pair, a UTF-8 sequence or a double-byte character. Invalid input becomes
// U+FFFD (decoding) or '?' (encoding to a code page that lacks the character).
//
// Shift_JIS is decoded with the CP932 table ("CP932" of glibc iconv: 0x5C is '\', 0x8160 is
// U+FF5E, 0x8740 is U+2460), which is what the Windows Japanese locale decodes.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/wintypes.h"

// Length of the UTF-16 form of a UTF-8 text / of the UTF-8 form of a UTF-16 text (no terminator).
size_t Utf16LengthOfUtf8(const char* src, size_t srcLen);
size_t Utf8LengthOfUtf16(const WCHAR* src, size_t srcLen);

// Converts and terminates; dstCap includes the terminator (dstCap 0 writes nothing).
// Returns the number of units written without the terminator. *complete (if given) tells
// whether the whole source fitted.
size_t Utf8ToUtf16(const char* src, size_t srcLen, WCHAR* dst, size_t dstCap, bool* complete = nullptr);
size_t Utf16ToUtf8(const WCHAR* src, size_t srcLen, char* dst, size_t dstCap, bool* complete = nullptr);

std::u16string Utf8ToUtf16(std::string_view s);
std::string Utf16ToUtf8(std::u16string_view s);

// Decodes one code point of UTF-16 at s[i] (i < len); a lone surrogate gives itself.
// *units receives 1 or 2.
char32_t DecodeUtf16At(const WCHAR* s, size_t len, size_t i, int* units);

// A control, or a format character that takes no room or reorders the text around it (the
// default-ignorable ones, beyond the basic plane too: tag characters can spell a whole text
// that is never drawn). Tab, CR and LF are not among them, nor variation selectors, which
// choose the form of the character before them (an emoji's, a kanji's variant in a name).
bool IsInvisibleCharacter(char32_t c);

// Windows-style conversions with code pages CP_UTF8, CP_ACP/CP_SJIS (CP932), CP_EUCJP
// (20932, also 51932) and CP_JIS (50220-50222, ISO-2022-JP). srcLen -1 means the terminated
// text including its terminator. dstCap 0 returns the length needed. A result that does not
// fit returns 0 (ERROR_INSUFFICIENT_BUFFER), as on Windows. flags: MB_ERR_INVALID_CHARS makes
// invalid input fail with 0 (ERROR_NO_UNICODE_TRANSLATION).
int MultiByteToWideChar(UINT codePage, DWORD flags, const char* src, int srcLen, WCHAR* dst, int dstCap);
int WideCharToMultiByte(UINT codePage, DWORD flags, const WCHAR* src, int srcLen, char* dst, int dstCap,
                        const char* defaultChar, BOOL* usedDefault);

// Whole-text conversions to and from a code page; return false on an unknown code page.
bool DecodeCodePage(UINT codePage, std::string_view src, std::u16string& out);
bool EncodeCodePage(UINT codePage, std::u16string_view src, std::string& out);

// Decodes CP932 text piece after piece with one converter kept open for the whole stream.
// Each piece holds whole characters (a lead byte always with its trail byte); a character the
// table lacks is dropped, a lead byte with its trail byte.
class Cp932Decoder {
public:
    Cp932Decoder() = default;
    ~Cp932Decoder();
    Cp932Decoder(const Cp932Decoder&) = delete;
    Cp932Decoder& operator=(const Cp932Decoder&) = delete;

    // Appends the text of src to out; false (out unchanged) when no converter can be opened.
    bool AppendDecoded(std::string_view src, std::u16string& out);

private:
    void* m_converter = nullptr; // opened on first use
};

// CP932 lead-byte test (0x81-0x9F, 0xE0-0xFC), as IsDBCSLeadByte for the Japanese code page.
inline bool IsSjisLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
BOOL IsDBCSLeadByte(BYTE b);
