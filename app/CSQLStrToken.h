// CSQLStrToken: the SQL tokenizer with completion lists of keywords, tables and columns read
// from the server's catalog, and the keyword-file and completion-list threads that fill it.
#pragma once

#include <memory>
#include <mutex>

#include "pgclient/pg_client.h"
#include "platform/base/CString.h"
#include "platform/base/threads.h"
#include "textutil/CStrToken.h"

class CSQLStrToken : public CStrToken {
public:
    // How long a join waits for the completion-list thread before it cancels the thread's
    // query, and how long it then waits before it gives the thread up.
    enum : DWORD { JOIN_WAIT_MS = 10000, CANCEL_WAIT_MS = 7000 };

    CSQLStrToken();
    ~CSQLStrToken() override;

    // Skips blanks, line comments and block comments; nullptr at the end of the text, for a
    // line comment without a following line feed, for an unclosed block comment and for
    // nullptr.
    const WCHAR* SkipComments(const WCHAR* text) const override;
    // A string constant with the escape prefix E (E'it\'s') reads a backslash and the unit
    // after it as one; other strings take backslashes as they stand.
    int GetStringLength(const WCHAR* line, int at) const override;
    // The completion readers hold the lock for the time they read the list.
    int FindCompletionKeyword(const WCHAR* prefix, int n, WCHAR* out, int capacity,
                              int mode) override;
    int FillCompletionList(int flag, CCompletionListModel* model, const WCHAR* word) override;

    // Rebuilds the completion list from the keyword table and the catalog names of the
    // relations that `owner` owns: 0 done, 1 failed with the message in errorText (a buffer of
    // PG_MESSAGE_CAPACITY characters). The catalog is read without holding the lock; the new
    // list replaces the old one whole. After a failure the list holds the keywords only.
    // kinds (e.g. u"'r', 'v'") limits the tables to those relation kinds; empty: all kinds.
    int initKeywordForCompletion(PgSession* session, const WCHAR* owner, WCHAR* errorText,
                                 int tablesFlag, int columnsFlag, const WCHAR* kinds);
    // Drops the catalog names: the list holds the keywords only.
    void FreeCompletionLists();
    // Entries of the list that completion reads now (keywords, or keywords, tables and
    // columns after a rebuild).
    int GetCompletionCount();

    // Starts the completion-list thread: it logs in with connectString on a session of its
    // own, rebuilds the list for the session's user and logs out. The handle, or nullptr when
    // the thread cannot be started.
    HANDLE StartCompletionThread(const CString& connectString);
    // Waits for the thread (nullptr: nothing to do) and closes its handle. When it has not
    // ended after waitMs, its running query is cancelled; when it still runs after
    // cancelWaitMs, it is given up: it will leave this token alone and log out by itself.
    // TRUE when the thread ended, FALSE when it was given up (it may then still be inside the
    // client library, which must stay loaded).
    BOOL JoinCompletionThread(HANDLE thread, DWORD waitMs = JOIN_WAIT_MS,
                              DWORD cancelWaitMs = CANCEL_WAIT_MS);

    // While reads are held, a completion-list thread waits before its login, so that its
    // second session and catalog reads do not compete with what the user is waiting for (the
    // start-up's first window). Release lets every waiting thread go on; a join of a thread
    // releases first, and a thread joined while still held ends without its login.
    // Process-wide, and not held unless asked.
    static void HoldCatalogReads();
    static void ReleaseCatalogReads();

    struct CompletionRun; // one run of the completion-list thread

private:
    struct CompletionBuild;

    int CommitBuild(int failed, PgDataset* tables, PgDataset* columns, WCHAR* errorText);
    int BuildList(CompletionBuild& build, WCHAR* errorText);
    int initTableNameList(CompletionBuild& build, PgDataset* result, WCHAR* errorText,
                          int keyColumn, int writtenColumn, int typeColumn);
    void SwapInLocked(CompletionBuild& build);
    void ResetToKeywords();
    static void FreeBuild(CompletionBuild& build);
    friend unsigned CompletionListThread(void* param);

    CRITICAL_SECTION m_lock; // guards the list, the array and the two results
    KeywordEntry* m_array = nullptr;
    int m_arrayCount = 0;
    PgDataset* m_tables = nullptr;
    PgDataset* m_columns = nullptr;
    std::mutex m_runMutex; // guards m_run
    std::shared_ptr<CompletionRun> m_run;
};

// The connection string of the current session, set by every login; the completion-list
// thread logs in with it. Written and read on the user-interface thread.
extern CString g_connectString;
// The one SQL tokenizer of the program.
extern CSQLStrToken g_sqlToken;

// Thread body of the keyword-file thread: loads "data/keywords.txt" in the program folder into
// param (a CStrToken*), or into g_sqlToken when param is nullptr. Returns 0. A file refused
// for its size leaves its message in g_keywordFileRefusal, for the start-up to show once the
// thread has been joined; other failures are not shown.
unsigned KeywordFileThread(void* param);
extern CString g_keywordFileRefusal;
// Thread body of the completion-list thread. param is what StartCompletionThread passes;
// nullptr rebuilds g_sqlToken with g_connectString. 0 on success, 1 on failure.
unsigned CompletionListThread(void* param);

// g_sqlToken's thread with g_connectString, and its bounded join (see the methods above);
// the join clears the handle.
HANDLE StartCompletionListThread();
BOOL JoinCompletionListThread(HANDLE& thread);
