// Shared pieces of the key-assignment and option tests.
#include "options_keys_support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "platform/framework/CWinApp.h"
#include "platform/window/seams.h"

namespace {

// Gives a test its own profile and a record of the message boxes shown. SetUp points the XDG
// folders into a new temporary directory, resets the application object's profile and installs the
// recording hook, and TearDown undoes the hook and the directory. The application object is a
// function-local static, so it outlives single tests.
CWinApp& App() {
    static CWinApp app(u"quorvin");
    return app;
}

} // namespace

void ProfileTest::SetUp() {
    m_home = std::make_unique<TestTempDir>("qv-optkeys");
    ASSERT_TRUE(m_home->Ok());
    std::filesystem::path dir = m_home->Path();
    m_configHome = dir.string();
    // Both variables must be set before the profile store is asked for below.
    setenv("XDG_CONFIG_HOME", m_configHome.c_str(), 1);
    setenv("XDG_DATA_HOME", (dir / "data").string().c_str(), 1);
    // A profile store opened for an earlier test's folder must not serve this one.
    App().m_pszProfileName = u"";
    App().GetProfileStore();
    App().SetRegistryKey(u"VANTEK\\POSTGRESQL");
    SetMessageBoxHook([this](HWND, const CString& text, const CString& caption, UINT type) {
        m_boxes.push_back({text, caption, type});
        return m_boxAnswer;
    });
}

void ProfileTest::TearDown() {
    // The hook captures this fixture, so it must go before the fixture does.
    SetMessageBoxHook({});
    m_home.reset();
}

std::string ProfileTest::ProfileBytes() const {
    std::ifstream in(m_configHome + "/VANTEK/POSTGRESQL/quorvin.ini", std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

int ProfileInt(const WCHAR* section, const WCHAR* entry, int defaultValue) {
    return int(AfxGetApp()->GetProfileInt(section, entry, defaultValue));
}

void WriteProfileIntValue(const WCHAR* section, const WCHAR* entry, int value) {
    AfxGetApp()->WriteProfileInt(section, entry, value);
}
