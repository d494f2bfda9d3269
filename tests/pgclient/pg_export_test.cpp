// Exporting a result record to a text file: the bytes against golden files, and every failure
// of opening, writing and closing.
#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/pgclient/pg_test_util.h"
#include "tests/support/file_limit.h"
#include "tests/support/temp_dir.h"

const char* const kPgClientTestDatabase = "qv_pgclient_export";

namespace {

// Quotes, CR LF and lone LF inside values, a lone CR, Japanese, NULL against empty, characters
// outside the BMP, and a trailing key column that the export leaves out.
const char16_t kQuery[] = u"select * from (values "
                          u"(1, 'plain', 'say \"hi\"', 'k1'), "
                          u"(2, E'two\\r\\nlines', E'lone\\nfeed', 'k2'), "
                          u"(3, '日本語', null, 'k3'), "
                          u"(4, '', '𠮷😀', 'k4'), "
                          u"(5, E'cr\\ronly', E'end\\n', 'k5')"
                          u") as t(番号, 名前, 備考, key) order by 1";

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class ExportTest : public PgClientTest {
protected:
    void SetUp() override {
        PgClientTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(Login());
        m_ds = pg_create_dataset(m_session, kQuery, m_msg);
        ASSERT_NE(m_ds, nullptr) << U8(Msg());
        ASSERT_TRUE(m_temp.Ok());
        m_dir = m_temp.Path();
    }
    void TearDown() override {
        pg_free_dataset(m_ds);
        PgClientTest::TearDown();
    }
    PgDataset* m_ds = nullptr;
    TestTempDir m_temp{"qv-pgexport"};
    std::string m_dir;
};

TEST_F(ExportTest, BytesMatchTheGoldenFiles) {
    struct Case {
        const char* golden;
        int header;
        int colLimit;
        WCHAR separator;
    };
    // clang-format off
    const Case cases[] = {
        {"export_header_comma.csv",    1, 3, u','},
        {"export_noheader_tab.txt",    0, 3, u'\t'},
        {"export_noheader_tab.txt",    2, 3, u'\t'},  // only exactly 1 asks for the header
        {"export_noheader_tab.txt",   -1, 3, u'\t'},
        {"export_header_two_cols.csv", 1, 2, u','},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.golden) + " header " + std::to_string(c.header));
        std::string path = m_dir + "/out";
        EXPECT_EQ(
            pg_save_dataset(U16(path).c_str(), m_ds, c.header, m_msg, c.colLimit, c.separator),
            RC_OK)
            << U8(Msg());
        EXPECT_EQ(ReadFile(path), ReadFile(std::string(QV_PGCLIENT_GOLDEN_DIR) + "/" + c.golden));
    }
}

TEST_F(ExportTest, RecordIsUnchangedAndColumnLimitIsKeptWithinTheRecord) {
    std::string path = m_dir + "/all.csv";
    ASSERT_EQ(pg_save_dataset(U16(path).c_str(), m_ds, 0, m_msg, 99, u','), RC_OK);
    std::string text = ReadFile(path);
    EXPECT_EQ(text.substr(0, 32), "\"1\",\"plain\",\"say \"\"hi\"\"\",\"k1\",\r\n");
    EXPECT_EQ(std::u16string(pg_dataset_value(m_ds, 1, 1)), u"two\r\nlines");
    EXPECT_EQ(std::u16string(pg_dataset_value(m_ds, 4, 2)), u"end\n");
    EXPECT_EQ(pg_dataset_cols(m_ds), 4);
    ASSERT_EQ(pg_save_dataset(U16(path).c_str(), m_ds, 1, m_msg, 0, u','), RC_OK);
    EXPECT_EQ(ReadFile(path),
              "\r\n\r\n\r\n\r\n\r\n\r\n"); // an empty header line and five empty rows
}

TEST_F(ExportTest, PathThatCannotBeCreatedIsReportedAndCreatesNothing) {
    std::string path = m_dir + "/missing/folder/out.csv";
    EXPECT_EQ(pg_save_dataset(U16(path).c_str(), m_ds, 1, m_msg, 3, u','), RC_FILE_OPEN_ERROR);
    EXPECT_EQ(Msg(), u"ファイルを開けません(" + U16(path) + u")。");
    struct stat st;
    EXPECT_NE(stat((m_dir + "/missing").c_str(), &st), 0);
}

// A full disk must not pass for a saved file.
TEST_F(ExportTest, FailingWriteIsAnError) {
    EXPECT_EQ(pg_save_dataset(u"/dev/full", m_ds, 1, m_msg, 3, u','), RC_ERROR);
    EXPECT_EQ(Msg(), u"ファイルに書き込めません(/dev/full)。");
}

// Fields are written in one piece when the buffer holds them and byte by byte when it cannot:
// both ways give the same bytes (quotes doubled, a lone LF as CR LF, pairs as four bytes).
TEST_F(ExportTest, FieldsLargerThanTheBufferAreWrittenTheSameWay) {
    for (int repeat : {3, 400000}) {
        SCOPED_TRACE(repeat);
        std::string n = std::to_string(repeat);
        PgDataset* ds = pg_create_dataset(
            m_session,
            U16("select repeat(E'a\"é\\n𠮷', " + n + "), repeat(E'x\\r\\n', " + n + ")").c_str(),
            m_msg);
        ASSERT_NE(ds, nullptr) << U8(Msg());
        std::string path = m_dir + "/big.csv";
        ASSERT_EQ(pg_save_dataset(U16(path).c_str(), ds, 0, m_msg, 2, u','), RC_OK);
        pg_free_dataset(ds);
        std::string first, second;
        for (int i = 0; i < repeat; ++i) {
            first += "a\"\"\xC3\xA9\r\n\xF0\xA0\xAE\xB7";
            second += "x\r\n";
        }
        EXPECT_EQ(ReadFile(path), "\"" + first + "\",\"" + second + "\",\r\n");
    }
}

// The last value of a record ends its text: whatever its length, the eight-unit conversion
// reads nothing past the record (an AddressSanitizer build would stop here), and the value is
// written whole. The record's text ends in its zero pad.
TEST_F(ExportTest, AValueEndingTheRecordIsReadWithinItAtEveryLength) {
    for (int length = 0; length <= 20; ++length) {
        SCOPED_TRACE(length);
        std::string n = std::to_string(length);
        PgDataset* ds =
            pg_create_dataset(m_session, U16("select repeat('v', " + n + ")").c_str(), m_msg);
        ASSERT_NE(ds, nullptr) << U8(Msg());
        // An empty value is the record's shared empty unit, at its start: only a value of its
        // own ends the text.
        const WCHAR* last = pg_dataset_value(ds, 0, 0);
        EXPECT_EQ(last[size_t(length)], u'\0');
        for (size_t i = 0; length > 0 && i <= PG_DATASET_TEXT_PAD; ++i)
            EXPECT_EQ(last[size_t(length) + i], u'\0') << "unit " << i << " after the value";
        std::string path = m_dir + "/tail.csv";
        ASSERT_EQ(pg_save_dataset(U16(path).c_str(), ds, 1, m_msg, 1, u','), RC_OK);
        pg_free_dataset(ds);
        EXPECT_EQ(ReadFile(path),
                  "\"repeat\",\r\n\"" + std::string(size_t(length), 'v') + "\",\r\n");
    }
}

TEST_F(ExportTest, ExistingFileIsReplaced) {
    std::string path = m_dir + "/old.txt";
    {
        std::ofstream old(path, std::ios::binary);
        old << std::string(10000, 'x');
    }
    ASSERT_EQ(pg_save_dataset(U16(path).c_str(), m_ds, 0, m_msg, 3, u'\t'), RC_OK);
    EXPECT_EQ(ReadFile(path),
              ReadFile(std::string(QV_PGCLIENT_GOLDEN_DIR) + "/export_noheader_tab.txt"));
}

// A write that fails half-way (here the file-size limit) must not destroy the old export.
TEST_F(ExportTest, FailedWriteKeepsTheOldFile) {
    std::string path = m_dir + "/keep.csv";
    {
        std::ofstream old(path, std::ios::binary);
        old << "old export\r\n";
    }
    int rc;
    {
        FileSizeLimit limit(40);
        rc = pg_save_dataset(U16(path).c_str(), m_ds, 1, m_msg, 3, u',');
    }
    EXPECT_EQ(rc, RC_ERROR);
    EXPECT_EQ(Msg(), u"ファイルに書き込めません(" + U16(path) + u")。");
    EXPECT_EQ(ReadFile(path), "old export\r\n");
    EXPECT_EQ(std::system(("test $(ls '" + m_dir + "' | wc -l) -eq 1").c_str()), 0)
        << "no temporary file is left behind";
}

// A record of many rows is written by several threads a block of rows each; the file must hold
// every row once, in the record's order, whatever the lengths and characters of the values (runs
// of plain ASCII of every length and alignment, quotes, line feeds, kana, pairs, NULL).
std::string ExpectedManyRowsLine(int g) {
    std::string v(size_t(g % 23), 'x');
    if (g % 5 == 0)
        v += "\"\"q\"\"";
    if (g % 7 == 0)
        v += "\r\n";
    if (g % 11 == 0)
        v += "\xE6\x97\xA5\xE6\x9C\xAC";
    if (g % 13 == 0)
        v += "\xF0\x9F\x98\x80";
    std::string third = g % 3 == 0 ? "" : "n" + std::to_string(g);
    return "\"" + std::to_string(g) + "\",\"" + v + "\",\"" + third + "\",\r\n";
}

const char16_t kManyRowsQuery[] =
    u"select g, repeat('x', g % 23) || case when g % 5 = 0 then '\"q\"' else '' end"
    u" || case when g % 7 = 0 then E'\\n' else '' end"
    u" || case when g % 11 = 0 then '日本' else '' end"
    u" || case when g % 13 = 0 then '😀' else '' end,"
    u" case when g % 3 <> 0 then 'n' || g end, 'key' || g"
    u" from generate_series(1, 100000) g order by g";

TEST_F(ExportTest, ManyRowsAreWrittenOnceEachInTheirOrder) {
    PgDataset* ds = pg_create_dataset(m_session, kManyRowsQuery, m_msg);
    ASSERT_NE(ds, nullptr) << U8(Msg());
    ASSERT_EQ(pg_dataset_rows(ds), 100000);
    std::string path = m_dir + "/many.csv";
    ASSERT_EQ(pg_save_dataset(U16(path).c_str(), ds, 1, m_msg, 3, u','), RC_OK) << U8(Msg());
    std::string expected = "\"g\",\"?column?\",\"case\",\r\n";
    for (int g = 1; g <= 100000; ++g)
        expected += ExpectedManyRowsLine(g);
    std::string text = ReadFile(path);
    EXPECT_EQ(text.size(), expected.size());
    EXPECT_TRUE(text == expected) << "first difference at byte "
                                  << std::mismatch(text.begin(), text.end(), expected.begin(),
                                                   expected.end())
                                             .first -
                                         text.begin();
    // A write that fails half-way through the blocks stops every thread and keeps the old file.
    std::string keep = m_dir + "/keep-many.csv";
    {
        std::ofstream old(keep, std::ios::binary);
        old << "old export\r\n";
    }
    int rc;
    {
        FileSizeLimit limit(1 << 20);
        rc = pg_save_dataset(U16(keep).c_str(), ds, 1, m_msg, 3, u',');
    }
    EXPECT_EQ(rc, RC_ERROR);
    EXPECT_EQ(Msg(), u"ファイルに書き込めません(" + U16(keep) + u")。");
    EXPECT_EQ(ReadFile(keep), "old export\r\n");
    EXPECT_EQ(pg_save_dataset(u"/dev/full", ds, 0, m_msg, 3, u','), RC_ERROR);
    pg_free_dataset(ds);
}

} // namespace
