// FileReplacement: a temporary file beside the target, fsync, rename.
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

// The file a path names, through symbolic links, so that a link stays a link.
std::string LinkTarget(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

} // namespace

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
    m_target = LinkTarget(path);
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
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temp = m_target + ".tmp" + std::to_string(::getpid()) + "." +
                           std::to_string(g_tempCounter.fetch_add(1));
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                        exists ? 0600 : mode_t(newMode));
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return false;
        if (exists)
            ::fchmod(fd, st.st_mode & 07777);
        m_fd = fd;
        m_temp = temp;
        return true;
    }
    return false;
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
    ok = ::close(m_fd) == 0 && ok;
    m_fd = -1;
    if (m_temp.empty())
        return ok; // written in place
    if (ok && ::rename(m_temp.c_str(), m_target.c_str()) == 0) {
        m_temp.clear();
        return true;
    }
    ::unlink(m_temp.c_str());
    m_temp.clear();
    return false;
}

bool ReplaceFileContents(const std::string& path, const void* data, size_t size, unsigned newMode) {
    FileReplacement file;
    return file.Open(path, newMode) && file.Write(data, size) && file.Commit();
}
