// CSQLStrToken: SQL character classes, completion lists from the catalog, and their threads.
#include "app/CSQLStrToken.h"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "platform/base/module.h"
#include "platform/base/textconv.h"
#include "platform/base/wformat.h"
#include "platform/base/wstr.h"
#include "textutil/CharWidth.h"

CSQLStrToken g_sqlToken;

struct CSQLStrToken::CompletionRun {
    CSQLStrToken* token = nullptr;
    CString connectString;
    CancelState cancel{CANCEL_STATE_NONE};
    std::mutex gate;        // held whenever the thread touches the token
    bool abandoned = false; // set under gate by a join that gave the thread up
    WCHAR message[PG_MESSAGE_CAPACITY] = {};
};

struct CSQLStrToken::CompletionBuild {
    KeywordEntry* array = nullptr;
    int count = 0;
    int longest = 0;
    PgDataset* tables = nullptr;
    PgDataset* columns = nullptr;
};

namespace {

// clang-format off
const WCHAR kTableQuery[] =
    u"select distinct c.relname, c.relname as org_relname, \n"
    u"\tcase c.relkind \n"
    u"\t\twhen 'r' then 'table' \n"
    u"\t\twhen 'i' then 'index' \n"
    u"\t\twhen 'S' then 'sequence' \n"
    u"\t\twhen 'v' then 'view' \n"
    u"\t\twhen 's' then 'special' \n"
    u"\t\twhen 't' then 'toast table' \n"
    u"\t\telse 'other' end as relkind \n"
    u"from pg_class c \n"
    u"where pg_get_userbyid(c.relowner) = '%s' \n";
const WCHAR kColumnQuery[] =
    u"select distinct a.attname, a.attname as org_attname, \n"
    u"\tt.typname || '(' || a.attlen || ')' as typename \n"
    u"from pg_attribute a, pg_class c, pg_type t \n"
    u"where c.oid = a.attrelid \n"
    u"and t.oid = a.atttypid \n"
    u"and a.attnum > 0 \n"
    u"and not a.attisdropped \n"
    u"and pg_get_userbyid(c.relowner) = '%s' \n";
// clang-format on
constexpr int kMaxQueryLength = 4095;

void PutMessage(WCHAR* errorText, const WCHAR* text) {
    if (errorText)
        wcscpy_s(errorText, PG_MESSAGE_CAPACITY, text);
}

// The owner as an SQL string literal: single quotes doubled; a text holding a backslash is
// written as an escape string with its backslashes doubled too, so that it reads the same
// whatever standard_conforming_strings says.
std::u16string OwnerLiteral(const WCHAR* owner) {
    std::u16string text(owner ? owner : u"");
    bool backslash = text.find(u'\\') != std::u16string::npos;
    std::u16string out = backslash ? u"E'" : u"'";
    for (WCHAR c : text) {
        out += c;
        if (c == u'\'' || (backslash && c == u'\\'))
            out += c;
    }
    out += u'\'';
    return out;
}

// The query text with the owner literal in place of '%s', or "" when it would be too long.
std::u16string CatalogQuery(const WCHAR* tmpl, const WCHAR* owner, const WCHAR* kinds) {
    std::u16string query(tmpl);
    size_t at = query.find(u"'%s'");
    query.replace(at, 4, OwnerLiteral(owner));
    if (kinds && *kinds) {
        query += u"and c.relkind in (";
        query += kinds;
        query += u") \n";
    }
    return query.size() <= size_t(kMaxQueryLength) ? query : std::u16string();
}

// Runs one catalog query: 0 with the result in *out, 1 with the message in errorText.
int RunCatalogQuery(PgSession* session, const std::u16string& query, WCHAR* errorText,
                    const CancelState* cancel, PgDataset** out) {
    *out = nullptr;
    if (query.empty()) {
        PutMessage(errorText, u"CSQLStrToken: catalog query too long");
        return 1;
    }
    PgDataset* result = nullptr;
    int rc = pg_create_dataset_ex(session, query.c_str(), errorText, cancel, nullptr, &result);
    if (rc != RC_OK || !result) {
        pg_free_dataset(result);
        if (rc == RC_OK)
            PutMessage(errorText, u"CSQLStrToken: the catalog query returned no rows");
        return 1;
    }
    *out = result;
    return 0;
}

// Reads the catalog names a rebuild needs; touches no token.
int QueryCatalog(PgSession* session, const WCHAR* owner, int tablesFlag, int columnsFlag,
                 const WCHAR* kinds, WCHAR* errorText, const CancelState* cancel,
                 PgDataset** tables, PgDataset** columns) {
    *tables = *columns = nullptr;
    if (tablesFlag == 1 && RunCatalogQuery(session, CatalogQuery(kTableQuery, owner, kinds),
                                           errorText, cancel, tables))
        return 1;
    if (columnsFlag == 1 && RunCatalogQuery(session, CatalogQuery(kColumnQuery, owner, nullptr),
                                            errorText, cancel, columns)) {
        pg_free_dataset(*tables);
        *tables = nullptr;
        return 1;
    }
    return 0;
}

} // namespace

// ---- Construction -------------------------------------------------------------------------

CSQLStrToken::CSQLStrToken() {
    InitCharTables();
    SetOpenComment(u"/*");
    SetCloseComment(u"*/");
    AddLineComment(u"--");
    SetQuoteChars(u"'");
    SetBreakChars(u" ,;'\").%(=><");
    SetBracketChars(u")");
    SetOperatorChars(u"=!*/+-%;.,(){}:");
    InitializeCriticalSection(&m_lock);
}

CSQLStrToken::~CSQLStrToken() {
    EnterCriticalSection(&m_lock);
    free(m_array);
    m_array = nullptr;
    m_arrayCount = 0;
    pg_free_dataset(m_tables);
    pg_free_dataset(m_columns);
    m_tables = m_columns = nullptr;
    m_completion = nullptr;
    m_completionCount = 0;
    LeaveCriticalSection(&m_lock);
    DeleteCriticalSection(&m_lock);
}

namespace {
// A unit that continues an SQL name or keyword: a letter, a digit, '_', '$' or any non-ASCII
// unit.
bool IsNameUnit(WCHAR c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           c == u'_' || c == u'$' || c >= 0x80;
}
} // namespace

int CSQLStrToken::GetStringLength(const WCHAR* line, int at) const {
    // The prefix is an E of its own: "note'" or "type'" begin no escape string.
    bool escapes = at >= 1 && (line[at - 1] == u'E' || line[at - 1] == u'e') &&
                   (at == 1 || !IsNameUnit(line[at - 2]));
    if (!escapes)
        return CStrToken::GetStringLength(line, at);
    const WCHAR* text = line + at;
    int i = 1;
    while (text[i] && text[i] != u'\n') {
        if (text[i] == text[0])
            return i + 1;
        if (text[i] == u'\\' && text[i + 1] && text[i + 1] != u'\n')
            i++; // past the backslash: the unit after it cannot end the string
        i += CodePointUnits(text + i);
    }
    return i;
}

const WCHAR* CSQLStrToken::SkipComments(const WCHAR* text) const {
    while (text) {
        text = SkipWhiteSpace(text);
        if (!*text)
            return nullptr;
        if (IsLineCommentStart(text)) {
            const WCHAR* lf = wcschr(text, u'\n');
            text = lf ? lf + 1 : nullptr;
        } else if (GetOpenCommentLen() > 0 &&
                   wcsncmp(text, GetOpenComment(), size_t(GetOpenCommentLen())) == 0) {
            const WCHAR* close = GetCloseCommentLen() > 0
                                     ? wcsstr(text + GetOpenCommentLen(), GetCloseComment())
                                     : nullptr;
            text = close ? close + GetCloseCommentLen() : nullptr;
        } else {
            return text;
        }
    }
    return nullptr;
}

// ---- Readers --------------------------------------------------------------------------------

int CSQLStrToken::FindCompletionKeyword(const WCHAR* prefix, int n, WCHAR* out, int capacity,
                                        int mode) {
    EnterCriticalSection(&m_lock);
    int result = CStrToken::FindCompletionKeyword(prefix, n, out, capacity, mode);
    LeaveCriticalSection(&m_lock);
    return result;
}

int CSQLStrToken::FillCompletionList(int flag, CCompletionListModel* model, const WCHAR* word) {
    EnterCriticalSection(&m_lock);
    int result = CStrToken::FillCompletionList(flag, model, word);
    LeaveCriticalSection(&m_lock);
    return result;
}

int CSQLStrToken::GetCompletionCount() {
    EnterCriticalSection(&m_lock);
    int count = m_completionCount;
    LeaveCriticalSection(&m_lock);
    return count;
}

// ---- Rebuild --------------------------------------------------------------------------------

void CSQLStrToken::FreeBuild(CompletionBuild& build) {
    free(build.array);
    pg_free_dataset(build.tables);
    pg_free_dataset(build.columns);
    build = CompletionBuild();
}

// Points the list back at the keyword table and drops the catalog names.
void CSQLStrToken::ResetToKeywords() {
    CompletionBuild old;
    EnterCriticalSection(&m_lock);
    old.array = m_array;
    old.tables = m_tables;
    old.columns = m_columns;
    m_array = nullptr;
    m_arrayCount = 0;
    m_tables = m_columns = nullptr;
    m_completion = GetKeywordCount() > 0 ? GetKeyword(0) : nullptr;
    m_completionCount = GetKeywordCount();
    m_completionLongest = GetLongestKeyword();
    LeaveCriticalSection(&m_lock);
    FreeBuild(old);
}

void CSQLStrToken::FreeCompletionLists() {
    ResetToKeywords();
}

int CSQLStrToken::initTableNameList(CompletionBuild& build, PgDataset* result, WCHAR* errorText,
                                    int keyColumn, int writtenColumn, int typeColumn) {
    int rows = pg_dataset_rows(result);
    if (rows <= 0)
        return 0;
    if (rows > INT_MAX - build.count) {
        PutMessage(errorText, u"CSQLStrToken::initTableNameList(): memory allocate error");
        return 1;
    }
    auto* grown = static_cast<KeywordEntry*>(
        realloc(build.array, size_t(build.count + rows) * sizeof(KeywordEntry)));
    if (!grown) {
        PutMessage(errorText, u"CSQLStrToken::initTableNameList(): memory allocate error");
        return 1;
    }
    build.array = grown;
    for (int r = 0; r < rows; ++r) {
        // The key column is lowered in place: the result is ours and lives as long as the list.
        auto* key = const_cast<WCHAR*>(pg_dataset_value(result, r, keyColumn));
        MakeLowerAscii(key);
        KeywordEntry& e = build.array[build.count++];
        e.lookup = e.lower = key;
        e.written = pg_dataset_value(result, r, writtenColumn);
        e.length = int(wcslen(key));
        e.type = 4;
        e.typeName = pg_dataset_value(result, r, typeColumn);
        e.value = nullptr;
        e.letterMask = 0;
        build.longest = std::max(build.longest, e.length);
    }
    return 0;
}

// Keywords first, then the catalog names, sorted.
int CSQLStrToken::BuildList(CompletionBuild& build, WCHAR* errorText) {
    int keywords = GetKeywordCount();
    build.array =
        static_cast<KeywordEntry*>(malloc(size_t(std::max(keywords, 1)) * sizeof(KeywordEntry)));
    if (!build.array) {
        PutMessage(errorText, u"CSQLStrToken::initKeywordForCompletion(): memory allocate error");
        return 1;
    }
    for (int i = 0; i < keywords; ++i)
        build.array[i] = *GetKeyword(i);
    build.count = keywords;
    build.longest = GetLongestKeyword();
    if (build.tables && initTableNameList(build, build.tables, errorText, 0, 1, 2))
        return 1;
    if (build.columns && initTableNameList(build, build.columns, errorText, 0, 1, 2))
        return 1;
    SortKeywordTable(build.array, build.count);
    return 0;
}

// Exchanges the new list with the current one; build then holds the old one.
void CSQLStrToken::SwapInLocked(CompletionBuild& build) {
    std::swap(m_array, build.array);
    std::swap(m_arrayCount, build.count);
    std::swap(m_tables, build.tables);
    std::swap(m_columns, build.columns);
    m_completion = m_array;
    m_completionCount = m_arrayCount;
    m_completionLongest = build.longest;
}

// Takes the catalog results of a rebuild (owned from here on) and makes the new list current;
// after a failure of the queries (failed) or of the memory, the list holds the keywords only.
int CSQLStrToken::CommitBuild(int failed, PgDataset* tables, PgDataset* columns, WCHAR* errorText) {
    CompletionBuild build;
    build.tables = tables;
    build.columns = columns;
    if (failed || BuildList(build, errorText)) {
        FreeBuild(build);
        ResetToKeywords();
        return 1;
    }
    EnterCriticalSection(&m_lock);
    SwapInLocked(build);
    LeaveCriticalSection(&m_lock);
    FreeBuild(build);
    return 0;
}

int CSQLStrToken::initKeywordForCompletion(PgSession* session, const WCHAR* owner, WCHAR* errorText,
                                           int tablesFlag, int columnsFlag, const WCHAR* kinds) {
    PgDataset* tables = nullptr;
    PgDataset* columns = nullptr;
    int failed = QueryCatalog(session, owner, tablesFlag, columnsFlag, kinds, errorText, nullptr,
                              &tables, &columns);
    return CommitBuild(failed, tables, columns, errorText);
}

// ---- Threads --------------------------------------------------------------------------------

namespace {

// The hold on the completion-list threads' reads. Never destroyed: a thread given up by its
// join may still pass it while the process ends.
struct ReadHold {
    std::mutex mutex;
    std::condition_variable released;
    bool held = false;
};

ReadHold& TheReadHold() {
    static ReadHold* hold = new ReadHold;
    return *hold;
}

bool ReadsHeld() {
    ReadHold& h = TheReadHold();
    std::lock_guard<std::mutex> lock(h.mutex);
    return h.held;
}

void WaitWhileReadsHeld() {
    ReadHold& h = TheReadHold();
    std::unique_lock<std::mutex> lock(h.mutex);
    h.released.wait(lock, [&h] { return !h.held; });
}

} // namespace

void CSQLStrToken::HoldCatalogReads() {
    ReadHold& h = TheReadHold();
    std::lock_guard<std::mutex> lock(h.mutex);
    h.held = true;
}

void CSQLStrToken::ReleaseCatalogReads() {
    ReadHold& h = TheReadHold();
    {
        std::lock_guard<std::mutex> lock(h.mutex);
        h.held = false;
    }
    h.released.notify_all();
}

HANDLE CSQLStrToken::StartCompletionThread(const CString& connectString) {
    auto run = std::make_shared<CompletionRun>();
    run->token = this;
    run->connectString = connectString;
    auto* param = new (std::nothrow) std::shared_ptr<CompletionRun>(run);
    if (!param)
        return nullptr;
    uintptr_t h = _beginthreadex(nullptr, 0, CompletionListThread, param, 0, nullptr);
    if (!h) {
        delete param;
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(m_runMutex);
    m_run = std::move(run);
    return reinterpret_cast<HANDLE>(h);
}

BOOL CSQLStrToken::JoinCompletionThread(HANDLE thread, DWORD waitMs, DWORD cancelWaitMs) {
    if (!thread)
        return TRUE;
    {
        // Joined before its reads could begin: it ends at the hold, without a login.
        std::lock_guard<std::mutex> lock(m_runMutex);
        if (m_run && ReadsHeld())
            m_run->cancel.store(CANCEL_STATE_REQUESTED);
    }
    ReleaseCatalogReads(); // a thread still held would wait for ever
    BOOL ended = WaitForSingleObject(thread, waitMs) == WAIT_OBJECT_0;
    std::shared_ptr<CompletionRun> run;
    {
        std::lock_guard<std::mutex> lock(m_runMutex);
        run = std::move(m_run);
    }
    if (!ended && run) {
        run->cancel.store(CANCEL_STATE_REQUESTED);
        ended = WaitForSingleObject(thread, cancelWaitMs) == WAIT_OBJECT_0;
        if (!ended) {
            std::lock_guard<std::mutex> gate(run->gate);
            run->abandoned = true;
        }
    } else if (!ended) {
        ended = WaitForSingleObject(thread, INFINITE) == WAIT_OBJECT_0; // not started by us
    }
    CloseHandle(thread);
    return ended;
}

unsigned CompletionListThread(void* param) {
    std::shared_ptr<CSQLStrToken::CompletionRun> run;
    if (param) {
        auto* holder = static_cast<std::shared_ptr<CSQLStrToken::CompletionRun>*>(param);
        run = std::move(*holder);
        delete holder;
    } else {
        run = std::make_shared<CSQLStrToken::CompletionRun>();
        run->token = &g_sqlToken;
        run->connectString = g_connectString;
        std::lock_guard<std::mutex> lock(g_sqlToken.m_runMutex);
        g_sqlToken.m_run = run;
    }
    WaitWhileReadsHeld();
    if (run->cancel.load() != CANCEL_STATE_NONE) {
        std::lock_guard<std::mutex> gate(run->gate);
        if (!run->abandoned)
            run->token->ResetToKeywords();
        return 1;
    }
    PgSession* session = pg_login(run->connectString, run->message);
    if (!session) {
        // No names of a previous connection survive a failed login.
        std::lock_guard<std::mutex> gate(run->gate);
        if (!run->abandoned)
            run->token->ResetToKeywords();
        return 1;
    }
    // The catalog is read without the token; the token is touched only under the gate, so a
    // join that gave this thread up may have destroyed it meanwhile.
    PgDataset* tables = nullptr;
    PgDataset* columns = nullptr;
    int failed = QueryCatalog(session, pg_session_user(session), 1, 1, u"'r', 'v'", run->message,
                              &run->cancel, &tables, &columns);
    int rc = 1;
    {
        std::lock_guard<std::mutex> gate(run->gate);
        if (run->abandoned) {
            pg_free_dataset(tables);
            pg_free_dataset(columns);
        } else {
            rc = run->token->CommitBuild(failed, tables, columns, run->message);
        }
    }
    pg_logout(session);
    return unsigned(rc);
}

CString g_keywordFileRefusal;

unsigned KeywordFileThread(void* param) {
    CStrToken* token = param ? static_cast<CStrToken*>(param) : &g_sqlToken;
    CString path = GetProgramDataFolder();
    if (path.IsEmpty())
        return 0;
    path += u"keywords.txt";
    WCHAR message[CStrToken::MESSAGE_CAPACITY] = {};
    if (token->LoadKeywordFile(path, message) != 0 && CStrToken::IsKeywordFileTooLarge(path))
        g_keywordFileRefusal = message;
    return 0;
}

HANDLE StartCompletionListThread() {
    return g_sqlToken.StartCompletionThread(g_connectString);
}

BOOL JoinCompletionListThread(HANDLE& thread) {
    BOOL ended = g_sqlToken.JoinCompletionThread(thread);
    thread = nullptr;
    return ended;
}
