// The throwaway PostgreSQL server for database tests: its connection string and admin helpers.
//
// The test script exports QUORVIN_TEST_PG. A database test without it fails: it never skips.
#pragma once

#include <gtest/gtest.h>
#include <string>
#include <vector>

// The connection string of the test server, or "" when none was exported.
std::string QvTestConnString();

// A connection string for database `dbname` on the same server.
std::string QvTestConnStringFor(const std::string& dbname);

// Runs SQL on the test server (several statements allowed); returns "" on success, else the
// server's error text. Rows of the last statement go to *rows (each row's fields joined by '|',
// NULL as "<NULL>") when rows is given.
std::string QvTestExec(const std::string& sql, std::vector<std::string>* rows = nullptr,
                       const std::string& connString = "");

// Creates database `dbname` afresh (dropping any left over) and returns its connection string.
std::string QvTestFreshDatabase(const std::string& dbname);

// Base fixture: fails the test at SetUp when no server is configured or it cannot be reached.
class PgTestFixture : public testing::Test {
protected:
    void SetUp() override;
    std::string m_conn;
};
