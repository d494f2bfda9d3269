// FileReplacement: a temporary file beside the target, fsync, rename; or, where a rename would
// lose the file's identity, a flushed copy written over the file in place.
#include "platform/base/filereplace.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<unsigned> g_tempCounter{0};
constexpr int kMaxLinks = 40; // as the kernel follows them

// The file a path names through symbolic links, also when the last link dangles, so that a
// link stays a link and the file it names is written. false (errno ELOOP) for a loop.
bool LinkTarget(const std::string& path, std::string& target) {
    target = path;
    for (int i = 0; i < kMaxLinks; ++i) {
        struct stat st {};
        if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return true;
        char to[PATH_MAX];
        ssize_t n = ::readlink(target.c_str(), to, sizeof to - 1);
        if (n <= 0)
            return true;
        std::string next(to, size_t(n));
        if (next[0] != '/') {
            size_t slash = target.rfind('/');
            next =
                (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) + next;
        }
        target = next;
    }
    errno = ELOOP;
    return false;
}

std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A new file for the temporary copy: beside target when that folder takes one, else in the
// temporary folder. -1 (errno set) when neither does.
int CreateTemp(const std::string& target, mode_t mode, bool besideOnly, std::string& temp) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = target + ".tmp" + std::to_string(::getpid()) + "." +
               std::to_string(g_tempCounter.fetch_add(1));
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) {
            if (fd >= 0 || besideOnly)
                return fd;
            break;
        }
    }
    const char* dir = std::getenv("TMPDIR");
    temp = std::string(dir && dir[0] ? dir : "/tmp") + "/quorvin-copy.XXXXXX";
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        temp.clear();
    return fd;
}

// The room the copy needs in the file, taken before a byte of it is overwritten, so that a full
// disk refuses the copy whole and leaves the old contents; a file grown by a refusal is cut
// back to its old length. A file system that cannot reserve is written as it comes.
bool ReserveRoom(int in, int out) {
    struct stat from {}, to {};
    if (::fstat(in, &from) != 0 || ::fstat(out, &to) != 0)
        return false;
    if (from.st_size == 0)
        return true;
    int rc;
    while ((rc = ::fallocate(out, 0, 0, from.st_size)) != 0 && errno == EINTR) {
    }
    if (rc == 0)
        return true;
    int error = errno;
    if (error == EOPNOTSUPP || error == ENOSYS)
        return true;
    struct stat grown {};
    if (::fstat(out, &grown) == 0 && grown.st_size > to.st_size)
        (void)::ftruncate(out, to.st_size);
    errno = error;
    return false;
}

// No one may write the file (which root's access() would not say), or this process may not:
// errno EACCES or what access() gave.
bool NotWritable(const std::string& path, const struct stat& st) {
    if ((st.st_mode & 0222) == 0) {
        errno = EACCES;
        return true;
    }
    return ::access(path.c_str(), W_OK) != 0;
}

} // namespace

bool IsReadOnlyFile(const std::string& path) {
    std::string target;
    struct stat st {};
    return LinkTarget(path, target) && ::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           NotWritable(target, st);
}

FileReplacement::~FileReplacement() {
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_temp.empty())
        ::unlink(m_temp.c_str());
}

bool FileReplacement::Open(const std::string& path, unsigned newMode) {
    if (path.empty()) {
        errno = ENOENT;
        return false;
    }
    if (!LinkTarget(path, m_target))
        return false;
    struct stat st {};
    bool exists = ::stat(m_target.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return false;
    }
    if (exists && !S_ISREG(st.st_mode)) {
        // A device or a pipe is written as it is: there is no file to keep.
        m_fd = ::open(m_target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        return m_fd >= 0;
    }
    // A file that is not to be written is refused, as an open for writing would be: renamed
    // over, a read-only file would be replaced without a word.
    if (exists && NotWritable(m_target, st))
        return false;
    // A rename keeps the file's identity only when the new file can take it: one name, a folder
    // this process may write, and the owner and group the file has.
    m_inPlace = exists && (st.st_nlink != 1 || ::access(FolderOf(m_target).c_str(), W_OK) != 0);
    int fd = CreateTemp(m_target, exists ? 0600 : mode_t(newMode), !m_inPlace, m_temp);
    if (fd < 0)
        return false;
    if (exists && !m_inPlace) {
        bool sameOwner = st.st_uid == ::geteuid() && st.st_gid == ::getegid();
        if (!sameOwner && ::fchown(fd, st.st_uid, st.st_gid) != 0) {
            // Not this process's to give: the data goes to a copy and then into the file.
            ::close(fd);
            ::unlink(m_temp.c_str());
            m_inPlace = true;
            if ((fd = CreateTemp(m_target, 0600, false, m_temp)) < 0)
                return false;
        }
    }
    if (exists && !m_inPlace)
        ::fchmod(fd, st.st_mode & 07777);
    m_fd = fd;
    return true;
}

bool FileReplacement::Write(const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (!m_failed && size > 0) {
        ssize_t n = m_fd < 0 ? -1 : ::write(m_fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            m_failed = true;
            break;
        }
        p += n;
        size -= size_t(n);
    }
    return !m_failed;
}

void FileReplacement::StartWriteback() {
    if (m_fd < 0)
        return;
    off_t end = ::lseek(m_fd, 0, SEEK_CUR);
    if (end <= m_writebackFrom)
        return;
    // Only a hint: Commit's fsync still decides whether the data reached the disk.
    (void)::sync_file_range(m_fd, m_writebackFrom, end - m_writebackFrom, SYNC_FILE_RANGE_WRITE);
    m_writebackFrom = end;
}

bool FileReplacement::Commit() {
    if (m_fd < 0)
        return false;
    bool ok = !m_failed && (::fsync(m_fd) == 0 || m_temp.empty());
    if (ok && m_inPlace)
        ok = CopyIntoTarget();
    ok = ::close(m_fd) == 0 && ok;
    m_fd = -1;
    if (m_temp.empty())
        return ok; // written in place
    if (m_inPlace) {
        ::unlink(m_temp.c_str());
        m_temp.clear();
        return ok;
    }
    if (ok && ::rename(m_temp.c_str(), m_target.c_str()) == 0) {
        m_temp.clear();
        return true;
    }
    ::unlink(m_temp.c_str());
    m_temp.clear();
    return false;
}

// The flushed copy written over the file from its start, the rest cut off, flushed: the file
// keeps its inode, owner, group, mode and every name it has.
bool FileReplacement::CopyIntoTarget() {
    int in = ::open(m_temp.c_str(), O_RDONLY | O_CLOEXEC);
    int out = ::open(m_target.c_str(), O_WRONLY | O_CLOEXEC);
    bool ok = in >= 0 && out >= 0 && ReserveRoom(in, out);
    off_t size = 0;
    char buf[1 << 16];
    while (ok) {
        ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        for (ssize_t done = 0; ok && done < n;) {
            ssize_t w = ::write(out, buf + done, size_t(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            ok = w > 0;
            done += w > 0 ? w : 0;
        }
        size += n;
    }
    ok = ok && ::ftruncate(out, size) == 0 && ::fsync(out) == 0;
    if (out >= 0)
        ok = ::close(out) == 0 && ok;
    if (in >= 0)
        ::close(in);
    return ok;
}

bool ReplaceFileContents(const std::string& path, const void* data, size_t size, unsigned newMode) {
    FileReplacement file;
    return file.Open(path, newMode) && file.Write(data, size) && file.Commit();
}
