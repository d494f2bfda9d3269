// TestTempDir: a folder of the test's own, made fresh under $TMPDIR (scripts/test gives each run
// a folder of its own there) or /tmp, and removed with what it holds when the object goes. No
// test writes a fixed name into the shared temporary folder: another run, of this account or of
// another, may be using it or may have left files there that this account cannot replace.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

class TestTempDir {
public:
    explicit TestTempDir(const std::string& prefix = "qv") {
        const char* env = std::getenv("TMPDIR");
        std::string base = env && env[0] ? env : "/tmp";
        std::string pattern = base + "/" + prefix + "-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (mkdtemp(buffer.data()))
            m_path = buffer.data();
    }
    ~TestTempDir() {
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    TestTempDir(const TestTempDir&) = delete;
    TestTempDir& operator=(const TestTempDir&) = delete;

    // False when the folder could not be made (the test should fail then).
    bool Ok() const { return !m_path.empty(); }
    const std::string& Path() const { return m_path; }
    // The path of name inside the folder.
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};
