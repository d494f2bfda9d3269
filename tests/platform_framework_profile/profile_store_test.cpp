// The per-user profile: round trips, deletion, defaults for bad values, the file's mode.
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/framework/ProfileStore.h"

namespace {

class ProfileStoreTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        setenv("XDG_CONFIG_HOME", m_dir.path().toLocal8Bit().constData(), 1);
    }
    QTemporaryDir m_dir;
};

TEST_F(ProfileStoreTest, LivesUnderTheConfigFolderWithMode0600) {
    ProfileStore p(u"VANTEK\\POSTGRESQL", u"quorvin");
    std::string want = m_dir.path().toStdString() + "/VANTEK/POSTGRESQL/quorvin.ini";
    EXPECT_EQ(p.FilePath().ToUtf8(), want);
    ASSERT_TRUE(p.WriteProfileString(u"CONNECT_INFO", u"PASSWD-0", u"secret"));
    struct stat st {};
    ASSERT_EQ(stat(want.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::string dir = m_dir.path().toStdString() + "/VANTEK/POSTGRESQL";
    ASSERT_EQ(stat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0077, 0u);
    ProfileStore sibling(u"VANTEK\\POSTGRESQL", u"brevant");
    EXPECT_EQ(sibling.FilePath().ToUtf8(), m_dir.path().toStdString() + "/VANTEK/POSTGRESQL/brevant.ini");
}

TEST_F(ProfileStoreTest, RoundTripsAndDeletes) {
    {
        ProfileStore p(u"VANTEK\\POSTGRESQL", u"quorvin");
        EXPECT_TRUE(p.WriteProfileInt(u"GRID", u"CELL_PADDING_TOP", 7));
        EXPECT_TRUE(p.WriteProfileInt(u"GRID", u"GRID_BG_COLOR", int(0xFFFFFF)));
        EXPECT_TRUE(p.WriteProfileInt(u"APPLICATION", u"GRID_CALC_TYPE", -1));
        EXPECT_TRUE(p.WriteProfileString(u"GRID", u"NULL_TEXT", u"（ヌル）"));
        EXPECT_TRUE(p.WriteProfileString(u"SEARCH_TEXT", u"0", u"a,b \"c\" = 日本"));
        EXPECT_TRUE(p.WriteProfileString(u"接続", u"名前", u"値"));
    }
    ProfileStore p(u"VANTEK\\POSTGRESQL", u"quorvin");
    EXPECT_EQ(p.GetProfileInt(u"GRID", u"CELL_PADDING_TOP", 1), 7u);
    EXPECT_EQ(p.GetProfileInt(u"GRID", u"GRID_BG_COLOR", 0), 0xFFFFFFu);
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
    EXPECT_TRUE(p.WriteProfileString(u"GRID", nullptr, nullptr));
    EXPECT_FALSE(p.HasSection(u"GRID"));
    EXPECT_EQ(p.GetProfileInt(u"GRID", u"CELL_PADDING_TOP", 1), 1u);
    EXPECT_EQ(p.GetProfileString(u"接続", u"名前").ToUtf8(), "値");
}

} // namespace
