#include "project/file_lock.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

bool IsFileLocked(const QString &aFile) {
    if (!QFileInfo(aFile).isFile())
        return false;
    const int fd = ::open(QFile::encodeName(aFile).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return true;
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = 0;
    probe.l_len = 0; // to the end and beyond: SQLite locks bytes past the data
#ifdef F_OFD_GETLK
    int rc = ::fcntl(fd, F_OFD_GETLK, &probe);
#else
    int rc = ::fcntl(fd, F_GETLK, &probe);
#endif
    ::close(fd);
    return rc != 0 || probe.l_type != F_UNLCK;
}
