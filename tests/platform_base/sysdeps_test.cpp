// Dynamic loading restricted to the system search, and the window-handle table.
#include <gtest/gtest.h>
#include <vector>

#include <stdlib.h>
#include <sys/stat.h>

#include <string>

#include "platform/base/dynload.h"
#include "platform/base/module.h"
#include "platform/base/msgroute.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(DynLoad, SystemSearchAndAbsolutePathsOnly) {
    HMODULE h = LoadLibraryW(u"libpq.so.5");
    ASSERT_NE(h, nullptr) << GetLastLoadError();
    EXPECT_NE(GetProcAddress(h, "PQconnectdb"), nullptr);
    EXPECT_EQ(GetProcAddress(h, "PQnoSuchEntryPoint"), nullptr);
    EXPECT_TRUE(FreeLibrary(h));

    for (const char16_t* bad : {u"./libpq.so.5", u"lib/libpq.so.5", u"", u"../libpq.so.5"}) {
        SCOPED_TRACE(std::string(bad, bad + std::char_traits<char16_t>::length(bad)));
        EXPECT_EQ(LoadLibraryW(bad), nullptr);
    }
    EXPECT_EQ(LoadLibraryW(u"libquorvin-no-such-library.so"), nullptr);
}

// The data folder of a program in the build tree (data/ beside it) and of an installed one
// (bin/ with share/quorvin/ beside it).
TEST(ProgramDataFolder, BesideTheProgramOrInstalledUnderShare) {
    TestTempDir dir("qv-datafolder");
    ASSERT_TRUE(dir.Ok());
    const std::string& root = dir.Path();
    CString base = CString::FromUtf8(root);
    ASSERT_EQ(mkdir((root + "/bin").c_str(), 0755), 0);
    EXPECT_EQ(ProgramDataFolderFor(base + u"/bin/quorvin"), base + u"/bin/data/")
        << "neither exists: beside the program";
    ASSERT_EQ(mkdir((root + "/share").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((root + "/share/quorvin").c_str(), 0755), 0);
    EXPECT_EQ(ProgramDataFolderFor(base + u"/bin/quorvin"), base + u"/bin/../share/quorvin/");
    ASSERT_EQ(mkdir((root + "/bin/data").c_str(), 0755), 0);
    EXPECT_EQ(ProgramDataFolderFor(base + u"/bin/quorvin"), base + u"/bin/data/")
        << "the build tree's folder comes first";
    EXPECT_EQ(ProgramDataFolderFor(u"quorvin"), CString());
    EXPECT_EQ(GetProgramDataFolder().Right(6), CString(u"/data/")) << "this test's own folder";
}

class Recorder : public MessageTarget {
public:
    LRESULT DeliverSend(HWND, UINT msg, WPARAM, LPARAM) override {
        log.push_back(msg);
        return 42;
    }
    BOOL DeliverPost(HWND, UINT msg, WPARAM, LPARAM) override {
        log.push_back(msg + 1000);
        return TRUE;
    }
    std::vector<UINT> log;
};

TEST(MessageRoute, HandlesAreNeverReused) {
    Recorder r;
    HWND a = RegisterMessageTarget(&r);
    EXPECT_TRUE(IsWindow(a));
    EXPECT_EQ(SendMessage(a, 5), 42);
    EXPECT_TRUE(PostMessage(a, 6));
    UnregisterMessageTarget(a);
    EXPECT_FALSE(IsWindow(a));
    EXPECT_EQ(SendMessage(a, 7), 0);
    EXPECT_FALSE(PostMessage(a, 8));
    HWND b = RegisterMessageTarget(&r);
    EXPECT_NE(a, b);
    EXPECT_EQ(SendMessage(a, 9), 0); // the old handle still reaches nothing
    UnregisterMessageTarget(b);
    EXPECT_EQ(r.log, (std::vector<UINT>{5, 1006}));
    EXPECT_FALSE(IsWindow(nullptr));
}

} // namespace
