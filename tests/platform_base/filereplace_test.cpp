// Replacing a file as a whole: through symbolic links, live or dangling, and keeping the
// identity of a file with several names or another owner; a failed write keeps the old file.
#include <cerrno>
#include <cstdlib>
#include <sched.h>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/base/filereplace.h"
#include "tests/support/file_limit.h"

namespace {

class FileReplaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && base[0] ? base : "/tmp") + "/qv-replace-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    // TRUE when every folder above the test's folder lets other users through.
    bool ReachableByOthers() const {
        std::string d = m_dir;
        while (d.size() > 1) {
            size_t slash = d.rfind('/');
            d = slash == 0 ? "/" : d.substr(0, slash);
            struct stat st {};
            if (::stat(d.c_str(), &st) != 0 || !(st.st_mode & S_IXOTH))
                return false;
        }
        return true;
    }
    void TearDown() override {
        if (!m_dir.empty()) {
            ::chmod(m_dir.c_str(), 0700);
            EXPECT_EQ(std::system(("rm -rf '" + m_dir + "'").c_str()), 0);
        }
    }
    std::string Path(const char* name) const { return m_dir + "/" + name; }
    static void Put(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static bool Replace(const std::string& path, const std::string& text) {
        return ReplaceFileContents(path, text.data(), text.size());
    }
    static struct stat Lstat(const std::string& path) {
        struct stat st {};
        EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
        return st;
    }
    // Only the files of the test are left in its folder: no temporary copy stays.
    size_t Entries() const {
        std::string cmd = "ls -A '" + m_dir + "' | wc -l";
        FILE* p = ::popen(cmd.c_str(), "r");
        size_t n = 0;
        if (p) {
            EXPECT_EQ(std::fscanf(p, "%zu", &n), 1);
            ::pclose(p);
        }
        return n;
    }
    std::string m_dir;
};

TEST_F(FileReplaceTest, ALiveOrDanglingLinkStaysALinkAndItsTargetIsWritten) {
    struct Case {
        const char* name;
        const char* linkTo; // relative to the folder
        bool targetExists;
    };
    const Case cases[] = {
        {"live, relative", "target.qvn", true},
        {"dangling, relative", "missing.qvn", false},
        {"through a second link", "second.lnk", true},
    };
    ASSERT_EQ(::symlink("target.qvn", Path("second.lnk").c_str()), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::unlink(Path("target.qvn").c_str());
        ::unlink(Path("missing.qvn").c_str());
        ::unlink(Path("cond.lnk").c_str());
        if (c.targetExists)
            Put(Path("target.qvn"), "old");
        ASSERT_EQ(::symlink(c.linkTo, Path("cond.lnk").c_str()), 0);
        ASSERT_TRUE(Replace(Path("cond.lnk"), "new"));
        EXPECT_TRUE(S_ISLNK(Lstat(Path("cond.lnk")).st_mode)) << "the link became a file";
        const char* file = c.targetExists ? "target.qvn" : "missing.qvn";
        EXPECT_TRUE(S_ISREG(Lstat(Path(file)).st_mode));
        EXPECT_EQ(Read(Path(file)), "new");
    }
    // A loop of links is refused, and neither link is touched.
    ASSERT_EQ(::symlink("loop.b", Path("loop.a").c_str()), 0);
    ASSERT_EQ(::symlink("loop.a", Path("loop.b").c_str()), 0);
    EXPECT_FALSE(Replace(Path("loop.a"), "x"));
    EXPECT_TRUE(S_ISLNK(Lstat(Path("loop.a")).st_mode));
}

TEST_F(FileReplaceTest, AFileWithSeveralNamesKeepsThemAllAndItsInode) {
    Put(Path("export.csv"), "old contents, longer than the new ones");
    ASSERT_EQ(::link(Path("export.csv").c_str(), Path("other-name.csv").c_str()), 0);
    ::chmod(Path("export.csv").c_str(), 0640);
    struct stat before = Lstat(Path("export.csv"));
    ASSERT_TRUE(Replace(Path("export.csv"), "new"));
    struct stat after = Lstat(Path("export.csv"));
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_nlink, 2u);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(Read(Path("other-name.csv")), "new");
    EXPECT_EQ(Entries(), 2u) << "the temporary copy stays";
}

// Another user's file that this process may write: owner and group stay (the new file takes
// them, or the file is written in place where they cannot be given).
TEST_F(FileReplaceTest, AnotherOwnersFileKeepsItsOwnerAndGroup) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can make a file of another owner here";
    const uid_t nobody = 65534;
    const gid_t nogroup = 65534;
    Put(Path("history.txt"), "old");
    ASSERT_EQ(::chown(Path("history.txt").c_str(), nobody, nogroup), 0);
    ASSERT_TRUE(Replace(Path("history.txt"), "new"));
    struct stat after = Lstat(Path("history.txt"));
    EXPECT_EQ(after.st_uid, nobody);
    EXPECT_EQ(after.st_gid, nogroup);
    EXPECT_EQ(Read(Path("history.txt")), "new");
}

// In a folder the process may not write, a file it may write is written in place. Run as
// root, the replacement runs in a child as the user nobody (root writes every folder).
TEST_F(FileReplaceTest, AFileInAFolderThatCannotBeWrittenIsWrittenInPlace) {
    ASSERT_EQ(::mkdir(Path("tmp").c_str(), 0700), 0);
    ASSERT_EQ(::chmod(Path("tmp").c_str(), 01777), 0); // the child's temporary folder
    Put(Path("cond.qvn"), "old");
    ASSERT_EQ(::chmod(Path("cond.qvn").c_str(), 0666), 0);
    struct stat before = Lstat(Path("cond.qvn"));
    ASSERT_EQ(::chmod(m_dir.c_str(), 0555), 0);
    if (::geteuid() == 0 && !ReachableByOthers())
        GTEST_SKIP() << "the temporary folder is private: the user nobody cannot reach it";
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(2);
        ::setenv("TMPDIR", Path("tmp").c_str(), 1);
        bool refused = ::access(m_dir.c_str(), W_OK) != 0;
        ::_exit(!refused ? 3 : Replace(Path("cond.qvn"), "new") ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: not written, 2: no user nobody, 3: folder writable";
    struct stat after = Lstat(Path("cond.qvn"));
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(Read(Path("cond.qvn")), "new");
}

// The copy is made first: a write that fails while the data goes to it leaves the old file as
// it was, also where the file is written in place.
TEST_F(FileReplaceTest, AFailedWriteKeepsTheOldFileEitherWay) {
    for (bool severalNames : {false, true}) {
        SCOPED_TRACE(severalNames ? "written in place" : "renamed");
        ::unlink(Path("data.csv").c_str());
        ::unlink(Path("data-2.csv").c_str());
        Put(Path("data.csv"), "old");
        if (severalNames) {
            ASSERT_EQ(::link(Path("data.csv").c_str(), Path("data-2.csv").c_str()), 0);
        }
        std::string big(1 << 20, 'x');
        {
            FileSizeLimit limit(64 * 1024);
            EXPECT_FALSE(Replace(Path("data.csv"), big));
        }
        EXPECT_EQ(Read(Path("data.csv")), "old");
        EXPECT_EQ(Entries(), severalNames ? 2u : 1u) << "the temporary copy stays";
    }
}

// A file no one may write (the read-only attribute's counterpart) is refused, whichever way it
// would have been written, and stays as it was, also for root.
TEST_F(FileReplaceTest, AReadOnlyFileIsRefusedAndLeftAsItWas) {
    for (bool severalNames : {false, true}) {
        SCOPED_TRACE(severalNames ? "several names" : "one name");
        ::unlink(Path("saved.qvn").c_str());
        ::unlink(Path("saved-2.qvn").c_str());
        Put(Path("saved.qvn"), "old");
        ASSERT_EQ(::chmod(Path("saved.qvn").c_str(), 0444), 0);
        if (severalNames) {
            ASSERT_EQ(::link(Path("saved.qvn").c_str(), Path("saved-2.qvn").c_str()), 0);
        }
        errno = 0;
        EXPECT_FALSE(Replace(Path("saved.qvn"), "new"));
        EXPECT_EQ(errno, EACCES);
        EXPECT_EQ(Read(Path("saved.qvn")), "old");
        EXPECT_EQ(Lstat(Path("saved.qvn")).st_mode & 07777, 0444u);
        EXPECT_EQ(Entries(), severalNames ? 2u : 1u) << "a temporary copy stays";
    }
}

// Written in place, the new contents need room beyond the old: on a disk without it the copy
// is refused before a byte of the file is overwritten. A small file system of its own is
// mounted for the test in a child with a mount namespace of its own.
TEST_F(FileReplaceTest, AFullDiskLeavesAFileWrittenInPlaceAsItWas) {
    const std::string small = Path("small");
    ASSERT_EQ(::mkdir(small.c_str(), 0700), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE,
                                                   nullptr) != 0 ||
            ::mount("qv-small", small.c_str(), "tmpfs", 0, "size=256k") != 0)
            ::_exit(77);
        const std::string file = small + "/export.csv";
        const std::string old(64 * 1024, 'o');
        Put(file, old);
        if (::link(file.c_str(), (small + "/export-2.csv").c_str()) != 0)
            ::_exit(4);
        // 192 KB left: the 160 KB copy fits beside the file, the file's growth by 96 KB not.
        if (Replace(file, std::string(160 * 1024, 'n')))
            ::_exit(1);
        struct stat st {};
        if (Read(file) != old || ::stat(file.c_str(), &st) != 0 || st.st_size != off_t(old.size()))
            ::_exit(2);
        std::string cmd = "test $(ls -A '" + small + "' | wc -l) -eq 2";
        ::_exit(std::system(cmd.c_str()) == 0 ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "no small file system can be mounted here";
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "1: reported written, 2: the old file changed, 3: a copy stays, 4: no second name";
}

} // namespace
