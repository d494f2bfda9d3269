// CTextFile: reads a text file line by line as UTF-16, in whatever Japanese encoding it uses.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "platform/base/CString.h"
#include "platform/base/wintypes.h"
#include "textutil/CKanjiDecoder.h"
#include "textutil/KanjiCode.h"

// Opening for reading decides the encoding from the file's first 64 KB (DetectKanjiCode);
// the file is then read in chunks of 4096 bytes (4090 for UTF-16) and decoded into a buffer
// that ReadLine delivers from. Lines may be of any length; a last line without a line end is
// delivered too. Nothing here touches the process's locale.
class CTextFile {
public:
    CTextFile();
    ~CTextFile();
    CTextFile(const CTextFile&) = delete;
    CTextFile& operator=(const CTextFile&) = delete;

    // mode "r" opens for reading (other processes may read and write the file meanwhile);
    // mode "w" creates or empties the file, with code KANJI_UNKNOWN (no lines). Only the first
    // character of mode counts; another opens nothing. 1 on success (name and mode are kept),
    // 0 when the file cannot be opened. An open file is closed first.
    int Open(const WCHAR* fileName, const WCHAR* mode);
    // The next line with its line end (CR LF, LF, or a CR not followed by LF), or the last
    // line without one; returns out's text, or nullptr at the end of the file (out empty).
    const WCHAR* ReadLine(std::u16string& out);
    const WCHAR* ReadLine(CString& out);
    void Close();

    int GetKanjiCode() const { return m_code; }
    const std::u16string& GetFileName() const { return m_fileName; }
    const std::u16string& GetMode() const { return m_mode; }

    static constexpr size_t kChunkSize = 4096;
    static constexpr size_t kUtf16ChunkSize = 4090;

private:
    int DetectFileKanjiCode();
    bool DecodeNextChunk();
    const WCHAR* ReadLineInto(std::u16string& out);

    std::u16string m_mode;
    std::u16string m_fileName;
    int m_code = KANJI_UNKNOWN;
    std::unique_ptr<CKanjiDecoder> m_decoder;
    std::u16string m_decoded; // text of the chunks read so far, from m_pos undelivered
    size_t m_pos = 0;
    bool m_atEnd = true; // no more chunks
    FILE* m_file = nullptr;
    bool m_reading = false;
};
