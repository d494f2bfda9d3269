// Catalog queries, table texts and the table's SELECT, against the test server.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "tableedit/SearchConditionFile.h"
#include "tableedit/catalog_query.h"
#include "tableedit/query_worker.h"
#include "tableedit/sql_text.h"
#include "tests/tableedit_query/QueryTestSupport.h"

// Checks the catalog code in two stages: the SQL texts, name splitting and SELECT building as
// plain strings, then the same functions run on a live session. A test that needs tables drops and
// rebuilds a schema of its own first, so a rerun does not meet old objects. Results come back as
// datasets that the test reads by column name and frees itself, while failures leave their text in
// the shared message buffer. The read-ahead tests also depend on order: a table or column is
// changed after the read, so its presence in a list tells a stored record from a fresh read.
const char* const kQueryTestDatabase = "qv_qry_catalog_test";

namespace {

// The file is opened in binary so that line ends are compared byte for byte. A file that cannot be
// opened gives an empty string, which the caller has to test for.
std::string Golden(const std::string& name) {
    std::ifstream in(std::string(QV_QRY_GOLDEN_DIR) + "/" + name + ".sql", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Keeps the dataset's row order, so comparing the result with a whole vector checks the order as
// well as the values.
std::vector<std::string> Column(PgDataset* ds, const WCHAR* name) {
    std::vector<std::string> out;
    for (int r = 0; r < pg_dataset_rows(ds); ++r)
        out.push_back(U8(pg_dataset_value_by_name(ds, r, name)));
    return out;
}

// For lists that may also hold objects the test did not create, where only membership can be
// checked.
bool Holds(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

} // namespace

// The version numbers sit at or just beside the points where the text changes: 90299 and 109999
// must give the texts before 9.3 and 11, 90599 the one before 9.6. The last argument is 1 only in
// the case whose owner name holds a backslash.
TEST(CatalogTexts, EveryServerVersionVariantMatchesItsGolden) {
    // Both names hold a single quote, so a text that puts them into a literal unescaped would
    // differ from its golden.
    const WCHAR* T = u"ta'ble";
    const WCHAR* S = u"sch'ema";
    struct Case {
        // File name of the expected text, without directory and extension.
        const char* golden;
        CString text;
    };
    // clang-format off
    const Case cases[] = {
        {"owner_list",                        MakeOwnerListQuery()},
        {"object_list_70300_owner",           MakeObjectListQuery(150018, u"o'wner", 0, 0)},
        {"object_list_70300_all",             MakeObjectListQuery(70300, u"o'wner", 1, 0)},
        {"object_list_70200_owner_backslash", MakeObjectListQuery(70299, u"o'w\\ner", 0, 1)},
        {"columns_70300_schema",              MakeColumnListQuery(70300, 1, T, S, 0)},
        {"columns_70100",                     MakeColumnListQuery(70100, 1, T, S, 0)},
        {"columns_70200_comments",            MakeColumnListQuery(70200, 1, T, S, 0)},
        {"columns_70200_nocomments",          MakeColumnListQuery(70200, 0, T, S, 0)},
        {"columns_70300_noschema_comments",   MakeColumnListQuery(90000, 1, T, u"", 0)},
        {"columns_70300_noschema_nocomments", MakeColumnListQuery(90000, 0, T, u"", 0)},
        {"props_120000",                      MakeTablePropertyQuery(150018, T, S, 0)},
        {"props_110000",                      MakeTablePropertyQuery(110000, T, S, 0)},
        {"props_70300",                       MakeTablePropertyQuery(100000, T, S, 0)},
        {"props_70200",                       MakeTablePropertyQuery(70200, T, S, 0)},
        {"props_70100",                       MakeTablePropertyQuery(70199, T, S, 0)},
        {"pkey_110000",                       MakePrimaryKeyQuery(150018, T, S, 0)},
        {"pkey_90300",                        MakePrimaryKeyQuery(109999, T, S, 0)},
        {"pkey_70300",                        MakePrimaryKeyQuery(90299, T, S, 0)},
        {"pkey_70200",                        MakePrimaryKeyQuery(70299, T, S, 0)},
        {"table_owner",                       MakeTableOwnerQuery(S, T, 0)},
        {"row_version_90600",                 MakeRowVersionQuery(150018, T, S, 0)},
        {"row_version_70300",                 MakeRowVersionQuery(90599, T, S, 0)},
        {"row_version_70200",                 MakeRowVersionQuery(70299, T, S, 0)},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        std::string golden = Golden(c.golden);
        // A missing golden reads as empty. Stopping here reports that directly instead of as a
        // difference in the SQL.
        ASSERT_FALSE(golden.empty());
        EXPECT_EQ(U8(c.text.str()), golden);
    }
}

// A dot separates only outside quotes, and a doubled quote inside quotes stands for one:
// "a""b"."c""" gives the schema a"b and the table c". Without a separating dot the schema is
// empty.
TEST(TableText, SplitQualifiedNameReadsQuotedNames) {
    struct Case {
        const WCHAR* text;
        const char* schema;
        const char* table;
    };
    // clang-format off
    const Case cases[] = {
        {u"\"public\".\"items\"",      "public",   "items"},
        {u"public.items",              "public",   "items"},
        {u"\"items\"",                 "",         "items"},
        {u"items",                     "",         "items"},
        {u"\"my.schema\".\"t.1\"",     "my.schema", "t.1"},
        {u"\"a\"\"b\".\"c\"\"\"",      "a\"b",     "c\""},
        {u"\"s\".\"x.y.z\"",           "s",        "x.y.z"},
        {u"",                          "",         ""},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.text));
        // The question marks show whether both outputs are written: for a bare name the schema
        // must become empty, not keep what it held.
        CString schema(u"?"), table(u"?");
        SplitQualifiedName(c.text, &schema, &table);
        EXPECT_EQ(U8(schema.str()), c.schema);
        EXPECT_EQ(U8(table.str()), c.table);
        // A table text built from the parts splits back into them.
        if (*c.table) {
            CString s2, t2;
            // For a name without a schema this also checks that an empty schema adds no part to
            // the text, since the schema must come back empty.
            SplitQualifiedName(MakeTableText(schema, table), &s2, &t2);
            EXPECT_EQ(s2, schema);
            EXPECT_EQ(t2, table);
        }
    }
}

// An alias of letters, digits and underscores that does not begin with a digit is written bare,
// even with capitals. Others are quoted with inner quotes doubled; a;b left bare would end the
// statement at the semicolon.
TEST(SelectText, AliasQuotedUnlessPlainAndLockOnItsOwnLine) {
    struct Case {
        const WCHAR* alias;
        const char* written;
    };
    const Case cases[] = {{u"a", "a"},
                          {u"T_1", "T_1"},
                          {u"my alias", "\"my alias\""},
                          {u"x\"y", "\"x\"\"y\""},
                          {u"1a", "\"1a\""},
                          {u"a;b", "\"a;b\""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.alias));
        EXPECT_EQ(U8(SelectAliasText(c.alias).str()), c.written);
    }
    // No alias is set, so the expected text shows the default, a.
    QueryChoice choice;
    choice.tableText = MakeTableText(u"s", u"t");
    choice.columns = {CString(u"v"), CString(u"we\"ird")};
    // The condition ends in a line comment. If the lock clause were added on the same line, the
    // server would take it as part of the comment and lock nothing.
    choice.where = u"where v = 'x' -- trailing note";
    choice.lock = 1;
    // With null for the keys, the select list holds just the chosen columns. The quote inside
    // we"ird is doubled like those in table names.
    EXPECT_EQ(U8(BuildSelectStatement(choice, nullptr).str()),
              "select a.\"v\", a.\"we\"\"ird\" \nfrom \"s\".\"t\" a \n"
              "where v = 'x' -- trailing note\n for update \n");
}

// Adds nothing to its base; it gives the server tests their own suite name, while the session and
// the message buffer come from the base.
class CatalogDbTest : public QueryDbTest {};

// The dropped column leaves a gap in the column numbers, the comment on name gives one filled
// description, and the table of the second role tests the owner filter.
TEST_F(CatalogDbTest, OwnersTablesViewsAndColumnsWithoutDroppedOnes) {
    // Roles belong to the whole server and outlive the schema, and create role has no "if not
    // exists" form, so the role is looked up first.
    Exec("do $$ begin if not exists (select 1 from pg_roles where rolname = 'qv_qry_other') "
         "then create role qv_qry_other login; end if; end $$;"
         "drop schema if exists cat1 cascade; create schema cat1;"
         "create table cat1.items (id int primary key, gone text, name varchar(20), "
         "  price numeric(8,2));"
         "comment on column cat1.items.name is 'the name';"
         "alter table cat1.items drop column gone;"
         "create view cat1.items_v as select id, name from cat1.items;"
         "create table cat1.\"it's\" (k int primary key);"
         "create table cat1.others (k int primary key);"
         "alter table cat1.others owner to qv_qry_other;");
    PgDataset* owners = CreateOwnerList(m_session, m_msg);
    ASSERT_NE(owners, nullptr) << MsgText();
    std::vector<std::string> names = Column(owners, u"USENAME");
    EXPECT_TRUE(Holds(names, U8(pg_session_user(m_session))));
    EXPECT_TRUE(Holds(names, "qv_qry_other"));
    // std::string compares bytes, so the list must come in byte order for the role names on this
    // server.
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    pg_free_dataset(owners);

    for (int other = 0; other <= 1; ++other) {
        SCOPED_TRACE(other ? "other owners' objects too" : "own objects only");
        PgDataset* objects = nullptr;
        // Success is 0, and the dataset comes back through the last argument, unlike the functions
        // here that return the dataset itself.
        ASSERT_EQ(CreateObjectList(m_session, pg_session_user(m_session), other, m_msg, &objects),
                  0)
            << MsgText();
        // Name, type and schema are joined into one string so that a match needs all three on the
        // same row.
        std::vector<std::string> rows;
        for (int r = 0; r < pg_dataset_rows(objects); ++r)
            rows.push_back(U8(pg_dataset_value_by_name(objects, r, u"OBJECT_NAME")) + "|" +
                           U8(pg_dataset_value_by_name(objects, r, u"OBJECT_TYPE")) + "|" +
                           U8(pg_dataset_value_by_name(objects, r, u"NSPNAME")));
        EXPECT_TRUE(Holds(rows, "items|table|cat1"));
        EXPECT_TRUE(Holds(rows, "items_v|view|cat1"));
        EXPECT_TRUE(Holds(rows, "it's|table|cat1"));
        // The table given to the other role must be absent in the first pass and present in the
        // second; the three above belong to the session's user and appear in both.
        EXPECT_EQ(Holds(rows, "others|table|cat1"), other == 1);
        pg_free_dataset(objects);
    }

    PgDataset* cols = CreateColumnList(m_session, u"items", u"cat1", m_msg);
    ASSERT_NE(cols, nullptr) << MsgText();
    EXPECT_EQ(Column(cols, u"ATTNAME"), (std::vector<std::string>{"id", "name", "price"}));
    // These are the server's column numbers, not positions in the list: gone was number 2, and
    // dropping it does not renumber name and price.
    EXPECT_EQ(Column(cols, u"OBJSUBID"), (std::vector<std::string>{"1", "3", "4"}));
    // For int this is the storage size, 4. For types with a modifier it is the modifier less its
    // offset of 4: varchar(20) stores 24 and gives 20, and numeric(8,2) stores 8 * 65536 + 2 + 4
    // and gives 524290.
    EXPECT_EQ(Column(cols, u"ATTLEN"), (std::vector<std::string>{"4", "20", "524290"}));
    // The id column was not declared "not null"; the primary key makes it so.
    EXPECT_EQ(Column(cols, u"ATTNOTNULL"), (std::vector<std::string>{"t", "f", "f"}));
    // A column without a comment yields an empty text, and its row is still listed.
    EXPECT_EQ(Column(cols, u"DESCRIPTION"), (std::vector<std::string>{"", "the name", ""}));
    pg_free_dataset(cols);

    // The quote in the name must reach the server escaped inside a literal, or the statement would
    // not parse.
    PgDataset* quoted = CreateColumnList(m_session, u"it's", u"cat1", m_msg);
    ASSERT_NE(quoted, nullptr) << MsgText();
    EXPECT_EQ(Column(quoted, u"ATTNAME"), (std::vector<std::string>{"k"}));
    pg_free_dataset(quoted);
}

// The lists read ahead at start-up are what the first reader of the same statement on the same
// session gets, once; anything else, and anything after it, is read from the server.
TEST_F(CatalogDbTest, ListsReadAheadServeTheFirstSameReadOnTheirSessionOnly) {
    Exec("drop schema if exists cat10 cascade; create schema cat10;"
         "create table cat10.before (k int primary key);");
    // Answers whether the list holds the table made after the read ahead: false means the stored
    // record was served, true that the server was asked.
    auto objects = [this](PgSession* session, int other) {
        PgDataset* ds = nullptr;
        EXPECT_EQ(CreateObjectList(session, pg_session_user(session), other, m_msg, &ds), 0)
            << MsgText();
        std::vector<std::string> names = Column(ds, u"OBJECT_NAME");
        pg_free_dataset(ds);
        return Holds(names, "later");
    };
    // Without a file path, the owners and the user's own objects are what the reads below find
    // stored.
    ReadCatalogAhead(m_session, 0, nullptr);
    Exec("create table cat10.later (k int primary key);");
    PgSession* other = Login();
    // The two reads that do not match come first on purpose: they must not use up the record,
    // which the third read still has to find.
    EXPECT_TRUE(objects(other, 0)) << "another session reads the server";
    EXPECT_TRUE(objects(m_session, 1)) << "another statement reads the server";
    EXPECT_FALSE(objects(m_session, 0)) << "the record read ahead";
    // A list served from the record must leave the same "rows selected" message as one read from
    // the server.
    EXPECT_EQ(U8(m_msg).find("件選択されました。") != std::string::npos, true) << MsgText();
    EXPECT_TRUE(objects(m_session, 0)) << "taken once: then the server";
    // The owners are a record of their own, so taking the objects has not used it up.
    PgDataset* owners = CreateOwnerList(m_session, m_msg);
    ASSERT_NE(owners, nullptr) << MsgText();
    EXPECT_TRUE(Holds(Column(owners, u"USENAME"), U8(pg_session_user(m_session))));
    pg_free_dataset(owners);

    // Answering only from what was read ahead: a hit as before, a miss at once and untold.
    ReadCatalogAhead(m_session, 0, nullptr);
    {
        // While this object lives, the list functions answer only from records. A miss then
        // returns null at once, and Missed() tells it from other null results.
        CatalogReadAheadOnly aheadOnly;
        PgDataset* ahead = CreateOwnerList(m_session, m_msg);
        EXPECT_NE(ahead, nullptr);
        EXPECT_FALSE(aheadOnly.Missed());
        pg_free_dataset(ahead);
        // A known text in the buffer shows that the miss below writes no message.
        WriteMessageText(m_msg, u"untouched");
        EXPECT_EQ(CreateOwnerList(m_session, m_msg), nullptr) << "taken already: no server";
        EXPECT_TRUE(aheadOnly.Missed());
        EXPECT_EQ(MsgText(), "untouched");
    }
    DropCatalogReadAhead(); // the objects read ahead, not asked for
    PgDataset* served = CreateOwnerList(m_session, m_msg);
    EXPECT_NE(served, nullptr) << "outside, the server answers";
    pg_free_dataset(served);

    // Dropped untaken: the next read is the server's.
    ReadCatalogAhead(m_session, 0, nullptr);
    // Here the meaning turns round: the record still lists the table and the server no longer
    // does, so false now proves a read from the server.
    Exec("drop table cat10.later;");
    DropCatalogReadAhead();
    EXPECT_FALSE(objects(m_session, 0));
    pg_logout(other);
}

// A read ahead that fails or is cancelled keeps nothing of that read and leaves no failed
// transaction behind: the reads after it, ahead or the dialog's own, meet only their own outcome.
// A cancel (the start-up's, for reads that run too long) also reads nothing more.
TEST_F(CatalogDbTest, AFailedOrCancelledReadAheadLeavesTheTransactionUsable) {
    // The two ways a read ahead can end early. They differ in how far it gets: after a failed
    // first read the objects are still read, after a cancel nothing more is.
    struct Case {
        const char* name;
        bool failedBefore; // the transaction has a failed statement: the owners' read fails
        // Starting value of the cancel state; 1 means it is cancelled before the first read.
        int cancel;
        bool objectsKept;
    };
    for (const Case& c :
         {Case{"a failed transaction", true, 0, true}, Case{"a cancel", false, 1, false}}) {
        SCOPED_TRACE(c.name);
        // An explicit transaction is needed for the failure to last: the server refuses further
        // statements in it until it is rolled back.
        ASSERT_EQ(pg_trans_start(m_session, m_msg), RC_OK) << MsgText();
        if (c.failedBefore) {
            // The division by zero puts the transaction into the failed state, which the next line
            // confirms before the read ahead starts.
            EXPECT_NE(pg_exec_sql(m_session, u"select 1/0", m_msg), RC_OK);
            ASSERT_TRUE(pg_transaction_failed(m_session));
        }
        CancelState cancel{c.cancel};
        ReadCatalogAhead(m_session, 0, nullptr, &cancel);
        // Must hold in both cases: in the first the read ahead has to clear the failure it met, in
        // the second it must not cause one.
        EXPECT_FALSE(pg_transaction_failed(m_session));
        {
            CatalogReadAheadOnly aheadOnly;
            PgDataset* objects = nullptr;
            CreateObjectList(m_session, pg_session_user(m_session), 0, m_msg, &objects);
            EXPECT_EQ(objects != nullptr, c.objectsKept);
            EXPECT_EQ(aheadOnly.Missed(), !c.objectsKept);
            pg_free_dataset(objects);
            // In the failed case Missed() was still false up to here, so this read is what turns
            // it true: the owners were lost, the objects kept.
            EXPECT_EQ(CreateOwnerList(m_session, m_msg), nullptr);
            EXPECT_TRUE(aheadOnly.Missed()) << "the failed or cancelled read kept its record";
        }
        // Outside the block the server may be asked again, and a plain read must now succeed on
        // the same session.
        PgDataset* owners = CreateOwnerList(m_session, m_msg);
        EXPECT_NE(owners, nullptr) << MsgText();
        pg_free_dataset(owners);
        // Leaves no record over for the next case.
        DropCatalogReadAhead();
    }
}

// With a search-condition file the columns, the key columns and the row version of its table are
// read ahead too, found as the dialog finds the table in the object list.
TEST_F(CatalogDbTest, AFilesTableHasItsColumnsReadAhead) {
    Exec("drop schema if exists cat11 cascade; create schema cat11;"
         "create table cat11.items (id int primary key, name text);");
    std::string base = std::getenv("TMPDIR") ? std::string(std::getenv("TMPDIR")) : "/tmp";
    std::string pattern = base + "/qv_catalog_aheadXXXXXX";
    // mkdtemp writes the directory's real name over the six X characters, so it needs a writable
    // buffer with a closing zero.
    std::vector<char> made(pattern.begin(), pattern.end());
    made.push_back(0);
    ASSERT_NE(mkdtemp(made.data()), nullptr);
    const std::string path = std::string(made.data()) + "/items.qvn";
    // The file names the user as owner and the table in its quoted form, which has to be split
    // before it can be matched with the object list.
    SearchConditionData data{pg_session_user(m_session), u"\"cat11\".\"items\"", {u"id"}, u"", u""};
    ASSERT_EQ(SearchConditionFile::Write(CString::FromUtf8(path), data, nullptr), 1);
    ReadCatalogAhead(m_session, 0, CString::FromUtf8(path));
    // Added after the read ahead, so a column list without "later" can only be the stored one.
    Exec("alter table cat11.items add column later text;");
    // Each call makes the same request; only whether the record has been taken yet decides what
    // comes back.
    auto columns = [this] {
        PgDataset* cols = CreateColumnList(m_session, u"items", u"cat11", m_msg);
        std::vector<std::string> names = Column(cols, u"ATTNAME");
        pg_free_dataset(cols);
        return names;
    };
    EXPECT_EQ(columns(), (std::vector<std::string>{"id", "name"})) << "read ahead";
    EXPECT_EQ(columns(), (std::vector<std::string>{"id", "name", "later"})) << "then the server";
    {
        // What the file's query reads before its SELECT is there too, once.
        CatalogReadAheadOnly aheadOnly;
        PgDataset* keys = CreateKeyColumnList(m_session, u"items", u"cat11", m_msg);
        ASSERT_NE(keys, nullptr) << MsgText();
        EXPECT_EQ(Column(keys, u"COLUMNNAME"), (std::vector<std::string>{"id"}));
        pg_free_dataset(keys);
        SettingValues settings;
        // Any result from 0 up counts as success here. What matters is that the version and the
        // settings come back without a miss.
        EXPECT_GE(ReadRowVersion(m_session, u"items", u"cat11", m_msg, nullptr, &settings), 0)
            << MsgText();
        EXPECT_EQ(settings.size(), size_t(kUnreportedCount)) << "the settings read with it";
        EXPECT_FALSE(aheadOnly.Missed())
            << "the key columns or the row version were not read ahead";
        // The first read used the record up, so the same request now finds nothing and counts as a
        // miss.
        EXPECT_EQ(CreateKeyColumnList(m_session, u"items", u"cat11", m_msg), nullptr);
        EXPECT_TRUE(aheadOnly.Missed()) << "taken once: then the server";
    }
    DropCatalogReadAhead();
    // A table with no key: its properties are read ahead, and its query meets the missing key.
    Exec("create table cat11.loose (v text);");
    // The same file is written again with another table, so the next read ahead must follow the
    // file's new contents.
    data.tableText = u"\"cat11\".\"loose\"";
    ASSERT_EQ(SearchConditionFile::Write(CString::FromUtf8(path), data, nullptr), 1);
    ReadCatalogAhead(m_session, 0, CString::FromUtf8(path));
    {
        CatalogReadAheadOnly aheadOnly;
        // Null has a second meaning here: the request was answered from the records, and the
        // answer is that the table has no key. Missed() stays false and the message names the
        // missing key.
        EXPECT_EQ(CreateKeyColumnList(m_session, u"loose", u"cat11", m_msg), nullptr);
        EXPECT_FALSE(aheadOnly.Missed());
        EXPECT_NE(MsgText().find("Primary Key"), std::string::npos) << MsgText();
    }
    DropCatalogReadAhead();
    // The file goes first, because rmdir removes only an empty directory.
    std::remove(path.c_str());
    rmdir(made.data());
}

// The key is declared as (b, a), against the order of the table's columns, so the expected order
// can come only from the index.
TEST_F(CatalogDbTest, CompositeKeyAppendedInIndexOrderAfterChosenColumns) {
    Exec("drop schema if exists cat2 cascade; create schema cat2;"
         "create table cat2.pairs (a int, b int, v text, primary key (b, a));");
    PgDataset* keys = CreateKeyColumnList(m_session, u"pairs", u"cat2", m_msg);
    ASSERT_NE(keys, nullptr) << MsgText();
    EXPECT_EQ(Column(keys, u"COLUMNNAME"), (std::vector<std::string>{"b", "a"}));

    QueryChoice choice;
    choice.tableText = MakeTableText(u"cat2", u"pairs");
    // Column a is both chosen and part of the key, and it appears twice in the SELECT. The key
    // columns thus form an unbroken run after the chosen ones, whatever the user picked.
    choice.columns = {CString(u"v"), CString(u"a")};
    // The condition text may carry its own "order by"; it is put in as written.
    choice.where = u"where a > 0\norder by a";
    EXPECT_EQ(U8(BuildSelectStatement(choice, keys).str()),
              "select a.\"v\", a.\"a\", a.\"b\", a.\"a\" \nfrom \"cat2\".\"pairs\" a \n"
              "where a > 0\norder by a");
    // The alias has to change before every column as well as after the table, and the lock clause
    // has to follow the "order by".
    choice.alias = u"p";
    choice.lock = 1;
    EXPECT_EQ(U8(BuildSelectStatement(choice, keys).str()),
              "select p.\"v\", p.\"a\", p.\"b\", p.\"a\" \nfrom \"cat2\".\"pairs\" p \n"
              "where a > 0\norder by a\n for update \n");
    pg_free_dataset(keys);
}

// The key statement of 9.3 and later reads the index's column numbers; the older form joins
// the index's own columns. On every kind of key both name the same columns in the same order.
TEST_F(CatalogDbTest, BothKeyStatementsNameTheSameColumnsInIndexOrder) {
    // Covers a key against column order, an included column, renamed key columns, a unique index
    // that is no primary key, a view and a partitioned table. In "renamed" the name id passes to a
    // column outside the key, so a form that used the index's old names would pick the wrong
    // column.
    Exec("drop schema if exists cat9 cascade; create schema cat9;"
         "create table cat9.one (id int primary key, v text);"
         "create table cat9.pair (a int, b int, c int, primary key (c, a));"
         "create table cat9.wide (k1 int, x int, k2 text, primary key (k2, k1) include (x));"
         "create table cat9.renamed (id int, b int, v text, primary key (id, b));"
         "alter table cat9.renamed rename column id to ident;"
         "alter table cat9.renamed rename column v to id;"
         "create table cat9.nokey (v int);"
         "create unique index on cat9.nokey (v);"
         "create view cat9.view as select * from cat9.one;"
         "create table cat9.parted (k int primary key) partition by range (k);");
    struct Case {
        const WCHAR* table;
        std::vector<std::string> columns;
        bool before93Too; // servers before 9.3 know no INCLUDE: their form is not asked
    };
    // clang-format off
    const Case cases[] = {
        {u"one",     {"id"},         true},
        {u"pair",    {"c", "a"},     true},
        {u"wide",    {"k2", "k1"},   false}, // an included column is no key column
        {u"renamed", {"ident", "b"}, true},
        {u"nokey",   {},             true},
        {u"view",    {},             true},
        {u"parted",  {},             true},
        {u"none",    {},             true},
    };
    // clang-format on
    for (const Case& c : cases) {
        // The number only selects the statement's form; both forms run on the one test server.
        // 90299 is the last value before the 9.3 form.
        for (int version : {150018, 90299}) {
            if (version < 90300 && !c.before93Too)
                continue;
            SCOPED_TRACE(U8(c.table) + " " + std::to_string(version));
            CString sql = MakePrimaryKeyQuery(version, c.table, u"cat9", 0);
            PgDataset* keys = pg_create_dataset(m_session, sql, m_msg);
            // A table without a key, or one that does not exist, gives a dataset with no rows.
            // Null would mean that the statement itself failed.
            ASSERT_NE(keys, nullptr) << MsgText();
            // Neither form reports a key for the partitioned table, although it was created with
            // one.
            EXPECT_EQ(Column(keys, u"COLUMNNAME"), c.columns);
            pg_free_dataset(keys);
        }
    }
}

// A table's rows carry their version (xmin), which the SELECT reads after the key columns; a
// view's rows have none.
TEST_F(CatalogDbTest, RowVersionsAreReadForTablesAndNotForViews) {
    Exec("drop schema if exists cat7 cascade; create schema cat7;"
         "create table cat7.t (k int primary key, v text);"
         "insert into cat7.t values (1, 'x');"
         "create view cat7.v as select k, v from cat7.t;"
         "create table cat7.p (k int primary key, v text) partition by range (k);"
         "create table cat7.p1 partition of cat7.p for values from (0) to (10);"
         "create table \"cat7\".\"it's\" (k int primary key);");
    struct Case {
        const WCHAR* table;
        int version;
    };
    // The partitioned table and its partition count as having versions like a plain table. A name
    // that does not exist gives 0, as a view does, and is no error.
    const Case cases[] = {{u"t", 1}, {u"v", 0}, {u"p", 1}, {u"p1", 1}, {u"it's", 1}, {u"none", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.table));
        EXPECT_EQ(ReadRowVersion(m_session, c.table, u"cat7", m_msg), c.version) << MsgText();
    }
    PgDataset* keys = CreateKeyColumnList(m_session, u"t", u"cat7", m_msg);
    ASSERT_NE(keys, nullptr) << MsgText();
    QueryChoice choice;
    choice.tableText = MakeTableText(u"cat7", u"t");
    choice.columns = {CString(u"v")};
    // Asks for xmin in the select list; it follows the key columns, so their positions stay the
    // same with and without it.
    choice.rowVersion = 1;
    const CString sql = BuildSelectStatement(choice, keys);
    EXPECT_EQ(U8(sql.str()), "select a.\"v\", a.\"k\", a.xmin \nfrom \"cat7\".\"t\" a \n");
    PgDataset* rows = nullptr;
    ASSERT_EQ(RunSelectStatement(m_session, sql, m_msg, nullptr, nullptr, &rows), RC_OK)
        << MsgText();
    // Column 2 is the version: v is 0 and the appended key k is 1.
    EXPECT_EQ(U8(pg_dataset_col_name(rows, 2)), "xmin");
    EXPECT_EQ(pg_dataset_col_type(rows, 2), 28u); // xid
    // The value fetched through the built SELECT must equal the one a plain query gives for the
    // same row.
    EXPECT_EQ(U8(pg_dataset_value(rows, 0, 2)), Rows("select xmin from cat7.t")[0]);
    pg_free_dataset(rows);
    pg_free_dataset(keys);
}

// The row-version read reads the value settings the server does not report, as the session has
// them: both the form of 9.6 and later and the older servers' form over pg_settings.
TEST_F(CatalogDbTest, TheRowVersionReadReadsTheUnreportedValueSettings) {
    Exec("drop schema if exists cat8 cascade; create schema cat8;"
         "create table cat8.t (k int primary key)");
    // The first two values differ from the server's defaults, so a reader that returned defaults
    // would not pass.
    ASSERT_EQ(pg_exec_sql(m_session,
                          u"set extra_float_digits to -2; set bytea_output to 'escape';"
                          u"set lc_monetary to 'C'",
                          m_msg),
              RC_OK)
        << MsgText();
    // The order matters too: the older form's columns are matched with this list by position
    // further down.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"extra_float_digits", "-2"}, {"bytea_output", "escape"}, {"lc_monetary", "C"}};
    auto asText = [](const SettingValues& settings) {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& s : settings)
            out.emplace_back(U8(s.first.str()), U8(s.second.str()));
        return out;
    };
    SettingValues settings;
    ASSERT_EQ(ReadRowVersion(m_session, u"t", u"cat8", m_msg, nullptr, &settings), 1) << MsgText();
    EXPECT_EQ(asText(settings), expected);
    // Emptied so that the next check cannot pass on values left from the first read.
    settings.clear();
    ASSERT_EQ(ReadUnreportedSettings(m_session, &settings, m_msg), 0) << MsgText();
    EXPECT_EQ(asText(settings), expected);
    // The older form, run on this server, reads the same.
    PgDataset* old =
        pg_create_dataset(m_session, MakeRowVersionQuery(90599, u"t", u"cat8", 0), m_msg);
    ASSERT_NE(old, nullptr) << MsgText();
    // The version comes first and the three settings after it, hence the index i + 1 in the loop.
    ASSERT_EQ(pg_dataset_cols(old), 4);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(U8(pg_dataset_value(old, 0, i + 1)), expected[i].second);
    pg_free_dataset(old);
    // A server older than 7.3 has no way to read them by a query: none are read.
    EXPECT_EQ(U8(MakeRowVersionQuery(70299, u"t", u"cat8", 0).str()).find("current_setting"),
              std::string::npos);
}

// After the renames the name id belongs to the text column. A key read by the index's own names
// would give id and b, and rows would be identified by a column outside the key.
TEST_F(CatalogDbTest, KeyColumnsAreReadUnderTheirNamesAfterARename) {
    // The index of a key keeps the names its columns had when it was made; after renames
    // (here even swapping two names) the key must still name the table's key columns.
    Exec("drop schema if exists cat6 cascade; create schema cat6;"
         "create table cat6.t (id int, b int, v text, primary key (id, b));"
         "insert into cat6.t values (1, 10, 'x'), (1, 20, 'y');"
         "alter table cat6.t rename column id to ident;"
         "alter table cat6.t rename column v to id;");
    PgDataset* keys = CreateKeyColumnList(m_session, u"t", u"cat6", m_msg);
    ASSERT_NE(keys, nullptr) << MsgText();
    EXPECT_EQ(Column(keys, u"COLUMNNAME"), (std::vector<std::string>{"ident", "b"}));
    QueryChoice choice;
    choice.tableText = MakeTableText(u"cat6", u"t");
    // This is the former v. The key's first column now has to be selected as ident.
    choice.columns = {CString(u"id")};
    // The text may also begin with "order by" and have no condition at all.
    choice.where = u"order by b";
    PgDataset* rows = nullptr;
    // Running the statement proves that the key names exist in the table now, beyond matching an
    // expected text.
    ASSERT_EQ(RunSelectStatement(m_session, BuildSelectStatement(choice, keys), m_msg, nullptr,
                                 nullptr, &rows),
              RC_OK)
        << MsgText();
    EXPECT_EQ(pg_dataset_rows(rows), 2);
    pg_free_dataset(rows);
    pg_free_dataset(keys);
}

// A refusal is a null dataset with the reason in the message buffer. The table and the view
// without a key share one reason; the name that does not exist fails earlier, when its properties
// are read, and its message gives table and schema.
TEST_F(CatalogDbTest, TablesWithoutKeyAreRefused) {
    Exec("drop schema if exists cat3 cascade; create schema cat3;"
         "create table cat3.heap (v text);"
         "create table cat3.keyed (k int primary key);"
         "create view cat3.keyed_v as select k from cat3.keyed;");
    struct Case {
        const WCHAR* table;
        const char* message;
    };
    const Case cases[] = {
        {u"heap", "OIDまたはPrimary Keyの存在しないテーブルでは利用できません"},
        {u"keyed_v", "OIDまたはPrimary Keyの存在しないテーブルでは利用できません"},
        {u"missing", "テーブルプロパティが取得できませんでした(missing,cat3)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.table));
        EXPECT_EQ(CreateKeyColumnList(m_session, c.table, u"cat3", m_msg), nullptr);
        EXPECT_EQ(MsgText(), c.message);
    }
}

// The argument is one text, split before the lookup: "cat.4"."odd""name" is the table odd"name in
// the schema cat.4. A bare name is found without a schema, and an unknown table gives an empty
// owner.
TEST_F(CatalogDbTest, TableOwnerOfQuotedNames) {
    Exec("drop schema if exists \"cat.4\" cascade; create schema \"cat.4\";"
         "create table \"cat.4\".\"odd\"\"name\" (k int primary key);"
         "drop table if exists public.plain; create table public.plain (k int primary key);");
    std::string me = U8(pg_session_user(m_session));
    EXPECT_EQ(U8(LookupTableOwner(m_session, u"\"cat.4\".\"odd\"\"name\"", m_msg).str()), me);
    EXPECT_EQ(U8(LookupTableOwner(m_session, u"plain", m_msg).str()), me);
    EXPECT_EQ(U8(LookupTableOwner(m_session, u"\"public\".\"nothing\"", m_msg).str()), "");
}

// With the setting off, the server reads a backslash in an ordinary literal as an escape, so
// back\slash would arrive as backslash and match no table. With it on, doubling the backslash
// would be just as wrong.
TEST_F(CatalogDbTest, NamesWithBackslashesReadWithStandardConformingStringsOff) {
    Exec("drop schema if exists cat5 cascade; create schema cat5;"
         "create table cat5.\"back\\slash'q\" (k int primary key, v text);");
    for (const char* setting : {"on", "off"}) {
        SCOPED_TRACE(setting);
        ASSERT_EQ(
            pg_exec_sql(m_session,
                        U16(std::string("set standard_conforming_strings = ") + setting).c_str(),
                        m_msg),
            RC_OK)
            << MsgText();
        // The answer must follow the setting the session has now, since it changes between the two
        // passes.
        EXPECT_EQ(SqlBackslashIsEscape(m_session), std::string(setting) == "off");
        PgDataset* cols = CreateColumnList(m_session, u"back\\slash'q", u"cat5", m_msg);
        ASSERT_NE(cols, nullptr) << MsgText();
        EXPECT_EQ(Column(cols, u"ATTNAME"), (std::vector<std::string>{"k", "v"}));
        pg_free_dataset(cols);
        // The key columns are read by other statements than the column list, so the escaping is
        // checked there as well.
        PgDataset* keys = CreateKeyColumnList(m_session, u"back\\slash'q", u"cat5", m_msg);
        ASSERT_NE(keys, nullptr) << MsgText();
        pg_free_dataset(keys);
    }
}
