// Dynamic loading restricted to the system search, and the window-handle table.
#include <gtest/gtest.h>
#include <vector>

#include "platform/base/dynload.h"
#include "platform/base/msgroute.h"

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
