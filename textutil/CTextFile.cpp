// CTextFile: opening, encoding detection on the file, chunked reading and line delivery.
#include "textutil/CTextFile.h"

#include <new>

#include <sys/stat.h>

#include "platform/base/textconv.h"

CTextFile::CTextFile() = default;

CTextFile::~CTextFile() {
    Close();
}

int CTextFile::Open(const WCHAR* fileName, const WCHAR* mode) {
    Close();
    if (!fileName || !mode)
        return 0;
    WCHAR kind = mode[0];
    if (kind != u'r' && kind != u'w')
        return 0;
    std::string path = Utf16ToUtf8(std::u16string_view(fileName));
    FILE* file = std::fopen(path.c_str(), kind == u'r' ? "rb" : "wb");
    if (!file)
        return 0;
    struct stat info;
    if (fstat(fileno(file), &info) != 0 || S_ISDIR(info.st_mode)) {
        std::fclose(file); // a folder is no text file
        return 0;
    }
    m_file = file;
    m_reading = kind == u'r';
    m_fileName = fileName;
    m_mode = mode;
    m_code = m_reading ? DetectFileKanjiCode() : KANJI_UNKNOWN;
    m_decoder.reset(new (std::nothrow) CKanjiDecoder(m_code));
    if (!m_decoder) {
        Close();
        return 0;
    }
    m_decoded.clear();
    m_pos = 0;
    m_atEnd = !m_reading || m_code == KANJI_UNKNOWN;
    return 1;
}

// Detects from the first 64 KB and goes back to the start, whatever happens. Without memory
// for the sample the file is taken as Shift_JIS.
int CTextFile::DetectFileKanjiCode() {
    std::unique_ptr<BYTE[]> sample(new (std::nothrow) BYTE[kKanjiSampleSize]);
    if (!sample)
        return KANJI_SJIS;
    size_t got = std::fread(sample.get(), 1, kKanjiSampleSize, m_file);
    std::rewind(m_file);
    return DetectKanjiCode(sample.get(), got);
}

void CTextFile::Close() {
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
    m_reading = false;
    m_decoder.reset();
    m_decoded.clear();
    m_pos = 0;
    m_atEnd = true;
}

// Appends the next chunk's text to the buffer (dropping what was delivered); false when the
// file has nothing more.
bool CTextFile::DecodeNextChunk() {
    if (m_atEnd || !m_file)
        return false;
    m_decoded.erase(0, m_pos);
    m_pos = 0;
    bool utf16 = m_code == KANJI_UNICODE || m_code == KANJI_UNICODE_NOSIG ||
                 m_code == KANJI_UTF16BE || m_code == KANJI_UTF16BE_NOSIG;
    BYTE chunk[kChunkSize];
    size_t got = std::fread(chunk, 1, utf16 ? kUtf16ChunkSize : kChunkSize, m_file);
    if (got > 0) {
        m_decoder->Decode(chunk, got, m_decoded);
        return true;
    }
    // End of the file, or a failed read, which ends it too.
    m_atEnd = true;
    size_t before = m_decoded.size();
    m_decoder->Finish(m_decoded);
    return m_decoded.size() > before;
}

const WCHAR* CTextFile::ReadLine(std::u16string& out) {
    out.clear();
    if (!m_reading)
        return nullptr;
    try {
        return ReadLineInto(out);
    } catch (const std::bad_alloc&) {
        // A line that no memory can hold ends the file, as a failed read does.
        m_atEnd = true;
        m_decoded.clear();
        m_pos = 0;
        out.clear();
        return nullptr;
    }
}

const WCHAR* CTextFile::ReadLineInto(std::u16string& out) {
    size_t scanned = 0; // units behind m_pos known to hold no line end
    for (;;) {
        // Deliver up to and including the first line end in the buffer.
        size_t end = m_decoded.find_first_of(u"\r\n", m_pos + scanned);
        if (end == std::u16string::npos) {
            scanned = m_decoded.size() - m_pos;
            if (!DecodeNextChunk())
                break;
            continue;
        }
        if (m_decoded[end] == u'\r') {
            // A CR as the last decoded unit may be the first half of CR LF.
            if (end + 1 == m_decoded.size()) {
                scanned = end - m_pos;
                if (DecodeNextChunk())
                    continue;
                end = m_pos + scanned; // the buffer may have moved
            }
            if (end + 1 < m_decoded.size() && m_decoded[end + 1] == u'\n')
                ++end;
        }
        out.assign(m_decoded, m_pos, end + 1 - m_pos);
        m_pos = end + 1;
        return out.c_str();
    }
    if (m_pos >= m_decoded.size())
        return nullptr;
    out.assign(m_decoded, m_pos, std::u16string::npos); // the last line, without a line end
    m_pos = m_decoded.size();
    return out.c_str();
}

const WCHAR* CTextFile::ReadLine(CString& out) {
    std::u16string line;
    const WCHAR* got = ReadLine(line);
    try {
        out = CString(std::move(line));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return got ? out.GetString() : nullptr;
}
