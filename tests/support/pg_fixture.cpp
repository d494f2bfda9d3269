// The PostgreSQL test fixture over libpq.
#include "tests/support/pg_fixture.h"

#include <cstdlib>
#include <libpq-fe.h>

namespace {

// Runs SQL for the tests over libpq, opening and closing one connection per call and reporting
// failure as text, with an empty string for success. The base connection string comes from the
// environment; a fresh database is dropped and created through it, and the caller gets the same
// string with the new name appended. That name is quoted, with a backslash before quotes and
// backslashes: a'b becomes 'a\'b'.
std::string QuoteConnValue(const std::string& v) {
    std::string out = "'";
    for (char c : v) {
        if (c == '\'' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "'";
}

} // namespace

std::string QvTestConnString() {
    const char* s = std::getenv("QUORVIN_TEST_PG");
    return s ? s : "";
}

std::string QvTestConnStringFor(const std::string& dbname) {
    // A later keyword overrides an earlier one in a libpq connection string.
    return QvTestConnString() + " dbname=" + QuoteConnValue(dbname);
}

std::string QvTestExec(const std::string& sql, std::vector<std::string>* rows,
                       const std::string& connString) {
    std::string cs = connString.empty() ? QvTestConnString() : connString;
    if (cs.empty())
        return "QUORVIN_TEST_PG is not set: run the tests through scripts/test";
    PGconn* conn = PQconnectdb(cs.c_str());
    if (PQstatus(conn) != CONNECTION_OK) {
        std::string err = PQerrorMessage(conn);
        // libpq requires PQfinish even after a failed connection, and the message must be copied
        // first because it belongs to conn.
        PQfinish(conn);
        return err.empty() ? "connection failed" : err;
    }
    PQsetNoticeProcessor(conn, [](void*, const char*) {}, nullptr);
    std::string err;
    PGresult* res = PQexec(conn, sql.c_str());
    ExecStatusType st = PQresultStatus(res);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
        err = PQresultErrorMessage(res);
        if (err.empty())
            err = PQerrorMessage(conn);
        if (err.empty())
            err = "query failed";
    } else if (rows) {
        // The caller's rows are replaced only on success. A row of 1 and null becomes "1|<NULL>".
        rows->clear();
        for (int r = 0; r < PQntuples(res); ++r) {
            std::string line;
            for (int c = 0; c < PQnfields(res); ++c) {
                if (c)
                    line += '|';
                line += PQgetisnull(res, r, c) ? "<NULL>" : PQgetvalue(res, r, c);
            }
            rows->push_back(line);
        }
    }
    PQclear(res);
    PQfinish(conn);
    return err;
}

std::string QvTestFreshDatabase(const std::string& dbname) {
    std::string quoted = "\"" + dbname + "\"";
    // Force ends sessions still connected to the database. Drop and create are sent separately
    // because neither may run inside a transaction block, which a joint query string would form.
    std::string err = QvTestExec("drop database if exists " + quoted + " with (force)");
    if (err.empty())
        err = QvTestExec("create database " + quoted + " encoding 'UTF8' template template0");
    if (!err.empty()) {
        ADD_FAILURE() << "cannot create test database " << dbname << ": " << err;
        return "";
    }
    return QvTestConnStringFor(dbname);
}

void PgTestFixture::SetUp() {
    m_conn = QvTestConnString();
    ASSERT_FALSE(m_conn.empty()) << "QUORVIN_TEST_PG is not set: run the tests through scripts/test";
    std::string err = QvTestExec("select 1");
    ASSERT_EQ(err, "") << "the test server cannot be reached";
}
