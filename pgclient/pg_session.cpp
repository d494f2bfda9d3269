// Sessions: login, logout, accessors and transactions.
#include <atomic>
#include <new>
#include <string>

#include "pgclient/pg_binding.h"
#include "pgclient/pg_client.h"
#include "pgclient/pg_internal.h"
#include "pgclient/pg_text.h"
#include "platform/base/wstr.h"

namespace {

constexpr size_t kLoginErrorChars = 999;
constexpr size_t kSessionTextChars = 999; // copies of user, host, database and port
constexpr size_t kVersionTextChars = 999;

std::atomic<unsigned long long> g_sessionSerial{0};

// TCP keepalives so that a peer gone silent (a dead network, a frozen host) is noticed within
// a minute instead of when TCP gives up. They come first, so that the caller's own settings
// of the same keywords win; a URI connection string is left as it is.
const char kKeepalives[] =
    "keepalives=1 keepalives_idle=20 keepalives_interval=10 keepalives_count=4 ";

std::string WithKeepalives(const std::string& conninfo) {
    if (conninfo.rfind("postgresql://", 0) == 0 || conninfo.rfind("postgres://", 0) == 0)
        return conninfo;
    return kKeepalives + conninfo;
}

const WCHAR kEmpty[] = u"";

// The system keeps no log: notices ("there is no transaction in progress" ...) are dropped.
void DropNotice(void*, const char*) {}

void Abandon(PgSession* s) {
    if (s->connection)
        g_pq.PQfinish(s->connection);
    delete s;
}

void LoginFailed(WCHAR* msg, std::u16string_view reason, size_t maxReason) {
    MsgSet(msg, kMsgLoginFailed);
    if (!reason.empty()) {
        MsgAppend(msg, u"\n");
        MsgAppend(msg, reason, maxReason);
    }
}

int ReadServerVersion(PgSession* s) {
    if (g_pq.PQserverVersion)
        return g_pq.PQserverVersion(s->connection);
    PgDataset* ds = nullptr;
    int version = 0;
    if (pg_create_dataset_ex(s, u"select version()", nullptr, nullptr, nullptr, &ds) == RC_OK &&
        ds) {
        if (ds->rows > 0 && ds->cols > 0) {
            std::u16string text = pg_dataset_value(ds, 0, 0);
            text.resize(WidePrefixUnits(text.data(), text.size(), kVersionTextChars));
            version = PgParseVersionText(text.c_str());
        }
        pg_free_dataset(ds);
    }
    return version;
}

std::u16string SessionText(const char* text) {
    std::u16string w = Utf8ToWide(text);
    w.resize(WidePrefixUnits(w.data(), w.size(), kSessionTextChars));
    return w;
}

// Runs "begin" after a commit or rollback when the session keeps itself in a transaction.
int FinishTransactionEnd(PgSession* s, WCHAR* msg) {
    if (!s->auto_begin)
        return RC_OK;
    return pg_exec_sql(s, u"begin", msg);
}

PgSession* LoginConnected(PgSession* s, WCHAR* msg) {
    g_pq.PQsetNoticeProcessor(s->connection, DropNotice, nullptr);
    // Without a UTF-8 client encoding every text would be decoded wrongly and written back
    // corrupted, so a failure here fails the login.
    WCHAR reason[PG_MESSAGE_CAPACITY];
    if (pg_exec_sql(s, u"set client_encoding to 'UNICODE'", reason) != RC_OK) {
        LoginFailed(msg, reason, kLoginErrorChars);
        Abandon(s);
        return nullptr;
    }
    MsgSet(msg, reason);
    s->server_version = ReadServerVersion(s);
    // Floating-point values are read in full: a rounded text would not find its row again when
    // a key or a compared value is written back. Servers before 9.0 take at most 2, which is
    // already exact there.
    const WCHAR* floatDigits = s->server_version >= 90000 || s->server_version == 0
                                   ? u"set extra_float_digits to 3"
                                   : u"set extra_float_digits to 2";
    if (pg_exec_sql(s, floatDigits, reason) != RC_OK) {
        LoginFailed(msg, reason, kLoginErrorChars);
        Abandon(s);
        return nullptr;
    }
    s->column_comments = 1;
    s->user = SessionText(g_pq.PQuser(s->connection));
    s->host = SessionText(g_pq.PQhost(s->connection));
    s->dbname = SessionText(g_pq.PQdb(s->connection));
    s->port = SessionText(g_pq.PQport(s->connection));
    return s;
}

} // namespace

int PgParseVersionText(const WCHAR* text) {
    if (!text)
        return 0;
    while (*text && !IsAsciiDigit(*text))
        ++text;
    int parts[3] = {0, 0, 0};
    int count = 0;
    while (count < 3 && IsAsciiDigit(*text)) {
        long n = 0;
        for (; IsAsciiDigit(*text); ++text)
            n = n < 100000 ? n * 10 + (*text - u'0') : n;
        parts[count++] = int(n);
        if (*text != u'.')
            break;
        ++text;
    }
    if (count == 3)
        return parts[0] * 10000 + parts[1] * 100 + parts[2];
    if (count == 2) // from 10 on a version has two numbers: 10.4 is 100004
        return parts[0] >= 10 ? parts[0] * 10000 + parts[1] : parts[0] * 10000 + parts[1] * 100;
    return 0;
}

int pg_parse_conninfo(const WCHAR* conninfo, std::vector<PgConnSetting>& settings, WCHAR* message) {
    settings.clear();
    if (!PgLayerReady(message))
        return RC_ERROR;
    if (!g_pq.PQconninfoParse || !g_pq.PQconninfoFree) {
        MsgSet(message, kMsgLibInitError);
        return RC_ERROR;
    }
    try {
        std::string text = WideToUtf8(conninfo ? conninfo : u"");
        char* error = nullptr;
        PQconninfoOption* options = g_pq.PQconninfoParse(text.c_str(), &error);
        if (!options) {
            MsgSet(message, error ? Utf8ToWide(error).c_str() : kMsgNoMemory);
            if (error && g_pq.PQfreemem)
                g_pq.PQfreemem(error);
            return RC_ERROR;
        }
        for (const PQconninfoOption* o = options; o->keyword; ++o)
            if (o->val)
                settings.push_back({Utf8ToWide(o->keyword), Utf8ToWide(o->val)});
        g_pq.PQconninfoFree(options);
        return RC_OK;
    } catch (const std::bad_alloc&) {
        settings.clear();
        MsgSet(message, kMsgNoMemory);
        return RC_ERROR;
    }
}

PgSession* pg_login(const WCHAR* connectString, WCHAR* message) {
    if (!PgLayerReady(message))
        return nullptr;
    PgSession* s = nullptr;
    try {
        // Converted at its full length: a cut could drop a trailing option such as sslmode.
        std::string conninfo = WithKeepalives(WideToUtf8(connectString ? connectString : u""));
        s = new PgSession();
        s->serial = ++g_sessionSerial;
        s->connection = g_pq.PQconnectdb(conninfo.c_str());
        if (!s->connection) {
            delete s;
            MsgSet(message, kMsgNoMemory);
            return nullptr;
        }
        if (g_pq.PQstatus(s->connection) != CONNECTION_OK) {
            LoginFailed(message, Utf8ToWide(g_pq.PQerrorMessage(s->connection)), kLoginErrorChars);
            Abandon(s);
            return nullptr;
        }
        return LoginConnected(s, message);
    } catch (const std::bad_alloc&) {
        if (s)
            Abandon(s);
        MsgSet(message, kMsgNoMemory);
        return nullptr;
    }
}

void pg_logout(PgSession* session) {
    if (!session)
        return;
    // Without the library the connection cannot be closed; the record is still freed.
    if (session->connection && g_pq.PQfinish)
        g_pq.PQfinish(session->connection);
    delete session;
}

const WCHAR* pg_session_user(const PgSession* s) {
    return s ? s->user.c_str() : kEmpty;
}
const WCHAR* pg_session_host(const PgSession* s) {
    return s ? s->host.c_str() : kEmpty;
}
const WCHAR* pg_session_dbname(const PgSession* s) {
    return s ? s->dbname.c_str() : kEmpty;
}
const WCHAR* pg_session_port(const PgSession* s) {
    return s ? s->port.c_str() : kEmpty;
}
int pg_server_version(const PgSession* s) {
    return s ? s->server_version : 0;
}
int pg_column_comments(const PgSession* s) {
    return s ? s->column_comments : 0;
}

int pg_is_ssl(const PgSession* s) {
    if (!s || !s->connection || !g_pq.PQgetssl)
        return 0;
    return g_pq.PQgetssl(s->connection) ? 1 : 0;
}

int pg_connection_lost(const PgSession* s) {
    if (!s || !s->connection || !PgLayerReady(nullptr))
        return 1;
    return g_pq.PQstatus(s->connection) == CONNECTION_BAD ? 1 : 0;
}

int pg_transaction_failed(const PgSession* s) {
    if (!s || !s->connection || !PgLayerReady(nullptr))
        return 0;
    return g_pq.PQtransactionStatus(s->connection) == PQTRANS_INERROR ? 1 : 0;
}

int pg_parameter_status(const PgSession* s, const WCHAR* name, WCHAR* value, int capacity) {
    if (value && capacity > 0)
        value[0] = 0;
    if (!s || !s->connection || !name || !PgLayerReady(nullptr))
        return 0;
    try {
        const char* v = g_pq.PQparameterStatus(s->connection, WideToUtf8(name).c_str());
        if (!v)
            return 0;
        pg_utf8_to_wide(v, value, capacity);
        return 1;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

int pg_trans_start(PgSession* session, WCHAR* message) {
    if (!PgSessionReady(session, message))
        return RC_ERROR;
    session->auto_begin = 1;
    pg_exec_sql(session, u"rollback", nullptr);
    return pg_exec_sql(session, u"begin", message);
}

int pg_commit(PgSession* session, WCHAR* message, const CancelState* cancel) {
    std::string status;
    int rc =
        PgExecStatement(session, u"commit", -1, nullptr, message, nullptr, &status, cancel, true);
    if (rc != RC_OK)
        return rc;
    if (status == "ROLLBACK") {
        // The transaction had already failed: the server rolled it back and saved nothing.
        MsgSet(message, u"コミットできませんでした。トランザクションは取り消されました(");
        MsgAppendUtf8(message, status.c_str());
        MsgAppend(message, u")。");
        FinishTransactionEnd(session, nullptr);
        return RC_ERROR;
    }
    return FinishTransactionEnd(session, message);
}

int pg_rollback(PgSession* session, WCHAR* message) {
    int rc = pg_exec_sql(session, u"rollback", message);
    if (rc != RC_OK)
        return rc;
    return FinishTransactionEnd(session, message);
}
