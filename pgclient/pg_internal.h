// Functions shared by the client layer's own files (not part of its interface).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "pgclient/pg_client.h"
#include "platform/base/memmap.h"

// False (with "libpq.so.5が見つかりません" in msg) while the library is not loaded.
bool PgLayerReady(WCHAR* msg);
// False (with "socket is not open." in msg) also for a missing session or connection.
bool PgSessionReady(const PgSession* session, WCHAR* msg);
// The session's error text from libpq, cut at 511 characters.
void PgSessionError(const PgSession* session, WCHAR* msg);

// Runs one statement to its end (pg_exec_sql and pg_exec_sql_params). values == nullptr and
// nParams < 0 selects the simple protocol. The command status ("COMMIT", "ROLLBACK", ...) goes
// to *cmdStatus when given. The wait honours `cancel` (null: none): RC_CANCELLED, drained.
// With `outcomeAfterCancel` the cancel request is sent but the statement's own answer is still
// awaited (within the drain's bound) and judged as usual: it tells whether the statement took
// effect before the request reached it.
int PgExecStatement(PgSession* session, const WCHAR* sql, int nParams, const WCHAR* const* values,
                    WCHAR* msg, long long* processed, std::string* cmdStatus,
                    const CancelState* cancel = nullptr, bool outcomeAfterCancel = false);

// Writes "%s行処理されました。" or "SQLが実行されました。" for a command's result.
void PgWriteProcessedMessage(const PGresult* result, WCHAR* msg);

// COPY is not run through this layer: a copy result repeats for as long as the copy runs, so
// every drain stops at one (the session then refuses further statements until it is closed).
bool PgIsCopyResult(const PGresult* result);
// Writes a failed result's text ("COPY is not supported." for a copy).
void PgResultFailure(const PGresult* result, WCHAR* msg);

// Drains every pending result, judging each: false (with the first failure's text in msg) when
// one failed. A statement text may hold several statements; none of their failures is dropped.
bool PgDrainJudged(PgSession* session, WCHAR* msg);

// The rows-received reports of one wait, kept across the waits of a streamed query.
struct PgProgressThrottle {
    int passes;
    DWORD lastReport;
    PgProgressThrottle();
    void AfterRead(PgSession* session, HWND progress);
};

// pg_wait_result with the caller's throttle: waits until libpq can hand out a result without
// blocking (in single-row mode, each row is one).
int PgWaitReady(PgSession* session, WCHAR* message, const CancelState* cancel, HWND progress,
                int drain, PgProgressThrottle* throttle);

// Drains after a cancel, giving up on a server that stays silent for PG_CANCEL_DRAIN_IDLE_MS:
// the connection is then shut down so that libpq reports it as lost.
void PgDrainAfterCancel(PgSession* session);
// Waits until the session is no longer busy, within the same bound. False when it gave up.
bool PgWaitIdleBounded(PgSession* session);

// The number in a server's version text: "PostgreSQL 7.2.1 on ..." gives 70201, "8.0" 80000,
// "10.4" 100004; a text without digits gives 0.
int PgParseVersionText(const WCHAR* text);

// Builds a record over a tuples result (the result then belongs to the record). None when memory
// runs out: the result is freed and "memory allocation error." written.
PgDataset* PgDatasetFromResult(PGresult* result, WCHAR* msg);

// Builds a record from results as they arrive (one whole result, or the single rows of a
// streamed one): names and column descriptions from the first result, then every row's values
// converted to the end of one growing text block. Nothing is kept of the results themselves.
// Throws std::bad_alloc only from its small name list; false when a block cannot grow.
class PgRecordBuilder {
public:
    PgRecordBuilder() = default;
    PgRecordBuilder(const PgRecordBuilder&) = delete;
    PgRecordBuilder& operator=(const PgRecordBuilder&) = delete;
    ~PgRecordBuilder();

    bool Begin(const PGresult* result); // the columns, when no row came (an empty result)
    bool AddRows(const PGresult* result);
    bool Begun() const { return m_begun; }
    int Rows() const { return m_rows; }
    void Finish(PgDataset* dataset); // replaces the record's contents with what was built

private:
    bool AppendText(const char* utf8, size_t len);
    bool ReserveText(size_t need);
    bool ReserveCells(size_t need);

    // The text and the offsets grow by doubling; the pages a little ahead of what is written
    // are mapped in one request each time the writing nears the end of the part asked for
    // (m_textMapped, m_cellsMapped: elements), instead of one fault at each new page. A large
    // block's pages are mapped by m_ahead's thread while the rows are converted.
    PrefaultAhead m_ahead;
    WCHAR* m_text = nullptr;
    size_t m_textUsed = 0, m_textCap = 0, m_textMapped = 0;
    unsigned int* m_cells = nullptr;
    size_t m_cellsUsed = 0, m_cellCap = 0, m_cellsMapped = 0;
    void* m_nameBlock = nullptr; // cols name pointers, then cols column descriptions
    std::vector<size_t> m_nameAt;
    std::vector<int> m_lengths; // the lengths of the values of the row being added
    int m_rows = 0, m_cols = 0;
    bool m_begun = false;
};
