// Writing a result record to a comma- or tab-separated text file.
#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "pgclient/pg_client.h"
#include "pgclient/pg_text.h"
#include "platform/base/filereplace.h"

namespace {

constexpr size_t kBufferBytes = 1 << 20;

// A buffered writer that remembers the first failure; nothing is written after one.
class ExportWriter {
public:
    explicit ExportWriter(int fd) : m_fd(fd), m_buf(kBufferBytes) {}

    bool failed() const { return m_failed; }

    void Field(const WCHAR* text, WCHAR separator) {
        size_t len = std::char_traits<char16_t>::length(text);
        // A unit gives at most three bytes (a doubled quote two, CR LF two, a pair four for
        // two units), so a field that fits that way is written without further checks.
        size_t room = 3 * len + 2 + 3;
        if (room > m_buf.size() - m_used)
            Flush();
        if (room > m_buf.size() - m_used) {
            SlowField(text, separator);
            return;
        }
        char* out = m_buf.data() + m_used;
        *out++ = '"';
        WCHAR prev = 0;
        for (const WCHAR* p = text; *p; prev = *p++) {
            WCHAR c = *p;
            if (c < 0x80 && c != u'"' && c != u'\n') {
                *out++ = char(c);
            } else if (c == u'"') {
                *out++ = '"';
                *out++ = '"';
            } else if (c == u'\n') {
                if (prev != u'\r')
                    *out++ = '\r'; // a lone LF is a line end of this file too: CR LF
                *out++ = '\n';
            } else {
                p += Utf8Of(p, out) - 1;
            }
        }
        *out++ = '"';
        m_used = size_t(out - m_buf.data());
        WCHAR sep[2] = {separator, 0};
        Wide(sep);
    }

    void LineEnd() {
        Byte('\r');
        Byte('\n');
    }

    bool Flush() {
        size_t done = 0;
        while (!m_failed && done < m_used) {
            ssize_t n = ::write(m_fd, m_buf.data() + done, m_used - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                m_failed = true;
            else
                done += size_t(n);
        }
        m_used = 0;
        return !m_failed;
    }

private:
    // The field as Field writes it, byte by byte (for a field larger than the buffer).
    void SlowField(const WCHAR* text, WCHAR separator) {
        Byte('"');
        WCHAR prev = 0;
        for (const WCHAR* p = text; *p; prev = *p++) {
            WCHAR c = *p;
            if (c == u'"') {
                Byte('"');
                Byte('"');
            } else if (c == u'\n') {
                if (prev != u'\r')
                    Byte('\r');
                Byte('\n');
            } else if (c < 0x80) {
                Byte(char(c));
            } else {
                p += Wide(p) - 1;
            }
        }
        Byte('"');
        WCHAR sep[2] = {separator, 0};
        Wide(sep);
    }

    // Writes the character at p (a surrogate pair or one unit) as UTF-8 at out, moving out on;
    // returns the units taken.
    static int Utf8Of(const WCHAR* p, char*& out) {
        uint32_t c = p[0];
        int units = 1;
        if (c >= 0xD800 && c <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (p[1] - 0xDC00);
            units = 2;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            *out++ = char(c);
        } else if (c < 0x800) {
            *out++ = char(0xC0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            *out++ = char(0xE0 | (c >> 12));
            *out++ = char(0x80 | ((c >> 6) & 0x3F));
            *out++ = char(0x80 | (c & 0x3F));
        } else {
            *out++ = char(0xF0 | (c >> 18));
            *out++ = char(0x80 | ((c >> 12) & 0x3F));
            *out++ = char(0x80 | ((c >> 6) & 0x3F));
            *out++ = char(0x80 | (c & 0x3F));
        }
        return units;
    }

    void Byte(char b) {
        if (m_used == m_buf.size())
            Flush();
        m_buf[m_used++] = b;
    }

    // Writes the character at p (a surrogate pair or one unit) as UTF-8; returns units taken.
    int Wide(const WCHAR* p) {
        char bytes[4];
        char* end = bytes;
        int units = Utf8Of(p, end);
        for (char* b = bytes; b < end; ++b)
            Byte(*b);
        return units;
    }

    int m_fd;
    std::vector<char> m_buf;
    size_t m_used = 0;
    bool m_failed = false;
};

void WriteRecord(ExportWriter& w, const PgDataset* ds, int header, int cols, WCHAR separator) {
    if (header == 1) {
        for (int c = 0; c < cols; ++c)
            w.Field(pg_dataset_col_name(ds, c), separator);
        w.LineEnd();
    }
    int rows = pg_dataset_rows(ds);
    for (int r = 0; r < rows && !w.failed(); ++r) {
        for (int c = 0; c < cols; ++c)
            w.Field(pg_dataset_value(ds, r, c), separator);
        w.LineEnd();
    }
}

void PathMessage(WCHAR* msg, const char16_t* before, const WCHAR* path, const char16_t* after) {
    MsgSet(msg, before);
    MsgAppend(msg, path ? path : u"");
    MsgAppend(msg, after);
}

} // namespace

// Written as UTF-8, the code page of the desktop's locale here; every write and the close are
// checked, so a full disk is reported instead of leaving a short file behind as a success, and
// the old file is replaced only by a complete new one.
int pg_save_dataset(const WCHAR* path, const PgDataset* dataset, int header, WCHAR* message,
                    int colLimit, WCHAR separator) {
    int cols = pg_dataset_cols(dataset);
    if (colLimit < cols)
        cols = colLimit < 0 ? 0 : colLimit;
    std::string file;
    try {
        file = WideToUtf8(path ? path : u"");
    } catch (const std::bad_alloc&) {
        MsgSet(message, kMsgNoMemory);
        return RC_ERROR;
    }
    // The rows go to a new file beside the old one, which replaces it only once all is written.
    FileReplacement out;
    if (file.empty() || !out.Open(file)) {
        PathMessage(message, u"ファイルを開けません(", path, u")。");
        return RC_FILE_OPEN_ERROR;
    }
    bool written = false, memory = true;
    try {
        ExportWriter w(out.Fd());
        WriteRecord(w, dataset, header, cols, separator);
        written = w.Flush();
    } catch (const std::bad_alloc&) {
        memory = false;
    }
    if (!memory) {
        MsgSet(message, kMsgNoMemory);
        return RC_ERROR; // the temporary goes with out; the old file stays
    }
    if (!written) {
        PathMessage(message, u"ファイルに書き込めません(", path, u")。");
        return RC_ERROR;
    }
    if (!out.Commit()) {
        MsgSet(message, u"ファイルのクローズに失敗しました。");
        return RC_FILE_CLOSE_ERROR;
    }
    return RC_OK;
}
