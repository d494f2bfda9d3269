// CKanjiDecoder: decodes a byte stream of one Japanese encoding to UTF-16, chunk by chunk.
#pragma once

#include <cstddef>
#include <string>

#include "platform/base/textconv.h"
#include "platform/base/wintypes.h"

// Bytes that end a chunk in the middle of something (a Shift_JIS or EUC-JP lead byte, an
// incomplete UTF-8 sequence, half a UTF-16 unit or a high surrogate, an incomplete
// ISO-2022-JP escape or character, an incomplete signature) are carried into the next chunk,
// so how the input is cut never changes the result. Shift_JIS is decoded with the CP932 table
// (what the Windows Japanese locale decodes); EUC-JP and ISO-2022-JP are first turned into
// Shift_JIS bytes. Undecodable Shift_JIS bytes are dropped; an invalid UTF-8 byte becomes '?'.
class CKanjiDecoder {
public:
    // code: a KanjiCode. KANJI_UNKNOWN decodes nothing.
    explicit CKanjiDecoder(int code);

    // Decodes bytes behind the carry and appends the text to out.
    void Decode(const BYTE* bytes, size_t count, std::u16string& out);
    // Ends the input: whatever the carry still holds is decoded as it is.
    void Finish(std::u16string& out);
    int Code() const { return m_code; }

private:
    enum class JisMode { Ascii, Kanji, Kana };

    void DecodeAll(const BYTE* s, size_t n, bool final, std::u16string& out);
    size_t SkipSignature(const BYTE* s, size_t n, bool final);
    size_t DecodeSjis(const BYTE* s, size_t n, bool final, std::u16string& out);
    size_t EucToSjis(const BYTE* s, size_t n, bool final, std::string& sjis);
    size_t JisToSjis(const BYTE* s, size_t n, bool final, std::string& sjis);
    size_t DecodeUtf8(const BYTE* s, size_t n, bool final, std::u16string& out);
    size_t DecodeUtf16(const BYTE* s, size_t n, bool final, bool bigEndian, std::u16string& out);

    int m_code;
    bool m_signatureChecked = false;
    JisMode m_jisMode = JisMode::Ascii;
    bool m_jisShiftOut = false; // SO: half-width katakana until SI
    std::string m_carry;
    std::string m_work;  // EUC-JP or ISO-2022-JP turned into Shift_JIS bytes
    std::string m_clean; // Shift_JIS bytes of whole characters, ready for the table
    Cp932Decoder m_sjis; // one converter for the whole stream
};
