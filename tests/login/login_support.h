// Shared pieces of the login tests: a fresh per-user profile, the application object, message
// boxes and popups answered by hooks, and files beside the test program.
#pragma once

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/CString.h"
#include "tests/support/temp_dir.h"

struct ShownBox {
    CString text, caption;
    UINT type = 0;
};

// Every test starts with an empty profile folder of its own and the application's profile
// "quorvin" under "VANTEK\POSTGRESQL"; message boxes answer IDOK and are recorded.
class LoginTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::vector<ShownBox> m_boxes;
    std::unique_ptr<TestTempDir> m_home; // XDG_CONFIG_HOME, with data/ as XDG_DATA_HOME
    std::string m_configHome;
};

// Writes raw bytes to a file (created or replaced); false on failure.
bool WriteBytes(const CString& path, const std::string& bytes);
// The bytes of a file, empty when it cannot be read.
std::string ReadBytes(const CString& path);
// A UTF-16 little-endian rendering of text, as the history file holds it.
std::string Utf16Le(const std::u16string& text);
