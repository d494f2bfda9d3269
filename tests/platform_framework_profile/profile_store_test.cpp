// The per-user profile: round trips, deletion, defaults for bad values, the file's mode.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/framework/ProfileStore.h"
#include "tests/support/file_limit.h"

namespace {

// Checks how ProfileStore maps a company path and a program name to an ini file, and what reading,
// writing, deleting and failed writes do to that file. Each test runs in a temporary config folder
// of its own, which SetUp puts into the environment before the test constructs a store. Results
// are checked through a second store, through the raw file or through its mode bits, so that
// values merely held in memory do not pass as saved.
class ProfileStoreTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        // The last argument allows overwriting. Without it a later test in the same process would
        // keep the path of an earlier test's folder, which is deleted along with its fixture.
        setenv("XDG_CONFIG_HOME", m_dir.path().toLocal8Bit().constData(), 1);
    }
    QTemporaryDir m_dir;
};

TEST_F(ProfileStoreTest, LivesUnderTheConfigFolderWithMode0600) {
    // The backslash in the company name separates two folders, and the program name becomes the
    // file name.
    ProfileStore p(u"VANTEK\\POSTGRESQL", u"quorvin");
    std::string want = m_dir.path().toStdString() + "/VANTEK/POSTGRESQL/quorvin.ini";
    EXPECT_EQ(p.FilePath().ToUtf8(), want);
    ASSERT_TRUE(p.WriteProfileString(u"CONNECT_INFO", u"PASSWD-0", u"secret"));
    struct stat st {};
    ASSERT_EQ(stat(want.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::string dir = m_dir.path().toStdString() + "/VANTEK/POSTGRESQL";
    ASSERT_EQ(stat(dir.c_str(), &st), 0);
    // Only the bits of group and others are tested here: a folder of mode 0700 leaves 0 and
    // passes, while 0750 would leave 050 and fail.
    EXPECT_EQ(st.st_mode & 0077, 0u);
    ProfileStore sibling(u"VANTEK\\POSTGRESQL", u"brevant");
    EXPECT_EQ(sibling.FilePath().ToUtf8(), m_dir.path().toStdString() + "/VANTEK/POSTGRESQL/brevant.ini");
}

TEST_F(ProfileStoreTest, RoundTripsAndDeletes) {
    {
        // This store is gone before the next one is made, so the values read below have to come
        // from the file.
        ProfileStore p(u"VANTEK\\POSTGRESQL", u"quorvin");
        EXPECT_TRUE(p.WriteProfileInt(u"GRID", u"CELL_PADDING_TOP", 7));
        EXPECT_TRUE(p.WriteProfileInt(u"GRID", u"GRID_BG_COLOR", int(0xFFFFFF)));
        EXPECT_TRUE(p.WriteProfileInt(u"APPLICATION", u"GRID_CALC_TYPE", -1));
        EXPECT_TRUE(p.WriteProfileString(u"GRID", u"NULL_TEXT", u"（ヌル）"));
        // The comma, quotes, spaces and equals sign could be taken for ini syntax, so they must
        // come back unchanged.
        EXPECT_TRUE(p.WriteProfileString(u"SEARCH_TEXT", u"0", u"a,b \"c\" = 日本"));
        EXPECT_TRUE(p.WriteProfileString(u"接続", u"名前", u"値"));
    }
    ProfileStore p(u"VANTEK\\POSTGRESQL", u"quorvin");
    // The default differs from the stored 7, so a lost value cannot pass unnoticed.
    EXPECT_EQ(p.GetProfileInt(u"GRID", u"CELL_PADDING_TOP", 1), 7u);
    EXPECT_EQ(p.GetProfileInt(u"GRID", u"GRID_BG_COLOR", 0), 0xFFFFFFu);
    // The getter's result is unsigned, so the stored -1 has to be cast back to int before
    // comparing.
    EXPECT_EQ(int(p.GetProfileInt(u"APPLICATION", u"GRID_CALC_TYPE", 0)), -1);
    EXPECT_EQ(p.GetProfileString(u"GRID", u"NULL_TEXT").ToUtf8(), "（ヌル）");
    EXPECT_EQ(p.GetProfileString(u"SEARCH_TEXT", u"0").ToUtf8(), "a,b \"c\" = 日本");
    EXPECT_EQ(p.GetProfileString(u"接続", u"名前").ToUtf8(), "値");
    // A text where a number is asked for reads as the default.
    EXPECT_EQ(p.GetProfileInt(u"GRID", u"NULL_TEXT", 5), 5u);
    EXPECT_EQ(p.GetProfileString(u"GRID", u"MISSING", u"def").ToUtf8(), "def");

    EXPECT_TRUE(p.DeleteProfileValue(u"GRID", u"NULL_TEXT"));
    EXPECT_EQ(p.GetProfileString(u"GRID", u"NULL_TEXT", u"x").ToUtf8(), "x");
    EXPECT_EQ(p.GetProfileInt(u"GRID", u"CELL_PADDING_TOP", 1), 7u);
    EXPECT_TRUE(p.HasSection(u"GRID"));
    // A null key removes the whole section, so the padding below falls back to its default of 1
    // while the other section stays.
    EXPECT_TRUE(p.WriteProfileString(u"GRID", nullptr, nullptr));
    EXPECT_FALSE(p.HasSection(u"GRID"));
    EXPECT_EQ(p.GetProfileInt(u"GRID", u"CELL_PADDING_TOP", 1), 1u);
    EXPECT_EQ(p.GetProfileString(u"接続", u"名前").ToUtf8(), "値");
}

// An unreadable file gives a marker text instead of an empty string, so it cannot be mistaken for
// an empty file.
std::string Slurp(const std::string& path) {
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly))
        return "<missing>";
    return f.readAll().toStdString();
}

// With shared logins the sibling editor's profile is read: that must not touch its modes.
TEST_F(ProfileStoreTest, ReadingAProfileChangesNothing) {
    std::string dir = m_dir.path().toStdString() + "/VANTEK/POSTGRESQL";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dir)));
    // The umask can reduce the mode of a new folder, so it is set explicitly. 0755 is wider than
    // what the store gives its own folder, so any tightening would show.
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    std::string sibling = dir + "/brevant.ini";
    {
        QFile f(QString::fromStdString(sibling));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[CONNECT_INFO]\nCOUNT=1\nUSER-0=alice\n");
    }
    ASSERT_EQ(chmod(sibling.c_str(), 0644), 0);
    {
        ProfileStore p(u"VANTEK\\POSTGRESQL", u"brevant");
        EXPECT_EQ(p.GetProfileInt(u"CONNECT_INFO", u"COUNT", 0), 1u);
        EXPECT_EQ(p.GetProfileString(u"CONNECT_INFO", u"USER-0").ToUtf8(), "alice");
        ProfileStore own(u"VANTEK\\POSTGRESQL", u"quorvin");
        // No file exists for this program, so the default 4 is returned, and the lookup must not
        // create one.
        EXPECT_EQ(own.GetProfileInt(u"GRID", u"X", 4), 4u);
    }
    struct stat st {};
    ASSERT_EQ(stat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u) << "the folder keeps its mode";
    ASSERT_EQ(stat(sibling.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u) << "the file keeps its mode";
    EXPECT_EQ(Slurp(sibling), "[CONNECT_INFO]\nCOUNT=1\nUSER-0=alice\n");
    EXPECT_NE(stat((dir + "/quorvin.ini").c_str(), &st), 0) << "reading creates no file";
}

// A write that fails half-way (here the file-size limit) leaves the old profile as it was.
TEST_F(ProfileStoreTest, AFailedWriteKeepsTheOldFile) {
    std::string path = m_dir.path().toStdString() + "/VANTEK/POSTGRESQL/quorvin.ini";
    ProfileStore p(u"VANTEK\\POSTGRESQL", u"quorvin");
    ASSERT_TRUE(p.WriteProfileString(u"CONNECT_INFO", u"USER-0", u"alice"));
    std::string before = Slurp(path);
    // Guards the comparison below: if the file were missing both times, two equal markers would
    // pass as an unchanged profile.
    ASSERT_NE(before.find("alice"), std::string::npos);
    {
        // Ten bytes above the old size leaves room for the present content but not for the 5000
        // characters added next.
        FileSizeLimit limit(before.size() + 10);
        EXPECT_FALSE(
            p.WriteProfileString(u"CONNECT_INFO", u"OPTION-0", std::u16string(5000, u'x').c_str()));
    }
    EXPECT_EQ(Slurp(path), before);
    EXPECT_EQ(QDir(QString::fromStdString(m_dir.path().toStdString() + "/VANTEK/POSTGRESQL"))
                  .entryList(QDir::Files)
                  .size(),
              1)
        << "no temporary file is left behind";
}

// A failed write is reported by that write alone: once the disk takes the file again, the next
// write answers TRUE and stores what the failed one held too.
TEST_F(ProfileStoreTest, AWriteAfterAFailedOneSucceeds) {
    std::string path = m_dir.path().toStdString() + "/VANTEK/POSTGRESQL/quorvin.ini";
    ProfileStore p(u"VANTEK\\POSTGRESQL", u"quorvin");
    ASSERT_TRUE(p.WriteProfileInt(u"SETUP", u"PUT_COLUMN_NAME", 1));
    {
        FileSizeLimit limit(Slurp(path).size() + 10);
        EXPECT_FALSE(
            p.WriteProfileString(u"GRID", u"NULL_TEXT", std::u16string(5000, u'n').c_str()));
    }
    // The same store is used again because it still holds the text that failed to save, and this
    // write of another key has to store both.
    EXPECT_TRUE(p.WriteProfileInt(u"SETUP", u"ADJUST_COL_WIDTH", 1));
    ProfileStore reread(u"VANTEK\\POSTGRESQL", u"quorvin");
    EXPECT_EQ(reread.GetProfileString(u"GRID", u"NULL_TEXT").GetLength(), 5000);
    EXPECT_EQ(reread.GetProfileInt(u"SETUP", u"ADJUST_COL_WIDTH", 0), 1u);
}

} // namespace
