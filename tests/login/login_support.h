// Shared pieces of the login tests: a fresh per-user profile, the application object, message
// boxes and popups answered by hooks, and files beside the test program.
#pragma once

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/CString.h"
#include "platform/framework/passwordstore.h"
#include "tests/support/temp_dir.h"

struct ShownBox {
    CString text, caption;
    UINT type = 0;
};

// The desktop's password store as a test keeps it: a map, and whether the store runs.
class FakePasswordStore : public CPasswordStore {
public:
    BOOL IsAvailable() override { return m_available; }
    BOOL WritePassword(const CString& key, const CString& password) override {
        if (!m_available)
            return FALSE;
        m_secrets[key.ToUtf8()] = password;
        return TRUE;
    }
    BOOL ReadPassword(const CString& key, CString& password) override {
        auto it = m_secrets.find(key.ToUtf8());
        password = m_available && it != m_secrets.end() ? it->second : CString();
        return m_available && it != m_secrets.end();
    }
    BOOL DeletePassword(const CString& key) override {
        if (!m_available)
            return FALSE;
        m_secrets.erase(key.ToUtf8());
        return TRUE;
    }
    BOOL m_available = FALSE;
    std::map<std::string, CString> m_secrets;
};

// Every test starts with an empty profile folder of its own and the application's profile
// "quorvin" under "VANTEK\POSTGRESQL"; message boxes answer IDOK and are recorded; the
// desktop's password store is a fake one, not running unless the test starts it.
class LoginTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::vector<ShownBox> m_boxes;
    std::unique_ptr<TestTempDir> m_home; // XDG_CONFIG_HOME, with data/ as XDG_DATA_HOME
    std::string m_configHome;
    FakePasswordStore m_store;
};

// Writes raw bytes to a file (created or replaced); false on failure.
bool WriteBytes(const CString& path, const std::string& bytes);
// The bytes of a file, empty when it cannot be read.
std::string ReadBytes(const CString& path);
// A UTF-16 little-endian rendering of text, as the history file holds it.
std::string Utf16Le(const std::u16string& text);
