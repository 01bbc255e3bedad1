#pragma once

#include <QString>

// Keeps a second program out of a project file for as long as one has it
// open: two programs writing one file mix their states and lose one's runs.
//
// The lock is an open-file-description lock on one byte past the bytes
// SQLite locks, on a descriptor of its own. Unlike a process-wide POSIX lock
// it neither merges with SQLite's locks on the same file nor lets SQLite's
// closing of a descriptor drop it. Closing this descriptor, though, drops the
// POSIX locks SQLite holds in this process on the file: the owner closes the
// SQLite connection first and releases the lock after it.
class TProjectFileLock {
public:
    TProjectFileLock() = default;
    ~TProjectFileLock();
    TProjectFileLock(const TProjectFileLock &) = delete;
    TProjectFileLock &operator=(const TProjectFileLock &) = delete;

    // Takes the lock: a write lock where the file may be written, else a read
    // lock (two programs may read a file neither can change). Raises
    // EStorageFailure naming the file when another program holds it. A file
    // that cannot be opened, or a file system without these locks, is left
    // to SQLite to report: the lock is then simply not held.
    void Acquire(const QString &aFileName);
    void Release() noexcept;
    bool Held() const { return fHandle >= 0; }

private:
    int fHandle = -1;
};
