// Shared pieces of the key-assignment and option tests: a fresh per-user profile for every
// test, the application object, and message boxes answered by a hook and recorded.
#pragma once

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/CString.h"
#include "platform/base/winconst.h"
#include "tests/support/temp_dir.h"

struct ShownBox {
    CString text, caption;
    UINT type = 0;
};

class ProfileTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The bytes of the profile file (empty when there is none).
    std::string ProfileBytes() const;

    // The answer the next message boxes give.
    int m_boxAnswer = IDOK;
    std::vector<ShownBox> m_boxes;
    std::unique_ptr<TestTempDir> m_home; // XDG_CONFIG_HOME, with data/ as XDG_DATA_HOME
    std::string m_configHome;
};

// The application's profile values, read back as the program reads them.
int ProfileInt(const WCHAR* section, const WCHAR* entry, int defaultValue);
void WriteProfileIntValue(const WCHAR* section, const WCHAR* entry, int value);
