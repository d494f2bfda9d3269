// Shared pieces of the login tests.
#include "login_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/framework/CWinApp.h"
#include "platform/window/seams.h"

namespace {

// Points the user profile at a fresh temporary folder before each login test, routes message boxes
// and the password store to hooks, and takes both hooks out again afterwards. The application
// object is one static shared by the tests, so SetUp sets the environment first and then has the
// profile store fetched anew. Helpers write and read raw bytes and encode UTF-16.
CWinApp& App() {
    static CWinApp app(u"quorvin");
    return app;
}

} // namespace

void LoginTest::SetUp() {
    m_home = std::make_unique<TestTempDir>("qv-login");
    ASSERT_TRUE(m_home->Ok());
    std::filesystem::path dir = m_home->Path();
    m_configHome = dir.string();
    setenv("XDG_CONFIG_HOME", m_configHome.c_str(), 1);
    setenv("XDG_DATA_HOME", (m_configHome + "/data").c_str(), 1);
    // A profile store opened for an earlier test's folder must not serve this one.
    App().m_pszProfileName = u"";
    App().GetProfileStore();
    App().SetRegistryKey(u"VANTEK\\POSTGRESQL");
    SetMessageBoxHook([this](HWND, const CString& text, const CString& caption, UINT type) {
        m_boxes.push_back({text, caption, type});
        return IDOK;
    });
    SetPasswordStoreHook(&m_store);
}

void LoginTest::TearDown() {
    SetPasswordStoreHook(nullptr);
    SetMessageBoxHook({});
    m_home.reset();
}

bool WriteBytes(const CString& path, const std::string& bytes) {
    FILE* f = std::fopen(path.ToUtf8().c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first in the expression so that the file is closed after a short write too;
    // buffered bytes may fail to reach the disk just here, so its result counts.
    return std::fclose(f) == 0 && ok;
}

std::string ReadBytes(const CString& path) {
    std::string out;
    FILE* f = std::fopen(path.ToUtf8().c_str(), "rb");
    if (!f)
        return out;
    int c;
    while ((c = std::fgetc(f)) != EOF)
        out.push_back(char(c));
    std::fclose(f);
    return out;
}

std::string Utf16Le(const std::u16string& text) {
    std::string out;
    for (char16_t c : text) {
        // Low byte first whatever the host's byte order: 0x3042 gives 0x42, then 0x30.
        out.push_back(char(c & 0xFF));
        out.push_back(char(c >> 8));
    }
    return out;
}
