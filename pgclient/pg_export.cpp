// Writing a result record to a comma- or tab-separated text file.
#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>
// The export loads eight units at a time; a load may reach past a value's terminator, into
// the next value or the zero units that end every record's text (PG_DATASET_TEXT_PAD), never
// out of the record's block.
#if defined(__SSE2__)
#define QV_EXPORT_SIMD 1
#include <emmintrin.h>
#endif

#include "pgclient/pg_client.h"
#include "pgclient/pg_text.h"
#include "platform/base/filereplace.h"
#include "platform/base/threads.h"

namespace {

constexpr size_t kBufferBytes = 1 << 20;
// Room a step of Field needs: eight units at a time (eight bytes, written in one store) or one
// character (at most four bytes, or the two of CR LF), and the closing quote and separator.
constexpr size_t kStepRoom = 16;
constexpr size_t kWritebackBytes = 8 << 20;

// A buffered writer that remembers the first failure; nothing is written after one. Without a
// file (fd -1) it only fills its buffer, growing it, for a block of rows written later.
class ExportWriter {
public:
    explicit ExportWriter(int fd, FileReplacement* file = nullptr)
        : m_fd(fd), m_file(file), m_buf(kBufferBytes) {}

    bool failed() const { return m_failed; }
    const char* data() const { return m_buf.data(); }
    size_t size() const { return m_used; }
    void clear() { m_used = 0; }

    // The field quoted, its quotes doubled and a lone LF written as CR LF, then the separator.
    // text lies in a record's text block (or is the record layer's empty text), so that eight
    // units from any of its units up to the terminator can be read.
    void Field(const WCHAR* text, WCHAR separator) {
        char* out = Room(kStepRoom);
        *out++ = '"';
        const WCHAR* p = text;
        WCHAR prev = 0;
        for (;;) {
            if (size_t(m_buf.data() + m_buf.size() - out) < kStepRoom) {
                m_used = size_t(out - m_buf.data());
                out = Room(kStepRoom);
            }
#if defined(QV_EXPORT_SIMD)
            // A run of plain ASCII (no quote, line feed or terminator) goes eight units at a
            // time.
            {
                __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
                __m128i plain = _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(short(0xFF80))),
                                                _mm_setzero_si128());
                __m128i special =
                    _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, _mm_setzero_si128()),
                                              _mm_cmpeq_epi16(v, _mm_set1_epi16(u'"'))),
                                 _mm_cmpeq_epi16(v, _mm_set1_epi16(u'\n')));
                unsigned good = unsigned(_mm_movemask_epi8(_mm_andnot_si128(special, plain)));
                _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(v, v));
                if (good == 0xFFFF) {
                    out += 8;
                    p += 8;
                    prev = p[-1];
                    continue;
                }
                unsigned lanes = unsigned(__builtin_ctz(~good | 0x10000)) / 2;
                if (lanes) {
                    out += lanes;
                    p += lanes;
                    prev = p[-1];
                }
            }
#endif
            WCHAR c = *p;
            if (c == 0)
                break;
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
                int units = Utf8Of(p, out);
                if (units == 2) {
                    prev = p[1];
                    p += 2;
                    continue;
                }
            }
            prev = c;
            ++p;
        }
        *out++ = '"';
        WCHAR sep[2] = {separator, 0};
        Utf8Of(sep, out);
        m_used = size_t(out - m_buf.data());
    }

    void LineEnd() {
        char* out = Room(2);
        out[0] = '\r';
        out[1] = '\n';
        m_used += 2;
    }

    bool Flush() {
        return Write(m_buf.data(), m_used);
    }

    // Writes bytes of another buffer (a block of rows made beside this writer) after what this
    // one holds.
    bool Write(const char* bytes, size_t count) {
        if (bytes != m_buf.data() && m_used && !Write(m_buf.data(), m_used))
            return false;
        size_t done = 0;
        while (!m_failed && m_fd >= 0 && done < count) {
            ssize_t n = ::write(m_fd, bytes + done, count - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                m_failed = true;
            else
                done += size_t(n);
        }
        m_used = 0;
        // The disk starts on each few megabytes at once instead of all of them at the close.
        m_unflushed += done;
        if (m_file && m_unflushed >= kWritebackBytes && !m_failed) {
            m_file->StartWriteback();
            m_unflushed = 0;
        }
        return !m_failed;
    }

private:
    // The free place of the buffer once it has at least `bytes` of room.
    char* Room(size_t bytes) {
        if (m_buf.size() - m_used < bytes) {
            if (m_fd < 0)
                m_buf.resize(std::max(m_buf.size() * 2, m_used + bytes));
            else
                Flush();
        }
        return m_buf.data() + m_used;
    }

    // Writes the character at p (a surrogate pair or one unit) as UTF-8 at out, moving out on;
    // returns the units taken. A lone surrogate is written as U+FFFD.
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

    int m_fd;
    FileReplacement* m_file;
    std::vector<char> m_buf;
    size_t m_unflushed = 0;
    size_t m_used = 0;
    bool m_failed = false;
};

void WriteRows(ExportWriter& w, const PgDataset* ds, int from, int to, int cols, WCHAR separator) {
    // The values are read straight from the record: a call per value cost a fifth of the write.
    const WCHAR* text = ds->text_buf;
    const unsigned* row = ds->cells + size_t(from) * size_t(ds->cols);
    for (int r = from; r < to && !w.failed(); ++r, row += ds->cols) {
        for (int c = 0; c < cols; ++c)
            w.Field(text + row[c], separator);
        w.LineEnd();
    }
}

// A large record is turned into text by workers, a block of rows each, while the caller writes
// the finished blocks in their order: the conversion is most of an export's time, and the
// server has nothing to do meanwhile, so two cores pay already.
// A block is about kBlockUnits of text (so that the ring of blocks stays a few megabytes however
// long the values), and at most kMaxBlockRows rows.
constexpr size_t kBlockUnits = 256 * 1024;
constexpr int kMaxBlockRows = 8192;

// Rows in a block: the record's text grows row by row, so the end of the last row's text over
// the rows is the average size of a row.
int BlockRows(const PgDataset* ds, int rows) {
    size_t end = 0;
    const unsigned* last = ds->cells + size_t(rows - 1) * size_t(ds->cols);
    for (int c = 0; c < ds->cols; ++c) {
        if (last[c] == PG_DATASET_NULL_AT || last[c] == PG_DATASET_EMPTY_AT)
            continue;
        const WCHAR* v = ds->text_buf + last[c];
        end = std::max(end, size_t(last[c]) + std::char_traits<char16_t>::length(v) + 1);
    }
    size_t perRow = std::max<size_t>(1, end / size_t(rows));
    return int(std::clamp<size_t>(kBlockUnits / perRow, 16, kMaxBlockRows));
}

constexpr int kMaxWorkers = 4;

struct ParallelExport {
    const PgDataset* ds = nullptr;
    int cols = 0, rows = 0, blockRows = 0, blocks = 0, slotCount = 0;
    WCHAR separator = u',';
    std::mutex lock;
    std::condition_variable changed;
    int nextBlock = 0;           // the next block a worker takes
    int written = 0;             // blocks written so far
    std::vector<int> readyBlock; // per slot: the block it holds finished, or -1
    std::vector<std::unique_ptr<ExportWriter>> slots;
    bool stop = false; // a write failed, or a worker ran out of memory
    bool noMemory = false;

    // Takes blocks until none is left; block b goes to slot b % slotCount once the block
    // before it in that slot is written.
    void Work() {
        for (;;) {
            int b, slot;
            {
                std::unique_lock<std::mutex> hold(lock);
                if (stop || nextBlock >= blocks)
                    return;
                b = nextBlock++;
                slot = b % slotCount;
                changed.wait(hold, [&] { return stop || b < written + slotCount; });
                if (stop)
                    return;
            }
            bool ok = true;
            try {
                ExportWriter& w = *slots[size_t(slot)];
                w.clear();
                int from = b * blockRows;
                WriteRows(w, ds, from, std::min(rows, from + blockRows), cols, separator);
            } catch (const std::bad_alloc&) {
                ok = false;
            }
            std::lock_guard<std::mutex> hold(lock);
            if (ok) {
                readyBlock[size_t(slot)] = b;
            } else {
                noMemory = true;
                stop = true;
            }
            changed.notify_all();
        }
    }

    static unsigned WorkerProc(void* arg) {
        static_cast<ParallelExport*>(arg)->Work();
        return 0;
    }

    // Writes every block in order through `out`, until a write fails (out.failed()) or a worker
    // runs out of memory (noMemory); either stops every worker.
    void WriteAll(ExportWriter& out) {
        for (int b = 0; b < blocks; ++b) {
            int slot = b % slotCount;
            {
                std::unique_lock<std::mutex> hold(lock);
                changed.wait(hold, [&] { return stop || readyBlock[size_t(slot)] == b; });
                if (stop)
                    return;
            }
            const ExportWriter& block = *slots[size_t(slot)];
            bool ok = out.Write(block.data(), block.size());
            std::lock_guard<std::mutex> hold(lock);
            readyBlock[size_t(slot)] = -1;
            written = b + 1;
            if (!ok)
                stop = true; // never cleared: a worker may have stopped meanwhile
            changed.notify_all();
            if (!ok)
                return;
        }
    }
};

// Writes the rows with workers when there are enough of them and the machine has a second core;
// false when it did not (the caller then writes them itself). Throws std::bad_alloc.
bool WriteRowsInParallel(ExportWriter& out, const PgDataset* ds, int rows, int cols,
                         WCHAR separator, bool* memory) {
    int blockRows = BlockRows(ds, rows);
    int blocks = (rows + blockRows - 1) / blockRows;
    int workers = int(std::min<DWORD>(GetActiveProcessorCount(), kMaxWorkers));
    if (workers < 2 || blocks < 4)
        return false;
    ParallelExport job;
    job.ds = ds;
    job.cols = cols;
    job.rows = rows;
    job.blockRows = blockRows;
    job.blocks = blocks;
    job.separator = separator;
    job.slotCount = 2 * workers;
    job.readyBlock.assign(size_t(job.slotCount), -1);
    for (int i = 0; i < job.slotCount; ++i)
        job.slots.push_back(std::make_unique<ExportWriter>(-1));
    std::vector<HANDLE> threads;
    threads.reserve(size_t(workers)); // nothing may throw once a worker runs
    for (int i = 0; i < workers; ++i) {
        uintptr_t h = _beginthreadex(nullptr, 0, &ParallelExport::WorkerProc, &job, 0, nullptr);
        if (h)
            threads.push_back(reinterpret_cast<HANDLE>(h));
    }
    if (threads.empty())
        return false;
    job.WriteAll(out);
    for (HANDLE h : threads) {
        WaitForSingleObject(h, INFINITE);
        CloseHandle(h);
    }
    if (job.noMemory)
        *memory = false;
    return true;
}

void WriteRecord(ExportWriter& w, const PgDataset* ds, int header, int cols, WCHAR separator,
                 bool* memory) {
    if (header == 1) {
        for (int c = 0; c < cols; ++c)
            w.Field(pg_dataset_col_name(ds, c), separator);
        w.LineEnd();
    }
    int rows = pg_dataset_rows(ds);
    if (rows <= 0 || !ds->cells || !ds->text_buf)
        return;
    if (!WriteRowsInParallel(w, ds, rows, cols, separator, memory))
        WriteRows(w, ds, 0, rows, cols, separator);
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
        ExportWriter w(out.Fd(), &out);
        WriteRecord(w, dataset, header, cols, separator, &memory);
        written = memory && w.Flush();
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
