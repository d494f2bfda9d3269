// The throwaway server of the test run is reachable through the fixture.
#include <gtest/gtest.h>

#include "tests/support/pg_fixture.h"

namespace {

// Runs SQL through the fixture, first on its default connection and then on a freshly created
// database, where Japanese text must survive a round trip.
class TestServer : public PgTestFixture {};

TEST_F(TestServer, AnswersVersion15) {
    std::vector<std::string> rows;
    ASSERT_EQ(QvTestExec("select version()", &rows), "");
    ASSERT_EQ(rows.size(), 1u);
    // rfind from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(rows[0].rfind("PostgreSQL 15.", 0), 0u) << rows[0];
    std::string conn = QvTestFreshDatabase("qv_fixture_check");
    ASSERT_FALSE(conn.empty());
    ASSERT_EQ(QvTestExec("create table t(a text); insert into t values ('日本')", nullptr, conn), "");
    ASSERT_EQ(QvTestExec("select a from t", &rows, conn), "");
    EXPECT_EQ(rows, std::vector<std::string>{"日本"});
}

} // namespace
