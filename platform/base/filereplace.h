// FileReplacement: writes a file as a whole or not at all. The new contents go to a temporary
// file in the same folder, which is flushed to the disk and renamed over the old file, so a
// failed write (a full disk, the file-size limit) leaves the old file as it was.
//
// A symbolic link is followed to the file it names (also when that file does not exist yet),
// which is written; the link stays. Where a rename would change the file's identity (a file
// with several names, a folder this process may not write, an owner or group it cannot give
// the new file), the contents go to a flushed temporary copy first (beside the file, or in the
// temporary folder) and are then written over the file in place: a failure while the data is
// made leaves the old file as it was, and the file keeps its inode, names, owner and mode.
// The room the copy needs is reserved in the file before it is overwritten, so that a full
// disk also leaves the old file as it was (on a file system that copies blocks on write, such
// as btrfs, a reservation does not promise that).
#pragma once

#include <cstddef>
#include <string>

class FileReplacement {
public:
    FileReplacement() = default;
    ~FileReplacement(); // removes the temporary file unless Commit renamed it
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Creates the temporary file for path (UTF-8). A file that exists keeps its permissions;
    // a new one gets newMode less the process's umask. false (errno set) when it cannot, and
    // for a file that may not be written (no write permission for anyone, or not for this
    // process: errno EACCES), which stays as it is.
    bool Open(const std::string& path, unsigned newMode = 0666);
    // The temporary file's descriptor, -1 before Open.
    int Fd() const { return m_fd; }
    // Writes all of data; false once any write failed.
    bool Write(const void* data, size_t size);
    // Starts the disk's writing of what was written so far, without waiting for it, so that
    // Commit's flush has little left to wait for when a large file is written in pieces.
    void StartWriteback();
    // Flushes and closes the temporary and renames it over the file. false when any write or
    // step failed: the temporary is then removed and the old file stays.
    bool Commit();

private:
    bool CopyIntoTarget();

    std::string m_target, m_temp;
    int m_fd = -1;
    bool m_failed = false;
    bool m_inPlace = false; // the copy is written over the file instead of renamed over it
    long long m_writebackFrom = 0;
};

// Replaces the file at path (UTF-8) with data through a FileReplacement: true when done.
bool ReplaceFileContents(const std::string& path, const void* data, size_t size,
                         unsigned newMode = 0666);

// true for an existing regular file (through symbolic links) that FileReplacement refuses to
// replace: no one may write it, or this process may not.
bool IsReadOnlyFile(const std::string& path);
