#include "project/file_lock.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

bool IsFileLocked(const QString &aFileName) {
    const QFileInfo info(aFileName);
    if (!info.exists())
        return false;
    if (!info.isFile())
        return true;
    const int fd = ::open(QFile::encodeName(aFileName).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return true;
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    // F_GETLK tests without taking the lock, so our own descriptors elsewhere
    // (which a process-wide fcntl lock would merge with) do not interfere.
    bool locked = ::fcntl(fd, F_GETLK, &probe) != 0 || probe.l_type != F_UNLCK;
    // Programs that lock with flock() are invisible to fcntl locks.
    if (!locked) {
        locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
        if (!locked)
            ::flock(fd, LOCK_UN);
    }
    ::close(fd);
    return locked;
}
